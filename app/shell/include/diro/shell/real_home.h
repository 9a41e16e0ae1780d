#pragma once

// RealDiroHome: the home screen, shown in the tab host's home layer for the whole run. It owns
// the services that the built-in apps share (location, installed apps, the phone line with its
// ringing, the radio, the speaker-contour filter with the OS sound runtime, the sound glow and
// the light show), builds its view inside the light frame and the account route guard, and is
// the dispatcher that turns destination ids into pages. It follows a change of user on its own;
// what it starts asynchronously checks that the home is still there before it stores a result.
//
//   setup.homeBuilder = [&](OrvonixOsPinephoneApp& root) {
//     return std::make_unique<RealDiroHome>(RealDiroHome::Setup::from(root, authController));
//   };

#include <diro/accounts/ostrel_source_route.h>
#include <diro/accounts/ostrel_transport.h>
#include <diro/accounts/diro_auth_controller.h>
#include <diro/coordinator/riduzoviv_job.h>
#include <diro/devices/device_controller.h>
#include <diro/devices/diro_app_store.h>
#include <diro/maps/location_service.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/preferences.h>
#include <diro/platform/timer.h>
#include <diro/rings/daily_activity_reporter.h>
#include <diro/shopping/shop_records.h>
#include <diro/correction/speech_front_end.h>
#include <diro/shell/caffeinate.h>
#include <diro/shell/home_assistant_set.h>
#include <diro/shell/home_dashboard.h>
#include <diro/shell/home_sound_stack.h>
#include <diro/shell/real_home_destinations.h>
#include <diro/shell/shell_session.h>
#include <diro/ui/route.h>
#include <diro/sound/call_audio_process.h>
#include <diro/sound/call_snapshot.h>
#include <diro/sound/calling_client.h>
#include <diro/sound/incoming_call_sound_owner.h>
#include <diro/sound/os_sound_event.h>
#include <diro/sound/os_sound_route_settings.h>
#include <diro/sound/os_sound_runtime.h>
#include <diro/sound/radio_controller.h>
#include <diro/sound/sound_glow_controller.h>
#include <diro/sound/voice_service.h>
#include <diro/wellbeing/glow_controller.h>
#include <diro/wellbeing/journal_store.h>

#include <gtkmm/box.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::sound {
class DiroPhoneService;
}
namespace diro::ui {
class AppLifecycle;
}
namespace diro::boost {
struct DiroNativeBoostMissionInputAdapters;
enum class DiroNativeBoostRoute;
}  // namespace diro::boost
namespace diro::programs {
struct DiroCanonicalProfileAdapters;
}
// What the app openers build and keep (real_home_openers.cpp).
namespace diro::desktop {
struct DiroLiteDesktopOptions;
}
namespace diro::study {
class DizododavProgress;
}

namespace diro::devices {
class DiroEyeTrackingController;
}
namespace diro::accounts {
class DiroRenderChatClient;
}
namespace diro::maps {
class DiroMapTileLoader;
}
namespace diro::codex {
class DiroCodexLibrary;
}

namespace diro::shell {

class OrvonixOsPinephoneApp;
struct SuiteSection;

class RealDiroHome : public Gtk::Box {
 public:
  static constexpr const char* kPlatformLabel = "linux";
  static constexpr const char* kBridgeLabel = "Native Linux bridge boundary";
  static constexpr double kLightCircleSize = 56.0;
  static constexpr platform::Milliseconds kRingInterval{2000};
  static constexpr const char* kIncomingCallTitle = "INCOMING BLESSED CALL";

