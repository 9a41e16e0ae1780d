/*
 * Opens sheets, dialogs and snack bars over a navigator's pages and checks what is shown, what is
 * covered and which value each one completes with. A modal is pushed as a route, so pop, close and
 * a tap on its barrier all end it through the navigator, and its result reaches the test through
 * watch(). Snack bars are no routes: the window's overlay host queues them and times them on a
 * clock the tests advance by hand. Checks of size and drawing first pump a frame, since widgets
 * have no allocation before that.
 */
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/scope.h>

#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::ui {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpFrame;
using diro::testing::pumpUntil;
using namespace std::chrono_literals;

// The box owns the managed label, and the caller owns the box until a route takes it over.
std::unique_ptr<Gtk::Widget> labelled(const std::string& key, const std::string& text) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  setKey(*box, key);
  box->pack_start(*Gtk::manage(new Gtk::Label(text)), Gtk::PACK_SHRINK);
  return box;
}

std::shared_ptr<PageRoute> page(const std::string& key) {
  return std::make_shared<PageRoute>(labelled(key, "Page " + key), RouteSettings{key, {}});
}

// Keeps the value a route completed with, once the microtask has delivered it.
struct Outcome {
  // Needed beside the value: a dismissed modal completes with an empty value, which would
  // otherwise look like one that has not completed yet.
  bool arrived = false;
  std::any value;
};

std::shared_ptr<Outcome> watch(RouteResult result) {
  auto outcome = std::make_shared<Outcome>();
  // The callback shares ownership of the outcome, so it may run after the caller has let its own
  // pointer go.
  result.then([outcome](const std::any& value) {
    outcome->arrived = true;
    outcome->value = value;
  });
  return outcome;
}

// A type of its own, since a scope is looked up by type.
struct Theme {
  std::string name;
};

class OverlaysTest : public ::testing::Test {
 protected:
  // Declared before the window, which is built with it. Time stands still until a test advances
  // it.
  platform::ManualClock clock;
  diro::testing::TestWindow window{360, 720, clock};
  // Declared after the window and so destroyed before it, together with the modals still open.
  Navigator navigator;

  void SetUp() override {
    (void)navigator.push(page("home"));
    window.show(navigator);
  }
};

