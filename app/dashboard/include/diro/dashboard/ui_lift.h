#pragma once

// DiroUiLift100: derives from any theme a second one whose inputs, tooltips, snack bars,
// dialogs, sheets, list tiles, chips, popup menus, expansion tiles, check boxes and radios are
// restyled from the theme's own colour scheme and text theme: larger targets, clearer focus and
// error states, calmer surfaces. The root installs it over the whole application.
//
// A lift is computed once per theme object and served from a weak cache ("diro-ui-lift-100")
// afterwards, so the root keeps one theme object per style and night and lifts each once.

#include <diro/platform/weak_identity_cache.h>
#include <diro/ui/theme_data.h>

#include <memory>

namespace diro::dashboard {

class DiroUiLift100 {
 public:
  static constexpr const char* kCacheName = "diro-ui-lift-100";

  // The lifted theme of this very object (equal but distinct objects are lifted separately).
  static std::shared_ptr<const ui::ThemeData> apply(const std::shared_ptr<const ui::ThemeData>& theme);

  // The colours the lift derives from a scheme.
  struct Colors {
    ui::Argb muted, raised, outline, tint, disabledFill, barrier;
  };
  static Colors colorsOf(const ui::ColorScheme& scheme);

  static platform::WeakIdentityCache<ui::ThemeData, ui::ThemeData>& cache();

 private:
  static ui::ThemeData lift(const ui::ThemeData& theme);
};

}  // namespace diro::dashboard
