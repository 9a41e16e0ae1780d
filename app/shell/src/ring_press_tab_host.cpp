/*
 * Keeps one GTK layer for home and one per tab in a stack, and shows the layer the active tab
 * calls for. A route pushed by a page goes through its tab's navigator to openDesktopRoute, which
 * makes a new tab, enters it in the history and pushes the route after the frame. Navigator
 * observers report back through routeChanged, whose microtask updates the covered flags and then
 * the visible layer. Swipes, edge buttons and Back keys move between tabs through select. tabs_
 * owns the tabs and history_ holds their order, so the two must change together, and a tab taken
 * out of both goes to retire.
 */
#include <diro/shell/ring_press_tab_host.h>

#include <diro/dashboard/spirit_route.h>
#include <diro/shell/bounded_navigation_observer.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keyboard_handlers.h>
#include <diro/ui/keys.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/widget_tree.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>

namespace diro::shell {

using page_services::DiroRingPressBinding;
using page_services::DiroRingPressScope;
using page_services::DiroShellGestureHost;
using ui::PointerId;

// ---------------------------------------------------------------------------------------------
// A tab's navigator: a push opens a new tab instead of stacking, and the tab's opening route
// is never popped or removed: going back from it moves through the tabs instead.

class DiroRingPressTabHost::WorkspaceNavigator : public ui::Navigator {
 public:
  WorkspaceNavigator(DiroRingPressTabHost& host, std::weak_ptr<RetainedTab> tab, Observers observers)
      : ui::Navigator(std::move(observers)), host_(host), hostTicket_(host.lifetime_.ticket()),
        tab_(std::move(tab)) {}

  ui::RouteResult push(std::shared_ptr<ui::Route> route) override;
  // The host's own push of the opening route.
  ui::RouteResult pushDirect(std::shared_ptr<ui::Route> route) { return ui::Navigator::push(std::move(route)); }

  void pop(std::any result) override;
  void popUntil(const ui::RoutePredicate& predicate) override;
  void removeRoute(const std::shared_ptr<ui::Route>& route, std::any result) override;

 private:
  // The tab while it and the host live; a retired tab's navigator lingers until its pages
  // have finished their handlers.
  std::shared_ptr<RetainedTab> liveTab() const {
    // The ticket is checked first because host_ is a plain reference and retire hands the
    // navigator to destroyLater, so it can outlive the host. On null, push drops its route, while
    // pop, popUntil and removeRoute fall back to the base navigator.
    if (!hostTicket_.holds()) return nullptr;
    return tab_.lock();
  }

  DiroRingPressTabHost& host_;
  platform::LifetimeTicket hostTicket_;
  // Weak because the tab owns this navigator; a shared pointer here would keep both alive in a
  // cycle.
  std::weak_ptr<RetainedTab> tab_;
};

// Mirrors the navigator's route list so that hasPage can be answered by counting. Each report
// updates the list before calling changed_, so the listener sees the new count.
class DiroRingPressTabHost::TabObserver : public ui::NavigatorObserver {
 public:
  explicit TabObserver(std::function<void()> changed) : changed_(std::move(changed)) {}

  void didPush(const std::shared_ptr<ui::Route>& route, const std::shared_ptr<ui::Route>&) override {
    routes_.push_back(route);
    changed_();
  }
  void didPop(const std::shared_ptr<ui::Route>& route, const std::shared_ptr<ui::Route>&) override {
    drop(route);
    changed_();
  }
  void didRemove(const std::shared_ptr<ui::Route>& route, const std::shared_ptr<ui::Route>&) override {
    drop(route);
    changed_();
  }
  void didReplace(const std::shared_ptr<ui::Route>& newRoute,
                  const std::shared_ptr<ui::Route>& oldRoute) override {
    auto at = std::find(routes_.begin(), routes_.end(), oldRoute);
    // The new route takes the old one's position and the count stays the same. An old route that
    // is not in the list changes nothing, yet the change is still announced.
    if (at != routes_.end()) *at = newRoute;
    changed_();
  }

  // The root route and at least one page.
  bool hasPage() const { return routes_.size() >= 2; }

