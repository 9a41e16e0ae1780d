/*
 * Walks up the widget tree, where a logical parent can take the place of the GTK one, and removes
 * widgets from their containers to destroy them. The logical parent is a weak reference stored on
 * the child: it keeps nothing alive, and lookups fall back to the GTK parent once it is gone.
 */
#include <diro/ui/widget_tree.h>

#include <glibmm/main.h>
#include <gtkmm/container.h>

#include <memory>

namespace diro::ui {
namespace {

constexpr const char* kLogicalParentKey = "diro-ui-logical-parent";

void freeWeakRef(gpointer data) {
  auto* ref = static_cast<GWeakRef*>(data);
  g_weak_ref_clear(ref);
  delete ref;
}

}  // namespace

Gtk::Widget* parentOf(const Gtk::Widget& widget) {
  GObject* object = G_OBJECT(const_cast<GtkWidget*>(widget.gobj()));
  if (auto* ref = static_cast<GWeakRef*>(g_object_get_data(object, kLogicalParentKey))) {
    if (gpointer parent = g_weak_ref_get(ref)) {
      // The widget tree keeps the parent alive; only the lookup's own reference is dropped.
      g_object_unref(parent);
      return Glib::wrap(GTK_WIDGET(parent));
    }
  }
  GtkWidget* parent = gtk_widget_get_parent(const_cast<GtkWidget*>(widget.gobj()));
  return parent ? Glib::wrap(parent) : nullptr;
}

void setLogicalParent(Gtk::Widget& child, Gtk::Widget* parent) {
  GObject* object = G_OBJECT(child.gobj());
  if (!parent) {
    g_object_set_data(object, kLogicalParentKey, nullptr);
    return;
  }
  // On the heap because GLib records the address of a weak reference, which must not move while it
  // is in use.
  auto* ref = new GWeakRef;
  g_weak_ref_init(ref, parent->gobj());
  // Setting another parent, clearing it or finalising the child frees the earlier reference
  // through freeWeakRef.
  g_object_set_data_full(object, kLogicalParentKey, ref, freeWeakRef);
}

Gtk::Widget* findAncestor(const Gtk::Widget& widget,
                          const std::function<bool(Gtk::Widget&)>& test) {
  // The search starts at the widget itself, so it can be its own result.
  for (Gtk::Widget* at = const_cast<Gtk::Widget*>(&widget); at; at = parentOf(*at)) {
    if (test(*at)) return at;
  }
  return nullptr;
}

void removeAndDestroy(Gtk::Container& container, Gtk::Widget& child) {
  // Read before the removal, while the child is certain to exist. An unmanaged child is taken out
  // but not deleted here.
  const bool managed = child.is_managed_();
  container.remove(child);
  if (managed) delete &child;
}

void removeAndDestroyChildren(Gtk::Container& container) {
  for (Gtk::Widget* child : container.get_children()) removeAndDestroy(container, *child);
}

void destroyLater(std::unique_ptr<Gtk::Widget> widget) {
  if (!widget) return;
  if (Gtk::Container* parent = widget->get_parent()) parent->remove(*widget);
  // The idle slot must be copyable, which a lambda holding a unique_ptr is not.
  std::shared_ptr<Gtk::Widget> held(std::move(widget));
  Glib::signal_idle().connect_once([held]() mutable { held.reset(); });
}

}  // namespace diro::ui