  // What tests replace; each has the production default.
  struct Dependencies {
    // The ring timer and the services' timers; none: the system clock.
    platform::Clock* clock = nullptr;
    // The calling service's client; none: the offline client (the WebRTC client is not here).
    std::shared_ptr<sound::DiroCallingClient> callingClient;
    // Runs the call audio router's pactl; none: the real one.
    sound::CallAudioRunner callAudio;
    // One alert sound of the platform; none: the display's beep.
    std::function<void()> alert;
    // A running OS sound runtime taken as the start's result; none: the bootstrap starts one.
    std::shared_ptr<sound::DiroOsSoundRuntime> osSoundRuntime;
    // The directory that holds "diro_sound.so"; none: devices::nativeLibraryDirectory().
    std::optional<std::filesystem::path> libraryDirectory;
    // HOME; none: the environment's.
    std::function<std::optional<std::string>()> homeDirectory;
    // The filter service's runner, clock and process id.
    sound::DiroSoundServiceDependencies soundService;
    // The OS sound runtime's bootstrap; none: the packaged sounds beside the program.
    std::optional<sound::DiroOsSoundRuntimeBootstrap::Setup> osSoundBootstrap;
    // The level meter's input; none: parec on the filter sink's monitor.
    sound::DiroSoundGlowInputStarter soundGlowInput;
    // The light show; none: a show that stays off (the Linux lights are not on this phone).
    std::shared_ptr<wellbeing::DiroGlowController> glow;
    // The installed Linux apps; none: flatpak.
    std::shared_ptr<devices::DiroLinuxAppsService> linuxApps;
    // The location hardware; none: the default readers.
    maps::DiroLocationServiceDependencies location;
    // The speech front end of the chats' voice typing; none: the application's shared one.
    std::shared_ptr<correction::DiroSpeechFrontEnd> speech;
    // Opens a web link in the computer's browser; none: the dashboard's source-website opener.
    std::function<platform::Task<void>(std::string link)> openLink;
    // The per-user clients (group A): the assistant backend of the transport, Vuruza and the
    // shop recommendations (none: this build's origin and plain clients), and the community
    // service of a session controller (none: DiroOnlineService::forAccount with its defaults).
    accounts::DiroOstrelTransport::Dependencies ostrel;
    std::function<std::shared_ptr<accounts::DiroOnlineService>(std::shared_ptr<accounts::DiroAuthController>)>
        onlineService;
    // (Native programs) The chat service client of one Boost or report request, given its
    // token provider; none: a client of the build's chat service.
    std::function<std::shared_ptr<accounts::DiroRenderChatClient>(std::function<platform::Task<std::string>()> token)>
        boostChatClient;
    // The temple suite: the store of its use counts (none: the shared preferences), the gaze
    // selection (none: the process-wide one) and the gaze worker's HOME (none: the environment's).
    platform::PreferenceStore* templePreferences = nullptr;
    devices::DiroEyeTrackingController* eyeTracking = nullptr;
    std::optional<std::string> eyeTrackingHome;
    // The maps page's tiles, which must outlive the home; none: the process's shared loader.
    maps::DiroMapTileLoader* mapTiles = nullptr;
    // The Codex's public library; none: one with the library's own HTTPS fetcher.
    std::shared_ptr<codex::DiroCodexLibrary> codexLibrary;
  };

  struct Setup {
    bool chillMode = true;
    // The root's, alive as long as the home.
    DiroCaffeinateController* caffeinate = nullptr;
    devices::DiroDeviceController* deviceController = nullptr;
    std::shared_ptr<accounts::DiroAuthController> session;
    // The root's session over it, from which the chat panes take their tokens (none: one over
    // `session`).
    std::shared_ptr<DiroShellSession> shellSession;
    std::function<void(bool chill)> onChillModeChanged;
    std::function<void(std::shared_ptr<sound::DiroSoundGlowController>)> onSoundGlow;
    std::function<void(sound::DiroOsSoundRuntimeStartResult)> onOsSoundRuntime;
    page_services::DiroTextSizeController* textSize = nullptr;
    page_services::DiroAppearanceController* appearance = nullptr;
    rings::DiroDailyActivityReporter* dailyActivity = nullptr;
    // The journal the chats file conversations in (the root's); none: the shared one, and
    // without one filing fails.
    wellbeing::DiroJournalStore* journal = nullptr;
    Dependencies dependencies;

    // The root's controllers and callbacks, with the session controller behind its session.
    static Setup from(OrvonixOsPinephoneApp& root, std::shared_ptr<accounts::DiroAuthController> session);
  };

  explicit RealDiroHome(Setup setup);
  ~RealDiroHome() override;

  // The root changed its chill-mode flag.
  void setChillMode(bool chill) { ostrelChillMode_ = chill; }

  // Opens a supported destination id; fails with StateError "Ring Press destination "<id>"
  // has no Linux route." for any other. The favourites bar's open action.
  platform::Task<void> openRingPressDestination(std::string id);
  // Opens `page` in the route frame: as a tab when a tab host is attached, else pushed on the
  // home's navigator.
  void open(std::unique_ptr<Gtk::Widget> page, std::optional<sound::DiroOsSoundRouteSettings> soundRouteSettings = {});

  // The ways back.
  platform::Task<void> returnDashboardHome();
  void showWorkspaceHome();
  platform::Task<void> closeWorkspacePage();

