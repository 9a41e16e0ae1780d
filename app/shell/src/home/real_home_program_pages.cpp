// The program pages the home builds itself: the connected profile, the calendar, mail, maps
// and the doorways, and the university, news and Redez Azedaruz pages the programs and the
// launchers share.

#include <diro/shell/real_home.h>

#include <diro/accounts/online/online_adapter.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/desktop/pages/doorways/native_doorways.h>
#include <diro/maps/maps_store.h>
#include <diro/maps/pages/maps_page.h>
#include <diro/maps/pages/news_page.h>
#include <diro/messenger/mail_service.h>
#include <diro/messenger/pages/calendar_day_requests.h>
#include <diro/messenger/pages/mail_page.h>
#include <diro/platform/errors.h>
#include <diro/programs/pages/native_profile_page.h>
#include <diro/shell/home_assistant_set.h>
#include <diro/university/diro_redez_azedaruz_client.h>
#include <diro/university/firebase_zuvo_university_service.h>
#include <diro/university/pages/diro_redez_azedaruz_page.h>
#include <diro/university/pages/lite_university.h>
#include <diro/vuruza/pages/diro_simple_calendar.h>

#include <utility>

namespace diro::shell {
namespace {

using Binding = std::weak_ptr<accounts::DiroOnlineAdapter>;

// The community binding of the user it was made for; once it is gone (another user signed in)
// its operations fail with its own sentence.
std::shared_ptr<accounts::DiroOnlineAdapter> bound(const Binding& binding) {
  std::shared_ptr<accounts::DiroOnlineAdapter> adapter = binding.lock();
  if (!adapter) throw StateError(accounts::DiroOnlineAdapter::kAccountChanged);
  return adapter;
}

platform::Task<platform::Json> loadPersonalStats(Binding binding) {
  std::shared_ptr<accounts::DiroOnlineAdapter> adapter = bound(binding);
  platform::Task<platform::Json> loading = adapter->loadPersonalStats();
  platform::Json stats = co_await std::move(loading);
  co_return stats;
}

platform::Task<void> savePersonalProfile(Binding binding, std::string name, std::string templeName, std::string handle,
                                         std::string about) {
  std::shared_ptr<accounts::DiroOnlineAdapter> adapter = bound(binding);
  platform::Task<void> saving =
      adapter->savePersonalProfile(std::move(name), std::move(templeName), std::move(handle), std::move(about));
  co_await std::move(saving);
}

platform::Task<std::string> universityUserId(std::shared_ptr<accounts::DiroAuthController> session) {
  const std::optional<std::string> uid = session->uid();
  if (!uid || uid->empty()) throw FormatError("Sign in to use Zuvo University.");
  co_return *uid;
}

// A page and the store it needs to outlive it: the page is declared last, so it goes first.
class MapsPageWithStore : public Gtk::Box {
 public:
  MapsPageWithStore(maps::DiroLocationService& location, std::function<void()> back, std::function<void()> home,
                    maps::DiroMapTileLoader* tiles)
      : store_(std::make_unique<maps::DiroMapsStore>(maps::DiroMapsStore::_defaultRoot(), 100, 50)),
        page_(std::make_unique<maps::DiroMapsPage>(location, *store_, std::move(back), std::move(home), tiles)) {
    pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
  }

