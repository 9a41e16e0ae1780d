#pragma once

// DiroSleepClock: the full-screen face the phone shows while it sleeps (key "diro-sleep-clock").
// On black, a dark brass face (key "sleep-clock-face") with one hand for the minutes (a turn an
// hour) and a ring of twelve hour orbs ("sleep-clock-hour-0" to "-11"), the orb of the current
// hour larger and lit. Each new minute flashes every orb (180 ms up, 240 ms down), each new hour
// flashes them more strongly (850 ms, 1,200 ms) and swells the current orb, and for the first
// ten seconds after midnight and after noon the whole face glows.
//
// It ticks once a second while the application is resumed and the clock is shown (a clock
// under another page, in a hidden tab or behind a hidden parent is not mapped and does not
// tick); a pause always ends with an immediate tick. Pulses run only for a change of minute or
// hour seen by a tick, and never while the platform asks for animations to be disabled; the
// face and the lit orb follow the time all the same. It is announced as "Sleep clock mode.
// Local time " and the hour and minute in the user's time-of-day format. It takes no input.

#include <diro/devices/clock_moment.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/timer.h>
#include <diro/ui/animation_controller.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/frame_source.h>

#include <gtkmm/eventbox.h>

#include <memory>
#include <string>

namespace diro::devices {

class DiroHourOrb;

namespace clock {
class ClockArtwork;
class ClockStage;
}  // namespace clock

class DiroSleepClock : public Gtk::EventBox {
 public:
  static constexpr std::chrono::milliseconds kTick{1000};

  explicit DiroSleepClock(platform::Clock& clock = platform::systemClock(),
                          ui::FrameSource& frames = ui::frameClockSource());
  ~DiroSleepClock() override;

  const DiroClockMoment& moment() const { return moment_; }
  // The face's glow at the last rebuild (0 outside the first ten seconds of 00:00 and 12:00).
  double glow() const { return glow_; }
  double minutePulse() const { return minutePulse_.value(); }
  double hourPulse() const { return hourPulse_.value(); }
  // The one-second tick is running.
  bool ticking() const { return timer_.active(); }
  // What screen readers announce.
  std::string spokenLabel() const;
  DiroHourOrb& orb(int index);
  // How often the face's own layer was painted.
  int facePaints() const;

 protected:
  void on_map() override;
  void on_unmap() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void tick();
  void configureTimer();
  // `relayout`: place the orbs again when their sizes changed (not while they are being placed).
  void rebuild(bool relayout = true);
  void placeOrb(int index, double side, double glow, bool awake);

  platform::Clock& clock_;
  DiroClockMoment moment_;
  double glow_ = 0;
  bool resumed_ = true;
  clock::ClockStage* stage_ = nullptr;
  // Made on first use and kept for the clock's life.
  std::unique_ptr<clock::ClockArtwork> artwork_;
  ui::AnimationController minutePulse_;
  ui::AnimationController hourPulse_;
  ui::AppLifecycle lifecycle_;
  platform::Subscription lifecycleChanges_;
  platform::Subscription animationChanges_;
  platform::TimerHandle timer_;
};

}  // namespace diro::devices
