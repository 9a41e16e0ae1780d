/*
 * Base for containers that build their own children: GTK's walk visits what builtChildren()
 * returns, while adding from outside only logs the refusal.
 */
#include <diro/ui/child_containers.h>

#include <utility>

namespace diro::ui::detail {

ChildBuildingContainer::ChildBuildingContainer(std::string refusal) : refusal_(std::move(refusal)) {}

void ChildBuildingContainer::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // A local list, so a callback that removes a child does not disturb the loop.
  const std::vector<Gtk::Widget*> children = builtChildren();
  for (Gtk::Widget* child : children) callback(child->gobj(), data);
}

void ChildBuildingContainer::on_add(Gtk::Widget*) { g_critical("%s", refusal_.c_str()); }

GType ChildBuildingContainer::child_type_vfunc() const { return G_TYPE_NONE; }

}  // namespace diro::ui::detail
