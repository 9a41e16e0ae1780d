// The rewards page as its user meets it: the profile's figures with the reporter's live progress
// over them, the failure page and its refresh, the portal's cards, dialog and ways on, and the
// usage clock, which ticks only while it is shown and the application is in front.

#include <diro/platform/completer.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/main_loop.h>
#include <diro/rings/pages/connected_rewards_page.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/window_state.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

namespace diro::rings::pages {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::Task;
using testing::find;
using testing::maybeFind;
using testing::press;
using testing::pumpUntil;

// Builds one reply of the reporter's backend call. The two times are in milliseconds, so 5'400'000
// is a goal of 90 minutes, and the day is the date that clock_ stands at in Berlin.
Json progress(std::int64_t ringCount, std::int64_t active, std::int64_t goal, std::int64_t level, std::int64_t maxLevel) {
  return {{"day", "2026-01-15"},       {"status", "counting"},         {"dailyClaimed", false},
          {"activeMilliseconds", active}, {"goalMilliseconds", goal}, {"ringCount", ringCount},
          {"ringsEarned", 0},           {"rewardLevel", level},         {"maxRewardLevel", maxLevel}};
}

// Runs a real page and a real reporter on one manual clock. A test steers them through members
// that the callbacks read when called: progress_ for the reporter's replies, fields_ and gate_ for
// the profile loads. Changing one therefore affects calls that come later, and a test must set it
// before the action that makes the call.
class RewardsPageTest : public ::testing::Test {
 protected:
  RewardsPageTest() {
    // As the root gives every page: the refined presentation, dream by default.
    appearanceScope_ = page_services::DiroAppearanceScope::attach(root_, appearance_);
    root_.pack_start(navigator_);
    DiroDailyActivityReporter::Dependencies dependencies;
    // The reporter keeps using this pointer, so clock_ is declared before reporter_ and is
    // destroyed after it.
    dependencies.clock = &clock_;
    dependencies.zone = zone_;
    reporter_ = std::make_unique<DiroDailyActivityReporter>(
        [this](std::string, Json) -> Task<Json> {
          // The co_return below makes this lambda a coroutine, so the error reaches the reporter
          // through the task it awaits, like a failed request.
          if (!progress_) throw StateError("No progress today.");
          co_return *progress_;
        },
        [] { return std::optional<std::string>("reader-1"); }, [] { return true; },
        [](const std::string&) { return std::optional<std::filesystem::path>(); }, dependencies);
  }
  // The predicate accepts no route, so the pages go first, while the reporter they were given
  // still exists. Then the reporter is disposed, and the drain runs what both left queued while
  // the fixture's members are still alive.
  ~RewardsPageTest() override {
    navigator_.popUntil([](const ui::Route&) { return false; });
    reporter_->dispose();
    platform::drainMainLoop();
  }

  // A loader that answers `fields`, or waits for `gate` when one is set.
  DiroRewardsPortalService::ProfileLoader loader() {
    return [this]() -> Task<Json> {
      // Counted before the wait, so a load held at the gate is already in loads_.
      ++loads_;
      if (gate_) {
        // A copy, so the coroutine does not depend on gate_ still being set when it resumes.
        // Completing gate_ also releases the copy.
        platform::Completer<void> gate = *gate_;
        co_await gate;
      }
      // Read after the wait: a held load answers with what fields_ holds when the gate opens, not
      // when the load began. A null fields_ makes the load fail.
      if (fields_.is_null()) throw StateError("Kaelo Online account changed. Reopen the community.");
      co_return fields_;
    };
  }

