#pragma once

// DiroOsSoundControls::press: wraps a control's callback so that the press sound follows it
// through the nearest sound scope. An empty callback stays empty (the control is disabled).

#include <gtkmm/widget.h>

#include <functional>

namespace diro::sound {

class DiroOsSoundControls {
 public:
  static std::function<void()> press(const Gtk::Widget& context, std::function<void()> callback);
};

}  // namespace diro::sound
