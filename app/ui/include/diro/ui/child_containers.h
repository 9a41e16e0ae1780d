#pragma once

// What the toolkit's own containers share of GTK's container protocol, so that each of them is
// only its layout.
//
// ChildListContainer<Entry>: a container of the children added to it (FlexColumn, Wrap, the
// navigator's page stack). It keeps what it needs of each child in `children_`, in the order
// they came, which is the order they are drawn in. Adding a child parents it; taking one out
// unparents it and asks for a new size when it was shown. It asks for its height for a width.
//
// ChildBuildingContainer: a container whose children it builds itself (ListView's viewport,
// PagedView): add() is refused with a warning, and it has no child type.
//
// Both walk a copy of their children, since a callback may take one out.

#include <gtkmm/container.h>

#include <algorithm>
#include <string>
#include <vector>

namespace diro::ui::detail {

template <class Entry>
class ChildListContainer : public Gtk::Container {
 protected:
  ChildListContainer() {
    set_has_window(false);
    set_redraw_on_allocate(false);
  }

  // The widget of an entry: the entry itself, or its `widget`.
  static Gtk::Widget* widgetOf(Gtk::Widget* entry) { return entry; }
  template <class Kept>
  static Gtk::Widget* widgetOf(const Kept& entry) {
    return entry.widget;
  }

  // What the container keeps of `child`, made before the child is parented.
  virtual Entry entryOf(Gtk::Widget& child) = 0;
  // Told before the widget of `entry` leaves the container.
  virtual void letGo(Entry& entry) {}

  // Takes every child out, the last first (for the destructor of the container that derives).
  void removeAll() {
    while (!children_.empty()) remove(*widgetOf(children_.back()));
  }

  void on_add(Gtk::Widget* child) override {
    children_.push_back(entryOf(*child));
    child->set_parent(*this);
  }

  void on_remove(Gtk::Widget* child) override {
    auto found = std::find_if(children_.begin(), children_.end(),
                              [child](const Entry& entry) { return widgetOf(entry) == child; });
    if (found == children_.end()) return;
    const bool wasVisible = child->get_visible();
    letGo(*found);
    children_.erase(found);
    child->unparent();
    if (wasVisible) queue_resize();
  }

  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    std::vector<Gtk::Widget*> widgets;
    for (const Entry& entry : children_) widgets.push_back(widgetOf(entry));
    for (Gtk::Widget* widget : widgets) callback(widget->gobj(), data);
  }

  GType child_type_vfunc() const override { return Gtk::Widget::get_type(); }
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

  std::vector<Entry> children_;
};

class ChildBuildingContainer : public Gtk::Container {
 protected:
  // `refusal`: the warning that add() gives, saying where the children come from.
  explicit ChildBuildingContainer(std::string refusal);

  // Every child that is built now, in drawing order.
  virtual std::vector<Gtk::Widget*> builtChildren() const = 0;

  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* widget) override;
  GType child_type_vfunc() const override;

 private:
  std::string refusal_;
};

}  // namespace diro::ui::detail
