// The paint page as the user meets it: a navigator in a themed window, the mouse, the keyboard
// and touches through the window system, the manual clock for the autosave.

#include <diro/paint/pages/ostrel_paint_page.h>

#include "paint_page_state.h"

#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/paint/ostrel_paint_store.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/completer.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/readable_text.h>
#include <diro/ui/button_finish.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/application_fonts.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_host.h>

#include <gdk/gdkkeysyms.h>
#include <diro/testing/file_size_limit.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/modelbutton.h>
#include <gtkmm/scale.h>
#include <gtkmm/togglebutton.h>

#include <atk/atk.h>

#include <cstdlib>
#include <gtkmm/menubutton.h>

namespace diro::paint {
namespace {

using namespace std::chrono_literals;
using diro::testing::TouchPhase;
using diro::testing::WindowPoint;

// The slot's number follows, counted from 1, while `slotIndex` counts from 0: index 1 is stored
// under the key ending in "2".
constexpr const char* kSlotKey = "diro.ostrel.paint.me.orvonix_os_paint_slot_";

// DIRO_BUNDLE_DIR names the bundle; without it a "bundle" folder below the working directory is
// used.
std::filesystem::path bundle() {
  const char* root = std::getenv("DIRO_BUNDLE_DIR");
  return std::filesystem::path(root ? root : "bundle") / "data" / "diro_assets";
}

// Twelve strokes in a row, each 20 further right: the first runs from (40, 200) to (80, 420), the
// last from (260, 200) to (300, 310), all inside the 360 by 720 canvas. Only the last one has the
// colour `last`, so a test can tell that opening a painting picks up the colour of its final
// stroke.
DiroPaintDocument painting(const std::string& title, PaintColor last) {
  DiroPaintDocument document{.title = title, .paletteName = "The Starry Night", .strokes = {},
                             .canvasColor = 0xFF0B132B, .canvasSize = {360, 720}, .pixelRatio = 1,
                             .glossyBrush = false, .canvasFrame = true};
  for (int i = 0; i < 12; ++i) {
    document.strokes.push_back({.start = {40.0 + i * 20, 200}, .end = {80.0 + i * 20, 420.0 - i * 10},
                                .color = i == 11 ? last : 0xFFF4D35E, .size = 14, .opacity = 1, .isEraser = false,
                                .glossy = true, .finish = PaintStrokeFinish::ink});
  }
  return document;
}

// Sets up the window, the theme and the appearance around an empty navigator; a test then calls
// open() to bring in the page. The page reaches preferences, documents folder and time through its
// dependencies, so nothing outside the temporary directory is written and the autosave waits for
// `clock_`.
class PaintPageTest : public ::testing::Test {
 protected:
  // `window_` takes the clock by reference, which works because `clock_` is declared, and so
  // created, before it.
  explicit PaintPageTest(int width = 360, int height = 720, bool presentation = false)
      : window_(width, height, *clock_) {
    platform::AssetBundle::setRootForTesting(bundle());
    ui::addApplicationFonts(bundle() / "fonts");
    host_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
    // The scopes are attached to the root that holds the navigator, so a page pushed later finds
    // them above it. The attachments are kept in `scopes_` for as long as the fixture lives.
    scopes_.push_back(host_.attachTo(root_));
    scopes_.push_back(page_services::DiroAppearanceScope::attach(root_, appearance_));
    // Only the tablet tests have a dashboard presentation; without it the page falls back to its
    // own look.
    if (presentation) scopes_.push_back(presentation_.attachTo(root_));
    root_.pack_start(navigator_);
    window_.show(root_);
  }
  // The asset root is global and must not leak into the next test.
  ~PaintPageTest() override { platform::AssetBundle::setRootForTesting({}); }

