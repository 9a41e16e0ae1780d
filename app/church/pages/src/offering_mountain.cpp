/*
 * Builds a page that reports an accepted offering and plays a single entrance animation. The
 * constructor layers wallpaper, shade and content, and fixes the texts from the progress it is
 * given. From then on tick() alone moves things: it derives the opacity, size and place of the
 * words and the length of the climb bar from the elapsed time, and stops the ticker when both
 * motions are over. The bar draws itself from the fraction that tick() sets.
 */
#include <diro/church/pages/offering_mountain.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/living_wallpaper_view.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/color.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/decorated_box.h>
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

// Runs from 0 at t = 0 to 1 at t = 1, but passes 1 on the way: it peaks at about 1.053 near t =
// 0.64 and then falls back. Callers must accept values slightly above 1.
double easeOutBack(double t) {
  constexpr double kOvershoot = 1.2;
  const double u = t - 1;
  return 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
}

Gtk::Label& keyed(Gtk::Label& label, const char* key) {
  ui::setKey(label, key);
  return label;
}

// Traces a pill whose ends are half circles of radius height / 2; cairo joins the two arcs with
// straight edges. The shape needs a width of at least the height, or the arc centres change sides.
// The new sub-path keeps cairo from drawing a line from an earlier point to the first arc.
void roundedBar(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) {
  const double r = height / 2;
  cr->begin_new_sub_path();
  cr->arc(r, r, r, M_PI / 2, 3 * M_PI / 2);
  cr->arc(width - r, r, r, -M_PI / 2, M_PI / 2);
  cr->close_path();
}

void setColour(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour) {
  cr->set_source_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0, ui::blueOf(colour) / 255.0,
                      ui::alphaOf(colour) / 255.0);
}

constexpr int kBarHeight = 14;
// Alpha comes first: 0xC7 is 199 of 255, so about 78 % of the card's colour covers what lies
// behind it.
constexpr ui::Argb kCardFill = 0xC70C0A10;
constexpr ui::Argb kCardInk = 0xFFF5F1E8;

}  // namespace

DiroOfferingClimbBar::DiroOfferingClimbBar() { set_size_request(-1, kBarHeight); }

void DiroOfferingClimbBar::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // Minimum and natural height are equal, so the bar asks for no extra height when there is room
  // to spare.
  minimum = natural = kBarHeight;
}

bool DiroOfferingClimbBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = std::min<double>(kBarHeight, get_allocated_height());
  // A taller allocation leaves the bar at its own height and centres it: in 30 px the 14 px bar
  // starts 8 px down.
  cr->translate(0, (get_allocated_height() - height) / 2);
  roundedBar(cr, width, height);
  setColour(cr, ui::withOpacity(ui::kWhite, 0.18));
  cr->fill();
  // A fraction outside 0 to 1 is pulled back, so the fill never leaves the track. On a 200 px
  // track, 0.25 gives a clip 50 px wide.
  const double filled = std::clamp(get_fraction(), 0.0, 1.0) * width;
  if (filled > 0) {
    // The fill is cut from the whole track's shape, so it starts and ends round.
    cr->save();
    cr->rectangle(0, 0, filled, height);
    cr->clip();
    roundedBar(cr, width, height);
    setColour(cr, kGold);
    cr->fill();
    // Restoring drops the clip, which would otherwise limit whatever is drawn later with this
    // context.
    cr->restore();
  }
  return true;
}

