#include <diro/sound/sound_glow.h>

#include <algorithm>

namespace diro::sound {

DiroSoundGlowRoot::DiroSoundGlowRoot(DiroSoundGlowValue& glow) : glow_(glow) {
  set_name("diro-sound-glow-root");
  edge_.set_no_show_all(true);
  edge_.signal_draw().connect(sigc::mem_fun(*this, &DiroSoundGlowRoot::drawGlow));
  add_overlay(edge_);
  set_overlay_pass_through(edge_, true);
  subscription_ = glow_.listen([this] {
    edge_.set_visible(glow_.value() != nullptr);
    edge_.queue_draw();
  });
}

bool DiroSoundGlowRoot::drawGlow(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto controller = glow_.value();
  if (!controller) return false;
  const double level = std::clamp(controller->level(), 0.0, 1.0);
  const double width = edge_.get_allocated_width();
  const double height = edge_.get_allocated_height();
  cr->set_source_rgba(0.85, 0.71, 0.38, 0.25 + 0.5 * level);
  cr->set_line_width(2 + 6 * level);
  cr->rectangle(0, 0, width, height);
  cr->stroke();
  return true;
}

}  // namespace diro::sound
