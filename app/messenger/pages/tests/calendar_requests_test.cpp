// The panel of a day's calendar messages and requests as alice meets it in her own calendar:
// her requests in the hosted calendar functions' fake, her collaboration over her signed-in
// account, the panel on a page of its own with the device calendar's reload counted.

#include "messenger_fixture.h"

#include <diro/messenger/pages/calendar_day_requests.h>

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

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

constexpr year_month_day kMonday = year{2026} / March / 9;
constexpr year_month_day kTuesday = year{2026} / March / 10;

// Kept apart from ::testing::Test so that the screenshot test can build one screen per
// presentation inside a loop, while CalendarRequestsTest mixes it into an ordinary fixture.
class RequestsScreen : public MessengerFixture {
 public:
  explicit RequestsScreen(std::optional<diro::testing::PresentationCase> look = std::nullopt)
      : MessengerFixture(look, 360, 720) {}

  // Requests that should be in the first load must be added to the fake before this call, because
  // the panel loads as it opens and settle() returns once that load is over.
  DiroCalendarDayRequests& openPanel(year_month_day day = kMonday) {
    auto page = std::make_unique<Gtk::ScrolledWindow>();
    // The managed panel belongs to the page once added, and the page goes to the window, so the
    // member is a plain pointer that must not be deleted or used after the page is gone.
    panel = Gtk::make_managed<DiroCalendarDayRequests>(alice->collaboration, day, accepted());
    page->add(*panel);
    open(std::move(page));
    settle();
    return *panel;
  }
  // Builds a fresh callback on each call, and all of them raise the same counter. The count stands
  // for reloads of the device calendar.
  DiroCalendarDayRequests::OnAccepted accepted() {
    return [this]() -> platform::Task<void> {
      ++acceptedCalls;
      co_return;
    };
  }
  // Uses EXPECT, so a load that never ends marks the test failed but lets it run on. The frames
  // pumped afterwards let the widgets catch up with the panel's new state.
  void settle() {
    EXPECT_TRUE(pumpUntil([&] { return !panel->loading(); }, "the calendar messages"));
    pumpFrames();
  }
  // Files a request from bob in alice's calendar. With a slot it is shown as an appointment to
  // accept or decline; with nullopt it is a plain message that can be acknowledged.
  Json request(const char* name, year_month_day day, std::optional<int> slot, const std::string& message) {
    return social.addRequest(alice->uid, bob->uid, DiroSocialCollaboration::dateKey(day), slot, name, message, "10:00");
  }
  std::string textAt(const std::string& key) {
    auto* label = dynamic_cast<Gtk::Label*>(maybeFind(window, key));
    return label ? std::string(label->get_text()) : std::string("<none>");
  }
  bool shown(const std::string& key) { return maybeFind(window, key) != nullptr; }
  // Keeps the panel's own order, which the paging test relies on. An entry without an id becomes
  // an empty string rather than being skipped.
  std::vector<std::string> ids() const {
    std::vector<std::string> found;
    for (const Json& r : panel->requests()) found.push_back(r.value("id", ""));
    return found;
  }

  // Null until a test opens a panel. The tests that hold the first load set it themselves instead
  // of calling openPanel().
  DiroCalendarDayRequests* panel = nullptr;
  int acceptedCalls = 0;
};

class CalendarRequestsTest : public ::testing::Test, public RequestsScreen {};

