/*
 * Works out the colours, icon button and label style text that the Aleph pages share. The colours
 * are computed afresh on each call from the widget's appearance and the volume, so a page asks
 * again after either has changed.
 */
#include "aleph_look.h"

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/keys.h>

#include <gtkmm/image.h>
#include <diro/page_services/appearance.h>

namespace diro::dashboard {

AlephLook AlephLook::of(const Gtk::Widget& context, DiroAlephVolume volume) {
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  // The dream colour comes first and the awake one second; swapping them at a call compiles
  // without complaint.
  auto pick = [awake](ui::Argb dream, ui::Argb day) { return awake ? day : dream; };
  AlephLook look{};
  // This fallback depends on the volume, unlike the ones below, which depend on the appearance. It
  // must be set before the top bar's colour, which is derived from it.
  look.background = diroCommunityBackground(context, volume == DiroAlephVolume::aleph ? 0xFF090D1A : 0xFF0D1426);
  look.topbar = diroCommunityTopbar(context, look.background);
  look.headerInk = diroCommunityHeaderInk(context, pick(0xFFF2F5FF, 0xFFF7FAF9));
  look.ink = diroCommunityInk(context, pick(0xFFF2F5FF, 0xFFF7FAF9));
  look.muted = diroCommunityMuted(context, pick(0xFFB8C7E6, 0xFFB8E3E6));
  look.action = diroCommunityAction(context, pick(0xFF8B7BFF, 0xFF7BF7FF));
  look.surface = diroCommunitySurface(context, pick(0xFF10182A, 0xFF102A27));
  look.panel = diroCommunityPanel(context, pick(0xFF17233B, 0xFF173B37));
  look.softAccent = diroCommunitySoftAccent(context, pick(0xFF2A2350, 0xFF23504B));
  look.border = diroCommunityBorder(context, pick(0xFF445575, 0xFF3F7A73));
  look.radius = awake ? 9 : 20;
  return look;
}

Gtk::Button& alephIconButton(const Gtk::Widget& context, const char* icon, const std::string& tooltip,
                             const std::string& key) {
  // Either condition is enough for the theme's button; the finished one needs both a dream
  // appearance and no community palette.
  if (page_services::DiroAppearanceScope::isAwake(context) || diroCommunityPalette(context)) {
    return diroIconButton(icon, tooltip, key);
  }
  auto* button = Gtk::make_managed<ui::FinishedButton>(diroItalianActionFinish());
  button->set_image(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON));
  button->set_tooltip_text(tooltip);
  // The button shows only an image, so the tooltip text also serves as its name for assistive
  // technology.
  if (auto accessible = button->get_accessible()) accessible->set_name(tooltip);
  button->get_style_context()->add_class("diro-icon");
  ui::setKey(*button, key);
  return *button;
}

// Size 13 and weight 600 give "color: ...; font-size: 13px; font-weight: 600;". The closing
// semicolon matters, because callers append further declarations directly to the result.
std::string alephTextLook(ui::Argb colour, int pixelSize, int weight) {
  return "color: " + ui::cssColor(colour) + "; font-size: " + std::to_string(pixelSize) +
         "px; font-weight: " + std::to_string(weight) + ";";
}

}  // namespace diro::dashboard
