#include <diro/ui/high_contrast.h>

#include <diro/platform/signal.h>

#include <gtkmm/settings.h>

namespace diro::ui {
namespace {

// Follows the default screen's theme name from the first listener on, for the whole process.
class HighContrastSetting {
 public:
  platform::Subscription listen(std::function<void(bool)> listener) {
    if (!watching_) {
      if (Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default()) {
        last_ = highContrast();
        settings->property_gtk_theme_name().signal_changed().connect([this] {
          const bool now = highContrast();
          if (now == last_) return;
          last_ = now;
          changes_.emit(now);
        });
        watching_ = true;
      }
    }
    return changes_.subscribe(std::move(listener));
  }

 private:
  platform::Signal<bool> changes_;
  bool watching_ = false;
  bool last_ = false;
};

HighContrastSetting& highContrastSetting() {
  // Never destroyed: the settings object may still report while the process ends.
  static auto* setting = new HighContrastSetting();
  return *setting;
}

}  // namespace

bool isHighContrastTheme(std::string_view themeName) {
  return themeName == "HighContrast" || themeName == "HighContrastInverse";
}

bool highContrast() {
  Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
  if (!settings) return false;
  const Glib::ustring theme = settings->property_gtk_theme_name().get_value();
  return isHighContrastTheme(theme.raw());
}

platform::Subscription listenToHighContrast(std::function<void(bool on)> listener) {
  return highContrastSetting().listen(std::move(listener));
}

}  // namespace diro::ui