  // The chat pane of a persona or service as a page (the "bible" and "zazev" chats on the dark
  // page ground), closed by closeWorkspacePage.
  void openServiceChat(const std::string& icon, const std::string& id, const std::string& title,
                       DiroServiceChatExtras extras = {});
  // Opens a web link in the computer's browser for the user `ownerUid` ("" for nobody); a
  // failure shows "The computer browser could not open this link." for 4 s, only to that user
  // and only while the home is shown. Never fails.
  platform::Task<void> openProtectedSource(std::string link, std::string ownerUid);
  // The route an assistant's page opens its cited sources through, for the user `ownerUid`:
  // this phone has no remote source browsing, so it opens no link ("Remote source browsing is
  // unavailable."; a link that is no website link fails as such first).
  accounts::OstrelSourceRoute protectedSourceRoute(std::string ownerUid) const;
  // The Bible reader's verse-reveal step: the verse as it is to be shown (the text it is given).
  platform::Task<std::string> revealBibleVerse(std::string text);

  // A snack bar: the title and " is ready for its account data adapter.".
  void showComingSoon(const std::string& title);
  // The phone app (messages: its messages view).
  void openPhone(bool messages = false);

  // Emits one OS sound event on the running engine; nothing while none runs.
  void emitOsSound(sound::DiroOsSoundEvent event);

  // What tests and the dashboard read.
  int selectedPane() const;
  void selectDestination(int pane);
  int identityReplacements() const { return identityReplacements_; }
  sound::DiroRadioController& radio() { return *radio_; }
  devices::DiroAppsController& apps() { return *apps_; }
  sound::DiroVoiceService& voice() { return *voice_; }
  // The speaker-contour filter, the OS sound runtime and the sound glow.
  DiroHomeSoundStack& soundStack() { return *soundStack_; }
  // The call whose incoming-call dialog is scheduled or shown.
  std::optional<std::string> incomingCallDialogFor() const;
  maps::DiroLocationService& locationService() { return *locationService_; }
  wellbeing::DiroGlowController& glow() { return *glow_; }
  // The per-user clients of the user signed in (none before they are built).
  const DiroHomeAssistantSet* assistantSet() const { return assistants_.get(); }
  const DiroHomeCommunity* community() const { return community_.get(); }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  // Start, view, identity, dispose (real_home.cpp).
  void start();
  void buildView();
  void replaceOnlineIdentity();
  void dispose();
  // Alive and in a window: a home taken off the screen acts on nothing that arrives late.
  bool shown() const;
  void startSoundStack();

  // Dispatch (real_home_dispatch.cpp).
  void dispatchRingPressDestination(const std::string& id);
  void openTarget(const DiroRealHomeTarget& target, const std::string& id);
  void openAccount();
  void openBible();
  DiroHomeChatSetup chatSetup();
  // The journal page opened with a conversation as its draft: true once it is filed there,
  // false when the page is closed (or goes) without it.
  platform::Task<bool> fileInJournalPage(std::string source, std::string text);

  // Calls (real_home_calls.cpp).
  static platform::Task<void> prepareForCall(platform::LifetimeTicket ticket, RealDiroHome* home);
  void handleGlobalCallState(const sound::DiroCallSnapshot& snapshot);
  void startIncomingRinging(const sound::DiroCallSnapshot& snapshot);
  void stopIncomingRinging();
  void ringAgain();
  void alert();
  platform::Task<void> showIncomingCall(sound::DiroCallSnapshot snapshot, int dialog);
  platform::Task<void> answerIncomingCall(std::weak_ptr<ui::Route> dialog);
  void closeIncomingCallDialog(bool later = false);

  Setup setup_;
  platform::Clock& clock_;
  bool ostrelChillMode_ = true;

  // Created with the state.
  std::unique_ptr<sound::DiroRadioController> radio_;
  std::shared_ptr<wellbeing::DiroGlowController> glow_;

  // Once, at start.
  std::unique_ptr<maps::DiroLocationService> locationService_;
  std::unique_ptr<devices::DiroAppsController> apps_;
  std::unique_ptr<sound::DiroPhoneService> phone_;
  std::shared_ptr<sound::DiroVoiceService> voice_;
  std::unique_ptr<sound::DiroIncomingCallSoundOwner> incomingCallSoundOwner_;
  platform::Subscription callStates_;

  // Shared with its own start-ups and release, which may outlive the home.
  std::shared_ptr<DiroHomeSoundStack> soundStack_;

