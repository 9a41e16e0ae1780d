#include <diro/shell/real_home.h>

#include <diro/accounts/pages/account_route_guard.h>
#include <diro/dashboard/rgb_ultra_frame.h>
#include <diro/shell/orvonix_os_pinephone_app.h>
#include <diro/shell/home_dashboard.h>
#include <diro/shell/real_home_destinations.h>
#include <diro/shell/ring_press_catalog.h>
#include <diro/sound/offline_calling_client.h>
#include <diro/sound/phone_service.h>
#include <diro/sound/radio_station.h>
#include <diro/devices/native_library_location.h>
#include <diro/ui/keys.h>
#include <diro/ui/scheduling.h>
#include <diro/wellbeing/glow_lights.h>
#include <diro/wellbeing/linux_glow_audio.h>

#include <cstdlib>

namespace diro::shell {

namespace {

platform::Task<sound::DiroRadioStation> loadStation(sound::DiroRadioStationApi api) { co_return co_await api.load(); }

// The station is a document and a function of the session's project, reached through the
// session's own clients as its other requests are.
std::unique_ptr<sound::DiroRadioController> radioFor(const std::shared_ptr<accounts::DiroAuthController>& session) {
  sound::DiroRadioControllerOptions options;
  if (session) {
    sound::DiroRadioStationApi api(sound::diroRadioStationRequest(session->httpClientFactory()), nullptr,
                                   sound::DiroRadioStationAddresses::of(session->configuration()));
    options.loadStation = [api] { return loadStation(api); };
  }
  return std::make_unique<sound::DiroRadioController>(std::move(options));
}

}  // namespace

RealDiroHome::Setup RealDiroHome::Setup::from(OrvonixOsPinephoneApp& root,
                                              std::shared_ptr<accounts::DiroAuthController> session) {
  Setup setup;
  setup.chillMode = root.chillMode();
  setup.caffeinate = &root.caffeinateController();
  setup.deviceController = &root.deviceController();
  setup.session = std::move(session);
  setup.shellSession = root.sharedSession();
  setup.onChillModeChanged = [&root](bool chill) { root.setChillMode(chill); };
  setup.onSoundGlow = [&root](std::shared_ptr<sound::DiroSoundGlowController> glow) { root.setSoundGlow(std::move(glow)); };
  setup.onOsSoundRuntime = [&root](sound::DiroOsSoundRuntimeStartResult result) {
    root.handleOsSoundRuntimeChanged(std::move(result));
  };
  setup.textSize = &root.textSizeController();
  setup.appearance = &root.appearanceController();
  setup.dailyActivity = &root.dailyActivity();
  setup.journal = root.journal();
  return setup;
}

// The state: the radio and the light show come first; the rest is the start step.
RealDiroHome::RealDiroHome(Setup setup)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      setup_(std::move(setup)),
      clock_(setup_.dependencies.clock ? *setup_.dependencies.clock : platform::systemClock()),
      radio_(radioFor(setup_.session)),
      glow_(setup_.dependencies.glow ? setup_.dependencies.glow : std::make_shared<wellbeing::DiroGlowController>(
                                            std::make_shared<wellbeing::DiroLinuxGlowAudio>(),
                                            std::make_shared<wellbeing::DiroLinuxGlowLights>())) {
  ui::setKey(*this, "diro-real-home");
  start();
  buildView();
}

RealDiroHome::~RealDiroHome() {
  lifetime_.end();
  dispose();
}

bool RealDiroHome::shown() const { return !lifetime_.ended() && !leftWindow_; }

// Once in a window, a home taken out of it is gone for good (its widget may go a step later).
void RealDiroHome::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  const bool anchored = gtk_widget_is_toplevel(gtk_widget_get_toplevel(GTK_WIDGET(gobj())));
  if (anchored) {
    anchored_ = true;
  } else if (anchored_) {
    leftWindow_ = true;
  }
}

