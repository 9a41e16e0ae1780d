// The home's assistant tool openers: the shop, the lessons, jobs, Vuruza, and Riduzoviv with
// the report job the home keeps across openings, its capability table and the apps a report
// recommends.

#include <diro/shell/home_riduzoviv_wiring.h>
#include <diro/shell/real_home.h>

#include <diro/accounts/ostrel_conqueror_context.h>
#include <diro/coordinator/pages/riduzoviv_page.h>
#include <diro/coordinator/riduzoviv_keep_alive.h>
#include <diro/church/pages/lite_meditate.h>
#include <diro/dashboard/dash_route_frame.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/jobs/pages/jobs_page.h>
#include <diro/media/pages/ostrel_tube_page.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/shopping/pages/ostrel_shop_page.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/vuruza/pages/diro_vuruza_page.h>
#include <diro/wellbeing/pages/fitness_page.h>
#include <diro/vuruza/vuruza_session.h>
#include <diro/vuruza/vuruza_store.h>

#include "real_home_fixture.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace diro::shell {

// What the tests reach inside the home: its openers by target, the kept report job and the
// report's sleep lock.
class RealHomeToolOpenersProbe {
 public:
  static void open(RealDiroHome& home, const DiroRealHomeTarget& target) { home.openTarget(target, target.name); }
  static std::shared_ptr<coordinator::RiduzovivJob> reportJob(const RealDiroHome& home) {
    return home.reportJob_ ? home.reportJob_->job : nullptr;
  }
  static std::string reportOwner(const RealDiroHome& home) {
    return home.reportJob_ ? home.reportJob_->store->owner() : "";
  }
  static void holdSleepLock(RealDiroHome& home, coordinator::RiduzovivKeepAliveAcquirer acquirer) {
    home.riduzovivKeepAlive_ = std::move(acquirer);
  }
  static std::function<platform::Task<void>(std::string)> jobsLinkOpener(RealDiroHome& home, const std::string& owner) {
    return home.jobsLinkOpener(owner);
  }
  // The home's own set closed first, as a change of user closes it.
  static void replaceAssistants(RealDiroHome& home, std::unique_ptr<DiroHomeAssistantSet> set) {
    home.connectPerUserClients();
    home.closeOstrel();
    home.assistants_ = std::move(set);
  }
};

namespace {

using diro::testing::failureOf;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::pump;
using diro::testing::pumpUntil;
using Kind = DiroRealHomeTarget::Kind;
using Probe = RealHomeToolOpenersProbe;

// An environment variable set for one test and put back after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  void set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A report's sleep lock that the test grants or refuses.
struct HeldSleepLock {
  platform::Completer<bool> granted;
  int requests = 0;
};

platform::Task<coordinator::RiduzovivKeepAliveRelease> waitForSleepLock(std::shared_ptr<HeldSleepLock> lock) {
  ++lock->requests;
  const bool granted = co_await lock->granted;
  if (!granted) throw StateError(coordinator::kRiduzovivLeaseNotGranted);
  co_return coordinator::RiduzovivKeepAliveRelease([]() -> platform::Task<void> { co_return; });
}

platform::Task<std::vector<vuruza::VuruzaExperience>> noDiscoveries(vuruza::VuruzaDiscoveryRequest) {
  co_return std::vector<vuruza::VuruzaExperience>{};
}

// Whether a W is `widget` or under it.
template <class W>
bool holds(Gtk::Widget& widget) {
  if (dynamic_cast<W*>(&widget)) return true;
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return false;
  for (Gtk::Widget* child : container->get_children()) {
    if (holds<W>(*child)) return true;
  }
  return false;
}

// The labels under `widget`, in order.
std::vector<std::string> textsUnder(Gtk::Widget& widget) {
  std::vector<std::string> texts;
  std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& child) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&child)) texts.push_back(label->get_text());
    if (auto* container = dynamic_cast<Gtk::Container*>(&child)) {
      for (Gtk::Widget* inner : container->get_children()) visit(*inner);
    }
  };
  visit(widget);
  return texts;
}