  // Pushes a new page at each call, but shows the window just once, since root_ has a parent from
  // then on. A gate or a profile meant for the first load must be set before this call.
  DiroConnectedRewardsPage& open() {
    if (!root_.get_parent()) window_.show(root_);
    auto page = std::make_unique<DiroConnectedRewardsPage>(
        loader(), *reporter_,
        DiroRewardsPageActions{.openStore = [this] { opened_.push_back("store"); },
                               .openInventory = [this] { opened_.push_back("inventory"); },
                               .openAltar = [this] { opened_.push_back("altar"); }},
        DiroRewardsClock::Options{.clock = &clock_, .zone = zone_});
    // The route takes ownership on the next line, so this pointer is good only until the page is
    // popped.
    page_ = page.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"rewards"}));
    testing::pumpFrame(navigator_);
    return *page_;
  }

  // Reads the figure on one card: value("next") finds the label "rewards-stat-next-value". The
  // card must be on screen, so wait for the portal first.
  std::string value(const std::string& card) {
    return find<Gtk::Label>(window_, "rewards-stat-" + card + "-value").get_text();
  }
  bool showsPortal() { return maybeFind(window_, "rewards-portal") != nullptr; }

  platform::DiroLocalTimeZone zone_{"Europe/Berlin"};
  // 14:00 in Berlin.
  platform::ManualClock clock_{std::chrono::system_clock::time_point(std::chrono::seconds(1768482000))};
  std::unique_ptr<DiroDailyActivityReporter> reporter_;
  // While empty, the reporter's requests fail.
  std::optional<Json> progress_;
  Json fields_ = {{"ringCount", 35}, {"altarLevel", 1234}};
  // While empty, loads answer without waiting.
  std::optional<platform::Completer<void>> gate_;
  int loads_ = 0;
  std::vector<std::string> opened_;
  testing::TestWindow window_;
  page_services::DiroAppearanceController appearance_;
  Gtk::Box root_;
  ui::ScopeAttachment appearanceScope_;
  // Declared after the window, the box, the reporter and the clock, so it is destroyed before
  // them.
  ui::Navigator navigator_;
  DiroConnectedRewardsPage* page_ = nullptr;
};

// The profile here has just a ring count and an altar level, so the levels and times on the other
// cards are the page's starting values: level 0 of 10,000 and the full 90 minutes remaining.
TEST_F(RewardsPageTest, TheProfilesFiguresShowUntilTheReporterHasProgress) {
  gate_ = platform::Completer<void>();
  open();
  EXPECT_TRUE(maybeFind(window_, "rewards-loading")) << "the emblem stands in while the profile loads";
  gate_->complete();
  ASSERT_TRUE(pumpUntil([&] { return showsPortal(); }, "the portal"));
  EXPECT_EQ(value("available"), "35");
  EXPECT_EQ(value("counting"), "0:00:00 toward next package");
  EXPECT_EQ(value("progress"), "Level 0 of 10,000");
  EXPECT_EQ(value("next"), "1:30:00 remaining");
  EXPECT_EQ(value("total"), "Not available yet");
  EXPECT_EQ(value("offering"), "1234") << "the altar level has no separators";
  EXPECT_EQ(value("package"), "1,000,000 Rings");
  EXPECT_EQ(value("interval"), "90 minutes");
  EXPECT_EQ(value("kaelo"), "Not available yet");
  EXPECT_EQ(find<Gtk::Label>(window_, "rewards-stat-counting-label").get_text(), "Listening for your next click");
  // The reporter could not confirm anything yet: its sentence stands under the first card.
  reporter_->observeAuthentication();
  // progress_ is still empty, so the request that follows the authentication fails, and that
  // failure brings the sentence.
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "rewards-status") != nullptr; }, "the status line"));
  EXPECT_EQ(find<Gtk::Label>(window_, "rewards-status").get_text(), DiroDailyActivityReporter::kUnconfirmed);

  // The reporter's answer replaces the balance and the daily figures; the altar level stays.
  progress_ = progress(40, 1'234'567, 5'400'000, 3, 10'000);
  // The pointer makes the reporter ask again, so progress_ has to be filled before this line.
  reporter_->observePointer();
  ASSERT_TRUE(pumpUntil([&] { return value("available") == "40"; }, "the reporter's balance"));
  // 1'234'567 ms is 20 minutes and 34.567 seconds. What remains of 5'400'000 ms is 4'165'433 ms,
  // or 1:09:25.433. Both drop the fraction, so the two texts add up to 1:29:59, one second short
  // of the goal.
  EXPECT_EQ(value("counting"), "0:20:34 toward next package");
  EXPECT_EQ(value("next"), "1:09:25 remaining");
  EXPECT_EQ(value("progress"), "Level 3 of 10,000");
  EXPECT_EQ(value("offering"), "1234");
  EXPECT_EQ(find<Gtk::Label>(window_, "rewards-stat-counting-label").get_text(), "Counting your time");
  EXPECT_EQ(maybeFind(window_, "rewards-status"), nullptr) << "nothing takes the place of a status that went";
  EXPECT_EQ(loads_, 1) << "the profile is read once; the reporter's changes only lay over it";
}