  // Calls: the ringing, the last snapshot's call and stage, and the incoming-call dialog, which
  // belongs to one call.
  platform::TimerHandle incomingRingTimer_;
  std::optional<std::string> lastCallId_;
  std::optional<sound::DiroCallStage> lastCallStage_;
  struct IncomingCallDialog {
    std::string callId;
    int number = 0;
    std::weak_ptr<ui::Route> route;
  };
  std::optional<IncomingCallDialog> incomingCallDialog_;
  int incomingCallDialogs_ = 0;
  // The dashboard in the view (owned by it).
  DiroHomeDashboard* dashboard_ = nullptr;
  int identityReplacements_ = 0;
  bool anchored_ = false;
  bool leftWindow_ = false;
  bool disposed_ = false;

  // Each group of openers below opens the targets it owns and answers false for the others.

  // The assistant set and the community connection, the community openers, the assistant
  // system routes and the desktop (real_home_assistant_set.cpp, real_home_community.cpp).
  bool openCommunityTarget(const DiroRealHomeTarget& target);
  // Both sets are built after the first frame (schedulePerUserClients), or when something asks
  // for them first (connectPerUserClients builds what is missing).
  void schedulePerUserClients();
  void connectPerUserClients();
  void connectOstrel();
  void closeOstrel();
  void connectOnline();
  void closeOnline();
  // What the assistant's device settings call to change chill mode.
  std::function<void(bool)> chillModeSetter();
  void openKaeloOnline();
  void openOnlineDestination(const std::string& destination);
  void openNativeOstrelSystemRoute(const std::string& route);
  void openDesktop();
  std::unique_ptr<Gtk::Widget> desktop();
  std::unique_ptr<DiroHomeAssistantSet> assistants_;
  std::unique_ptr<DiroHomeCommunity> community_;
  // The window's lifecycle, which the Vuruza session follows.
  std::shared_ptr<ui::AppLifecycle> lifecycle_;
  // Opens the targets no supported destination id reaches, in tests.
  friend struct RealHomeCommunityTestAccess;

  // The native programs, the Boost opener, the program hub and their adapter bundles
  // (real_home_programs.cpp, real_home_program_pages.cpp, real_home_program_adapters.cpp).
  bool openProgramTarget(const DiroRealHomeTarget& target);
  friend class RealHomeProgramsAccess;
  void openNativeProgram(DiroNativeProgram program);
  void openBoostRoute(std::optional<boost::DiroNativeBoostRoute> route, bool ministry);
  std::unique_ptr<Gtk::Widget> buildNativeOsHub();
  // Built anew for every opening.
  boost::DiroNativeBoostMissionInputAdapters connectedBoostAdapters();
  programs::DiroCanonicalProfileAdapters connectedProfileAdapters();
  // The program pages the home builds itself, each given the back and home actions.
  using ProgramPageBuilder = std::function<std::unique_ptr<Gtk::Widget>(
      const Gtk::Widget& context, std::function<void()> back, std::function<void()> home)>;
  ProgramPageBuilder programBuilderOf(DiroNativeProgram program);
  std::unique_ptr<Gtk::Widget> connectedProfilePage(std::function<void()> back, std::function<void()> home);
  std::unique_ptr<Gtk::Widget> buildCalendar(std::function<void()> back);
  std::unique_ptr<Gtk::Widget> buildMail();
  std::unique_ptr<Gtk::Widget> buildMaps(std::function<void()> back, std::function<void()> home);
  std::unique_ptr<Gtk::Widget> buildDoorways(std::function<void()> back, std::function<void()> home);
  // The openers the programs share with the launchers and the suite.
  void openOstrelBoost();
  void openOstrelPaint();
  std::unique_ptr<Gtk::Widget> buildUniversity();
  void openSystemSounds();
  std::unique_ptr<Gtk::Widget> buildConnectedNews();
  std::unique_ptr<Gtk::Widget> buildRedezAzedaruzPage();

  // The app openers (real_home_openers.cpp, real_home_faith_openers.cpp).
  bool openAppTarget(const DiroRealHomeTarget& target);
  // The lite desktop's values as the home hands them, the phone and messages flags off (the
  // desktop opener's; the phone opener turns them on).
  desktop::DiroLiteDesktopOptions liteDesktopOptions() const;
  static platform::Task<void> openSound(platform::LifetimeTicket ticket, RealDiroHome* home,
                                        std::shared_ptr<DiroHomeSoundStack> stack);
  void openWalmart();
  void openZuVaderezuz();
  // A link opener for the pages of `ownerUid` that does nothing once the home is gone.
  std::function<platform::Task<void>(std::string link)> linkOpenerFor(std::string ownerUid);
  // "section: <name>"; sacraments for none (or a name that is no section).
  std::unique_ptr<Gtk::Widget> buildChurch(const std::string& argument) const;
  std::unique_ptr<Gtk::Widget> buildAlephReader() const;
  void openThroneRoom();
  void openDizododavLibrary();
  // Opens the living chat of "kaelo", "god" or "word" with `initialDraft`; nothing for others.
  void openDizododavZarezeDudo(const std::string& personaId, const std::string& initialDraft);
  // The local corpus's selection for a question, asked of the local context of the user signed
  // in when it is asked ("Divizivir UL is unavailable." without one, or once the home is gone).
  std::function<platform::Task<platform::OrderedJson>(std::string question)> dizododavSelector(bool conqueror);
  // The study-time tracker the Divizivir handed up last (none before).
  std::shared_ptr<study::DizododavProgress> dizododavProgress_;

