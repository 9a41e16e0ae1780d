/*
 * Turns a home target into an opened tool page. The shop, the tube, Jobs and Vuruza follow one
 * pattern: the signed-in uid is read once at opening, the page's services are built around that
 * uid, and the page receives a callback for opening links. Those callbacks hold a raw pointer to
 * the home, so they carry a probe from mountedProbe and ask it before touching the home. They also
 * compare the session with the uid fixed at opening, though a shop opened without an owner skips
 * that comparison.
 */
#include <diro/shell/real_home.h>

#include <diro/jobs/jobs_service.h>
#include <diro/jobs/pages/jobs_page.h>
#include <diro/media/ostrel_tube_client.h>
#include <diro/media/ostrel_tube_note_store.h>
#include <diro/media/pages/ostrel_tube_page.h>
#include <diro/platform/errors.h>
#include <diro/shopping/pages/ostrel_shop_page.h>
#include <diro/shopping/shop_cloud.h>
#include <diro/shopping/shop_recommendation_client.h>
#include <diro/shopping/shop_store.h>
#include <diro/shopping/shop_sync.h>
#include <diro/shopping/walmart_handoff_policy.h>
#include <diro/devices/diro_ostrel_local_context.h>
#include <diro/ui/overlay_host.h>
#include <diro/vuruza/pages/diro_vuruza_page.h>
#include <diro/vuruza/vuruza_session.h>

#include <string_view>