TEST_F(RewardsPageTest, LevelsAtTheLimitAndTimeBeyondTheGoal) {
  fields_ = {{"ringCount", 1}};
  // 9'000'000 ms is an hour past the goal of 5'400'000. The remainder would be minus one hour and
  // is shown as zero. Level 7 of 8 is still below the limit, so the card shows a time.
  progress_ = progress(1, 9'000'000, 5'400'000, 7, 8);
  reporter_->observeAuthentication();
  open();
  // The profile and the reporter's reply arrive independently, so the wait names a figure that
  // only the reply can give.
  ASSERT_TRUE(pumpUntil([&] { return showsPortal() && value("progress") == "Level 7 of 8"; }, "the portal"));
  EXPECT_EQ(value("next"), "0:00:00 remaining");
  // At 60'000 ms, 1:29:00 would remain, but at level 8 of 8 the limit takes the place of the time.
  progress_ = progress(1, 60'000, 5'400'000, 8, 8);
  reporter_->observePointer();
  ASSERT_TRUE(pumpUntil([&] { return value("next") == "Maximum reward level reached"; }, "the top level"));
}

TEST_F(RewardsPageTest, AFailedLoadOffersARefreshThatRunsOnceAtATime) {
  // A ring count must be a whole number. 12.5 fails the whole load, while 12.0, used for the
  // refresh below, is accepted and shown as 12.
  fields_ = {{"ringCount", 12.5}};
  open();
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "rewards-unavailable") != nullptr; }, "the failure page"));
  EXPECT_EQ(find<Gtk::Label>(window_, "rewards-unavailable").get_text(), "Rewards are unavailable right now.");

  // The refresh keeps the failure page, its button off, until its load ends; a second press
  // meanwhile starts nothing.
  fields_ = {{"ringCount", 12.0}};
  gate_ = platform::Completer<void>();
  Gtk::Button& refresh = find<Gtk::Button>(window_, "rewards-failed-refresh");
  // Taken before the press, so that the second press can be a click at this place in the window,
  // whatever state the button is in by then.
  const testing::WindowPoint at = testing::pointOnScreen(refresh);
  press(refresh);
  // Checked before the main loop runs again: the press itself must turn the button off, or a quick
  // second press could start another load.
  EXPECT_FALSE(refresh.get_sensitive());
  EXPECT_TRUE(maybeFind(window_, "rewards-unavailable"));
  testing::pump();
  testing::clickAt(window_, at);
  EXPECT_EQ(loads_, 2);
  gate_->complete();
  ASSERT_TRUE(pumpUntil([&] { return showsPortal(); }, "the portal after the refresh"));
  EXPECT_EQ(value("available"), "12");

  // A refresh that fails after a success shows the failure page again.
  gate_.reset();
  // Null makes the loader throw, and with the gate gone it does so without waiting.
  fields_ = Json();
  press(window_, "rewards-refresh");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "rewards-unavailable") != nullptr; }, "the failure page"));
  EXPECT_EQ(loads_, 3);
}

TEST_F(RewardsPageTest, TheRefreshIsOffWhileItRunsAndTheInformationStillOpens) {
  open();
  ASSERT_TRUE(pumpUntil([&] { return showsPortal(); }, "the portal"));
  // Set after the first load has ended, so it holds the refresh alone. The dialog is then opened
  // and closed while that load is pending.
  gate_ = platform::Completer<void>();
  press(window_, "rewards-refresh");
  EXPECT_FALSE(find<Gtk::Button>(window_, "rewards-refresh").get_sensitive());
  press(window_, "rewards-info");
  ASSERT_TRUE(pumpUntil([&] { return testing::showsText(window_, "About Rewards"); }, "the dialog"));
  EXPECT_TRUE(testing::showsText(window_, DiroRewardsPortal::kAboutText));
  press(window_, "rewards-about-done");
  ASSERT_TRUE(pumpUntil([&] { return !testing::showsText(window_, "About Rewards"); }, "the dialog closes"));
  gate_->complete();
  ASSERT_TRUE(pumpUntil([&] { return find<Gtk::Button>(window_, "rewards-refresh").get_sensitive(); }, "the refresh"));

  for (const char* destination : {"store", "altar", "inventory"}) press(window_, std::string("rewards-open-") + destination);
  EXPECT_EQ(opened_, (std::vector<std::string>{"store", "altar", "inventory"}));
}

