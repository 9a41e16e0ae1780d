/*
 * Carries out Ring Press destinations and opens the home's pages. A requested id is checked,
 * turned into a target and offered to one group of openers after another; a target nobody takes
 * gets a built page or, failing that, a placeholder. Pages end up in open(), which wraps them in
 * the dashboard's route frame and hands them to the tab host or the navigator. The ways back
 * follow the same split, asking the Ring Press binding before the home's own navigator. Work that
 * waits and then touches the home takes a lifetime ticket first and checks it afterwards.
 */
#include <diro/shell/real_home.h>

#include <diro/accounts/pages/account_page.h>
#include <diro/dashboard/dash_route_frame.h>
#include <diro/dashboard/dash_website_opener.h>
#include <diro/dashboard/spirit_route.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/platform/errors.h>
#include <diro/shell/placeholder_home.h>
#include <diro/shell/protected_source_opener.h>
#include <diro/wellbeing/pages/simple_journal.h>
#include <diro/shell/ring_press_catalog.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>

namespace diro::shell {

namespace {

using Kind = DiroRealHomeTarget::Kind;

// Null when there is no scope above the home; a scope may also have no binding to give, so callers
// test the result.
page_services::DiroRingPressBinding* bindingAbove(const Gtk::Widget& home) {
  page_services::DiroRingPressScope* scope = page_services::DiroRingPressScope::maybeOf(home);
  return scope ? scope->binding() : nullptr;
}

// Accepts null, so the result of bindingAbove can be passed straight in. A binding without an
// attached host counts as no tab host.
bool attached(page_services::DiroRingPressBinding* binding) { return binding && binding->attachedHost(); }

void popToFirst(ui::Navigator& navigator) {
  navigator.popUntil([](const ui::Route& route) { return route.isFirst(); });
}

}  // namespace

// The id is taken by value because the coroutine keeps it in its own frame, whatever the caller
// does with its string. An unsupported id throws before anything on screen changes.
platform::Task<void> RealDiroHome::openRingPressDestination(std::string id) {
  if (!diroRealHomeSupportsRingDestination(id)) throw StateError(diroRingPressNoRouteMessage(id));
  if (id == "home" || id.starts_with("home/")) {
    // The pages above the home are popped first, so the selected pane is what the user sees.
    if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) popToFirst(*navigator);
    const std::optional<DiroRealHomeTarget> target = diroRealHomeTargetOf(id);
    // The prefix "persona: " is nine characters long, so "persona: 2" leaves "2" for stoi. A plain
    // "home" has no argument and keeps the current pane.
    if (target && target->argument.starts_with("persona: ")) selectDestination(std::stoi(target->argument.substr(9)));
    co_return;
  }
  dispatchRingPressDestination(id);
}

// Does not ask whether the catalog has the id enabled; that check belongs to
// openRingPressDestination. An id without a target throws the same message.
void RealDiroHome::dispatchRingPressDestination(const std::string& id) {
  const std::optional<DiroRealHomeTarget> target = diroRealHomeTargetOf(id);
  if (!target) throw StateError(diroRingPressNoRouteMessage(id));
  openTarget(*target, id);
}

// Every target that has its page or opener here opens it; the others open a page named after
// the class or opener they are waiting for, so the whole table can be walked today.
void RealDiroHome::openTarget(const DiroRealHomeTarget& target, const std::string& id) {
  // Accepted and home targets end here without opening a page, and the temple is opened before the
  // per-user clients are connected.
  switch (target.kind) {
    case Kind::accepted:
    case Kind::home:
      return;
    case Kind::opener:
      if (target.name == "_openTempleSuite") return openTempleTarget(target);
      break;
    case Kind::page:
      break;
  }
  // An opener hands pages the per-user clients: one that runs before they are built builds them.
  connectPerUserClients();
  // Each group answers true when it has opened the target, and the first to do so ends the chain.
  // The order therefore decides who gets a target that two groups know.
  if (openCommunityTarget(target) || openProgramTarget(target) || openAppTarget(target) || openToolTarget(target) ||
      openPlainAppTarget(target)) {
    return;
  }
  std::unique_ptr<Gtk::Widget> page = buildPage(target);
  if (!page) {
    const page_services::DiroRingPressDestination* entry = DiroRingPressCatalog::find(id);
    // The placeholder is titled from the catalog, or with the raw id when the catalog has no
    // entry.
    page = buildPlaceholderPage(target.name, entry ? entry->title : id);
  }
  open(std::move(page));
}

void RealDiroHome::openAccount() { open(std::make_unique<accounts::DiroAccountPage>(setup_.session)); }

// Uses the same page name as the "faith/bible" entry of the fixed table, so both reach buildPage
// under one name.
void RealDiroHome::openBible() { open(buildPage({Kind::page, "DiroLiteBible", {}})); }

void RealDiroHome::openServiceChat(const std::string& icon, const std::string& id, const std::string& title,
                                   DiroServiceChatExtras extras) {
  open(diroServiceChatPage(chatSetup(), icon, id, title,
                           [this] { lifetime_.spawn(closeWorkspacePage(), "Closing the chat"); }, std::move(extras)));
}

// The uid is looked up each time the callback runs, so it follows a change of account, while
// ownerUid stays what it was when the route was made.
accounts::OstrelSourceRoute RealDiroHome::protectedSourceRoute(std::string ownerUid) const {
  return accounts::OstrelSourceRoute(std::move(ownerUid), [session = setup_.session] { return session->uid(); });
}

platform::Task<std::string> RealDiroHome::revealBibleVerse(std::string text) { co_return text; }