  // Returns once the page has been laid out and its stored painting restored, so a test can draw
  // straight away. The navigator owns the page; the reference is good while its route is there.
  DiroOstrelPaintPage& open() {
    auto page = std::make_unique<DiroOstrelPaintPage>(
        "me", [this] { ++backs_; }, [this] { ++homes_; },
        DiroOstrelPaintPageDependencies{
            // The page may go after the test (its route is destroyed when the loop is idle):
            // what its last autosave needs lives as long as it does.
            .preferences = [stores = stores_]() -> platform::Task<platform::PreferenceStore*> {
              if (stores->gate) {
                // A copy, so a test may reset `gate_` right after completing it while this
                // coroutine is still waking up.
                platform::Completer<void> gate = *stores->gate;
                co_await gate;
              }
              co_return &stores->preferences;
            },
            .documentsDirectory = [documents = documents_.string()]() -> platform::Task<std::string> {
              co_return documents;
            },
            .clock = clock_.get()});
    // Taken before the pointer is moved into the route; the move passes ownership on and leaves
    // the page where it is.
    DiroOstrelPaintPage& shown = *page;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"paint"}));
    diro::testing::pumpFrame(navigator_);
    EXPECT_TRUE(diro::testing::pumpUntil([&] { return shown.state().restored; }, "the restore"));
    // A second frame lays out what the restore has changed.
    diro::testing::pumpFrame(navigator_);
    return shown;
  }

  // A drag with the mouse through the window system.
  void drag(std::vector<WindowPoint> points) {
    // The first point is where the button goes down, the last where it comes up. A single point
    // makes no move at all and so becomes a tap.
    GtkWidget* window = GTK_WIDGET(window_.window().gobj());
    diro::testing::input::movePointer(window, points.front());
    diro::testing::input::buttonDown(window);
    for (std::size_t i = 1; i < points.size(); ++i) diro::testing::input::movePointer(window, points[i]);
    diro::testing::input::buttonUp(window);
    diro::testing::input::settle();
  }
  // A pen's event at (x, y) of the canvas: touching it with full pressure, lifted on up.
  static ui::PointerEvent pen(ui::PointerKind kind, double x, double y,
                              ui::PointerDeviceKind device = ui::PointerDeviceKind::stylus) {
    ui::PointerEvent event;
    event.kind = kind;
    // The same pointer number each time, so that down, move and up belong to one stroke.
    event.pointer = 5;
    event.deviceKind = device;
    event.x = x;
    event.y = y;
    // The pressure below follows from the buttons: down and move press with 1, up with 0.
    event.buttons = kind == ui::PointerKind::up ? 0 : ui::kPrimaryButton;
    event.pressure = event.buttons ? 1 : 0;
    event.pressureMin = 0;
    event.pressureMax = 1;
    return event;
  }
  // Sends the key to the canvas. While a sheet is open the tests send it to a widget of the sheet
  // instead.
  void key(guint keyval, guint modifiers = 0) {
    diro::testing::pressKey(diro::testing::find(window_, "paint-canvas"), keyval, modifiers);
  }
  std::string text(const char* key) { return diro::testing::find<Gtk::Label>(window_, key).get_text(); }
  bool shown(const char* key) { return diro::testing::maybeFind(window_, key) != nullptr; }
  // Waits until none of the three sheets is shown, so it serves whichever one was open.
  bool sheetGone() { return diro::testing::pumpUntil([&] { return !shown("paint-tools") && !shown("paint-palettes") && !shown("paint-gallery"); }, "the sheet to close"); }

  // Shared with the page's dependencies, so a late autosave still finds its preferences after the
  // fixture has gone.
  struct Stores {
    explicit Stores(std::filesystem::path file) : preferences(std::move(file)) {}
    platform::PreferenceStore preferences;
    std::optional<platform::Completer<void>> gate;
  };
  std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();
  diro::testing::TemporaryDirectory directory_;
  std::shared_ptr<Stores> stores_ = std::make_shared<Stores>(directory_ / "preferences.json");
  // This and `gate_` are references into `stores_`, which therefore has to be declared first.
  platform::PreferenceStore& preferences_ = stores_->preferences;
  std::optional<platform::Completer<void>>& gate_ = stores_->gate;
  std::filesystem::path documents_ = directory_ / "Documents";
  int backs_ = 0, homes_ = 0;
  diro::testing::TestWindow window_;
  ui::ThemeHost host_;
  page_services::DiroAppearanceController appearance_;
  dashboard::DiroDashPresentation presentation_;
  Gtk::Box root_;
  std::vector<ui::ScopeAttachment> scopes_;
  // Declared last and so destroyed first, while the scopes, the root and the window are still
  // there.
  ui::Navigator navigator_;
};

