/*
 * Paints two effects on an overlay above the fields: a faint light that crosses the window from
 * time to time, and the fading of old glyphs while a correction appears. The light is driven by a
 * timer that sets itself again and repaints only the parts that changed. startBreeze captures the
 * old glyphs, breezeTick moves the controller's reveal along with the fading, and breezeDone or
 * stopBreeze ends both together. The controller is reached only through breathing, which checks
 * that it still exists.
 */
#include "wendril_motion.h"

#include <diro/platform/utf16_text.h>
#include <diro/ui/keys.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::correction {
namespace {

constexpr std::chrono::milliseconds kBreeze{320};
constexpr std::chrono::milliseconds kLight{1800};
// Counted from one start to the next: a light of 1.8 s leaves about 8.2 s of rest.
constexpr std::chrono::milliseconds kAmbientEvery{10000};
// Used both for painting the bands and for marking them for redraw, so the two cannot drift apart.
constexpr double kBandWidth = 16;

// Milky silver and its cool shadow.
constexpr double kMilk[3] = {0xF5 / 255.0, 0xF3 / 255.0, 0xEE / 255.0};
constexpr double kSilver[3] = {0xC9 / 255.0, 0xCE / 255.0, 0xD6 / 255.0};

void addStop(const Cairo::RefPtr<Cairo::Gradient>& gradient, double at, const double (&rgb)[3], double alpha) {
  gradient->add_color_stop_rgba(at, rgb[0], rgb[1], rgb[2], alpha);
}

// One coordinate of a cubic Bézier curve from 0 to 1, with a and b as the inner control values.
// For a 0.445, b 0.55 and s 0.5 it gives 0.167 + 0.206 + 0.125, about 0.498.
double bezierComponent(double a, double b, double s) {
  return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s;
}

}  // namespace

double easeInOutSine(double t) {
  t = std::clamp(t, 0.0, 1.0);
  // Finds the curve parameter whose x is t, then answers its y.
  double low = 0;
  double high = 1;
  // Halving works because x only rises along the curve; 40 rounds leave an interval of less than a
  // millionth of a millionth. For t 0.5 the parameter is about 0.502 and the answer about 0.503.
  for (int i = 0; i < 40; ++i) {
    const double mid = (low + high) / 2;
    if (bezierComponent(0.445, 0.55, mid) < t) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return bezierComponent(0.05, 0.95, (low + high) / 2);
}

// On screen the light steps 12.5 times a second, on a timer, rather than at every frame of the
// display: at its fastest its strength changes by about two levels of 255 in a step, which no
// eye tells apart at its faint strength, while the display's frames would wake the program 60
// times a second. Frames a test runs by hand stay as they are.
ui::FrameSource& WendrilMotion::lightFrames(ui::FrameSource& frames) {
  // One paced source serves every WendrilMotion and lives until the program ends, so the reference
  // handed out stays valid.
  static ui::TimerFrameSource paced(std::chrono::milliseconds(80));
  return &frames == &ui::frameClockSource() ? paced : frames;
}

WendrilMotion::WendrilMotion(Gtk::Widget& host, platform::Clock& clock, ui::FrameSource& frames, Hooks hooks)
    : host_(host),
      clock_(clock),
      hooks_(std::move(hooks)),
      light_(overlay_, kLight, kLight, [this] { lightTick(); }, lightFrames(frames)),
      breath_(overlay_, kBreeze, kBreeze, [this] { breezeTick(); }, frames) {
  ui::setKey(overlay_, "wendril-milky-silver");
  overlay_.set_can_focus(false);
  overlay_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) { return draw(cr); });
}

// A transition still being shown is finished here, so its controller is not left with a
// half-revealed text.
WendrilMotion::~WendrilMotion() {
  ambientTimer_.cancel();
  stopBreeze();
}

// Both effects stop whichever way the policy changed; scheduleAmbient then sets the timer only if
// light is allowed.
void WendrilMotion::applyPolicy(bool noMotion, DiroWendrilEditingController* focused) {
  stopBreeze();
  stopLight();
  if (focused) focused->animateTransitions = !noMotion;
  scheduleAmbient();
}

void WendrilMotion::scheduleAmbient() {
  // Cancelling first keeps it at one timer, however many callers ask.
  ambientTimer_.cancel();
  if (!hooks_.mayShine()) return;
  ambientTimer_ = clock_.startTimer(kAmbientEvery, [this] {
    // Asked again because the policy can change during the wait. If light is no longer allowed the
    // chain ends here, and a later call to scheduleAmbient has to start it again.
    if (!hooks_.mayShine()) return;
    if (!light_.isAnimating()) light_.forward(0.0);
    scheduleAmbient();
  });
}

