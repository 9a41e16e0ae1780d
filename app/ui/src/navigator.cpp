#include <diro/ui/navigator.h>

#include "page_stack.h"

#include <diro/ui/focus.h>
#include <diro/ui/frame_ticker.h>
#include <diro/ui/widget_tree.h>
#include <diro_engine/errors.h>

#include <gtkmm/window.h>

#include <algorithm>

namespace diro::ui {
namespace {

// Counts the reports in progress; a change started during one is refused.
class ReportingScope {
 public:
  explicit ReportingScope(int& depth) : depth_(depth) { ++depth_; }
  ~ReportingScope() { --depth_; }
  ReportingScope(const ReportingScope&) = delete;
  ReportingScope& operator=(const ReportingScope&) = delete;

 private:
  int& depth_;
};

}  // namespace

RoutePredicate withName(std::string name) {
  return [name = std::move(name)](const Route& route) { return route.settings().name == name; };
}

// A page moving on its route's transition: forward after a push (over the page below), in
// reverse after a pop (the popped page, kept here until it has left, over the page below).
struct Navigator::RunningTransition {
  RouteTransition transition;
  bool forward;
  Gtk::Widget* page;
  Gtk::Widget* below;
  std::unique_ptr<Gtk::Widget> exiting;  // the popped page, during a reverse
};

Navigator::Navigator(Observers observers)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), pages_(std::make_unique<detail::PageStack>()),
      observers_(std::move(observers)), frames_(&frameClockSource()) {
  for (auto& observer : observers_) {
    if (!observer) throw ArgumentError("A navigator observer is missing.");
    if (observer->navigator_) {
      throw StateError("A navigator observer already belongs to another navigator.");
    }
  }
  for (auto& observer : observers_) observer->navigator_ = this;
  pages_->set_hexpand(true);
  pages_->set_vexpand(true);
  pack_start(*pages_, Gtk::PACK_EXPAND_WIDGET);
  pages_->show();
}

Navigator::~Navigator() {
  pageFocus_.cancel();
  ticker_.reset();
  if (transition_ && transition_->exiting) pages_->remove(*transition_->exiting);
  transition_.reset();
  while (!history_.empty()) {
    std::shared_ptr<Route> route = history_.back();
    history_.pop_back();
    route->popped_.tryComplete({});
    route->uninstall(Route::WidgetRelease::now);
    markLeft(*route);
  }
  for (auto& observer : observers_) observer->navigator_ = nullptr;
}

Navigator* Navigator::maybeOf(const Gtk::Widget& widget) {
  Gtk::Widget* found = findAncestor(
      widget, [](Gtk::Widget& at) { return dynamic_cast<Navigator*>(&at) != nullptr; });
  return static_cast<Navigator*>(found);
}

Navigator& Navigator::of(const Gtk::Widget& widget) {
  if (Navigator* navigator = maybeOf(widget)) return *navigator;
  throw StateError("No navigator is above this widget.");
}

Navigator& Navigator::rootOf(const Gtk::Widget& widget) {
  Navigator* outermost = nullptr;
  for (Navigator* at = maybeOf(widget); at; at = parentOf(*at) ? maybeOf(*parentOf(*at)) : nullptr) {
    outermost = at;
  }
  if (!outermost) throw StateError("No navigator is above this widget.");
  return *outermost;
}

template <class Report>
void Navigator::tellObservers(Report report) {
  ReportingScope scope(reporting_);
  // A copy, so an observer's navigator going away mid-report cannot pull the list away.
  Observers observers = observers_;
  for (auto& observer : observers) report(*observer);
}

void Navigator::requireUnlocked() const {
  if (reporting_ > 0) {
    throw StateError("A navigator cannot change while it reports a change to its observers.");
  }
}