 private:
  void drop(const std::shared_ptr<ui::Route>& route) {
    routes_.erase(std::remove(routes_.begin(), routes_.end(), route), routes_.end());
  }
  std::function<void()> changed_;
  std::vector<std::shared_ptr<ui::Route>> routes_;
};

// State of one tab. retire empties the scope, covered, layer and navigator pointers while others
// may still hold the tab, which is why code that walks the tabs tests them for null.
struct DiroRingPressTabHost::RetainedTab {
  int id = 0;
  platform::TimerHandle retireTimer;
  // True from openDesktopRoute until the opening route has been pushed after the frame. It lets
  // isShown count the tab as showing a page before it has one.
  bool pending = false;
  // Null for the home tab, so there pop, popUntil and removeRoute behave as in the base navigator.
  std::shared_ptr<ui::Route> openingRoute;
  // Returned to whoever opened the tab. Leaving by Back completes it with the popped value and
  // retire then tries again without one, so both use tryComplete.
  ui::RouteResult result;
  std::shared_ptr<TabObserver> observer;
  // Starts as covered; visibilityChanged clears it only once the tab is active, has a page, and
  // the surroundings are not covered themselves.
  std::unique_ptr<platform::ValueNotifier<bool>> covered = std::make_unique<platform::ValueNotifier<bool>>(true);
  std::unique_ptr<DiroRingPressScope> scope;
  // The layer holds the navigator; both go away together.
  std::unique_ptr<Gtk::Box> layer;
  std::unique_ptr<WorkspaceNavigator> navigator;
  ui::ScopeAttachment scopeAttachment;
  bool retired = false;
};

ui::RouteResult DiroRingPressTabHost::WorkspaceNavigator::push(std::shared_ptr<ui::Route> route) {
  std::shared_ptr<RetainedTab> tab = liveTab();
  // A late push from a page whose tab is gone opens nothing. The result is returned already
  // completed so that a caller waiting on it is not left hanging.
  if (!tab || tab->retired) {
    route->dispose();
    ui::RouteResult nothing;
    nothing.complete();
    return nothing;
  }
  return host_.openDesktopRoute(std::move(route), tab.get());
}

void DiroRingPressTabHost::WorkspaceNavigator::pop(std::any result) {
  std::shared_ptr<RetainedTab> tab = liveTab();
  // Only a pop with the opening route on top leaves the tab. With root, opening route and a dialog
  // on the navigator, the first pop closes the dialog in the base class and the second goes to the
  // host.
  if (tab && tab->openingRoute && currentRoute() == tab->openingRoute) {
    host_.openingRoutePopped(*tab, std::move(result));
    return;
  }
  ui::Navigator::pop(std::move(result));
}

void DiroRingPressTabHost::WorkspaceNavigator::popUntil(const ui::RoutePredicate& predicate) {
  std::shared_ptr<RetainedTab> tab = liveTab();
  // If the predicate rejects the opening route, the base class would pop past it, so the host
  // shows home instead and nothing is popped. If it accepts, the base class stops there at the
  // latest. The contains test covers the time before the route has been pushed.
  if (tab && tab->openingRoute && contains(*tab->openingRoute) && !predicate(*tab->openingRoute)) {
    host_.goHomeIfActive(*tab);
    return;
  }
  ui::Navigator::popUntil(predicate);
}

void DiroRingPressTabHost::WorkspaceNavigator::removeRoute(const std::shared_ptr<ui::Route>& route,
                                                           std::any result) {
  std::shared_ptr<RetainedTab> tab = liveTab();
  // The result passed in is not used on this path; the tab's own result stays open until a later
  // pop or retire completes it.
  if (tab && route && route == tab->openingRoute) {
    host_.goHomeIfActive(*tab);
    return;
  }
  ui::Navigator::removeRoute(route, std::move(result));
}

// ---------------------------------------------------------------------------------------------
// The host.

DiroRingPressTabHost::DiroRingPressTabHost(Configuration configuration)
    : configuration_(std::move(configuration)),
      clock_(configuration_.clock ? *configuration_.clock : platform::systemClock()),
      homeLayer_(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "diro-ring-press-tab-host");
  // The event box draws no window of its own, and its event window lies below those of its
  // children, so pages and buttons get their events first.
  set_visible_window(false);
  set_above_child(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::TOUCH_MASK |
             Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK);
  pointers_ = ui::listenToPointers(*this, [this](const ui::PointerEvent& event) { pointerEvent(event); });
  // The mouse edges follow a hovering pointer over the pages too.
  ui::reportHoverMoves(*this);
  signal_leave_notify_event().connect(sigc::mem_fun(*this, &DiroRingPressTabHost::leaveHost), false);
  // A pointer released through the gesture host is excluded from edge swipes, so a drag that a
  // page uses itself does not also change tabs.
  gestureHost_ = std::make_unique<DiroShellGestureHost>(
      *this, [this](PointerId pointer) { releasePointer(pointer); });