TEST_F(PaintPageTest, DrawingWithTheMouseAndTheKeyboardShortcuts) {
  DiroOstrelPaintPage& page = open();
  EXPECT_EQ(page.state().canvasColor, kNightCanvas) << "the dream appearance";
  // The window system may merge moves that come faster than frames: a line has at least two
  // segments, a tap one.
  drag({{60, 300}, {120, 340}, {200, 330}, {280, 400}});
  // The number of segments is not fixed, since moves may be merged; the tests below count from
  // what was drawn.
  const std::size_t line = page.state().strokes.size();
  EXPECT_GE(line, 2u);
  drag({{100, 450}});
  // Two entries for all those segments: a drag is one step to undo, and so is the tap.
  ASSERT_EQ(page.state().undoEntries.size(), 2u);
  EXPECT_EQ(page.state().strokes.size(), line + 1);
  // Takes back the tap alone; the line before it stays whole.
  key(GDK_KEY_z, GDK_CONTROL_MASK);
  EXPECT_EQ(page.state().strokes.size(), line);
  key(GDK_KEY_z, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  EXPECT_EQ(page.state().strokes.size(), line + 1);
  // E comes twice on purpose. The key chooses the eraser and a second press keeps it, unlike the
  // eraser button further down, which switches back.
  const std::pair<guint, OstrelPaintTool> tools[] = {{GDK_KEY_p, OstrelPaintTool::pencil},
                                                     {GDK_KEY_i, OstrelPaintTool::pen},
                                                     {GDK_KEY_e, OstrelPaintTool::eraser},
                                                     {GDK_KEY_e, OstrelPaintTool::eraser},
                                                     {GDK_KEY_b, OstrelPaintTool::brush}};
  for (auto [pressed, tool] : tools) {
    key(pressed);
    EXPECT_EQ(page.state().tool, tool) << gdk_keyval_name(pressed);
  }
  // Alt with a letter is not a shortcut.
  key(GDK_KEY_p, GDK_MOD1_MASK);
  EXPECT_EQ(page.state().tool, OstrelPaintTool::brush);
  // The eraser button goes back to the tool used before it.
  key(GDK_KEY_i);
  diro::testing::press(window_, "paint-eraser");
  EXPECT_EQ(page.state().tool, OstrelPaintTool::eraser);
  // The label names what the next press will bring, not the tool in use.
  EXPECT_EQ(text("paint-eraser-label"), "Paint");
  diro::testing::press(window_, "paint-eraser");
  EXPECT_EQ(page.state().tool, OstrelPaintTool::pen);
  EXPECT_EQ(text("paint-eraser-label"), "Eraser");
  // The autosave keeps the painting 500 ms after the last change.
  clock_->advance(500ms);
  EXPECT_TRUE(diro::testing::pumpUntil(
      [&] { return preferences_.contains("diro.ostrel.paint.me.orvonix_os_paint_strokes_v1"); }, "the autosave"));
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-360x720");
}

TEST_F(PaintPageTest, TwoFingersOpenTheToolsOnColorsAndShortcutsWaitWhileASheetIsOpen) {
  DiroOstrelPaintPage& page = open();
  Gtk::Widget& canvas = diro::testing::find(window_, "paint-canvas");
  // A finger draws, a second one takes the stroke away; both lift quickly: the tools open.
  diro::testing::touch(canvas, TouchPhase::begin, 11, {100, 300}, 1000);
  diro::testing::touch(canvas, TouchPhase::update, 11, {140, 320}, 1010);
  diro::testing::touch(canvas, TouchPhase::begin, 12, {220, 300}, 1020);
  diro::testing::touch(canvas, TouchPhase::end, 11, {140, 320}, 1100);
  diro::testing::touch(canvas, TouchPhase::end, 12, {220, 300}, 1200);
  diro::testing::pump();
  // The first finger had already drawn from (100, 300) to (140, 320); the second must leave no
  // trace of that.
  EXPECT_TRUE(page.state().strokes.empty());
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-tools"); }, "the tools sheet"));
  // The bars make room while a sheet is open.
  EXPECT_FALSE(shown("paint-top-bar"));
  EXPECT_FALSE(shown("paint-bottom-bar"));
  EXPECT_TRUE(diro::testing::find<Gtk::ToggleButton>(window_, "paint-sheet-page-colors").get_active());
  ASSERT_TRUE(diro::testing::pumpUntil(
      [&] { return diro::testing::maybeFind(window_, "ostrel-color-16738740"); }, "the featured colours"));
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-colors-360x720");
  // While it is open the letters choose nothing.
  for (guint letter : {GDK_KEY_p, GDK_KEY_i, GDK_KEY_e, GDK_KEY_b}) {
    // Sent to the sheet's close button, a widget the keyboard can really be on while the sheet is
    // open.
    diro::testing::pressKey(diro::testing::find(window_, "paint-sheet-close"), letter);
    EXPECT_EQ(page.state().tool, OstrelPaintTool::brush) << gdk_keyval_name(letter);
  }
  diro::testing::pressKey(diro::testing::find(window_, "paint-sheet-close"), GDK_KEY_z, GDK_CONTROL_MASK);
  // A colour tile is a finished choice: it paints from now on and the sheet closes.
  diro::testing::press(window_, "ostrel-color-16738740");
  // The tile's 0xFF69B4 with full alpha added by the sheet.
  EXPECT_EQ(page.state().color, 0xFFFF69B4u);
  ASSERT_TRUE(sheetGone());
  EXPECT_TRUE(shown("paint-top-bar"));
  // The same letter that did nothing a moment ago works again, so the pause ends with the sheet.
  key(GDK_KEY_p);
  EXPECT_EQ(page.state().tool, OstrelPaintTool::pencil);
  // Ctrl+Space opens them again, always on Colors.
  key(GDK_KEY_space, GDK_CONTROL_MASK);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-tools"); }, "the tools sheet again"));
  diro::testing::press(window_, "paint-sheet-close");
  ASSERT_TRUE(sheetGone());
  // Three fingers never open it.
  for (std::uintptr_t finger : {21, 22, 23}) {
    diro::testing::touch(canvas, TouchPhase::begin, finger, {80.0 + finger * 5, 400}, 5000);
  }
  for (std::uintptr_t finger : {21, 22, 23}) {
    diro::testing::touch(canvas, TouchPhase::end, finger, {80.0 + finger * 5, 400}, 5100);
  }
  // Events and a frame are let through first; a sheet that was about to open would have shown by
  // then.
  diro::testing::pump();
  diro::testing::pumpFrame(page);
  EXPECT_FALSE(shown("paint-tools"));
}

TEST_F(PaintPageTest, TheToolsPageSetsWidthOpacityCanvasAndSlots) {
  DiroOstrelPaintPage& page = open();
  diro::testing::press(window_, "paint-colors");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-tools"); }, "the tools sheet"));
  // The sheet opens on Colors, so the tool controls do not exist until this press.
  diro::testing::press(window_, "paint-sheet-page-tools");
  diro::testing::press(window_, "paint-tool-pencil");
  EXPECT_EQ(page.state().tool, OstrelPaintTool::pencil);
  // With the pencil the fine slider is greyed out and the width comes from the presets.
  EXPECT_FALSE(diro::testing::find<Gtk::Scale>(window_, "paint-fine-width").get_sensitive());
  EXPECT_TRUE(shown("paint-width-preset-1.0"));
  EXPECT_FALSE(shown("paint-width-preset-2.0"));
  // The eraser brings its own presets, so the 32.0 button exists only after this choice and a
  // refresh.
  diro::testing::press(window_, "paint-tool-eraser");
  diro::testing::press(window_, "paint-width-preset-32.0");
  EXPECT_EQ(page.state().strokeWidth, 32);
  // The line shows two digits while the preset's key has one, both for the same width of 32.
  EXPECT_EQ(text("paint-sheet-width"), "Width \u00b7 32.00");
  diro::testing::press(window_, "paint-canvas-white");
  EXPECT_EQ(page.state().canvasColor, kWhiteCanvas);
  diro::testing::typeInto(diro::testing::find(window_, "paint-title-input"), "Harbour");
  EXPECT_EQ(page.state().titleController.text(), "Harbour");
  // Load from an empty slot changes nothing but the sentence.
  diro::testing::press(window_, "paint-sheet-load");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return text("paint-sheet-status") == "That slot is empty."; }, "load"));
  // The three store actions wait for each other.
  gate_ = platform::Completer<void>();
  diro::testing::press(window_, "paint-sheet-save");
  // Pressing one action must disable all three, not just its own button.
  for (const char* action : {"paint-sheet-save", "paint-sheet-load", "paint-sheet-export"}) {
    EXPECT_FALSE(diro::testing::find(window_, action).get_sensitive()) << action;
  }
  gate_->complete();
  // Cleared so that the export below does not meet the old gate.
  gate_.reset();
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return text("paint-sheet-status") == "Painting saved."; }, "save"));
  EXPECT_TRUE(diro::testing::find(window_, "paint-sheet-load").get_sensitive());
  // The slot was not changed, so index 0 is saved under number 1.
  EXPECT_TRUE(preferences_.contains(std::string(kSlotKey) + "1"));
  {
    // A full disk: the write fails, the picture is not said to be saved, and the actions come
    // back.
    diro::testing::FileSizeLimit full(16);
    diro::testing::press(window_, "paint-sheet-export");
    ASSERT_TRUE(diro::testing::pumpUntil(
        [&] { return text("paint-sheet-status") == "That action could not be completed."; }, "the failed export"));
    // A thrown error has to free the buttons just as success does.
    for (const char* action : {"paint-sheet-save", "paint-sheet-load", "paint-sheet-export"}) {
      EXPECT_TRUE(diro::testing::find(window_, action).get_sensitive()) << action;
    }
  }
  // The same press now succeeds, which shows that the failure left nothing behind that blocks the
  // next try.
  diro::testing::press(window_, "paint-sheet-export");
  ASSERT_TRUE(diro::testing::pumpUntil(
      [&] { return text("paint-sheet-status") == "PNG saved in your Ostrel Paint gallery."; }, "export"));
  EXPECT_TRUE(std::filesystem::exists(documents_ / "Ostrel Paint"));
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-tools-360x720");
  // Closes the sheet first and then calls the home callback, which here only counts, so the page
  // stays for the check that follows.
  diro::testing::press(window_, "paint-home");
  ASSERT_TRUE(sheetGone());
  EXPECT_EQ(homes_, 1);
  // The sentence reaches the page when the sheet has closed.
  EXPECT_EQ(text("paint-status"), "PNG saved in your Ostrel Paint gallery.");
}

