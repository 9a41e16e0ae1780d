/*
 * Draws a twelve-hour clock face that shows progress toward a goal and the day's use as slices,
 * and keeps it moving once a second. DiroRewardsClock owns the time, the usage figures and the
 * timer; for each draw it builds a painter from them and keeps it, so that tick() can compare the
 * next moment with what is on screen. The hour labels come from a RewardsClockFace, which records
 * them once per size. sync() runs the timer only while the widget is mapped and the application is
 * not known to be in another state than resumed.
 */
#include <diro/rings/pages/rewards_clock.h>

#include <diro/rings/rewards_clock_geometry.h>

#include <gtkmm/settings.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace diro::rings::pages {
namespace {

using platform::UtcTime;

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour) {
  cr->set_source_rgba(((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                      ((colour >> 24) & 0xFF) / 255.0);
}

UtcTime nowOn(const platform::Clock& clock) {
  return std::chrono::time_point_cast<std::chrono::microseconds>(clock.now());
}

double minuteFractionOf(UtcTime now, const platform::DiroLocalTimeZone& zone) {
  return diroRewardsClockHands(now, zone).second;
}

// The family of the system's interface font: the labels follow the desktop's typeface.
std::string systemFontFamily() {
  Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
  // There are no default settings without a screen, so a generic family stands in.
  if (!settings) return "Sans";
  const Pango::FontDescription font(settings->property_gtk_font_name().get_value());
  const std::string family = font.get_family();
  return family.empty() ? "Sans" : family;
}

}  // namespace

// The recording is reused while the size matches. A new size or invalidate() makes the next call
// record the labels again.
const Cairo::RefPtr<Cairo::Surface>& RewardsClockFace::picture(int width, int height) {
  if (picture_ && width == width_ && height == height_) return picture_;
  cairo_rectangle_t extents{0, 0, static_cast<double>(width), static_cast<double>(height)};
  // The true argument hands the reference from the create call to the wrapper. Without it the
  // wrapper would take a second one and the surface would leak.
  picture_ = Cairo::RefPtr<Cairo::Surface>(
      new Cairo::Surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents), true));
  width_ = width;
  height_ = height;
  ++recordings_;
  Cairo::RefPtr<Cairo::Context> cr = Cairo::Context::create(picture_);
  Glib::RefPtr<Pango::Layout> layout = Pango::Layout::create(cr);
  Pango::FontDescription font;
  font.set_family(systemFontFamily());
  // An exact pixel size: the user's text size does not reach the dial.
  font.set_absolute_size(kLabelSize * PANGO_SCALE);
  layout->set_font_description(font);
  setSource(cr, kLabelColour);
  // This is the dial radius used by paint(), less 17. In a 300 by 300 area the dial has radius 137
  // and the labels sit at 120.
  const double radius = std::min(width, height) / 2.0 - 13 - 17;
  for (int hour = 1; hour <= 12; ++hour) {
    layout->set_text(std::to_string(hour));
    int textWidth = 0;
    int textHeight = 0;
    // Each label is measured separately, because "10" is wider than "1" and the text has to be
    // centred on its point.
    layout->get_pixel_size(textWidth, textHeight);
    const double angle = diroRewardsClockAngle(hour / 12.0);
    cr->move_to(width / 2.0 + radius * std::cos(angle) - textWidth / 2.0,
                height / 2.0 + radius * std::sin(angle) - textHeight / 2.0);
    layout->show_in_cairo_context(cr);
  }
  return picture_;
}

// The picture is dropped before the listeners hear of it, so a redraw they ask for cannot reuse
// the old font.
void RewardsClockFace::invalidate() {
  picture_.clear();
  width_ = height_ = -1;
  notifyListeners();
}

// minuteFraction_ reads the zone parameter that zone_ moves from, so it must be declared before
// zone_. The face is held by pointer and must outlive the painter.
DiroRewardsClockPainter::DiroRewardsClockPainter(UtcTime now, std::int64_t activeMilliseconds,
                                                 std::int64_t goalMilliseconds,
                                                 std::vector<DiroUsageInterval> intervals, RewardsClockFace& face,
                                                 platform::DiroLocalTimeZone zone)
    : now_(now),
      minuteFraction_(minuteFractionOf(now, zone)),
      activeMilliseconds_(activeMilliseconds),
      goalMilliseconds_(goalMilliseconds),
      intervals_(std::move(intervals)),
      face_(&face),
      zone_(std::move(zone)) {}