  layers_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  layers_.set_hexpand(true);
  layers_.set_vexpand(true);
  ui::setKey(homeLayer_, "retained-home-layer");
  homeScopeAttachment_ = ui::Scope<DiroRingPressScope>::attach(homeLayer_, homeScope_);
  layers_.add(homeLayer_, "home");
  overlay_.add(layers_);

  buildHistoryButton(backButton_, true);
  buildHistoryButton(forwardButton_, false);
  backCard_.add(backButton_);
  forwardCard_.add(forwardButton_);
  backCard_.set_halign(Gtk::ALIGN_START);
  forwardCard_.set_halign(Gtk::ALIGN_END);
  for (Gtk::EventBox* card : {&backCard_, &forwardCard_}) {
    card->set_valign(Gtk::ALIGN_CENTER);
    card->get_style_context()->add_class("diro-dash-surface");
    // Keeps the show_all on overlay_ from revealing the cards; rebuild alone decides when they
    // appear. As show_all skips them, the buttons inside must be shown by hand.
    card->set_no_show_all(true);
    backButton_.show();
    forwardButton_.show();
    overlay_.add_overlay(*card);
  }
  add(overlay_);

  // Start: the user seen now, the first tab, the home view, and the session listener.
  lastUid_ = configuration_.currentUid ? configuration_.currentUid() : std::nullopt;
  active_ = newTab();
  // newTab only puts the tab into tabs_. Entering it here makes it the front of the history, the
  // place that showHome and the retirement check in select take for home.
  history_.restart(active_->id);
  home_ = configuration_.homeBuilder ? configuration_.homeBuilder() : std::make_unique<Gtk::Box>();
  home_->set_hexpand(true);
  home_->set_vexpand(true);
  homeLayer_.pack_start(*home_, Gtk::PACK_EXPAND_WIDGET);
  if (configuration_.session) {
    sessionSubscription_ = configuration_.session->listen([this] { identityChanged(); });
  }
  overlay_.show_all();
  rebuild();

  // The Back key of the window the host is in, and the scopes above it, looked up again each
  // time it comes into a window.
  systemBackKeys_ = ui::KeyboardHandlers::addFor(
      *this, [this](const GdkEventKey& event) { return systemBackKey(event); });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { dependenciesChanged(); });
}

DiroRingPressTabHost::~DiroRingPressTabHost() {
  // Whatever the tear-down below sets off finds the host gone.
  lifetime_.end();
  anchoring_.cancel();
  systemBackKeys_.cancel();
  pointers_.cancel();
  sessionSubscription_.cancel();
  outerScopeSubscription_.cancel();
  outerCoveredSubscription_.cancel();
  if (binding_) binding_->detachSavedPages(this);
  // Collected before tabs_ is cleared, because keptTabs looks each history id up in tabs_ and
  // would otherwise return nothing.
  std::vector<std::shared_ptr<RetainedTab>> tabs = keptTabs();
  tabs_.clear();
  active_.reset();
  for (auto& tab : tabs) retire(tab);
}

void DiroRingPressTabHost::buildHistoryButton(Gtk::Button& button, bool back) {
  button.set_image_from_icon_name(back ? "go-previous-symbolic" : "go-next-symbolic",
                                  Gtk::ICON_SIZE_LARGE_TOOLBAR);
  button.set_relief(Gtk::RELIEF_NONE);
  button.set_tooltip_text(back ? "Back to previous page" : "Forward");
  ui::setKey(button, back ? "desktop-history-back" : "desktop-history-forward");
  button.signal_clicked().connect([this, back] {
    if (back) {
      // Back goes through the active navigator, so a dialog on top is dealt with first; Forward
      // has nothing to ask and selects the next tab directly.
      requestDesktopBack();
    } else {
      desktopForward();
    }
  });
}

