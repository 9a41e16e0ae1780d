#include <diro/dashboard/dream_area_theme.h>

#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/errors.h>
#include <diro/ui/anchoring.h>

#include <algorithm>

namespace diro::dashboard {

DiroDreamAreaTheme::DiroDreamAreaTheme(std::string areaId) : areaId_(std::move(areaId)) {
  if (std::find(kDiroAreaIds.begin(), kDiroAreaIds.end(), areaId_) == kDiroAreaIds.end()) {
    throw ArgumentError("area", areaId_, "unknown Dream area");
  }
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { follow(); });
}

void DiroDreamAreaTheme::follow() {
  Gtk::Widget* parent = get_parent();
  page_services::DiroAppearanceController* appearance =
      parent ? page_services::DiroAppearanceScope::maybeOf(*parent) : nullptr;
  appearance_ = appearance ? appearance->listen([this] { apply(); }) : platform::Subscription();
  ui::ThemeHost* above = parent ? ui::ThemeHost::maybeOf(*parent) : nullptr;
  themeAbove_ = above ? above->listen([this] { apply(); }) : platform::Subscription();
  apply();
}

void DiroDreamAreaTheme::apply() {
  Gtk::Widget* parent = get_parent();
  // With the dashboard presentation its own theme holds; outside the refined presentation the
  // theme above holds as it is.
  if (!parent || DiroDashPresentation::maybeOf(*parent) ||
      !page_services::DiroAppearanceScope::usesRefinedPresentation(*parent)) {
    clearTheme();
    return;
  }
  const ui::ThemeData& base = ui::Theme::of(*parent);
  const bool awake = page_services::DiroAppearanceScope::isAwake(*parent);
  setTheme(std::make_shared<const ui::ThemeData>(awake ? DiroAwakeThemes::areaTheme(areaId_, base)
                                                       : DiroDreamKiss1250::areaTheme(areaId_, base)));
}

}  // namespace diro::dashboard