TEST_F(OverlaysTest, PagesSheetDialogAndSnackBarAreFoundByKeyAndCompleteWithTheirValues) {
  (void)navigator.push(page("first"));
  RouteResult second = navigator.push(page("second"));
  EXPECT_NE(maybeFind(window, "second"), nullptr);
  navigator.pop(std::string("from second"));
  // Watched only after the pop: a result that is already complete still reaches a callback added
  // later.
  auto secondOutcome = watch(second);
  ASSERT_TRUE(pumpUntil([&] { return secondOutcome->arrived; }, "the second page's result"));
  EXPECT_EQ(std::any_cast<std::string>(secondOutcome->value), "from second");
  // The widget the sheet, dialog and snack bar are opened from. It stays valid throughout because
  // its page is only covered, never popped.
  Gtk::Widget& first = find(window, "first");

  // A bottom sheet with a row that closes it with a value.
  auto sheetContent = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* sleepRow = Gtk::manage(new Gtk::Button("Sleep"));
  setKey(*sleepRow, "power-menu-sleep");
  // The row sits in the sheet, not in a page, yet finds the navigator that opened it and pops the
  // sheet as its current route.
  sleepRow->signal_clicked().connect([sleepRow] { Navigator::of(*sleepRow).pop(std::string("sleep")); });
  sheetContent->pack_start(*sleepRow, Gtk::PACK_SHRINK);
  auto sheet = watch(showModalBottomSheet(first, std::move(sheetContent),
                                          {.key = "power-menu", .showDragHandle = true}));
  // Since the sheet's route is not a page, the page below it is not hidden, as it would be by a
  // pushed page.
  EXPECT_FALSE(navigator.currentRoute()->isPage());
  EXPECT_NE(maybeFind(window, "power-menu"), nullptr);
  EXPECT_NE(maybeFind(window, "first"), nullptr) << "the page stays shown under the sheet";
  pumpFrame(window.window());
  diro::testing::saveScreenshot(window.window(), "ui_overlays_sheet");
  press(window, "power-menu-sleep");
  ASSERT_TRUE(pumpUntil([&] { return sheet->arrived; }, "the sheet's result"));
  EXPECT_EQ(std::any_cast<std::string>(sheet->value), "sleep");
  EXPECT_EQ(maybeFind(window, "power-menu"), nullptr);

  // A dialog whose actions complete it.
  auto dialog = watch(showAlertDialog(
      first,
      AlertDialog{.title = "Restart this phone?",
                  .message = "DIRO will close safely and the phone will start again.",
                  .actions = {{.label = "Cancel", .value = false, .key = "dialog-cancel"},
                              {.label = "Restart", .value = true, .key = "dialog-restart",
                               .filled = true}}},
      {.key = "restart-dialog"}));
  EXPECT_NE(maybeFind(window, "restart-dialog"), nullptr);
  pumpFrame(window.window());
  diro::testing::saveScreenshot(window.window(), "ui_overlays_dialog");
  // The pressed action decides the value: true for this one, false for the other.
  press(window, "dialog-restart");
  ASSERT_TRUE(pumpUntil([&] { return dialog->arrived; }, "the dialog's answer"));
  EXPECT_EQ(resultAs<bool>(dialog->value), true);
  EXPECT_EQ(maybeFind(window, "restart-dialog"), nullptr);

  // A snack bar, shown for its duration on the host's clock.
  showSnackBar(first, {.message = "Cube setting could not be saved. Try again.", .key = "cube-snack"});
  EXPECT_NE(maybeFind(window, "cube-snack"), nullptr);
  pumpFrame(window.window());
  diro::testing::saveScreenshot(window.window(), "ui_overlays_snack_bar");
  // No duration was given, so the default of 4000 ms applies: still up at 3999, gone with the next
  // millisecond.
  clock.advance(3999ms);
  EXPECT_NE(maybeFind(window, "cube-snack"), nullptr);
  clock.advance(1ms);
  EXPECT_EQ(maybeFind(window, "cube-snack"), nullptr);
  // Only home and first are left: the second page, the sheet and the dialog were popped, and the
  // snack bar never entered the history.
  EXPECT_EQ(navigator.history().size(), 2u);
}

TEST_F(OverlaysTest, BarrierTapDismissesOnlyDismissibleModals) {
  auto pinned = watch(showDialog(navigator, labelled("pinned", "Importing"),
                                 {.key = "pinned-dialog", .barrierDismissible = false}));
  pumpFrame(window.window());
  // A tap on the modal entry itself counts as one on the barrier, unlike a tap on the keyed
  // surface inside it.
  diro::testing::tap(*window.host().topModal());
  EXPECT_NE(maybeFind(window, "pinned-dialog"), nullptr);

  auto sheet = watch(showModalBottomSheet(navigator, labelled("choices", "Pick one"),
                                          {.key = "choice-sheet"}));
  pumpFrame(window.window());
  // The sheet now lies above the pinned dialog, so this tap must end the sheet alone and not reach
  // the dialog.
  diro::testing::tap(*window.host().topModal());
  ASSERT_TRUE(pumpUntil([&] { return sheet->arrived; }, "the dismissed sheet's result"));
  EXPECT_FALSE(sheet->value.has_value()) << "a dismissed sheet completes with nothing";
  EXPECT_EQ(maybeFind(window, "choice-sheet"), nullptr);
  EXPECT_NE(maybeFind(window, "pinned-dialog"), nullptr);
  // Neither tap completed the dialog, which still waits for its answer.
  EXPECT_FALSE(pinned->arrived);
}

TEST_F(OverlaysTest, PagePushedAboveADialogCoversItUntilItIsPopped) {
  (void)showDialog(navigator, labelled("question", "Open details?"), {.key = "question-dialog"});
  (void)navigator.push(page("details"));
  EXPECT_NE(maybeFind(window, "details"), nullptr);
  // Covered, not closed: its route stays in the history under the page, so the pop below brings it
  // back.
  EXPECT_EQ(maybeFind(window, "question-dialog"), nullptr);
  navigator.pop();
  EXPECT_NE(maybeFind(window, "question-dialog"), nullptr);
  EXPECT_NE(maybeFind(window, "home"), nullptr) << "the page under the dialog shows again";
}

