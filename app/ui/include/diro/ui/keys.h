#pragma once

// Keys: a widget's key is its GTK name. Screens set the keys that tests and the shell look for.

#include <gtkmm/widget.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::ui {

void setKey(Gtk::Widget& widget, const std::string& key);

// Which widgets a search looks at.
enum class Reach {
  // Only widgets that are shown: visible, and not a hidden page of a stack.
  shown,
  // Also hidden widgets and the kept pages under the current one.
  all,
};

// The widgets under `root` (itself included) whose key is `key`, depth first in tree order.
std::vector<Gtk::Widget*> findAllByKey(Gtk::Widget& root, std::string_view key,
                                       Reach reach = Reach::shown);

// The first of findAllByKey, or null.
Gtk::Widget* findByKey(Gtk::Widget& root, std::string_view key, Reach reach = Reach::shown);

}  // namespace diro::ui