// The tools menu lists widths that depend on the tool: 3 and 9 for the crayon, 8, 18 and 32 among
// the eraser's. It is therefore opened anew after each change of tool.
TEST_F(PaintPageTest, TheMenusOfferEachToolsWidthsAndPaintingOpensThePalettes) {
  DiroOstrelPaintPage& page = open();
  diro::testing::press(window_, "paint-tools-menu");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-tools-menu-crayon"); }, "the tools menu"));
  diro::testing::press(window_, "paint-tools-menu-crayon");
  EXPECT_EQ(page.state().tool, OstrelPaintTool::crayon);
  diro::testing::press(window_, "paint-tools-menu");
  // Waiting for a width only the new list has shows that the menu has been rebuilt.
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-tools-menu-width-9"); }, "the crayon's widths"));
  // The crayon's widths go by names, while the eraser's are given in pixels.
  EXPECT_EQ(diro::testing::find<Gtk::ModelButton>(window_, "paint-tools-menu-width-3").property_text().get_value(),
            "Thin crayon");
  EXPECT_EQ(diro::testing::find<Gtk::ModelButton>(window_, "paint-tools-menu-width-9").property_text().get_value(),
            "Thick crayon");
  diro::testing::press(window_, "paint-tools-menu-width-9");
  EXPECT_EQ(page.state().strokeWidth, 9);
  key(GDK_KEY_e);
  diro::testing::press(window_, "paint-tools-menu");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-tools-menu-width-32"); }, "the eraser's widths"));
  EXPECT_EQ(diro::testing::find<Gtk::ModelButton>(window_, "paint-tools-menu-width-8").property_text().get_value(),
            "Eraser \u00b7 8 px");
  // Leaves the eraser at 18, so the brush and the width of 8 found after the palette choice must
  // come from that choice.
  diro::testing::press(window_, "paint-tools-menu-width-18");

  diro::testing::press(window_, "paint-mode-menu");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-mode-menu-painting"); }, "the mode menu"));
  diro::testing::press(window_, "paint-mode-menu-painting");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-palettes"); }, "the palettes sheet"));
  // The mode has changed as soon as the sheet is open, before a colour is chosen.
  EXPECT_TRUE(page.state().paintingMode);
  EXPECT_EQ(text("paint-artwork-artist"), "Leonardo da Vinci \u00b7 Renaissance");
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-palettes-360x720");
  // One press sets colour, tool and width and closes the sheet.
  diro::testing::press(window_, "paint-artwork-color-3");
  ASSERT_TRUE(sheetGone());
  EXPECT_EQ(page.state().color, 0xFF7A4A2Au);
  EXPECT_EQ(page.state().tool, OstrelPaintTool::brush);
  EXPECT_EQ(page.state().strokeWidth, 8);
  EXPECT_EQ(text("paint-mode-menu-label"), "Painting");
  // Lets the autosave for this choice run before the palettes are opened again.
  clock_->advance(500ms);
  // The palette names the painting; closing the palettes without a choice keeps it.
  diro::testing::press(window_, "paint-palette");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-palettes"); }, "the palettes again"));
  diro::testing::press(window_, "paint-palettes-return");
  ASSERT_TRUE(sheetGone());
  // Read from the document, the form in which the painting is stored, not from a label.
  EXPECT_EQ(page.state().document().paletteName, "The Last Supper");
}

