#pragma once

// DiroOsSoundControls: wraps the callbacks of buttons, switches, checkboxes, sliders and
// selection lists so that each use sounds through the nearest sound scope. An empty callback
// stays empty (the control is disabled). No control ever fails because of sound: without an
// engine, or once the control has left its window, nothing is played.
//
//   button.signal_clicked().connect(DiroOsSoundControls::press(button, [this] { save(); }));
//   toggle = DiroOsSoundControls::toggle(row, [this](bool on) { setQuiet(on); });

#include <diro/platform/task.h>
#include <diro/sound/os_sound_event.h>

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>

namespace diro::sound {

class DiroOsSoundEngine;

namespace detail {

// Where a control sits: a weak reference to its widget, so a callback that outlives the
// control plays nothing.
class SoundContext {
 public:
  explicit SoundContext(const Gtk::Widget& widget);
  ~SoundContext();
  SoundContext(const SoundContext&) = delete;
  SoundContext& operator=(const SoundContext&) = delete;

  // The widget still exists and sits in a window.
  bool mounted() const;
  // The engine of the nearest scope while mounted, else null.
  DiroOsSoundEngine* engine() const;
  // Emits through the scope's engine at this moment, only while mounted.
  void emit(DiroOsSoundEvent event) const;

 private:
  mutable GWeakRef widget_;
};

}  // namespace detail

class DiroOsSoundControls {
 public:
  // The press sound follows the action unless the engine the control found when this wrapper
  // was made accepted another sound meanwhile (a page that opens, a confirmation).
  static std::function<void()> press(const Gtk::Widget& context, std::function<void()> callback);
  // The same for an action that goes on after the press: the sound follows once it has ended,
  // and not at all if it failed.
  static std::function<void()> pressAwaiting(const Gtk::Widget& context,
                                             std::function<platform::Task<void>()> callback);

  // The callback runs first; then "toggle_enabled" for true, else "toggle_disabled".
  static std::function<void(bool)> toggle(const Gtk::Widget& context, std::function<void(bool)> onChanged);
  // As toggle; none counts as not true.
  static std::function<void(std::optional<bool>)> checkbox(const Gtk::Widget& context,
                                                           std::function<void(std::optional<bool>)> onChanged);
  // "slider_tick" after every change (the engine thins rapid movement).
  static std::function<void(double)> slider(const Gtk::Widget& context, std::function<void(double)> onChanged);
  // "selection_changed" after every change.
  template <class T>
  static std::function<void(std::optional<T>)> selection(const Gtk::Widget& context,
                                                         std::function<void(std::optional<T>)> onChanged) {
    return thenEmit(context, std::move(onChanged),
                    [](const std::optional<T>&) { return DiroOsSoundEvent::selectionChanged; });
  }

 private:
  template <class Value, class EventOf>
  static std::function<void(Value)> thenEmit(const Gtk::Widget& context, std::function<void(Value)> onChanged,
                                             EventOf eventOf) {
    if (!onChanged) return {};
    auto at = std::make_shared<detail::SoundContext>(context);
    return [at, onChanged = std::move(onChanged), eventOf](Value value) {
      onChanged(value);
      at->emit(eventOf(value));
    };
  }
};

}  // namespace diro::sound
