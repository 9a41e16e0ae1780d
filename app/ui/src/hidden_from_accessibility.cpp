/*
 * A vertical box that can withhold its children from assistive technology while they stay on
 * screen. Its widget class uses an accessible type derived from GTK's container accessible, whose
 * overrides look up the box and read its hidden flag at each call. setHidden() therefore only
 * switches the flag, and sends the signals that tell listeners what changed.
 */
#include <diro/ui/hidden_from_accessibility.h>

#include <gtk/gtk-a11y.h>

namespace diro::ui {
namespace {

struct HiddenAccessible {
  GtkContainerAccessible parent;
};
struct HiddenAccessibleClass {
  GtkContainerAccessibleClass parent;
};

// Set when the accessible class is initialised; the overrides reach GTK's own behaviour through
// it.
AtkObjectClass* containerClass = nullptr;

const HiddenFromAccessibility* boxOf(AtkObject* accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  // The accessible can outlive its widget; it then counts as not hidden.
  if (!widget) return nullptr;
  return dynamic_cast<const HiddenFromAccessibility*>(Glib::wrap(widget));
}

bool isHidden(AtkObject* accessible) {
  const HiddenFromAccessibility* box = boxOf(accessible);
  return box && box->hidden();
}

gint childCount(AtkObject* accessible) {
  return isHidden(accessible) ? 0 : containerClass->get_n_children(accessible);
}

AtkObject* child(AtkObject* accessible, gint index) {
  return isHidden(accessible) ? nullptr : containerClass->ref_child(accessible, index);
}

AtkStateSet* states(AtkObject* accessible) {
  // The parent's states are the starting point, so the others stay as GTK reports them.
  AtkStateSet* set = containerClass->ref_state_set(accessible);
  if (isHidden(accessible)) {
    atk_state_set_remove_state(set, ATK_STATE_VISIBLE);
    atk_state_set_remove_state(set, ATK_STATE_SHOWING);
    atk_state_set_remove_state(set, ATK_STATE_FOCUSABLE);
  }
  return set;
}

GType hiddenAccessibleType() {
  static const GType type = [] {
    const GTypeInfo info{sizeof(HiddenAccessibleClass),
                         nullptr,
                         nullptr,
                         [](gpointer klass, gpointer) {
                           containerClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
                           ATK_OBJECT_CLASS(klass)->get_n_children = childCount;
                           ATK_OBJECT_CLASS(klass)->ref_child = child;
                           ATK_OBJECT_CLASS(klass)->ref_state_set = states;
                         },
                         nullptr,
                         nullptr,
                         sizeof(HiddenAccessible),
                         0,
                         nullptr,
                         nullptr};
    return g_type_register_static(gtk_container_accessible_get_type(), "DiroHiddenFromAccessibilityAccessible",
                                  &info, GTypeFlags(0));
  }();
  return type;
}

void classInit(void* klass, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), hiddenAccessibleType());
}

}  // namespace

HiddenFromAccessibilityClassInit::HiddenFromAccessibilityClassInit() : Glib::ExtraClassInit(classInit) {}

// The type name gives this box a GType of its own, so classInit() changes the accessible type of
// this class and not of every GtkBox.
HiddenFromAccessibility::HiddenFromAccessibility(bool hidden)
    : Glib::ObjectBase("DiroHiddenFromAccessibility"),
      HiddenFromAccessibilityClassInit(),
      Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      hidden_(hidden) {}

void HiddenFromAccessibility::on_add(Gtk::Widget* child) {
  // One child or many, each takes the whole box.
  Gtk::Box::on_add(child);
  gtk_box_set_child_packing(gobj(), child->gobj(), TRUE, TRUE, 0, GTK_PACK_START);
}

void HiddenFromAccessibility::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj()));
  std::vector<Gtk::Widget*> children = get_children();
  if (hidden) {
    // Told while the children can still be named, then gone.
    for (std::size_t i = children.size(); i-- > 0;) {
      // From the last child to the first, so that the indices still to be sent stay right: three
      // children go as 2, 1, 0.
      g_signal_emit_by_name(accessible, "children-changed::remove", static_cast<guint>(i),
                            gtk_widget_get_accessible(children[i]->gobj()));
    }
  }
  // Switched between the two loops, so that children are announced as added only once the
  // overrides return them again.
  hidden_ = hidden;
  if (!hidden) {
    for (std::size_t i = 0; i < children.size(); ++i) {
      g_signal_emit_by_name(accessible, "children-changed::add", static_cast<guint>(i),
                            gtk_widget_get_accessible(children[i]->gobj()));
    }
  }
  // A box that is not visible or not mapped lacked the state before, so there is no change to
  // report.
  if (get_visible()) atk_object_notify_state_change(accessible, ATK_STATE_VISIBLE, !hidden);
  if (get_mapped()) atk_object_notify_state_change(accessible, ATK_STATE_SHOWING, !hidden);
}

}  // namespace diro::ui