// Opens the journal with a draft and waits for the user: true when the entry was saved, false when
// the page was closed or destroyed without saving.
platform::Task<bool> RealDiroHome::fileInJournalPage(std::string source, std::string text) {
  // One answer, whichever comes first: filed, closed, or the page gone.
  auto answer = std::make_shared<platform::Completer<bool>>();
  // The completer is shared, so the callbacks can still reach it from the page. The first answer
  // counts: after a save, the page's destruction also calls settle(false), which is ignored.
  auto settle = [answer](bool saved) {
    if (!answer->isCompleted()) answer->complete(saved);
  };
  auto page = std::make_unique<wellbeing::DiroSimpleJournal>(wellbeing::DiroSimpleJournalOptions{
      .onClose = [this, settle] {
        settle(false);
        lifetime_.spawn(closeWorkspacePage(), "Closing the journal");
      },
      .draft = wellbeing::DiroJournalDraft{std::move(source), std::move(text)},
      .onSaved = [this, settle] {
        settle(true);
        lifetime_.spawn(closeWorkspacePage(), "Closing the journal");
      },
      .store = setup_.journal});
  // The page holds a guard that answers false when it goes without an answer.
  struct Gone {
    std::function<void()> onGone;
    ~Gone() { onGone(); }
  };
  // GObject calls the delete function when the page is finalized, and that runs the guard's
  // destructor. Without it, a page removed by other means would leave the co_await below waiting
  // forever. The guard is attached before open() takes the page away.
  g_object_set_data_full(G_OBJECT(page->gobj()), "diro-journal-answer", new Gone{[settle] { settle(false); }},
                         [](gpointer gone) { delete static_cast<Gone*>(gone); });
  open(std::move(page));
  const bool saved = co_await *answer;
  co_return saved;
}

// An injected opener replaces the default website opener entirely.
std::function<platform::Task<void>(std::string)> RealDiroHome::linkOpener() const {
  if (setup_.dependencies.openLink) return setup_.dependencies.openLink;
  return [](std::string uri) { return dashboard::openKaeloDashSourceWebsite(std::move(uri)); };
}

platform::Task<void> RealDiroHome::openProtectedSource(std::string link, std::string ownerUid) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const DiroProtectedSourceOpener opener({
      .openLink = linkOpener(),
      .signedInUid = [session = setup_.session] { return session->uid(); },
      .homeShown = [this, ticket] { return ticket.holds() && shown(); },
      .showSnackBar =
          [this, ticket](std::string text, platform::Milliseconds duration) {
            if (!ticket.holds()) return;
            ui::showSnackBar(*this, ui::SnackBar{.message = std::move(text),
                                                 .duration = std::chrono::duration_cast<std::chrono::milliseconds>(duration),
                                                 .key = "diro-home-source-failure"});
          },
  });
  // The opener is a local of this coroutine, so it stays alive in the frame until the opening has
  // finished.
  platform::Task<void> opening = opener.open(std::move(link), std::move(ownerUid));
  co_await std::move(opening);
}

// In the route frame: a retained tab when a tab host is attached, else a push in the shell's
// page route on the home's navigator.
void RealDiroHome::open(std::unique_ptr<Gtk::Widget> page,
                        std::optional<sound::DiroOsSoundRouteSettings> soundRouteSettings) {
  auto frame = std::make_unique<dashboard::DiroDashRouteFrame>(
      [this] { lifetime_.spawn(returnDashboardHome(), "Back to the dashboard"); },
      [this] { lifetime_.spawn([](RealDiroHome* home) -> platform::Task<void> {
                 co_await home->returnDashboardHome();
                 home->openTempleSuite();
               }(this), "Back to the dashboard, then the temple"); },
      [this] { lifetime_.spawn([](RealDiroHome* home) -> platform::Task<void> {
                 co_await home->returnDashboardHome();
                 home->openAccount();
               }(this), "Back to the dashboard, then the account"); },
      std::move(page));
  const ui::RouteSettings settings = soundRouteSettings ? soundRouteSettings->toRouteSettings() : ui::RouteSettings{};
  if (page_services::DiroRingPressBinding* binding = bindingAbove(*this); attached(binding)) {
    if (binding->openPage(std::move(frame), settings)) return;
  }
  ui::Navigator::of(*this).push(dashboard::diroSpiritRoute(std::move(frame), settings));
}

// With an attached tab host the host shows its home and the navigator is left as it is; otherwise
// the navigator is popped down to its first route.
void RealDiroHome::showWorkspaceHome() {
  if (page_services::DiroRingPressBinding* binding = bindingAbove(*this); attached(binding)) {
    binding->showHome();
    return;
  }
  if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) popToFirst(*navigator);
}

// Selects the first pane before the home comes into view. It waits for nothing itself and is a
// task so that the frame's callbacks can await it before opening another page.
platform::Task<void> RealDiroHome::returnDashboardHome() {
  selectDestination(0);
  showWorkspaceHome();
  co_return;
}

platform::Task<void> RealDiroHome::closeWorkspacePage() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  bool popped = false;
  if (page_services::DiroRingPressBinding* binding = bindingAbove(*this)) popped = co_await binding->popPage();
  // The home may go away while popPage is awaited, so the ticket is tested before the navigator is
  // looked up. Stopping after a successful pop keeps one request from closing two pages.
  if (popped || !ticket.holds()) co_return;
  if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) navigator->maybePop();
}

void RealDiroHome::showComingSoon(const std::string& title) {
  ui::showSnackBar(*this, ui::SnackBar{.message = title + " is ready for its account data adapter.",
                                       .key = "diro-home-coming-soon"});
}

}  // namespace diro::shell
