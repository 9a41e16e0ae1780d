/*
 * Gives the calendar its slot sizes, the colour and wording that tell a received appointment from
 * one's own, and the frame around the page. The origin label reads its colours from the place it
 * sits in, so it is styled once when built and again each time it is mapped. The frame wraps its
 * child in a dashboard surface, limits the width and centres the result.
 */
#include <diro/vuruza/pages/calendar_presentation.h>

#include <diro/platform/text_helpers.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>

#include <algorithm>
#include <cmath>

namespace diro::vuruza {
namespace {

constexpr double kFrameMaxWidth = 1120;
constexpr int kFramePadding = 24;

const char* iconFor(bool received) { return received ? "call-incoming-symbolic" : "x-office-calendar-symbolic"; }

}  // namespace

// Both sizes grow with the text inside fixed bounds: scale 1 gives 48 by 56 and scale 2 gives 96
// by 88. The width stops growing at scale 2, the height at 3, and scale 0.8 is held at 48 by 52.
CalendarSlotSize calendarSlotSize(double textScale) {
  return {.width = static_cast<int>(std::lround(std::clamp(48 * textScale, 48.0, 96.0))),
          .height = static_cast<int>(std::lround(std::clamp(32 * textScale + 24, 52.0, 120.0)))};
}

ui::Argb DiroCalendarOrigin::color(const Gtk::Widget& context, bool received) {
  const bool night = ui::Theme::of(context).colorScheme.brightness == ui::Brightness::dark;
  const dashboard::DiroDashPalette& linen =
      dashboard::diroDashPaletteOf(dashboard::DiroDashVisualStyle::royalLinen, night);
  return received ? linen.accent : linen.primary;
}

// A name of blanks alone is trimmed to nothing and reads as plain "Received"; " Ann " reads as
// "Received · from Ann".
std::string DiroCalendarOriginLabel::textFor(bool received, const std::optional<std::string>& fromName) {
  if (!received) return "Yours";
  const std::string name = fromName ? platform::diroTrimmedText(*fromName) : std::string();
  return name.empty() ? "Received" : "Received \u00B7 from " + name;
}

DiroCalendarOriginLabel::DiroCalendarOriginLabel(bool received, std::optional<std::string> fromName)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6), received_(received) {
  auto* icon = Gtk::make_managed<ui::TintedIcon>(iconFor(received), 16, 0xFF000000);
  text_ = Gtk::make_managed<Gtk::Label>(textFor(received, fromName));
  text_->set_xalign(0);
  text_->set_line_wrap(true);
  pack_start(*icon, Gtk::PACK_SHRINK);
  pack_start(*text_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  applyLook();
}

// The constructor styles the label before it has a parent, so the colours are looked up again once
// it stands in its place.
void DiroCalendarOriginLabel::on_map() {
  applyLook();
  Gtk::Box::on_map();
}

void DiroCalendarOriginLabel::applyLook() {
  // Relies on the icon having been packed first.
  if (auto* icon = dynamic_cast<ui::TintedIcon*>(get_children().front())) {
    icon->setColour(DiroCalendarOrigin::color(*this, received_));
  }
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
  const ui::Argb ink = presentation ? presentation->palette().ink : ui::Theme::of(*this).colorScheme.onSurface;
  std::string look = "font-weight: 600;";
  // An ink of 0 leaves the colour to the surrounding style.
  if (ink != 0) look += " color: " + ui::cssColor(ink) + ";";
  ui::setOwnLook(*text_, look);
}

DiroDashCalendarFrame::DiroDashCalendarFrame(Gtk::Widget& child) {
  auto* box = Gtk::make_managed<ui::MaxSizeBox>(kFrameMaxWidth, std::nullopt);
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_margin_start(kFramePadding);
  box->set_margin_end(kFramePadding);
  box->set_margin_top(kFramePadding);
  box->set_margin_bottom(kFramePadding);
  auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .borderRadius = dashboard::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(16), .frost = true});
  surface->add(child);
  box->add(*surface);
  add(*box);
  show_all_children();
}

Gtk::Widget* DiroDashCalendarFrame::build(Gtk::Container& slot) {
  return Gtk::make_managed<DiroDashCalendarFrame>(slot);
}

}  // namespace diro::vuruza
