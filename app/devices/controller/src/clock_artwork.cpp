#include "clock_artwork.h"

#include <diro/ui/painting.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::devices::clock {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr ui::Argb kDisc = 0xFF050403;
constexpr ui::Argb kInnerRing = 0xFF7D5935;
constexpr double kInnerRingOpacity = 0.45;
constexpr ui::Argb kHandGlow = 0xFFFFC979;
constexpr ui::Argb kBar = 0xFFFFD292;
constexpr ui::Argb kHub = 0xFFD39B58;
constexpr ui::Argb kPin = 0xFF19130E;
constexpr ui::Argb kRingStops[] = {0xFF6C4926, 0xFFFFD69A, 0xFF4B301B};
constexpr ui::Argb kHandStops[] = {0xFF9B642E, 0xFFFFEDC3, 0xFFC98B48};
// A gradient across less than this is drawn in its last colour, as the toolkit does.
constexpr double kDegenerateSpan = 1.0 / 4096;

// A left-to-right gradient of three evenly spaced colours from `left` to `right`.
Cairo::RefPtr<Cairo::Pattern> leftToRight(double left, double right, const ui::Argb (&stops)[3]) {
  if (right - left < kDegenerateSpan) {
    const ui::Argb last = stops[2];
    return Cairo::SolidPattern::create_rgb(ui::redOf(last) / 255.0, ui::greenOf(last) / 255.0,
                                           ui::blueOf(last) / 255.0);
  }
  auto gradient = Cairo::LinearGradient::create(left, 0, right, 0);
  for (int i = 0; i < 3; ++i) {
    gradient->add_color_stop_rgb(i / 2.0, ui::redOf(stops[i]) / 255.0, ui::greenOf(stops[i]) / 255.0,
                                 ui::blueOf(stops[i]) / 255.0);
  }
  return gradient;
}

void disc(const Cairo::RefPtr<Cairo::Context>& cr, ClockPoint c, double r, ui::Argb colour) {
  cr->arc(c.x, c.y, r, 0, 2 * kPi);
  ui::setSource(cr, colour);
  cr->fill();
}

void line(const Cairo::RefPtr<Cairo::Context>& cr, ClockPoint from, ClockPoint to, double width) {
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->set_line_width(width);
  cr->move_to(from.x, from.y);
  cr->line_to(to.x, to.y);
  cr->stroke();
}

}  // namespace

void ClockArtwork::prepare(double width, double height, double angle, double glow) {
  const bool newSize = size_ != std::pair{width, height};
  if (newSize) prepareSize(width, height);
  if (newSize || angle_ != angle) prepareHand(angle);
  if (newSize || glow_ != glow) prepareGlow(glow);
}

void ClockArtwork::prepareSize(double width, double height) {
  size_ = {width, height};
  center_ = {width / 2, height / 2};
  radius_ = std::min(width, height) / 2;
  ringWidth_ = std::max(1.0, 0.007 * radius_);
  ringGradient_ = leftToRight(center_.x - radius_, center_.x + radius_, kRingStops);
  handGlowWidth_ = 0.032 * radius_;
  handWidth_ = 0.018 * radius_;
  barWidth_ = 0.009 * radius_;
  ++rebuilds_.size;
}

void ClockArtwork::prepareHand(double angle) {
  angle_ = angle;
  const double reach = 0.72 * radius_;
  handEnd_ = {center_.x + std::cos(angle - kPi / 2) * reach, center_.y + std::sin(angle - kPi / 2) * reach};
  handGradient_ = leftToRight(std::min(center_.x, handEnd_.x), std::max(center_.x, handEnd_.x), kHandStops);
  ++rebuilds_.hand;
}

void ClockArtwork::prepareGlow(double glow) {
  glow_ = glow;
  handGlowColor_ = ui::withOpacity(kHandGlow, 0.35 * glow + 0.38);
  handGlowBlur_ = BlurredStroke(handGlowWidth_, radius_ * (0.04 * glow + 0.025));
  barColor_ = ui::withOpacity(kBar, 0.28 * glow + 0.72);
  ++rebuilds_.glow;
}

void ClockArtwork::paint(const Cairo::RefPtr<Cairo::Context>& cr) const {
  if (!size_ || radius_ <= 0) return;
  cr->save();
  disc(cr, center_, 0.985 * radius_, kDisc);

  cr->arc(center_.x, center_.y, 0.965 * radius_, 0, 2 * kPi);
  cr->set_source(ringGradient_);
  cr->set_line_width(ringWidth_);
  cr->stroke();

  cr->arc(center_.x, center_.y, 0.94 * radius_, 0, 2 * kPi);
  ui::setSource(cr, ui::withOpacity(kInnerRing, kInnerRingOpacity));
  cr->set_line_width(1);
  cr->stroke();

  handGlowBlur_.paint(cr, center_.x, center_.y, handEnd_.x, handEnd_.y, handGlowColor_);

  cr->set_source(handGradient_);
  line(cr, center_, handEnd_, handWidth_);

  ui::setSource(cr, barColor_);
  line(cr, {center_.x - 0.16 * radius_, center_.y - 0.55 * radius_},
       {center_.x + 0.16 * radius_, center_.y - 0.55 * radius_}, barWidth_);

  disc(cr, center_, 0.034 * radius_, kHub);
  disc(cr, center_, 0.018 * radius_, kPin);
  cr->restore();
}

void DiroClockPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const {
  artwork->prepare(width, height, moment.minuteAngle, glow);
  artwork->paint(cr);
}

bool DiroClockPainter::shouldRepaint(const DiroClockPainter& previous) const {
  return moment.time != previous.moment.time || minutePulse != previous.minutePulse ||
         hourPulse != previous.hourPulse || glow != previous.glow;
}

}  // namespace diro::devices::clock