RouteResult Navigator::push(std::shared_ptr<Route> route) {
  requireUnlocked();
  if (!route) throw ArgumentError("A route is missing.");
  if (route->isDisposed()) throw StateError("A route that has left its navigator cannot be pushed again.");
  if (route->navigator_) throw StateError("This route is already in a navigator.");
  finishTransition();
  std::shared_ptr<Route> previous = currentRoute();
  Gtk::Widget* below = topPage();
  route->navigator_ = this;
  try {
    route->install(*this);
  } catch (...) {
    route->navigator_ = nullptr;
    throw;
  }
  history_.push_back(route);
  auto* pageRoute = dynamic_cast<PageRoute*>(route.get());
  if (pageRoute && pageRoute->transition() && below && pageRoute->page()) {
    startTransition(std::make_unique<RunningTransition>(
        RunningTransition{*pageRoute->transition(), true, pageRoute->page(), below, nullptr}));
  } else {
    showTopPage();
  }
  if (pageRoute && pageRoute->page()) {
    // A page that opens while the keyboard is in use takes it, as its user expects: Tab goes on
    // through its controls, not through what it covers. On a touch screen nothing is focused
    // (a focused control would wear its focused look), and a first Tab still enters the page.
    pageFocus_.cancel();
    pageFocus_ = addPostFrameCallback(*pageRoute->page(), [this, page = pageRoute->page()] {
      if (offstage_ || topPage() != page || !page->get_mapped()) return;
      auto* window = dynamic_cast<Gtk::Window*>(page->get_toplevel());
      if (window && gtk_window_get_focus_visible(window->gobj())) focusFirstControlIn(*page);
    });
  }
  tellObservers([&](NavigatorObserver& observer) { observer.didPush(route, previous); });
  return route->popped();
}

void Navigator::pop(std::any result) {
  requireUnlocked();
  popTop(std::move(result));
}

void Navigator::popTop(std::any result) {
  if (history_.empty()) throw StateError("There is no route to pop.");
  finishTransition();
  Gtk::Widget* shown = topPage();
  std::shared_ptr<Route> route = history_.back();
  history_.pop_back();
  route->popped_.tryComplete(std::move(result));
  std::unique_ptr<RunningTransition> leaving;
  auto* pageRoute = dynamic_cast<PageRoute*>(route.get());
  if (pageRoute && pageRoute->transition() && pageRoute->page() && pageRoute->page() == shown && topPage()) {
    // The popped page stays on screen, over the page below, until its reverse has played.
    Gtk::Widget* page = pageRoute->page();
    leaving = std::make_unique<RunningTransition>(
        RunningTransition{*pageRoute->transition(), false, page, topPage(), pageRoute->releasePageForExit()});
  }
  route->uninstall(Route::WidgetRelease::later);
  if (leaving) {
    startTransition(std::move(leaving));
  } else {
    showTopPage();
  }
  std::shared_ptr<Route> now = currentRoute();
  tellObservers([&](NavigatorObserver& observer) { observer.didPop(route, now); });
  markLeft(*route);
}

void Navigator::popUntil(const RoutePredicate& predicate) {
  requireUnlocked();
  finishTransition();
  while (!history_.empty() && !predicate(*history_.back())) popTop({});
}

void Navigator::removeRoute(const std::shared_ptr<Route>& route, std::any result) {
  requireUnlocked();
  finishTransition();
  auto at = std::find(history_.begin(), history_.end(), route);
  if (!route || at == history_.end()) {
    throw ArgumentError("The route to remove is not in this navigator.");
  }
  std::shared_ptr<Route> removed = route;  // the caller's pointer may live in history_
  std::shared_ptr<Route> below = at == history_.begin() ? nullptr : *(at - 1);
  history_.erase(at);
  removed->popped_.tryComplete(std::move(result));
  removed->uninstall(Route::WidgetRelease::later);
  showTopPage();
  tellObservers([&](NavigatorObserver& observer) { observer.didRemove(removed, below); });
  markLeft(*removed);
}

void Navigator::replace(const std::shared_ptr<Route>& oldRoute, std::shared_ptr<Route> newRoute) {
  requireUnlocked();
  finishTransition();
  auto at = std::find(history_.begin(), history_.end(), oldRoute);
  if (!oldRoute || at == history_.end()) {
    throw ArgumentError("The route to replace is not in this navigator.");
  }
  if (!newRoute) throw ArgumentError("A route is missing.");
  if (newRoute->isDisposed() || newRoute->navigator_) {
    throw StateError("The replacing route is already in a navigator or has left one.");
  }
  std::shared_ptr<Route> replaced = oldRoute;
  newRoute->navigator_ = this;
  try {
    newRoute->install(*this);
  } catch (...) {
    newRoute->navigator_ = nullptr;
    throw;
  }
  *at = newRoute;
  replaced->popped_.tryComplete({});
  replaced->uninstall(Route::WidgetRelease::later);
  showTopPage();
  tellObservers([&](NavigatorObserver& observer) { observer.didReplace(newRoute, replaced); });
  markLeft(*replaced);
}