 private:
  std::unique_ptr<maps::DiroMapsStore> store_;
  std::unique_ptr<maps::DiroMapsPage> page_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> RealDiroHome::connectedProfilePage(std::function<void()> back, std::function<void()> home) {
  programs::DiroNativeProfileAdapters adapters;
  if (community_ && community_->binding) {
    Binding binding = community_->binding;
    adapters.load = [binding] { return loadPersonalStats(binding); };
    adapters.save = [binding](std::string name, std::string templeName, std::string handle, std::string about) {
      return savePersonalProfile(binding, std::move(name), std::move(templeName), std::move(handle), std::move(about));
    };
  }
  if (rings::DiroDailyActivityReporter* reporter = setup_.dailyActivity) {
    adapters.todayActiveMilliseconds = [reporter]() -> std::optional<std::int64_t> {
      return reporter->timeline().todayMilliseconds();
    };
    adapters.activity = reporter;
    adapters.rewardStats = [reporter] {
      const std::optional<rings::DiroDailyRewardProgress>& progress = reporter->value();
      if (!progress) return platform::Json::object();
      return platform::Json{{"ringCount", progress->ringCount}, {"rewardLevel", progress->rewardLevel}};
    };
  }
  return std::make_unique<programs::DiroNativeProfilePage>(std::move(back), std::move(home), std::move(adapters));
}

// The calendar with the community's collaboration of the user signed in (none while nobody
// is), whose day view shows the friends' requests for that day.
std::unique_ptr<Gtk::Widget> RealDiroHome::buildCalendar(std::function<void()> back) {
  vuruza::DiroSimpleCalendar::Options options;
  options.onBack = std::move(back);
  if (community_) options.collaboration = community_->collaboration;
  options.dayRequests = [](std::shared_ptr<messenger::DiroSocialCollaboration> collaboration,
                           std::chrono::year_month_day day, std::function<platform::Task<void>()> onAccepted) {
    return Gtk::make_managed<messenger::DiroCalendarDayRequests>(std::move(collaboration), day, std::move(onAccepted));
  };
  return std::make_unique<vuruza::DiroSimpleCalendar>(std::move(options));
}

std::unique_ptr<Gtk::Widget> RealDiroHome::buildMail() {
  return std::make_unique<messenger::DiroMailPage>(messenger::DiroMailService::forSession(setup_.session));
}

std::unique_ptr<Gtk::Widget> RealDiroHome::buildMaps(std::function<void()> back, std::function<void()> home) {
  return std::make_unique<MapsPageWithStore>(*locationService_, std::move(back), std::move(home),
                                             setup_.dependencies.mapTiles);
}

std::unique_ptr<Gtk::Widget> RealDiroHome::buildDoorways(std::function<void()> back, std::function<void()> home) {
  return std::make_unique<desktop::DiroNativeDoorways>(desktop::DiroNativeDoorways::Options{
      .onBack = std::move(back),
      .onHome = std::move(home),
      .universityBuilder = [this, ticket = lifetime_.ticket()](Gtk::Widget&) -> std::unique_ptr<Gtk::Widget> {
        if (!ticket.holds()) return std::make_unique<Gtk::Box>();
        return buildUniversity();
      },
      .integration = {},
      .deviceLabel = desktop::diroDoorwaysDefaultDeviceLabel(),
      .memoryGb = 3});
}

// The university in its area theme, with a service only while a user is signed in; while it
// is shown the sound glow rests.
std::unique_ptr<Gtk::Widget> RealDiroHome::buildUniversity() {
  std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  std::shared_ptr<university::FirebaseZuvoUniversityService> service;
  if (session->status() == accounts::DiroAuthStatus::signedIn) {
    service = std::make_shared<university::FirebaseZuvoUniversityService>(university::FirebaseZuvoUniversityDependencies{
        .config = session->configuration(),
        .idToken = [session] { return session->requireIdToken(); },
        .userId = [session] { return universityUserId(session); },
        // The session's own clients: the project's hosts are reached as the session reaches them.
        .makeHttpClient = session->httpClientFactory()});
  }
  std::weak_ptr<DiroHomeSoundStack> stack = soundStack_;
  auto glowRests = [stack](bool active) {
    std::shared_ptr<DiroHomeSoundStack> sounds = stack.lock();
    if (!sounds || !sounds->soundGlow()) return;
    platform::spawn(sounds->soundGlow()->setSuppressed(active));
  };
  auto theme = std::make_unique<dashboard::DiroDreamAreaTheme>("codex-university");
  theme->add(*Gtk::make_managed<university::DiroLiteUniversity>(std::move(service), std::move(glowRests)));
  theme->show_all();
  return theme;
}

std::unique_ptr<Gtk::Widget> RealDiroHome::buildConnectedNews() {
  const std::string owner = setup_.session->uid().value_or("");
  return std::make_unique<maps::DiroNewsPage>([this, owner, ticket = lifetime_.ticket()](const std::string& link) {
    if (ticket.holds()) lifetime_.spawn(openProtectedSource(link, owner), "Opening a news story's link");
  });
}

// A worker client only for a user signed in with an id; the page follows the session.
std::unique_ptr<Gtk::Widget> RealDiroHome::buildRedezAzedaruzPage() {
  std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  university::DiroRedezAzedaruzPage::CurrentUser currentUser = [session] { return session->uid().value_or(""); };
  std::shared_ptr<university::DiroRedezAzedaruzClient> client;
  if (session->status() == accounts::DiroAuthStatus::signedIn) {
    if (std::optional<std::string> uid = session->uid(); uid && !uid->empty()) {
      client = std::make_shared<university::DiroRedezAzedaruzClient>(currentUser, *uid);
    }
  }
  return std::make_unique<university::DiroRedezAzedaruzPage>(std::move(client), session, std::move(currentUser));
}

}  // namespace diro::shell
