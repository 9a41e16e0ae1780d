#include "clock_stage.h"

#include <diro/ui/keys.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::devices::clock {

void ClockFaceLayer::setPainter(const DiroClockPainter& painter) {
  if (!painter_ || painter.shouldRepaint(*painter_)) {
    stale_ = true;
    queue_draw();
  }
  painter_ = painter;
}

bool ClockFaceLayer::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width(), height = get_allocated_height();
  const int scale = std::max(1, get_scale_factor());
  if (!painter_ || width <= 0 || height <= 0) return true;
  const bool resized = !picture_ || width != pictureWidth_ || height != pictureHeight_ || scale != pictureScale_;
  if (stale_ || resized) {
    if (resized) {
      picture_ = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width * scale, height * scale);
      cairo_surface_set_device_scale(picture_->cobj(), scale, scale);
    }
    auto picture = Cairo::Context::create(picture_);
    picture->set_operator(Cairo::OPERATOR_CLEAR);
    picture->paint();
    picture->set_operator(Cairo::OPERATOR_OVER);
    painter_->paint(picture, width, height);
    picture_->flush();
    pictureWidth_ = width;
    pictureHeight_ = height;
    pictureScale_ = scale;
    stale_ = false;
    ++paints_;
  }
  cr->set_source(picture_, 0, 0);
  cr->paint();
  return true;
}

ClockStage::ClockStage(std::function<void(int side)> sideChanged) : sideChanged_(std::move(sideChanged)) {
  set_has_window(false);
  face_ = Gtk::make_managed<ClockFaceLayer>();
  ui::setKey(*face_, "sleep-clock-face");
  face_->set_parent(*this);
  face_->show();
  for (int i = 0; i < kOrbs; ++i) {
    orbs_[i] = Gtk::make_managed<DiroHourOrb>();
    ui::setKey(*orbs_[i], "sleep-clock-hour-" + std::to_string(i));
    orbs_[i]->set_parent(*this);
    orbs_[i]->show();
  }
}

ClockStage::~ClockStage() {
  // The children are managed: taken out, they go.
  for (Gtk::Widget* child : children()) child->unparent();
}

std::vector<Gtk::Widget*> ClockStage::children() const {
  std::vector<Gtk::Widget*> all;
  if (face_) all.push_back(face_);
  for (DiroHourOrb* orb : orbs_) {
    if (orb) all.push_back(orb);
  }
  return all;
}

void ClockStage::on_remove(Gtk::Widget* child) {
  // Only when the stage itself is destroyed: it has no other way to lose a child.
  if (child == face_) face_ = nullptr;
  for (DiroHourOrb*& orb : orbs_) {
    if (orb == child) orb = nullptr;
  }
  child->unparent();
}

int ClockStage::sideFor(int width, int height) {
  return static_cast<int>(std::lround(std::min(0.88 * width, 0.58 * height)));
}

ClockPoint ClockStage::orbCentre(int index, double side) {
  const double theta = index / 12.0 * 2 * std::numbers::pi - std::numbers::pi / 2;
  return {side / 2 + std::cos(theta) * 0.415 * side, side / 2 + std::sin(theta) * 0.415 * side};
}

void ClockStage::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // The face first: children are drawn in this order.
  for (Gtk::Widget* child : children()) callback(child->gobj(), data);
}

GType ClockStage::child_type_vfunc() const { return G_TYPE_NONE; }

// The clock fills what it is given and asks for nothing.
void ClockStage::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
void ClockStage::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

void ClockStage::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const int side = sideFor(allocation.get_width(), allocation.get_height());
  if (side != side_) {
    side_ = side;
    if (sideChanged_) sideChanged_(side);
  }
  const int left = allocation.get_x() + (allocation.get_width() - side) / 2;
  const int top = allocation.get_y() + (allocation.get_height() - side) / 2;
  if (!face_) return;  // being destroyed
  int minimum = 0, natural = 0;  // GTK wants a child measured before it is placed
  face_->get_preferred_width(minimum, natural);
  Gtk::Allocation square(left, top, side, side);
  face_->size_allocate(square);
  for (int i = 0; i < kOrbs; ++i) {
    if (!orbs_[i]) return;
    DiroHourOrb& orb = *orbs_[i];
    orb.get_preferred_width(minimum, natural);
    const ClockPoint centre = orbCentre(i, side);
    const int d = std::max(1, static_cast<int>(std::lround(orb.diameter())));
    Gtk::Allocation box(left + static_cast<int>(std::lround(centre.x - d / 2.0)),
                        top + static_cast<int>(std::lround(centre.y - d / 2.0)), d, d);
    orb.size_allocate(box);
  }
}

}  // namespace diro::devices::clock
