#pragma once

// DiroSleepClock: the full-screen sleep clock: the local time on black, updated every second.

#include <diro/platform/timer.h>

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

namespace diro::devices {

class DiroSleepClock : public Gtk::EventBox {
 public:
  explicit DiroSleepClock(platform::Clock& clock = platform::systemClock());

  // "HH:MM" of the clock's local time.
  std::string timeText() const;

 private:
  void tick();

  platform::Clock& clock_;
  Gtk::Label time_;
  platform::TimerHandle timer_;
};

}  // namespace diro::devices
