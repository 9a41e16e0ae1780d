#pragma once

// DiroDiravRoomDashboard: the key card of the "Mansion room key" layer. One row of level chips
// (sector, wing, hallway, door), the room's number and the value chips of the current level,
// only those that lead to a valid room. It reports each new room and whether a door was the
// last value chosen; its owner keeps both (the card never reads them back).

#include <diro/protection/dirav_room.h>

#include <gtkmm/box.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace diro::protection::pages {

class DiroDiravRoomDashboard : public Gtk::Box {
 public:
  DiroDiravRoomDashboard(DiroDiravRoom start, DiroDiravRoomCard::OnChanged onChanged,
                         DiroDiravRoomCard::OnComplete onComplete);

 private:
  void build();
  void addChip(Gtk::FlowBox& row, const std::string& label, const std::string& key, bool selected,
               std::function<void()> step);

  DiroDiravRoomCard card_;
  Gtk::FlowBox* levels_ = nullptr;
  Gtk::Label* number_ = nullptr;
  Gtk::FlowBox* values_ = nullptr;
};

}  // namespace diro::protection::pages
