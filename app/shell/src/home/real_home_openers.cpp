/*
 * Opens the home's app pages by target name: openAppTarget compares the name with a fixed chain,
 * calls the matching opener and tells its caller whether one matched. The openers assemble a page
 * from the session, the sound stack or the desktop options and hand its ownership to `open`. Work
 * that may outlast the home, such as the wait for the sound filter or a link followed from the
 * finance page, carries a lifetime ticket that is checked before the home is touched. With nobody
 * signed in, the shopping and finance pages get fixed local names instead of a user id.
 */
#include <diro/shell/real_home.h>

#include <diro/shell/product_version.h>

#include <diro/desktop/pages/lite_desktop.h>
#include <diro/finance/pages/finance_page.h>
#include <diro/finance/zu_vaderezuz_account.h>
#include <diro/shopping/pages/walmart_page.h>
#include <diro/sound/sound_settings.h>


namespace diro::shell {

namespace {

// The shopping page's starting scope and the scope it asks for later both fall back to this text,
// so they agree while nobody is signed in.
constexpr const char* kSignedOutScope = "signed-out-local";
constexpr const char* kLocalFinanceAccount = "freeware-local";

// The filter the settings page applies: the stack's while it is there; once the home let it go
// the page's choices fail as the stack's own do.
platform::Task<void> applySoundFilter(std::weak_ptr<DiroHomeSoundStack> weak, int frequency, int contour) {
  // The lock is held until `apply` has finished, so the stack cannot be destroyed in the middle of
  // the wait.
  std::shared_ptr<DiroHomeSoundStack> stack = weak.lock();
  if (!stack) throw StateError(DiroHomeSoundStack::kFiltersUnavailable);
  co_await stack->apply(frequency, contour);
}

platform::Task<void> openLinkWhileHome(platform::LifetimeTicket ticket, RealDiroHome* home, std::string link,
                                       std::string ownerUid) {
  // `home` is a plain pointer and may dangle once the ticket has lapsed, so the ticket is tested
  // first. A link followed after that ends quietly, with no error.
  if (!ticket.holds()) co_return;
  co_await home->openProtectedSource(std::move(link), std::move(ownerUid));
}

}  // namespace

// Only the phone and church targets read the argument. A false result means that nothing was
// opened and the caller may deal with the target itself.
bool RealDiroHome::openAppTarget(const DiroRealHomeTarget& target) {
  const std::string& name = target.name;
  if (name == "_openPhone") {
    // Only this exact text opens the messages; an empty argument or "messages: false" opens the
    // calls.
    openPhone(target.argument == "messages: true");
  } else if (name == "_openSound") {
    // openSound has to wait while this method does not, so it runs as a task of the home's
    // lifetime. True is returned once the task is handed over, possibly before the settings
    // appear.
    lifetime_.spawn(openSound(lifetime_.ticket(), this, soundStack_), "Opening the sound settings");
  } else if (name == "_openZidireDare") {
    openServiceChat("restaurant_menu", "chef", "Zidire Dare");
  } else if (name == "_openWalmart") {
    openWalmart();
  } else if (name == "_openZuVaderezuz") {
    openZuVaderezuz();
  } else if (name == "_buildChurch") {
    open(buildChurch(target.argument));
  } else if (name == "_buildAlephReader") {
    open(buildAlephReader());
  } else if (name == "_openThroneRoom") {
    openThroneRoom();
  } else if (name == "_openDizododavLibrary") {
    openDizododavLibrary();
  } else {
    return false;
  }
  return true;
}

// Gives the values as they are at the call; openPhone starts from them and changes just the two
// mode flags. The clock is passed by address, so it has to outlive the desktop.
desktop::DiroLiteDesktopOptions RealDiroHome::liteDesktopOptions() const {
  return desktop::DiroLiteDesktopOptions{.platform = kPlatformLabel,
                                         .nativeLinux = true,
                                         .bridgeLabel = kBridgeLabel,
                                         .efficiencyMode = ostrelChillMode_,
                                         .onEfficiencyModeChanged = setup_.onChillModeChanged,
                                         .versionLine = diroProductVersionLine(),
                                         .phoneMode = false,
                                         .messagesMode = false,
                                         .auth = setup_.session,
                                         .voice = voice_,
                                         .clock = &clock_};
}

// The desktop opened as the phone: on calls (or messages), its back controls leave it.
void RealDiroHome::openPhone(bool messages) {
  desktop::DiroLiteDesktopOptions options = liteDesktopOptions();
  options.phoneMode = true;
  options.messagesMode = messages;
  open(std::make_unique<desktop::DiroLiteDesktop>(std::move(options)));
}

// The settings wait for the filter's start; a home that went (or was disposed) meanwhile opens
// nothing.
platform::Task<void> RealDiroHome::openSound(platform::LifetimeTicket ticket, RealDiroHome* home,
                                             std::shared_ptr<DiroHomeSoundStack> stack) {
  co_await stack->soundReady();
  // The ticket comes first because the other two checks read the home through a plain pointer.
  // Nothing of the home is touched between the wait and this line.
  if (!ticket.holds() || !home->shown() || home->disposed_) co_return;
  const std::array<int, 2> filter = stack->lastSoundFilter();
  // The page's callback gets a weak pointer, so settings left open do not keep the sound stack
  // running after the home has let it go.
  std::weak_ptr<DiroHomeSoundStack> weak = stack;
  home->open(std::make_unique<sound::DiroSoundSettings>(
                 [weak](int frequency, int contour) { return applySoundFilter(weak, frequency, contour); }, filter[0],
                 filter[1]),
             sound::DiroOsSoundRouteSettings{.name = "/settings/sound-filters", .silent = true});
}

// Local mode: the home makes no merchant session.
void RealDiroHome::openWalmart() {
  std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  // This is the scope at opening. The function passed beside it looks the user up again at each
  // call, so a change of account shows as a different value.
  const std::string scope = session->uid().value_or(kSignedOutScope);
  std::weak_ptr<accounts::DiroAuthController> weak = session;
  open(std::make_unique<shopping::DiroWalmartPage>(
      scope,
      [weak] {
        std::shared_ptr<accounts::DiroAuthController> now = weak.lock();
        return now ? now->uid().value_or(kSignedOutScope) : std::string(kSignedOutScope);
      },
      *session, nullptr));
}

// Signed out, the finance page keeps its portfolio for the local account.
void RealDiroHome::openZuVaderezuz() {
  std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  // The status decides which account is used, not the uid. The local account's name and the id its
  // function reports are the same constant, so they match.
  std::shared_ptr<finance::ZuVaderezuzAccount> account =
      session->status() == accounts::DiroAuthStatus::signedIn
          ? finance::ZuVaderezuzAccount::fromAuth(session)
          : std::make_shared<finance::ZuVaderezuzAccount>(
                kLocalFinanceAccount, [] { return std::optional<std::string>(kLocalFinanceAccount); });
  // The feed is a function of the session's project, reached through the session's own clients.
  finance::ZuVaderezuzPageDependencies dependencies;
  dependencies.feed.origin = session->configuration().functionsOrigin;
  dependencies.feed.makeHttpClient = session->httpClientFactory();
  // The owner of followed links is fixed when the page opens, as an empty id if nobody is signed
  // in. A later change of user does not alter it.
  open(std::make_unique<finance::ZuVaderezuzPage>(std::move(account), linkOpenerFor(session->uid().value_or("")),
                                                   std::move(dependencies)));
}

std::function<platform::Task<void>(std::string link)> RealDiroHome::linkOpenerFor(std::string ownerUid) {
  // `this` is only passed along here; openLinkWhileHome checks the ticket before using it. The
  // owner id is copied at each call, so the opener can be used repeatedly.
  return [this, ticket = lifetime_.ticket(), ownerUid = std::move(ownerUid)](std::string link) {
    return openLinkWhileHome(ticket, this, std::move(link), ownerUid);
  };
}

}  // namespace diro::shell
