#pragma once

// DiroOsSoundScope: gives the pages below a widget the OS sound engine; none above means no
// sound is played.

#include <diro/sound/os_sound_engine.h>
#include <diro/ui/scope.h>

namespace diro::sound {

class DiroOsSoundScope {
 public:
  static ui::ScopeAttachment attach(Gtk::Widget& host, DiroOsSoundEngine& engine) {
    return ui::Scope<DiroOsSoundEngine>::attach(host, engine);
  }
  static DiroOsSoundEngine* maybeOf(const Gtk::Widget& widget) {
    return ui::Scope<DiroOsSoundEngine>::maybeOf(widget);
  }
};

}  // namespace diro::sound