void WendrilMotion::stopLight() {
  light_.setValue(0);
  // Forgetting what was shown makes the first tick of the next light repaint its parts, whatever
  // their levels.
  shownLight_.reset();
  shownShape_.reset();
  overlay_.queue_draw();
}

// The controller may go away while its transition runs. Its ticket tells, and the pointer is then
// never used.
DiroWendrilEditingController* WendrilMotion::breathing() const {
  return breathingTicket_ && breathingTicket_->holds() ? breathingController_ : nullptr;
}

void WendrilMotion::setBreathing(DiroWendrilEditingController* controller) {
  breathingController_ = controller;
  breathingTicket_.reset();
  if (controller) breathingTicket_ = controller->lifetimeTicket();
}

void WendrilMotion::stopBreeze(DiroWendrilEditingController* spare) {
  breath_.stop();
  // The spared controller keeps its transition. startBreeze passes the one it is about to animate,
  // whose new transition would otherwise be finished before it was drawn.
  if (DiroWendrilEditingController* shown = breathing(); shown && shown != spare) shown->finishTransition();
  setBreathing(nullptr);
  glyphs_.reset();
  overlay_.queue_draw();
}

// Either the old glyphs are captured and the breath starts, or the transition is finished at once.
// In both cases the new text ends up fully shown, so a failed capture costs only the animation.
void WendrilMotion::startBreeze(ui::EditableText& field, DiroWendrilEditingController& controller,
                                const DiroWendrilTextTransition& transition) {
  stopBreeze(&controller);
  if (!hooks_.noMotion() && host_.get_realized() && host_.get_allocated_width() > 0) {
    if (std::optional<WendrilOldGlyphs> glyphs = capture(field, transition)) {
      setBreathing(&controller);
      glyphs_ = std::move(glyphs);
      breath_.forward(0.0, [this] { breezeDone(); });
      return;
    }
  }
  controller.finishTransition();
}

// Copies what is needed to draw the old text after the field has moved on: layout, colour,
// position and the boxes of the replaced ranges. It answers nothing when the copy may not match
// what the field shows.
std::optional<WendrilOldGlyphs> WendrilMotion::capture(ui::EditableText& field,
                                                       const DiroWendrilTextTransition& transition) {
  Gtk::Widget& editing = field.editingWidget();
  if (!editing.get_realized()) return std::nullopt;
  Glib::RefPtr<Pango::Layout> shown = field.textLayout();
  if (!shown) return std::nullopt;
  WendrilOldGlyphs glyphs;
  // A copy: the field's own layout takes the new text in a moment.
  glyphs.layout = shown->copy();
  glyphs.ink = editing.get_style_context()->get_color(editing.get_state_flags());
  const Gdk::Point layoutOrigin = field.textLayoutOrigin();
  const std::string& text = glyphs.layout->get_text();
  std::vector<Gdk::Rectangle> fieldBoxes;
  std::size_t replicaBoxes = 0;
  for (const DiroWendrilTransitionSpan& span : transition.spans) {
    // A pure insertion has no old glyphs to fade.
    if (span.oldStart >= span.oldEnd) continue;
    for (const Gdk::Rectangle& box : field.selectionBoxes({span.oldStart, span.oldEnd})) fieldBoxes.push_back(box);
    // The replica answers one box per line the old range covers.
    const std::string& before = transition.before.text;
    // The span offsets belong to the old text, so they are useless if the layout already shows
    // another.
    if (before != text) return std::nullopt;
    int startLine = 0;
    int endLine = 0;
    int x = 0;
    // Pango counts in bytes and the spans in UTF-16 units: in "éa" the "a" is at unit 1 but at
    // byte 2.
    glyphs.layout->index_to_line_x(static_cast<int>(platform::byteOffsetOfUtf16(before, span.oldStart)), false,
                                   startLine, x);
    glyphs.layout->index_to_line_x(static_cast<int>(platform::byteOffsetOfUtf16(before, span.oldEnd)), true,
                                   endLine, x);
    replicaBoxes += static_cast<std::size_t>(std::max(0, endLine - startLine) + 1);
  }
  // A different number of boxes means the copy breaks its lines differently from the field, and
  // the glyphs would fade in the wrong places.
  if (fieldBoxes.size() != replicaBoxes) return std::nullopt;
  const int width = editing.get_allocated_width();
  const int height = editing.get_allocated_height();
  for (const Gdk::Rectangle& box : fieldBoxes) {
    // Boxes scrolled out of the field are dropped. The list may end up empty, and then only the
    // reveal of the new text runs.
    const bool visible = box.get_x() < width && box.get_x() + box.get_width() > 0 && box.get_y() < height &&
                         box.get_y() + box.get_height() > 0;
    if (visible) glyphs.boxes.push_back({box, double(layoutOrigin.get_x()), double(layoutOrigin.get_y())});
  }
  int x = 0;
  int y = 0;
  // The overlay draws in the host's coordinates, so the field's origin is converted once here.
  if (!editing.translate_coordinates(host_, 0, 0, x, y)) return std::nullopt;
  glyphs.originX = x;
  glyphs.originY = y;
  return glyphs;
}

