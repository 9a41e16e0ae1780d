#include "lite/lite_call_center_theme.h"

#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>

namespace diro::desktop::lite {

CallCenterTheme::CallCenterTheme() {
  ui::setKey(*this, "lite-call-center-theme");
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { follow(); });
}

void CallCenterTheme::follow() {
  Gtk::Widget* parent = get_parent();
  auto* appearance = parent ? page_services::DiroAppearanceScope::maybeOf(*parent) : nullptr;
  appearance_ = appearance ? appearance->listen([this] { apply(); }) : platform::Subscription();
  ui::ThemeHost* above = parent ? ui::ThemeHost::maybeOf(*parent) : nullptr;
  themeAbove_ = above ? above->listen([this] { apply(); }) : platform::Subscription();
  apply();
}

void CallCenterTheme::apply() {
  Gtk::Widget* parent = get_parent();
  if (!parent || !page_services::DiroAppearanceScope::usesRefinedPresentation(*parent)) {
    clearTheme();
    return;
  }
  const ui::ThemeData& base = ui::Theme::of(*parent);
  setTheme(std::make_shared<const ui::ThemeData>(page_services::DiroAppearanceScope::isAwake(*parent)
                                                     ? dashboard::DiroAwakeThemes::callCenterTheme(base)
                                                     : dashboard::DiroWholePhoneKiss::callCenterTheme(base)));
}

}  // namespace diro::desktop::lite
