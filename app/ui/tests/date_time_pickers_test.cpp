/*
 * Drives the date and time pickers with keys, typed digits and presses, then reads what each hands
 * back. A picker opens over the page pushed in the set-up and returns a route result; a spawned
 * coroutine awaits that result and writes it into locals of the test. Each test pumps the main
 * loop so that the picker is on screen, finds its controls by key, acts on them, and pumps again
 * until the completion flag is set. Arguments a picker refuses are raised by the call itself,
 * before any result exists.
 */
#include <diro/ui/date_time_pickers.h>

#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/calendar.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>

#include <optional>

namespace diro::ui {
namespace {

using namespace std::chrono;

class PickersTest : public ::testing::Test {
 protected:
  testing::TestWindow window;
  Navigator navigator;
  Gtk::Label page{"calendar page"};

  void SetUp() override {
    window.show(navigator);
    navigator.push(std::make_shared<PageRoute>(std::make_unique<Gtk::Label>("page")));
    testing::pump();
  }

  // Needs a current route, which the page pushed in the set-up provides.
  Gtk::Widget& context() { return *navigator.currentRoute()->navigator(); }

  // Awaits `result` as a T, filling `value` (and `done`) when it completes.
  template <class T>
  void collect(RouteResult result, std::optional<T>& value, bool& done) {
    // The lambda captures nothing and takes all it needs as parameters: those are kept in the
    // coroutine's frame, while captures would be gone with the temporary lambda at the first
    // suspension. `value` and `done` stay references, so the caller's variables must live until
    // the picker completes.
    platform::spawn([](RouteResult result, std::optional<T>& value, bool& done) -> platform::Task<void> {
      value = co_await result.as<T>();
      done = true;
    }(std::move(result), value, done));
  }
};

TEST_F(PickersTest, TheDatePickerIsDrivenByKeysAndKeepsToItsRange) {
  std::optional<year_month_day> picked;
  bool done = false;
  collect(showDatePicker(context(), {.initialDate = 2027y / March / 30d,
                                     .firstDate = 2027y / March / 1d,
                                     .lastDate = 2027y / March / 31d}),
          picked, done);
  testing::pump();
  auto& calendar = testing::find<Gtk::Calendar>(window, "date-picker-calendar");
  EXPECT_EQ(window.window().get_focus(), &calendar) << "the calendar takes the keys";
  auto& ok = testing::find<Gtk::Button>(window, "date-picker-ok");
  // The selection goes from the 30th to the 31st here and stays there on the next press. Up and
  // Down then move by a week, to the 24th and back to the 31st, and Left and Right by a day.
  testing::pressKey(window.window(), GDK_KEY_Right);
  testing::pressKey(window.window(), GDK_KEY_Right);  // not past the last day
  EXPECT_TRUE(ok.is_sensitive());
  testing::pressKey(window.window(), GDK_KEY_Up);
  testing::pressKey(window.window(), GDK_KEY_Down);
  testing::pressKey(window.window(), GDK_KEY_Left);
  testing::pressKey(window.window(), GDK_KEY_Right);
  // A day outside the range (picked with the pointer) cannot be confirmed.
  calendar.select_month(3, 2027);
  EXPECT_FALSE(ok.is_sensitive());
  // Gtk::Calendar counts months from 0: this 2 is March, and the 3 above was April, beyond the
  // last date.
  calendar.select_month(2, 2027);
  calendar.select_day(31);
  EXPECT_TRUE(ok.is_sensitive());
  testing::press(window, "date-picker-cancel");
  ASSERT_TRUE(testing::pumpUntil([&] { return done; }, "the cancelled picker"));
  // An empty value alone could also mean a picker still open; `done` shows that the result did
  // arrive and carried no date.
  EXPECT_FALSE(picked);
  // Without this reset the next wait would end at once on the first picker's completion.
  done = false;
  collect(showDatePicker(context(), {.initialDate = 2027y / March / 30d,
                                     .firstDate = 2027y / March / 1d,
                                     .lastDate = 2027y / March / 31d}),
          picked, done);
  testing::pump();
  testing::pressKey(window.window(), GDK_KEY_Right);
  testing::pressKey(window.window(), GDK_KEY_Right);
  // From the 31st a week up is the 24th. Had the second Right gone on to 1 April, this would land
  // on 25 March, so the expected date also proves that the range held.
  testing::pressKey(window.window(), GDK_KEY_Up);
  testing::press(window, "date-picker-ok");
  ASSERT_TRUE(testing::pumpUntil([&] { return done; }, "the picked date"));
  EXPECT_EQ(picked, std::optional<year_month_day>(2027y / March / 24d));
}

TEST_F(PickersTest, CancellingADatePickerPicksNothingAndBadRangesAreRefused) {
  std::optional<year_month_day> picked;
  bool done = false;
  collect(showDatePicker(context(), {.initialDate = 2026y / December / 17d,
                                     .firstDate = 1900y / January / 1d,
                                     .lastDate = 2200y / December / 31d}),
          picked, done);
  testing::pump();
  testing::press(window, "date-picker-cancel");
  ASSERT_TRUE(testing::pumpUntil([&] { return done; }, "the cancelled picker"));
  EXPECT_FALSE(picked);
  // Three refusals follow: an initial date before the first one, a first date after the last one,
  // and 30 February, which lies between its limits but is no real day. A year_month_day can hold
  // such a date without complaint.
  EXPECT_THROW(showDatePicker(context(), {.initialDate = 2026y / May / 1d,
                                          .firstDate = 2026y / June / 1d,
                                          .lastDate = 2026y / July / 1d}),
               ArgumentError);
  EXPECT_THROW(showDatePicker(context(), {.initialDate = 2026y / June / 1d,
                                          .firstDate = 2026y / July / 1d,
                                          .lastDate = 2026y / June / 1d}),
               ArgumentError);
  EXPECT_THROW(showDatePicker(context(), {.initialDate = 2026y / February / 30d,
                                          .firstDate = 2026y / January / 1d,
                                          .lastDate = 2026y / July / 1d}),
               ArgumentError);
}

TEST_F(PickersTest, TheTimePickerTakesTypedDigits) {
  std::optional<TimeOfDay> picked;
  bool done = false;
  collect(showTimePicker(context(), {.initialTime = {9, 5}}), picked, done);
  testing::pump();
  auto& hour = testing::find<Gtk::SpinButton>(window, "time-picker-hour");
  auto& minute = testing::find<Gtk::SpinButton>(window, "time-picker-minute");
  EXPECT_EQ(hour.get_text(), "09");
  EXPECT_EQ(minute.get_text(), "05");
  // The hour has the focus with its digits selected; Tab moves on to the minute, whose digits
  // are selected in turn.
  ASSERT_TRUE(hour.has_focus());
  // The typed digits replace the selected "09"; without the selection they would be added to it.
  testing::typeInto(hour, "17");
  testing::pressKey(window, GDK_KEY_Tab);
  ASSERT_TRUE(minute.has_focus());
  testing::typeInto(minute, "45");
  testing::press(window, "time-picker-ok");
  ASSERT_TRUE(testing::pumpUntil([&] { return done; }, "the picked time"));
  EXPECT_EQ(picked, (std::optional<TimeOfDay>(TimeOfDay{17, 45})));
  // The hours of a day end at 23, so 24:00 is refused even with a minute of 0.
  EXPECT_THROW(showTimePicker(context(), {.initialTime = {24, 0}}), ArgumentError);
}

}  // namespace
}  // namespace diro::ui