// Commas go in from the right, so earlier insertions do not shift the later positions: 1234567
// becomes 1234,567 and then 1,234,567. The sign is added last and is never counted as a digit, so
// -123 stays -123.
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
  // The shade covers the whole wallpaper, so it would otherwise take the pointer events meant for
  // what lies below.
  ui::letPointersThrough(*shade);
  add_overlay(*shade);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 18);
  column->set_border_width(24);
  Gtk::Button& close = dashboard::diroIconButton("window-close-symbolic", "Close to Home", "offering-mountain-close");
  close.set_halign(Gtk::ALIGN_START);
  close.get_style_context()->add_class("flat");
  ui::setOwnLook(close, "color: " + ui::cssColor(kCardInk) + ";");
  close.signal_clicked().connect([this] { ui::popToFirstPageFrom(*this); });
  column->pack_start(close, Gtk::PACK_SHRINK);

  accepted_.set_text("Your offering has been accepted on your mountain.");
  accepted_.set_line_wrap(true);
  accepted_.set_justify(Gtk::JUSTIFY_CENTER);
  accepted_.get_style_context()->add_class("diro-headline-medium");
  // The words start invisible, so they do not flash at full strength before the first tick.
  accepted_.set_opacity(0);
  ui::setKey(accepted_, "offering-mountain-accepted");
  // The glyphs are opaque white; the gradient fills them.
  ui::setOwnLook(accepted_, "color: #FFFFFF; font-weight: 700;");
  // The appearance is known once the page stands in the tree under its scope.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    accepted_.setColours(acceptedColours(page_services::DiroAppearanceScope::isAwake(*this)));
  });
  // Children packed at the end stack from the bottom up. This empty box lies lowest and adds one
  // 18 px spacing under the card; the card comes next, and the words stand above it.
  column->pack_end(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_SHRINK);

  // The card is dark glass over the shade, whatever the theme: the page is always drawn on
  // black, so its text is always light.
  auto* glass = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = kCardFill, .borderRadius = 22, .borderColor = ui::withOpacity(ui::kWhite, 0.16)});
  ui::setKey(*glass, "offering-mountain-card");
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  card->set_border_width(18);
  glass->add(*card);
  card->pack_start(keyed(ui::wrappingLabel("Level " + diroGroupedNumber(progress_.altarLevel) + " of " +
                                               diroGroupedNumber(DiroOfferingProgress::kMaxAltarLevel),
                                           "diro-title-medium"),
                         "offering-mountain-level"),
                   Gtk::PACK_SHRINK);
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
  // The cast skips the bar. Only direct children of the card are reached, so a label nested in
  // another box would not get the light ink.
  for (Gtk::Widget* line : card->get_children()) {
    if (dynamic_cast<Gtk::Label*>(line)) ui::setOwnLook(*line, "color: " + ui::cssColor(kCardInk) + ";");
  }
  column->pack_end(*glass, Gtk::PACK_SHRINK);
  column->pack_end(accepted_, Gtk::PACK_SHRINK);
  // Later overlays are drawn over earlier ones, so the content has to be added after the shade to
  // stay undimmed.
  add_overlay(*column);
  show_all_children();

  // A frame source passed by the caller drives the animation; without one the ticker uses its
  // default. The ticker must exist before tick() is called, even when it is never started, because
  // tick() may stop it.
  ticker_ = frames ? std::make_unique<ui::FrameTicker>(*this, [this](ui::FrameTime at) { tick(at); }, *frames)
                   : std::make_unique<ui::FrameTicker>(*this, [this](ui::FrameTime at) { tick(at); });
  if (ui::animationsDisabled()) {
    tick(kEntrance);  // no animation: the words and the bar stand where they end
  } else {
    ticker_->start();
  }
}

std::vector<ui::Argb> DiroOfferingMountainPage::acceptedColours(bool awake) {
  if (awake) return {0xFFB8F5E6, 0xFF2DD2AB, 0xFFFFFFFF};
  return {0xFFFFF1A8, 0xFFFFD700, 0xFFFFFFFF};
}

// At the top level the bar is full whatever the ring count. Below it, the fill is the share of the
// level's rings, so a quarter of them gives 0.25. The casts keep the division from being a
// whole-number one, which would give 0 for any partly filled level.
double DiroOfferingMountainPage::targetFill() const {
  if (progress_.altarLevel >= DiroOfferingProgress::kMaxAltarLevel) return 1.0;
  return static_cast<double>(progress_.altarRings) / static_cast<double>(DiroOfferingProgress::kAltarRingsPerLevel);
}

// Everything is computed from the elapsed time and nothing is added up between calls, so late or
// dropped frames do not change where the animation ends.
void DiroOfferingMountainPage::tick(ui::FrameTime elapsed) {
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  const double entrance = std::clamp(ms / static_cast<double>(kEntrance.count()), 0.0, 1.0);
  // The fade uses the first 58 % of the entrance, so the words are opaque while they are still
  // moving.
  accepted_.set_opacity(ui::easeOutCubic(std::clamp(entrance / 0.58, 0.0, 1.0)));
  // The words rise from 30 % of their height below their place as they grow from 0.84 to full
  // size, a little past both before they settle.
  const double rise = easeOutBack(std::clamp((entrance - 0.12) / 0.88, 0.0, 1.0));
  accepted_.setPaintTransform(0.84 + 0.16 * rise, (1 - rise) * 0.3 * accepted_.get_allocated_height());
  const double fill = std::clamp(ms / static_cast<double>(kBarFill.count()), 0.0, 1.0);
  bar_.set_fraction(targetFill() * ui::easeOutCubic(fill));
  // The words and the bar have durations of their own, so the ticker runs until the longer one is
  // over.
  if (entrance >= 1.0 && fill >= 1.0) ticker_->stop();
}

}  // namespace diro::church
