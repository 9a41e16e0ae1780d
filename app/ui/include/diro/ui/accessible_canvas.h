#pragma once

// AccessibleCanvas: a drawing area whose painted items (orbs, cells, buttons drawn with cairo)
// assistive technology reads as elements of their own: each item is an accessible object with
// a role, a name, its extents on the screen and the actions it offers, the first of them what a
// tap on it does. A screen reader lists the items, says their names, and performs their
// actions, after the request returns, on the main loop, as a tap would have.
//
//   ui::AccessibleCanvas area;
//   area.setAccessibleItems({{.key = "orb-Photos", .name = "Photos",
//                             .area = [this] { return boxOf("Photos"); },
//                             .actions = {{.name = "click", .description = "Open", .perform = [this] { open(); }}}}});
//
// Items keep their accessible objects across calls by key, so a reader that stands on one keeps
// standing on it when the canvas gives new items.

#include <diro/ui/accessible_actions.h>

#include <atk/atk.h>
#include <gdkmm/rectangle.h>
#include <glibmm/extraclassinit.h>
#include <gtkmm/drawingarea.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {

struct AccessibleItem {
  // Who the item is from one call to the next.
  std::string key;
  std::string name;
  std::string description;
  AtkRole role = ATK_ROLE_PUSH_BUTTON;
  // Where the item is painted now, in the canvas's coordinates; none while it is not painted
  // (off the visible part of the canvas), when assistive technology skips it.
  std::function<std::optional<Gdk::Rectangle>()> area;
  // What the item offers; the first is what a tap on it does.
  std::vector<AccessibleAction> actions;
  bool enabled = true;
  bool selected = false;
};

class AccessibleCanvasClassInit : public Glib::ExtraClassInit {
 protected:
  AccessibleCanvasClassInit();
};

class AccessibleCanvas : public AccessibleCanvasClassInit, public Gtk::DrawingArea {
 public:
  AccessibleCanvas();
  ~AccessibleCanvas() override;

  // Replaces the items; an item whose key was there before keeps its accessible object.
  void setAccessibleItems(std::vector<AccessibleItem> items);
  const std::vector<AccessibleItem>& accessibleItems() const;
  // The accessible object of item `key`; null when there is none.
  AtkObject* accessibleItem(const std::string& key) const;
  // Performs action `index` of item `key`, later on the main loop; false when the item does
  // not offer it or cannot act now (it is disabled, or so is the canvas).
  bool performItemAction(const std::string& key, int index);

 private:
  struct Items;
  std::unique_ptr<Items> items_;
};

}  // namespace diro::ui
