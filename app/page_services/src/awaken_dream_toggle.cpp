/*
 * Keeps a pointer to the nearest appearance controller and draws the button from its value. follow
 * renews that pointer on each hierarchy change, and showAppearance redraws after it and after each
 * notification. A click sets the controller's value and draws nothing itself, so a switch made
 * elsewhere shows in the same way.
 */
#include <diro/page_services/awaken_dream_toggle.h>

namespace diro::page_services {

DiroAwakenDreamHeaderToggle::DiroAwakenDreamHeaderToggle(bool labelled) : labelled_(labelled) {
  set_name("diro-awaken-dream-toggle");
  get_style_context()->add_class("diro-icon");
  set_image(icon_);
  set_always_show_image(true);
  // The scope above is known once the toggle has a place, and changes when it moves.
  hierarchy_ = signal_hierarchy_changed().connect([this](Gtk::Widget*) { follow(); });
  follow();
}

DiroAwakenDreamHeaderToggle::~DiroAwakenDreamHeaderToggle() { hierarchy_.disconnect(); }

void DiroAwakenDreamHeaderToggle::follow() {
  DiroAppearanceController* controller = DiroAppearanceScope::maybeOf(*this);
  // A move below the same controller keeps the one subscription instead of listening again.
  if (controller != controller_) {
    controller_ = controller;
    listening_ = controller ? controller->listen([this] { showAppearance(); }) : platform::Subscription();
  }
  showAppearance();
}

void DiroAwakenDreamHeaderToggle::showAppearance() {
  // Without a controller this reads as dream, so the disabled button shows the moon.
  const bool awake = controller_ && controller_->value() == DiroAppearance::awake;
  icon_.set_from_icon_name(awake ? "weather-clear-symbolic" : "weather-clear-night-symbolic", Gtk::ICON_SIZE_BUTTON);
  // The tooltip names what a click leads to, while the icon and label show the present state.
  set_tooltip_text(awake ? "Switch to the dream appearance" : "Switch to the awake appearance");
  set_label(labelled_ ? (awake ? "Awake" : "Dream") : "");
  set_sensitive(controller_ != nullptr);
}

void DiroAwakenDreamHeaderToggle::on_clicked() {
  if (!controller_) return;
  controller_->setValue(controller_->value() == DiroAppearance::awake ? DiroAppearance::dream : DiroAppearance::awake);
}

}  // namespace diro::page_services
