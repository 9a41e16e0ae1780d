#pragma once

// The screen-edge sound glow's layer: the root view's glow slot holds a controller or none;
// while it holds one, a frame that breathes with the controller's level is painted over the
// content, taking no touches, repainted only when the level or the colour changed.

#include <diro/platform/listener_list.h>
#include <diro/platform/value_notifier.h>
#include <diro/sound/sound_glow_controller.h>

#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

#include <memory>

namespace diro::sound {

using DiroSoundGlowValue = platform::ValueNotifier<std::shared_ptr<DiroSoundGlowController>>;

// Paints the glow of `level` in `color` (ARGB) around a `width` x `height` screen.
void paintDiroSoundGlow(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, double level,
                        std::uint32_t color);

class DiroSoundGlowRoot : public Gtk::Overlay {
 public:
  explicit DiroSoundGlowRoot(DiroSoundGlowValue& glow);

 private:
  void follow();
  void showSnapshot();
  bool drawGlow(const Cairo::RefPtr<Cairo::Context>& cr);

  DiroSoundGlowValue& glow_;
  Gtk::DrawingArea edge_;
  std::optional<DiroSoundGlowSnapshot> painted_;
  platform::Subscription slot_;
  platform::Subscription controller_;
};

}  // namespace diro::sound