class RealHomeToolsTest : public home_testing::RealHomeFixture {
 protected:
  void openTool(const DiroRealHomeTarget& target) {
    Probe::open(*home, target);
    pump();
    diro::testing::pumpFrame(window.window());
  }
  void signIn(const std::string& username) {
    accounts.signIn(username);
    waitUntilTheSignInsPagesClosed();
    diro::testing::pumpFrame(window.window());
  }
  // The notice shown now, or "" without one.
  std::string notice() {
    Gtk::Widget* bar = maybeFind(window, "diro-home-tool-notice");
    if (!bar) return "";
    const std::vector<std::string> texts = textsUnder(*bar);
    return texts.empty() ? "" : texts.front();
  }
  Gtk::Widget& topPage() {
    auto& route = dynamic_cast<ui::PageRoute&>(*navigator.history().back());
    return dynamic_cast<dashboard::DiroDashRouteFrame&>(*route.page()).page();
  }
  std::string placeholderTitle() {
    Gtk::Widget* title = maybeFind(topPage(), "diro-placeholder-title");
    return title ? dynamic_cast<Gtk::Label&>(*title).get_text() : "";
  }
  std::shared_ptr<HeldSleepLock> holdSleepLock() {
    auto lock = std::make_shared<HeldSleepLock>();
    Probe::holdSleepLock(*home, [lock](std::function<void()>) { return waitForSleepLock(lock); });
    return lock;
  }
  std::string uidOf(const std::string& username) {
    return username == "alice" ? accounts.alice : accounts.bob;
  }

  diro::testing::TemporaryDirectory dataHome{"tool-openers-home"};
  ScopedVariable homeVariable{"HOME", dataHome.path().string()};
  ScopedVariable dataVariable{"XDG_DATA_HOME", (dataHome.path() / "data").string()};
};

// Signed out, Vuruza and Riduzoviv only say why they open nothing, for four seconds; the
// shop and the lessons open for nobody.
TEST_F(RealHomeToolsTest, SignedOutTheAccountToolsExplainAndTheShopAndLessonsOpenForNobody) {
  const struct {
    const char* opener;
    const char* notice;
  } cases[] = {{"_openVuruza", "Sign in to open Vuruza."}, {"_openRiduzoviv", "Sign in to open Riduzoviv."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener);
    openTool({Kind::opener, c.opener, {}});
    EXPECT_EQ(routes(), 1u) << "nothing opens";
    EXPECT_EQ(notice(), c.notice);
    clock.advance(std::chrono::milliseconds(4000));
    pump();
    EXPECT_EQ(notice(), "") << "gone after four seconds";
  }
  EXPECT_EQ(Probe::reportJob(*home), nullptr);

  openTool({Kind::opener, "_openOstrelShop", "tab: recommendations"});
  ASSERT_EQ(routes(), 2u);
  auto* shop = dynamic_cast<shopping::DiroOstrelShopPage*>(&topPage());
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->selectedTab(), shopping::OstrelShopTab::recommendations);
  open("ostrel/tube");
  ASSERT_EQ(routes(), 3u);
  EXPECT_NE(dynamic_cast<media::DiroOstrelTubePage*>(&topPage()), nullptr);
}

// Each shop tab the shop is opened on is the tab it shows.
TEST_F(RealHomeToolsTest, TheShopOpensOnTheTabItIsGiven) {
  signIn("alice");
  const struct {
    const char* argument;
    shopping::OstrelShopTab tab;
  } cases[] = {{"tab: products", shopping::OstrelShopTab::products},
               {"tab: recommendations", shopping::OstrelShopTab::recommendations},
               {"tab: walmart", shopping::OstrelShopTab::walmart}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const std::size_t before = routes();
    openTool({Kind::opener, "_openOstrelShop", c.argument});
    ASSERT_EQ(routes(), before + 1);
    auto* shop = dynamic_cast<shopping::DiroOstrelShopPage*>(&topPage());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->selectedTab(), c.tab);
  }

  // Without a usable data directory the plan store cannot be opened: the error stops the
  // opener and nothing opens.
  homeVariable.set("relative/home");
  dataVariable.set("relative/data");
  const std::size_t before = routes();
  EXPECT_THROW(openTool({Kind::opener, "_openOstrelShop", "tab: products"}), StateError);
  EXPECT_EQ(routes(), before);
}

// A Jobs link opens only for the owner still signed in; for nobody, and after the account
// changed, it fails with "Account changed." and reaches no route.
TEST_F(RealHomeToolsTest, AJobsLinkIsRefusedForAnyoneButItsSignedInOwner) {
  const std::string link = "https://jobs.example.org/apply";
  EXPECT_EQ(failureOf(Probe::jobsLinkOpener(*home, "")(link)), "Account changed.");
  signIn("alice");
  auto alices = Probe::jobsLinkOpener(*home, accounts.alice);
  EXPECT_EQ(failureOf(alices(link)), "Remote source browsing is unavailable.") << "the owner reaches the source route";
  EXPECT_EQ(failureOf(Probe::jobsLinkOpener(*home, accounts.bob)(link)), "Account changed.");
  signIn("bob");
  EXPECT_EQ(failureOf(alices(link)), "Account changed.");

  openTool({Kind::page, "_buildJobs", {}});
  EXPECT_NE(dynamic_cast<jobs::DiroJobsPage*>(&topPage()), nullptr);
}

