/*
 * Picks the finish of a utility button: the tablet form builds it from the presentation's palette,
 * the phone form from the appearance found around the widget.
 */
#include "utility_button_finish.h"

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>

namespace diro::devices {

ui::ButtonFinish utilityTabletFinish(const Gtk::Widget& context) {
  // The four colours the finish takes, from the presentation's palette (these without one).
  dashboard::DiroDashPalette palette{};
  // Each lookup carries its own fallback; palette fields not set here keep their initial values.
  palette.surface = dashboard::diroCommunitySurface(context, 0xFFFFFFFF);
  palette.panel = dashboard::diroCommunityPanel(context, 0xFFEFEFEF);
  palette.softAccent = dashboard::diroCommunitySoftAccent(context, 0x22000000);
  palette.border = dashboard::diroCommunityBorder(context, 0x33000000);
  return dashboard::diroPaletteActionFinish(palette);
}

ui::ButtonFinish utilityButtonFinish(const Gtk::Widget& context, bool tablet) {
  // The layout is asked first, so awake or dream makes no difference to this choice on a tablet.
  if (tablet) return utilityTabletFinish(context);
  return page_services::DiroAppearanceScope::isAwake(context) ? dashboard::diroAwakeActionFinish()
                                                              : dashboard::diroItalianActionFinish();
}

}  // namespace diro::devices
