#pragma once

// AccessibleListItem: a box whose content assistive technology counts in a run: its element is
// a list item that carries its number and the run's total ("posinset" and "setsize", which a
// screen reader says as "3 of 12"), so a reader knows where it is in a long page of headings and
// cards, also when the page builds its rows only as they scroll into view (a page that
// numbers anew builds its items anew).
//
//   auto* item = Gtk::make_managed<ui::AccessibleListItem>(3, 12);
//   item->add(card);

#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>

namespace diro::ui {

class AccessibleListItemClassInit : public Glib::ExtraClassInit {
 protected:
  AccessibleListItemClassInit();
};

class AccessibleListItem : public AccessibleListItemClassInit, public Gtk::Box {
 public:
  // `number` counts from 1; `count` is the run's total.
  AccessibleListItem(int number, int count);

  int number() const { return number_; }
  int count() const { return count_; }

 protected:
  void on_add(Gtk::Widget* child) override;

 private:
  int number_;
  int count_;
};

}  // namespace diro::ui
