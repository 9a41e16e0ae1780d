/*
 * Gives a list item widget its place and the list's size as accessibility attributes. The widget
 * class registers its own accessible type and the list item role, so GTK creates that accessible
 * for the widget on demand. When a reader asks for attributes, the override starts from the parent
 * class's set and appends the two numbers held by the widget.
 */
#include <diro/ui/accessible_list_item.h>

#include <gtk/gtk-a11y.h>

#include <string>

namespace diro::ui {
namespace {

struct ListItemAccessible {
  GtkContainerAccessible parent;
};
struct ListItemAccessibleClass {
  GtkContainerAccessibleClass parent;
};

// Filled by the class initialiser of the accessible type, which GObject runs before the first
// instance exists, so attributes() can use it without a null check.
AtkObjectClass* containerClass = nullptr;

// The struct and both strings come from GLib's allocator because the set's receiver frees them
// with g_free. Use the returned list: appending to a null list creates a new head.
AtkAttributeSet* withAttribute(AtkAttributeSet* attributes, const char* name, int value) {
  auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  attribute->name = g_strdup(name);
  attribute->value = g_strdup(std::to_string(value).c_str());
  return g_slist_append(attributes, attribute);
}

AtkAttributeSet* attributes(AtkObject* accessible) {
  AtkAttributeSet* found = containerClass->get_attributes ? containerClass->get_attributes(accessible) : nullptr;
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  // An accessible can outlive its widget, and then the widget is null; the parent's attributes are
  // returned alone.
  const auto* item = widget ? dynamic_cast<const AccessibleListItem*>(Glib::wrap(widget)) : nullptr;
  if (!item) return found;
  // The names readers know from the web's lists and trees.
  found = withAttribute(found, "posinset", item->number());
  return withAttribute(found, "setsize", item->count());
}

GType listItemAccessibleType() {
  static const GType type = [] {
    const GTypeInfo info{sizeof(ListItemAccessibleClass),
                         nullptr,
                         nullptr,
                         [](gpointer klass, gpointer) {
                           containerClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
                           ATK_OBJECT_CLASS(klass)->get_attributes = attributes;
                         },
                         nullptr,
                         nullptr,
                         sizeof(ListItemAccessible),
                         0,
                         nullptr,
                         nullptr};
    return g_type_register_static(gtk_container_accessible_get_type(), "DiroAccessibleListItemAccessible", &info,
                                  GTypeFlags(0));
  }();
  return type;
}

void classInit(void* klass, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), listItemAccessibleType());
  gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), ATK_ROLE_LIST_ITEM);
}

}  // namespace

AccessibleListItemClassInit::AccessibleListItemClassInit() : Glib::ExtraClassInit(classInit) {}

// The name given to ObjectBase makes gtkmm register a separate GType. The class-init base must
// come before Gtk::Box, whose constructor creates that type.
AccessibleListItem::AccessibleListItem(int number, int count)
    : Glib::ObjectBase("DiroAccessibleListItem"),
      AccessibleListItemClassInit(),
      Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      number_(number),
      count_(count) {}

void AccessibleListItem::on_add(Gtk::Widget* child) {
  // The item is only a mark around what it holds: the child takes the whole box.
  Gtk::Box::on_add(child);
  gtk_box_set_child_packing(gobj(), child->gobj(), TRUE, TRUE, 0, GTK_PACK_START);
}

}  // namespace diro::ui
