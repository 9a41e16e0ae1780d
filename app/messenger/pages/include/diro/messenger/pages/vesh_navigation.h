#pragma once

// How messenger pages open one another, and how a page hears that the shared session changed.
//
// An open operation (VeshOpen) takes a builder of the page to show, pushes the page with the
// shell's spirit route and completes once the page has been popped, so the opener can rebuild
// what the page changed:
//
//   co_await open_([this] { return std::make_unique<VeshContactsPage>(session_, adapter_); });
//   ticket.check();
//   rebuild();

#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <functional>
#include <memory>

namespace diro::messenger {

using VeshPageBuilder = std::function<std::unique_ptr<Gtk::Widget>()>;
using VeshOpen = std::function<platform::Task<void>(VeshPageBuilder)>;

// Pushes `page` with the spirit route onto the navigator that encloses `context` now, and
// completes when it has been popped. StateError (at once) when no navigator encloses it.
platform::Task<void> veshPush(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> page);

// How an anchor opens a page itself (pushing it and rebuilding afterwards, say).
using VeshAnchorOpener = std::function<platform::Task<void>(Gtk::Widget& anchor, VeshPageBuilder build)>;

// The open operation of `anchor`: each call pushes onto the navigator that encloses `anchor` at
// that moment, or runs `opener` with it when one is given. Once `anchor` is gone a call fails
// with a StateError and builds nothing.
VeshOpen veshOpenFrom(Gtk::Widget& anchor, VeshAnchorOpener opener = {});

// A page whose content is drawn from the session: told when a load refilled the session (the
// connecting gate's refresh), it shows the session as it now is, keeping what the user typed
// and where the lists stand.
class VeshSessionView {
 public:
  virtual void sessionChanged() = 0;

 protected:
  ~VeshSessionView() = default;
};

}  // namespace diro::messenger