// An empty homeBuilder keeps the present home view, while the session, currentUid and
// observerFactory are replaced even by empty values. The clock is not taken over, since clock_ was
// fixed at construction.
void DiroRingPressTabHost::reconfigure(Configuration configuration) {
  const bool newHome = static_cast<bool>(configuration.homeBuilder);
  if (configuration.session != configuration_.session) {
    sessionSubscription_.cancel();
    if (configuration.session) {
      sessionSubscription_ = configuration.session->listen([this] { identityChanged(); });
    }
  }
  configuration_.session = configuration.session;
  configuration_.currentUid = std::move(configuration.currentUid);
  // Affects tabs made from now on; navigators that exist keep the observers they were built with.
  configuration_.observerFactory = std::move(configuration.observerFactory);
  if (newHome) {
    configuration_.homeBuilder = std::move(configuration.homeBuilder);
    // The old view leaves the layer before home_ is reassigned, since the assignment destroys it.
    homeLayer_.remove(*home_);
    home_ = configuration_.homeBuilder();
    home_->set_hexpand(true);
    home_->set_vexpand(true);
    homeLayer_.pack_start(*home_, Gtk::PACK_EXPAND_WIDGET);
    home_->show_all();
  }
  // Checks the user through the new currentUid; tabs are dropped only if the answer differs from
  // lastUid_.
  identityChanged();
}

// Builds a tab holding just its root route and adds it to tabs_ and the layer stack. It neither
// selects the tab nor enters it in the history: the caller must do both, and until then keptTabs
// does not list it.
std::shared_ptr<DiroRingPressTabHost::RetainedTab> DiroRingPressTabHost::newTab() {
  auto tab = std::make_shared<RetainedTab>();
  tab->id = nextTabId_++;
  // The navigator and its observers may outlive the host, so the ticket is tested before this is
  // used.
  tab->observer = std::make_shared<TabObserver>([this, ticket = lifetime_.ticket()] {
    if (ticket.holds()) routeChanged();
  });
  ui::Navigator::Observers observers{tab->observer, std::make_shared<DiroBoundedVuduvavionObserver>(10)};
  if (configuration_.observerFactory) {
    for (auto& extra : configuration_.observerFactory()) observers.push_back(std::move(extra));
  }
  tab->layer = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*tab->layer, "retained-tab-" + std::to_string(tab->id));
  tab->scope = std::make_unique<DiroRingPressScope>(binding_, tab->covered.get(), false);
  tab->scopeAttachment = ui::Scope<DiroRingPressScope>::attach(*tab->layer, *tab->scope);
  tab->navigator = std::make_unique<WorkspaceNavigator>(*this, tab, std::move(observers));
  // The navigator hands the focus to the page it shows (see ui::Navigator::push) and is no
  // stop of its own: a GTK container that takes the focus itself never lets Tab into its
  // children.
  tab->layer->pack_start(*tab->navigator, Gtk::PACK_EXPAND_WIDGET);
  // The root route of every tab: a page that shows nothing.
  auto root = std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Box>(),
                                              ui::RouteSettings{kTabRootRoute, {}});
  // The overridden push would send the root to openDesktopRoute, which would dispose of it because
  // this tab is not the active one yet.
  tab->navigator->pushDirect(root);
  layers_.add(*tab->layer, "retained-tab-" + std::to_string(tab->id));
  tab->layer->show_all();
  tabs_.emplace(tab->id, tab);
  return tab;
}

ui::RouteResult DiroRingPressTabHost::openRoute(std::shared_ptr<ui::Route> route) {
  return openDesktopRoute(std::move(route), nullptr);
}

