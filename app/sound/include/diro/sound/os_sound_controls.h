#pragma once

// DiroOsSoundControls::press: wraps a control's callback so that the press sound follows it
// through the nearest sound scope, unless the action made a sound of its own meanwhile (a page
// that opens, a confirmation). An empty callback stays empty (the control is disabled).

#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <functional>

namespace diro::sound {

class DiroOsSoundControls {
 public:
  static std::function<void()> press(const Gtk::Widget& context, std::function<void()> callback);
  // The same for an action that goes on after the press: the sound follows once it has ended.
  static std::function<void()> pressAwaiting(const Gtk::Widget& context,
                                             std::function<platform::Task<void>()> callback);
};

}  // namespace diro::sound
