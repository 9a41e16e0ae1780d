/*
 * Picks the theme for one dashboard area from where the widget stands: null leaves the surrounding
 * theme in force, otherwise a variant is derived from it. The area id is checked once, at
 * construction, so the later lookup needs no error path for an unknown area.
 */
#include <diro/dashboard/dream_area_theme.h>

#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/errors.h>
#include <diro/ui/theme_host.h>

#include <algorithm>

namespace diro::dashboard {

DiroDreamAreaTheme::DiroDreamAreaTheme(std::string areaId) : areaId_(std::move(areaId)) {
  if (std::find(kDiroAreaIds.begin(), kDiroAreaIds.end(), areaId_) == kDiroAreaIds.end()) {
    throw ArgumentError("area", areaId_, "unknown Dream area");
  }
}

std::shared_ptr<const ui::ThemeData> DiroDreamAreaTheme::variantAt(Gtk::Widget& parent) const {
  // With the dashboard presentation its own theme holds; outside the refined presentation the
  // theme above holds as it is.
  if (DiroDashPresentation::maybeOf(parent) || !page_services::DiroAppearanceScope::usesRefinedPresentation(parent)) {
    return nullptr;
  }
  const ui::ThemeData& base = ui::Theme::of(parent);
  const bool awake = page_services::DiroAppearanceScope::isAwake(parent);
  // Both branches start from the theme in force at the parent; each call builds a fresh object.
  return std::make_shared<const ui::ThemeData>(awake ? DiroAwakeThemes::areaTheme(areaId_, base)
                                                     : DiroDreamKiss1250::areaTheme(areaId_, base));
}

}  // namespace diro::dashboard