// The slots are written before the page opens. Keys "2" and "4" are rows 1 and 3: one holds a
// whole painting, the other a document with just a version and a title, which must be shown as
// unreadable instead of breaking the list.
TEST_F(PaintPageTest, TheGalleryShowsEachSlotAndOpensAPaintingAtFirstSight) {
  preferences_.setString(std::string(kSlotKey) + "2", encodePaintDocument(painting("Harbour lights", 0xFFEE964B)));
  preferences_.setString(std::string(kSlotKey) + "4", R"({"version":1,"title":"Torn"})");
  DiroOstrelPaintPage& page = open();
  // A pinch first, so that opening shows the painting whole again.
  Gtk::Widget& canvas = diro::testing::find(window_, "paint-canvas");
  // The fingers start 100 apart and end 200 apart, so the zoom doubles from 1 to 2.
  diro::testing::touch(canvas, TouchPhase::begin, 31, {100, 300}, 100);
  diro::testing::touch(canvas, TouchPhase::begin, 32, {200, 300}, 110);
  diro::testing::touch(canvas, TouchPhase::update, 32, {300, 300}, 200);
  diro::testing::touch(canvas, TouchPhase::end, 31, {100, 300}, 300);
  diro::testing::touch(canvas, TouchPhase::end, 32, {300, 300}, 310);
  diro::testing::pump();
  EXPECT_DOUBLE_EQ(page.state().zoom, 2);
  diro::testing::press(window_, "paint-my-paintings");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-gallery"); }, "the gallery"));
  // The slots are read off the main loop.
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-gallery-slot-title-3"); }, "the slots"));
  EXPECT_EQ(text("paint-gallery-slot-title-3"), "Slot 4 could not be opened");
  // A slot that cannot be read cannot be chosen either.
  EXPECT_FALSE(diro::testing::find(window_, "paint-gallery-slot-3").get_sensitive());
  // Empty slots are numbered from 1 for the user, while the key counts from 0.
  EXPECT_EQ(text("paint-gallery-slot-title-0"), "Empty slot 1");
  EXPECT_EQ(text("paint-gallery-slot-title-1"), "Harbour lights");
  // The current slot is marked even though it is empty.
  EXPECT_TRUE(diro::testing::find(window_, "paint-gallery-slot-0").get_state_flags() & Gtk::STATE_FLAG_CHECKED);
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-gallery-360x720");
  diro::testing::press(dynamic_cast<Gtk::Button&>(diro::testing::findRow(window_, "paint-gallery-slot-1")));
  ASSERT_TRUE(sheetGone());
  // Opening must undo the pinch from above, both zoom and position.
  EXPECT_EQ(page.state().zoom, 1);
  EXPECT_EQ(page.state().pan, (PaintPoint{}));
  // The colour of the twelfth stroke, the only one painted in it.
  EXPECT_EQ(page.state().color, 0xFFEE964Bu);
  // The opened slot becomes the current one.
  EXPECT_EQ(page.state().slotIndex, 1);
  EXPECT_EQ(text("paint-status"), "Opened Harbour lights.");
  clock_->advance(500ms);
  std::optional<std::string> autosaved;
  // The key may already hold an earlier autosave, so the text is read afresh each round and its
  // title compared; waiting for the key alone could end too soon.
  ASSERT_TRUE(diro::testing::pumpUntil(
      [&] {
        autosaved = preferences_.getString("diro.ostrel.paint.me.orvonix_os_paint_strokes_v1");
        return autosaved && decodePaintDocument(*autosaved).title == "Harbour lights";
      },
      "the autosave"));
  EXPECT_EQ(decodePaintDocument(*autosaved).title, "Harbour lights");
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-opened-360x720");
}

