#include "diro_camera_preview.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/ui/keys.h>

#include <atkmm/object.h>
#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>

#include <algorithm>

namespace diro::devices {

DiroCameraPreview::DiroCameraPreview() {
  set_hexpand(true);
  set_vexpand(true);
  area_.signal_draw().connect(sigc::mem_fun(*this, &DiroCameraPreview::drawPicture));
  add(area_);
  loader_ = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 88, .turnPeriod = std::chrono::milliseconds(5000), .color = 0xFFD8B560, .label = "Loading"});
  ui::setKey(*loader_, "camera-loading");
  loader_->set_halign(Gtk::ALIGN_CENTER);
  loader_->set_valign(Gtk::ALIGN_CENTER);
  add_overlay(*loader_);
  show_all_children();
  // Shown or hidden by the preview alone: a navigator's show_all() of the page must not bring
  // back an emblem that went with the first frame or with a camera that could not start.
  loader_->set_no_show_all(true);
}

void DiroCameraPreview::show(const std::optional<DiroCameraFrame>& frame) {
  picture_.reset();
  if (frame) {
    try {
      auto decoder = Gdk::PixbufLoader::create("jpeg");
      decoder->write(frame->bytes.data(), frame->bytes.size());
      decoder->close();
      picture_ = decoder->get_pixbuf();
    } catch (const Glib::Error&) {
      // A frame that does not decode leaves the area black until the next one.
    }
  }
  loader_->set_visible(!frame);
  if (frame) {
    ui::setKey(area_, "camera-preview");
    area_.get_accessible()->set_role(Atk::ROLE_IMAGE);
    area_.get_accessible()->set_name("Rear camera preview");
  }
  area_.queue_draw();
}

void DiroCameraPreview::stopWaiting() { loader_->set_visible(false); }

bool DiroCameraPreview::drawPicture(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = area_.get_allocated_width();
  const double height = area_.get_allocated_height();
  cr->set_source_rgb(0, 0, 0);
  cr->paint();
  if (!picture_ || width <= 0 || height <= 0) return true;
  const double scale = std::min(width / picture_->get_width(), height / picture_->get_height());
  const double shownWidth = picture_->get_width() * scale;
  const double shownHeight = picture_->get_height() * scale;
  cr->translate((width - shownWidth) / 2, (height - shownHeight) / 2);
  cr->scale(scale, scale);
  Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr->cobj()), CAIRO_FILTER_FAST);
  cr->paint();
  return true;
}

}  // namespace diro::devices
