/*
 * Stacks a power button over the sleep clock and offers two ways to the power menu. The button
 * runs a task whose end the press sound waits for, while a long press on the overlay calls a plain
 * callback.
 */
#include <diro/shell/sleep_clock_overlay.h>

#include <diro/devices/sleep_clock.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>

#include <gtkmm/button.h>
#include <gtkmm/overlay.h>

namespace diro::shell {

DiroSleepClockOverlay::DiroSleepClockOverlay(platform::Clock& clock,
                                             std::function<platform::Task<void>()> runPowerMenu,
                                             std::function<void()> showPowerMenu) {
  ui::setKey(*this, "sleep-clock-overlay");
  auto* layers = Gtk::make_managed<Gtk::Overlay>();
  layers->add(*Gtk::make_managed<devices::DiroSleepClock>(clock));
  auto* power = Gtk::make_managed<Gtk::Button>();
  power->set_image_from_icon_name("system-shutdown-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  power->set_tooltip_text("Phone power");
  ui::setKey(*power, "sleep-clock-power-menu");
  power->set_halign(Gtk::ALIGN_END);
  power->set_valign(Gtk::ALIGN_START);
  power->set_margin_top(12);
  power->set_margin_end(12);
  // The press sound follows the whole power-menu step, and only when it played nothing itself.
  power->signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(*this, std::move(runPowerMenu)));
  layers->add_overlay(*power);
  add(*layers);
  // Held in a member because a GTK 3 widget does not keep its gestures alive: a local one would be
  // gone when the constructor returns, and long presses would do nothing.
  longPress_ = Gtk::GestureLongPress::create(*this);
  longPress_->signal_pressed().connect([showPowerMenu = std::move(showPowerMenu)](double, double) {
    showPowerMenu();
  });
}

}  // namespace diro::shell