// In this order; nothing here waits.
void RealDiroHome::start() {
  ostrelChillMode_ = setup_.chillMode;
  locationService_ = std::make_unique<maps::DiroLocationService>(setup_.dependencies.location);
  locationService_->setPermission(maps::DiroLocationService::kMissionsClient);
  locationService_->setPermission(maps::DiroLocationService::kMapsClient);
  auto linuxApps = setup_.dependencies.linuxApps ? setup_.dependencies.linuxApps
                                                 : std::make_shared<devices::DiroLinuxAppsService>();
  apps_ = std::make_unique<devices::DiroAppsController>(std::move(linuxApps));

  // The phone line, its ringing and the home's reactions to it.
  phone_ = std::make_unique<sound::DiroPhoneService>(setup_.session);
  std::shared_ptr<sound::DiroCallingClient> client = setup_.dependencies.callingClient;
  if (!client) client = std::make_shared<sound::DiroOfflineCallingClient>();
  voice_ = sound::DiroVoiceService::create(sound::DiroVoiceServiceSetup{
      .clientToken = [phone = phone_.get()] { return phone->getClientToken(); },
      .prepareForCall = [this, ticket = lifetime_.ticket()] { return prepareForCall(ticket, this); },
      .client = std::move(client),
      .dependencies = {.clock = &clock_, .run = setup_.dependencies.callAudio}});
  incomingCallSoundOwner_ = std::make_unique<sound::DiroIncomingCallSoundOwner>(
      [this](const sound::DiroCallSnapshot& snapshot) { startIncomingRinging(snapshot); },
      [this] { stopIncomingRinging(); });
  callStates_ = voice_->listen([this](const sound::DiroCallSnapshot& snapshot) { handleGlobalCallState(snapshot); });

  startSoundStack();
  schedulePerUserClients();
}

// The filter, the OS sound runtime over it and the sound glow, started (and the glow handed to
// the root) once the first frame is shown.
void RealDiroHome::startSoundStack() {
  const Dependencies& given = setup_.dependencies;
  DiroHomeSoundStack::Setup sound;
  sound.callBusy = [voice = std::weak_ptr<sound::DiroVoiceService>(voice_)] {
    auto service = voice.lock();
    return service && service->current().isBusy();
  };
  sound.homeShown = [this, ticket = lifetime_.ticket()] { return ticket.holds() && shown(); };
  sound.onOsSoundRuntime = setup_.onOsSoundRuntime;
  if (given.homeDirectory) {
    sound.home = given.homeDirectory();
  } else if (const char* home = std::getenv("HOME")) {
    sound.home = std::string(home);
  }
  if (given.libraryDirectory) {
    sound.libraryDirectory = given.libraryDirectory;
  } else {
    try {
      sound.libraryDirectory = devices::nativeLibraryDirectory();
    } catch (const std::exception&) {
      // No resolved program path: no plug-in, so no filter.
    }
  }
  sound.soundService = given.soundService;
  if (!sound.soundService.clock) sound.soundService.clock = &clock_;
  sound.bootstrap = given.osSoundBootstrap;
  sound.givenRuntime = given.osSoundRuntime;
  sound.glowInput = given.soundGlowInput;
  soundStack_ = DiroHomeSoundStack::create(std::move(sound));
  // The first frame needs none of it: the stack starts once that frame is shown, and its glow
  // goes to the root.
  lifetime_.spawn([](RealDiroHome* home, platform::LifetimeTicket ticket) -> platform::Task<void> {
    {
      ui::NextFrame frame(*home);
      co_await frame;
    }
    ticket.check();
    if (!home->shown()) co_return;
    home->soundStack_->start();
    if (home->setup_.onSoundGlow) home->setup_.onSoundGlow(home->soundStack_->soundGlow());
  }(this, lifetime_.ticket()), "Sound stack start");
}

