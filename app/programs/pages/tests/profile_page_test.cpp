// The profile program as its user meets it: loads that keep what was typed, the save and its
// refusals, the four stat tiles following the daily activity reporter, and the page the
// registry builds without any adapter.

#include "programs_pages_fixture.h"

#include <diro/testing/list_rows.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/timer.h>
#include <diro/programs/pages/native_profile_page.h>
#include <diro/rings/daily_activity_reporter.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_watch.h>

#include <gtest/gtest.h>

#include <deque>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;
using namespace std::chrono_literals;
using platform::Json;

// Drives the profile page through its widgets while the test decides when each load or save is
// answered, and how. FakeProfileAdapters suspends every call on a queued reply, and ProfileScreen
// opens the page on those adapters and reads fields, status and stat tiles back. A test thus acts
// while a call is pending, answers it, and waits for a visible change before checking.
// ReporterProfileTest adds a daily activity reporter on a manual clock for the tiles that follow
// it. The fake is declared before the screen, since the page's callbacks point to it.
struct SavedProfile {
  std::string name, templeName, handle, about;
  // Lets a test compare a whole save in one expectation, so two swapped arguments show up as a
  // mismatch.
  bool operator==(const SavedProfile&) const = default;
};

// The home's load and save adapters, answered when the test says so.
class FakeProfileAdapters {
 public:
  platform::Task<Json> load() {
    // Counted before the coroutine suspends, so a test can see that a load has begun while its
    // answer is still outstanding.
    ++loads;
    platform::Completer<std::optional<Json>> reply;
    // The queue takes a copy of the completer and the coroutine awaits its own. Both stand for one
    // reply, so completing the queued copy resumes this load.
    loadReplies_.push_back(reply);
    std::optional<Json> document = co_await reply;
    // The failure carries a sentence of its own, so a test can check that the page shows its own
    // wording and not the text of the exception.
    if (!document) throw StateError("Kaelo Online account changed. Reopen the community.");
    co_return *document;
  }
  platform::Task<void> save(std::string name, std::string templeName, std::string handle, std::string about) {
    // The texts are recorded before the wait, so a save that is refused later still appears in
    // saves.
    saves.push_back({std::move(name), std::move(templeName), std::move(handle), std::move(about)});
    platform::Completer<bool> reply;
    saveReplies_.push_back(reply);
    const bool confirmed = co_await reply;
    if (!confirmed) throw StateError("Online service is closed.");
  }

  // Answers the oldest load waiting: the document, or a failure when none.
  void answerLoad(std::optional<Json> document) {
    // A failed ASSERT returns from this helper and so keeps front() off an empty queue, but the
    // calling test carries on after it.
    ASSERT_FALSE(loadReplies_.empty()) << "no load is waiting";
    loadReplies_.front().complete(std::move(document));
    loadReplies_.pop_front();
  }
  void answerSave(bool confirmed) {
    ASSERT_FALSE(saveReplies_.empty()) << "no save is waiting";
    // False makes the waiting save throw and true lets it finish normally, which are the two
    // outcomes the page has to tell apart.
    saveReplies_.front().complete(confirmed);
    saveReplies_.pop_front();
  }
  std::size_t waitingLoads() const { return loadReplies_.size(); }

  // Both sources default to empty functions, so a plain adapters() call gives the page a load and
  // a save but no reward figures and no active time.
  DiroNativeProfileAdapters adapters(std::function<Json()> rewardStats = {},
                                     std::function<std::optional<std::int64_t>()> active = {}) {
    // The callbacks keep a bare pointer to this fake, and a suspended load or save uses its
    // members too, so the fake must outlive the page and any call still waiting.
    return {.load = [this] { return load(); },
            .save = [this](std::string a, std::string b, std::string c, std::string d) {
              return save(std::move(a), std::move(b), std::move(c), std::move(d));
            },
            .todayActiveMilliseconds = std::move(active),
            .rewardStats = std::move(rewardStats)};
  }