TEST_F(PaintPageTest, ASentenceLiftsTheBottomBarAndSaveRunsOnce) {
  DiroOstrelPaintPage& page = open();
  // Finds the bar's top edge in the page's coordinates and gives the space below its bottom edge:
  // page height - (y + bar height).
  auto bottomGap = [&] {
    Gtk::Widget& bar = diro::testing::find(window_, "paint-bottom-bar");
    int x = 0, y = 0;
    bar.translate_coordinates(page, 0, 0, x, y);
    return page.get_allocated_height() - (y + bar.get_allocated_height());
  };
  EXPECT_EQ(bottomGap(), 8);
  drag({{100, 400}, {200, 420}});
  // Counted from the drag, since the number of segments may vary.
  const std::size_t drawn = page.state().strokes.size();
  diro::testing::press(window_, "paint-clear-all");
  EXPECT_TRUE(page.state().strokes.empty());
  EXPECT_EQ(text("paint-status"), "Canvas cleared. Undo restores your drawing.");
  // The bar moves when the page is next laid out, so a frame has to pass before measuring.
  diro::testing::pumpFrame(page);
  // 80 more than the 8 without a sentence.
  EXPECT_EQ(bottomGap(), 88);
  // Clearing is one step in the history, so a single undo brings every segment back.
  diro::testing::press(window_, "paint-undo");
  EXPECT_EQ(page.state().strokes.size(), drawn);
  // Save shows it is running and cannot be pressed twice.
  gate_ = platform::Completer<void>();
  diro::testing::press(window_, "paint-save");
  // Checked without waiting: the label, the greyed button and the sentence must be there when the
  // press returns, while the gate still holds the save.
  EXPECT_EQ(text("paint-save-label"), "Saving\u2026");
  EXPECT_FALSE(diro::testing::find(window_, "paint-save").get_sensitive());
  EXPECT_EQ(text("paint-status"), "Saving painting\u2026");
  gate_->complete();
  // Saving from the page names the slot; the sheet's own Save says just "Painting saved."
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return text("paint-status") == "Painting saved to slot 1."; }, "saved"));
  EXPECT_EQ(text("paint-save-label"), "Save");
  // Calls the back callback, which here counts, so the page itself is still in place.
  diro::testing::press(window_, "paint-back");
  EXPECT_EQ(backs_, 1);
}