// The face is not compared: a font change reaches the clock through the face's listener, which
// queues a draw directly.
bool DiroRewardsClockPainter::shouldRepaint(const DiroRewardsClockPainter& old) const {
  return now_ != old.now_ || minuteFraction_ != old.minuteFraction_ ||
         activeMilliseconds_ != old.activeMilliseconds_ || goalMilliseconds_ != old.goalMilliseconds_ ||
         intervals_ != old.intervals_;
}

void DiroRewardsClockPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) const {
  using Paints = DiroRewardsClockPaints;
  const double cx = width / 2.0;
  const double cy = height / 2.0;
  const double r = std::min(width, height) / 2.0 - 13;
  // An area whose shorter side is 26 or less leaves no radius. Returning before save() keeps save
  // and restore paired.
  if (r <= 0) return;
  cr->save();

  // The face under the dial, out to the seconds marker's path.
  cr->begin_new_path();
  cr->arc(cx, cy, r + 13, 0, 2 * M_PI);
  setSource(cr, Paints::kFace);
  cr->fill();

  // The dial.
  cr->begin_new_path();
  cr->arc(cx, cy, r, 0, 2 * M_PI);
  setSource(cr, Paints::kDial);
  cr->set_line_width(3);
  cr->stroke();

  // The progress toward the next package, from 12 o'clock.
  const double progress = diroRewardsPackageSweep(activeMilliseconds_, goalMilliseconds_);
  // With no progress nothing is stroked. Otherwise the round caps reach half the line width, 3.5,
  // past both ends of the arc.
  if (progress > 0) {
    cr->begin_new_path();
    cr->arc(cx, cy, r - 7, diroRewardsClockAngle(0), diroRewardsClockAngle(progress));
    setSource(cr, Paints::kProgress);
    cr->set_line_width(7);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    cr->stroke();
  }

  // Today's use.
  const DiroRewardsDayBounds day = DiroRewardsDayBounds::of(now_, zone_);
  for (const DiroRewardsClockSlice& slice : diroRewardsClockSlices(intervals_, day)) {
    const double from = diroRewardsClockAngle(slice.start);
    const double to = diroRewardsClockAngle(slice.start + slice.sweep);
    const bool morning = slice.half == DiroRewardsClockHalf::morning;
    // Morning slices fill the disc from the centre to 0.67 r, afternoon ones the ring from 0.71 r
    // to 0.86 r. The two bands do not meet, so the same hour in both halves of the day stays
    // readable.
    const double outer = (morning ? 0.67 : 0.86) * r;
    cr->begin_new_path();
    if (morning) {
      cr->move_to(cx, cy);
      cr->arc(cx, cy, outer, from, to);
    } else {
      cr->arc(cx, cy, outer, from, to);
      // The inner arc runs backwards so that the outline goes round the ring segment once and
      // closes on its starting point.
      cr->arc_negative(cx, cy, 0.71 * r, to, from);
    }
    cr->close_path();
    setSource(cr, morning ? Paints::kMorning : Paints::kAfternoon);
    cr->fill();
    cr->begin_new_path();
    cr->arc(cx, cy, outer, from, to);
    setSource(cr, Paints::kSliceOutline);
    cr->set_line_width(4);
    cr->set_line_cap(Cairo::LINE_CAP_BUTT);
    cr->stroke();
  }

  // The hour labels.
  cr->set_source(face_->picture(width, height), 0, 0);
  cr->paint();

  // The hands, the centre and the seconds marker.
  const DiroRewardsClockHands hands = diroRewardsClockHands(now_, zone_);
  // Hands are drawn after slices and labels and so lie over them; the centre disc then covers the
  // point where they join.
  auto hand = [&](double fraction, double length, double lineWidth) {
    const double angle = diroRewardsClockAngle(fraction);
    cr->begin_new_path();
    cr->move_to(cx, cy);
    cr->line_to(cx + length * std::cos(angle), cy + length * std::sin(angle));
    setSource(cr, Paints::kHands);
    cr->set_line_width(lineWidth);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    cr->stroke();
  };
  hand(hands.hour, 0.48 * r, 5);
  hand(hands.minute, 0.7 * r, 3);
  cr->begin_new_path();
  cr->arc(cx, cy, 6, 0, 2 * M_PI);
  setSource(cr, Paints::kCentre);
  cr->fill();
  const double seconds = diroRewardsClockAngle(minuteFraction_);
  cr->begin_new_path();
  cr->arc(cx + (r + 7) * std::cos(seconds), cy + (r + 7) * std::sin(seconds), 7, 0, 2 * M_PI);
  setSource(cr, Paints::kSeconds);
  cr->fill();
  cr->restore();
}

