#include "utility_button_finish.h"

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>

namespace diro::devices {
namespace {

using ui::Argb;
using ui::WidgetState;

constexpr Argb kTransparent = 0x00000000;

}  // namespace

ui::ButtonFinish utilityTabletFinish(const Gtk::Widget& context) {
  const Argb surface = dashboard::diroCommunitySurface(context, 0xFFFFFFFF);
  const Argb panel = dashboard::diroCommunityPanel(context, 0xFFEFEFEF);
  const Argb softAccent = dashboard::diroCommunitySoftAccent(context, 0x22000000);
  const Argb border = dashboard::diroCommunityBorder(context, 0x33000000);
  ui::ButtonFinish finish;
  finish.background = {{{{WidgetState::disabled}, panel}}, surface};
  finish.overlay = {{{{WidgetState::disabled}, kTransparent},
                     {{WidgetState::pressed}, softAccent},
                     {{WidgetState::focused}, softAccent},
                     {{WidgetState::hovered}, softAccent}},
                    kTransparent};
  finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{border, 1.0});
  finish.shape = ui::ShapeBorder{14, std::nullopt, std::nullopt};
  return finish;
}

ui::ButtonFinish utilityButtonFinish(const Gtk::Widget& context, bool tablet) {
  if (tablet) return utilityTabletFinish(context);
  return page_services::DiroAppearanceScope::isAwake(context) ? dashboard::diroAwakeActionFinish()
                                                              : dashboard::diroItalianActionFinish();
}

}  // namespace diro::devices
