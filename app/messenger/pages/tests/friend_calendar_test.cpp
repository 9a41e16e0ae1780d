// Bob's calendar as alice meets it from her Vadov List: the hosted calendar functions' fake
// with bob's days and who he lets in, her collaboration over her signed-in account, on the
// phone and on a wide dashboard screen.

#include "messenger_fixture.h"

#include <diro/messenger/pages/friend_calendar.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_watch.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace diro::messenger {
namespace {

using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;
using messenger::testing::FakeSocialFunctions;
using platform::Json;
using namespace std::chrono;

// Noon UTC of a day.
system_clock::time_point noonOf(year_month_day day) { return sys_days{day} + hours{12}; }

// Not a gtest fixture itself: the two classes below combine it with ::testing::Test, and the flag
// picks the phone window of 360x720 or the wide one of 1440x900.
class FriendCalendarScreen : public MessengerFixture {
 public:
  explicit FriendCalendarScreen(bool wide = false)
      : MessengerFixture(wide ? std::optional(diro::testing::allPresentations().front()) : std::nullopt,
                         wide ? 1440 : 360, wide ? 900 : 720) {}

  // Bob lets alice read his calendar and send him requests.
  void letAliceIn(bool read = true, bool request = true) {
    // Reading and requesting are separate permissions. Passing false only skips the insert and
    // takes nothing away, so a test that narrows access must clear the calendar first.
    if (read) social.calendar(bob->uid).readers.insert(alice->uid);
    if (request) social.calendar(bob->uid).requesters.insert(alice->uid);
  }
  // Opens bob's calendar as alice on a fixed day and returns once it has loaded. The default, 9
  // March 2026, is a Monday.
  DiroFriendCalendar& openCalendar(year_month_day today = year{2026} / March / 9) {
    // Replaces the clock of an earlier calendar, so tests pop the earlier page before opening
    // another. Noon UTC with a +00:00 zone keeps the local date equal to the given day.
    today_.emplace(noonOf(today));
    // page only points at the calendar and does not own it; after navigator.pop() it must not be
    // used until the next openCalendar().
    page = &open(std::make_unique<DiroFriendCalendar>(alice->collaboration, bob->uid, *today_,
                                                      platform::DiroLocalTimeZone("+00:00")));
    settle();
    return *page;
  }
  // Waits for the load and then pumps frames so the widgets match it. It can return at once if no
  // load has begun, so a change that starts one later has to be waited for first.
  void settle() {
    EXPECT_TRUE(pumpUntil([&] { return !page->loading(); }, "the calendar"));
    pumpFrames();
  }
  // Filters the fake's call log by operation and keeps its order, so back() is the latest request
  // of that kind. A call without an operation reads as "" and is skipped.
  std::vector<Json> sent(const std::string& operation) const {
    std::vector<Json> matching;
    for (const auto& call : backend.calls(FakeSocialFunctions::kCalendar)) {
      if (call.data.value("operation", "") == operation) matching.push_back(call.data);
    }
    return matching;
  }
  std::string textAt(const std::string& key) {
    auto* label = dynamic_cast<Gtk::Label*>(maybeFind(window, key));
    return label ? std::string(label->get_text()) : std::string("<none>");
  }
  bool shown(const std::string& key) { return maybeFind(window, key) != nullptr; }
  // is_sensitive() takes the parents into account, so a button inside a disabled container counts
  // as disabled.
  bool sensitive(const std::string& key) { return find(window, key).is_sensitive(); }
  // Counts the days in the list's model rather than row widgets, so the result does not depend on
  // which rows are on screen.
  int monthRows() { return find<ui::ListView>(window, "friend-calendar-month").model().count(); }
  void type(const char* key, const std::string& text) { typeAtTheEnd(find<ui::EditableText>(window, key), text); }

