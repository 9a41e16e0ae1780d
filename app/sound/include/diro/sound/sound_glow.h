#pragma once

// The screen-edge sound glow: its controller (made by the home) and the root's layer that
// shows it while a controller is set.

#include <diro/platform/listener_list.h>
#include <diro/platform/value_notifier.h>

#include <gtkmm/overlay.h>
#include <gtkmm/drawingarea.h>

#include <memory>

namespace diro::sound {

class DiroSoundGlowController {
 public:
  virtual ~DiroSoundGlowController() = default;
  // The current output level, 0..1, that the glow shows.
  virtual double level() const = 0;
};

using DiroSoundGlowValue = platform::ValueNotifier<std::shared_ptr<DiroSoundGlowController>>;

class DiroSoundGlowRoot : public Gtk::Overlay {
 public:
  explicit DiroSoundGlowRoot(DiroSoundGlowValue& glow);

 private:
  bool drawGlow(const Cairo::RefPtr<Cairo::Context>& cr);

  DiroSoundGlowValue& glow_;
  Gtk::DrawingArea edge_;
  platform::Subscription subscription_;
};

}  // namespace diro::sound