namespace diro::shell {

namespace {

using Kind = DiroRealHomeTarget::Kind;
using platform::Json;
using platform::Task;

constexpr const char* kAccountChanged = "Account changed.";

// The text after "<key>: " in a target's argument, or none.
std::optional<std::string> argumentValue(const std::string& argument, std::string_view key) {
  // The separator is a colon and one space, so "tab: walmart" asked for "tab" gives "walmart",
  // while "tab:walmart" gives no value. Text that stops right after the space gives an empty
  // string, which is not the same as none.
  const std::string prefix = std::string(key) + ": ";
  if (!argument.starts_with(prefix)) return std::nullopt;
  return argument.substr(prefix.size());
}

// Names are compared exactly with what nameOf gives for the three listed tabs. A new tab has to be
// added to this list too, or its name ends in the ArgumentError.
shopping::OstrelShopTab shopTabNamed(const std::string& name) {
  for (shopping::OstrelShopTab tab : {shopping::OstrelShopTab::products, shopping::OstrelShopTab::recommendations,
                                      shopping::OstrelShopTab::walmart}) {
    if (shopping::nameOf(tab) == name) return tab;
  }
  throw ArgumentError("Unknown shop tab \"" + name + "\".");
}

// Folds "nobody" into "", so two signed-out states compare as equal. Callers that must refuse a
// signed-out user have to test for the empty string themselves, as jobsOwnerProbe and openVuruza
// do.
std::string signedInOrEmpty(const accounts::DiroAuthController& session) { return session.uid().value_or(""); }

// The account's backend call made for `owner` only (the controller refuses it for anyone else).
std::function<Task<Json>(std::string, Json)> callableFor(std::shared_ptr<accounts::DiroAuthController> session,
                                                         std::string owner) {
  return [session, owner](std::string name, Json data) {
    return session->callAuthenticatedForUid(owner, std::move(name), std::move(data));
  };
}

// Opens a merchant address for the shop's owner ("" without one) while the home is shown and,
// for a shop opened with an owner, that owner is still signed in.
Task<void> openShopHandoff(std::function<bool()> mounted, RealDiroHome* home,
                           std::shared_ptr<accounts::DiroAuthController> session, std::optional<std::string> owner,
                           shopping::OstrelShopHandoff record) {
  // An unknown kind fails here, before anything is opened.
  std::string address = shopping::WalmartHandoffPolicy::buildFromHandoff(record);
  // The home is used only after this check, because the pointer may have outlived what it points
  // to by the time a link is tapped.
  if (!mounted()) co_return;
  // An owner who has signed out also stops here, since an empty uid differs from a set owner. With
  // no owner the test is skipped, so a shop opened while signed out still opens merchant addresses
  // after someone signs in.
  if (owner && session->uid() != owner) co_return;
  auto opening = home->openProtectedSource(std::move(address), owner.value_or(""));
  co_await std::move(opening);
}

// The lessons' sources open on the owner's source route while the owner ("" for nobody) is
// still the one signed in; otherwise nothing opens.
Task<void> openLessonSource(std::function<bool()> mounted, RealDiroHome* home,
                            std::shared_ptr<accounts::DiroAuthController> session, std::string owner,
                            std::string address) {
  // Unlike the shop, "" is compared as well: lessons opened by nobody stop opening sources once
  // someone signs in.
  if (!mounted() || signedInOrEmpty(*session) != owner) co_return;
  auto opening = home->protectedSourceRoute(owner).open(std::move(address));
  co_await std::move(opening);
}

// The Jobs pages' links: only for the owner still signed in, else "Account changed.".
Task<void> openJobsSource(std::function<bool()> mounted, std::function<bool()> current, RealDiroHome* home,
                          std::string owner, std::string address) {
  // Throws where the lesson and Vuruza openers return quietly, so the Jobs page gets an error to
  // report. A page built while signed out ends here for every link, because its probe is false for
  // an empty owner.
  if (!mounted() || !current()) throw StateError(kAccountChanged);
  auto opening = home->protectedSourceRoute(owner).open(std::move(address));
  co_await std::move(opening);
}

Task<void> openVuruzaSource(std::function<bool()> mounted, std::function<bool()> owned, RealDiroHome* home,
                            std::string uid, std::string address) {
  if (!mounted() || !owned()) co_return;
  auto opening = home->openProtectedSource(std::move(address), uid);
  co_await std::move(opening);
}

// Taking the shared pointer by value keeps the context alive in the coroutine while the selection
// is awaited. The result is written out as text and parsed again to turn an OrderedJson into the
// Json the caller expects.
Task<Json> lessonSelection(std::shared_ptr<devices::OstrelLocalContext> context, std::string query) {
  auto selecting = context->select(std::move(query));
  const platform::OrderedJson selection = co_await std::move(selecting);
  co_return Json::parse(selection.dump());
}

}  // namespace

// Returns false for a target that is not handled here and true once one has been dispatched, which
// for Vuruza means started, not yet open. Names must match exactly. A bad tab name is neither
// case: shopTabNamed throws, and nothing opens.
bool RealDiroHome::openToolTarget(const DiroRealHomeTarget& target) {
  if (target.kind == Kind::page) {
    if (target.name != "_buildJobs") return false;
    open(buildJobs());
    return true;
  }
  if (target.kind != Kind::opener) return false;
  if (target.name == "_openOstrelShop") {
    openOstrelShop(shopTabNamed(argumentValue(target.argument, "tab").value_or("products")));
  } else if (target.name == "_openOstrelTube") {
    openOstrelTube(argumentValue(target.argument, "initialQuery"));
  } else if (target.name == "_openVuruza") {
    // openVuruza is a coroutine that waits for its session, so it is handed to lifetime_ to run;
    // the other branches call their opener directly.
    lifetime_.spawn(openVuruza(), "Opening Vuruza");
  } else if (target.name == "_openRiduzoviv") {
    openRiduzoviv();
  } else if (target.name == "_openRiduzovivApp") {
    // A target without an app passes "", which matches no route in openRiduzovivApp and so leads
    // to the Temple suite.
    openRiduzovivApp(argumentValue(target.argument, "app").value_or(""));
  } else {
    return false;
  }
  return true;
}

std::function<bool()> RealDiroHome::mountedProbe() {
  // The ticket is asked first, and a false answer skips shown(). This order matters because
  // callbacks keep the probe together with a raw this, which must not be used once the ticket no
  // longer holds.
  return [this, ticket = lifetime_.ticket()] { return ticket.holds() && shown(); };
}

void RealDiroHome::showToolNotice(const std::string& text) {
  ui::showSnackBar(*this, ui::SnackBar{.message = text, .duration = std::chrono::milliseconds(4000),
                                       .key = "diro-home-tool-notice"});
}

void RealDiroHome::openOstrelShop(shopping::OstrelShopTab tab) {
  const std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  // Kept as an optional rather than folded to "", because the store, the sync and the handoff
  // check all depend on whether there is an owner at all.
  const std::optional<std::string> owner = session->uid();
  // A store that cannot be opened stops here with its error: nothing opens.
  std::shared_ptr<shopping::DiroOstrelShopStore> store = owner ? shopping::DiroOstrelShopStore::onDevice(*owner) : nullptr;
  std::shared_ptr<shopping::DiroOstrelShopSync> sync;
  // Sync needs both an account and a local store. When signed out, the page gets null for both and
  // works under the "signed-out-local" name below.
  if (owner && store) {
    auto currentUser = [session] { return session->uid(); };
    // callAuthenticated takes no uid, so the cloud is also given the owner fixed at opening and a
    // function that reads the current uid.
    auto cloud = std::make_shared<shopping::DiroOstrelShopCloud>(
        [session](std::string name, Json data) { return session->callAuthenticated(std::move(name), std::move(data)); },
        *owner, currentUser);
    sync = shopping::DiroOstrelShopSync::create(store, cloud, *owner, currentUser);
  }
  shopping::OstrelShopRecommendCall recommend;
  // Without the assistants or their recommendation client, recommend stays as constructed and the
  // page is opened with no call behind it.
  if (assistants_ && assistants_->shopRecommendations) {
    recommend = [client = assistants_->shopRecommendations](shopping::OstrelShopRecommendationRequest request) {
      return client->recommend(std::move(request));
    };
  }
  auto handoff = [mounted = mountedProbe(), this, session, owner](shopping::OstrelShopHandoff record) {
    return openShopHandoff(mounted, this, session, owner, std::move(record));
  };
  // The placeholder name goes to the page alone. The handoff captured the optional itself, so it
  // still sees that there is no owner.
  open(std::make_unique<shopping::DiroOstrelShopPage>(owner.value_or("signed-out-local"), std::move(handoff), store, sync,
                                                      std::move(recommend), tab));
}

void RealDiroHome::openOstrelTube(std::optional<std::string> initialQuery) {
  const std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  const std::string owner = signedInOrEmpty(*session);
  // Left unset when there is no local context, so the client can tell a missing selector from one
  // that finds nothing.
  std::optional<media::DiroOstrelTubeContextSelector> selector;
  if (assistants_ && assistants_->localContext) {
    selector = [context = assistants_->localContext](std::string query) { return lessonSelection(context, std::move(query)); };
  }
  auto client = std::make_shared<media::DiroOstrelTubeClient>(
      callableFor(session, owner), [session] { return session->uid(); }, owner, std::move(selector), &clock_);
  std::shared_ptr<media::DiroOstrelTubeNoteStore> notes;
  if (!owner.empty()) {
    // The store's probe holds the client weakly, so it does not prolong the client's life. Once
    // the client is gone the probe answers false, the same as when the client is no longer
    // current.
    notes = std::make_shared<media::DiroOstrelTubeNoteStore>(media::DiroOstrelTubeNoteStore::onDevice(
        [probe = std::weak_ptr<media::DiroOstrelTubeClient>(client)] {
          const auto held = probe.lock();
          return held && held->isCurrent();
        },
        owner, {}, &clock_));
  }
  auto openLink = [mounted = mountedProbe(), this, session, owner](std::string address) {
    return openLessonSource(mounted, this, session, owner, std::move(address));
  };
  open(std::make_unique<media::DiroOstrelTubePage>(
      media::DiroOstrelTubePage::Inputs{
          .client = client, .noteStore = notes, .accountController = session, .sourceOpener = std::move(openLink)},
      media::DiroOstrelTubePage::Options{.initialQuery = std::move(initialQuery)}));
}

// Returns the page instead of opening it; openToolTarget does the opening. The page is built even
// when signed out, with "" as owner, and then its owner probe stays false.
std::unique_ptr<Gtk::Widget> RealDiroHome::buildJobs() {
  const std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  const std::string owner = signedInOrEmpty(*session);
  jobs::DiroJobsService service(owner, callableFor(session, owner), jobsOwnerProbe(owner));
  return std::make_unique<jobs::DiroJobsPage>(std::move(service), jobsLinkOpener(owner), session);
}

std::function<bool()> RealDiroHome::jobsOwnerProbe(const std::string& owner) const {
  // The empty test comes first because "" would otherwise equal the "" of a signed-out session.
  // The session is captured instead of this, so the probe does not depend on the home still
  // existing.
  return [session = setup_.session, owner] { return !owner.empty() && signedInOrEmpty(*session) == owner; };
}

std::function<Task<void>(std::string)> RealDiroHome::jobsLinkOpener(const std::string& owner) {
  return [mounted = mountedProbe(), current = jobsOwnerProbe(owner), this, owner](std::string address) {
    return openJobsSource(mounted, current, this, owner, std::move(address));
  };
}

// Checks the account, waits for the session to initialize, checks again, then opens the page. The
// ticket is taken before the wait so that the code after it can tell whether the home may still be
// used.
Task<void> RealDiroHome::openVuruza() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  const std::string uid = signedInOrEmpty(*session);
  if (uid.empty()) {
    showToolNotice("Sign in to open Vuruza.");
    co_return;
  }
  bool failed = false;
  try {
    const std::shared_ptr<vuruza::VuruzaSession> vuruza = assistants_ ? assistants_->vuruzaSession : nullptr;
    // A session belonging to another uid is treated like a missing one, so one account's store is
    // not shown to the next.
    if (!vuruza || vuruza->owner() != uid) {
      showToolNotice("Open Vuruza on your signed-in phone to use Redez Azedaruz.");
      co_return;
    }
    auto initializing = vuruza->initialize();
    co_await std::move(initializing);
    // The wait gives time for the home to close or the account to change. If "a" asked and "b" is
    // signed in afterwards, nothing opens and no notice is shown.
    if (!ticket.holds() || !shown() || signedInOrEmpty(*session) != uid) co_return;
    auto owned = [session, uid] { return signedInOrEmpty(*session) == uid; };
    auto openSource = [mounted = mountedProbe(), owned, this, uid](std::string address) {
      return openVuruzaSource(mounted, owned, this, uid, std::move(address));
    };
    // The page receives the session itself through .session; the two status callbacks hold it
    // weakly and fall back to "not refreshing" and "no message" once it is gone.
    std::weak_ptr<vuruza::VuruzaSession> weak = vuruza;
    open(std::make_unique<vuruza::DiroVuruzaPage>(vuruza::DiroVuruzaPage::Options{
        .store = vuruza->store(),
        .recommend = vuruza->recommendCallback(),
        .openSource = std::move(openSource),
        .owned = owned,
        .auth = session.get(),
        .session = vuruza,
        .sessionRefreshing = [weak] {
          const auto held = weak.lock();
          return held && held->refreshing();
        },
        .sessionMessage = [weak]() -> std::optional<std::string> {
          const auto held = weak.lock();
          return held ? held->message() : std::nullopt;
        },
        .clock = &clock_}));
  } catch (const platform::GuardLost&) {
    // Passed on so that a lost guard is not reported to the user as a storage problem. Other
    // exceptions from the block set the flag and lead to the notice below.
    throw;
  } catch (...) {
    failed = true;
  }
  if (failed && ticket.holds()) showToolNotice("Vuruza storage is unavailable on this device.");
}

