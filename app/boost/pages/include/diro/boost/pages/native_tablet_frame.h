#pragma once

// The frame of a native program's page: the page alone on a phone; from 760 pixels under a
// presentation, one card of at most 1,120 pixels, centred, with 28 / 20 / 28 / 24 pixels
// around the page (left, top, right, bottom) and the page's own background left off.

#include <diro/dashboard/dash_module_frame.h>

#include <memory>

namespace diro::boost {

std::unique_ptr<dashboard::DiroDashModuleFrame> diroNativeTabletFrame(std::unique_ptr<Gtk::Widget> child);

}  // namespace diro::boost
