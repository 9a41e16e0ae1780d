#include <diro/church/pages/offering_mountain.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/living_wallpaper_view.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/color.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route_transition.h>

#include <gtkmm/button.h>

#include <algorithm>
#include <cmath>

namespace diro::church {
namespace {

double easeOutBack(double t) {
  constexpr double kOvershoot = 1.2;
  const double u = t - 1;
  return 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
}

Gtk::Label& keyed(Gtk::Label& label, const char* key) {
  ui::setKey(label, key);
  return label;
}

}  // namespace

std::string diroGroupedNumber(std::int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return number < 0 ? "-" + digits : digits;
}

DiroOfferingMountainPage::DiroOfferingMountainPage(DiroOfferingProgress progress, ui::FrameSource* frames)
    : progress_(progress) {
  ui::setKey(*this, "offering-mountain-page");
  ui::setOwnLook(*this, "background-color: #000000;");

  // The god wallpaper, whole, under a shade that darkens to black at the bottom.
  auto* wallpaper = Gtk::make_managed<dashboard::DiroLivingWallpaperView>(
      dashboard::DiroLivingWallpaperOptions{.destinationId = "god", .fit = dashboard::DiroWallpaperFit::contain});
  add(*wallpaper);
  auto* shade = Gtk::make_managed<Gtk::Box>();
  ui::setKey(*shade, "offering-mountain-shade");
  ui::setOwnLook(*shade, "background-image: linear-gradient(to bottom, rgba(0,0,0,0.05) 0%, rgba(0,0,0,0.35) 58%, "
                         "rgba(0,0,0,1) 100%);");
  ui::letPointersThrough(*shade);
  add_overlay(*shade);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 18);
  column->set_border_width(24);
  Gtk::Button& close = dashboard::diroIconButton("window-close-symbolic", "Close to Home", "offering-mountain-close");
  close.set_halign(Gtk::ALIGN_START);
  close.signal_clicked().connect([this] { ui::popToFirstPageFrom(*this); });
  column->pack_start(close, Gtk::PACK_SHRINK);

  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const std::string middle = awake ? "#2DD2AB" : "#FFD700";
  const std::string light = awake ? "#B8F5E6" : "#FFF1A8";
  accepted_.set_text("Your offering has been accepted on your mountain.");
  accepted_.set_line_wrap(true);
  accepted_.set_justify(Gtk::JUSTIFY_CENTER);
  accepted_.get_style_context()->add_class("diro-headline-medium");
  accepted_.set_opacity(0);
  ui::setKey(accepted_, "offering-mountain-accepted");
  ui::setOwnLook(accepted_, "color: " + middle + "; text-shadow: 0 0 12px " + light + ";");
  column->pack_end(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_SHRINK);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  card->get_style_context()->add_class("diro-card");
  card->set_border_width(16);
  ui::setKey(*card, "offering-mountain-card");
  card->pack_start(keyed(ui::wrappingLabel("Level " + diroGroupedNumber(progress_.altarLevel) + " of " +
                                               diroGroupedNumber(DiroOfferingProgress::kMaxAltarLevel),
                                           "diro-title-medium"),
                         "offering-mountain-level"),
                   Gtk::PACK_SHRINK);
  bar_.set_size_request(-1, 14);
  bar_.set_fraction(0);
  ui::setKey(bar_, "offering-mountain-climb");
  card->pack_start(bar_, Gtk::PACK_SHRINK);
  Gtk::Label& rings = keyed(ui::wrappingLabel(diroGroupedNumber(progress_.altarRings) + " / " +
                                                  diroGroupedNumber(DiroOfferingProgress::kAltarRingsPerLevel) + " PP",
                                              "diro-body-medium"),
                            "offering-mountain-rings");
  rings.set_xalign(1);
  card->pack_start(rings, Gtk::PACK_SHRINK);
  Gtk::Label& offered =
      keyed(ui::wrappingLabel("+" + diroGroupedNumber(progress_.offeringValue) + " PP offered", "diro-body-medium"),
            "offering-mountain-value");
  offered.set_xalign(1);
  card->pack_start(offered, Gtk::PACK_SHRINK);
  column->pack_end(*card, Gtk::PACK_SHRINK);
  column->pack_end(accepted_, Gtk::PACK_SHRINK);
  add_overlay(*column);
  show_all_children();

  ticker_ = frames ? std::make_unique<ui::FrameTicker>(*this, [this](ui::FrameTime at) { tick(at); }, *frames)
                   : std::make_unique<ui::FrameTicker>(*this, [this](ui::FrameTime at) { tick(at); });
  if (ui::animationsDisabled()) {
    tick(kEntrance);  // no animation: the words and the bar stand where they end
  } else {
    ticker_->start();
  }
}

double DiroOfferingMountainPage::targetFill() const {
  if (progress_.altarLevel >= DiroOfferingProgress::kMaxAltarLevel) return 1.0;
  return static_cast<double>(progress_.altarRings) / static_cast<double>(DiroOfferingProgress::kAltarRingsPerLevel);
}

void DiroOfferingMountainPage::tick(ui::FrameTime elapsed) {
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  const double entrance = std::clamp(ms / static_cast<double>(kEntrance.count()), 0.0, 1.0);
  accepted_.set_opacity(ui::easeOutCubic(std::clamp(entrance / 0.58, 0.0, 1.0)));
  // The words rise from 30 % of their height below their place as they grow to full size.
  const double rise = easeOutBack(std::clamp((entrance - 0.12) / 0.88, 0.0, 1.0));
  const int height = std::max(1, accepted_.get_allocated_height());
  accepted_.set_margin_top(std::max(0, static_cast<int>(std::lround((1 - rise) * 0.3 * height))));
  const double fill = std::clamp(ms / static_cast<double>(kBarFill.count()), 0.0, 1.0);
  bar_.set_fraction(targetFill() * ui::easeOutCubic(fill));
  if (entrance >= 1.0 && fill >= 1.0) ticker_->stop();
}

}  // namespace diro::church