// A Vuruza session that belongs to another user opens nothing and says where Vuruza works.
TEST_F(RealHomeToolsTest, VuruzaOfAnotherOwnerOrNoneSendsTheUserToTheirSignedInPhone) {
  signIn("alice");
  for (const std::string owner : {"", "someone-else"}) {
    SCOPED_TRACE(owner);
    auto set = std::make_unique<DiroHomeAssistantSet>();
    if (!owner.empty()) {
      set->vuruzaSession = vuruza::VuruzaSession::create(
          noDiscoveries,
          [] { return std::optional<std::string>("someone-else"); }, [] {}, owner, vuruza::VuruzaStore::onDevice(owner));
    }
    Probe::replaceAssistants(*home, std::move(set));
    openTool({Kind::opener, "_openVuruza", {}});
    EXPECT_EQ(routes(), 1u);
    EXPECT_EQ(notice(), "Open Vuruza on your signed-in phone to use Redez Azedaruz.");
    clock.advance(std::chrono::milliseconds(4000));
    pump();
  }
}

// Signed in, Vuruza opens over the session of the home's assistant set.
TEST_F(RealHomeToolsTest, VuruzaOpensOverTheSignedInUsersSession) {
  signIn("alice");
  openTool({Kind::opener, "_openVuruza", {}});
  ASSERT_TRUE(pumpUntil([&] { return routes() == 2u; }, "the Vuruza page"));
  EXPECT_NE(dynamic_cast<vuruza::DiroVuruzaPage*>(&topPage()), nullptr);
  EXPECT_EQ(notice(), "");
}

// The user's own Vuruza session opens the Vuruza page once its saved state is loaded; a saved
// state that cannot be read opens nothing and says the storage is unavailable.
TEST_F(RealHomeToolsTest, VuruzaOpensOnceItsSavedStateLoadsAndSaysWhenItCannot) {
  signIn("alice");
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "readable" : "unreadable");
    auto store = vuruza::VuruzaStore::onDevice(accounts.alice);
    if (!readable) {
      std::filesystem::create_directories(store->file().parent_path());
      std::ofstream(store->file()) << "{ not a saved state";
    }
    auto set = std::make_unique<DiroHomeAssistantSet>();
    set->vuruzaSession = vuruza::VuruzaSession::create(
        noDiscoveries, [session = accounts.controller] { return session->uid(); }, [] {}, accounts.alice, store);
    Probe::replaceAssistants(*home, std::move(set));
    const std::size_t before = routes();
    openTool({Kind::opener, "_openVuruza", {}});
    if (readable) {
      ASSERT_TRUE(pumpUntil([&] { return routes() == before + 1; }, "the Vuruza page"));
      EXPECT_NE(dynamic_cast<vuruza::DiroVuruzaPage*>(&topPage()), nullptr);
      EXPECT_EQ(notice(), "");
    } else {
      ASSERT_TRUE(pumpUntil([&] { return !notice().empty(); }, "the notice"));
      EXPECT_EQ(notice(), "Vuruza storage is unavailable on this device.");
      EXPECT_EQ(routes(), before);
    }
  }
}

// The kept report job: reopened while its report runs, the same job shows; once the report
// ended, a new job replaces it and the old one is closed.
TEST_F(RealHomeToolsTest, RiduzovivKeepsTheRunningJobAndReplacesAFinishedOne) {
  signIn("alice");
  std::shared_ptr<HeldSleepLock> lock = holdSleepLock();
  openTool({Kind::opener, "_openRiduzoviv", {}});
  ASSERT_EQ(routes(), 2u);
  EXPECT_NE(dynamic_cast<coordinator::RiduzovivPage*>(&topPage()), nullptr);
  const std::shared_ptr<coordinator::RiduzovivJob> first = Probe::reportJob(*home);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Probe::reportOwner(*home), accounts.alice);

  platform::Task<std::string> running = first->run("report-1", "A week of quiet mornings.");
  bool ended = false;
  platform::spawn([](platform::Task<std::string> run, bool* done) -> platform::Task<void> {
    try {
      co_await std::move(run);
    } catch (...) {
    }
    *done = true;
  }(std::move(running), &ended));
  ASSERT_TRUE(pumpUntil([&] { return lock->requests == 1; }, "the report taking its sleep lock"));
  ASSERT_TRUE(first->isRunning());

  openTool({Kind::opener, "_openRiduzoviv", {}});
  EXPECT_EQ(routes(), 3u);
  EXPECT_EQ(Probe::reportJob(*home), first) << "the running job shows again";
  EXPECT_FALSE(first->closed());

  lock->granted.complete(false);
  ASSERT_TRUE(pumpUntil([&] { return ended; }, "the report ending"));
  EXPECT_FALSE(first->isRunning());
  openTool({Kind::opener, "_openRiduzoviv", {}});
  EXPECT_EQ(routes(), 4u);
  const std::shared_ptr<coordinator::RiduzovivJob> second = Probe::reportJob(*home);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(first->closed());
  EXPECT_FALSE(second->closed());
}

