/*
 * Turns target names into pages in two ways: openPlainAppTarget opens the page itself and reports
 * whether it knew the name, while buildPage returns the widget, or null if it could make none.
 * Options come from the target's argument in the form "label: value", with a default where the
 * label is missing. Some pages borrow the home's radio, clock or session by reference or plain
 * pointer, so those must outlast the page. The callbacks of the VeriVude and rewards pages that
 * come back into the home check a lifetime ticket first.
 */
#include <diro/shell/real_home.h>

#include <diro/accounts/online/online_adapter.h>
#include <diro/bible/pages/lite_bible.h>
#include <diro/bible/pages/living_bible_page.h>
#include <diro/church/pages/lite_altar.h>
#include <diro/church/pages/lite_meditate.h>
#include <diro/codex/pages/codex_screen.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/desktop/pages/native_apps_screen.h>
#include <diro/desktop/pages/throne_room.h>
#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/devices/pages/diro_calculator_page.h>
#include <diro/devices/pages/diro_camera_pages.h>
#include <diro/devices/pages/diro_flashlight_page.h>
#include <diro/devices/pages/diro_terminal_screen.h>
#include <diro/files/orbs/file_orbs_screen.h>
#include <diro/files/pages/file_manager_screen.h>
#include <diro/games/catalog/games_catalog.h>
#include <diro/games/game_kind.h>
#include <diro/games/pages/seven_game_page.h>
#include <diro/media/pages/native_media_player_screen.h>
#include <diro/media/pages/youtube_screen.h>
#include <diro/media/youtube_search.h>
#include <diro/platform/errors.h>
#include <diro/messenger/pages/inbox_page.h>
#include <diro/rings/pages/connected_rewards_page.h>
#include <diro/rings/pages/daza_ra_page.h>
#include <diro/rings/pages/store_page.h>
#include <diro/shell/home_inventory_view.h>
#include <diro/shell/home_verse_memory.h>
#include <diro/shell/placeholder_home.h>
#include <diro/university/dorod3o/diro_science_center_page.h>
#include <diro/wellbeing/pages/glow_page.h>
#include <diro/sound/radio_screen.h>
#include <diro/sound/voice_recorder_page.h>
#include <diro/sound/voice_recordings.h>
#include <diro/university/zuvo_audio_player.h>
#include <diro/wellbeing/pages/fitness_page.h>
#include <diro/wellbeing/pages/verivude_page.h>
#include <diro/wellbeing/verivude_library.h>

namespace diro::shell {

namespace {

// The text after "<label>: " in a target's argument, or none.
std::optional<std::string> argumentValue(const DiroRealHomeTarget& target, std::string_view label) {
  // The label must open the argument, and everything after it is the value, so one argument
  // carries one value. With the label "title", "title: Lamp" gives "Lamp". A bare "title: " gives
  // an empty string rather than none, so a caller's default does not apply to it.
  const std::string prefix = std::string(label) + ": ";
  if (!target.argument.starts_with(prefix)) return std::nullopt;
  return target.argument.substr(prefix.size());
}

// A page inside the theme variant of a named area of the shell. The page is owned here, not
// by GTK: it leaves the theme before it goes, as the pages expect of their owner.
class AreaPage : public dashboard::DiroDreamAreaTheme {
 public:
  AreaPage(std::string areaId, std::unique_ptr<Gtk::Widget> page)
      : dashboard::DiroDreamAreaTheme(std::move(areaId)), page_(std::move(page)) {
    // The theme receives only a reference, so ownership stays with `page_`.
    add(*page_);
    page_->show();
  }
  // A destructor's body runs before its members are destroyed, and the base goes last. The page is
  // therefore detached first, then destroyed, while the theme around it still exists.
  ~AreaPage() override { remove(); }

