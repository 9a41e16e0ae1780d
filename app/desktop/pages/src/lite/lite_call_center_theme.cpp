/*
 * Computes the calls page's theme from whatever theme the parent widget sees, afresh on each call,
 * and answers null when the refined presentation is off.
 */
#include "lite/lite_call_center_theme.h"

#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>

namespace diro::desktop::lite {

CallCenterTheme::CallCenterTheme() { ui::setKey(*this, "lite-call-center-theme"); }

std::shared_ptr<const ui::ThemeData> CallCenterTheme::variantAt(Gtk::Widget& parent) const {
  if (!page_services::DiroAppearanceScope::usesRefinedPresentation(parent)) return nullptr;
  const ui::ThemeData& base = ui::Theme::of(parent);
  // The choice is made per call, so a switch between the two appearances needs no state kept here.
  return std::make_shared<const ui::ThemeData>(page_services::DiroAppearanceScope::isAwake(parent)
                                                   ? dashboard::DiroAwakeThemes::callCenterTheme(base)
                                                   : dashboard::DiroWholePhoneKiss::callCenterTheme(base));
}

}  // namespace diro::desktop::lite
