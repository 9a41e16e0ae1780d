/*
 * Drives the paint page controller from outside through drawing, autosave, restore, slots, PNG
 * export and the gallery, and checks what lands in the preference store and which sentence the
 * page shows. Strokes enter as pointer events on the page state, the controller encodes them on a
 * worker and writes them to the store, and a change subscription counts the autosaves. Two kinds
 * of time are in play: the autosave delay passes when a test advances the manual clock, while
 * worker results arrive as the main loop is pumped in real time. The store is handed out by a
 * coroutine that a test can hold back or make fail between steps.
 */
#include "paint_page_controller.h"

#include <diro/testing/file_size_limit.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/worker.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace diro::paint {
namespace {

using namespace std::chrono_literals;
using diro::testing::failureOf;
using platform::runUntilComplete;

// The space in "me too", the first argument openPage gives the controller, is %20 in these keys.
// Change one without the other and the counts and seeded values no longer meet the page.
constexpr const char* kAutosaveKey = "diro.ostrel.paint.me%20too.orvonix_os_paint_strokes_v1";
constexpr const char* kColourKey = "diro.glow.color.me%20too.paint";

// One ink stroke on a white canvas. The stroke's colour matters: after a restore it becomes the
// page's colour when no usable colour preference is stored. White differs from the night and ivory
// canvases a page starts with, so a restored canvas can be told from a default one.
DiroPaintDocument painting(std::string title, PaintColor lastColor = 0xFF00AA00) {
  return {.title = std::move(title), .paletteName = "Sunflowers",
          .strokes = {{.start = {5, 5}, .end = {50, 50}, .color = lastColor, .size = 6, .opacity = 1,
                       .isEraser = false, .glossy = false, .finish = PaintStrokeFinish::ink}},
          .canvasColor = kWhiteCanvas, .canvasSize = {300, 225}, .pixelRatio = 1, .glossyBrush = false,
          .canvasFrame = true};
}

class PaintPageControllerTest : public ::testing::Test {
 protected:
  // A page's last autosave goes on after the page, through a worker: it is let finish before
  // the store and the directory go.
  ~PaintPageControllerTest() override {
    // A write that waited behind another starts only once that one has come back.
    for (int round = 0; round < 20; ++round) {
      platform::pumpMainLoopUntil([] { return platform::detail::workerJobsInFlight() == 0; }, std::chrono::seconds(5));
      preferences_.flush();
      platform::drainMainLoop();
      // Read again after the drain, because a completion run there may have started the next job.
      // Twenty rounds of at most five seconds of pumping keep a stuck worker from hanging the run.
      if (platform::detail::workerJobsInFlight() == 0) break;
    }
  }
  // The page borrows the fixture's store and clock and its callbacks capture the fixture, so it
  // must be destroyed first. With an autosave stored, wait for restored() before tapping, since a
  // tap before that starts no stroke.
  std::unique_ptr<PaintPageController> openPage(bool awake = false) {
    auto page = std::make_unique<PaintPageController>(
        "me too",
        DiroOstrelPaintPageDependencies{
            .preferences = [this]() -> platform::Task<platform::PreferenceStore*> {
              if (gate_) {
                // The waiting call keeps its own copy, so a test may replace or reset gate_ while
                // it is suspended. Copies share one completion: complete() on gate_ releases the
                // call waiting here.
                platform::Completer<void> gate = *gate_;
                co_await gate;
              }
              // Tested after the gate and on each call, so a page that opened normally can still
              // lose the store at a later save.
              if (unavailable_) throw StateError("No preferences.");
              co_return &preferences_;
            },
            .documentsDirectory = [this]() -> platform::Task<std::string> { co_return (directory_ / "Docs").string(); },
            .clock = &clock_},
        PaintPageController::Hooks{.redraw = [this] { ++redraws_; }});
    page->state().viewSize = {300, 225};
    page->open(awake);
    return page;
  }
  // Press and release at one point, which adds one stroke once the page is restored. The same
  // event is reused, with its buttons cleared for the release.
  void tap(PaintPageController& page, double x, double y) {
    ui::PointerEvent event;
    event.pointer = 1;
    event.x = x;
    event.y = y;
    event.buttons = ui::kPrimaryButton;
    event.deviceKind = ui::PointerDeviceKind::mouse;
    event.kind = ui::PointerKind::down;
    page.state().down(event);
    event.kind = ui::PointerKind::up;
    event.buttons = 0;
    page.state().up(event);
  }
  // No result means there is no text under the key, which is how a failed write is told from one
  // that was kept.
  std::optional<DiroPaintDocument> autosaved() {
    preferences_.reload();
    std::optional<std::string> text = preferences_.getString(kAutosaveKey);
    if (!text) return std::nullopt;
    return decodePaintDocument(*text);
  }
  int writes() const { return writes_; }
  // The painting is encoded and decoded on a worker: these wait for it on the main loop.
  static bool soon(const std::function<bool()>& condition) {
    return platform::pumpMainLoopUntil(condition, std::chrono::seconds(5));
  }
  // Lets whatever the last step started run, so that a count that must not change is read after it.
  static void settle() { platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(100)); }