 private:
  std::unique_ptr<Gtk::Widget> page_;
};

// The caller owns the wrapper, and through it the page.
std::unique_ptr<Gtk::Widget> inArea(const std::string& areaId, std::unique_ptr<Gtk::Widget> page) {
  return std::make_unique<AreaPage>(areaId, std::move(page));
}

// The user id now, or `signedOut` when nobody is signed in.
std::string scopeOf(const accounts::DiroAuthController& session, const std::string& signedOut) {
  const std::optional<std::string> uid = session.uid();
  // An empty uid counts as signed out too, which a plain value_or would miss: a uid of "" with the
  // fallback "signed-out" gives "signed-out".
  return uid && !uid->empty() ? *uid : signedOut;
}

// The personal stats of the community binding of the user signed in when the page asks; the
// binding is held only while the load runs.
platform::Task<platform::Json> personalStatsOf(std::shared_ptr<accounts::DiroOnlineAdapter> binding) {
  // Null stands for a home that has gone as well as for one without a community connection. Both
  // reach the page as the same unavailable error.
  if (!binding) throw StateError(rings::pages::DiroConnectedRewardsPage::kUnavailable);
  platform::Task<platform::Json> loading = binding->loadPersonalStats();
  co_return co_await std::move(loading);
}

}  // namespace

// A name counts only together with its kind: "_openFitness" on a page target is not recognised.
// False means nothing was opened and the target is left to the caller.
bool RealDiroHome::openPlainAppTarget(const DiroRealHomeTarget& target) {
  using Kind = DiroRealHomeTarget::Kind;
  if (target.kind == Kind::opener) {
    if (target.name == "_openFitness") {
      open(std::make_unique<wellbeing::DiroFitnessPage>(clock_));
      return true;
    }
    if (target.name == "_openVeriVude") {
      openVeriVude();
      return true;
    }
    if (target.name == "_openRewards") {
      openRewards();
      return true;
    }
    return false;
  }
  if (target.kind != Kind::page) return false;
  if (target.name == "_buildInventory") {
    open(buildInventory());
    return true;
  }
  if (target.name == "RememberThatVerseScreen") {
    open(buildVerseMemory());
    return true;
  }
  return false;
}

// Serves the inventory target and also the rewards page's callbacks, so each opening gets a view
// of its own.
std::unique_ptr<Gtk::Widget> RealDiroHome::buildInventory() {
  return std::make_unique<DiroHomeInventoryView>(setup_.session);
}

std::unique_ptr<Gtk::Widget> RealDiroHome::buildVerseMemory() {
  // The scope is fixed here for the life of the screen. It names whose progress is shown and also
  // selects how claims are sent.
  const std::string scope = scopeOf(*setup_.session, "signed-out");
  // The claims go to the account the screen's progress belongs to: a user signed in when it
  // opened is its owner, and a claim after another sign-in fails instead of paying the other.
  DiroCallableCall call;
  // The fallback text doubles as the signed-out mark, so it must stay the same as the one passed
  // to scopeOf above.
  if (scope == "signed-out") {
    // With no owner at opening there is no uid to hold the claim to, so it goes through the
    // session's general call.
    call = [session = setup_.session](std::string name, platform::Json data) {
      return session->callAuthenticated(std::move(name), std::move(data));
    };
  } else {
    // The uid from the opening is copied into the call and sent with every claim, so the session
    // can tell a different user from the owner.
    call = [session = setup_.session, scope](std::string name, platform::Json data) {
      return session->callAuthenticatedForUid(scope, std::move(name), std::move(data));
    };
  }
  // The screen claims through one function and need not know which of the two calls is behind it.
  // The lambda holds its own copy, since `call` ends with this method.
  return std::make_unique<DiroHomeVerseMemoryScreen>(
      scope, [call](bible::RememberedVerse verse, bible::VerseMemoryLevel level, int repetitions) {
        return claimRememberThatVerseReward(call, std::move(verse), level, repetitions);
      });
}

void RealDiroHome::openVeriVude() {
  auto library = wellbeing::DiroVeriVudeLibrary::create(setup_.session);
  // The library fills the basic setup, and the home's own links are added afterwards. All of them
  // must be in place before the setup is moved into the page at the end.
  wellbeing::DiroVeriVudePageSetup page =
      wellbeing::DiroVeriVudePageSetup::forLibrary(library, wellbeing::DiroVeriVudeSettings::defaultCreatorName());
  page.openDara = [this, ticket = lifetime_.ticket()] {
    // Both `open` and the session are reached through `this`, so a lapsed ticket has to stop the
    // callback before either is used.
    if (!ticket.holds()) return;
    open(std::make_unique<files::orbs::DiroFileOrbsScreen>(files::orbs::DiroFileOrbsInputs{.auth = setup_.session}));
  };
  // A plain pointer: the page's setup does not own the session through this field.
  page.auth = setup_.session.get();
  page.audioPlayerFactory = university::zuvoDefaultAudioPlayerFactory();
  page.startRadio = media::diroStartRadioStream;
  open(std::make_unique<wellbeing::DiroVeriVudePage>(std::move(page)));
}

void RealDiroHome::openRewards() {
  // A home made without a root has no daily activity reporter to show.
  if (!setup_.dailyActivity) {
    // The return below matters: the real page needs a reference to the reporter, and there is none
    // to dereference here.
    open(buildPlaceholderPage("_openRewards", "Rewards"));
    return;
  }
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // One function fills both the inventory and the altar slot, so the two actions lead to the same
  // page. Each copy carries its own ticket.
  auto inventory = [this, ticket] {
    if (ticket.holds()) open(buildInventory());
  };
  rings::pages::DiroRewardsPageActions actions{
      .openStore =
          [this, ticket] {
            if (ticket.holds()) open(std::make_unique<rings::pages::DiroStorePage>(setup_.session));
          },
      .openInventory = inventory,
      .openAltar = inventory,
  };
  // The binding is read when the page loads: the community connection follows the user.
  auto loadStats = [this, ticket] {
    // The ticket is tested before `community_` is read. The binding is passed on as a shared
    // pointer, which keeps it alive while the stats load even if the connection is replaced
    // meanwhile.
    return personalStatsOf(ticket.holds() && community_ ? community_->binding : nullptr);
  };
  open(std::make_unique<rings::pages::DiroConnectedRewardsPage>(loadStats, *setup_.dailyActivity, std::move(actions)));
}

// Null is returned for an unknown name and also for a known one whose needs are not met: the inbox
// without a collaboration service, or a seven-game page without a valid kind. Callers must be
// ready for it.
std::unique_ptr<Gtk::Widget> RealDiroHome::buildPage(const DiroRealHomeTarget& target) {
  const std::string& name = target.name;
  // This is a reference, but a lambda that captures `session` copies the shared pointer. Such
  // callbacks keep the session alive themselves and do not reach back into the home for it.
  const std::shared_ptr<accounts::DiroAuthController>& session = setup_.session;
  if (name == "DiroLiteThreeGames") return std::make_unique<games::DiroLiteThreeGames>(session);
  if (name == "DiroVoiceRecorderPage") {
    // The folder is given as a function, so it is looked up when the recorder asks and not while
    // the page is built.
    return std::make_unique<sound::DiroVoiceRecorderPage>(
        sound::DiroVoiceRecorderPage::Options{.directory = [] { return sound::diroVoiceRecordingsDirectory(); }});
  }
  if (name == "LivingBiblePage") return std::make_unique<bible::LivingBiblePage>();
  if (name == "DiroCodexScreen") {
    // Here a signed-out user is an empty string, and the id is worked out again at each call, so
    // the screen can follow a change of user.
    auto screen = std::make_unique<codex::DiroCodexScreen>(
        [session] { return scopeOf(*session, ""); }, session,
        codex::DiroCodexScreenDependencies{.library = setup_.dependencies.codexLibrary});
    // "area: bible-prayer" would place the screen in that area; an argument without the label
    // leaves it in "codex-university".
    return inArea(argumentValue(target, "area").value_or("codex-university"), std::move(screen));
  }
  if (name == "DiroLiteMeditate") {
    auto meditate = std::make_unique<church::DiroLiteMeditate>(
        church::DiroLiteMeditate::Options{.mode = church::DiroLiteMeditationMode::regular});
    return inArea(argumentValue(target, "area").value_or("bible-prayer"), std::move(meditate));
  }
  if (name == "DiroLiteBible") {
    return std::make_unique<bible::DiroLiteBible>([this](std::string text) { return revealBibleVerse(std::move(text)); });
  }
  if (name == "DiroLiteAltar") return std::make_unique<church::DiroLiteAltar>();
  if (name == "DiroLitePeaks") return std::make_unique<desktop::DiroLitePeaks>();
  // The screen works on the home's own radio rather than a new one, so the radio must exist before
  // this page is built and stay until it is gone.
  if (name == "DiroRadioScreen") return std::make_unique<sound::DiroRadioScreen>(*radio_);
  if (name == "DiroStorePage") return std::make_unique<rings::pages::DiroStorePage>(session);
  if (name == "DiroFlashlightPage") {
    return std::make_unique<devices::DiroFlashlightPage>(argumentValue(target, "title").value_or("Flashlight"));
  }
  if (name == "DiroOstrelSnapPage") return std::make_unique<devices::DiroOstrelSnapPage>();
  if (name == "DiroVideoPage") return std::make_unique<devices::DiroVideoPage>();
  // The loaders' defaults are the removable mounts, the directory listing and the Downloads
  // folder of the user's home.
  if (name == "DiroFileManagerScreen") return std::make_unique<files::DiroFileManagerScreen>(session.get());
  if (name == "DiroFileOrbsScreen") {
    return std::make_unique<files::orbs::DiroFileOrbsScreen>(files::orbs::DiroFileOrbsInputs{.auth = session});
  }
  if (name == "DiroNativeAppsScreen") return std::make_unique<desktop::DiroNativeAppsScreen>(session.get());
  if (name == "DiroCalculatorPage") return std::make_unique<devices::DiroCalculatorPage>();
  if (name == "DiroTerminalScreen") return std::make_unique<devices::DiroTerminalScreen>();
  if (name == "DiroNativeMediaPlayerScreen") {
    return std::make_unique<media::DiroNativeMediaPlayerScreen>(
        devices::DiroMethodChannelNativeAppsBridge::instance(),
        media::DiroNativeMediaPlayerOptions{.auth = session.get(),
                                            .startRadioStream = media::diroStartRadioStream,
                                            .title = argumentValue(target, "title").value_or("DIRO Media Player"),
                                            .createAudioPlayer = university::zuvoDefaultAudioPlayerFactory()});
  }
  if (name == "DiroYoutubeScreen") {
    // The search reaches the server only through this function, which sends each request as the
    // signed-in user.
    return std::make_unique<media::DiroYoutubeScreen>(
        media::DiroYoutubeSearch([session](std::string function, platform::Json data) {
          return session->callAuthenticated(std::move(function), std::move(data));
        }));
  }
  // The temple suite's own entries.
  if (name == "DiroScienceCenterPage") return std::make_unique<university::DiroScienceCenterPage>(session);
  // The services are part of the condition, so without them the name matches no later branch and
  // the method ends with null.
  if (name == "DiroSocialInboxPage" && community_ && community_->collaboration) {
    return std::make_unique<messenger::DiroSocialInboxPage>(community_->collaboration, clock_);
  }
  if (name == "DiroDazaRaPage") {
    // The page gets the user id as it was at opening, empty when signed out, and a function that
    // gives the present one.
    return std::make_unique<rings::pages::DiroDazaRaPage>(
        scopeOf(*session, ""), [session] { return session->uid(); }, *session, session);
  }
  // Unlike the page above, a signed-out user gets a named scope here instead of an empty one.
  if (name == "DiroGlowPage") return std::make_unique<wellbeing::DiroGlowPage>(scopeOf(*session, "signed-out"), *glow_);
  if (name == "SevenGamePage") {
    const std::optional<std::string> kindName = argumentValue(target, "kind");
    // A missing label and a name that gives no game kind both leave this empty, and the method
    // then falls through to null instead of opening some default game.
    const std::optional<games::GameKind> kind = kindName ? games::gameKindNamed(*kindName) : std::nullopt;
    // The games' steps and delays run on the home's clock, as its services' timers do.
    if (kind) return std::make_unique<games::SevenGamePage>(*kind, games::SevenGamePageDependencies{.clock = &clock_});
  }
  return nullptr;
}

}  // namespace diro::shell
