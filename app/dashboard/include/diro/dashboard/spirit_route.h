#pragma once

// diroSpiritRoute: the shell's page route around a page. `settings.arguments` may carry the
// OS sound settings of the opening, which the sound observers read.

#include <diro/ui/route.h>

#include <memory>

namespace diro::dashboard {

std::shared_ptr<ui::PageRoute> diroSpiritRoute(std::unique_ptr<Gtk::Widget> page,
                                               ui::RouteSettings settings = {});

}  // namespace diro::dashboard
