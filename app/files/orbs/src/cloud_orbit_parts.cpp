/*
 * Supplies the icon name and the name widget that the Cloud Orbit screen uses for its title and
 * rows. A file name that can be divided becomes two labels side by side, so that shortening eats
 * into the stem and leaves the extension whole.
 */
#include "cloud_orbit_parts.h"

#include <diro/files/cloud_orbit_parts.h>
#include <diro/ui/keys.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace diro::files::orbs {
namespace {

// With `cut` the label may shrink and end in an ellipsis; without it the label asks for its full
// width, which is how the extension stays readable.
Gtk::Label& line(const std::string& text, const char* styleClass, bool cut) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(styleClass);
  label->set_xalign(0);
  label->set_single_line_mode(true);
  if (cut) label->set_ellipsize(Pango::ELLIPSIZE_END);
  return *label;
}

}  // namespace

const char* cloudFileIcon(const cloud::DiroOrbFile& file) {
  switch (diroCloudFileKind(file.contentType, file.name)) {
    case DiroCloudFileKind::pdf:
      return "document-print-preview-symbolic";
    case DiroCloudFileKind::image:
      return "image-x-generic-symbolic";
    case DiroCloudFileKind::audio:
      return "audio-x-generic-symbolic";
    case DiroCloudFileKind::video:
      return "video-x-generic-symbolic";
    case DiroCloudFileKind::text:
      return "text-x-generic-symbolic";
    case DiroCloudFileKind::document:
      // Leaves the switch for the general icon below, which therefore also serves as the answer
      // for a value outside the listed kinds.
      break;
  }
  return "x-office-document-symbolic";
}

Gtk::Widget& cloudOrbitName(const std::string& name, bool isFile, const char* styleClass, const std::string& key) {
  Gtk::Widget* shown = nullptr;
  // No parts means the name is shown as one label. For a name divided into "report" and ".pdf", a
  // narrow row could read "rep….pdf".
  if (std::optional<DiroNameParts> parts = diroCloudOrbitNameParts(name, isFile)) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    Gtk::Label& stem = line(parts->stem, styleClass, true);
    stem.set_hexpand(false);
    row->pack_start(stem, Gtk::PACK_SHRINK);
    row->pack_start(line(parts->extension, styleClass, false), Gtk::PACK_SHRINK);
    shown = row;
  } else {
    shown = &line(name, styleClass, true);
  }
  // Both come from the undivided name, so a shortened or two-label name is still read out and
  // shown in full.
  shown->set_tooltip_text(name);
  shown->get_accessible()->set_name(name);
  shown->set_halign(Gtk::ALIGN_START);
  if (!key.empty()) ui::setKey(*shown, key);
  return *shown;
}

}  // namespace diro::files::orbs
