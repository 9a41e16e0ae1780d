// The Calendar's steps without the screen: local saves against the real file (and another
// writer changing it meanwhile), and the online month against a scripted online calendar.

#include <diro/vuruza/pages/calendar_page_model.h>
#include <diro/vuruza/pages/calendar_presentation.h>

#include "calendar_fixtures.h"
#include "../../tests/vuruza_fixtures.h"

#include <diro/platform/main_loop.h>

#include <gtest/gtest.h>

namespace diro::vuruza {
namespace {

using namespace std::chrono;
using platform::Json;
using testing::ChmodOnDemand;
using testing::ScriptedCalendar;
using testing::TemporaryHome;
using testing::monthReply;
using testing::onlineDay;
using testing::onlineSlot;
using testing::readFile;
using testing::writeText;

// Drives the calendar model without widgets, under a manual clock and the UTC zone, and checks
// both what the model reports and what ends up in the file. A test opens a model, edits a slot,
// saves, and pumps the main loop until the model is idle before it looks at the result. The online
// fixture puts a scripted backend behind the same steps, and its replies are worked out from
// fields when a request is answered. A test therefore sets those fields before the step they
// should affect, and can hold a reply back to choose the order in which answers arrive.
constexpr year_month_day kMarch7{year(2026), March, day(7)};

class CalendarModelTest : public ::testing::Test {
 protected:
  CalendarModelTest() : clock_(testing::fixedMorning()), zone_("UTC") {}

  // Without a collaboration the model works on the local file alone. Calling this again replaces
  // the model, so anything the file should hold at the start must be written before the call.
  CalendarPageModel& open(std::shared_ptr<messenger::DiroSocialCollaboration> collaboration = nullptr) {
    model_ = std::make_unique<CalendarPageModel>(CalendarPageModel::Options{
        .collaboration = std::move(collaboration), .clock = &clock_, .zone = &zone_, .tools = chmod_.tools()});
    model_->start();
    settle();
    return *model_;
  }
  // Waits on busy() first, because a save or load spans several turns of the loop; the drain then
  // runs what that work left queued.
  void settle() {
    platform::pumpMainLoopUntil([this] { return !model_->busy(); }, seconds(10));
    platform::drainMainLoop();
  }
  // Types into the editor of `slot` on 7 March and saves.
  void saveAt(int slot, const std::string& title, const std::string& time = "") {
    // A failed ASSERT returns from this helper only; the calling test carries on with its own
    // expectations.
    ASSERT_TRUE(model_->edit(kMarch7, slot));
    model_->title().setText(title);
    model_->time().setText(time);
    model_->save();
    settle();
  }
  // A missing file gives nullopt, which lets a test tell "never written" from a file with no days
  // in it.
  std::optional<std::string> fileText() {
    if (!std::filesystem::exists(home_.calendar())) return std::nullopt;
    return readFile(home_.calendar());
  }

