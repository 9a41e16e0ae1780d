#include <diro/dashboard/spirit_route.h>

namespace diro::dashboard {

std::shared_ptr<ui::PageRoute> diroSpiritRoute(std::unique_ptr<Gtk::Widget> page,
                                               ui::RouteSettings settings) {
  // GTK pages switch without a transition here, so the route is a plain page route.
  return std::make_shared<ui::PageRoute>(std::move(page), std::move(settings));
}

}  // namespace diro::dashboard
