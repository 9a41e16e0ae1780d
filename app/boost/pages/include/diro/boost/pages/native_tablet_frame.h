#pragma once

// The tablet form of the input programs' pages, and of the personal and profile programs that
// share it.
//
// diroNativeDash: the rule. On a screen at least 760 logical pixels wide (exactly 760 counts)
// the community palette of the dashboard presentation or theme in scope, which is none when
// neither is; on a narrower screen none. A page that gets a palette uses its tablet layout.
//
// diroNativeTabletFrame: the frame. The page alone on a phone; from 760 pixels under a
// presentation, one card of at most 1,120 pixels, centred, with 28 / 20 / 28 / 24 pixels
// around the page (left, top, right, bottom) and the page's own background left off.

#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_palette.h>

#include <memory>

namespace diro::boost {

inline constexpr double kDiroNativeTabletWidth = 760;

const dashboard::DiroDashPalette* diroNativeDash(const Gtk::Widget& context);

std::unique_ptr<dashboard::DiroDashModuleFrame> diroNativeTabletFrame(std::unique_ptr<Gtk::Widget> child);

}  // namespace diro::boost