// A dialog covered by a page above it, or whose navigator is offstage (a hidden tab's), is no
// barrier: it is not shown, nor the top modal entry.
TEST_F(OverlaysTest, ADialogOfAnOffstageNavigatorHidesUntilItIsShownAgain) {
  (void)showDialog(navigator, labelled("question", "Open details?"), {.key = "question-dialog"});
  // Makes sure there is a modal to lose, or the null expected further down would prove nothing.
  ASSERT_NE(window.host().topModal(), nullptr);
  navigator.setOffstage(true);
  EXPECT_EQ(maybeFind(window, "question-dialog"), nullptr);
  // A hidden dialog that still counted as the top modal would go on blocking what is shown in its
  // place.
  EXPECT_EQ(window.host().topModal(), nullptr);
  navigator.setOffstage(false);
  EXPECT_NE(maybeFind(window, "question-dialog"), nullptr);
  EXPECT_NE(window.host().topModal(), nullptr);

  (void)navigator.push(page("details"));
  EXPECT_EQ(window.host().topModal(), nullptr);
  // Going offstage and back must restore what was shown before, not simply show every entry: the
  // dialog was covered already and has to stay so.
  navigator.setOffstage(true);
  navigator.setOffstage(false);
  EXPECT_EQ(maybeFind(window, "question-dialog"), nullptr) << "the page above still covers it";
  navigator.pop();
  EXPECT_NE(maybeFind(window, "question-dialog"), nullptr);
}

TEST_F(OverlaysTest, TappingTheSurfaceDoesNotDismiss) {
  auto sheet = watch(showModalBottomSheet(navigator, labelled("body", "Text"), {.key = "sheet"}));
  pumpFrame(window.window());
  // The surface lies over the barrier, and its taps must not fall through to it.
  diro::testing::tap(find(window, "sheet"));
  diro::testing::pump();
  EXPECT_NE(maybeFind(window, "sheet"), nullptr);
}

TEST_F(OverlaysTest, ModalContentSeesTheNavigatorAndTheScopesAboveIt) {
  // Looked up by address below, so this very object has to be found, not an equal one.
  Theme theme{"linen"};
  ScopeAttachment attached = Scope<Theme>::attach(navigator, theme);
  auto entry = std::make_unique<Gtk::Entry>();
  // Kept because the entry moves into the sheet, which owns it from then on.
  Gtk::Entry* field = entry.get();
  setKey(*entry, "sheet-field");
  (void)showModalBottomSheet(navigator, std::move(entry), {.key = "form"});
  // The overlay host shows the sheet, but lookups from its content must still lead to the
  // navigator it was opened from and to the scopes attached there.
  EXPECT_EQ(&Navigator::of(*field), &navigator);
  EXPECT_EQ(Scope<Theme>::maybeOf(*field), &theme);
  ASSERT_NE(Route::maybeOf(*field), nullptr);
  EXPECT_EQ(Route::maybeOf(*field), navigator.currentRoute().get());

  diro::testing::typeInto(find<Gtk::Entry>(window, "sheet-field"), "Grace");
  diro::testing::typeInto(*field, " note");
  // Typing adds to the text already there: "Grace" and then " note".
  EXPECT_EQ(field->get_text(), "Grace note");
}

TEST_F(OverlaysTest, SheetsTakeAtMostNineSixteenthsOfTheHeightUnlessScrollControlled) {
  auto tall = [] {
    auto content = labelled("tall", "Long list");
    // Far taller than the 720 pixel window, so the height measured comes from the sheet's limit
    // and not from its content.
    content->set_size_request(-1, 2000);
    return content;
  };
  (void)showModalBottomSheet(navigator, tall(), {.key = "short-sheet"});
  pumpFrame(window.window());
  int hostHeight = window.host().get_allocated_height();
  int capped = find(window, "short-sheet").get_allocated_height();
  // For a host 720 pixels high the limit is 720 * 9 / 16 = 405, with one pixel allowed for
  // rounding.
  EXPECT_LE(capped, hostHeight * 9 / 16 + 1);
  // A lower bound, so that a sheet collapsed to nothing does not pass as one that keeps the limit.
  EXPECT_GT(capped, hostHeight / 3);
  navigator.pop();

  (void)showModalBottomSheet(navigator, tall(), {.key = "full-sheet", .isScrollControlled = true});
  pumpFrame(window.window());
  // The same content must go past the bound that held the first sheet, 406 pixels in a host of
  // 720.
  EXPECT_GT(find(window, "full-sheet").get_allocated_height(), hostHeight * 9 / 16 + 1);
}

