#include <diro/sound/os_sound_controls.h>

#include <diro/sound/os_sound_scope.h>

namespace diro::sound {
namespace {

// Plays the press sound once the action has ended, unless the engine (held weakly: the action
// may outlive the control and the runtime) made another sound meanwhile.
platform::Task<void> actThenSound(std::function<platform::Task<void>()> callback,
                                  std::weak_ptr<DiroOsSoundEngine> engine, std::uint64_t before) {
  platform::Task<void> action = callback();
  co_await std::move(action);
  std::shared_ptr<DiroOsSoundEngine> held = engine.lock();
  if (held && held->emissionCount() == before) held->emit(DiroOsSoundEvent::primaryPress);
}

}  // namespace

std::function<void()> DiroOsSoundControls::press(const Gtk::Widget& context,
                                                 std::function<void()> callback) {
  if (!callback) return {};
  const Gtk::Widget* at = &context;
  return [at, callback = std::move(callback)] {
    // Found at press time: the scope appears once the sound runtime has started.
    DiroOsSoundEngine* engine = DiroOsSoundScope::maybeOf(*at);
    const std::uint64_t before = engine ? engine->emissionCount() : 0;
    callback();
    if (engine && engine->emissionCount() == before) engine->emit(DiroOsSoundEvent::primaryPress);
  };
}

std::function<void()> DiroOsSoundControls::pressAwaiting(const Gtk::Widget& context,
                                                         std::function<platform::Task<void>()> callback) {
  if (!callback) return {};
  const Gtk::Widget* at = &context;
  return [at, callback = std::move(callback)] {
    DiroOsSoundEngine* engine = DiroOsSoundScope::maybeOf(*at);
    std::weak_ptr<DiroOsSoundEngine> held = engine ? engine->weak_from_this() : std::weak_ptr<DiroOsSoundEngine>();
    const std::uint64_t before = engine ? engine->emissionCount() : 0;
    platform::spawn(actThenSound(callback, std::move(held), before), "Press");
  };
}

}  // namespace diro::sound