  // Counts loads started, whether or not they were answered; waitingLoads() tells how many answers
  // are still due.
  int loads = 0;
  std::vector<SavedProfile> saves;

 private:
  // Replies are kept in call order and answered from the front, so with two loads waiting the
  // first answer goes to the older one.
  std::deque<platform::Completer<std::optional<Json>>> loadReplies_;
  std::deque<platform::Completer<bool>> saveReplies_;
};

// Has no templeTemperature, so tests that need a temperature add it in a document of their own.
// The altarLevel is written as 4.0 to make it a floating-point number.
const Json kDocument = {{"displayName", "Ada"}, {"templeName", "Salem"}, {"handle", "ada"}, {"aboutMe", "Hello"},
                        {"ringCount", 12}, {"rewardLevel", 2}, {"altarLevel", 4.0}};

class ProfileScreen : public ProgramScreen {
 public:
  explicit ProfileScreen(std::optional<DiroNativeProfileAdapters> adapters, PageLook look = {})
      : ProgramScreen(look) {
    // Without adapters the page receives a default-constructed set, in which every callback is
    // empty. The page itself is moved into open(), so the pointer kept here does not own it.
    page = &open(std::make_unique<DiroNativeProfilePage>(back(), home(), adapters.value_or(DiroNativeProfileAdapters{})));
  }

  std::string field(const std::string& key) {
    return dynamic_cast<ui::EditableText&>(find(screen(), key, ui::Reach::all)).controller().text();
  }
  // Selects the field's text with the keyboard and deletes it, as a user empties a field.
  void empty(const std::string& key) {
    // The "-input" key names the inner widget that takes the focus and the keys, while the plain
    // key names the field whose text field() reads.
    Gtk::Widget& input = find(screen(), key + "-input");
    diro::testing::tap(input);
    pressKey(input, GDK_KEY_a, GDK_CONTROL_MASK);
    pressKey(input, GDK_KEY_BackSpace);
    harness.settle();
  }
  std::string status() { return text("profile-status-text"); }
  // A stat tile's figure as the user reads it: with the tiles scrolled into view.
  std::string stat(const std::string& name) {
    // This moves the list, so a test that depends on the tiles staying out of view has to read
    // them with shownStat() instead.
    findRow(screen(), "profile-stats", 1);
    return shownStat(name);
  }
  // The figure the tile holds now, wherever it is.
  std::string shownStat(const std::string& name) { return text("profile-stat-" + name + "-value"); }
  Gtk::Button& saveButton() { return find<Gtk::Button>(screen(), "profile-keep-session"); }
  void settleUntil(const std::function<bool()>& done, const char* what) {
    // A timeout is reported as a fatal failure but leaves only this helper, so the checks that
    // follow in the test still run.
    ASSERT_TRUE(pumpUntil(done, what));
    harness.settle();
  }

  DiroNativeProfilePage* page = nullptr;
};