// A null owner, as passed by openRoute, skips the check for the active tab. The returned result
// completes when the new tab is left by popping its opening route, or at the latest when the tab
// is retired.
ui::RouteResult DiroRingPressTabHost::openDesktopRoute(std::shared_ptr<ui::Route> route,
                                                       RetainedTab* owner) {
  if (owner && owner != active_.get()) {
    // The page that asked is no longer shown: its request is dropped.
    route->dispose();
    ui::RouteResult nothing;
    nothing.complete();
    return nothing;
  }
  std::shared_ptr<RetainedTab> tab = newTab();
  tab->openingRoute = route;
  tab->pending = true;
  DiroTabHistory::Opening opening = history_.open(tab->id);
  for (int id : opening.discarded) retire(takeTab(id));
  select(tab);
  // Trimmed tabs go after the switch, so that if the tab being left is among them, its layer is
  // not removed while still on screen.
  for (int id : opening.trimmed) retire(takeTab(id));
  std::weak_ptr<RetainedTab> weakTab = tab;
  // The callback holds the tab weakly, so waiting does not keep it alive, but holds the route
  // strongly. If the tab was retired in the meantime, the route never reached a navigator and is
  // disposed of here.
  ui::addPostFrameCallback(*this, [this, ticket = lifetime_.ticket(), weakTab, route] {
    auto opened = weakTab.lock();
    if (!ticket.holds() || !opened || opened->retired) {
      if (!route->isActive()) route->dispose();
      return;
    }
    // Pushed before pending is cleared: the other way round there would be a moment with neither a
    // pending route nor a page, in which isShown is false and home would be chosen.
    opened->navigator->pushDirect(route);
    opened->pending = false;
    routeChanged();
  });
  rebuild();
  return tab->result;
}

// Makes a tab the active one. The tab must not be null; callers that look it up by id rely on each
// history id having its entry in tabs_.
void DiroRingPressTabHost::select(const std::shared_ptr<RetainedTab>& tab) {
  if (tab == active_) return;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel()); window && window->get_is_toplevel()) {
    // Drops the keyboard focus before the switch, so that a widget on the page about to be hidden
    // does not go on receiving keys.
    window->unset_focus();
  }
  std::shared_ptr<RetainedTab> previous = active_;
  active_ = tab;
  history_.select(tab->id);
  // A tab that is visited again must not be retired by the timer started when it was last left.
  tab->retireTimer.cancel();
  // Every kept tab but the home tab is retired a while after it was left.
  if (previous && history_.indexOf(previous->id).value_or(0) >= 1) {
    std::weak_ptr<RetainedTab> weak = previous;
    previous->retireTimer = clock_.startTimer(kRetireAfter, [this, ticket = lifetime_.ticket(), weak] {
      auto hidden = weak.lock();
      // The timer may fire when the host is ending, the tab is gone or it is active again; in each
      // case it leaves everything as it is.
      if (!ticket.holds() || !hidden || hidden == active_) return;
      // The id leaves the history before the tab leaves tabs_, so no remaining history entry
      // points to a missing tab.
      if (!history_.remove(hidden->id)) return;
      retire(takeTab(hidden->id));
      visibilityChanged();
      rebuild();
    });
  }
  visibilityChanged();
  rebuild();
}

// Ends a tab that the caller has already taken out of tabs_. Null and repeated calls do nothing,
// so the result of takeTab can be passed straight in.
void DiroRingPressTabHost::retire(const std::shared_ptr<RetainedTab>& tab) {
  if (!tab || tab->retired) return;
  // Set before the steps below, so that a push they set off finds the tab retired and is dropped.
  tab->retired = true;
  tab->retireTimer.cancel();
  tab->result.tryComplete();
  tab->scopeAttachment.detach();
  if (tab->layer) {
    if (tab->layer->get_parent() == &layers_) layers_.remove(*tab->layer);
    // The navigator and its pages may be in the middle of a handler: they go later, the
    // navigator first (it lives inside the layer).
    tab->layer->remove(*tab->navigator);
    ui::destroyLater(std::move(tab->navigator));
    ui::destroyLater(std::move(tab->layer));
  }
  // The covered value outlives this frame's readers.
  std::shared_ptr<platform::ValueNotifier<bool>> covered(tab->covered.release());
  std::shared_ptr<DiroRingPressScope> scope(tab->scope.release());
  ui::scheduleMicrotask([covered, scope] {
    scope->dispose();
    covered->dispose();
  });
}

// Takes the tab out of tabs_ only; the history entry is the caller's concern. An unknown id gives
// null.
std::shared_ptr<DiroRingPressTabHost::RetainedTab> DiroRingPressTabHost::takeTab(int id) {
  auto found = tabs_.find(id);
  if (found == tabs_.end()) return nullptr;
  std::shared_ptr<RetainedTab> tab = std::move(found->second);
  tabs_.erase(found);
  return tab;
}

std::shared_ptr<DiroRingPressTabHost::RetainedTab> DiroRingPressTabHost::keptTab(int id) const {
  auto found = tabs_.find(id);
  return found == tabs_.end() ? nullptr : found->second;
}

