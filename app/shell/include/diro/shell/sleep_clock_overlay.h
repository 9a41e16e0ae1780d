#pragma once

// DiroSleepClockOverlay: what covers the screen while the sleep clock is shown (key
// "sleep-clock-overlay"): the clock, which takes every touch, and a power button in the top
// right corner (key "sleep-clock-power-menu"). The button and a long press anywhere open the
// power menu.

#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <gtkmm/eventbox.h>
#include <gtkmm/gesturelongpress.h>

#include <functional>

namespace diro::shell {

class DiroSleepClockOverlay : public Gtk::EventBox {
 public:
  // `runPowerMenu` is the whole power-menu step (the press sound follows it); `showPowerMenu`
  // starts it in the background.
  DiroSleepClockOverlay(platform::Clock& clock, std::function<platform::Task<void>()> runPowerMenu,
                        std::function<void()> showPowerMenu);

 private:
  Glib::RefPtr<Gtk::GestureLongPress> longPress_;
};

}  // namespace diro::shell
