/*
 * Shows a single door as a title, a picture, its details and a button that leads to its room. The
 * page keeps its own door in door_ and makes each section from it by index.
 */
#include "doorways_pages.h"

#include <diro/ui/own_look.h>

#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

namespace diro::desktop::doorways {

DoorPage::DoorPage(DiroDoorwaysDoor door, PageActions actions, std::function<void(Gtk::Widget&)> onEnterRoom)
    : DoorwaysPage("native-doorways-door", "native-doorways-door-list", std::move(actions)),
      door_(std::move(door)),
      onEnterRoom_(std::move(onEnterRoom)) {
  // Must match buildSection(): indices 0 to 2 have cases of their own, and the default branch
  // stands for index 3.
  start(4);
}

std::unique_ptr<Gtk::Widget> DoorPage::buildSection(int index) {
  switch (index) {
    case 0:
      return doorwaysTitle(look(), "DOOR DETAIL", "Door " + std::to_string(door_.number), door_.coordinate.roomKey());
    case 1: {
      auto picture = std::make_unique<Gtk::Overlay>();
      picture->set_size_request(-1, 190);
      picture->add(*Gtk::make_managed<DoorOutline>());
      auto& number = *Gtk::make_managed<Gtk::Label>(std::to_string(door_.number));
      ui::setOwnLook(number, "color: #F4EEDC; font-size: 30px; font-weight: 600; font-feature-settings: \"tnum\";");
      number.set_halign(Gtk::ALIGN_CENTER);
      number.set_valign(Gtk::ALIGN_CENTER);
      picture->add_overlay(number);
      // Lets pointer events through the number to the picture beneath it.
      picture->set_overlay_pass_through(number, true);
      return doorwaysArt(look().palette, std::move(picture));
    }
    case 2:
      // The position is a fraction, shown as a percentage with one decimal: 0.256 becomes "25.6%".
      return flatStatusCard(look(), door_.coordinate.label(),
                            {std::string("Side: ") + (door_.side == DiroDoorSide::left ? "Left" : "Right"),
                             "Vuduvavion: " + fixedDecimals(door_.position * 100, 1) + "%"},
                            "native-doorways-door-detail");
    default: {
      Gtk::Button& enter = doorwaysButton(look(), ButtonKind::filled, "Enter Room", "native-doorways-enter-room",
                                          [this] { onEnterRoom_(*this); }, "go-jump-symbolic");
      // Only the height is fixed; -1 leaves the width to the layout.
      enter.set_size_request(-1, 56);
      return asSection(enter);
    }
  }
}

}  // namespace diro::desktop::doorways