bool Navigator::maybePop(std::any result) {
  std::shared_ptr<Route> route = currentRoute();
  if (!route) return false;
  switch (route->popDisposition()) {
    case PopDisposition::bubble:
      return false;
    case PopDisposition::doNotPop:
      return true;
    case PopDisposition::pop:
      pop(std::move(result));
      return true;
  }
  return false;
}

bool Navigator::canPop() const { return history_.size() > 1; }

std::shared_ptr<Route> Navigator::currentRoute() const {
  return history_.empty() ? nullptr : history_.back();
}

bool Navigator::contains(const Route& route) const {
  return std::any_of(history_.begin(), history_.end(),
                     [&route](const auto& held) { return held.get() == &route; });
}

void Navigator::markLeft(Route& route) {
  route.navigator_ = nullptr;
  route.disposed_ = true;
}

void Navigator::addPage(Gtk::Widget& page) {
  pages_->addPage(page);
  // As if the page had been there when the window was shown with show_all(); widgets meant
  // to stay hidden say so with set_no_show_all().
  page.show_all();
}

void Navigator::removePage(Gtk::Widget& page) {
  if (page.get_parent() == pages_.get()) pages_->remove(page);
}

Gtk::Widget* Navigator::topPage() const {
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    if (!(*it)->isPage()) continue;
    auto* page = dynamic_cast<PageRoute*>(it->get());
    return page ? page->page() : nullptr;
  }
  return nullptr;
}

void Navigator::setOffstage(bool offstage) {
  if (offstage == offstage_) return;
  offstage_ = offstage;
  showTopPage();
}

void Navigator::showTopPage() {
  bool pageAbove = false;
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    (*it)->setCovered(offstage_ || pageAbove);
    if ((*it)->isPage()) pageAbove = true;
  }
  // Pages in history order, a page that is leaving on top of them all; the top page is shown,
  // and so is the page below a transition while it plays.
  std::vector<Gtk::Widget*> order;
  for (const auto& route : history_) {
    if (auto* page = dynamic_cast<PageRoute*>(route.get()); page && page->page()) order.push_back(page->page());
  }
  if (transition_ && transition_->exiting) order.push_back(transition_->exiting.get());
  pages_->order(order);
  Gtk::Widget* top = topPage();
  for (Gtk::Widget* page : order) {
    const bool moving = transition_ && (page == transition_->page || page == transition_->below);
    pages_->setShown(*page, page == top || moving);
  }
}

void Navigator::setFrameSource(FrameSource& frames) {
  finishTransition();
  ticker_.reset();
  frames_ = &frames;
}

void Navigator::startTransition(std::unique_ptr<RunningTransition> transition) {
  transition_ = std::move(transition);
  showTopPage();
  pages_->present(*transition_->page, transition_->transition.at(transition_->forward, FrameTime{0}));
  if (!ticker_) ticker_ = std::make_unique<FrameTicker>(*pages_, [this](FrameTime elapsed) { stepTransition(elapsed); }, *frames_);
  ticker_->start();
  // Off screen, in the background or with animations disabled the page is simply there (or
  // gone) at once.
  if (!ticker_->isTicking()) finishTransition();
}

void Navigator::stepTransition(FrameTime elapsed) {
  if (!transition_) return;
  if (elapsed >= transition_->transition.duration(transition_->forward)) {
    finishTransition();
    return;
  }
  pages_->present(*transition_->page, transition_->transition.at(transition_->forward, elapsed));
}

void Navigator::finishTransition() {
  if (!transition_) return;
  if (ticker_) ticker_->stop();
  std::unique_ptr<RunningTransition> ended = std::move(transition_);
  if (ended->exiting) {
    pages_->remove(*ended->exiting);
    // The pop may have come from a handler inside the page itself.
    destroyLater(std::move(ended->exiting));
  } else {
    pages_->present(*ended->page, PagePresentation{});
  }
  showTopPage();
}

void popPageFrom(const Gtk::Widget& widget) {
  Navigator* navigator = Navigator::maybeOf(widget);
  if (navigator != nullptr && navigator->canPop()) navigator->pop();
}

void popToFirstPageFrom(const Gtk::Widget& widget) {
  Navigator* navigator = Navigator::maybeOf(widget);
  if (navigator == nullptr || navigator->history().empty()) return;
  const Route* first = navigator->history().front().get();
  navigator->popUntil([first](const Route& route) { return &route == first; });
}

}  // namespace diro::ui