// A job kept for another user is closed before the new user's job is built, running or not.
TEST_F(RealHomeToolsTest, RiduzovivClosesAnotherUsersJobBeforeBuildingOne) {
  signIn("alice");
  std::shared_ptr<HeldSleepLock> lock = holdSleepLock();
  openTool({Kind::opener, "_openRiduzoviv", {}});
  const std::shared_ptr<coordinator::RiduzovivJob> alices = Probe::reportJob(*home);
  ASSERT_NE(alices, nullptr);
  platform::spawn([](std::shared_ptr<coordinator::RiduzovivJob> job) -> platform::Task<void> {
    try {
      auto running = job->run("report-1", "Journal");
      co_await std::move(running);
    } catch (...) {
    }
  }(alices));
  ASSERT_TRUE(pumpUntil([&] { return lock->requests == 1; }, "the report taking its sleep lock"));

  signIn("bob");
  openTool({Kind::opener, "_openRiduzoviv", {}});
  EXPECT_TRUE(alices->closed());
  ASSERT_NE(Probe::reportJob(*home), alices);
  EXPECT_EQ(Probe::reportOwner(*home), accounts.bob);
  lock->granted.tryComplete(false);
  pump();
}

// The home closes its report job first when it goes, so a running report stops with it.
TEST_F(RealHomeToolsTest, TheHomeGoingClosesTheKeptReportJob) {
  signIn("alice");
  std::shared_ptr<HeldSleepLock> lock = holdSleepLock();
  openTool({Kind::opener, "_openRiduzoviv", {}});
  const std::shared_ptr<coordinator::RiduzovivJob> job = Probe::reportJob(*home);
  ASSERT_NE(job, nullptr);
  platform::spawn([](std::shared_ptr<coordinator::RiduzovivJob> kept) -> platform::Task<void> {
    try {
      auto running = kept->run("report-1", "Journal");
      co_await std::move(running);
    } catch (...) {
    }
  }(job));
  ASSERT_TRUE(pumpUntil([&] { return lock->requests == 1; }, "the report taking its sleep lock"));

  navigator.replace(navigator.history().front(),
                    std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("elsewhere"), ui::RouteSettings{"other", {}}));
  home = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return job->closed(); }, "the job closed with the home"));
  lock->granted.tryComplete(true);
  ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }, "the report stopped"));
}

// Without a usable home directory no job is built: the notice says why and nothing opens.
TEST_F(RealHomeToolsTest, RiduzovivWithoutStorageSaysSoAndOpensNothing) {
  signIn("alice");
  homeVariable.set("relative/home");
  openTool({Kind::opener, "_openRiduzoviv", {}});
  EXPECT_EQ(routes(), 1u);
  EXPECT_EQ(notice(), "Riduzoviv storage is unavailable on this device.");
  EXPECT_EQ(Probe::reportJob(*home), nullptr);
}