// Lists tabs in history order and skips ids without one. The list holds its own references, so
// callers can clear tabs_ and still retire what it names.
std::vector<std::shared_ptr<DiroRingPressTabHost::RetainedTab>> DiroRingPressTabHost::keptTabs() const {
  std::vector<std::shared_ptr<RetainedTab>> kept;
  for (int id : history_.ids()) {
    if (auto tab = keptTab(id)) kept.push_back(std::move(tab));
  }
  return kept;
}

void DiroRingPressTabHost::openingRoutePopped(RetainedTab& tab, std::any result) {
  if (&tab == active_.get()) {
    desktopBack(std::move(result));
  } else {
    // A page in a hidden tab closing itself must not move the user, so only the waiting caller is
    // answered.
    tab.result.tryComplete(std::move(result));
  }
}

void DiroRingPressTabHost::goHomeIfActive(RetainedTab& tab) {
  if (&tab == active_.get()) showHome();
}

void DiroRingPressTabHost::desktopBack(std::any result) {
  std::optional<int> before = history_.previous();
  // On the home tab there is nothing before, so the call ends here and the result is dropped.
  if (!active_ || !before) return;
  std::shared_ptr<RetainedTab> left = active_;
  select(keptTab(*before));
  // The left tab stays as forward history.
  left->result.tryComplete(std::move(result));
}

void DiroRingPressTabHost::desktopForward() {
  if (std::optional<int> after = history_.next(); active_ && after) select(keptTab(*after));
}

// Asks the active navigator instead of moving at once. If that leads to a pop with the opening
// route on top, the way goes on through openingRoutePopped to desktopBack.
void DiroRingPressTabHost::requestDesktopBack() {
  if (!active_ || !history_.previous() || !active_->navigator) return;
  active_->navigator->maybePop();
}

// Returns true when the key was used. With home shown it returns false, so the key can go on to
// other handlers.
bool DiroRingPressTabHost::handleSystemBack() {
  // A dialog or sheet shown over the pages (on the navigator that holds this host) is on top:
  // it closes first, and the page under it, whose dialog it is, stays.
  if (ui::Route* own = ui::Route::maybeOf(*this); own && own->navigator() && !own->isCurrent()) {
    own->navigator()->maybePop();
    return true;
  }
  if (!active_ || !hasPage(*active_) || !active_->navigator) return false;
  active_->navigator->maybePop();
  return true;
}

bool DiroRingPressTabHost::systemBackKey(const GdkEventKey& event) {
  // Only the Alt bit is tested, so Alt+Left counts with further modifiers held as well.
  const bool altLeft = event.keyval == GDK_KEY_Left && (event.state & GDK_MOD1_MASK);
  if (event.keyval != GDK_KEY_Back && !altLeft) return false;
  // Only the host whose pages are on screen answers (a host inside a hidden page stays quiet).
  if (!get_mapped()) return false;
  return handleSystemBack();
}

void DiroRingPressTabHost::openPage(std::unique_ptr<Gtk::Widget> frame, ui::RouteSettings settings) {
  ui::RouteResult ignored = openRoute(dashboard::diroSpiritRoute(std::move(frame), std::move(settings)));
  (void)ignored;
}

void DiroRingPressTabHost::showHome() {
  // The other tabs stay in the history, so Forward still works from home until their timers retire
  // them.
  if (!history_.ids().empty()) select(keptTab(history_.ids().front()));
}

platform::Task<bool> DiroRingPressTabHost::popPage() {
  if (!showsPage() || !active_ || !active_->navigator) co_return false;
  co_return active_->navigator->maybePop();
}

bool DiroRingPressTabHost::hasPage(const RetainedTab& tab) const {
  return tab.observer && tab.observer->hasPage();
}

bool DiroRingPressTabHost::isShown(const RetainedTab& tab) const {
  // Counting a pending tab keeps home from flashing up between opening a tab and its first page.
  return &tab == active_.get() && (tab.pending || hasPage(tab));
}

bool DiroRingPressTabHost::showsPage() const { return active_ && isShown(*active_); }

std::size_t DiroRingPressTabHost::activeIndex() const { return history_.activeIndex().value_or(0); }

