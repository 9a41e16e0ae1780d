// The Calendar as a user meets it under Xvfb, on 7 March 2026 (manual clock, UTC), over the
// real calendar file in a temporary HOME and, for the online month, a scripted online calendar
// behind the real inbox and calendar model.

#include <diro/vuruza/pages/diro_simple_calendar.h>

#include "calendar_fixtures.h"
#include "../../tests/vuruza_fixtures.h"

#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/started_task.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_watch.h>
#include <diro/vuruza/vuruza_calendar.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

namespace diro::vuruza {
namespace {

using platform::Json;
using testing::ScriptedCalendar;
using testing::TemporaryHome;
using testing::readFile;
using testing::writeText;

// Shows the real page in a test window, under a navigator and with the sound, text-size and
// optional appearance scopes around it, then presses its controls and reads what is on screen.
// Opening the page pushes it and lets frames run; pushing alone leaves the main loop still, for
// tests that look at the page before its first frame. Files, clock and text scale that the page
// should start with are set before either. Layout tests measure allocations, and widget watches
// tell a row that was kept from one that was rebuilt. The online tests swap in a scripted backend.
class CalendarScreen {
 public:
  explicit CalendarScreen(const diro::testing::PresentationCase& look = diro::testing::allPresentations().front(),
                          int width = 360, int height = 720,
                          std::optional<page_services::DiroAppearance> appearance = std::nullopt)
      : clock_(testing::fixedMorning()), zone_("UTC"), window_(width, height), presented_(root_, look) {
    // The scopes go on the root box before the navigator is packed and the window is shown, so a
    // page pushed later finds them above it.
    scopes_.push_back(sound::DiroOsSoundScope::attach(root_, *sounds_.engine));
    scopes_.push_back(page_services::DiroTextSizeScope::attach(root_, textSize));
    // Without an appearance no such scope is attached, and the page shows its plain look.
    if (appearance) {
      appearance_.setValue(*appearance);
      scopes_.push_back(page_services::DiroAppearanceScope::attach(root_, appearance_));
    }
    root_.pack_start(navigator_);
    window_.show(root_);
  }
  ~CalendarScreen() {
    while (navigator_.canPop()) navigator_.pop();
    // The loop above stops at the last route, which cannot be popped, so that one is removed
    // directly. The pump then lets the page's closing work run while the clock, the zone and the
    // temporary home still exist.
    if (!navigator_.history().empty()) navigator_.removeRoute(navigator_.history().front());
    diro::testing::pump();
  }

  void open(std::shared_ptr<messenger::DiroSocialCollaboration> collaboration = nullptr,
            decltype(DiroSimpleCalendar::Options::dayRequests) dayRequests = {}) {
    push(std::move(collaboration), std::move(dayRequests));
    settle();
  }
  // Puts the page in the window, as the home does, without a turn of the main loop.
  void push(std::shared_ptr<messenger::DiroSocialCollaboration> collaboration = nullptr,
            decltype(DiroSimpleCalendar::Options::dayRequests) dayRequests = {}) {
    (void)navigator_.push(std::make_shared<ui::PageRoute>(
        std::make_unique<DiroSimpleCalendar>(DiroSimpleCalendar::Options{.onBack = [this] { ++left; },
                                                                         .collaboration = std::move(collaboration),
                                                                         .clock = &clock_,
                                                                         .zone = &zone_,
                                                                         .dayRequests = std::move(dayRequests)}),
        ui::RouteSettings{"calendar"}));
  }
  // Lets the page's waits and its next frames run.
  void settle() {
    // One frame can queue work that asks for another frame, so drawing and draining take turns
    // several times.
    for (int i = 0; i < 4; ++i) {
      diro::testing::pumpFrame(window_.window());
      diro::testing::pump();
    }
  }
  void press(const std::string& key) {
    diro::testing::press(window_.window(), key);
    settle();
  }
  // Moves the page's clock on, before it is opened: another today.
  void advanceClock(platform::Milliseconds step) { clock_.advance(step); }
  void type(const std::string& key, const std::string& text) {
    diro::testing::typeInto(diro::testing::find(window_.window(), key), text);
  }
  bool shows(const std::string& text) { return diro::testing::showsText(window_.window(), text); }
  std::string title() { return diro::testing::find<Gtk::Label>(window_.window(), "calendar-title").get_text(); }
  // Opens the editor of slot `slot` on the 7th, types a title and saves.
  void saveAt(int slot, const std::string& name) {
    // Starts from the month view, where the slot buttons are. Keys count slots from 0 while the
    // editor's title counts from 1: slot 2 opens "Appointment 3".
    press("calendar-slot-7-" + std::to_string(slot));
    type("calendar-appointment-title", name);
    press("calendar-save-appointment");
  }

  TemporaryHome home;
  // Counts how often the page asked to leave. The callback does not pop the page, so it stays on
  // screen and can still be examined afterwards.
  int left = 0;
  page_services::DiroTextSizeController textSize{1.0, "/nonexistent/text-size"};
  diro::testing::TestWindow& window() { return window_; }
  ui::Navigator& navigator() { return navigator_; }

