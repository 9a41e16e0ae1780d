#pragma once

// diroSpiritRoute: the shell's page route around a page, so every page change has the same
// short fade-and-rise: pushed, the page comes in over 180 ms (ease-out cubic) from opacity
// 0.84 and 1.8 % of its height below its place; popped, it goes back the same way in 140 ms
// (ease-in cubic) before it leaves. The page below never moves. `settings.arguments` may carry
// the OS sound settings of the opening, which the sound observers read.

#include <diro/ui/route.h>

#include <memory>

namespace diro::dashboard {

ui::RouteTransition diroSpiritTransition();

std::shared_ptr<ui::PageRoute> diroSpiritRoute(std::unique_ptr<Gtk::Widget> page,
                                               ui::RouteSettings settings = {});

}  // namespace diro::dashboard
