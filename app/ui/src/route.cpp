#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include <diro_engine/errors.h>

namespace diro::ui {

Route::Route(RouteSettings settings) : settings_(std::move(settings)) {}

Route::~Route() = default;

Route* Route::maybeOf(const Gtk::Widget& widget) { return Scope<Route>::maybeOf(widget); }

void Route::attachScope(Gtk::Widget& root) { scope_ = Scope<Route>::attach(root, *this); }

void Route::detachScope() { scope_.detach(); }

bool Route::isCurrent() const {
  return navigator_ && navigator_->currentRoute().get() == this;
}

bool Route::isFirst() const {
  return navigator_ && !navigator_->history().empty() &&
         navigator_->history().front().get() == this;
}

PopDisposition Route::popDisposition() const {
  if (willPop_ && !willPop_()) return PopDisposition::doNotPop;
  return isFirst() ? PopDisposition::bubble : PopDisposition::pop;
}

void Route::close(std::any result) {
  if (!navigator_) throw StateError("This route is not in a navigator.");
  if (isCurrent()) {
    navigator_->pop(std::move(result));
  } else {
    navigator_->removeRoute(shared_from_this(), std::move(result));
  }
}

void Route::dispose() {
  if (navigator_) throw StateError("A route in a navigator is disposed by removing it there.");
  if (disposed_) return;
  disposed_ = true;
  popped_.tryComplete({});
  uninstall();
}

PageRoute::PageRoute(std::unique_ptr<Gtk::Widget> page, RouteSettings settings)
    : Route(std::move(settings)), page_(std::move(page)) {
  if (!page_) throw ArgumentError("A page route needs a page.");
}

void PageRoute::install(Navigator& navigator) {
  navigator.addPage(*page_);
  attachScope(*page_);
}

std::unique_ptr<Gtk::Widget> PageRoute::releasePageForExit() {
  if (page_) detachScope();
  return std::move(page_);
}

void PageRoute::uninstall() {
  if (!page_) return;
  detachScope();
  if (Navigator* at = navigator()) at->removePage(*page_);
  // The pop may come from a handler inside the page itself.
  destroyLater(std::move(page_));
}

}  // namespace diro::ui