TEST(ProfilePageTest, ALoadKeepsWhatTheUserTypedMeanwhile) {
  FakeProfileAdapters fake;
  ProfileScreen screen(fake.adapters());
  ASSERT_EQ(fake.loads, 1) << "the first load starts when the page opens";
  EXPECT_FALSE(find<Gtk::Button>(screen.screen(), "profile-refresh").get_sensitive()) << "while it runs";

  // Typed while the first load is still waiting. The document then brings "Ada", yet the field
  // must keep "Ada L", while the untouched fields take their loaded values.
  screen.type("profile-display-name", "Ada L");
  fake.answerLoad(kDocument);
  screen.settleUntil([&] { return screen.field("profile-temple-name") == "Salem"; }, "the loaded values");
  EXPECT_EQ(screen.field("profile-display-name"), "Ada L") << "the edit survives";
  EXPECT_EQ(screen.field("profile-handle"), "ada");
  EXPECT_EQ(screen.field("profile-about-me"), "Hello");
  EXPECT_TRUE(find<Gtk::Button>(screen.screen(), "profile-refresh").get_sensitive());

  // The handle emptied by the user stays empty when a refresh brings the same handle; a
  // document without "aboutMe" empties the untouched introduction.
  screen.empty("profile-handle");
  EXPECT_EQ(screen.field("profile-handle"), "");
  screen.tap("profile-refresh");
  ASSERT_EQ(fake.loads, 2);
  Json refreshed = kDocument;
  refreshed.erase("aboutMe");
  // Changing the temple name gives the wait below something to see; the handle and the display
  // name are expected to look the same before and after this refresh.
  refreshed["templeName"] = "Zion";
  fake.answerLoad(refreshed);
  screen.settleUntil([&] { return screen.field("profile-temple-name") == "Zion"; }, "the refreshed values");
  EXPECT_EQ(screen.field("profile-handle"), "");
  EXPECT_EQ(screen.field("profile-about-me"), "");
  EXPECT_EQ(screen.field("profile-display-name"), "Ada L");
  EXPECT_FALSE(screen.hasKey("profile-status"));
}

TEST(ProfilePageTest, DraggingTheListTakesTheKeyboardAway) {
  FakeProfileAdapters fake;
  ProfileScreen screen(fake.adapters());
  fake.answerLoad(kDocument);
  screen.settle();
  screen.type("profile-temple-name", " Hill");
  auto& entry = find<Gtk::Entry>(screen.screen(), "profile-temple-name-input");
  // The focus has to be there first, otherwise the check after the swipe would pass without the
  // drag having done anything.
  ASSERT_TRUE(entry.is_focus());
  Gtk::Widget& stats = findRow(screen.screen(), "profile-stats", 1);
  swipe(stats, 7, {180, 600}, {180, 300}, 1000, 200, 8);
  screen.settle();
  EXPECT_FALSE(entry.is_focus());
  EXPECT_EQ(screen.field("profile-temple-name"), "Salem Hill") << "the text stays";
}

TEST(ProfilePageTest, ADocumentWithoutAHandleEmptiesAnUntouchedHandle) {
  FakeProfileAdapters fake;
  ProfileScreen screen(fake.adapters());
  fake.answerLoad(kDocument);
  screen.settleUntil([&] { return screen.field("profile-handle") == "ada"; }, "the first load");
  screen.tap("profile-refresh");
  Json withoutHandle = kDocument;
  // A missing key counts as an empty value for a field the user has not touched, so the earlier
  // "ada" must not linger.
  withoutHandle.erase("handle");
  fake.answerLoad(withoutHandle);
  screen.settleUntil([&] { return screen.field("profile-handle").empty(); }, "the handle emptied");
  EXPECT_EQ(screen.field("profile-display-name"), "Ada");
}

TEST(ProfilePageTest, AFailedRefreshKeepsTheEditsAndSaysSo) {
  FakeProfileAdapters fake;
  ProfileScreen screen(fake.adapters());
  fake.answerLoad(kDocument);
  screen.settleUntil([&] { return screen.field("profile-display-name") == "Ada"; }, "the first load");
  // Makes the temple name an edited field holding "Salem Hill", which both failed refreshes below
  // must leave alone.
  screen.type("profile-temple-name", " Hill");
  screen.tap("profile-refresh");
  fake.answerLoad(std::nullopt);
  screen.settleUntil([&] { return !screen.status().empty(); }, "the status");
  EXPECT_EQ(screen.status(), "Profile could not refresh. Your edits are kept.");
  EXPECT_EQ(screen.field("profile-temple-name"), "Salem Hill");
  EXPECT_FALSE(screen.shows("Kaelo Online account changed. Reopen the community.")) << "not the adapter's sentence";

  // A value of the wrong kind fails the refresh too, after the keys before it were taken.
  screen.tap("profile-refresh");
  fake.answerLoad(Json{{"displayName", "Ada K"}, {"templeName", 7}});
  // The status already shows the same sentence from the failure before, so the wait watches the
  // name instead. It turns from "Ada" to "Ada K" because displayName is taken before the number
  // under templeName fails the load.
  screen.settleUntil([&] { return screen.field("profile-display-name") == "Ada K"; }, "the name taken");
  EXPECT_EQ(screen.status(), "Profile could not refresh. Your edits are kept.");
  EXPECT_EQ(screen.field("profile-temple-name"), "Salem Hill");

  // A later good load takes the sentence away.
  screen.tap("profile-refresh");
  fake.answerLoad(kDocument);
  screen.settleUntil([&] { return !screen.hasKey("profile-status"); }, "the status cleared");
}

