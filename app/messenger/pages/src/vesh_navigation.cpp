/*
 * Pushes a page on the navigator found from a widget and returns a task that finishes when the
 * pushed route's result does. The deferred form first checks that its anchor still exists.
 */
#include <diro/messenger/pages/vesh_navigation.h>

#include <diro/dashboard/spirit_route.h>
#include <diro/platform/errors.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route_result.h>
#include <diro/ui/widget_watch.h>

namespace diro::messenger {

namespace {

platform::Task<void> untilPopped(ui::RouteResult closed) { co_await closed; }

// A failure at the push reaches whoever awaits the operation, never the caller's handler.
platform::Task<void> failed(std::exception_ptr error) {
  std::rethrow_exception(error);
  // Never reached, but it makes this function a coroutine, so the exception is kept in the task.
  co_return;
}

}  // namespace

platform::Task<void> veshPush(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> page) {
  try {
    ui::RouteResult closed = ui::Navigator::of(context).push(dashboard::diroSpiritRoute(std::move(page)));
    return untilPopped(std::move(closed));
  } catch (...) {
    return failed(std::current_exception());
  }
}

VeshOpen veshOpenFrom(Gtk::Widget& anchor, VeshAnchorOpener opener) {
  auto watch = std::make_shared<ui::WidgetWatch>(anchor);
  return [watch, opener = std::move(opener)](VeshPageBuilder build) -> platform::Task<void> {
    Gtk::Widget* shown = watch->get();
    if (!shown) return failed(std::make_exception_ptr(StateError("The messenger page that opens this one is closed.")));
    // An opener receives the builder unrun. Without one, the page is built here, after the anchor
    // was found alive.
    if (opener) return opener(*shown, std::move(build));
    return veshPush(*shown, build());
  };
}

}  // namespace diro::messenger