TEST_F(CalendarRequestsTest, AcceptingAnAppointmentReloadsTheCalendarOnce) {
  const std::string lunch = request("Lunch", kMonday, 2, "Lunch on Monday?")["id"];
  const std::string tea = request("Tea", kMonday, 4, "Tea after choir?")["id"];
  const std::string note = request("", kMonday, std::nullopt, "Thinking of you")["id"];
  openPanel();
  EXPECT_TRUE(showsText(find(window, "calendar-request-" + lunch), "Appointment requested"));
  EXPECT_TRUE(showsText(find(window, "calendar-request-" + lunch), "Received · from Bob"));
  EXPECT_TRUE(showsText(find(window, "calendar-request-" + note), "Calendar message"));
  EXPECT_TRUE(shown("calendar-request-acknowledge-" + note));
  EXPECT_FALSE(shown("calendar-request-accept-" + note)) << "a message is only acknowledged";

  press(window, "calendar-request-accept-" + lunch);
  // The status label replaces the buttons once the answer is in; settle() then waits out any
  // loading before the counter is read.
  ASSERT_TRUE(pumpUntil([&] { return shown("calendar-request-status-" + lunch); }, "the answer"));
  settle();
  EXPECT_EQ(textAt("calendar-request-status-" + lunch), "accepted");
  EXPECT_FALSE(shown("calendar-request-decline-" + lunch));
  EXPECT_EQ(acceptedCalls, 1);
  EXPECT_TRUE(alice->collaboration->hasCalendarUpdates());

  press(window, "calendar-request-decline-" + tea);
  ASSERT_TRUE(pumpUntil([&] { return shown("calendar-request-status-" + tea); }, "the decline"));
  // Acknowledged last on purpose: the check of the newest call below depends on this order.
  press(window, "calendar-request-acknowledge-" + note);
  ASSERT_TRUE(pumpUntil([&] { return shown("calendar-request-status-" + note); }, "the acknowledgement"));
  settle();
  EXPECT_EQ(textAt("calendar-request-status-" + tea), "declined");
  EXPECT_EQ(acceptedCalls, 1) << "declining and acknowledging reload nothing";
  const std::vector<FakeCallableRequest> calls = backend.calls(FakeSocialFunctions::kCalendar);
  // The newest call is still the answer to the note, which also shows that no further calendar
  // request followed it.
  EXPECT_EQ(calls.back().data, Json({{"operation", "respond"}, {"requestId", note}, {"response", "acknowledged"}}));

  // An answer the service refuses says so and keeps the buttons.
  const std::string again = request("Walk", kMonday, 1, "A walk?")["id"];
  // The walk was added after the panel had loaded, so its buttons do not exist until this refresh.
  press(window, "calendar-requests-refresh");
  settle();
  // Changes the walk, the newest entry at the back of the fake's list, behind the panel's back.
  // The panel still offers Accept for a request the service now holds as declined, and the answer
  // is refused.
  social.calendar(alice->uid).requests.back()["status"] = "declined";
  press(window, "calendar-request-accept-" + again);
  ASSERT_TRUE(pumpUntil([&] { return shown("calendar-requests-error"); }, "the refusal"));
  EXPECT_EQ(textAt("calendar-requests-error"),
            "The appointment changed or could not be confirmed. Refresh and try again.");
  EXPECT_TRUE(shown("calendar-request-accept-" + again));
  // Still the one call from the lunch; a refused acceptance must not reload the calendar.
  EXPECT_EQ(acceptedCalls, 1);
}

TEST_F(CalendarRequestsTest, TheEmptyTextWaitsForTheFirstLoad) {
  // The hold has to be in place before the panel exists. openPanel() cannot be used here, since
  // its settle() would wait for the very load that is being held.
  backend.holdNext(FakeSocialFunctions::kCalendar);
  auto page = std::make_unique<Gtk::ScrolledWindow>();
  panel = Gtk::make_managed<DiroCalendarDayRequests>(alice->collaboration, kMonday, accepted());
  page->add(*panel);
  open(std::move(page));
  ASSERT_TRUE(pumpUntil([&] { return backend.heldCount(FakeSocialFunctions::kCalendar) == 1; }, "the held load"));
  pumpFrames();
  // While the first load is out, the panel cannot know whether the day is empty, so it shows
  // progress and keeps refresh disabled.
  EXPECT_FALSE(shown("calendar-requests-empty"));
  EXPECT_TRUE(shown("calendar-requests-progress"));
  EXPECT_FALSE(find(window, "calendar-requests-refresh").is_sensitive());
  backend.release(FakeSocialFunctions::kCalendar);
  settle();
  EXPECT_EQ(textAt("calendar-requests-empty"), "No calendar messages for this day.");

  // Scripts the reply to the next call, which is the refresh pressed below.
  backend.scriptNext(FakeSocialFunctions::kCalendar, FakeFirebaseBackend::callableError("UNAVAILABLE", "Busy.", 503));
  press(window, "calendar-requests-refresh");
  settle();
  // The sentence is the panel's own; the service's "Busy." is not what alice reads.
  EXPECT_EQ(textAt("calendar-requests-error"), "Calendar messages could not be loaded. Refresh to try again.");
}

