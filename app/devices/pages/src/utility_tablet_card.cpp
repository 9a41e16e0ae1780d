/*
 * Nests the slot in a keyed surface card, the card in a centred box of limited size and that box
 * in the backdrop.
 */
#include "utility_tablet_card.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>

namespace diro::devices {

Gtk::Widget* utilityTabletCard(Gtk::Container& slot, double maxWidth, double maxHeight, const std::string& cardKey) {
  auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
  auto* box = Gtk::make_managed<ui::MaxSizeBox>(maxWidth, maxHeight);
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);
  auto* card = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .borderRadius = dashboard::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(16)});
  ui::setKey(*card, cardKey);
  card->add(slot);
  box->add(*card);
  backdrop->add(*box);
  // The root is managed, so the caller has to place it in a container, which then owns it.
  return backdrop;
}

}  // namespace diro::devices
