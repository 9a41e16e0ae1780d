#pragma once

// Choosing in a program's drop-down as its user does: a click opens the list and a click on an
// item chooses it, both through the window system.

#include <diro/testing/screen.h>

#include <gtkmm/comboboxtext.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

namespace diro::programs::testing {

// The items of the list a drop-down opened, in their order.
inline std::vector<Gtk::MenuItem*> openedItems() {
  std::vector<Gtk::MenuItem*> items;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->get_window_type() != Gtk::WINDOW_POPUP || !window->get_mapped()) continue;
    std::vector<Gtk::Widget*> pending{window};
    while (!pending.empty()) {
      Gtk::Widget* widget = pending.back();
      pending.pop_back();
      if (auto* item = dynamic_cast<Gtk::MenuItem*>(widget)) {
        items.push_back(item);
        continue;
      }
      if (auto* container = dynamic_cast<Gtk::Container*>(widget)) {
        std::vector<Gtk::Widget*> children = container->get_children();
        pending.insert(pending.end(), children.rbegin(), children.rend());
      }
    }
  }
  return items;
}

// Opens the drop-down keyed `key` under `root` and chooses its item `index`.
inline void chooseItem(Gtk::Widget& root, const std::string& key, int index) {
  diro::testing::tap(diro::testing::find(root, key));
  std::vector<Gtk::MenuItem*> items;
  diro::testing::pumpUntil(
      [&] {
        items = openedItems();
        return static_cast<int>(items.size()) > index && items[static_cast<std::size_t>(index)]->get_mapped();
      },
      "the drop-down's list is open");
  if (static_cast<int>(items.size()) <= index) throw diro::testing::ScreenTestFailure("No item " + std::to_string(index));
  diro::testing::tap(*items[static_cast<std::size_t>(index)]);
  diro::testing::pumpFrame(root);
  diro::testing::pump();
}

}  // namespace diro::programs::testing