TEST_F(PaintPageTest, AssistiveTechnologyOpensTheToolsFromTheCanvasAndAPenDrawsThroughTheHandlers) {
  DiroOstrelPaintPage& page = open();
  // Reads what a screen reader gets: a name for the canvas and exactly one action, which must open
  // the same sheet as the two-finger tap.
  AtkObject* accessible = gtk_widget_get_accessible(diro::testing::find(window_, "paint-canvas").gobj());
  EXPECT_STREQ(atk_object_get_name(accessible), "Ostrel Paint canvas");
  ASSERT_TRUE(ATK_IS_ACTION(accessible));
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(accessible)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(accessible), 0), "Open painting tools");
  // The call returns true when the action was accepted; the sheet itself comes a little later,
  // hence the wait.
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(accessible), 0));
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-tools"); }, "the tools sheet"));
  diro::testing::press(window_, "paint-sheet-close");
  ASSERT_TRUE(sheetGone());
  // No pen here: its events go straight to the canvas's handlers.
  page.canvasPointer(pen(ui::PointerKind::down, 100, 300, ui::PointerDeviceKind::invertedStylus));
  page.canvasPointer(pen(ui::PointerKind::move, 150, 300, ui::PointerDeviceKind::invertedStylus));
  page.canvasPointer(pen(ui::PointerKind::up, 150, 300, ui::PointerDeviceKind::invertedStylus));
  // A tap leaves one segment and the single move adds another; lifting at the same place adds
  // none.
  ASSERT_EQ(page.state().strokes.size(), 2u);
  EXPECT_TRUE(page.state().strokes[0].isEraser);
  // Only these strokes erased; the chosen tool is still the brush.
  EXPECT_EQ(page.state().tool, OstrelPaintTool::brush);
}

TEST_F(PaintPageTest, AwakeThePageStartsOnIvoryAndEverythingStaysReadable) {
  // Set before the page opens, since the starting canvas colour follows the appearance: ivory
  // here, night in the dream one.
  appearance_.setValue(page_services::DiroAppearance::awake);
  DiroOstrelPaintPage& page = open();
  EXPECT_EQ(page.state().canvasColor, kIvoryCanvas);
  drag({{60, 300}, {160, 360}, {300, 320}});
  // Clearing brings up the sentence, so the picture shows that too in this appearance.
  diro::testing::press(window_, "paint-clear-all");
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-awake-360x720");
  diro::testing::press(window_, "paint-colors");
  ASSERT_TRUE(diro::testing::pumpUntil(
      [&] { return diro::testing::maybeFind(window_, "ostrel-color-16738740"); }, "the featured colours"));
  // Awake, the close button is the plain one.
  EXPECT_FALSE(dynamic_cast<ui::FinishedButton*>(&diro::testing::find(window_, "paint-sheet-close")));
  diro::testing::press(window_, "paint-sheet-page-tools");
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-tools-awake-360x720");
}