TEST_F(CalendarRequestsTest, ANewDayDuringALoadShowsOnlyThatDay) {
  // Gives the held Monday load something to return, so a late reply that slipped through would
  // appear in ids().
  request("Lunch", kMonday, 2, "Monday lunch");
  const std::string tuesday = request("Tea", kTuesday, 3, "Tuesday tea")["id"];
  // Holds one call, Monday's. The load for Tuesday that update() starts goes through and can
  // overtake it.
  backend.holdNext(FakeSocialFunctions::kCalendar);
  auto page = std::make_unique<Gtk::ScrolledWindow>();
  panel = Gtk::make_managed<DiroCalendarDayRequests>(alice->collaboration, kMonday, accepted());
  page->add(*panel);
  open(std::move(page));
  ASSERT_TRUE(pumpUntil([&] { return backend.heldCount(FakeSocialFunctions::kCalendar) == 1; }, "Monday's load"));
  panel->update(alice->collaboration, kTuesday, accepted());
  // Loading ends with Tuesday's reply although Monday's is still held, so the panel does not wait
  // for the load it has abandoned.
  settle();
  EXPECT_EQ(ids(), std::vector<std::string>{tuesday});
  backend.release(FakeSocialFunctions::kCalendar);
  // The condition never holds, so the main loop runs for the full 300 ms and gives Monday's
  // released reply time to arrive before its absence is checked.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
  pumpFrames();
  EXPECT_EQ(ids(), std::vector<std::string>{tuesday}) << "Monday's late reply is dropped";
  EXPECT_TRUE(shown("calendar-request-" + tuesday));

  // The same inputs again change nothing.
  const std::size_t loads = backend.calls(FakeSocialFunctions::kCalendar).size();
  // accepted() makes a new callback here, yet no load may follow: the same collaboration and day
  // count as unchanged.
  panel->update(alice->collaboration, kTuesday, accepted());
  pumpFrames();
  EXPECT_EQ(backend.calls(FakeSocialFunctions::kCalendar).size(), loads);
}

TEST_F(CalendarRequestsTest, MoreRequestsAppendAndARepeatedOneKeepsItsPlace) {
  // Three requests then make two pages, the first with two entries and the second with one.
  social.requestPageSize = 2;
  const std::string first = request("One", kMonday, 0, "First")["id"];
  const std::string second = request("Two", kMonday, 1, "Second")["id"];
  const std::string third = request("Three", kMonday, 2, "Third")["id"];
  openPanel();
  EXPECT_EQ(ids(), (std::vector<std::string>{first, second}));
  // A request came in first meanwhile and the second changed: the next page repeats it.
  const Json zero = social.addRequest(alice->uid, bob->uid, "2026-03-09", 3, "Zero", "Newest");
  auto& stored = social.calendar(alice->uid).requests;
  // addRequest() put Zero at the end. Moving it to the front turns One, Two, Three into Zero, One,
  // Two, Three, so index 2 below is Two.
  stored.pop_back();
  stored.insert(stored.begin(), zero);
  stored[2]["message"] = "Second, edited";
  press(window, "calendar-requests-more");
  settle();
  // The cursor's offset of 2 now starts at Two and brings Two and Three. Two is updated where it
  // stands and Three is appended. Zero lies before the offset and is not picked up by this step.
  EXPECT_EQ(ids(), (std::vector<std::string>{first, second, third}));
  EXPECT_TRUE(showsText(find(window, "calendar-request-" + second), "Second, edited"));
  EXPECT_FALSE(shown("calendar-requests-more")) << "the last page has no cursor";
  // The second page is asked for with the offset left by the first page of two, although the
  // stored list has shifted since.
  EXPECT_EQ(backend.calls(FakeSocialFunctions::kCalendar).back().data,
            Json({{"operation", "requests"}, {"day", "2026-03-09"}, {"cursor", {{"offset", 2}}}}));
}

TEST_F(CalendarRequestsTest, SigningOutEmptiesThePanel) {
  const std::string lunch = request("Lunch", kMonday, 2, "Lunch on Monday?")["id"];
  openPanel();
  ASSERT_TRUE(shown("calendar-request-" + lunch));
  // Closing the collaboration plays the part of signing out. The panel is not refreshed or updated
  // by the test, so it has to notice the change by itself.
  alice->collaboration->close();
  ASSERT_TRUE(pumpUntil([&] { return shown("calendar-requests-error"); }, "the sign-in sentence"));
  pumpFrames();
  EXPECT_EQ(textAt("calendar-requests-error"), "Sign in again to see your calendar messages.");
  EXPECT_FALSE(shown("calendar-request-" + lunch));
  // The data must go as well as the widgets, so that no request of the former account stays
  // readable through requests().
  EXPECT_TRUE(panel->requests().empty());
  EXPECT_FALSE(find(window, "calendar-requests-refresh").is_sensitive());
}

TEST(CalendarRequestsShot, EveryTextReadsInEachPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // A new screen for each look, destroyed at the end of its round before the next is built. The
    // size in the screenshot's name matches the 360 by 720 that the constructor passes on.
    RequestsScreen f(look);
    f.request("Lunch", kMonday, 2, "Lunch on Monday?");
    f.request("", kMonday, std::nullopt, "Thinking of you");
    f.openPanel();
    diro::testing::saveScreenshot(f.window.window(), look.screenshotName("messenger-calendar-requests-360x720"));
  }
}

}  // namespace
}  // namespace diro::messenger
