#include <diro/sound/os_sound_controls.h>

#include <diro/sound/os_sound_engine.h>

namespace diro::sound {

std::function<void()> DiroOsSoundControls::press(const Gtk::Widget& context,
                                                 std::function<void()> callback) {
  if (!callback) return {};
  const Gtk::Widget* at = &context;
  return [at, callback = std::move(callback)] {
    // Found at press time: the scope appears once the sound runtime has started.
    DiroOsSoundEngine* engine = DiroOsSoundScope::maybeOf(*at);
    callback();
    if (engine) engine->emit(DiroOsSoundEvent::primaryPress);
  };
}

}  // namespace diro::sound
