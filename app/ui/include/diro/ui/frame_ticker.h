#pragma once

// FrameTicker: calls its owner once per frame while it is started and its widget can be seen
// moving: the widget is mapped, the application is in the foreground (AppLifecycle: not
// paused) and the platform does not ask for animations to be disabled (animation_settings.h).
// While any of these fails the ticker asks for no frames at all, and it goes on by itself
// once they hold again.
//
// A page under another page route is not mapped (the navigator keeps it as a hidden page of
// its stack), nor is a retained tab that is not shown, nor a sheet hidden under a page: none
// of them ticks.
//
//   ui::FrameTicker ticker_{orb_, [this](ui::FrameTime elapsed) { turn(elapsed); }};
//   ticker_.start();
//
// A ticker that drives a simulation rather than an animation (a game's fixed-step clock) is
// made with FrameTickerUse::simulation: it keeps ticking while animations are disabled, since
// the game would stop otherwise, and still stops while its view cannot be seen.
//
// Tests pass a ManualFrameSource and step the frames themselves.

#include <diro/ui/app_lifecycle.h>
#include <diro/ui/frame_source.h>
#include <diro/platform/listener_list.h>

#include <gtkmm/widget.h>

#include <functional>
#include <optional>

namespace diro::ui {

// Whether the time in which a started ticker could not tick (its widget hidden, the
// application in the background) counts in the elapsed time it reports.
enum class PausedTime { counts, skipped };

// What the ticker drives: an animation stops while animations are disabled, a simulation
// (see above) goes on.
enum class FrameTickerUse { animation, simulation };

class FrameTicker {
 public:
  // `onTick` gets the time since the first frame after start() (0 at that frame). With
  // PausedTime::counts the time in which the ticker could not tick counts too; with
  // PausedTime::skipped the elapsed time goes on after a pause from where it stood. The
  // widget must outlive the ticker, or the ticker must be a part of the widget.
  FrameTicker(Gtk::Widget& widget, std::function<void(FrameTime elapsed)> onTick,
              FrameSource& frames = frameClockSource(), PausedTime pausedTime = PausedTime::counts,
              FrameTickerUse use = FrameTickerUse::animation);
  ~FrameTicker();
  FrameTicker(const FrameTicker&) = delete;
  FrameTicker& operator=(const FrameTicker&) = delete;

  // Starts counting anew from the next frame, also when already started.
  void start();
  void stop();
  // Started and not stopped.
  bool isActive() const { return active_; }
  // Started and asking for frames now.
  bool isTicking() const { return frames_.active(); }

 private:
  void update();
  bool canTick() const;
  void onFrame(FrameTime time);

  Gtk::Widget& widget_;
  std::function<void(FrameTime)> onTick_;
  FrameSource& source_;
  FrameTickerUse use_;
  AppLifecycle lifecycle_;
  platform::Subscription lifecycleChanges_;
  platform::Subscription animationChanges_;
  sigc::connection mapped_;
  sigc::connection unmapped_;
  platform::Subscription frames_;
  bool active_ = false;
  PausedTime pausedTime_;
  std::optional<FrameTime> startedAt_;
  // The elapsed time of the last tick, where a skipped pause goes on from.
  FrameTime lastElapsed_{0};
};

}  // namespace diro::ui