 private:
  platform::ManualClock clock_;
  platform::DiroLocalTimeZone zone_;
  page_services::DiroAppearanceController appearance_;
  diro::testing::TestWindow window_;
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  diro::testing::Presented presented_;
  diro::testing::OsSoundEngineHarness sounds_;
  // Declared after the sound engine, the text size and the appearance, so the attachments are
  // destroyed before the objects they refer to.
  std::vector<ui::ScopeAttachment> scopes_;
  ui::Navigator navigator_;
};

TEST(CalendarPage, ASlotSavesItsAppointmentToTheFileOwnerOnly) {
  CalendarScreen screen;
  screen.open();
  EXPECT_EQ(screen.title(), "Calendar");
  screen.press("calendar-slot-7-0");
  EXPECT_EQ(screen.title(), "Appointment 1");
  // Typed on a keyboard of the window system: the names start their sentences with capitals.
  screen.type("calendar-appointment-title", "  dentist ");
  screen.type("calendar-appointment-time", "9:00 AM");
  screen.type("calendar-appointment-contingency", "call ahead. bring the card");
  screen.press("calendar-save-appointment");
  // Both clean-ups show in the file: the name has lost its outer spaces, and each sentence of the
  // note begins with a capital.
  EXPECT_EQ(readFile(screen.home.calendar()),
            R"({"version":1,"days":{"2026-3-7":{"0":{"title":"Dentist","time":"9:00 AM","contingency":"Call ahead. Bring the card"}}}})");
  EXPECT_EQ(testing::modeOf(screen.home.calendar()), 0600u);
  EXPECT_EQ(screen.title(), "Calendar");
  // The day view shows it as the user's own.
  screen.press("calendar-day-7");
  EXPECT_EQ(screen.title(), "3/7/2026");
  EXPECT_TRUE(screen.shows("Dentist"));
  EXPECT_TRUE(screen.shows("Yours"));
}

TEST(CalendarPage, ABlankNameIsRefusedAndNothingIsWritten) {
  CalendarScreen screen;
  screen.open();
  screen.saveAt(0, "    ");
  EXPECT_TRUE(screen.shows("Enter an appointment name."));
  EXPECT_EQ(screen.title(), "Appointment 1");
  // The refusal comes before any writing, so not even a calendar without days is created.
  EXPECT_FALSE(std::filesystem::exists(screen.home.calendar()));
}

TEST(CalendarPage, WhatVuruzaCommitsWhileThePageIsOpenSurvivesTheNextSave) {
  CalendarScreen screen;
  screen.open();
  // A second writer on the same file. Nothing tells the open page about it; the page meets the
  // change only when it saves.
  VuruzaCalendar writer(screen.home.calendar());
  auto committed = diro::testing::startTask(writer.add(
      testing::experience("harbour"), VuruzaDateTime::utc(platform::parseIsoDateTime("2026-03-09T18:00:00Z")),
      []() -> platform::Task<void> { co_return; }));
  ASSERT_TRUE(committed.finish());
  // An empty failure text means that the task ended without an exception.
  ASSERT_EQ(committed.failure(), "");
  screen.saveAt(0, "Dentist");
  const std::string file = readFile(screen.home.calendar());
  // Looks for the two entries separately, so the test does not depend on their order or on the
  // other fields written with them.
  EXPECT_NE(file.find("\"Dentist\""), std::string::npos) << file;
  EXPECT_NE(file.find("\"2026-3-9\""), std::string::npos) << file;
  // The page shows Vuruza's step too now.
  screen.press("calendar-day-9");
  EXPECT_TRUE(screen.shows("Harbour evening"));
}

TEST(CalendarPage, BackWalksFromTheEditorToTheDayThenLeaves) {
  CalendarScreen screen;
  writeText(screen.home.calendar(),
            R"({"version":1,"days":{"2026-3-7":{"0":{"title":"Choir","time":"","contingency":"","sourceRequestId":"r1","fromName":" Ada "}}}})");
  screen.open();
  screen.press("calendar-slot-7-0");
  screen.press("calendar-back");
  EXPECT_EQ(screen.title(), "3/7/2026");
  // The stored name is " Ada " with spaces around it; the label shows it trimmed.
  EXPECT_TRUE(screen.shows("Received \u00B7 from Ada"));
  // The lowest free slot is the next one.
  screen.press("calendar-add-appointment");
  // Slot 0 holds Choir, so slot 1 is the lowest free one, and the title numbers it 2.
  EXPECT_EQ(screen.title(), "Appointment 2");
  // This editor was opened from the day view, so two backs are needed to reach the month: one to
  // the day, one to the month.
  screen.press("calendar-back");
  screen.press("calendar-back");
  EXPECT_EQ(screen.title(), "Calendar");
  // No back has left the page so far; the next one, pressed in the month view, does.
  EXPECT_EQ(screen.left, 0);
  screen.press("calendar-back");
  EXPECT_EQ(screen.left, 1);
}

TEST(CalendarPage, TheRefinedPresentationNamesTodayAndCountsAppointments) {
  CalendarScreen screen(diro::testing::allPresentations().front(), 360, 720, page_services::DiroAppearance::awake);
  writeText(screen.home.calendar(),
            R"({"version":1,"days":{"2026-3-7":{"0":{"title":"A","time":"","contingency":""}},)"
            R"("2026-3-9":{"0":{"title":"A","time":"","contingency":""},"1":{"title":"B","time":"","contingency":""},)"
            R"("4":{"title":"C","time":"","contingency":""}}}})");
  screen.open();
  Gtk::Widget& today = diro::testing::find(screen.window().window(), "calendar-day-7");
  EXPECT_TRUE(diro::testing::showsText(today, "Today"));
  EXPECT_TRUE(diro::testing::showsText(today, "1 appointment"));
  EXPECT_TRUE(diro::testing::maybeFind(today, "calendar-today-rule"));
  // 9 March fills slots 0, 1 and 4. The row counts the appointments and does not go by the highest
  // slot, which would give 5.
  EXPECT_TRUE(diro::testing::showsText(diro::testing::find(screen.window().window(), "calendar-day-9"), "3 appointments"));
  EXPECT_FALSE(diro::testing::showsText(diro::testing::find(screen.window().window(), "calendar-day-8"), "Today"));
  screen.press("calendar-day-8");
  EXPECT_TRUE(screen.shows("No appointments planned for this day."));
  screen.press("calendar-agenda-2");
  // The editor opened from the agenda of the 8th names that day, not today.
  EXPECT_TRUE(screen.shows("For 3/8/2026"));
  EXPECT_TRUE(diro::testing::maybeFind(screen.window().window(), "calendar-editor-date-glyph"));
}

TEST(CalendarPage, TheSystemBackGoesOneViewBackAndNeverPopsThePageItself) {
  CalendarScreen screen;
  screen.open();
  screen.press("calendar-slot-7-0");
  const char* titles[] = {"3/7/2026", "Calendar", "Calendar"};
  for (const char* title : titles) {
    // True each time, even in the month view: the page takes the back for itself and tells its
    // host, and the navigator does not remove it.
    EXPECT_TRUE(screen.navigator().maybePop());
    screen.settle();
    EXPECT_EQ(screen.title(), title);
  }
  // Only the month view's back reached the host.
  EXPECT_EQ(screen.left, 1);
}

TEST(CalendarPage, MonthArrowsTurnTheYear) {
  CalendarScreen screen;
  screen.open();
  const char* shown[] = {"February 2026", "January 2026", "December 2025"};
  for (const char* month : shown) {
    screen.press("calendar-previous-month");
    EXPECT_EQ(diro::testing::find<Gtk::Label>(screen.window().window(), "calendar-month-title").get_text(), month);
  }
  // The walk passes through February, which has 28 days in 2026, so the last rows must be there
  // again for December.
  EXPECT_TRUE(diro::testing::maybeFind(screen.window().window(), "calendar-day-31"));
}

// How far the centre of today's row (the 7th unless told) lies from the list's centre.
double todayOffCentre(CalendarScreen& screen, unsigned today = 7) {
  // The centring may take several frames, because later days are added after the first one, so
  // this waits longer than a single settle.
  for (int i = 0; i < 10; ++i) screen.settle();
  Gtk::Widget& row = diro::testing::find(screen.window().window(), "calendar-row-" + std::to_string(today));
  Gtk::Widget& list = diro::testing::find(screen.window().window(), "calendar-list");
  int x = 0, y = 0;
  EXPECT_TRUE(row.translate_coordinates(list, 0, 0, x, y));
  // Negative is above the centre and positive below. A row 60 high whose top is at 300 in a list
  // 660 high gives 300 + 30 - 330 = 0.
  return y + row.get_allocated_height() / 2.0 - list.get_allocated_height() / 2.0;
}

TEST(CalendarPage, TodaysRowIsCentred) {
  CalendarScreen screen;
  screen.open();
  EXPECT_NEAR(todayOffCentre(screen), 0, 2.0);
}

// The month as it is shown plain and in the refined, awake look.
const struct {
  const char* what;
  std::optional<page_services::DiroAppearance> appearance;
} kPlainAndAwake[] = {{"plain", std::nullopt}, {"refined and awake", page_services::DiroAppearance::awake}};

// How far below the top of its button a day's name is drawn.
int nameDepth(CalendarScreen& screen, unsigned day) {
  // Casting to a reference throws when the widget is not a button, so a change of widget fails the
  // test instead of giving a wrong measure.
  auto& button = dynamic_cast<Gtk::Button&>(diro::testing::find(screen.window().window(), "calendar-day-" + std::to_string(day)));
  Gtk::Widget* child = button.get_child();
  // A button may hold the name's label itself or a container of lines; in a container the name is
  // the first child.
  if (auto* lines = dynamic_cast<Gtk::Container*>(child)) child = lines->get_children().front();
  auto& name = dynamic_cast<Gtk::Label&>(*child);
  int x = 0, y = 0;
  EXPECT_TRUE(name.translate_coordinates(button, 0, 0, x, y));
  // The text's place within the label (both in the coordinates of the label's window).
  int textX = 0, textY = 0;
  name.get_layout_offsets(textX, textY);
  // The label's own top is taken off because the text offset counts from the window. With the
  // label 4 below the button's top, its allocation at 100 and the text at 110, the depth is 4 +
  // 110 - 100 = 14.
  return y + textY - name.get_allocation().get_y();
}

// A day's name stands at the top of its row, whether or not other lines (today's "Today") stand
// below it.
TEST(CalendarPage, EveryDaysNameStandsAtTheTopOfItsRow) {
  for (const auto& c : kPlainAndAwake) {
    SCOPED_TRACE(c.what);
    CalendarScreen screen(diro::testing::allPresentations().front(), 360, 720, c.appearance);
    screen.open();
    // Day 20 does not belong to the first frame, so it needs these extra turns before it can be
    // measured.
    for (int i = 0; i < 5; ++i) screen.settle();
    EXPECT_EQ(nameDepth(screen, 6), nameDepth(screen, 7)) << "the day before today, beside today";
    EXPECT_EQ(nameDepth(screen, 20), nameDepth(screen, 7)) << "a day built after the first frame, beside today";
  }
}

// The month's first frame shows its top, a screen of days from the 1st; the days below come
// once it is painted, and a today among them is centred then, as an early one is.
TEST(CalendarPage, ALateTodayIsCentredOnceTheDaysBelowTheFirstScreenCome) {
  for (const auto& c : kPlainAndAwake) {
    SCOPED_TRACE(c.what);
    CalendarScreen screen(diro::testing::allPresentations().front(), 360, 720, c.appearance);
    // 22 days after 7 March is the 29th, a Sunday, which lies below the first screen of days. The
    // clock moves before the page is pushed, because the page takes today from it.
    screen.advanceClock(std::chrono::hours(24 * 22));
    screen.push();
    Gtk::Window& window = screen.window().window();
    Gtk::Widget* first = diro::testing::maybeFind(window, "calendar-row-1", ui::Reach::all);
    ASSERT_NE(first, nullptr);
    // The watch gives null once the widget is destroyed, so it can tell later whether the first
    // row was kept or replaced by another with the same key.
    const ui::WidgetWatch firstRow(*first);
    EXPECT_EQ(diro::testing::maybeFind(window, "calendar-row-29", ui::Reach::all), nullptr)
        << "a day a screen below the month's top waits for its first frame";
    EXPECT_NEAR(todayOffCentre(screen, 29), 0, 2.0);
    // The same widget is still there: the later days were added below the early ones, and the list
    // was not built anew.
    EXPECT_EQ(firstRow.get(), &diro::testing::find(window, "calendar-row-1")) << "the first days are kept";
    EXPECT_NE(diro::testing::maybeFind(window, "calendar-row-31"), nullptr);
    EXPECT_TRUE(diro::testing::showsText(diro::testing::find(window, "calendar-day-29"), "Sun 29"));
  }
}

// The days built for the month's first frame are those it shows: down to the view's bottom, with
// no gap above the days that come after the frame, and hardly any below it (a day's two lines of
// slots counted as one built twice the days a phone shows); nothing of the editor is built.
TEST(CalendarPage, TheFirstFrameBuildsTheDaysItShowsAndNotManyMore) {
  const struct {
    const char* what;
    std::optional<page_services::DiroAppearance> appearance;
    double scale;
    int width, height;
  } cases[] = {
      {"plain phone", std::nullopt, 1.0, 360, 720},
      {"refined phone", page_services::DiroAppearance::dream, 1.0, 360, 720},
      {"refined phone at 1.5", page_services::DiroAppearance::awake, 1.5, 360, 720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CalendarScreen screen(diro::testing::allPresentations().front(), c.width, c.height, c.appearance);
    // Set before the push, so that the rows are counted and laid out at this scale from the
    // beginning.
    screen.textSize.setValue(c.scale);
    screen.push();
    Gtk::Window& window = screen.window().window();
    window.check_resize();  // laid out as for the first frame, which has not been painted
    Gtk::Widget& list = diro::testing::find(window, "calendar-list", ui::Reach::all);
    // GTK gives a widget that has not been laid out a height of 1, and measuring against that
    // would prove nothing.
    ASSERT_GT(list.get_allocated_height(), 1);
    int built = 0, below = 0, lastBottom = 0;
    for (unsigned day = 1; day <= 31; ++day) {
      Gtk::Widget* row = diro::testing::maybeFind(window, "calendar-row-" + std::to_string(day), ui::Reach::all);
      // Days are built from the 1st onwards without gaps, so the first missing row ends the count.
      if (!row) break;
      ++built;
      int x = 0, y = 0;
      ASSERT_TRUE(row->translate_coordinates(list, 0, 0, x, y));
      // A row counts as below only when its top is at or past the list's bottom; one that is
      // partly visible does not. In a list 600 high with rows of 60, the row starting at 600 is
      // the first counted, and two such rows are allowed.
      if (y >= list.get_allocated_height()) ++below;
      lastBottom = y + row->get_allocated_height();
    }
    EXPECT_LT(built, 31) << "the month's later days wait for its first frame";
    // If the last row built ended above the list's bottom, the first frame would show an empty
    // strip there until the other days come.
    EXPECT_GE(lastBottom, list.get_allocated_height()) << "the days built reach the view's bottom";
    EXPECT_LE(below, 2) << built << " days built";
    EXPECT_EQ(diro::testing::maybeFind(window, "calendar-appointment-title", ui::Reach::all), nullptr)
        << "the editor's fields wait for the editor";
  }
}

TEST(CalendarPage, TheRefinedSlotsGrowWithTheTextScale) {
  struct Case {
    const char* what;
    std::optional<page_services::DiroAppearance> appearance;
    double scale;
    int width, height;
  } cases[] = {
      {"plain, at 1.5", std::nullopt, 1.5, 48, 52},
      {"refined, at 1.0", page_services::DiroAppearance::dream, 1.0, 48, 56},
      {"refined, at 1.25", page_services::DiroAppearance::awake, 1.25, 60, 64},
      {"refined, at 1.5", page_services::DiroAppearance::dream, 1.5, 72, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalendarScreen screen(diro::testing::allPresentations().front(), 360, 720, c.appearance);
    screen.textSize.setValue(c.scale);
    screen.open();
    Gtk::Widget& slot = diro::testing::find(screen.window().window(), "calendar-slot-7-0");
    // Refined slots are 48 wide times the scale: 60 at 1.25 and 72 at 1.5. The height grows by 8
    // for each quarter step, from 56 to 64 to 72, and not in proportion. The plain look keeps 48
    // by 52 even at 1.5.
    EXPECT_EQ(slot.get_allocated_width(), c.width);
    EXPECT_EQ(slot.get_allocated_height(), c.height);
  }
}

// The page learns its text scale, presentation and theme only in its window: the month is
// built there once, before the first frame, and not built a second time for what it already
// shows (a month built again in a mapped window costs about as much as the opening itself).
TEST(CalendarPage, TheMonthIsBuiltOnceForTheWindowItIsShownIn) {
  const struct {
    const char* what;
    std::optional<page_services::DiroAppearance> appearance;
    double scale;
    int width, height;
  } cases[] = {
      {"plain", std::nullopt, 1.0, 48, 52},
      {"refined and awake, at 1.25", page_services::DiroAppearance::awake, 1.25, 60, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CalendarScreen screen(diro::testing::allPresentations().front(), 360, 720, c.appearance);
    screen.textSize.setValue(c.scale);
    // No turn of the main loop follows, so the row looked up next must have been built while the
    // page was being put in its window.
    screen.push();
    Gtk::Widget* row = diro::testing::maybeFind(screen.window().window(), "calendar-row-1", ui::Reach::all);
    ASSERT_NE(row, nullptr) << "the month is there as soon as the page is in its window";
    const ui::WidgetWatch firstRow(*row);
    screen.settle();
    // The same widget after the frames have run: settling found nothing to rebuild. The slot sizes
    // below show that this one build already used the right scale and look.
    EXPECT_EQ(firstRow.get(), &diro::testing::find(screen.window().window(), "calendar-row-1"));
    Gtk::Widget& slot = diro::testing::find(screen.window().window(), "calendar-slot-7-0");
    EXPECT_EQ(slot.get_allocated_width(), c.width);
    EXPECT_EQ(slot.get_allocated_height(), c.height);
    EXPECT_NEAR(todayOffCentre(screen), 0, 2.0);
  }
}

TEST(CalendarPage, AChangedTextScaleRelaysTheMonthWithTodayStillCentred) {
  CalendarScreen screen(diro::testing::allPresentations().front(), 360, 720, page_services::DiroAppearance::awake);
  screen.open();
  EXPECT_NEAR(todayOffCentre(screen), 0, 2.0);
  // The month is open and already centred. New slot sizes move every row, so today has to be
  // centred a second time.
  screen.textSize.setValue(1.5);
  EXPECT_NEAR(todayOffCentre(screen), 0, 2.0);
  Gtk::Widget& slot = diro::testing::find(screen.window().window(), "calendar-slot-7-5");
  EXPECT_EQ(slot.get_allocated_width(), 72);
  EXPECT_EQ(slot.get_allocated_height(), 72);
  // The day view does not follow it; back in the month the slots have the new size.
  screen.press("calendar-day-7");
  // Changed while the day view is showing. The month takes the new size when it is shown again,
  // and its slots go from 72 back to 56.
  screen.textSize.setValue(1.0);
  screen.settle();
  EXPECT_EQ(screen.title(), "3/7/2026");
  screen.press("calendar-back");
  EXPECT_EQ(diro::testing::find(screen.window().window(), "calendar-slot-7-5").get_allocated_height(), 56);
}

// --- online ---

class OnlineCalendarScreen : public ::testing::Test {
 protected:
  OnlineCalendarScreen() {
    // Captures the fixture, so a test can switch refusals on and off or set the online slots while
    // the page is open.
    online_.answer = [this](const Json& request) -> Json {
      const std::string operation = request.value("operation", "");
      if (operation == "settings") return Json{{"initialized", true}};
      if (operation == "month") return testing::monthReply(Json::object());
      if (operation == "save") {
        if (refuseSaves_) throw StateError("stale revision");
        return Json{{"revision", 1}};
      }
      // Gives the same slots for whichever day is read, which is enough for tests whose file has a
      // single day.
      if (operation == "read") return Json{{"slots", reads_}, {"revision", 3}};
      return Json::object();
    };
  }
  // Belongs to the fixture and so outlives the screen that a test creates in its body; the page
  // can close while its backend still exists.
  ScriptedCalendar online_;
  bool refuseSaves_ = false;
  Json reads_ = Json::object();
};

// The first reply of the online calendar changes the sentence above the month, and comes while
// the page opens: the days keep the widgets they were built with; days that show something
// else are built again.
TEST_F(OnlineCalendarScreen, AReplyThatChangesOnlyTheSentenceAboveTheMonthKeepsItsDays) {
  // Holds the very first request, so the page stays in its checking state until the test answers.
  online_.holdOperations = {"settings"};
  CalendarScreen screen;
  screen.open(online_.collaboration());
  ASSERT_EQ(online_.heldCount(), 1u);
  EXPECT_TRUE(screen.shows(kCheckingCalendar));
  Gtk::Window& window = screen.window().window();
  const ui::WidgetWatch firstRow(diro::testing::find(window, "calendar-row-7", ui::Reach::all));

  online_.release(0, Json{{"fail", true}});
  screen.settle();
  EXPECT_TRUE(screen.shows(kConnectionUnchecked));
  EXPECT_FALSE(screen.shows(kCheckingCalendar));
  // Only the sentence above the month changed, so row 7 must be the same widget as before and not
  // a new one with the same key.
  EXPECT_EQ(firstRow.get(), &diro::testing::find(window, "calendar-row-7", ui::Reach::all));

  screen.press("calendar-next-month");
  EXPECT_EQ(diro::testing::find<Gtk::Label>(window, "calendar-month-title").get_text(), "April 2026");
  EXPECT_EQ(firstRow.get(), nullptr) << "April's days are April's own";
  EXPECT_NE(diro::testing::maybeFind(window, "calendar-row-30", ui::Reach::all), nullptr);
  // April ends at 30. A row 31 here would be left over from March.
  EXPECT_EQ(diro::testing::maybeFind(window, "calendar-row-31", ui::Reach::all), nullptr);
}

TEST_F(OnlineCalendarScreen, ARefusedSaveKeepsTheDraftAndSavesNothingUntilBack) {
  CalendarScreen screen;
  screen.open(online_.collaboration());
  refuseSaves_ = true;
  screen.saveAt(2, "Choir");
  EXPECT_TRUE(screen.shows(kOnlineSaveBlocked));
  refuseSaves_ = false;
  // The backend accepts saves again, but the page still sends none, so the count of one is from
  // the refused attempt.
  screen.press("calendar-save-appointment");
  EXPECT_EQ(online_.sent("save").size(), 1u);
  EXPECT_EQ(screen.title(), "Appointment 3");
  const std::size_t loads = online_.sent("month").size();
  screen.press("calendar-back");
  // Going back from the editor fetches the month once more, and the refused draft is not written
  // to the local file instead.
  EXPECT_EQ(online_.sent("month").size(), loads + 1);
  EXPECT_FALSE(std::filesystem::exists(screen.home.calendar()));
}

TEST_F(OnlineCalendarScreen, AnImportConflictShowsItsSentenceAndKeepsTheFile) {
  CalendarScreen screen;
  const std::string local = R"({"version":1,"days":{"2026-3-7":{"0":{"title":"Walk","time":"","contingency":""}}}})";
  writeText(screen.home.calendar(), local);
  // Online, slot 0 already has Choir where the file has Walk, and the import must not choose
  // between them.
  reads_ = {{"0", testing::onlineSlot("Choir")}};
  screen.open(online_.collaboration());
  screen.press("calendar-import-month");
  EXPECT_TRUE(screen.shows("Import local appointments?"));
  // The first press only asks; the import starts with this confirmation.
  screen.press("calendar-import-confirm");
  EXPECT_TRUE(screen.shows(kImportFailed));
  EXPECT_EQ(readFile(screen.home.calendar()), local);
}

TEST_F(OnlineCalendarScreen, AnAcceptedRequestInTheDayPanelReloadsTheOnlineMonth) {
  CalendarScreen screen;
  std::function<platform::Task<void>()> accepted;
  // Stands in for the panel of requests in the day view. It keeps the callback that the page
  // passes in, so the test can act as a panel whose request was accepted.
  screen.open(online_.collaboration(), [&](auto, std::chrono::year_month_day, std::function<platform::Task<void>()> onAccepted) {
    accepted = std::move(onAccepted);
    return Gtk::make_managed<Gtk::Label>("Calendar messages and requests");
  });
  screen.press("calendar-day-7");
  EXPECT_TRUE(diro::testing::maybeFind(screen.window().window(), "calendar-requests-2026-03-07"));
  // Calling an empty std::function would throw, so the test stops here if the page never built the
  // panel.
  ASSERT_TRUE(accepted);
  const std::size_t loads = online_.sent("month").size();
  auto reloading = diro::testing::startTask(accepted());
  ASSERT_TRUE(reloading.finish());
  EXPECT_EQ(reloading.failure(), "");
  // The callback's task ends only after the month was asked for again, so the count can be read as
  // soon as the task has finished.
  EXPECT_EQ(online_.sent("month").size(), loads + 1);
}

TEST_F(OnlineCalendarScreen, SharingFromTheDeviceSharesTheMonthOnlyWhenSwitchedOn) {
  struct Case {
    const char* what;
    bool switchOn;
    const char* confirm;
    std::size_t publishedDays;
  } cases[] = {{"switched off", false, "Save sharing", 0}, {"switched on", true, "Share this month", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new backend for each case, so the request counts start at zero. It is declared before the
    // screen and therefore outlives the page using it.
    ScriptedCalendar online;
    online.answer = [](const Json& request) -> Json {
      const std::string operation = request.value("operation", "");
      // Not initialized means the month on show comes from the file, and not enabled means the
      // sharing switch starts off.
      if (operation == "settings") return Json{{"initialized", false}, {"enabled", false}};
      if (operation == "friends") return Json{{"friends", Json::array({Json{{"name", "Ada"}, {"uid", "u1"}}})}};
      if (operation == "read") return Json{{"slots", Json::object()}, {"revision", 2}};
      if (operation == "save") return Json{{"revision", 3}};
      return Json{{"initialized", false}};
    };
    CalendarScreen screen;
    writeText(screen.home.calendar(), R"({"version":1,"days":{"2026-3-7":{"0":{"title":"Walk","time":"","contingency":""}}}})");
    screen.open(online.collaboration());
    screen.press("calendar-sharing");
    EXPECT_TRUE(screen.shows("Share appointments for 2026-03 from this device. Other months and the local original "
                             "remain on this device. Friends see names and times; contingency notes stay private."));
    screen.press("calendar-sharing-friend-u1");
    if (c.switchOn) {
      diro::testing::tap(diro::testing::find(screen.window().window(), "calendar-sharing-switch"));
      screen.settle();
    }
    EXPECT_TRUE(diro::testing::showsText(diro::testing::find(screen.window().window(), "calendar-sharing-confirm"), c.confirm));
    screen.press("calendar-sharing-confirm");
    // The choice is sent in both cases. With the switch off it still goes out, as enabled false
    // together with the chosen reader.
    ASSERT_EQ(online.sent("share").size(), 1u);
    EXPECT_EQ(online.sent("share")[0]["enabled"], c.switchOn);
    EXPECT_EQ(online.sent("share")[0]["readers"], Json::array({"u1"}));
    // The file has one day in March. It is published with the switch on; with the switch off no
    // appointment leaves the device.
    EXPECT_EQ(online.sent("save").size(), c.publishedDays);
    EXPECT_FALSE(diro::testing::maybeFind(screen.window().window(), "calendar-sharing-confirm"));
  }
}

TEST_F(OnlineCalendarScreen, WhileSharingIsSavedTheDialogHoldsStillAndAFailureKeepsItOpen) {
  ScriptedCalendar online;
  online.answer = [](const Json& request) -> Json {
    const std::string operation = request.value("operation", "");
    // Sharing is already on with a reader chosen, so the dialog can be confirmed as it opens,
    // without touching its controls.
    if (operation == "settings") return Json{{"initialized", true}, {"enabled", true}, {"readers", Json::array({"u1"})}};
    if (operation == "friends") return Json{{"friends", Json::array({Json{{"name", "Ada"}, {"uid", "u1"}}})}};
    if (operation == "month") return testing::monthReply(Json::object());
    return Json::object();
  };
  online.holdOperations = {"share"};
  CalendarScreen screen;
  screen.open(online.collaboration());
  Gtk::Window& window = screen.window().window();
  auto sensitive = [&](const char* key) { return diro::testing::find(window, key).get_sensitive(); };
  const char* controls[] = {"calendar-sharing-switch", "calendar-sharing-friend-u1", "calendar-sharing-cancel",
                            "calendar-sharing-confirm"};

  screen.press("calendar-sharing");
  EXPECT_FALSE(diro::testing::maybeFind(window, "calendar-sharing-progress"));
  screen.press("calendar-sharing-confirm");
  ASSERT_EQ(online.heldCount(), 1u);
  // While the request is held, even Cancel is disabled, so the choices cannot change under the
  // save that is sending them.
  for (const char* key : controls) EXPECT_FALSE(sensitive(key)) << key;
  EXPECT_TRUE(diro::testing::maybeFind(window, "calendar-sharing-progress"));
  online.release(0, Json{{"fail", true}});
  screen.settle();
  EXPECT_TRUE(screen.shows(kSharingNotSaved));
  // After the failure each control works again, so the user can try once more or cancel.
  for (const char* key : controls) EXPECT_TRUE(sensitive(key)) << key;
  EXPECT_FALSE(diro::testing::maybeFind(window, "calendar-sharing-progress"));

  // Left by the system back while saving: the late failure finds nothing to change.
  screen.press("calendar-sharing-confirm");
  // The scripted calendar keeps answered requests in its list, so the second attempt makes the
  // count 2 and has index 1.
  ASSERT_EQ(online.heldCount(), 2u);
  // The system back closes the dialog even though its Cancel button is disabled at this moment.
  EXPECT_TRUE(screen.navigator().maybePop());
  screen.settle();
  EXPECT_FALSE(diro::testing::maybeFind(window, "calendar-sharing-confirm"));
  online.release(1, Json{{"fail", true}});
  screen.settle();
  // The failure arrives after the dialog has closed, and its sentence must not turn up in the
  // month view behind it.
  EXPECT_FALSE(screen.shows(kSharingNotSaved));
  EXPECT_EQ(screen.title(), "Calendar");
}

TEST_F(OnlineCalendarScreen, SigningOutWithTheSharingDialogOpenLeavesItOnlyToClose) {
  CalendarScreen screen;
  screen.open(online_.collaboration());
  screen.press("calendar-sharing");
  ASSERT_TRUE(diro::testing::maybeFind(screen.window().window(), "calendar-sharing-confirm"));
  online_.signOut();
  screen.settle();
  EXPECT_TRUE(screen.shows("Sign in again to manage calendar sharing."));
  // With no account there is nothing to confirm, so that button is gone and the cancel button
  // stays, now labelled Close.
  EXPECT_FALSE(diro::testing::maybeFind(screen.window().window(), "calendar-sharing-confirm"));
  EXPECT_TRUE(diro::testing::showsText(diro::testing::find(screen.window().window(), "calendar-sharing-cancel"), "Close"));
  screen.press("calendar-sharing-cancel");
  EXPECT_FALSE(diro::testing::maybeFind(screen.window().window(), "calendar-sharing-cancel"));
  EXPECT_TRUE(online_.sent("share").empty());
}

TEST_F(OnlineCalendarScreen, SigningOutLeavesOnlyTheSignInSentence) {
  CalendarScreen screen;
  screen.open(online_.collaboration());
  online_.signOut();
  screen.settle();
  Gtk::Widget& list = diro::testing::find(screen.window().window(), "calendar-list");
  // Compares the whole text of the list, so a single day or button label left over from the
  // signed-in month would fail the test.
  EXPECT_EQ(diro::testing::textOf(list), std::string(kSignInAgainCalendar) + "\n");
}

TEST(CalendarScreenshots, TheMonthInEveryPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    CalendarScreen screen(look);
    writeText(screen.home.calendar(),
              R"({"version":1,"days":{"2026-3-7":{"0":{"title":"Dentist","time":"9:00 AM","contingency":""},)"
              R"("2":{"title":"Choir","time":"7:00 PM","contingency":"","sourceRequestId":"r1","fromName":"Ada"}},)"
              R"("2026-3-9":{"0":{"title":"Harbour walk","time":"6:00 PM","contingency":""}}}})");
    screen.open();
    // Gives the later days and the centring of today time to finish, so that the picture shows the
    // month at rest.
    for (int i = 0; i < 6; ++i) screen.settle();
    diro::testing::saveScreenshot(screen.window().window(), look.screenshotName("calendar-360x720"));
    screen.press("calendar-day-7");
    diro::testing::saveScreenshot(screen.window().window(), look.screenshotName("calendar-day-360x720"));
  }
  // The tablet form keeps the page in the framed surface; the day fits it whole.
  CalendarScreen tablet(diro::testing::allPresentations().front(), 1440, 900);
  tablet.open();
  tablet.press("calendar-day-7");
  diro::testing::saveScreenshot(tablet.window().window(), "calendar-1440x900");
}

}  // namespace
}  // namespace diro::vuruza
