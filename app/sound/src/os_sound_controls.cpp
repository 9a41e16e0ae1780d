#include <diro/sound/os_sound_controls.h>

#include <diro/sound/os_sound_engine.h>
#include <diro/sound/os_sound_scope.h>

#include <gtkmm/window.h>

namespace diro::sound {
namespace detail {

SoundContext::SoundContext(const Gtk::Widget& widget) {
  g_weak_ref_init(&widget_, const_cast<GtkWidget*>(widget.gobj()));
}

SoundContext::~SoundContext() { g_weak_ref_clear(&widget_); }

bool SoundContext::mounted() const {
  auto* widget = static_cast<GtkWidget*>(g_weak_ref_get(&widget_));
  if (widget == nullptr) return false;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  const bool inWindow = gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top);
  g_object_unref(widget);
  return inWindow;
}

DiroOsSoundEngine* SoundContext::engine() const {
  if (!mounted()) return nullptr;
  auto* widget = static_cast<GtkWidget*>(g_weak_ref_get(&widget_));
  DiroOsSoundEngine* engine = DiroOsSoundScope::maybeOf(*Glib::wrap(widget));
  g_object_unref(widget);
  return engine;
}

void SoundContext::emit(DiroOsSoundEvent event) const {
  if (DiroOsSoundEngine* found = engine()) found->emit(event);
}

}  // namespace detail

namespace {

using detail::SoundContext;

struct KeptEngine {
  std::weak_ptr<DiroOsSoundEngine> engine;
  bool present = false;

  static KeptEngine of(const SoundContext& context) {
    DiroOsSoundEngine* found = context.engine();
    if (!found) return {};
    return {found->weak_from_this(), true};
  }
  std::uint64_t count() const {
    auto held = engine.lock();
    return held ? held->emissionCount() : 0;
  }
  // No kept engine, or one that accepted nothing since `before`: the press sound is due.
  bool quietSince(std::uint64_t before) const {
    auto held = engine.lock();
    return !present || !held || held->emissionCount() == before;
  }
};

// The engine a wrapper compares against: the one found when the wrapper was made, or, for a
// control built before it was placed in a window (as GTK widgets are), the one found when it
// is first used.
KeptEngine keptFor(const SoundContext& context, const KeptEngine& whenMade) {
  return whenMade.present ? whenMade : KeptEngine::of(context);
}

platform::Task<void> actThenSound(std::function<platform::Task<void>()> callback,
                                  std::shared_ptr<SoundContext> context, KeptEngine kept) {
  const std::uint64_t before = kept.count();
  platform::Task<void> action = callback();
  co_await std::move(action);
  if (kept.quietSince(before)) context->emit(DiroOsSoundEvent::primaryPress);
}

}  // namespace

std::function<void()> DiroOsSoundControls::press(const Gtk::Widget& context,
                                                 std::function<void()> callback) {
  if (!callback) return {};
  auto at = std::make_shared<SoundContext>(context);
  // Taken now when the control already sits under its scope: the scope may change later, the
  // comparison still concerns the engine the control was built under.
  KeptEngine kept = KeptEngine::of(*at);
  return [at, whenMade = std::move(kept), callback = std::move(callback)] {
    const KeptEngine kept = keptFor(*at, whenMade);
    const std::uint64_t before = kept.count();
    callback();
    if (kept.quietSince(before)) at->emit(DiroOsSoundEvent::primaryPress);
  };
}

std::function<void()> DiroOsSoundControls::pressAwaiting(const Gtk::Widget& context,
                                                         std::function<platform::Task<void>()> callback) {
  if (!callback) return {};
  auto at = std::make_shared<SoundContext>(context);
  KeptEngine kept = KeptEngine::of(*at);
  return [at, whenMade = std::move(kept), callback = std::move(callback)] {
    platform::spawn(actThenSound(callback, at, keptFor(*at, whenMade)), "Press");
  };
}

std::function<void(bool)> DiroOsSoundControls::toggle(const Gtk::Widget& context,
                                                      std::function<void(bool)> onChanged) {
  return thenEmit(context, std::move(onChanged), [](bool on) {
    return on ? DiroOsSoundEvent::toggleEnabled : DiroOsSoundEvent::toggleDisabled;
  });
}

std::function<void(std::optional<bool>)> DiroOsSoundControls::checkbox(
    const Gtk::Widget& context, std::function<void(std::optional<bool>)> onChanged) {
  return thenEmit(context, std::move(onChanged), [](std::optional<bool> on) {
    return on.value_or(false) ? DiroOsSoundEvent::toggleEnabled : DiroOsSoundEvent::toggleDisabled;
  });
}

std::function<void(double)> DiroOsSoundControls::slider(const Gtk::Widget& context,
                                                        std::function<void(double)> onChanged) {
  return thenEmit(context, std::move(onChanged), [](double) { return DiroOsSoundEvent::sliderTick; });
}

}  // namespace diro::sound