  // Declaration order carries the lifetimes: the store's path lies in this directory and the
  // subscription at the end uses the store and the counter. Destruction runs backwards, so the
  // subscription ends first and the directory goes last.
  diro::testing::TemporaryDirectory directory_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json"};
  platform::ManualClock clock_;
  // When empty, requests for the store go straight through. A completed gate also lets calls pass,
  // so holding a later one back takes a new completer.
  std::optional<platform::Completer<void>> gate_;
  bool unavailable_ = false;
  int redraws_ = 0;
  int writes_ = 0;
  // Other keys, such as slots and the colour, do not move the count.
  platform::Subscription counting_ = preferences_.changes().subscribe([this](const std::string& key) {
    if (key == kAutosaveKey) ++writes_;
  });
};

TEST_F(PaintPageControllerTest, TheAutosaveWritesOnce500MsAfterTheLastChange) {
  auto page = openPage();
  ASSERT_TRUE(soon([&] { return page->restored(); }));
  EXPECT_EQ(page->state().canvasColor, kNightCanvas);
  tap(*page, 10, 10);
  clock_.advance(300ms);
  tap(*page, 20, 20);
  // This is 799 ms after the first tap and 499 ms after the second. A delay counted from the first
  // tap would have ended at 500 ms, so no write here shows that the second tap restarted it.
  clock_.advance(499ms);
  settle();
  EXPECT_EQ(writes(), 0);
  clock_.advance(1ms);
  EXPECT_TRUE(soon([&] { return writes() == 1; }));
  std::optional<DiroPaintDocument> saved = autosaved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->strokes.size(), 2u);
  EXPECT_EQ(saved->paletteName, "Ostrel RGB");
  EXPECT_EQ(saved->canvasSize, (PaintSize{300, 225}));
  // Tool, width and colour changes keep nothing; undo does.
  page->state().chooseTool(OstrelPaintTool::marker);
  // Twice the autosave delay, so a timer armed by the tool change would have fired.
  clock_.advance(1000ms);
  settle();
  EXPECT_EQ(writes(), 1);
  page->state().undo();
  clock_.advance(500ms);
  EXPECT_TRUE(soon([&] { return writes() == 2; }));
  EXPECT_EQ(autosaved()->strokes.size(), 1u);
}

TEST_F(PaintPageControllerTest, ATitleOnAnEmptyUnsizedCanvasWritesNothing) {
  auto page = openPage(true);
  EXPECT_EQ(page->state().canvasColor, kIvoryCanvas);
  page->state().titleController.setText("Sketch");
  page->schedule();
  clock_.advance(600ms);
  // Closing is a second occasion for a write besides the timer, which 600 ms has already passed,
  // so the one count below covers both.
  page->close();
  settle();
  EXPECT_EQ(writes(), 0);
}

