/*
 * Builds a button that shows a title, a subtitle and an icon and runs the given callback when
 * pressed. The look decides between two faces around the same row: a dash surface with insets on
 * the tablet, a rounded panel on the phone. The look is read once, during construction, so a
 * different look needs a new tile.
 */
#include <diro/boost/pages/native_route_tile.h>

#include <diro/boost/pages/native_controls.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>

namespace diro::boost {

NativeRouteTile::NativeRouteTile(const NativeLook& look, NativeRouteTileOptions options) {
  ui::setKey(*this, options.key);
  // A flat button: the tile draws its own face.
  get_style_context()->add_class("diro-list-tile");
  set_tooltip_text(options.title);

  const bool tablet = look.tablet();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->set_valign(Gtk::ALIGN_CENTER);
  NativeTextStyle titleStyle = tablet ? NativeTextStyle{.size = 24, .colour = look.ink, .family = "Libre Caslon Display"}
                                      : NativeTextStyle{.size = 18, .weight = 900, .colour = look.ink};
  // The label's ownership passes from the unique pointer to the box through Gtk::manage, so
  // nothing here has to delete it.
  texts->pack_start(*Gtk::manage(nativeLabel(look, options.title, titleStyle).release()), Gtk::PACK_SHRINK);
  // On the tablet's glass surface the muted ink is darkened as far as it must be to read.
  const ui::Argb muted = tablet ? ui::readableOn(look.muted, look.surface, 5.6, look.ink) : look.muted;
  texts->pack_start(
      *Gtk::manage(nativeLabel(look, options.subtitle, {.size = tablet ? 14.0 : 13.0, .colour = muted, .lines = 3})
                       .release()),
      Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  auto* icon = Gtk::make_managed<ui::TintedIcon>(options.icon, tablet ? 28 : 27, look.action);
  if (tablet) {
    icon->set_valign(Gtk::ALIGN_CENTER);
    row->pack_end(*icon, Gtk::PACK_SHRINK);
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
        .insets = {.left = 22, .top = 18, .right = 22, .bottom = 18}});
    surface->add(*row);
    add(*surface);
  } else {
    // On the phone the icon's 52 pixels and the row's border of 14 above and below make the row
    // ask for at least 80, more than the face's own minimum of 76.
    icon->set_size_request(52, 52);
    icon->set_valign(Gtk::ALIGN_CENTER);
    row->pack_end(*icon, Gtk::PACK_SHRINK);
    row->set_border_width(14);
    auto* face = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = look.panel, .borderRadius = look.radius});
    face->set_size_request(-1, 76);
    face->add(*row);
    add(*face);
  }
  // A tile without a callback is still shown but made insensitive, so it cannot be pressed.
  if (options.onTap) {
    signal_clicked().connect(sound::DiroOsSoundControls::press(*this, std::move(options.onTap)));
  } else {
    set_sensitive(false);
  }
  show_all_children();
}

}  // namespace diro::boost