void WendrilMotion::breezeTick() {
  // Reveal and fading use the same eased value, so the new text gains exactly what the old one
  // loses.
  if (DiroWendrilEditingController* shown = breathing()) shown->setReveal(easeInOutSine(breath_.value()));
  overlay_.queue_draw();
}

void WendrilMotion::breezeDone() {
  if (DiroWendrilEditingController* shown = breathing()) shown->finishTransition();
  setBreathing(nullptr);
  glyphs_.reset();
  overlay_.queue_draw();
}

bool WendrilMotion::draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = overlay_.get_allocated_width();
  const double height = overlay_.get_allocated_height();
  if (light_.isAnimating()) paintLight(cr, width, height);
  if (glyphs_ && breath_.value() < 1) paintOldGlyphs(cr);
  // False lets GTK go on with its normal drawing of the overlay.
  return false;
}

WendrilLightShape WendrilMotion::lightShape(double width, double height) const {
  WendrilLightShape shape;
  const double light = light_.value();
  shape.peak = hooks_.awake && *hooks_.awake ? 0.06 : 0.04;
  // Moves from 0.1 to 0.9 of the width as the light runs from 0 to 1, while the centre stays at
  // 0.05 of the height. In a window of 1000 by 800 that is x 100 to 900 at y 40, with a radius of
  // 520.
  shape.cx = width / 2 + (1.6 * light - 0.8) * width / 2;
  shape.cy = height / 2 + (-0.9) * height / 2;
  shape.radius = 0.65 * std::min(width, height);
  if (light <= 0 || light >= 1) return shape;
  const double wave = std::sin(std::numbers::pi * light);
  // The squared sine starts and ends at nothing with no visible jump. With a peak of 0.06 it is
  // 0.03 after a quarter of the way and 0.06 at half.
  shape.g = wave * wave * shape.peak;
  return shape;
}

WendrilLightFrame WendrilLightShape::frame() const {
  // The bands' strongest alpha is g, the glow's 0.35 g falling to nothing over its radius: a
  // pixel changes by one level of 255 when g does, or when the glow's centre moves by `step`.
  const double step = radius > 0 && peak > 0 ? 0.5 * radius / (0.35 * peak * 255) : 1;
  return {static_cast<int>(std::lround(g * 255)), static_cast<int>(std::lround(0.35 * g * 255)),
          static_cast<int>(std::lround(cx / step))};
}

// A part of the light is drawn again only when it shows something else than on screen: at 60
// frames a second most of its 1,800 ms change no pixel. The edge bands are drawn again when
// their strength changes by a level, the glow's square (where it was and where it is) when the
// glow's does or it has moved far enough to change a pixel; never the whole window.
void WendrilMotion::lightTick() {
  const double width = overlay_.get_allocated_width();
  const double height = overlay_.get_allocated_height();
  const WendrilLightShape shape = lightShape(width, height);
  const WendrilLightFrame frame = shape.frame();
  // The levels of -1 match no real frame, so the first tick always repaints bands and glow.
  const WendrilLightFrame shown = shownLight_.value_or(WendrilLightFrame{-1, -1, 0});
  auto invalidate = [this](double x, double y, double w, double h) {
    // The extra pixel covers areas that start between pixels: x 0.9 with width 10.5 ends at 11.4,
    // and the marked area runs from 0 to 12.
    overlay_.queue_draw_area(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                             static_cast<int>(std::ceil(w)) + 1, static_cast<int>(std::ceil(h)) + 1);
  };
  if (frame.bandLevel != shown.bandLevel) {
    invalidate(0, 0, width, kBandWidth);
    invalidate(0, height - kBandWidth, width, kBandWidth);
    invalidate(0, 0, kBandWidth, height);
    invalidate(width - kBandWidth, 0, kBandWidth, height);
  }
  // Movement counts only while the glow is visible. A fall to level 0 still repaints, which clears
  // the last trace.
  if (frame.glowLevel != shown.glowLevel || (frame.glowLevel > 0 && frame.glowStep != shown.glowStep)) {
    // The old square has to be repainted too, or the glow would remain where it was.
    for (const std::optional<WendrilLightShape>& glow : {shownShape_, std::optional<WendrilLightShape>(shape)}) {
      if (glow) invalidate(glow->cx - glow->radius, glow->cy - glow->radius, 2 * glow->radius, 2 * glow->radius);
    }
    // Kept only when the glow was marked for redraw, so small moves add up against the place last
    // drawn.
    shownShape_ = shape;
  }
  shownLight_ = frame;
}