  // Empty until openCalendar() knows which day to set.
  std::optional<platform::ManualClock> today_;
  DiroFriendCalendar* page = nullptr;
};

class FriendCalendarTest : public ::testing::Test, public FriendCalendarScreen {};
class WideFriendCalendarTest : public ::testing::Test, public FriendCalendarScreen {
 public:
  WideFriendCalendarTest() : FriendCalendarScreen(true) {}
};

TEST_F(FriendCalendarTest, ThePhoneOpensOnTodaysDay) {
  letAliceIn();
  // Appointments are stored by date and then by slot index as text. Indexes start at 0 and the
  // visible numbers at 1, so "1" is the second slot, and the free slot 0 reads "Appointment 1
  // available".
  social.calendar(bob->uid).days["2026-03-09"] = {{"1", {{"title", "Dentist"}, {"time", "9:00"}}}};
  openCalendar();
  EXPECT_FALSE(page->wide());
  EXPECT_FALSE(shown("friend-calendar-month"));
  EXPECT_FALSE(shown("friend-calendar-all-days"));
  std::vector<FakeCallableRequest> calls = backend.calls(FakeSocialFunctions::kCalendar);
  // Exactly two calls, in this order: access is asked for first, then the one day is read. The
  // phone asks for no month.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].data, Json({{"operation", "requestAccess"}, {"ownerUid", bob->uid}}));
  EXPECT_EQ(calls[1].data, Json({{"operation", "read"}, {"ownerUid", bob->uid}, {"day", "2026-03-09"}}));
  EXPECT_EQ(find<Gtk::Button>(window, "friend-calendar-pick-day").get_label(), "2026-03-09");
  EXPECT_EQ(textAt("friend-calendar-slot-title-1"), "Dentist");
  EXPECT_FALSE(shown("friend-calendar-request-1")) << "a taken slot takes no request";
  EXPECT_EQ(textAt("friend-calendar-slot-title-0"), "Appointment 1 available");
  EXPECT_TRUE(sensitive("friend-calendar-request-0"));
  EXPECT_TRUE(sensitive("friend-calendar-leave-message"));
  EXPECT_FALSE(shown("friend-calendar-error"));
}

TEST_F(FriendCalendarTest, RequestsAndMessagesGoOutWithTheirSlot) {
  letAliceIn();
  openCalendar();
  // The third slot: its index is 2.
  press(window, "friend-calendar-request-2");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-dialog"); }, "the dialog"));
  EXPECT_TRUE(showsText(window, "Request appointment 3"));
  // The page counts as sending from the moment the dialog opens, which is why later steps wait for
  // !page->sending() before pressing another button.
  EXPECT_FALSE(sensitive("friend-calendar-request-0")) << "one request at a time";
  type("friend-calendar-dialog-message", "Shall we?");
  // With a message but no name the dialog refuses by itself and stays open. Nothing reaches the
  // service: only one request is counted after the second press.
  press(window, "friend-calendar-dialog-send");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-dialog-error"); }, "the refusal"));
  EXPECT_EQ(textAt("friend-calendar-dialog-error"), "Enter a message and appointment name.");
  // The spaces around the name go out as typed, and the message entered before the refusal is
  // still there for the second press.
  type("friend-calendar-dialog-title", "  Lunch ");
  type("friend-calendar-dialog-time", "12:30");
  press(window, "friend-calendar-dialog-send");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-sent"); }, "the notice"));
  EXPECT_TRUE(showsText(find(window, "friend-calendar-sent"), "Sent to your friend’s Calendar for approval."));
  ASSERT_EQ(sent("request").size(), 1u);
  Json request = sent("request")[0];
  // The id cannot be known in advance, so its length is checked and it is taken out before the
  // rest is compared as a whole. The same id must be found in the request the fake stored.
  const std::string requestId = request["requestId"];
  EXPECT_EQ(requestId.size(), 48u);
  request.erase("requestId");
  EXPECT_EQ(request, Json({{"operation", "request"}, {"ownerUid", bob->uid}, {"day", "2026-03-09"}, {"slot", 2},
                           {"title", "  Lunch "}, {"time", "12:30"}, {"message", "Shall we?"}}));
  EXPECT_EQ(social.calendar(bob->uid).requests.at(0)["requestId"], requestId);
  EXPECT_EQ(sent("read").size(), 1u) << "the page does not reload";

  // A message carries no slot and an empty appointment.
  ASSERT_TRUE(pumpUntil([&] { return !page->sending() && sensitive("friend-calendar-leave-message"); }, "the end"));
  press(window, "friend-calendar-leave-message");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-dialog-message"); }, "the message dialog"));
  EXPECT_TRUE(showsText(window, "Leave a calendar message"));
  EXPECT_FALSE(shown("friend-calendar-dialog-title"));
  type("friend-calendar-dialog-message", "Thinking of you");
  press(window, "friend-calendar-dialog-send");
  ASSERT_TRUE(pumpUntil([&] { return sent("request").size() == 2u; }, "the message"));
  const Json message = sent("request")[1];
  // The slot must be present and null, not left out. contains() comes first because message is
  // const, and reading a missing key of a const Json is undefined.
  EXPECT_TRUE(message.contains("slot") && message["slot"].is_null());
  EXPECT_EQ(message["title"], "");
  EXPECT_EQ(message["time"], "");
  // The first notice goes after its four seconds; the second follows.
  clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(pumpUntil([&] { return showsText(window, "Message sent to your friend’s Calendar."); },
                        "the message notice"));

  // Cancelled: nothing is sent and the buttons come back.
  ASSERT_TRUE(pumpUntil([&] { return !page->sending(); }, "the end"));
  press(window, "friend-calendar-request-4");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-dialog-cancel"); }, "the dialog"));
  press(window, "friend-calendar-dialog-cancel");
  ASSERT_TRUE(pumpUntil([&] { return !page->sending() && sensitive("friend-calendar-request-4"); }, "the cancel"));
  // Still the two from before: cancelling the dialog sends nothing.
  EXPECT_EQ(sent("request").size(), 2u);

  // A refused request says so.
  social.calendar(bob->uid).requesters.clear();
  press(window, "friend-calendar-request-5");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-dialog-title"); }, "the dialog"));
  type("friend-calendar-dialog-title", "Tea");
  // Name and message are both filled in to get past the dialog's own check; the error then appears
  // on the page, not in the dialog.
  type("friend-calendar-dialog-message", "Tea?");
  press(window, "friend-calendar-dialog-send");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-error"); }, "the failure"));
  EXPECT_EQ(textAt("friend-calendar-error"),
            "Your request could not be sent. Check the message, your Vadov List and connection.");
}

// Covers the three ways access can fall short: no requests, no reading, or neither. Each one
// changes a different part of the page.
TEST_F(FriendCalendarTest, RefusedAccessAndPrivateDetails) {
  struct Case {
    const char* name;
    bool read;
    bool request;
    // The sentence expected on the page; empty means that no error label is shown at all.
    std::string error;
    bool privateNotice;
    bool sending;
  };
  const std::string vadov =
      "Add this person to your Vadov List to send an appointment request. Their calendar is private or unavailable.";
  const std::vector<Case> cases = {
      {"readable, requests refused", true, false, vadov, false, false},
      {"requests allowed, details unreadable", false, true, "", true, true},
      {"neither", false, false, vadov, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty calendar, because letAliceIn() only adds permissions.
    social.calendar(bob->uid) = {};
    letAliceIn(c.read, c.request);
    // Slot 0 is taken in every case. When the details are private it must still read "Appointment
    // 1", without giving away "Dentist" or claiming to be "available".
    social.calendar(bob->uid).days["2026-03-09"] = {{"0", {{"title", "Dentist"}}}};
    openCalendar();
    EXPECT_EQ(c.error.empty() ? std::string("<none>") : c.error, textAt("friend-calendar-error"));
    EXPECT_EQ(shown("friend-calendar-private"), c.privateNotice);
    if (c.privateNotice) {
      EXPECT_EQ(textAt("friend-calendar-private"),
                "Your friend’s calendar is private. You can send a request; your friend confirms availability.");
      for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(textAt("friend-calendar-slot-title-" + std::to_string(slot)), "Appointment " + std::to_string(slot + 1));
        EXPECT_TRUE(sensitive("friend-calendar-request-" + std::to_string(slot)));
      }
    }
    if (c.read && !c.request) {
      // What can be read shows; nothing can be sent.
      EXPECT_EQ(textAt("friend-calendar-slot-title-0"), "Dentist");
      // Slot 1 is used because slot 0 is taken, and a taken slot has no request button to look at.
      EXPECT_FALSE(sensitive("friend-calendar-request-1"));
      EXPECT_FALSE(sensitive("friend-calendar-leave-message"));
    }
    if (!c.read && !c.request) {
      // Without either permission the message button is missing, whereas with reading alone it is
      // there but disabled.
      EXPECT_FALSE(shown("friend-calendar-leave-message"));
    }
    // The navigator lives through all the cases, so the page is removed before the next case opens
    // its own.
    navigator.pop();
    pumpFrames();
  }
}

TEST_F(FriendCalendarTest, SigningOutEmptiesThePageAndAnOpenDialog) {
  letAliceIn();
  openCalendar();
  press(window, "friend-calendar-request-0");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-dialog-title"); }, "the dialog"));
  // Something has to be typed first, or the empty field checked below would prove nothing.
  type("friend-calendar-dialog-title", "Lunch");
  // Ends alice's collaboration while the dialog is open. The dialog stays with its fields emptied
  // and sending disabled, and the page shows its own sentence once the dialog is cancelled.
  alice->collaboration->close();
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-dialog-error"); }, "the dialog's sentence"));
  EXPECT_EQ(textAt("friend-calendar-dialog-error"), "Sign in again to send a calendar request.");
  EXPECT_EQ(find<ui::EditableText>(window, "friend-calendar-dialog-title").controller().text(), "");
  EXPECT_FALSE(sensitive("friend-calendar-dialog-send"));
  press(window, "friend-calendar-dialog-cancel");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-error"); }, "the page's sentence"));
  EXPECT_EQ(textAt("friend-calendar-error"), "Sign in again to see this calendar.");
  EXPECT_FALSE(shown("friend-calendar-slot-0"));
  EXPECT_TRUE(sent("request").empty());
}

TEST_F(FriendCalendarTest, TheDatePickerShowsAnotherDay) {
  letAliceIn();
  // The last day of a month, so that one step to the right in the picker has to cross into 1
  // February.
  openCalendar(year{2026} / January / 31);
  press(window, "friend-calendar-pick-day");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-picker-ok"); }, "the picker"));
  diro::testing::pressKey(find(window, "friend-calendar-picker-calendar"), GDK_KEY_Right);
  press(window, "friend-calendar-picker-ok");
  // Waits for the new date before settling: until the picked day is taken over, loading() may
  // still be false from the earlier load.
  ASSERT_TRUE(pumpUntil([&] { return page->shownDate() == year{2026} / February / 1; }, "the picked day"));
  settle();
  EXPECT_EQ(sent("read").back()["day"], "2026-02-01");
  EXPECT_EQ(find<Gtk::Button>(window, "friend-calendar-pick-day").get_label(), "2026-02-01");
  // The first page goes before openCalendar() replaces the clock it was opened with.
  navigator.pop();
  pumpFrames();

  // A day before the first pickable one (a clock set back) still opens the picker, on that
  // first day.
  openCalendar(year{2019} / December / 20);
  // 20 December 2019 lies before kFirstPickable, so the picker starts on 1 January 2020, and
  // pressing OK without moving takes that day.
  press(window, "friend-calendar-pick-day");
  ASSERT_TRUE(pumpUntil([&] { return shown("friend-calendar-picker-ok"); }, "the picker"));
  press(window, "friend-calendar-picker-ok");
  ASSERT_TRUE(pumpUntil([&] { return page->shownDate() == DiroFriendCalendar::kFirstPickable; }, "the first day"));
  settle();
  EXPECT_EQ(sent("read").back()["day"], "2020-01-01");
}

TEST_F(WideFriendCalendarTest, MonthsHaveTheirDaysAndMoveAcrossYears) {
  letAliceIn();
  struct Case {
    year_month_day today;
    int rows;
    const char* title;
  };
  // A leap February, a plain one and a December: 29, 28 and 31 rows.
  for (const Case& c : {Case{year{2024} / February / 10, 29, "February 2024"},
                        Case{year{2025} / February / 3, 28, "February 2025"},
                        Case{year{2025} / December / 15, 31, "December 2025"}}) {
    SCOPED_TRACE(c.title);
    openCalendar(c.today);
    ASSERT_TRUE(page->wide());
    EXPECT_EQ(textAt("friend-calendar-month-title"), c.title);
    EXPECT_EQ(monthRows(), c.rows);
    // The 31-day December is the last case and stays open, because the steps after the loop move
    // on from it.
    if (c.rows != 31) {
      navigator.pop();
      pumpFrames();
    }
  }
  // December's next month is January of the next year.
  press(window, "friend-calendar-next");
  settle();
  EXPECT_EQ(textAt("friend-calendar-month-title"), "January 2026");
  EXPECT_EQ(sent("month").back()["month"], "2026-01");
  EXPECT_EQ(monthRows(), 31);
  // The second press comes without waiting for the first month to load, and both must count:
  // January 2026, December 2025, November 2025.
  press(window, "friend-calendar-previous");
  press(window, "friend-calendar-previous");
  settle();
  EXPECT_EQ(textAt("friend-calendar-month-title"), "November 2025");
}

TEST_F(WideFriendCalendarTest, TheMonthOpensDaysAndFollowsTheWidth) {
  letAliceIn();
  social.calendar(bob->uid).days["2026-03-12"] = {{"4", {{"title", "Choir"}, {"time", "19:00"}}}};
  openCalendar();
  // The first day load gave way to a month load at once.
  ASSERT_EQ(sent("month").size(), 1u);
  EXPECT_EQ(sent("month")[0]["month"], "2026-03");
  EXPECT_EQ(textAt("friend-calendar-month-title"), "March 2026");
  Gtk::Widget& row = diro::testing::findRow(window, "friend-calendar-row-12");
  // The weekday comes from the full date: 9 March 2026 is a Monday, so the 12th is a Thursday.
  EXPECT_TRUE(showsText(row, "Thu 12"));
  Gtk::Widget& taken = find(window, "friend-calendar-month-slot-12-4");
  // A taken slot's tooltip joins title and time with a comma; a free one shows its number counted
  // from 1, so index 0 gives "Empty appointment 1".
  EXPECT_EQ(taken.get_tooltip_text(), "Choir, 19:00");
  EXPECT_EQ(find(window, "friend-calendar-month-slot-12-0").get_tooltip_text(), "Empty appointment 1");

  press(window, "friend-calendar-day-12");
  settle();
  EXPECT_TRUE(page->dayOpen());
  EXPECT_TRUE(shown("friend-calendar-all-days"));
  EXPECT_EQ(sent("read").back()["day"], "2026-03-12");
  EXPECT_EQ(textAt("friend-calendar-slot-title-4"), "Choir");

  // Narrower than 760: the same day again, in the module frame, without "All days".
  const std::size_t reads = sent("read").size();
  // 700 is below the limit and 1440 above it. Each crossing reads the open day again exactly once,
  // hence reads + 1 here and reads + 2 after widening.
  window.window().resize(700, 900);
  ASSERT_TRUE(pumpUntil([&] { return !page->wide(); }, "the narrow layout"));
  settle();
  EXPECT_EQ(sent("read").size(), reads + 1);
  EXPECT_EQ(sent("read").back()["day"], "2026-03-12");
  EXPECT_FALSE(shown("friend-calendar-all-days"));
  window.window().resize(1440, 900);
  ASSERT_TRUE(pumpUntil([&] { return page->wide(); }, "the wide layout"));
  settle();
  EXPECT_EQ(sent("read").size(), reads + 2);
  EXPECT_TRUE(shown("friend-calendar-all-days"));

  press(window, "friend-calendar-all-days");
  settle();
  EXPECT_FALSE(page->dayOpen());
  EXPECT_TRUE(shown("friend-calendar-month"));
  // The second month request comes from going back to the list, which loads the month anew;
  // opening the day and resizing sent none.
  EXPECT_EQ(sent("month").size(), 2u);
}

// What the calendar builds again (the month's header, the body of another layout) replaces the
// old widgets, which are freed rather than kept alive outside the window.
TEST_F(WideFriendCalendarTest, WhatIsBuiltAgainIsFreed) {
  letAliceIn();
  openCalendar();
  // A watch reports null once its widget is destroyed. A plain reference from find() could not be
  // checked after that, as it would dangle.
  ui::WidgetWatch oldNext(find(window, "friend-calendar-next"));
  ui::WidgetWatch oldTitle(find(window, "friend-calendar-month-title"));
  // Moving a month builds a new header, so both watched widgets of the March header must be gone
  // when April shows.
  press(window, "friend-calendar-next");
  settle();
  EXPECT_EQ(textAt("friend-calendar-month-title"), "April 2026");
  EXPECT_EQ(oldNext.get(), nullptr) << "the old header's next control";
  EXPECT_EQ(oldTitle.get(), nullptr) << "the old header's title";

  // A narrower window lays the page out anew: the month list goes with its header.
  ui::WidgetWatch oldMonth(find(window, "friend-calendar-month"));
  // Looked up only now, since the header was rebuilt by the step to April; this is the control the
  // wide layout is using when the window narrows.
  ui::WidgetWatch oldPrevious(find(window, "friend-calendar-previous"));
  window.window().resize(700, 900);
  ASSERT_TRUE(pumpUntil([&] { return !page->wide(); }, "the narrow layout"));
  settle();
  EXPECT_TRUE(shown("friend-calendar-pick-day"));
  EXPECT_EQ(oldMonth.get(), nullptr) << "the wide layout's month list";
  EXPECT_EQ(oldPrevious.get(), nullptr) << "the wide layout's header";
}

// Carries no fixture of its own, as the test builds a MessengerFixture for each look and size.
class FriendCalendarShotTest : public ::testing::Test {};

TEST_F(FriendCalendarShotTest, EveryTextReadsInEachPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(look.name + (wide ? " wide" : " phone"));
      // A new fixture on every pass gives each picture its own window and its own fake calendar,
      // so permissions and appointments are set again each time.
      MessengerFixture f(look, wide ? 1440 : 360, wide ? 900 : 720);
      f.social.calendar(f.bob->uid).readers.insert(f.alice->uid);
      f.social.calendar(f.bob->uid).requesters.insert(f.alice->uid);
      f.social.calendar(f.bob->uid).days["2026-03-09"] = {{"1", {{"title", "Dentist"}, {"time", "9:00"}}}};
      // The phone opens on the 9th and shows the first appointment; the wide month list has room
      // for this one on the 12th too.
      f.social.calendar(f.bob->uid).days["2026-03-12"] = {{"4", {{"title", "Choir"}, {"time", "19:00"}}}};
      platform::ManualClock today(noonOf(year{2026} / March / 9));
      auto& page = f.open(std::make_unique<DiroFriendCalendar>(f.alice->collaboration, f.bob->uid, today,
                                                               platform::DiroLocalTimeZone("+00:00")));
      // A failure here returns from the whole test, so the remaining looks and sizes are not
      // drawn; the trace names the one that failed.
      ASSERT_TRUE(pumpUntil([&] { return !page.loading(); }, "the calendar"));
      f.pumpFrames();
      // Taken only after loading has ended and frames were pumped, so the picture holds the
      // finished page. The look and the size both go into the name, so no pass overwrites
      // another's picture.
      diro::testing::saveScreenshot(f.window.window(),
                                    look.screenshotName(wide ? "messenger-friend-calendar-1440x900"
                                                             : "messenger-friend-calendar-360x720"));
    }
  }
}

}  // namespace
}  // namespace diro::messenger