TEST_F(OverlaysTest, AScrollableDialogOnAPhoneShowsAllTheLinesItHasRoomFor) {
  // A title wider by nature than the phone, and wrapped lines that all fit on its screen.
  auto lines = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  for (int i = 0; i < 4; ++i) {
    auto* line = Gtk::manage(new Gtk::Label("A line of the dialog that wraps once on a phone's narrow screen."));
    line->set_line_wrap(true);
    line->set_xalign(0);
    lines->pack_start(*line, Gtk::PACK_SHRINK);
  }
  lines->show_all();
  (void)showAlertDialog(navigator,
                        AlertDialog{.title = "How would you like to read this lesson today?",
                                    .content = std::move(lines),
                                    .actions = {{.label = "Cancel"}},
                                    .scrollable = true},
                        {.key = "phone-dialog"});
  pumpFrame(window.window());
  // The height of a wrapped label depends on its width, so a second frame lets the layout settle
  // once the widths are known.
  pumpFrame(window.window());
  Gtk::ScrolledWindow* scroller = nullptr;
  // A std::function, because the search calls itself for each child and a lambda held in auto
  // could not name itself.
  std::function<void(Gtk::Widget&)> look = [&](Gtk::Widget& widget) {
    // A later match overwrites an earlier one, so the test relies on the dialog holding a single
    // scroller.
    if (auto* found = dynamic_cast<Gtk::ScrolledWindow*>(&widget)) scroller = found;
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) look(*child);
    }
  };
  look(find(window, "phone-dialog"));
  ASSERT_NE(scroller, nullptr);
  const Glib::RefPtr<Gtk::Adjustment> shown = scroller->get_vadjustment();
  // The upper value is the height of the content and the page size the part in view. When they are
  // equal there is nothing to scroll, and one pixel is allowed for rounding.
  EXPECT_LE(shown->get_upper(), shown->get_page_size() + 1) << "the dialog scrolls to show what fits on screen";
  // At most 640 of the window's 720 pixels, so the dialog stays clear of the screen's edges.
  EXPECT_LE(find(window, "phone-dialog").get_allocated_height(), 720 - 80);
}

TEST_F(OverlaysTest, ASheetOfItsOwnShapeCutsItsTopCornersAndWhatItHolds) {
  constexpr Argb kRed = 0xFFFF0000;
  // Both forms must clip alike at the points checked, so one set of checks serves for the two.
  for (CornerForm form : {CornerForm::bevelled, CornerForm::rounded}) {
    auto content = std::make_unique<ColoredBox>(kRed);
    content->set_size_request(-1, 200);
    (void)showModalBottomSheet(navigator, std::move(content),
                               {.key = "cut-sheet", .shape = ShapeBorder{.radius = 24, .bottomRadius = 0, .form = form}});
    pumpFrame(window.window());
    Gtk::Widget& sheet = find(window, "cut-sheet");
    const int width = sheet.get_allocated_width(), height = sheet.get_allocated_height();
    // The cut corners show nothing of the sheet, not even what it holds; the bottom ones are square.
    EXPECT_EQ(diro::testing::drawnPixel(sheet, 2, 2) >> 24, 0u);
    // The shift leaves the alpha byte, 0 where nothing is drawn. Two pixels in from both edges
    // lies outside either form of a 24 pixel corner: the bevel cuts where the two distances add up
    // to less than 24, and here they make about 4, while the round corner's centre is some 31
    // pixels away.
    EXPECT_EQ(diro::testing::drawnPixel(sheet, width - 3, 2) >> 24, 0u);
    EXPECT_EQ(diro::testing::drawnPixel(sheet, width / 2, height / 2), kRed);
    // Close to the bottom left corner, where a radius like the top one would have left nothing.
    // Full red shows that the corner is square.
    EXPECT_EQ(diro::testing::drawnPixel(sheet, 1, height - 2), kRed);
    // Popped and drawn once more before the next form, so the search by key cannot meet the old
    // sheet.
    navigator.pop();
    pumpFrame(window.window());
  }
}