void WendrilMotion::paintLight(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) {
  const WendrilLightShape shape = lightShape(width, height);
  const double g = shape.g;
  if (g <= 0) return;
  struct Band {
    double x, y, w, h;      // the band
    double x0, y0, x1, y1;  // from the edge inwards
  };
  const Band bands[] = {
      {0, 0, width, kBandWidth, 0, 0, 0, kBandWidth},
      {0, height - kBandWidth, width, kBandWidth, 0, height, 0, height - kBandWidth},
      {0, 0, kBandWidth, height, 0, 0, kBandWidth, 0},
      {width - kBandWidth, 0, kBandWidth, height, width, 0, width - kBandWidth, 0},
  };
  for (const Band& band : bands) {
    auto gradient = Cairo::LinearGradient::create(band.x0, band.y0, band.x1, band.y1);
    addStop(gradient, 0.0, kSilver, 0.5 * g);
    // The strongest line lies 0.22 of the way in, about 3.5 pixels from the edge, with the darker
    // silver outside it.
    addStop(gradient, 0.22, kMilk, g);
    addStop(gradient, 1.0, kMilk, 0);
    cr->rectangle(band.x, band.y, band.w, band.h);
    cr->set_source(gradient);
    cr->fill();
  }
  auto glow = Cairo::RadialGradient::create(shape.cx, shape.cy, 0, shape.cx, shape.cy, shape.radius);
  addStop(glow, 0, kMilk, 0.35 * g);
  addStop(glow, 1, kMilk, 0);
  // The fill spans the whole overlay, but GTK clips it to the areas marked for redraw.
  cr->rectangle(0, 0, width, height);
  cr->set_source(glow);
  cr->fill();
}

void WendrilMotion::paintOldGlyphs(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double breath = breath_.value();
  const double t = easeInOutSine(breath);
  for (const WendrilOldGlyphs::Box& box : glyphs_->boxes) {
    // Each box grows by a pixel on every side, because glyph edges can reach slightly beyond the
    // selection box.
    const double x = box.rect.get_x() + glyphs_->originX - 1;
    const double y = box.rect.get_y() + glyphs_->originY - 1;
    const double w = box.rect.get_width() + 2;
    const double h = box.rect.get_height() + 2;
    cr->save();
    cr->rectangle(x, y, w, h);
    cr->clip();
    // The glyphs are drawn into a group at full ink and faded as one picture, so overlapping
    // strokes do not show through each other. The whole layout is drawn for each box, and the clip
    // keeps only the part inside it.
    cr->push_group();
    const Gdk::RGBA& ink = glyphs_->ink;
    cr->set_source_rgba(ink.get_red(), ink.get_green(), ink.get_blue(), ink.get_alpha());
    cr->move_to(box.shiftX + glyphs_->originX, box.shiftY + glyphs_->originY);
    pango_cairo_show_layout(cr->cobj(), glyphs_->layout->gobj());
    cr->pop_group_to_source();
    cr->paint_with_alpha(1 - t);
    // The sheen is as wide as the box and shifts right by one width during the breath: its middle
    // goes from x + 0.5 w to x + 1.5 w. It follows the plain breath value, not the eased one.
    auto sheen = Cairo::LinearGradient::create(x + (2 * breath - 1 + 1) * w / 2, y, x + (2 * breath + 1 + 1) * w / 2, y);
    addStop(sheen, 0, kMilk, 0);
    addStop(sheen, 0.5, kMilk, 0.025 * std::sin(std::numbers::pi * breath));
    addStop(sheen, 1, kMilk, 0);
    cr->rectangle(x, y, w, h);
    cr->set_source(sheen);
    cr->fill();
    cr->restore();
  }
}

}  // namespace diro::correction
