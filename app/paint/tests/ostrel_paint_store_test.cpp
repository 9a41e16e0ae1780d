/*
 * Checks how paintings are saved to preference slots and exported as PNG files, including what
 * remains after a failure. The fixture gives its stores a preference file and a documents folder
 * inside a temporary directory, plus a clock that the tests never move, so export names can be
 * predicted. Stores from one fixture share all of this, and a second store can therefore read what
 * the first one wrote. The last test needs no store: it renders directly and swaps in encoders
 * that fail.
 */
#include <diro/testing/file_size_limit.h>
#include "paint_test_images.h"

#include <diro/paint/ostrel_paint_store.h>
#include <diro/paint/paint_png.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace diro::paint {
namespace {

using diro::testing::failureOf;
using platform::runUntilComplete;

// One opaque red line on a 300 x 225 canvas at ratio 1. The title tells otherwise equal paintings
// apart when several slots are filled.
DiroPaintDocument painting(std::string title = "Harbour") {
  return {.title = std::move(title),
          .paletteName = "Ostrel RGB",
          .strokes = {{.start = {10, 10}, .end = {60, 40}, .color = 0xFFFF0000, .size = 6, .opacity = 1,
                       .isEraser = false, .glossy = false, .finish = PaintStrokeFinish::ink}},
          .canvasColor = 0xFFFDFBF5,
          .canvasSize = {300, 225},
          .pixelRatio = 1,
          .glossyBrush = false,
          .canvasFrame = false};
}

class OstrelPaintStoreTest : public ::testing::Test {
 protected:
  // The dependencies capture the fixture, so a store must not be used after its test. Stores with
  // different scopes still write to the same preference file and are kept apart by their keys
  // alone.
  DiroOstrelPaintStore store(std::string scope) {
    return DiroOstrelPaintStore(std::move(scope), {
        .preferences = [this]() -> platform::Task<platform::PreferenceStore*> { co_return &preferences_; },
        .documentsDirectory = [this]() -> platform::Task<std::string> { co_return documents_.string(); },
        .clock = &clock_,
    });
  }
  // Lists whatever lies in the export folder, unfinished files and directories included. The
  // folder is missing until something creates it, and iterating over a missing one would throw.
  std::set<std::string> exported() const {
    std::set<std::string> names;
    const std::filesystem::path folder = documents_ / "Ostrel Paint";
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }

  // Declared first because the next two members build their paths from it. It is also destroyed
  // after them.
  diro::testing::TemporaryDirectory directory_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json"};
  std::filesystem::path documents_ = directory_ / "Documents";
  platform::ManualClock clock_;
};

TEST_F(OstrelPaintStoreTest, EachScopeKeepsElevenSlotsUnderItsEncodedKey) {
  // The scope mixes characters that the key must escape (blank, slash, é) with punctuation that it
  // must leave alone.
  DiroOstrelPaintStore mine = store("a b/c!~*'()é");
  DiroOstrelPaintStore other = store("other");
  std::vector<std::string> slots(diroPaintSlots().begin(), diroPaintSlots().end());
  EXPECT_EQ(slots.front(), "orvonix_os_paint_slot_1");
  EXPECT_EQ(slots.back(), "orvonix_os_paint_slot_10");
  slots.push_back(kDiroPaintAutosaveSlot);
  for (const std::string& slot : slots) {
    // A slot never written loads as empty, which is different from a failure.
    EXPECT_FALSE(runUntilComplete(mine.load(slot))) << slot;
    ASSERT_TRUE(runUntilComplete(mine.save(slot, painting(slot)))) << slot;
  }
  // Loading starts only after all the saves, so a slot that overwrote another would show up by its
  // title.
  for (const std::string& slot : slots) {
    std::optional<DiroPaintDocument> loaded = runUntilComplete(mine.load(slot));
    ASSERT_TRUE(loaded) << slot;
    EXPECT_EQ(*loaded, painting(slot));
    EXPECT_FALSE(runUntilComplete(other.load(slot))) << slot;
  }
  EXPECT_TRUE(preferences_.contains("diro.ostrel.paint.a%20b%2Fc!~*'()%C3%A9.orvonix_os_paint_slot_1"));
  EXPECT_TRUE(preferences_.contains("diro.ostrel.paint.a%20b%2Fc!~*'()%C3%A9.orvonix_os_paint_strokes_v1"));
  // Ten numbered slots and the autosave slot. Loading through the other scope has added no key.
  EXPECT_EQ(preferences_.keys().size(), 11u);
  // The last write to a slot wins.
  ASSERT_TRUE(runUntilComplete(mine.save(slots[0], painting("Second"))));
  EXPECT_EQ(runUntilComplete(mine.load(slots[0]))->title, "Second");
}

TEST_F(OstrelPaintStoreTest, OtherSlotNamesAreRefusedWithoutWriting) {
  DiroOstrelPaintStore mine = store("me");
  // Near misses on both sides of the range 1 to 10, an empty name, and the autosave name with
  // another ending.
  for (const char* slot : {"orvonix_os_paint_slot_11", "orvonix_os_paint_slot_0", "", "orvonix_os_paint_strokes_v2"}) {
    EXPECT_EQ(failureOf(mine.save(slot, painting())), "Unknown paint slot") << slot;
    EXPECT_EQ(failureOf(mine.load(slot)), "Unknown paint slot") << slot;
  }
  EXPECT_TRUE(preferences_.keys().empty());
}

TEST_F(OstrelPaintStoreTest, ASlotThatCannotBeReadOrWrittenFails) {
  DiroOstrelPaintStore mine = store("me");
  // Readable JSON with an unknown version must be reported as a failure. An empty result would
  // make the slot look free to overwrite.
  preferences_.setString("diro.ostrel.paint.me.orvonix_os_paint_slot_2", R"({"version":2})");
  EXPECT_EQ(failureOf(mine.load("orvonix_os_paint_slot_2")), "Unknown paint document");
  // A disk that takes no more: the preference store keeps nothing and the store answers false.
  {
    // The limit ends with this block, so the load after it runs under normal conditions.
    diro::testing::FileSizeLimit full(64);
    EXPECT_FALSE(runUntilComplete(mine.save("orvonix_os_paint_slot_1", painting())));
  }
  EXPECT_FALSE(runUntilComplete(mine.load("orvonix_os_paint_slot_1")));
  // A store that cannot be obtained fails both.
  DiroOstrelPaintStore unavailable("me", {.preferences = []() -> platform::Task<platform::PreferenceStore*> {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception therefore comes out when the task is awaited, not when the function is called.
    throw StateError("No preferences here.");
    co_return nullptr;
  }});
  EXPECT_EQ(failureOf(unavailable.load("orvonix_os_paint_slot_1")), "No preferences here.");
  EXPECT_EQ(failureOf(unavailable.save("orvonix_os_paint_slot_1", painting())), "No preferences here.");
}

// The page that owns the store closes while a painting is encoded and while an export's folder
// is located: the save and the export still end, and neither touches the store that went.
TEST_F(OstrelPaintStoreTest, ASaveAndAnExportThatEndAfterTheStoreWentStillFinish) {
  auto owned = std::make_unique<DiroOstrelPaintStore>("me", DiroOstrelPaintStoreDependencies{
      .preferences = [this]() -> platform::Task<platform::PreferenceStore*> { co_return &preferences_; },
      .documentsDirectory = [this]() -> platform::Task<std::string> {
        // Suspends so that the store can go while the folder is being located. The line after it
        // reads the captured fixture pointer through the lambda object, so the export has to keep
        // that lambda alive without the store.
        co_await platform::yieldToMainLoop();
        co_return documents_.string();
      },
      .clock = &clock_,
  });
  testing::StartedTask<bool> saving = testing::startTask(owned->save("orvonix_os_paint_slot_3", painting("Late")));
  testing::StartedTask<bool> exporting = testing::startTask(owned->exportPng(painting()));
  // If either task had already ended, destroying the store would test nothing.
  ASSERT_FALSE(saving.done() || exporting.done()) << "both wait: the encoding, the folder";
  owned.reset();
  ASSERT_TRUE(saving.finish() && exporting.finish());
  EXPECT_EQ(saving.failure(), "");
  EXPECT_EQ(exporting.failure(), "");
  EXPECT_TRUE(saving.state->value.value_or(false));
  // A fresh store over the same preferences shows that the late save really arrived.
  EXPECT_EQ(runUntilComplete(store("me").load("orvonix_os_paint_slot_3"))->title, "Late");
  EXPECT_EQ(exported().size(), 1u);
}

TEST_F(OstrelPaintStoreTest, ExportsArePngFilesOfTheDevicePixelsRenamedIntoPlace) {
  DiroOstrelPaintStore mine = store("me");
  DiroPaintDocument document = painting();
  document.pixelRatio = 2;
  ASSERT_TRUE(runUntilComplete(mine.exportPng(document)));
  // The clock stands still: the second export takes the next microsecond, not the first's file.
  document.canvasSize = {301, 225};
  document.pixelRatio = 1.5;
  ASSERT_TRUE(runUntilComplete(mine.exportPng(document)));
  // The same calculation that names an export: microseconds since the epoch on the standing clock.
  const std::int64_t stamp =
      std::chrono::duration_cast<std::chrono::microseconds>(clock_.now().time_since_epoch()).count();
  const std::string first = "ostrel-" + std::to_string(stamp) + ".png";
  const std::string second = "ostrel-" + std::to_string(stamp + 1) + ".png";
  EXPECT_EQ(exported(), (std::set<std::string>{first, second}));
  auto image = [&](const std::string& name) {
    std::ifstream in(documents_ / "Ostrel Paint" / name, std::ios::binary);
    return test::decodedPng(std::string(std::istreambuf_iterator<char>(in), {}));
  };
  EXPECT_EQ(image(first).width(), 600);
  EXPECT_EQ(image(first).height(), 450);
  EXPECT_EQ(image(second).width(), 452);
  EXPECT_EQ(image(second).height(), 338);
  // Drawn at the ratio: the red line passes (70, 50) of the 600 x 450 image.
  EXPECT_EQ(image(first).at(70, 50), 0xFFFF0000u);
  // At ratio 2 the line runs from (20, 20) to (120, 80), with (70, 50) as its midpoint. This pixel
  // near the opposite corner is far from it and shows the canvas.
  EXPECT_EQ(image(first).at(590, 440), 0xFFFDFBF5u);
}

TEST_F(OstrelPaintStoreTest, AFailedExportLeavesNoFinishedFile) {
  DiroOstrelPaintStore mine = store("me");
  // Too large for an image: the rendering fails before any file is opened.
  DiroPaintDocument huge = painting();
  // A cairo image surface allows at most 32767 pixels on a side.
  huge.canvasSize = {40000, 10};
  EXPECT_NE(failureOf(mine.exportPng(huge)), "");
  EXPECT_TRUE(exported().empty());
  // A documents directory that is a file: the folder cannot be made.
  std::ofstream(directory_ / "plain") << "x";
  DiroOstrelPaintStore blocked("me", {.documentsDirectory = [this]() -> platform::Task<std::string> {
    co_return (directory_ / "plain").string();
  }});
  EXPECT_NE(failureOf(blocked.exportPng(painting())), "");
  // A ".partial" name that cannot be written: the write fails and nothing has the finished name.
  const std::int64_t stamp =
      std::chrono::duration_cast<std::chrono::microseconds>(clock_.now().time_since_epoch()).count();
  // A directory under the temporary name makes opening that name for writing fail. It stands in
  // the way only if the export picks this very stamp, so the failed export of the huge painting
  // must not have used it up.
  std::filesystem::create_directories(documents_ / "Ostrel Paint" / ("ostrel-" + std::to_string(stamp) + ".png.partial"));
  EXPECT_NE(failureOf(mine.exportPng(painting())), "");
  // The one entry left is the directory made above; no finished name has appeared beside it.
  EXPECT_EQ(exported(), (std::set<std::string>{"ostrel-" + std::to_string(stamp) + ".png.partial"}));
}

TEST(OstrelPaintPng, AnEmptyPaintingIsAllCanvasAndAnImageThatCannotBeMadeOrEncodedFails) {
  DiroPaintDocument empty{.title = "", .paletteName = "", .strokes = {}, .canvasColor = 0xFF112233,
                          .canvasSize = {30, 20}, .pixelRatio = 1, .glossyBrush = false, .canvasFrame = false};
  test::Image image = test::decodedPng(runUntilComplete(diroOstrelPaintPng(empty)));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) ASSERT_EQ(image.at(x, y), 0xFF112233u);
  }
  // Returns the message of a StateError, or an empty text if rendering succeeds. An exception of
  // another type is not caught and fails the test.
  auto encodingFailure = [&](detail::PngEncoder encoder) {
    try {
      detail::renderPaintPng(empty, encoder);
      return std::string();
    } catch (const StateError& error) {
      return std::string(error.what());
    }
  };
  EXPECT_EQ(encodingFailure([](cairo_surface_t*, std::string&) { return CAIRO_STATUS_WRITE_ERROR; }),
            "PNG encoding failed");
  // An encoder that reports success but delivers no bytes counts as a failure too, or an empty
  // file could be exported.
  EXPECT_EQ(encodingFailure([](cairo_surface_t*, std::string&) { return CAIRO_STATUS_SUCCESS; }),
            "PNG encoding failed");
  // Changed last, because the lambda above renders the same document by reference.
  empty.canvasSize = {0, 20};
  EXPECT_NE(failureOf(diroOstrelPaintPng(empty)), "");
}

}  // namespace
}  // namespace diro::paint
