/*
 * Gives a route its life in a navigator: installing puts the page in and publishes the route and
 * its storage as scopes on the page's root, and uninstalling undoes both. Before a pop, the guards
 * and the route's place in the history decide what happens. Disposal refuses a route that still
 * has a navigator, so the navigator has to let go of it first.
 */
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include <diro_engine/errors.h>

namespace diro::ui {

// The pop guards of one route; subscriptions remove theirs.
class Route::WillPopGuards final : public platform::detail::ListenerRegistry {
 public:
  platform::ListenerId add(std::function<bool()> guard) {
    // Ids count up from 1 and are not handed out again after a removal, so removing one twice
    // finds nothing and changes nothing.
    guards_.emplace_back(++lastId_, std::make_shared<std::function<bool()>>(std::move(guard)));
    return lastId_;
  }
  void remove(platform::ListenerId id) override {
    std::erase_if(guards_, [id](const auto& entry) { return entry.first == id; });
  }
  // Whether every guard lets the route go; a guard may remove guards while it is asked.
  bool allow() const {
    // The copy shares ownership of the functions, so a guard that removes itself stays alive while
    // it runs; one removed during the loop is still asked.
    const auto asked = guards_;
    for (const auto& [id, guard] : asked) {
      if (!(*guard)()) return false;
    }
    return true;
  }

 private:
  std::vector<std::pair<platform::ListenerId, std::shared_ptr<std::function<bool()>>>> guards_;
  platform::ListenerId lastId_ = 0;
};

Route::Route(RouteSettings settings)
    : settings_(std::move(settings)), willPop_(std::make_shared<WillPopGuards>()) {}

Route::~Route() = default;

Route* Route::maybeOf(const Gtk::Widget& widget) { return Scope<Route>::maybeOf(widget); }

void Route::attachScope(Gtk::Widget& root) {
  scope_ = Scope<Route>::attach(root, *this);
  storageScope_ = storage_.attachTo(root);
}

void Route::detachScope() {
  scope_.detach();
  storageScope_.detach();
}

platform::Subscription Route::addWillPop(std::function<bool()> willPop) {
  return platform::Subscription(willPop_, willPop_->add(std::move(willPop)));
}

bool Route::isCurrent() const {
  return navigator_ && navigator_->currentRoute().get() == this;
}

bool Route::isFirst() const {
  return navigator_ && !navigator_->history().empty() &&
         navigator_->history().front().get() == this;
}

// Guards come before position: a first route whose guard refuses gives doNotPop, not bubble.
PopDisposition Route::popDisposition() const {
  if (!willPop_->allow()) return PopDisposition::doNotPop;
  return isFirst() ? PopDisposition::bubble : PopDisposition::pop;
}

void Route::close(std::any result) {
  if (!navigator_) throw StateError("This route is not in a navigator.");
  if (isCurrent()) {
    navigator_->pop(std::move(result));
  } else {
    // A route below the current one is taken out where it stands; popping would close the wrong
    // one.
    navigator_->removeRoute(shared_from_this(), std::move(result));
  }
}

void Route::dispose() {
  if (navigator_) throw StateError("A route in a navigator is disposed by removing it there.");
  if (disposed_) return;
  // Set before the steps below, so that a dispose reached from within them returns early.
  disposed_ = true;
  popped_.tryComplete({});
  uninstall(WidgetRelease::later);
}

PageRoute::PageRoute(std::unique_ptr<Gtk::Widget> page, RouteSettings settings)
    : Route(std::move(settings)), page_(std::move(page)) {
  if (!page_) throw ArgumentError("A page route needs a page.");
}

void PageRoute::install(Navigator& navigator) {
  navigator.addPage(*page_);
  attachScope(*page_);
}

// Hands over the page without calling removePage and leaves page_ null, so a later uninstall does
// nothing.
std::unique_ptr<Gtk::Widget> PageRoute::releasePageForExit() {
  if (page_) detachScope();
  return std::move(page_);
}

void PageRoute::uninstall(WidgetRelease release) {
  if (!page_) return;
  detachScope();
  // There is no navigator when the call comes from dispose.
  if (Navigator* at = navigator()) at->removePage(*page_);
  if (release == WidgetRelease::now) {
    page_.reset();
    return;
  }
  // The pop may come from a handler inside the page itself.
  destroyLater(std::move(page_));
}

}  // namespace diro::ui