// The same page in a window of 1440 by 900 with a dashboard presentation attached. There the bars
// hide after the first stroke and come back for the mouse at the edges.
class PaintTabletTest : public PaintPageTest {
 protected:
  explicit PaintTabletTest(bool night = false) : PaintPageTest(1440, 900, true) {
    // The theme and the presentation are set separately and have to agree, or the page would mix
    // two looks. Both are changed before open(), so the page starts with them.
    if (night) {
      host_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::cloudWhite, true));
      presentation_.update({.visualStyle = dashboard::DiroDashVisualStyle::cloudWhite, .night = true});
    }
  }
  void hoverAt(double x, double y) { diro::testing::hover(window_, {x, y}); }
};

TEST_F(PaintTabletTest, TheBarsWaitAtTheEdgesForTheMouse) {
  DiroOstrelPaintPage& page = open();
  // Just opened, the page shows its bars (the tools, Save, the way back) until the first stroke.
  EXPECT_TRUE(shown("paint-top-bar"));
  EXPECT_TRUE(shown("paint-bottom-bar"));
  // The first stroke ends the opening state; from now on the mouse's place decides.
  drag({{300, 300}, {700, 500}, {1100, 350}});
  EXPECT_FALSE(shown("paint-top-bar"));
  EXPECT_FALSE(shown("paint-bottom-bar"));
  // 20 below the top edge brings the top bar, 20 above the bottom edge (880 of 900) the lower one,
  // and the middle neither.
  hoverAt(700, 20);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-top-bar"); }, "the top bar"));
  hoverAt(700, 450);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return !shown("paint-top-bar"); }, "the top bar to go"));
  hoverAt(700, 880);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-bottom-bar"); }, "the bottom bar"));
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-1440x900");
  // With its menu open the bottom bar stays, wherever the mouse goes.
  diro::testing::press(window_, "paint-tools-menu");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-tools-menu-pen"); }, "the tools menu"));
  // Far from the edge, where the bar would leave if its menu were closed.
  hoverAt(700, 300);
  diro::testing::pumpFrame(page);
  EXPECT_TRUE(shown("paint-bottom-bar"));
  diro::testing::press(window_, "paint-tools-menu-pen");
  EXPECT_EQ(page.state().tool, OstrelPaintTool::pen);
  // The mouse is still at y = 300, so the bar goes once the choice has closed the menu.
  diro::testing::pumpFrame(page);
  EXPECT_FALSE(shown("paint-bottom-bar"));
  // A pointer down on the canvas hides a revealed bar.
  hoverAt(700, 20);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-top-bar"); }, "the top bar again"));
  // The mouse stays at the top edge throughout, so it is the pen's touch that hides the bar.
  page.canvasPointer(pen(ui::PointerKind::down, 700, 400));
  page.canvasPointer(pen(ui::PointerKind::up, 700, 400));
  diro::testing::pumpFrame(page);
  EXPECT_FALSE(shown("paint-top-bar"));
  // The sheet must open from the keyboard even while both bars are hidden.
  key(GDK_KEY_space, GDK_CONTROL_MASK);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-tools"); }, "the tools sheet"));
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-tools-1440x900");
}

class PaintTabletNightTest : public PaintTabletTest {
 protected:
  // The test macro creates the fixture without arguments, so the night setting needs a class of
  // its own.
  PaintTabletNightTest() : PaintTabletTest(true) {}
};

TEST_F(PaintTabletNightTest, AtNightInTheGlassStyleTheBarsAndSheetsStayReadable) {
  DiroOstrelPaintPage& page = open();
  // Drawn first, so the bar that comes up next is the one the mouse reveals.
  drag({{300, 300}, {900, 500}});
  hoverAt(700, 880);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-bottom-bar"); }, "the bottom bar"));
  diro::testing::pumpFrame(page);
  // Looks at the window as drawn, so the frame before it is needed for the bar to be in the
  // picture.
  diro::testing::expectReadableText(window_.window(), "the bottom bar at night");
  diro::testing::press(window_, "paint-my-paintings");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shown("paint-gallery"); }, "the gallery"));
  diro::testing::pumpFrame(page);
  diro::testing::saveScreenshot(window_.window(), "ostrel-paint-gallery-night-1440x900");
}

}  // namespace
}  // namespace diro::paint