TEST_F(RewardsPageTest, TheClockTicksOnlyWhileShownAndInFront) {
  open();
  ASSERT_TRUE(pumpUntil([&] { return showsPortal(); }, "the portal"));
  DiroRewardsClock& clock = page_->portal()->clock();
  EXPECT_EQ(clock.get_accessible()->get_name(), DiroRewardsClock::kAccessibleName);
  ASSERT_TRUE(pumpUntil([&] { return clock.ticking(); }, "the clock ticks"));
  const platform::UtcTime start = clock.now();
  clock_.advance(1000ms);
  // now() follows the manual clock while the widget ticks. The later checks all count from start:
  // 1 s here, still 1 s after 5 s hidden, 6 s when shown again, still 6 s after 3 s minimised,
  // then 9 s.
  EXPECT_EQ(clock.now() - start, 1s);

  // Under another page the clock stands still, and jumps to now when it is shown again.
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Store"), ui::RouteSettings{"store"}));
  // Covering the page unmaps the portal without destroying it, so the reference to the clock stays
  // good until the page is popped.
  ASSERT_TRUE(pumpUntil([&] { return !clock.get_mapped(); }, "the portal is hidden"));
  EXPECT_FALSE(clock.ticking());
  clock_.advance(5000ms);
  EXPECT_EQ(clock.now() - start, 1s);
  navigator_.pop();
  ASSERT_TRUE(pumpUntil([&] { return clock.ticking(); }, "the clock ticks again"));
  EXPECT_EQ(clock.now() - start, 6s);

  // Minimised, the application is paused; focused again, resumed.
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_ICONIFIED);
  ASSERT_TRUE(pumpUntil([&] { return !clock.ticking(); }, "the clock stops"));
  clock_.advance(3000ms);
  EXPECT_EQ(clock.now() - start, 6s);
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_FOCUSED);
  ASSERT_TRUE(pumpUntil([&] { return clock.ticking(); }, "the clock goes on"));
  EXPECT_EQ(clock.now() - start, 9s);
}

TEST_F(RewardsPageTest, TheHourLabelsAreDrawnOncePerSize) {
  open();
  ASSERT_TRUE(pumpUntil([&] { return showsPortal(); }, "the portal"));
  DiroRewardsClock& clock = page_->portal()->clock();
  ASSERT_TRUE(pumpUntil([&] { return clock.paints() > 0; }, "the first drawing"));
  // paints() counts drawings of the widget and recordings() counts drawings of the labels, so the
  // test can tell a tick from a redrawn face.
  EXPECT_EQ(clock.face().recordings(), 1);
  for (int second = 0; second < 3; ++second) {
    clock_.advance(1000ms);
    testing::pumpFrame(clock);
  }
  EXPECT_GT(clock.paints(), 1);
  EXPECT_EQ(clock.face().recordings(), 1) << "every tick reuses the labels";
  clock.set_size_request(260, 260);
  ASSERT_TRUE(pumpUntil([&] { return clock.face().recordings() == 2; }, "the labels for the new size"));
  clock_.advance(1000ms);
  testing::pumpFrame(clock);
  // The new size costs one recording, and a tick at that size adds none.
  EXPECT_EQ(clock.face().recordings(), 2);

  // New system fonts: the labels are drawn again, once.
  Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
  // The settings belong to the screen, not to this window, so the old name is kept to be put back.
  const Glib::ustring font = settings->property_gtk_font_name().get_value();
  settings->property_gtk_font_name() = "Serif 11";
  ASSERT_TRUE(pumpUntil([&] { return clock.face().recordings() == 3; }, "the labels in the new font"));
  settings->property_gtk_font_name() = font;
}

TEST_F(RewardsPageTest, ThePortalInEachPresentation) {
  fields_ = {{"ringCount", 1250000}, {"altarLevel", 3}};
  // The system clock may count in finer steps than microseconds, and such a time does not convert
  // to a coarser one without a cast.
  const platform::UtcTime now = std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now());
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::Presented presented(root_, look);
    open();
    ASSERT_TRUE(pumpUntil([&] { return showsPortal(); }, "the portal"));
    // Use this morning and around noon, as the reporter's timeline would give it.
    page_->portal()->update(DiroRewardsPortalInputs{
        .snapshot = {.ringCount = 1250000, .altarLevel = 3, .activeMilliseconds = 2'400'000, .rewardLevel = 12},
        .refresh = [] {},
        .intervals = {{now - 6h, now - 5h}, {now - 2h - 20min, now - 1h - 50min}, {now - 30min, now}},
        .active = true,
        .statusMessage = DiroDailyActivityReporter::kUnconfirmed});
    testing::pumpFrame(window_);
    testing::saveScreenshot(window_.window(), look.screenshotName("rewards-portal-360x720"));
    // Each look gets its own page. It is popped before presented goes out of scope and the next
    // look is applied to the same root.
    navigator_.pop();
    testing::pumpFrame(window_);
  }
}

}  // namespace
}  // namespace diro::rings::pages
