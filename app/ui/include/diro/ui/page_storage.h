#pragma once

// PageStorage: values that a page's widgets keep by key beyond their own life, so a list's
// place and a section's expanded state come back when the page is built again, when its tab is
// hidden and shown, and when its layout switches between phone and tablet. Every page route
// attaches one to its page; a host of its own (a tab, a test) may attach one higher up. The
// nearest one above a widget holds its values; keys are chosen by the page and unique in it.
//
//   ui::ListView list(model, build, {.storageKey = "vesh-inbox-list"});  // keeps its place
//   ui::keepExpandedState(detailsExpander, "vesh-details");             // keeps open or shut
//
// Values live as long as the storage (the route), not in any file.

#include <diro/ui/scope.h>

#include <gtkmm/expander.h>

#include <any>
#include <map>
#include <optional>
#include <string>

namespace diro::ui {

class PageStorage {
 public:
  PageStorage() = default;
  PageStorage(const PageStorage&) = delete;
  PageStorage& operator=(const PageStorage&) = delete;

  // The value kept under `key`, when one of type T is.
  template <class T>
  std::optional<T> read(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&found->second)) return *value;
    return std::nullopt;
  }
  template <class T>
  void write(const std::string& key, T value) {
    values_[key] = std::move(value);
  }
  void forget(const std::string& key) { values_.erase(key); }

  ScopeAttachment attachTo(Gtk::Widget& host) { return Scope<PageStorage>::attach(host, *this); }
  // The nearest storage at or above `widget`, or null.
  static PageStorage* maybeOf(const Gtk::Widget& widget) { return Scope<PageStorage>::maybeOf(widget); }

 private:
  std::map<std::string, std::any> values_;
};

// Keeps whether `expander` is open under `key` in the page storage above it: each time it
// comes into a window it takes the stored state (when there is one), and each change is
// stored. Lasts as long as the expander.
void keepExpandedState(Gtk::Expander& expander, std::string key);

}  // namespace diro::ui