  // The plain pages of the fixed ids and of the game family, and the openers of fitness,
  // VeriVude, rewards, the inventory and the verse memory (real_home_pages.cpp); none for a
  // target that is not one of them.
  bool openPlainAppTarget(const DiroRealHomeTarget& target);
  std::unique_ptr<Gtk::Widget> buildPage(const DiroRealHomeTarget& target);
  // The inventory view, keyed by the user it shows.
  std::unique_ptr<Gtk::Widget> buildInventory();
  // The verse-memory screen over the store of the user signed in now ("signed-out" for nobody).
  std::unique_ptr<Gtk::Widget> buildVerseMemory();
  void openVeriVude();
  void openRewards();

  // The assistant tool openers: shop, lessons, jobs, Vuruza (real_home_tool_openers.cpp) and
  // Riduzoviv with the report job the home keeps across openings (real_home_riduzoviv.cpp).
  bool openToolTarget(const DiroRealHomeTarget& target);
  void openOstrelShop(shopping::OstrelShopTab tab);
  void openOstrelTube(std::optional<std::string> initialQuery);
  std::unique_ptr<Gtk::Widget> buildJobs();
  // True while `owner` is not empty and still signed in.
  std::function<bool()> jobsOwnerProbe(const std::string& owner) const;
  // Opens a Jobs page's link for `owner`; fails with "Account changed." for anyone else.
  std::function<platform::Task<void>(std::string address)> jobsLinkOpener(const std::string& owner);
  platform::Task<void> openVuruza();
  // A report job with the store of the user it runs for.
  struct KeptReportJob {
    std::shared_ptr<coordinator::RiduzovivJob> job;
    std::shared_ptr<coordinator::RiduzovivStore> store;
  };
  void openRiduzoviv();
  KeptReportJob buildRiduzovivJob(const std::string& uid);
  void showRiduzoviv(const KeptReportJob& kept);
  void openRiduzovivApp(const std::string& appId);
  // A notice of the tool openers ("Sign in to open Vuruza." and the like), for 4 s.
  void showToolNotice(const std::string& text);
  // True while the home is alive and shown: what a callback handed to a page checks first.
  std::function<bool()> mountedProbe();
  void closeReportJob();
  // At most one report job, for one user; closed first when the home goes.
  std::optional<KeptReportJob> reportJob_;
  // The sleep lock a report holds while it runs; none: the job's own (systemd-inhibit).
  coordinator::RiduzovivKeepAliveAcquirer riduzovivKeepAlive_;
  // Reaches the openers and the kept job in tests.
  friend class RealHomeToolOpenersProbe;

  // The temple suite (real_home_temple_suite.cpp, simple_suite_page.h): the catalogue in its
  // order, opened as "/temple"; a target's argument "category: <name>" shows that section only.
  void openTempleSuite(std::optional<std::string> category = std::nullopt);
  void openTempleTarget(const DiroRealHomeTarget& target);
  std::vector<SuiteSection> templeCatalogue();
  SuiteSection rewardsSection();
  // Opens the destination a suite entry names through the group that owns it.
  std::function<void()> suiteOpens(DiroRealHomeTarget target, std::string title);
  void openSuiteBible();
  // A suite entry that is a website: the computer's browser opens `address`; when it cannot,
  // a snack bar says so ("The computer browser could not open this link.", as for every link).
  platform::Task<void> openSuiteWebsite(std::string address);
  // A suite entry that has nothing to open on this device says so in a snack bar
  // ("<name> is not available on this device yet.") instead of doing nothing.
  void tellSuiteEntryUnavailable(const std::string& name);
  // How the home opens a website in the computer's browser: the opener its setup gives, else the
  // dashboard's own.
  std::function<platform::Task<void>(std::string)> linkOpener() const;

  std::unique_ptr<Gtk::Widget> view_;
  // Ends first in the destructor: late steps find the home gone.
  platform::Lifetime lifetime_;
};

}  // namespace diro::shell