TEST_F(PaintPageControllerTest, ReopeningRestoresThePaintingAndThePickedColour) {
  preferences_.setString(kAutosaveKey, encodePaintDocument(painting("Fields")));
  struct Case {
    std::optional<std::int64_t> stored;
    PaintColor expected;
  };
  // Stored colours carry no alpha and are accepted from 0 to 0xFFFFFF: 0x123456 becomes
  // 0xFF123456, and 0 is a real choice, opaque black. 16777216 is 0x1000000, one past the top, and
  // -1 is below the bottom, so both fall back to the last stroke's 0xFF00AA00, as does a missing
  // value.
  const Case cases[] = {{std::nullopt, 0xFF00AA00}, {0x123456, 0xFF123456}, {0, 0xFF000000},
                        {16777216, 0xFF00AA00}, {-1, 0xFF00AA00}, {0xFFFFFF, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    if (c.stored) {
      preferences_.setInt(kColourKey, *c.stored);
    } else {
      // The cases share one store, so a case without a colour has to clear what an earlier one may
      // have left.
      preferences_.remove(kColourKey);
    }
    auto page = openPage(true);
    ASSERT_TRUE(soon([&] { return page->restored(); }));
    // The -99 only labels the missing value in a failure message, apart from the real -1 case.
    EXPECT_EQ(page->state().color, c.expected) << c.stored.value_or(-99);
    EXPECT_EQ(page->state().strokes.size(), 1u);
    EXPECT_EQ(page->state().titleController.text(), "Fields");
    // The restored painting's canvas wins over the appearance's.
    EXPECT_EQ(page->state().canvasColor, kWhiteCanvas);
    EXPECT_TRUE(page->state().paintingMode);
    EXPECT_FALSE(page->state().statusMessage);
  }
}

TEST_F(PaintPageControllerTest, AnUnreadableAutosaveOrStoreStartsEmptyWithItsSentence) {
  preferences_.setString(kAutosaveKey, R"({"version":1,"title":"x"})");
  // In the accepted range, so it would show as 0xFF123456 if it were read.
  preferences_.setInt(kColourKey, 0x123456);
  auto page = openPage();
  // restored() also turns true after a failure: it says the attempt is over, not that a painting
  // was loaded.
  EXPECT_TRUE(soon([&] { return page->restored(); }));
  EXPECT_EQ(page->state().statusMessage, "The last painting could not be opened.");
  EXPECT_TRUE(page->state().strokes.empty());
  EXPECT_EQ(page->state().color, 0xFF800080u) << "the colour preference is not read then";
  unavailable_ = true;
  auto without = openPage();
  EXPECT_TRUE(soon([&] { return without->restored(); }));
  EXPECT_EQ(without->state().statusMessage, "The last painting could not be opened.");
}

TEST_F(PaintPageControllerTest, WhatTheUserDidWhileTheRestoreWaitedWins) {
  preferences_.setString(kAutosaveKey, encodePaintDocument(painting("Old")));
  preferences_.setInt(kColourKey, 0x123456);
  // Set before the page opens, so the restore stops at its request for the store and the steps
  // below surely come before it.
  gate_ = platform::Completer<void>();
  auto page = openPage();
  EXPECT_FALSE(page->restored());
  // Before the restore no stroke starts; a change of the title counts.
  tap(*page, 10, 10);
  EXPECT_TRUE(page->state().strokes.empty());
  page->state().titleController.setText("New");
  page->schedule();
  gate_->complete();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return page->restored(); }, std::chrono::seconds(5)));
  // The title change discards the whole restore, not just the old title: the stored stroke and the
  // stored colour are dropped too.
  EXPECT_TRUE(page->state().strokes.empty());
  EXPECT_EQ(page->state().titleController.text(), "New");
  EXPECT_EQ(page->state().color, 0xFF800080u);
}

TEST_F(PaintPageControllerTest, AFailedAutosaveSaysSoAndTheNextChangeWritesAgain) {
  auto page = openPage();
  tap(*page, 10, 10);
  {
    diro::testing::FileSizeLimit full(64);
    clock_.advance(500ms);
    // Waited for inside the block, because the write runs on a worker and could succeed if the
    // limit were lifted first.
    EXPECT_TRUE(soon([&] { return page->state().statusMessage == "This painting could not be saved."; }));
  }
  EXPECT_FALSE(autosaved());
  tap(*page, 20, 20);
  clock_.advance(500ms);
  ASSERT_TRUE(soon([&] { return autosaved().has_value(); }));
  // The stroke whose save failed stayed on the page, so the next write carries both.
  EXPECT_EQ(autosaved()->strokes.size(), 2u);
}