ui::Navigator* DiroRingPressTabHost::activeNavigator() const {
  return active_ ? active_->navigator.get() : nullptr;
}

std::vector<int> DiroRingPressTabHost::tabIds() const { return history_.ids(); }

// Works out who is covered. With an uncovered parent and tab 4 active with a page, home and the
// other tabs become covered and tab 4 does not; under a covered parent tab 4 is covered too. While
// tab 4 is still pending, home is already covered and so is tab 4.
void DiroRingPressTabHost::visibilityChanged() {
  const bool parentCovered = outerCovered_ ? outerCovered_->value() : false;
  pageCovered_.setValue(showsPage() ? true : parentCovered);
  for (const auto& tab : keptTabs()) {
    if (!tab->covered) continue;
    const bool visiblePage = tab == active_ && hasPage(*tab);
    tab->covered->setValue(visiblePage ? parentCovered : true);
  }
}

// Observers call this in the middle of a navigator's change, so the layers are switched in a
// microtask afterwards. Several changes may queue several runs; each works from the state it
// finds.
void DiroRingPressTabHost::routeChanged() {
  ui::scheduleMicrotask([this, ticket = lifetime_.ticket()] {
    if (!ticket.holds()) return;
    visibilityChanged();
    rebuild();
  });
}

// Replaces all tabs when the user differs, so no page of the previous user stays. Signing out
// counts too, as an empty uid differs from a set one; an unchanged uid keeps the tabs.
void DiroRingPressTabHost::identityChanged() {
  std::optional<std::string> uid = configuration_.currentUid ? configuration_.currentUid() : std::nullopt;
  if (uid == lastUid_) return;
  lastUid_ = uid;
  std::vector<std::shared_ptr<RetainedTab>> old = keptTabs();
  tabs_.clear();
  active_ = newTab();
  history_.restart(active_->id);
  // Runs while the old layers are still in the stack, so home is made visible before they are
  // removed.
  rebuild();
  for (auto& tab : old) retire(tab);
  visibilityChanged();
}

void DiroRingPressTabHost::dependenciesChanged() {
  Gtk::Widget* parent = ui::parentOf(*this);
  DiroRingPressScope* outer = parent ? DiroRingPressScope::maybeOf(*parent) : nullptr;
  // The flag makes the first call go through even when there is no outer scope, where both
  // pointers could be null and look unchanged.
  if (outer != outerScope_ || !dependenciesResolved_) {
    outerScope_ = outer;
    outerScopeSubscription_.cancel();
    if (outer) outerScopeSubscription_ = outer->listen([this] { dependenciesChanged(); });
  }
  dependenciesResolved_ = true;
  // A host inside a page of another host takes over the outer binding.
  DiroRingPressBinding* wanted = outer && outer->binding() ? outer->binding() : &ownBinding_;
  if (wanted != binding_) {
    // The host leaves the old binding before it attaches to the new one, so it is not registered
    // with both.
    if (binding_) binding_->detachSavedPages(this);
    binding_ = wanted;
    binding_->attach(this);
  }
  platform::ValueNotifier<bool>* covered = outer ? outer->covered() : nullptr;
  // Compared separately from the scope, because the same scope can come to hold a different
  // covered value.
  if (covered != outerCovered_) {
    outerCoveredSubscription_.cancel();
    outerCovered_ = covered;
    if (covered) outerCoveredSubscription_ = covered->listen([this] { visibilityChanged(); });
  }
  visibilityChanged();
  rebuild();
}

// Brings scopes, navigators, the visible layer and the edge cards in line with the current state.
// It changes no tab or history entry, so it can be called after any change.
void DiroRingPressTabHost::rebuild() {
  const bool pageShown = showsPage();
  homeScope_.update(binding_, &pageCovered_, !pageShown);
  for (const auto& tab : keptTabs()) {
    // Stricter than pageShown: a pending tab's layer is already shown, but its scope is not marked
    // as active until a page exists.
    if (tab->scope) tab->scope->update(binding_, tab->covered.get(), tab == active_ && hasPage(*tab));
    // A dialog or sheet of a tab that is not shown goes out of sight with it.
    if (tab->navigator) tab->navigator->setOffstage(!(pageShown && tab == active_));
  }
  if (pageShown && active_->layer) {
    layers_.set_visible_child(*active_->layer);
  } else {
    layers_.set_visible_child(homeLayer_);
  }
  // hoverEdge_ is -1 at the left edge, 1 at the right and 0 elsewhere. A card also needs a tab to
  // go to, so at home the left edge shows none.
  backCard_.set_visible(hoverEdge_ == -1 && history_.previous());
  forwardCard_.set_visible(hoverEdge_ == 1 && history_.next());
}