// The apps a report recommends open through their own openers; "conqueror" opens nothing and
// an id the home does not know opens the temple suite.
TEST_F(RealHomeToolsTest, ReportRecommendationsOpenTheirAppsAndUnknownOnesTheTempleSuite) {
  openTool({Kind::opener, "_openRiduzovivApp", "app: conqueror"});
  EXPECT_EQ(routes(), 1u);
  openTool({Kind::opener, "_openRiduzovivApp", "app: vuruza"});
  EXPECT_EQ(routes(), 1u);
  EXPECT_EQ(notice(), "Sign in to open Vuruza.");

  openTool({Kind::opener, "_openRiduzovivApp", "app: unknown"});
  ASSERT_EQ(routes(), 2u);
  EXPECT_NE(maybeFind(topPage(), "temple-suite"), nullptr) << "the temple suite";

  const struct {
    const char* appId;
    std::function<bool(Gtk::Widget& page)> opened;
  } cases[] = {
      {"jobs", [](Gtk::Widget& page) { return dynamic_cast<jobs::DiroJobsPage*>(&page) != nullptr; }},
      {"ostrel-tube", [](Gtk::Widget& page) { return dynamic_cast<media::DiroOstrelTubePage*>(&page) != nullptr; }},
      {"bible", [](Gtk::Widget& page) { return maybeFind(page, "bible-shelf") != nullptr; }},
      {"fitness", [](Gtk::Widget& page) { return dynamic_cast<wellbeing::DiroFitnessPage*>(&page) != nullptr; }},
      {"meditation",
       [](Gtk::Widget& page) {
         auto* area = dynamic_cast<dashboard::DiroDreamAreaTheme*>(&page);
         return area && holds<church::DiroLiteMeditate>(page);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appId);
    const std::size_t before = routes();
    openTool({Kind::opener, "_openRiduzovivApp", std::string("app: ") + c.appId});
    ASSERT_EQ(routes(), before + 1);
    EXPECT_TRUE(c.opened(topPage()));
  }

}

// The capability table of a job: the phone's own capabilities first, in order, "codex.evidence"
// only with a Codex passage helper; the context map carries the Vuruza preferences only with a
// Vuruza session.
TEST_F(RealHomeToolsTest, TheReportCapabilitiesFollowTheAssistantSet) {
  signIn("alice");
  const std::string uid = accounts.alice;
  auto store = coordinator::RiduzovivStore::onDevice(uid);
  const std::vector<std::string> local = {"codex.fusion", "local.scripture", "local.concordance", "local.prayer",
                                          "local.workout"};
  auto firstIds = [&](const std::vector<std::string>& ids, std::size_t count) {
    return std::vector<std::string>(ids.begin(), ids.begin() + std::min(count, ids.size()));
  };

  DiroHomeRiduzovivWiring bare = diroHomeRiduzovivWiring(
      {.session = accounts.controller, .uid = uid, .active = [] { return true; }, .store = store});
  const std::vector<std::string> bareIds = bare.capabilities.ids();
  EXPECT_EQ(firstIds(bareIds, 5), local);
  EXPECT_EQ(std::count(bareIds.begin(), bareIds.end(), "codex.evidence"), 0);
  EXPECT_EQ(bare.resources, platform::OrderedJson::object());

  auto vuruzaStore = vuruza::VuruzaStore::onDevice(uid);
  auto session = vuruza::VuruzaSession::create(
      noDiscoveries,
      [uid] { return std::optional<std::string>(uid); }, [] {}, uid, vuruzaStore);
  DiroHomeRiduzovivWiring full = diroHomeRiduzovivWiring({.session = accounts.controller,
                                                          .uid = uid,
                                                          .active = [] { return true; },
                                                          .store = store,
                                                          .conquerorContext = std::make_shared<accounts::DiroOstrelConquerorContext>(),
                                                          .vuruzaSession = session});
  std::vector<std::string> withEvidence = local;
  withEvidence.push_back("codex.evidence");
  EXPECT_EQ(firstIds(full.capabilities.ids(), 6), withEvidence);
  EXPECT_EQ(full.resources, (platform::OrderedJson{{"vuruza", vuruzaStore->preferences().toJson()}}));
  platform::runUntilComplete(session->close());
}

// A job's capabilities answer for nobody once the job closed or another user signed in.
TEST_F(RealHomeToolsTest, ACapabilityOfAClosedJobOrAnotherUserFailsWithAccountChanged) {
  signIn("alice");
  bool active = true;
  DiroHomeRiduzovivWiring wiring = diroHomeRiduzovivWiring({.session = accounts.controller,
                                                            .uid = accounts.alice,
                                                            .active = [&active] { return active; },
                                                            .store = coordinator::RiduzovivStore::onDevice(accounts.alice)});
  const coordinator::RiduzovivCapability* fusion = wiring.capabilities.find("codex.fusion");
  ASSERT_NE(fusion, nullptr);
  const std::string question = R"({"question": "grace", "keywords": ["grace"]})";
  active = false;
  EXPECT_EQ(failureOf((*fusion)(question, {"report-1", "op-1"})), "Account changed.") << "the job closed";
  active = true;
  signIn("bob");
  EXPECT_EQ(failureOf((*fusion)(question, {"report-1", "op-2"})), "Account changed.") << "another user";
}

}  // namespace
}  // namespace diro::shell
