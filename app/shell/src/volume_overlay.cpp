/*
 * Shows the volume on a card at the top of the screen, built once and then updated by show(),
 * which hides it when given no level.
 */
#include <diro/shell/volume_overlay.h>

#include <diro/ui/keys.h>

#include <algorithm>

namespace diro::shell {

DiroVolumeOverlay::DiroVolumeOverlay()
    : card_(Gtk::ORIENTATION_VERTICAL, 6), row_(Gtk::ORIENTATION_HORIZONTAL, 8) {
  ui::setKey(*this, "global-volume-overlay");
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_START);
  set_margin_top(12);
  set_visible_window(true);
  override_background_color(Gdk::RGBA("rgba(20,17,13,0.92)"));
  card_.set_border_width(12);
  text_.override_color(Gdk::RGBA("#f3e9d2"));
  ui::setKey(text_, "global-volume-label");
  row_.pack_start(icon_, Gtk::PACK_SHRINK);
  row_.pack_start(text_, Gtk::PACK_SHRINK);
  card_.pack_start(row_, Gtk::PACK_SHRINK);
  ui::setKey(bar_, "global-volume-bar");
  bar_.set_size_request(180, -1);
  if (auto accessible = bar_.get_accessible()) accessible->set_name("Progress");
  card_.pack_start(bar_, Gtk::PACK_SHRINK);
  add(card_);
  card_.show_all();
  // The card's children are already shown; this keeps a parent's show_all() from revealing the
  // overlay before it has a level.
  set_no_show_all(true);
  hide();
}

void DiroVolumeOverlay::show(std::optional<int> level) {
  level_ = level;
  if (!level) {
    hide();
    return;
  }
  // Only what is displayed is limited: 130 shows as 100% with a full bar, while level_ keeps 130.
  const int shown = std::clamp(*level, 0, 100);
  icon_.set_from_icon_name(shown == 0 ? "audio-volume-muted-symbolic" : "audio-volume-high-symbolic",
                           Gtk::ICON_SIZE_BUTTON);
  text_.set_text("Volume " + std::to_string(shown) + "%");
  bar_.set_fraction(shown / 100.0);
  // Announced by assistive technology as a live region.
  if (auto accessible = get_accessible()) {
    accessible->set_name("Volume " + std::to_string(shown) + " percent");
    accessible->set_role(Atk::ROLE_NOTIFICATION);
  }
  // Named in full because show(std::optional<int>) hides the inherited show() that takes no
  // argument.
  Gtk::EventBox::show();
}

}  // namespace diro::shell