// The light frame around the account route guard around the dashboard.
void RealDiroHome::buildView() {
  std::vector<page_services::DiroRingPressDestination> catalogue = DiroRingPressCatalog::destinations();
  auto dashboard = std::make_unique<DiroHomeDashboard>(DiroHomeDashboard::Options{
      .chat = chatSetup(),
      .catalogue = std::move(catalogue),
      .supported = [](const std::string& id) { return id != "home" && diroRealHomeSupportsRingDestination(id); },
      .openDestination = [this](std::string id) { return openRingPressDestination(std::move(id)); },
      .openTempleSuite = [this] { openTempleSuite(); },
      .openAccount = [this] { openAccount(); },
      .openBible = [this] { openBible(); },
      .emitSound = [this](sound::DiroOsSoundEvent event) { emitOsSound(event); }});
  dashboard_ = dashboard.get();
  auto guard = std::make_unique<accounts::DiroAccountRouteGuard>(
      setup_.session, [session = setup_.session] { return session->uid(); }, [this] { replaceOnlineIdentity(); },
      std::move(dashboard));
  auto frame = std::make_unique<dashboard::DiroRgbUltraFrame>(
      dashboard::DiroRgbUltraFrame::Options{.controller = glow_.get(), .circleSize = kLightCircleSize},
      *Gtk::manage(guard.release()));
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  view_ = std::move(frame);
  show_all_children();
}

// What every chat pane the home opens is given: the session, the speech front end of the
// voice typing, the account page for a sign-in.
DiroHomeChatSetup RealDiroHome::chatSetup() {
  std::shared_ptr<DiroShellSession> shellSession = setup_.shellSession;
  if (!shellSession && setup_.session) shellSession = std::make_shared<DiroAuthControllerSession>(setup_.session);
  DiroHomeChatSetup chat{
      .account = shellSession ? chatPaneAccountOf(std::move(shellSession)) : DiroChatPaneState::Account::of(setup_.session),
      .userLabel = [session = setup_.session] { return session ? session->username().value_or("") : std::string(); },
      .speech = setup_.dependencies.speech ? setup_.dependencies.speech : correction::DiroSpeechFrontEnd::shared(),
      .onOpenCommunity = [this] { openKaeloOnline(); },
      .onConnectAccount = [this] { openAccount(); }};
  // Conversations go into the journal directly while it is open, else through its page.
  wellbeing::DiroJournalStore* journal = setup_.journal ? setup_.journal : wellbeing::DiroJournalStore::maybeShared();
  if (journal) {
    chat.services.journalLocked = [journal] { return !journal->refreshUnlockState(); };
    chat.services.saveConversation = [journal](std::string source, std::string text) {
      return journal->saveConversation(std::move(source), std::move(text));
    };
    chat.services.fileDraftInJournal = [this](std::string source, std::string text) {
      return fileInJournalPage(std::move(source), std::move(text));
    };
  }
  return chat;
}

// A change of user: the per-user sets are closed and connected again, with nothing waiting in
// between; the shared services stay.
void RealDiroHome::replaceOnlineIdentity() {
  ++identityReplacements_;
  if (disposed_) return;
  closeOstrel();
  assistants_.reset();
  connectOstrel();
  closeOnline();
  community_.reset();
  connectOnline();
}

void RealDiroHome::selectDestination(int pane) {
  if (pane < 0 || pane > 2 || pane == selectedPane()) return;
  dashboard_->select(pane);
}

int RealDiroHome::selectedPane() const { return dashboard_ ? dashboard_->selected() : 0; }

// The fixed order: the kept report job, light show, sound stack, ringing and calls, installed
// apps, radio, the community and the assistant set, location.
void RealDiroHome::dispose() {
  if (disposed_) return;
  closeReportJob();
  disposed_ = true;
  glow_->setEnabled(false);
  if (soundStack_) soundStack_->dispose();
  closeIncomingCallDialog(true);
  if (incomingCallSoundOwner_) incomingCallSoundOwner_->dispose();
  callStates_.cancel();
  if (voice_) voice_->dispose();
  if (apps_) apps_->dispose();
  radio_->dispose();
  closeOnline();
  closeOstrel();
  if (locationService_) locationService_->dispose();
}

}  // namespace diro::shell