TEST_F(PaintPageControllerTest, ClosingWritesOnceMoreAndAWriteLeftRunningFinishes) {
  auto page = openPage();
  tap(*page, 10, 10);
  page->close();
  // The clock has not moved since the tap, so this write comes from closing and not from the
  // timer.
  EXPECT_TRUE(soon([&] { return writes() == 1; }));
  clock_.advance(1000ms);
  settle();
  EXPECT_EQ(writes(), 1) << "the timer went with the page";
  // A write that waits for the store when the page goes still lands, in order.
  gate_ = platform::Completer<void>();
  // This page restores the stroke the first one wrote, which is why the final count is two: one
  // restored and one tapped.
  auto second = openPage();
  gate_->complete();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return second->restored(); }, std::chrono::seconds(5)));
  tap(*second, 30, 30);
  gate_ = platform::Completer<void>();
  // The page is destroyed while its last write waits at the gate. That write must therefore finish
  // without touching the controller.
  second.reset();
  EXPECT_EQ(writes(), 1);
  gate_->complete();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return writes() == 2; }, std::chrono::seconds(5)));
  EXPECT_EQ(autosaved()->strokes.size(), 2u);
}

TEST_F(PaintPageControllerTest, TheTopBarSaveSaysWhereItSavedAndRunsOnce) {
  auto page = openPage();
  tap(*page, 10, 10);
  // The index counts from zero while keys and sentences count from one, so 2 means slot 3.
  page->state().slotIndex = 2;
  int slotWrites = 0;
  platform::Subscription counting = preferences_.changes().subscribe([&](const std::string& key) {
    if (key == "diro.ostrel.paint.me%20too.orvonix_os_paint_slot_3") ++slotWrites;
  });
  gate_ = platform::Completer<void>();
  page->savePainting();
  EXPECT_TRUE(page->state().saving);
  EXPECT_EQ(page->state().statusMessage, "Saving painting\u2026");
  // Pressed while saving is still true, so it must start nothing; the slot's write count below
  // stays at one.
  page->savePainting();
  gate_->complete();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !page->state().saving; }, std::chrono::seconds(5)));
  EXPECT_EQ(page->state().statusMessage, "Painting saved to slot 3.");
  EXPECT_EQ(slotWrites, 1) << "the second press waited for nothing";
  EXPECT_TRUE(preferences_.contains("diro.ostrel.paint.me%20too.orvonix_os_paint_slot_3"));
  gate_.reset();
  {
    // The write happens on a worker, while the limit holds.
    diro::testing::FileSizeLimit full(64);
    page->savePainting();
    // A failed save must clear the saving flag as well, or the next press would be ignored.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !page->state().saving; }, std::chrono::seconds(5)));
  }
  EXPECT_EQ(page->state().statusMessage, "Painting was not saved. Please try again.");
  unavailable_ = true;
  page->savePainting();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !page->state().saving; }, std::chrono::seconds(5)));
  EXPECT_EQ(page->state().statusMessage, "Painting was not saved. Please try again.");
}

