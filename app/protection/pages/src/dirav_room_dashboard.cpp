#include "dirav_parts.h"

#include <diro/protection/pages/dirav_room_dashboard.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>

#include <gtkmm/togglebutton.h>

namespace diro::protection::pages {

DiroDiravRoomDashboard::DiroDiravRoomDashboard(DiroDiravRoom start, DiroDiravRoomCard::OnChanged onChanged,
                                               DiroDiravRoomCard::OnComplete onComplete)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), card_(start, std::move(onChanged), std::move(onComplete)) {
  ui::setKey(*this, "dirav-room-card");
  pack_start(ui::wrappingLabel("Key card · touch doors", "diro-title-medium"), Gtk::PACK_SHRINK);
  pack_start(ui::wrappingLabel("Follow the sector, wing, hallway, and door on your key card."), Gtk::PACK_SHRINK);
  levels_ = &parts::wrappingRow(6);
  pack_start(*levels_, Gtk::PACK_SHRINK);
  pack_start(ui::verticalGap(8), Gtk::PACK_SHRINK);
  number_ = &ui::wrappingLabel("");
  ui::setKey(*number_, "dirav-room-number");
  pack_start(*number_, Gtk::PACK_SHRINK);
  values_ = &parts::wrappingRow(6);
  pack_start(*values_, Gtk::PACK_SHRINK);
  build();
}

void DiroDiravRoomDashboard::build() {
  parts::clear(*levels_);
  parts::clear(*values_);
  const DiroDiravRoom& room = card_.room();
  for (int level = 0; level < kDiravRoomLevels; ++level) {
    const std::string name = diroDiravRoomLevelName(level);
    auto* chip = Gtk::make_managed<Gtk::ToggleButton>(name + " " + std::to_string(room.at(level)));
    chip->get_style_context()->add_class("diro-chip");
    chip->set_active(level == card_.level());
    ui::setKey(*chip, "dirav-room-level-" + name);
    chip->signal_clicked().connect([this, level] {
      // Moves the walk only; rebuilt after the click has ended.
      Glib::signal_idle().connect_once(sigc::track_obj([this, level] {
        card_.selectLevel(level);
        build();
      }, *this));
    });
    parts::addToRow(*levels_, *chip);
  }
  number_->set_text("Room " + diroDiravRoomNumberText(room));
  const int level = card_.level();
  for (int value : diroDiravOfferedValues(room, level)) {
    auto* chip = Gtk::make_managed<Gtk::ToggleButton>(std::to_string(value));
    chip->get_style_context()->add_class("diro-chip");
    chip->set_active(value == room.at(level));
    ui::setKey(*chip, "dirav-room-" + std::string(diroDiravRoomLevelName(level)) + "-" + std::to_string(value));
    chip->signal_clicked().connect([this, value] {
      Glib::signal_idle().connect_once(sigc::track_obj([this, value] {
        card_.choose(value);
        build();
      }, *this));
    });
    parts::addToRow(*values_, *chip);
  }
  show_all();
}

}  // namespace diro::protection::pages