TEST(ProfilePageTest, SavingSendsTheTrimmedTextsAndRefusesAnEmptyName) {
  FakeProfileAdapters fake;
  ProfileScreen screen(fake.adapters());
  // An empty document leaves the fields blank, so what is typed next is their whole content.
  fake.answerLoad(Json::object());
  screen.settle();

  // Three spaces trim down to nothing, so the page must refuse the save before it calls the
  // adapter.
  screen.type("profile-display-name", "   ");
  screen.tap("profile-keep-session");
  EXPECT_EQ(screen.status(), "Enter your name before saving.");
  EXPECT_TRUE(fake.saves.empty()) << "nothing is sent";

  // Added after the three spaces already there, giving "   Ada ", which is sent as "Ada".
  screen.type("profile-display-name", "Ada ");
  screen.type("profile-handle", " ada ");
  screen.type("profile-about-me", "  Line one\nline two\n");
  // Taken just before the tap as a baseline, so sounds from earlier presses do not satisfy the
  // later comparison.
  const int sounded = screen.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress);
  screen.tap("profile-keep-session");
  ASSERT_EQ(fake.saves.size(), 1u);
  // The untouched temple name is sent as an empty text and does not block the save. Trimming
  // removes the outer spaces and the last line break of the introduction but keeps the break
  // between its two lines.
  EXPECT_EQ(fake.saves[0], (SavedProfile{"Ada", "", "ada", "Line one\nline two"}));
  screen.harness.settle();
  EXPECT_FALSE(screen.hasKey("profile-status")) << "a save clears the status";
  EXPECT_EQ(screen.text("profile-keep-session-label"), "Saving…");
  EXPECT_FALSE(screen.saveButton().get_sensitive());
  EXPECT_FALSE(find<Gtk::Button>(screen.screen(), "profile-refresh").get_sensitive()) << "no load while saving";

  fake.answerSave(false);
  screen.settleUntil([&] { return !screen.status().empty(); }, "the save's answer");
  EXPECT_EQ(screen.status(), "Profile save was not confirmed.");
  // Trimming applies to the values sent and not to the fields, so a refused save leaves even the
  // spaces in place for another try.
  EXPECT_EQ(screen.field("profile-display-name"), "   Ada ") << "the fields stay as typed";
  EXPECT_TRUE(pumpUntil([&] { return screen.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress) > sounded; },
                        "the press sound once the save ended"));
  EXPECT_EQ(fake.loads, 1) << "a save does not reload";
}

TEST(ProfilePageTest, AFailedRefreshThenASaveLeavesTheSavedSentence) {
  FakeProfileAdapters fake;
  ProfileScreen screen(fake.adapters());
  // Puts the refresh failure on screen first, so the save has to replace that sentence with its
  // own before the good refresh comes.
  fake.answerLoad(std::nullopt);
  screen.settleUntil([&] { return !screen.status().empty(); }, "the failed load");
  screen.type("profile-display-name", "Ada");
  screen.tap("profile-keep-session");
  fake.answerSave(true);
  screen.settleUntil([&] { return screen.status() == "Shared profile saved."; }, "the save");
  screen.tap("profile-refresh");
  fake.answerLoad(kDocument);
  // The status is expected not to change, so it cannot signal the end. The queue is empty as soon
  // as the answer is given, and the refresh button becoming usable again shows that the page has
  // finished with it.
  screen.settleUntil([&] { return fake.waitingLoads() == 0 && find<Gtk::Button>(screen.screen(), "profile-refresh").get_sensitive(); },
                     "the refresh");
  EXPECT_EQ(screen.status(), "Shared profile saved.") << "a good refresh clears only its own sentence";
}

