/*
 * Holds the current theme, keeps the screen's style sheet in step with it and finds the theme that
 * applies to a widget. Setting a theme keeps the outgoing one and the start time, from which
 * extension lookups blend old into new by the clock. A widget takes the host of its scope, then
 * the application's host, then a default theme.
 */
#include <diro/ui/theme_host.h>

#include <diro/ui/kept_shadow.h>
#include <diro/ui/theme_css.h>

#include "screen_sheet.h"

namespace diro::ui {
namespace {

// Not owned: the host's destructor clears it, so lookups never reach a destroyed host.
ThemeHost* applicationHost = nullptr;

}  // namespace

ThemeHost::ThemeHost(platform::Clock& clock)
    : clock_(clock), theme_(std::make_shared<ThemeData>()), changeStart_(clock.steadyNow()) {}

ThemeHost::ThemeHost(platform::Clock& clock, WithoutSheet) : ThemeHost(clock) { installsSheet_ = false; }

ThemeHost::~ThemeHost() {
  if (applicationHost == this) applicationHost = nullptr;
}

void ThemeHost::setTheme(ThemeData theme, std::chrono::milliseconds duration) {
  setTheme(std::make_shared<const ThemeData>(std::move(theme)), duration);
}

void ThemeHost::setTheme(std::shared_ptr<const ThemeData> theme, std::chrono::milliseconds duration) {
  // Null becomes a default theme, since theme_ is dereferenced unchecked below and in
  // extensionOfType.
  if (!theme) theme = std::make_shared<const ThemeData>();
  previous_ = theme_;
  theme_ = std::move(theme);
  changeStart_ = clock_.steadyNow();
  changeDuration_ = duration;
  if (installsSheet_) {
    if (sheet_) {
      sheet_->reload(themeCss(*theme_));
    } else {
      sheet_ = std::make_unique<detail::ScreenSheet>(themeCss(*theme_));
      detail::latestScreenThemeSheet() = sheet_->order();
      // The sheet's buttons, cards and app bars have their shadows drawn once, not blurred by
      // GTK at every paint.
      keepShadows();
    }
  }
  // Comes last, so listeners find the new theme and sheet in place.
  notifyListeners();
}

std::shared_ptr<const ThemeExtension> ThemeHost::extensionOfType(std::type_index type) const {
  auto current = theme_->extensionOfType(type);
  if (!current || !previous_ || changeDuration_.count() <= 0) return current;
  const auto elapsed = clock_.steadyNow() - changeStart_;
  if (elapsed >= changeDuration_) return current;
  auto before = previous_->extensionOfType(type);
  // An extension the old theme lacked appears at once, with no blend.
  if (!before) return current;
  // For example, 50 ms into a 200 ms change gives 0.25.
  const double t = std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(changeDuration_);
  return before->lerp(before, current.get(), t);
}

void ThemeHost::makeApplicationTheme() { applicationHost = this; }

ThemeHost* ThemeHost::maybeOf(const Gtk::Widget& widget) {
  if (ThemeHost* host = Scope<ThemeHost>::maybeOf(widget)) return host;
  return applicationHost;
}

std::shared_ptr<const ThemeData> Theme::sharedOf(const Gtk::Widget& widget) {
  if (ThemeHost* host = ThemeHost::maybeOf(widget)) return host->sharedTheme();
  return std::make_shared<const ThemeData>();
}

const ThemeData& Theme::of(const Gtk::Widget& widget) {
  if (ThemeHost* host = ThemeHost::maybeOf(widget)) return host->theme();
  // Static because a reference to it is returned.
  static const ThemeData empty;
  return empty;
}

}  // namespace diro::ui