TEST_F(OverlaysTest, ASheetOfWrappingParagraphsIsAsTallAsTheyAreAtItsWidth) {
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  for (int i = 0; i < 4; ++i) {
    // The second word is wider than the sheet, so it has to break inside itself, and the
    // paragraph's height depends strongly on the width it is measured at.
    auto* paragraph = Gtk::manage(new Gtk::Label(std::string(30, 'x') + " " + std::string(200, 'w')));
    paragraph->set_line_wrap(true);
    paragraph->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    content->pack_start(*paragraph, Gtk::PACK_SHRINK);
  }
  // The last widget is the first to be cut off when the sheet is too short, so its place tells
  // whether the whole content fits.
  auto* last = Gtk::manage(new Gtk::Button("Last"));
  setKey(*last, "last");
  content->pack_start(*last, Gtk::PACK_SHRINK);
  (void)showModalBottomSheet(navigator, std::move(content), {.key = "paragraphs", .isScrollControlled = true});
  pumpFrame(window.window());
  pumpFrame(window.window());
  Gtk::Widget& button = find(window, "last");
  int x = 0;
  int y = 0;
  // Converts the button's corner into the host's coordinates. The call fails when the two share no
  // window, and x and y would then mean nothing.
  ASSERT_TRUE(button.translate_coordinates(window.host(), 0, 0, x, y));
  EXPECT_GT(y, 0);
  EXPECT_LE(y + button.get_allocated_height(), window.host().get_allocated_height())
      << "the sheet cuts its last widget";
  press(dynamic_cast<Gtk::Button&>(button));
}

TEST_F(OverlaysTest, SnackBarsQueueAndCanBeHidden) {
  showSnackBar(navigator, {.message = "One", .duration = 1000ms, .key = "one"});
  showSnackBar(navigator, {.message = "Two", .duration = 2000ms, .key = "two"});
  showSnackBar(navigator, {.message = "Three", .key = "three"});
  EXPECT_NE(maybeFind(window, "one"), nullptr);
  EXPECT_EQ(maybeFind(window, "two"), nullptr);
  // The second bar's 2000 ms begin when it is shown, not when it was queued, so it is up now and
  // has its full time ahead.
  clock.advance(1000ms);
  EXPECT_EQ(maybeFind(window, "one"), nullptr);
  EXPECT_NE(maybeFind(window, "two"), nullptr);
  // Hiding the bar early moves the queue on at once, without waiting for the rest of its time.
  window.host().hideCurrentSnackBar();
  EXPECT_NE(maybeFind(window, "three"), nullptr);
  window.host().clearSnackBars();
  EXPECT_EQ(window.host().currentSnackBar(), nullptr);
  // Longer than any duration used here. No bar may come back, and no timer may be left waiting on
  // the clock.
  clock.advance(10000ms);
  EXPECT_EQ(clock.pendingTimers(), 0u);
  // A bar that would be shown for no time is refused when it is asked for, not queued.
  EXPECT_THROW(showSnackBar(navigator, {.message = "Never", .duration = 0ms}), ArgumentError);
}