TEST(ProfilePageTest, StatsPreferTheRewardStatsAndTheTemperatureFallsBackToActiveTime) {
  struct Case {
    const char* name;
    Json document;
    std::optional<std::int64_t> active;
    const char* rings;
    const char* temperature;
  };
  // The reward stats give 40 Rings against 12 in the document, and 40 must win. A stored
  // temperature beats the active time, even at 0 ms. Without one the time is shown in hours that
  // run past a day: 90,000,000 ms is 90,000 s, or 25:00:00.
  const Case cases[] = {
      {"a temperature", {{"ringCount", 12}, {"templeTemperature", 36.6}}, 0, "40", "36.6"},
      {"no active time yet", {{"ringCount", 12}}, 0, "40", "0:00:00 used today"},
      {"more than a day", {{"ringCount", 12}}, 90'000'000, "40", "25:00:00 used today"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProfileAdapters fake;
    ProfileScreen screen(fake.adapters([] { return Json{{"ringCount", 40}}; }, [&c] { return c.active; }));
    fake.answerLoad(c.document);
    screen.settleUntil([&] { return screen.stat("temperature") == c.temperature; }, "the temperature");
    EXPECT_EQ(screen.stat("rings"), c.rings);
    // Neither the reward stats nor these documents hold a rewardLevel, so the tile has no source
    // to read from.
    EXPECT_EQ(screen.stat("reward-level"), "Not available");
  }
}

// The reporter of the home, driven by a manual clock: it counts the day's active time and ticks
// every second, and its progress holds the Ring count and the reward level.
class ReporterProfileTest : public ::testing::Test {
 protected:
  // The manual clock and the fixed "+00:00" zone keep the counted day independent of the machine's
  // time. The reporter's requests end up in observe(), and its user is always "ada".
  ReporterProfileTest() {
    DiroDailyActivityDependencies dependencies;
    dependencies.clock = &clock_;
    dependencies.zone = platform::DiroLocalTimeZone("+00:00");
    reporter_ = std::make_unique<rings::DiroDailyActivityReporter>(
        [this](std::string, Json) { return observe(); }, [] { return std::optional<std::string>("ada"); },
        [] { return true; }, [](const std::string&) { return std::optional<std::filesystem::path>(); }, dependencies);
    reporter_->observeAuthentication();
  }
  ~ReporterProfileTest() override {
    // Disposed first and then drained, so main loop work still queued runs while the clock and the
    // reporter exist.
    reporter_->dispose();
    platform::drainMainLoop();
  }
  using DiroDailyActivityDependencies = rings::DiroDailyActivityDependencies;

  platform::Task<Json> observe() {
    // Makes each reply distinct: the first reports 101 Rings, the second 102, so a test can tell
    // from the tile that a later reply has arrived.
    ++observations_;
    co_return Json{{"day", "1970-01-01"}, {"status", "counting"}, {"dailyClaimed", false},
                   {"activeMilliseconds", 1000}, {"goalMilliseconds", 60000}, {"ringCount", 100 + observations_},
                   {"ringsEarned", 0}, {"rewardLevel", 3}, {"maxRewardLevel", 5}};
  }

  DiroNativeProfileAdapters adapters(FakeProfileAdapters& fake) {
    DiroNativeProfileAdapters adapters = fake.adapters(
        [this] {
          const auto& progress = reporter_->value();
          // Before the first reply there is no progress to read, so the page gets an object
          // without figures rather than a made-up zero.
          if (!progress) return Json::object();
          return Json{{"ringCount", progress->ringCount}, {"rewardLevel", progress->rewardLevel}};
        },
        [this] { return std::optional<std::int64_t>(reporter_->timeline().todayMilliseconds()); });
    // A bare pointer: the fixture owns the reporter and outlives the screen, which is local to the
    // test body.
    adapters.activity = reporter_.get();
    return adapters;
  }

  // Declared before the reporter that holds its address, so it is destroyed after it.
  platform::ManualClock clock_;
  int observations_ = 0;
  std::unique_ptr<rings::DiroDailyActivityReporter> reporter_;
};

TEST_F(ReporterProfileTest, TheStatTilesFollowTheReporter) {
  FakeProfileAdapters fake;
  ProfileScreen screen(adapters(fake));
  // The offering level comes from altarLevel in this document, since the reporter's figures do not
  // include one. Its 12 Rings must give way to the reporter's 101.
  fake.answerLoad(Json{{"ringCount", 12}, {"altarLevel", 2.0}});
  screen.settleUntil([&] { return screen.stat("offering-level") == "2.0"; }, "the loaded stats");
  screen.settleUntil([&] { return screen.stat("rings") == "101"; }, "the reporter's Rings");
  EXPECT_EQ(screen.stat("reward-level"), "3");
  EXPECT_EQ(screen.stat("temperature"), "0:00:00 used today");

  // The seconds move in the tiles shown: the section is not built again for each of them.
  const ui::WidgetWatch section(find(screen.screen(), "profile-stats", ui::Reach::all));
  reporter_->observePointer();
  // Goes one second at a time and settles after each, so each step's tick is handled before the
  // clock moves on. Five steps end at 0:00:05.
  for (int second = 0; second < 5; ++second) {
    clock_.advance(1s);
    screen.harness.settle();
  }
  screen.settleUntil([&] { return screen.stat("temperature") == "0:00:05 used today"; },
                     "the active time, ticking with the reporter");
  // The same address as before the ticks shows that the section's widget stayed in place while its
  // text changed.
  EXPECT_EQ(section.get(), &find(screen.screen(), "profile-stats", ui::Reach::all));
  // Waits for a change and not for 102, as the number depends on how many replies have come by
  // then.
  screen.settleUntil([&] { return screen.stat("rings") != "101"; }, "the Rings of the reporter's next reply");
}

// On a short phone the tiles lie below the view, built ahead of a scroll: their figures wait
// while the seconds go on (a new text there would lay the list out for nothing shown), and the
// tiles show the time of now once scrolled into view.
TEST_F(ReporterProfileTest, ATileOutOfViewShowsItsFigureOnceScrolledIn) {
  FakeProfileAdapters fake;
  ProfileScreen screen(adapters(fake), {.width = 360, .height = 480});
  fake.answerLoad(Json{{"ringCount", 12}});
  screen.harness.settle();
  // The tile must exist already, or the comparison below would say nothing about a figure being
  // held back.
  ASSERT_NE(maybeFind(screen.screen(), "profile-stat-temperature-value", ui::Reach::all), nullptr)
      << "the section is built below the view";
  // Read through shownStat(), which does not scroll. Using stat() here would bring the tile into
  // view and undo the situation under test.
  const std::string before = screen.shownStat("temperature");
  reporter_->observePointer();
  for (int second = 0; second < 3; ++second) {
    clock_.advance(1s);
    screen.harness.settle();
  }
  EXPECT_EQ(screen.shownStat("temperature"), before) << "out of view";
  // Here stat() scrolls the tile in, and it must catch up with all three seconds at once.
  EXPECT_EQ(screen.stat("temperature"), "0:00:03 used today") << "scrolled into view";
}

TEST(ProfilePageTest, TheRegistrysPageHasNoAdaptersAndSaysNotAvailable) {
  // No load means no refresh button at all, while the save button stays in place but cannot be
  // pressed.
  ProfileScreen screen(std::nullopt);
  EXPECT_FALSE(screen.hasKey("profile-refresh"));
  EXPECT_FALSE(screen.saveButton().get_sensitive());
  EXPECT_EQ(screen.text("profile-keep-session-label"), "Save profile");
  for (const char* stat : {"rings", "reward-level", "offering-level", "temperature"}) {
    EXPECT_EQ(screen.stat(stat), "Not available") << stat;
  }
  EXPECT_TRUE(screen.hasKey("profile-overview-list"));
  EXPECT_EQ(screen.text("profile-frame-title"), "Identity");
  EXPECT_EQ(screen.text("profile-frame-subtitle"), "Your name and temple");
  screen.systemBack();
  EXPECT_EQ(screen.backs, 1);
}

TEST(ProfilePageTest, ALoadThatEndsAfterThePageClosedChangesNothing) {
  // Declared outside the block because the load is still suspended inside the fake when the screen
  // is destroyed.
  FakeProfileAdapters fake;
  {
    ProfileScreen screen(fake.adapters());
    screen.systemBack();
    EXPECT_FALSE(screen.pageShown());
    // Popping the page and dropping the route after it lets the page go before the load is
    // answered, which is the order this test is about.
    screen.harness.navigator().pop();
    screen.harness.route.reset();
    screen.harness.settle();
  }
  fake.answerLoad(kDocument);
  // Runs what the late answer has queued, so a continuation that touched the closed page would do
  // so inside this test.
  platform::drainMainLoop();
  EXPECT_EQ(fake.loads, 1);
}

TEST(ProfilePageTest, Screenshots) {
  struct Case {
    std::string name;
    PageLook look;
  };
  std::vector<Case> cases;
  for (const PresentationCase& presentation : allPresentations()) {
    // Each case keeps the address of its presentation, so the elements must stay alive until the
    // second loop has used them.
    cases.push_back({presentation.screenshotName("personal-profile-360x720"), {.presentation = &presentation}});
    cases.push_back({presentation.screenshotName("personal-profile-1440x900"),
                     {.width = 1440, .height = 900, .presentation = &presentation}});
  }
  cases.push_back({"personal-profile-awake-360x720", {.appearance = page_services::DiroAppearance::awake}});
  cases.push_back({"personal-profile-dream-360x720", {.appearance = page_services::DiroAppearance::dream}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProfileAdapters fake;
    // Fixed figures keep the pictures the same from run to run: 3,725,000 ms is 3,725 s, or
    // 1:02:05 of active time.
    ProfileScreen screen(fake.adapters([] { return Json{{"ringCount", 40}, {"rewardLevel", 3}}; },
                                       [] { return std::optional<std::int64_t>(3'725'000); }),
                         c.look);
    fake.answerLoad(kDocument);
    screen.settleUntil([&] { return screen.field("profile-display-name") == "Ada"; }, "the loaded profile");
    saveScreenshot(screen.harness.window().window(), c.name);
    // The 1440 pixel cases end with their one picture; the narrow ones go on to save and take a
    // second picture further down the list.
    if (c.look.width > 360) continue;
    // The end of the list on a phone: the save, its sentence and the stat tiles.
    screen.type("profile-display-name", " Lovelace");
    screen.tap("profile-keep-session");
    fake.answerSave(true);
    // Waits for the confirmed save first, so the second picture does not catch the button while it
    // is still saving.
    screen.settleUntil([&] { return screen.status() == "Shared profile saved."; }, "the save");
    findRow(screen.screen(), "profile-stats", 1);
    screen.settle();
    saveScreenshot(screen.harness.window().window(), c.name + "-stats");
  }
}

}  // namespace
}  // namespace diro::programs
