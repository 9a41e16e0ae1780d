#include <diro/ui/animation_settings.h>

#include <diro/platform/signal.h>

#include <gtkmm/settings.h>

namespace diro::ui {
namespace {

// Follows the default screen's settings from the first listener on, for the whole process.
class AnimationSetting {
 public:
  platform::Subscription listen(std::function<void(bool)> listener) {
    if (!watching_) {
      if (Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default()) {
        settings->property_gtk_enable_animations().signal_changed().connect(
            [this] { changes_.emit(animationsDisabled()); });
        watching_ = true;
      }
    }
    return changes_.subscribe(std::move(listener));
  }

 private:
  platform::Signal<bool> changes_;
  bool watching_ = false;
};

AnimationSetting& animationSetting() {
  // Never destroyed: the settings object may still report while the process ends.
  static auto* setting = new AnimationSetting();
  return *setting;
}

}  // namespace

bool animationsDisabled() {
  Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
  return settings && !settings->property_gtk_enable_animations().get_value();
}

platform::Subscription listenToAnimationsDisabled(std::function<void(bool disabled)> listener) {
  return animationSetting().listen(std::move(listener));
}

}  // namespace diro::ui
