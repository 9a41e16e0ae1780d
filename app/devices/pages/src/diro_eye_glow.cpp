/*
 * Draws a soft halo and a border behind a child widget while the eye-tracking controller is
 * enabled and has this target's id as the active one. Controller changes run through follow(),
 * which starts a fade when the state flips; on_draw() then scales halo and border by the fade's
 * current value.
 */
#include <diro/devices/pages/diro_eye_glow.h>

#include "soft_glow.h"

#include <diro/ui/painting.h>

#include <chrono>

namespace diro::devices {
namespace {

constexpr SoftGlow kGlow{.colour = 0xB3FFD36A, .blur = 18, .spread = 3, .radius = 18};
constexpr ui::Argb kBorder = 0xFFFFD36A;
constexpr double kBorderWidth = 2;
constexpr double kRadius = 18;
constexpr std::chrono::milliseconds kChange{250};

}  // namespace

DiroEyeGlowTarget::DiroEyeGlowTarget(DiroEyeTrackingController& controller, std::string id, Gtk::Widget& child,
                                     ui::FrameSource* frames)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(controller),
      id_(std::move(id)),
      glow_(*this, kChange, kChange, [this] { queue_draw(); }, frames ? *frames : ui::frameClockSource()) {
  // The border's room is kept whether it shows or not, so the child never moves.
  child.set_margin_start(kBorderWidth);
  child.set_margin_end(kBorderWidth);
  child.set_margin_top(kBorderWidth);
  child.set_margin_bottom(kBorderWidth);
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  changes_ = controller_.listen([this] { follow(); });
  // Takes over the state the controller already has, so a target built while its id is active
  // lights up without waiting for a change.
  follow();
}

// Drops the subscription first, so no change reaches follow() while the members are being
// destroyed.
DiroEyeGlowTarget::~DiroEyeGlowTarget() { changes_ = {}; }

void DiroEyeGlowTarget::follow() {
  const bool lit = controller_.enabled() && controller_.activeTarget() == id_;
  if (lit == lit_) return;
  lit_ = lit;
  fadeGlow(glow_, lit_);
}

void DiroEyeGlowTarget::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The glow reaches beyond the target's own area.
  const int reach = softGlowReach(kGlow);
  // With blur 18 and spread 3 the reach is 22: a target of 100 by 40 gets a clip of 144 by 84.
  Gtk::Allocation clip(allocation.get_x() - reach, allocation.get_y() - reach, allocation.get_width() + 2 * reach,
                       allocation.get_height() + 2 * reach);
  set_clip(clip);
}

bool DiroEyeGlowTarget::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double amount = glow_.value();
  if (amount > 0) {
    const double width = get_allocated_width();
    const double height = get_allocated_height();
    paintSoftGlow(cr, width, height, kGlow, amount);
    ui::setSource(cr, ui::withOpacity(kBorder, amount));
    cr->set_line_width(kBorderWidth);
    // Cairo centres a stroke on its path, so insetting by half the width keeps the 2-pixel border
    // inside the allocation.
    ui::roundedRectangle(cr, kBorderWidth / 2, kBorderWidth / 2, width - kBorderWidth, height - kBorderWidth,
                         ui::CornerRadii::all(kRadius));
    cr->stroke();
  }
  return Gtk::Box::on_draw(cr);
}

}  // namespace diro::devices
