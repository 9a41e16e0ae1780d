#pragma once

// What the Dara pages are made of: the top bar with a title, the body in the module frame, the
// loading emblem, and an SD guard captured or nothing.

#include <diro/files/orb_sd_guard.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::files::orbs {

// The shared top bar titled `title` with `actions` (managed widgets), packed into `page`.
void packOrbPageBar(Gtk::Box& page, const std::string& title, std::vector<Gtk::Widget*> actions = {});
// A body box in the module frame (a card of at most `maxWidth` on a tablet), packed into
// `page`; the frame owns the body.
Gtk::Box& packOrbPageBody(Gtk::Box& page, double maxWidth);
// The app-wide loading emblem, centred; 88 for a page's content, 24 in a busy row.
Gtk::Widget& orbLoadingEmblem(double size);
// The guard of the card that holds `path`, or null when it cannot be captured.
platform::Task<std::shared_ptr<DiroOrbSdGuard>> captureOrbSdGuard(std::string path,
                                                                  DiroOrbSdGuardDependencies dependencies);

}  // namespace diro::files::orbs