TEST_F(PaintPageControllerTest, TheSheetsSaveLoadAndExportHaveTheirOwnSentences) {
  auto page = openPage();
  tap(*page, 10, 10);
  // Zoom and pan are moved off their defaults so that a load that resets them differs from one
  // that leaves the view alone.
  page->state().zoom = 3;
  page->state().pan = {10, 20};
  page->state().slotIndex = 4;
  EXPECT_EQ(failureOf(page->loadFromSlot()), "");
  EXPECT_EQ(page->state().statusMessage, "That slot is empty.");
  EXPECT_EQ(page->state().strokes.size(), 1u);
  EXPECT_EQ(page->state().zoom, 3);
  EXPECT_EQ(failureOf(page->saveToSlot()), "");
  EXPECT_EQ(page->state().statusMessage, "Painting saved.");
  {
    diro::testing::FileSizeLimit full(64);
    EXPECT_EQ(failureOf(page->saveToSlot()), "");
    EXPECT_EQ(page->state().statusMessage, "Painting was not saved.");
  }
  preferences_.setString("diro.ostrel.paint.me%20too.orvonix_os_paint_slot_6", encodePaintDocument(painting("Kept")));
  page->state().slotIndex = 5;
  // The tap's autosave is still pending, as the clock has not moved. The load counts as a change
  // too, and both end in a single write 500 ms later.
  const int before = writes();
  EXPECT_EQ(failureOf(page->loadFromSlot()), "");
  EXPECT_EQ(page->state().statusMessage, "Painting loaded.");
  EXPECT_EQ(page->state().titleController.text(), "Kept");
  EXPECT_EQ(page->state().zoom, 1);
  EXPECT_EQ(page->state().pan, (PaintPoint{}));
  clock_.advance(500ms);
  EXPECT_TRUE(soon([&] { return writes() == before + 1; }));
  // Text that does not decode is treated differently from an empty slot: the failure comes out of
  // the task, and the painting on screen stays.
  preferences_.setString("diro.ostrel.paint.me%20too.orvonix_os_paint_slot_6", "{}");
  EXPECT_NE(failureOf(page->loadFromSlot()), "");
  EXPECT_EQ(page->state().titleController.text(), "Kept");

  EXPECT_EQ(failureOf(page->exportPng()), "");
  EXPECT_EQ(page->state().statusMessage, "PNG saved in your Ostrel Paint gallery.");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_ / "Docs" / "Ostrel Paint"), {}), 1);
  // A plain file stands where the documents folder should be, so no gallery folder can be made
  // beneath it and the export has to fail.
  std::ofstream(directory_ / "Docs2") << "not a folder";
  auto blocked = std::make_unique<PaintPageController>(
      "me too", DiroOstrelPaintPageDependencies{
                    .preferences = [this]() -> platform::Task<platform::PreferenceStore*> { co_return &preferences_; },
                    .documentsDirectory = [this]() -> platform::Task<std::string> {
                      co_return (directory_ / "Docs2").string();
                    },
                    .clock = &clock_},
      PaintPageController::Hooks{});
  blocked->state().viewSize = {100, 100};
  blocked->open(false);
  EXPECT_NE(failureOf(blocked->exportPng()), "");
}

TEST_F(PaintPageControllerTest, TheGalleryReadsTheSlotsAfterTheAutosaveAndOpensOrChoosesOne) {
  preferences_.setString("diro.ostrel.paint.me%20too.orvonix_os_paint_slot_2", encodePaintDocument(painting("Two", 0xFF0000EE)));
  preferences_.setString("diro.ostrel.paint.me%20too.orvonix_os_paint_slot_4", "not a painting");
  auto page = openPage();
  tap(*page, 10, 10);
  // The clock has not moved since the tap, so the autosave found afterwards was started by this
  // call and not by the timer.
  PaintGallerySlots slots = runUntilComplete(page->gallerySlots());
  // The painting on screen reached the autosave slot first.
  ASSERT_TRUE(soon([&] { return autosaved().has_value(); }));
  EXPECT_EQ(autosaved()->strokes.size(), 1u);
  EXPECT_TRUE(slots.paintings[1]);
  // Indexes count from zero, so slot 4 is reported as 3. A slot with unreadable text is listed
  // here, while an empty one such as index 5 is in neither list.
  EXPECT_EQ(slots.failed, (std::set<int>{3}));
  EXPECT_FALSE(slots.paintings[3]);
  page->state().zoom = 2;
  // A row without a painting only becomes the target of the next save, and the view keeps its zoom
  // of 2.
  page->openGalleryRow(5, slots);
  EXPECT_EQ(page->state().statusMessage, "Next Save uses slot 6.");
  EXPECT_EQ(page->state().slotIndex, 5);
  EXPECT_EQ(page->state().zoom, 2);
  // A row with a painting replaces the one on screen, takes its last stroke's colour and resets
  // the zoom.
  page->openGalleryRow(1, slots);
  EXPECT_EQ(page->state().statusMessage, "Opened Two.");
  EXPECT_EQ(page->state().color, 0xFF0000EEu);
  EXPECT_EQ(page->state().zoom, 1);
  // Opening from the gallery counts as a change, so the opened painting becomes the autosave after
  // the usual delay.
  clock_.advance(500ms);
  EXPECT_TRUE(soon([&] { return autosaved() && autosaved()->title == "Two"; }));
}

}  // namespace
}  // namespace diro::paint
