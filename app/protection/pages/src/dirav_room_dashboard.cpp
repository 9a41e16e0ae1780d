/*
 * Shows a room as two rows of toggle chips: one chip per level, and one per value offered for the
 * selected level. A click changes card_, which holds the room and the selected level, and both
 * rows are then rebuilt from it, so the chips keep no state of their own. The rows and the number
 * label are created once; build only empties and refills them.
 */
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

void DiroDiravRoomDashboard::addChip(Gtk::FlowBox& row, const std::string& label, const std::string& key,
                                     bool selected, std::function<void()> step) {
  auto* chip = Gtk::make_managed<Gtk::ToggleButton>(label);
  chip->get_style_context()->add_class("diro-chip");
  // Set before the click handler is connected, because a toggle button also emits clicked when
  // set_active changes its state.
  chip->set_active(selected);
  ui::setKey(*chip, key);
  // Tracking the dashboard in the idle slot drops the queued call when the widget is destroyed
  // first.
  chip->signal_clicked().connect([this, step = std::move(step)] {
    // The chips are built again after the click has ended, never inside it.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this, step] {
          // The card changes before build, which reads the room and the level back from it.
          step();
          build();
        },
        *this));
  });
  parts::addToRow(row, *chip);
}

void DiroDiravRoomDashboard::build() {
  parts::clear(*levels_);
  parts::clear(*values_);
  const DiroDiravRoom& room = card_.room();
  for (int level = 0; level < kDiravRoomLevels; ++level) {
    const std::string name = diroDiravRoomLevelName(level);
    addChip(*levels_, name + " " + std::to_string(room.at(level)), "dirav-room-level-" + name, level == card_.level(),
            [this, level] { card_.selectLevel(level); });
  }
  number_->set_text("Room " + diroDiravRoomNumberText(room));
  const int level = card_.level();
  const std::string name = diroDiravRoomLevelName(level);
  // Only the selected level's values get chips, so choosing another level replaces this whole row.
  for (int value : diroDiravOfferedValues(room, level)) {
    addChip(*values_, std::to_string(value), "dirav-room-" + name + "-" + std::to_string(value),
            value == room.at(level), [this, value] { card_.choose(value); });
  }
  show_all();
}

}  // namespace diro::protection::pages
