/*
 * Draws a glowing frame over the overlay's content, with strength and colour taken from a
 * controller's snapshot. The root listens to a slot that holds the current controller, and through
 * it to that controller. A change in either leads to showSnapshot, which shows or hides the edge
 * widget and queues a redraw when level or colour differ. The draw handler then reads the snapshot
 * afresh and paints it.
 */
#include <diro/sound/sound_glow.h>

#include <diro/ui/input_pass_through.h>

#include <algorithm>
#include <cmath>

namespace diro::sound {
namespace {

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, std::uint32_t argb, double opacity) {
  cr->set_source_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, opacity);
}

void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r) {
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

}  // namespace

void paintDiroSoundGlow(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, double level,
                        std::uint32_t color) {
  const double l = std::clamp(level, 0.0, 1.0);
  // The frame: a gradient from top left to bottom right. Cairo has no blur; the blur's spread
  // is drawn as wider, fainter strokes under the sharp one.
  auto gradient = Cairo::LinearGradient::create(0, 0, width, height);
  auto stop = [&gradient](double offset, std::uint32_t argb, double opacity) {
    gradient->add_color_stop_rgba(offset, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                  (argb & 0xFF) / 255.0, opacity);
  };
  // The ends carry the level's colour and the middle stays amber. From level 0 to level 1 the
  // opacity goes from 0.35 to 0.8 at the ends and from 0.12 to 0.32 in the middle.
  stop(0, color, 0.35 + 0.45 * l);
  stop(0.5, DiroSoundGlowPalette::kAmber, 0.12 + 0.2 * l);
  stop(1, color, 0.35 + 0.45 * l);
  const double sigma = 5 + 11 * l;
  const double frameWidth = 2 + 5 * l;
  for (int spread = 3; spread >= 0; --spread) {
    // The group lets paint_with_alpha scale the gradient's own opacities for the whole stroke. At
    // level 1, sigma is 16 and frameWidth 7, so spread 3 strokes about 38.7 wide at a quarter
    // strength, and spread 0 strokes 7 wide at full strength on top.
    cr->push_group();
    roundedRectangle(cr, 5, 5, width - 10, height - 10, 18);
    cr->set_source(gradient);
    cr->set_line_width(frameWidth + spread * sigma * 0.66);
    cr->stroke();
    cr->pop_group_to_source();
    cr->paint_with_alpha(spread == 0 ? 1.0 : 0.25);
  }
  // The inner line.
  roundedRectangle(cr, 9, 9, width - 18, height - 18, 15);
  cr->set_source_rgba(1, 1, 1, 0.08 + 0.14 * l);
  cr->set_line_width(1 + l);
  cr->stroke();
  // The four accents.
  setSource(cr, color, 0.18 + 0.32 * l);
  cr->set_line_width(1.5 + 2.5 * l);
  cr->move_to(18, 5);
  cr->line_to(width - 18, 5);
  cr->move_to(18, height - 5);
  cr->line_to(width - 18, height - 5);
  cr->move_to(5, 24);
  cr->line_to(5, 48 + 22 * l);
  cr->move_to(width - 5, height - 24);
  cr->line_to(width - 5, height - 48 - 22 * l);
  cr->stroke();
}

DiroSoundGlowRoot::DiroSoundGlowRoot(DiroSoundGlowValue& glow) : glow_(glow) {
  set_name("diro-sound-glow-root");
  // Keeps a show_all on a parent from showing the edge; showSnapshot decides its visibility.
  edge_.set_no_show_all(true);
  edge_.set_name("diro-sound-glow");
  edge_.signal_draw().connect(sigc::mem_fun(*this, &DiroSoundGlowRoot::drawGlow));
  add_overlay(edge_);
  ui::letPointersThrough(edge_);
  // glow_ is a reference, so the slot object must outlive this root.
  slot_ = glow_.listen([this] { follow(); });
  follow();
}

void DiroSoundGlowRoot::follow() {
  // Lets go of the former controller first; otherwise an emptied slot would leave its subscription
  // in place.
  controller_ = platform::Subscription();
  if (const auto& controller = glow_.value()) controller_ = controller->listen([this] { showSnapshot(); });
  // A new controller may report the same level and colour as the last one; forgetting them lets
  // its first visible snapshot be painted.
  painted_.reset();
  showSnapshot();
}

void DiroSoundGlowRoot::showSnapshot() {
  const auto& controller = glow_.value();
  const bool visible = controller && controller->snapshot().visible;
  edge_.set_visible(visible);
  if (!visible) {
    painted_.reset();
    return;
  }
  const DiroSoundGlowSnapshot& now = controller->snapshot();
  // Only a new level or colour is worth a repaint.
  if (painted_ && painted_->level == now.level && painted_->color == now.color) return;
  painted_ = now;
  edge_.queue_draw();
}

bool DiroSoundGlowRoot::drawGlow(const Cairo::RefPtr<Cairo::Context>& cr) {
  const auto& controller = glow_.value();
  if (!controller || !controller->snapshot().visible) return false;
  paintDiroSoundGlow(cr, edge_.get_allocated_width(), edge_.get_allocated_height(), controller->snapshot().level,
                     controller->snapshot().color);
  return true;
}

}  // namespace diro::sound