// now_ reads options_, so options_ must be declared first, and its clock must not be null. The
// closing sync() starts no timer until the widget is mapped.
DiroRewardsClock::DiroRewardsClock(Options options) : options_(std::move(options)), now_(nowOn(*options_.clock)) {
  set_size_request(kSize, kSize);
  set_halign(Gtk::ALIGN_CENTER);
  get_accessible()->set_name(kAccessibleName);
  lifecycleChanges_ = lifecycle_.listen([this](ui::AppLifecycleState) { sync(); });
  faceChanges_ = face_.listen([this] { queue_draw(); });
  if (Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default()) {
    fontsChanged_ = settings->property_gtk_font_name().signal_changed().connect([this] { face_.invalidate(); });
  }
  sync();
}

// The settings object outlives the widget and the handler captures this, so the connection has to
// be cut here.
DiroRewardsClock::~DiroRewardsClock() {
  fontsChanged_.disconnect();
  timer_.cancel();
}

// Unchanged figures return early and cost no redraw, so callers may pass them as often as they
// like.
void DiroRewardsClock::setUsage(std::int64_t activeMilliseconds, std::int64_t goalMilliseconds,
                                std::vector<DiroUsageInterval> intervals) {
  if (activeMilliseconds == activeMilliseconds_ && goalMilliseconds == goalMilliseconds_ && intervals == intervals_) {
    return;
  }
  activeMilliseconds_ = activeMilliseconds;
  goalMilliseconds_ = goalMilliseconds;
  intervals_ = std::move(intervals);
  queue_draw();
}

DiroRewardsClockPainter DiroRewardsClock::painter() {
  return DiroRewardsClockPainter(now_, activeMilliseconds_, goalMilliseconds_, intervals_, face_, options_.zone);
}

bool DiroRewardsClock::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  shown_.emplace(painter());
  shown_->paint(cr, get_allocated_width(), get_allocated_height());
  ++paints_;
  return true;
}

// The base call comes first because sync() asks get_mapped(), which is true only after it.
// on_unmap() keeps the same order for the opposite reason.
void DiroRewardsClock::on_map() {
  Gtk::DrawingArea::on_map();
  sync();
}

void DiroRewardsClock::on_unmap() {
  Gtk::DrawingArea::on_unmap();
  sync();
}

// Safe to repeat: a running timer is left alone, so two chains of ticks cannot start. An unknown
// lifecycle state counts as allowed.
void DiroRewardsClock::sync() {
  const std::optional<ui::AppLifecycleState> state = lifecycle_.state();
  const bool allowed = get_mapped() && (!state || *state == ui::AppLifecycleState::resumed);
  if (!allowed) {
    timer_.cancel();
    return;
  }
  if (timer_.active()) return;
  // The time stood still while the timer was off, so it is read anew instead of waiting a second
  // for the first tick.
  now_ = nowOn(*options_.clock);
  queue_draw();
  timer_ = options_.clock->startTimer(std::chrono::seconds(1), [this] { tick(); });
}

// Each tick starts the next timer itself, so cancelling timer_ ends the chain. The comparison is
// with the painter last drawn, not with the previous tick.
void DiroRewardsClock::tick() {
  now_ = nowOn(*options_.clock);
  timer_ = options_.clock->startTimer(std::chrono::seconds(1), [this] { tick(); });
  // Only a moment that draws differently is drawn again.
  if (!shown_ || painter().shouldRepaint(*shown_)) queue_draw();
}

}  // namespace diro::rings::pages