// Report recommendations name the app they point to; each opens through its owner's opener.
void RealDiroHome::openRiduzovivApp(const std::string& appId) {
  struct Route {
    const char* appId;
    DiroRealHomeTarget target;
    const char* title;
  };
  // The table is built on the first call and reused. Targets here must spell their names as the
  // dispatcher expects: "_buildJobs" as a page and "_openVuruza" and "_openOstrelTube" as openers
  // are the ones openToolTarget accepts.
  static const Route routes[] = {
      {"meditation", {Kind::page, "DiroLiteMeditate", "area: bible-prayer"}, "Meditation"},
      {"fitness", {Kind::opener, "_openFitness", {}}, "Fitness"},
      {"temple-chef", {Kind::opener, "_openZidireDare", {}}, "Zidire Dare"},
      {"kaelo-online", {Kind::opener, "_openKaeloOnline", {}}, "Kaelo Online"},
      {"bible", {Kind::page, "DiroLiteBible", "_revealBibleVerse"}, "Bible"},
      {"jobs", {Kind::page, "_buildJobs", {}}, "Jobs"},
      {"vuruza", {Kind::opener, "_openVuruza", {}}, "Vuruza"},
      {"ostrel-boost", {Kind::opener, "_openOstrelBoost", {}}, "Ostrel Boost"},
      {"ostrel-tube", {Kind::opener, "_openOstrelTube", {}}, "OstrelTube"},
  };
  // The Codex passage helper is no page of its own.
  if (appId == "conqueror") return;
  for (const Route& route : routes) {
    if (appId == route.appId) return openTarget(route.target, route.title);
  }
  openTarget({Kind::opener, "_openTempleSuite", {}}, "Temple");
}

}  // namespace diro::shell