// ---------------------------------------------------------------------------------------------
// Edge swipes and mouse edges.

double DiroRingPressTabHost::screenWidth() const {
  const Gtk::Widget* top = get_toplevel();
  // GTK reports a width of 1 before a widget has been laid out, so such a value is passed over in
  // favour of the host's own width.
  if (top && top->get_is_toplevel() && top->get_allocated_width() > 1) return top->get_allocated_width();
  return get_allocated_width();
}

void DiroRingPressTabHost::releasePointer(PointerId pointer) { swipes_.exclude(pointer); }

void DiroRingPressTabHost::edgeDown(PointerId pointer, double x, double y, std::uint32_t time) {
  swipes_.down(pointer, x, y, time, screenWidth());
}

void DiroRingPressTabHost::edgeUp(PointerId pointer, double x, double y, std::uint32_t time) {
  switch (swipes_.up(pointer, x, y, time)) {
    case DiroEdgeSwipe::back:
      requestDesktopBack();
      break;
    case DiroEdgeSwipe::forward:
      desktopForward();
      break;
    case DiroEdgeSwipe::none:
      break;
  }
}

void DiroRingPressTabHost::edgeCancel(PointerId pointer) { swipes_.cancel(pointer); }

void DiroRingPressTabHost::edgeHover(double x) {
  // x is relative to the host here, so the host's own width comes first, unlike in the swipes,
  // which measure across the window.
  const double width = get_allocated_width() > 1 ? get_allocated_width() : screenWidth();
  const bool backShown = hoverEdge_ == -1 && history_.previous();
  const bool forwardShown = hoverEdge_ == 1 && history_.next();
  int edge = 0;
  // The limit depends on whether this edge's button is showing now, so both flags are read before
  // hoverEdge_ changes. The left edge is tested first and wins where a narrow host makes the zones
  // overlap.
  if (x <= (backShown ? kHoverZoneWithButton : kHoverZone)) {
    edge = -1;
  } else if (x >= width - (forwardShown ? kHoverZoneWithButton : kHoverZone)) {
    edge = 1;
  }
  // Motion events come in numbers; only a change of edge is worth a rebuild.
  if (edge == hoverEdge_) return;
  hoverEdge_ = edge;
  rebuild();
}

bool DiroRingPressTabHost::leaveHost(GdkEventCrossing* event) {
  // Leaving into a child window is not leaving the host.
  if (event->detail == GDK_NOTIFY_INFERIOR) return false;
  if (hoverEdge_ != 0) {
    hoverEdge_ = 0;
    rebuild();
  }
  return false;
}

void DiroRingPressTabHost::pointerEvent(const ui::PointerEvent& event) {
  // Fingers and pens swipe; a mouse or touchpad only hovers over the edges.
  const bool swipes = event.touch || event.source == GDK_SOURCE_PEN;
  switch (event.kind) {
    case ui::PointerKind::down:
      // Positions go on as they arrive, in window coordinates, which fits the window width that
      // edgeDown passes along.
      if (swipes) edgeDown(event.pointer, event.x, event.y, event.time);
      break;
    case ui::PointerKind::up:
      if (swipes) edgeUp(event.pointer, event.x, event.y, event.time);
      break;
    case ui::PointerKind::cancel:
      if (event.touch) edgeCancel(event.pointer);
      break;
    case ui::PointerKind::move:
      if (!event.touch && (event.source == GDK_SOURCE_MOUSE || event.source == GDK_SOURCE_TOUCHPAD)) {
        int hostX = 0;
        int hostY = 0;
        if (Gtk::Widget* top = get_toplevel(); top && top != this) {
          // Finds the host's origin within the window. With the host at 200 and the pointer at
          // 212, edgeHover gets 12. If the host is itself the toplevel, the offset stays 0.
          translate_coordinates(*top, 0, 0, hostX, hostY);
        }
        edgeHover(event.x - hostX);
      }
      break;
    default:
      break;
  }
}

}  // namespace diro::shell