// An action with work to do keeps the dialog up until it closes it itself; the other actions
// still close at once.
TEST_F(OverlaysTest, AnActionWithItsOwnWorkClosesTheDialogOnlyWhenItIsDone) {
  int pressed = 0;
  Gtk::Button* answerButton = nullptr;
  auto dialog = watch(showAlertDialog(
      navigator,
      AlertDialog{.title = "Incoming",
                  .actions = {{.label = "Later", .value = false, .key = "dialog-later"},
                              {.label = "Answer", .key = "dialog-answer", .filled = true, .icon = "call-start-symbolic",
                               .onPressed = [&](Gtk::Button& button) {
                                 // The handler only takes notes and closes nothing, so what the
                                 // test sees next is the effect of the press alone.
                                 ++pressed;
                                 answerButton = &button;
                               }}}},
      {.key = "answer-dialog"}));
  pumpFrame(window.window());
  auto& answer = find<Gtk::Button>(window, "dialog-answer");
  EXPECT_NE(answer.get_image(), nullptr) << "the action shows its icon";
  press(window, "dialog-answer");
  EXPECT_EQ(pressed, 1);
  // The handler receives the very button that is shown, which is how it can find the dialog's
  // route later.
  EXPECT_EQ(answerButton, &answer);
  pumpFrame(window.window());
  EXPECT_NE(maybeFind(window, "answer-dialog"), nullptr) << "the press alone leaves the dialog up";
  EXPECT_FALSE(dialog->arrived);
  // Stands for the work being done: the route is found from the button and closed with the value
  // the action itself never had.
  Route::maybeOf(*answerButton)->close(true);
  ASSERT_TRUE(pumpUntil([&] { return dialog->arrived; }, "the dialog's answer"));
  EXPECT_EQ(resultAs<bool>(dialog->value), true);
  EXPECT_EQ(maybeFind(window, "answer-dialog"), nullptr);

  // Uses the key "dialog-later" again, which is clear only because the first dialog is gone.
  auto second = watch(showAlertDialog(
      navigator, AlertDialog{.title = "Again", .actions = {{.label = "Later", .value = false, .key = "dialog-later"}}}));
  pumpFrame(window.window());
  press(window, "dialog-later");
  ASSERT_TRUE(pumpUntil([&] { return second->arrived; }, "the plain action's answer"));
  EXPECT_EQ(resultAs<bool>(second->value), false);
}

TEST(OverlayWithoutHostTest, ModalNeedsAnOverlayHostAndLeavesTheNavigatorAsItWas) {
  // Never placed in a window, so no overlay host can be found above it.
  Navigator lone;
  (void)lone.push(page("home"));
  EXPECT_THROW(showDialog(lone, labelled("d", "Dialog")), StateError);
  // The dialog failed before its route entered the history. Otherwise a route would be left that
  // nothing on screen could close.
  EXPECT_EQ(lone.history().size(), 1u);
  EXPECT_THROW(showSnackBar(lone, {.message = "Nowhere"}), StateError);
}

// A sheet still open when its navigator goes is destroyed with it, before the loop turns.
TEST(OverlayNavigatorGoneTest, ASheetStillOpenIsDestroyedWithItsNavigator) {
  // Content that reports its own destruction, since a pointer to it could not be asked once it is
  // gone.
  class Flagged : public Gtk::Box {
   public:
    explicit Flagged(std::shared_ptr<bool> gone) : gone_(std::move(gone)) { setKey(*this, "flagged"); }
    ~Flagged() override { *gone_ = true; }

   private:
    std::shared_ptr<bool> gone_;
  };
  platform::ManualClock clock;
  diro::testing::TestWindow window{360, 720, clock};
  auto gone = std::make_shared<bool>(false);
  {
    // Lives in this inner block so that it goes first: the window and its host remain and could
    // still be holding the sheet.
    Navigator navigator;
    (void)navigator.push(page("home"));
    window.show(navigator);
    (void)showModalBottomSheet(navigator, std::make_unique<Flagged>(gone), {.key = "sheet"});
    // The sheet has to be on screen first, or its absence afterwards would prove nothing.
    pumpUntil([&] { return maybeFind(window.host(), "flagged") != nullptr; }, "the sheet shows");
  }
  // Read without pumping, so a destruction put off to a later turn of the loop would fail here.
  EXPECT_TRUE(*gone);
  // Searched from the host, to show that the emptied entry has left it as well.
  EXPECT_EQ(maybeFind(window.host(), "sheet"), nullptr);
}

TEST_F(OverlaysTest, ScreenshotIsWrittenAsPng) {
  pumpFrame(window.window());
  std::filesystem::path file = diro::testing::saveScreenshot(window.window(), "ui_overlays_home");
  ASSERT_TRUE(std::filesystem::exists(file));
  // The fixed parts of a PNG alone take 45 bytes, so more than 100 means that picture data was
  // written too.
  EXPECT_GT(std::filesystem::file_size(file), 100u);
}

}  // namespace
}  // namespace diro::ui