  TemporaryHome home_;
  ChmodOnDemand chmod_;
  platform::ManualClock clock_;
  platform::DiroLocalTimeZone zone_;
  // Declared last so that it is destroyed first: the model holds pointers to the clock and the
  // zone above it.
  std::unique_ptr<CalendarPageModel> model_;
};

TEST_F(CalendarModelTest, LocalSavesWriteTheTrimmedAppointmentOrRefuseABlankName) {
  struct Case {
    const char* title;
    const char* time;
    std::optional<std::string> file;
    std::optional<std::string> message;
  } cases[] = {
      {"  Dentist  ", " 9:00 AM ",
       R"({"version":1,"days":{"2026-3-7":{"0":{"title":"Dentist","time":"9:00 AM","contingency":""}}}})",
       std::nullopt},
      {"   ", "9:00 AM", std::nullopt, kEnterAppointmentName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case starts with no calendar file. Otherwise the blank-name case would find the first
    // case's Dentist and its expected nullopt would fail.
    std::filesystem::remove_all(home_.path() / ".local");
    open();
    saveAt(0, c.title, c.time);
    EXPECT_EQ(fileText(), c.file);
    EXPECT_EQ(model_->message(), c.message);
    // A save goes back to the month view; a refusal keeps the editor.
    EXPECT_EQ(model_->selectedSlot().has_value(), c.message.has_value());
    // Octal 0600: only the owner may read or write the file.
    if (c.file) EXPECT_EQ(testing::modeOf(home_.calendar()), 0600u);
  }
}

TEST_F(CalendarModelTest, ASaveKeepsWhatAnotherWriterAddedAndRefusesASlotItChanged) {
  writeText(home_.calendar(), R"({"version":1,"days":{"2026-3-7":{"1":{"title":"Walk","time":"","contingency":""}}}})");
  open();
  // Vuruza adds a step on another day while the page is open.
  const std::string vuruza =
      R"({"version":1,"days":{"2026-3-7":{"1":{"title":"Walk","time":"","contingency":""}},)"
      R"("2026-3-9":{"0":{"title":"Harbour walk","time":"6:00 PM","contingency":"","vuruzaId":"v1"}}}})";
  // The open model still knows only Walk, so the save has to work from the file as it is now and
  // not from the days it loaded.
  writeText(home_.calendar(), vuruza);
  saveAt(0, "Dentist");
  EXPECT_EQ(fileText(),
            R"({"version":1,"days":{"2026-3-7":{"1":{"title":"Walk","time":"","contingency":""},)"
            R"("0":{"title":"Dentist","time":"","contingency":""}},)"
            R"("2026-3-9":{"0":{"title":"Harbour walk","time":"6:00 PM","contingency":""}}}})");
  EXPECT_FALSE(model_->selectedSlot());
  // The save also brings the other writer's day into the model, without a reopening.
  EXPECT_TRUE(model_->appointments({year(2026), March, day(9)}).contains(0));

  // Now another writer fills the very slot the user is editing: the save is refused and the
  // page shows the file's days.
  ASSERT_TRUE(model_->edit(kMarch7, 2));
  // Slot 2 was free when the editor opened and holds Lunch by the time of the save. That
  // difference is what gets the save refused; a change on another day, as above, does not.
  const std::string taken = R"({"version":1,"days":{"2026-3-7":{"2":{"title":"Lunch","time":"","contingency":""}}}})";
  writeText(home_.calendar(), taken);
  model_->title().setText("Choir");
  model_->save();
  settle();
  EXPECT_EQ(fileText(), taken);
  EXPECT_EQ(model_->message(), kAppointmentNotSaved);
  EXPECT_EQ(model_->selectedSlot(), 2);
  EXPECT_EQ(model_->appointments(kMarch7).find(2)->second.title, "Lunch");
  // The text in the file no longer has Dentist in slot 0, and neither has the model: the file's
  // days replace the shown ones and are not merged into them.
  EXPECT_FALSE(model_->appointments(kMarch7).contains(0));
}

TEST_F(CalendarModelTest, AChangeWhileTheSaveIsSecuredIsNeverOverwritten) {
  open();
  // The other writer replaces the file while chmod secures the page's temporary file.
  const std::string other = R"({"version":1,"days":{"2026-3-9":{"0":{"title":"Harbour walk","time":"","contingency":""}}}})";
  // Kept beside the calendar until the hook copies it, so that no calendar file exists when the
  // save begins.
  writeText(home_.path() / "other.json", other);
  // The copy lands in the middle of the save, after any look at the file made before chmod. Only a
  // check made after chmod can notice it, and a file that appears where there was none counts as a
  // change too.
  chmod_.onChmod("cp '" + (home_.path() / "other.json").string() + "' '" + home_.calendar().string() + "'");
  saveAt(0, "Dentist");
  EXPECT_EQ(fileText(), other);
  EXPECT_EQ(model_->message(), kAppointmentNotSaved);
  // A refused save takes its temporary file away again.
  EXPECT_FALSE(std::filesystem::exists(home_.calendar().string() + ".tmp"));
}

TEST_F(CalendarModelTest, AFailedChmodKeepsTheDraftAndTheDays) {
  open();
  // Only the securing of the temporary file fails. The calendar itself must then not appear, since
  // it would have come from a file with the wrong permissions.
  chmod_.failFor(".tmp");
  saveAt(3, "Dentist");
  EXPECT_EQ(fileText(), std::nullopt);
  EXPECT_EQ(model_->message(), kAppointmentNotSaved);
  EXPECT_EQ(model_->title().text(), "Dentist");
  // The draft stays in the editor fields and does not enter the days before the file is written.
  EXPECT_TRUE(model_->days().empty());
}

TEST_F(CalendarModelTest, MonthsTurnOverTheYearAndBackWalksTheViews) {
  open();
  struct Step {
    int delta;
    year_month_day shown;
  } steps[] = {{-1, {year(2026), February, day(1)}}, {-1, {year(2026), January, day(1)}},
               {-1, {year(2025), December, day(1)}}, {1, {year(2026), January, day(1)}}};
  // The steps build on each other, starting from the clock's March 2026: February, January,
  // December 2025, then forward to January 2026. The shown month is always given as its first day.
  for (const Step& step : steps) {
    model_->changeMonth(step.delta);
    EXPECT_EQ(model_->month(), step.shown);
  }
  // Back from an editor opened from the month view lands on that day's view, then the month.
  int left = 0;
  ASSERT_TRUE(model_->edit(kMarch7, 4));
  model_->back([&] { ++left; });
  EXPECT_EQ(model_->selectedDay(), kMarch7);
  EXPECT_FALSE(model_->selectedSlot());
  model_->back([&] { ++left; });
  EXPECT_FALSE(model_->selectedDay());
  // Two backs were used up inside the calendar, from editor to day and from day to month. The
  // callback runs only when there is no view left to go back to.
  EXPECT_EQ(left, 0);
  model_->back([&] { ++left; });
  EXPECT_EQ(left, 1);
}

TEST_F(CalendarModelTest, TheFirstFreeSlotSkipsFilledOnes) {
  writeText(home_.calendar(),
            R"({"version":1,"days":{"2026-3-7":{"0":{"title":"A","time":"","contingency":""},)"
            R"("1":{"title":"B","time":"","contingency":""},"3":{"title":"C","time":"","contingency":""}}}})");
  open();
  // Slots 0, 1 and 3 are filled, so the answer is the gap at 2, not the number of appointments (3)
  // or the one after the highest (4).
  EXPECT_EQ(model_->firstFreeSlot(kMarch7), 2);
  EXPECT_EQ(model_->firstFreeSlot({year(2026), March, day(8)}), 0);
}

TEST(CalendarMonths, LengthsFollowTheGregorianCalendar) {
  struct Case {
    year_month_day month;
    unsigned days;
  } cases[] = {{{year(2028), February, day(1)}, 29}, {{year(2100), February, day(1)}, 28},
               {{year(2000), February, day(1)}, 29}, {{year(2026), April, day(1)}, 30},
               {{year(2026), December, day(1)}, 31}};
  // 2028 divides by 4 and has a leap day; 2100 divides by 100 but not by 400 and has none; 2000
  // divides by 400 and has one.
  for (const Case& c : cases) EXPECT_EQ(CalendarPageModel::daysInMonth(c.month), c.days);
}

TEST(CalendarOrigin, TheLabelNamesTheSenderOfAReceivedAppointment) {
  struct Case {
    bool received;
    std::optional<std::string> fromName;
    const char* text;
  } cases[] = {{false, std::nullopt, "Yours"},
               {false, "Ada", "Yours"},
               {true, " Ada ", "Received \u00B7 from Ada"},
               {true, "   ", "Received"},
               {true, std::nullopt, "Received"}};
  // A name counts only on a received appointment. It is trimmed first, so three spaces read the
  // same as no name at all.
  for (const Case& c : cases) EXPECT_EQ(DiroCalendarOriginLabel::textFor(c.received, c.fromName), c.text);
}

// --- the online month ---

class OnlineCalendarTest : public CalendarModelTest {
 protected:
  OnlineCalendarTest() {
    // The reply is computed per request from the fields below, so a test can change the backend's
    // behaviour while the model is open.
    online_.answer = [this](const Json& request) { return reply(request); };
  }
  // Plays the backend: "settings" decides whether the calendar is online, a month that was not set
  // up is empty, and an operation not listed gets an empty object.
  Json reply(const Json& request) {
    const std::string operation = request.value("operation", "");
    if (operation == "settings") return Json{{"initialized", initialized_}};
    if (operation == "month") {
      auto month = months_.find(request.value("month", ""));
      return monthReply(month == months_.end() ? Json::object() : month->second);
    }
    if (operation == "save") {
      if (refuseSaves_) throw StateError("stale revision");
      // A save moves the revision on by one: sent with 4, it is answered with 5.
      return Json{{"revision", request.value("revision", 0) + 1}};
    }
    // Each day reads back at revision 4, a number the import test looks for in the save that
    // follows.
    if (operation == "read") return Json{{"slots", reads_.value(request.value("day", ""), Json::object())}, {"revision", 4}};
    return Json::object();
  }

  ScriptedCalendar online_;
  bool initialized_ = true;
  bool refuseSaves_ = false;
  std::map<std::string, Json> months_;
  Json reads_ = Json::object();
};

TEST_F(OnlineCalendarTest, OnlyTheNewestMonthLoadApplies) {
  months_["2026-03"] = {{"2026-03-07", onlineDay(2, {{"0", onlineSlot("Choir")}})}};
  open(online_.collaboration());
  ASSERT_TRUE(model_->online());
  EXPECT_EQ(model_->appointments(kMarch7).find(0)->second.title, "Choir");

  // Set after opening, so March has loaded normally and only the two month changes below wait.
  online_.holdMonths = true;
  model_->changeMonth(1);
  model_->changeMonth(1);
  ASSERT_EQ(online_.heldCount(), 2u);
  // May, the newer request, is answered first. April's answer then arrives last and must be
  // dropped, although it is the latest to come in.
  online_.release(1, monthReply({{"2026-05-02", onlineDay(1, {{"0", onlineSlot("May")}})}}));
  online_.release(0, monthReply({{"2026-04-02", onlineDay(1, {{"0", onlineSlot("April")}})}}));
  settle();
  EXPECT_EQ(model_->month(), (year_month_day{year(2026), May, day(1)}));
  EXPECT_TRUE(model_->appointments({year(2026), May, day(2)}).contains(0));
  EXPECT_FALSE(model_->appointments({year(2026), April, day(2)}).contains(0));
  EXPECT_TRUE(model_->loaded());
  EXPECT_EQ(model_->message(), std::nullopt);
}

TEST_F(OnlineCalendarTest, AMalformedMonthReplyAppliesNoDay) {
  months_["2026-03"] = {{"2026-03-07", onlineDay(2, {{"0", onlineSlot("Choir")}})}};
  open(online_.collaboration());
  struct Case {
    const char* what;
    // In the first two cases 1 April is well formed and stands beside a broken day. If days were
    // applied while the reply is still being read, 1 April would show up.
    Json days;
  } cases[] = {
      {"a slot key that is no number", {{"2026-04-01", onlineDay(1, {{"0", onlineSlot("April")}})}, {"2026-04-02", onlineDay(1, {{"x", onlineSlot("Bad")}})}}},
      {"a title that is no text", {{"2026-04-01", onlineDay(1, {{"0", onlineSlot("April")}})}, {"2026-04-03", onlineDay(1, {{"0", {{"title", 5}}}})}}},
      {"days that are no object", Json::array()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    months_["2026-04"] = c.days;
    model_->changeMonth(1);
    settle();
    EXPECT_FALSE(model_->appointments({year(2026), April, day(1)}).contains(0));
    EXPECT_EQ(model_->message(), kMonthChangeFailed);
    EXPECT_FALSE(model_->loaded());
    // Back to March, whose reply is good, so the next case turns to April and loads it afresh.
    model_->changeMonth(-1);
    settle();
  }
}

TEST_F(OnlineCalendarTest, ARefusedSaveKeepsTheDraftAndBlocksSavingUntilBack) {
  open(online_.collaboration());
  refuseSaves_ = true;
  saveAt(1, "Choir");
  EXPECT_EQ(model_->message(), kOnlineSaveBlocked);
  EXPECT_TRUE(model_->saveBlocked());
  EXPECT_EQ(model_->title().text(), "Choir");
  refuseSaves_ = false;
  // The backend would accept this save, yet none is sent: the count stays at one and the editor
  // stays on slot 1 until the user goes back.
  model_->save();
  settle();
  EXPECT_EQ(online_.sent("save").size(), 1u);
  EXPECT_EQ(model_->selectedSlot(), 1);

  const std::size_t loads = online_.sent("month").size();
  // An empty callback is enough here, since back from the editor stays inside the calendar. It
  // reloads the month, and that lifts the block.
  model_->back({});
  settle();
  EXPECT_EQ(online_.sent("month").size(), loads + 1);
  EXPECT_FALSE(model_->saveBlocked());
  saveAt(1, "Choir");
  ASSERT_EQ(online_.sent("save").size(), 2u);
  EXPECT_EQ(online_.sent("save").back()["slots"], (Json{{"1", onlineSlot("Choir")}}));
  // Online saves leave the local file alone; here it was never created.
  EXPECT_EQ(fileText(), std::nullopt);
}

TEST_F(OnlineCalendarTest, AnImportConflictLeavesTheFileAsItWas) {
  const std::string local =
      R"({"version":1,"days":{"2026-3-2":{"0":{"title":"Dentist","time":"","contingency":""}},)"
      R"("2026-3-7":{"0":{"title":"Walk","time":"","contingency":""}}}})";
  writeText(home_.calendar(), local);
  open(online_.collaboration());
  EXPECT_TRUE(model_->hasLocalMonth());
  // Only 7 March is taken online, by Choir where the file has Walk. 2 March has no entry and reads
  // as an empty day, so it can be imported.
  reads_ = {{"2026-03-07", {{"0", onlineSlot("Choir")}}}};
  model_->importLocalMonth();
  settle();
  EXPECT_EQ(model_->message(), kImportFailed);
  EXPECT_EQ(readFile(home_.calendar()), local);
  // The day before the conflict was saved online.
  ASSERT_EQ(online_.sent("save").size(), 1u);
  EXPECT_EQ(online_.sent("save")[0]["day"], "2026-03-02");
  // The save carries the revision that the read of that day returned.
  EXPECT_EQ(online_.sent("save")[0]["revision"], 4);
}

// The calendar closes while an imported day is read online: the read ends, and the import
// sends nothing more and touches nothing of the calendar that is gone.
TEST_F(OnlineCalendarTest, AnImportWhoseReadEndsAfterTheCalendarClosedSendsNothingMore) {
  writeText(home_.calendar(),
            R"({"version":1,"days":{"2026-3-2":{"0":{"title":"Dentist","time":"","contingency":""}}}})");
  open(online_.collaboration());
  ASSERT_TRUE(model_->hasLocalMonth());
  // Only reads wait; the month had already loaded when the model opened.
  online_.holdOperations = {"read"};
  model_->importLocalMonth();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return online_.heldCount() == 1; }, seconds(10)))
      << "the day is being read";
  model_.reset();
  // An empty day at revision 4 would let the import go on to save Dentist, so the absence of a
  // save shows that the import stopped because the model was gone.
  online_.release(0, Json{{"slots", Json::object()}, {"revision", 4}});
  platform::drainMainLoop();
  EXPECT_TRUE(online_.sent("save").empty()) << "nothing saved for a closed calendar";
}

TEST_F(OnlineCalendarTest, SigningOutLeavesOnlyTheSignInSentence) {
  writeText(home_.calendar(), R"({"version":1,"days":{}})");
  open(online_.collaboration());
  online_.signOut();
  settle();
  EXPECT_EQ(model_->message(), kSignInAgainCalendar);
  EXPECT_FALSE(model_->ready());
  EXPECT_TRUE(model_->days().empty());
  // Signed out, the calendar opens no editor, and it does not fall back to the local file either.
  EXPECT_FALSE(model_->edit(kMarch7, 0));
  EXPECT_EQ(readFile(home_.calendar()), R"({"version":1,"days":{}})");
}

TEST_F(OnlineCalendarTest, LeavingOnlineModeSavesNoOnlineDayIntoTheFile) {
  months_["2026-03"] = {{"2026-03-09", onlineDay(2, {{"0", onlineSlot("Online only")}})}};
  open(online_.collaboration());
  ASSERT_TRUE(model_->appointments({year(2026), March, day(9)}).contains(0));
  // The next settings reply says the calendar is not online, so the refresh moves the model back
  // to the local file.
  initialized_ = false;
  model_->refreshCloud();
  settle();
  EXPECT_FALSE(model_->online());
  saveAt(0, "Dentist");
  // Only Dentist is written. Had the save started from the days shown earlier, the online
  // appointment of 9 March would be in the file as well.
  EXPECT_EQ(fileText(),
            R"({"version":1,"days":{"2026-3-7":{"0":{"title":"Dentist","time":"","contingency":""}}}})");
}

TEST_F(OnlineCalendarTest, AFailedCheckRefusesEditingUntilRefresh) {
  // Even the settings request fails, so the model cannot tell whether it should work online or on
  // the file, and it refuses edits instead of choosing one.
  online_.answer = [](const Json&) -> Json { throw StateError("offline"); };
  open(online_.collaboration());
  EXPECT_EQ(model_->message(), kConnectionUnchecked);
  EXPECT_FALSE(model_->edit(kMarch7, 0));
  online_.answer = [this](const Json& request) { return reply(request); };
  model_->refreshCloud();
  settle();
  EXPECT_TRUE(model_->loaded());
  EXPECT_EQ(model_->message(), std::nullopt);
  EXPECT_TRUE(model_->edit(kMarch7, 0));
}

}  // namespace
}  // namespace diro::vuruza
