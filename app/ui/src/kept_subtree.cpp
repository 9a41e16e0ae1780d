/*
 * Moves one owned widget between containers without rebuilding it, carrying the keyboard focus
 * along. The focused widget inside is noted before unparenting, since removal takes the focus
 * away, and gets it back once the new parent holds the subtree. The owned widget must not be null:
 * the move and the destructor both dereference it.
 */
#include <diro/ui/kept_subtree.h>

#include <gtkmm/editable.h>
#include <gtkmm/window.h>

namespace diro::ui {
namespace {

struct FocusInside {
  Gtk::Widget* widget = nullptr;
  int position = 0, selectionStart = 0, selectionEnd = 0;
  bool selected = false;
};

FocusInside focusInside(Gtk::Widget& root) {
  FocusInside found;
  auto* window = dynamic_cast<Gtk::Window*>(root.get_toplevel());
  // With no window above, the topmost widget comes back instead, so both checks are needed; the
  // result keeps its null widget, which restore skips.
  if (!window || !window->get_is_toplevel()) return found;
  Gtk::Widget* focus = window->get_focus();
  if (!focus || (focus != &root && !focus->is_ancestor(root))) return found;
  found.widget = focus;
  if (auto* editable = dynamic_cast<Gtk::Editable*>(focus)) {
    found.position = editable->get_position();
    found.selected = editable->get_selection_bounds(found.selectionStart, found.selectionEnd);
  }
  return found;
}

void restore(const FocusInside& focus) {
  if (!focus.widget || !focus.widget->get_can_focus()) return;
  focus.widget->grab_focus();
  // Entries select all their text when they take the focus; put back what the user had.
  if (auto* editable = dynamic_cast<Gtk::Editable*>(focus.widget)) {
    if (focus.selected) editable->select_region(focus.selectionStart, focus.selectionEnd);
    else editable->select_region(focus.position, focus.position);
    editable->set_position(focus.position);
  }
}

}  // namespace

KeptSubtree::KeptSubtree(std::unique_ptr<Gtk::Widget> widget) : widget_(std::move(widget)) {}

KeptSubtree::~KeptSubtree() {
  // Runs before the member is destroyed, so the parent lets go of the widget while it is still
  // whole.
  if (Gtk::Container* parent = widget_->get_parent()) parent->remove(*widget_);
}

void KeptSubtree::placeIn(Gtk::Container& parent) {
  if (widget_->get_parent() == &parent) return;
  const FocusInside focus = focusInside(*widget_);
  if (Gtk::Container* old = widget_->get_parent()) old->remove(*widget_);
  parent.add(*widget_);
  // Both toplevels are read after the add, so a move into another window brings the focus along
  // too.
  if (focus.widget && focus.widget->get_toplevel() == parent.get_toplevel()) restore(focus);
}

}  // namespace diro::ui
