#pragma once

// "High contrast": the platform's request for stronger, whiter outlines. GTK 3 has no setting
// of its own for it: the desktop asks for it by choosing one of GTK's high-contrast themes
// ("HighContrast", "HighContrastInverse") as "gtk-theme-name", from its settings or the user's
// settings.ini. This is the one place that reads it; painters that thicken their strokes ask
// here. Tests set the theme name on GTK's default settings as the desktop would.
//
//   const bool strong = ui::highContrast();
//   platform::Subscription s = ui::listenToHighContrast([this](bool on) { repaint(); });

#include <diro/platform/listener_list.h>

#include <functional>
#include <string_view>

namespace diro::ui {

// Whether `themeName` is one of GTK's high-contrast themes.
bool isHighContrastTheme(std::string_view themeName);

// True when the platform asks for high contrast; false when it cannot be known (no display
// yet).
bool highContrast();

// Calls `listener` with the new answer each time it changes (not when the theme changes
// between two themes of the same kind), until the subscription ends. Call on the main thread
// once GTK is started.
platform::Subscription listenToHighContrast(std::function<void(bool on)> listener);

}  // namespace diro::ui
