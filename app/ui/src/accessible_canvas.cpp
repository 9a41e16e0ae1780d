/*
 * Gives screen readers one accessible object for each item painted on a canvas.
 * setAccessibleItems() pairs the described items with AtkObjects by key, so an object a reader
 * holds stays the same across updates. States, extents and actions are looked up in the current
 * list at each request, while name, description and role are pushed into the object when they
 * change. An object whose item or canvas is gone has a null canvas pointer and answers as defunct.
 * Actions go through performItemAction(), which runs them later from the main loop.
 */
#include <diro/ui/accessible_canvas.h>

#include <glibmm/main.h>
#include <gtk/gtk-a11y.h>

#include <algorithm>

namespace diro::ui {
namespace {

// ---- One painted item's accessible object ----------------------------------------------------

struct PaintedItem {
  // Has to stay the first field: GObject and itemOf() treat a pointer to the AtkObject and a
  // pointer to this struct as the same address.
  AtkObject parent;
  AccessibleCanvas* canvas;  // null once the canvas is gone
  // A pointer because GObject allocates the instance as raw memory and runs no C++ constructor;
  // the instance initialiser creates the string and finalizeItem() deletes it.
  std::string* key;
};
struct PaintedItemClass {
  AtkObjectClass parent;
};

GType paintedItemType();
// Unchecked. It also takes AtkComponent and AtkAction pointers, since a GObject interface pointer
// is the instance's own address.
PaintedItem* itemOf(gpointer object) { return reinterpret_cast<PaintedItem*>(object); }

// Searches by key at each call instead of keeping a pointer, because setAccessibleItems() replaces
// the whole vector. The result is good until the next such call, and a non-null result also means
// that the item's canvas pointer is not null.
const AccessibleItem* describedItem(gpointer object) {
  PaintedItem* item = itemOf(object);
  if (!item->canvas) return nullptr;
  for (const AccessibleItem& described : item->canvas->accessibleItems()) {
    if (described.key == *item->key) return &described;
  }
  return nullptr;
}

// No area function, no area, or one without extent all count as not painted: a 0 by 20 rectangle
// gives nullopt, a 1 by 1 rectangle is returned.
std::optional<Gdk::Rectangle> areaOf(const AccessibleItem& described) {
  if (!described.area) return std::nullopt;
  std::optional<Gdk::Rectangle> area = described.area();
  if (area && (area->get_width() <= 0 || area->get_height() <= 0)) return std::nullopt;
  return area;
}

// The caller owns the returned set. The parent class is not asked, so the set holds just what is
// added here.
AtkStateSet* itemStates(AtkObject* object) {
  AtkStateSet* states = atk_state_set_new();
  PaintedItem* item = itemOf(object);
  const AccessibleItem* described = describedItem(object);
  if (!described) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  Gtk::Widget& canvas = *item->canvas;
  // An item off the painted part of the canvas is not shown, and readers pass it by.
  if (canvas.get_mapped() && areaOf(*described)) {
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
  // Both the item's own flag and the canvas's sensitivity count, the same two conditions that
  // performItemAction() checks before it accepts a request.
  if (described->enabled && canvas.is_sensitive()) {
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
  }
  if (described->selected) {
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    atk_state_set_add_state(states, ATK_STATE_SELECTED);
  }
  return states;
}

// The place in the current list, matching the index canvasChild() takes; -1 for an item that has
// left or whose canvas is gone.
gint itemIndex(AtkObject* object) {
  PaintedItem* item = itemOf(object);
  if (!item->canvas) return -1;
  const std::vector<AccessibleItem>& all = item->canvas->accessibleItems();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].key == *item->key) return static_cast<gint>(i);
  }
  return -1;
}

// The results are zeroed before the first early return, so a gone, unpainted or unrealized item
// reports an empty rectangle and the caller never reads unset numbers.
void itemExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  *x = *y = *width = *height = 0;
  const AccessibleItem* described = describedItem(component);
  if (!described) return;
  const std::optional<Gdk::Rectangle> area = areaOf(*described);
  Gtk::Widget& canvas = *itemOf(component)->canvas;
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(canvas.gobj()));
  if (!area || !window || !canvas.get_realized()) return;
  *width = area->get_width();
  *height = area->get_height();
  // The item's area is already relative to the canvas, which is its accessible parent.
  if (coords == ATK_XY_PARENT) {
    *x = area->get_x();
    *y = area->get_y();
    return;
  }
  // The canvas has a window of its own, whose origin is its top left corner.
  gint left = 0, top = 0;
  gdk_window_get_origin(window, &left, &top);
  // With the canvas at (300, 200) on the screen, its toplevel at (100, 50) and an item at (10,
  // 20), window coordinates are (210, 170) and screen coordinates (310, 220).
  if (coords == ATK_XY_WINDOW) {
    gint windowLeft = 0, windowTop = 0;
    gdk_window_get_origin(gdk_window_get_toplevel(window), &windowLeft, &windowTop);
    left -= windowLeft;
    top -= windowTop;
  }
  *x = left + area->get_x();
  *y = top + area->get_y();
}

AtkLayer itemLayer(AtkComponent*) { return ATK_LAYER_WIDGET; }

void initItemComponent(gpointer iface, gpointer) {
  auto* component = static_cast<AtkComponentIface*>(iface);
  component->get_extents = itemExtents;
  component->get_layer = itemLayer;
}

gint itemActionCount(AtkAction* action) {
  const AccessibleItem* described = describedItem(action);
  return described ? static_cast<gint>(described->actions.size()) : 0;
}

const AccessibleAction* itemActionAt(AtkAction* action, gint index) {
  const AccessibleItem* described = describedItem(action);
  if (!described || index < 0 || index >= static_cast<gint>(described->actions.size())) return nullptr;
  return &described->actions[static_cast<std::size_t>(index)];
}

// True means that the request was accepted, not that the action has run.
gboolean itemDoAction(AtkAction* action, gint index) {
  PaintedItem* item = itemOf(action);
  return item->canvas && item->canvas->performItemAction(*item->key, index);
}

// The string belongs to the canvas's item list and is not copied, so the pointer lasts until
// setAccessibleItems() replaces that list.
const gchar* itemActionName(AtkAction* action, gint index) {
  const AccessibleAction* found = itemActionAt(action, index);
  return found ? found->name.c_str() : nullptr;
}

const gchar* itemActionDescription(AtkAction* action, gint index) {
  const AccessibleAction* found = itemActionAt(action, index);
  return found ? found->description.c_str() : nullptr;
}

void initItemActions(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->do_action = itemDoAction;
  action->get_n_actions = itemActionCount;
  action->get_name = itemActionName;
  action->get_localized_name = itemActionName;
  action->get_description = itemActionDescription;
}

// Runs when the last reference goes, which may be long after the canvas was destroyed if a reader
// kept the object. The parent's finalize must still run to free what AtkObject holds.
void finalizeItem(GObject* object) {
  delete itemOf(object)->key;
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

// The static runs the registration once, since GObject refuses a second type of the same name.
// Both interfaces are added before the type is returned, so no object can exist without them.
GType paintedItemType() {
  static const GType type = [] {
    const GTypeInfo info{sizeof(PaintedItemClass),
                         nullptr,
                         nullptr,
                         [](gpointer klass, gpointer) {
                           G_OBJECT_CLASS(klass)->finalize = finalizeItem;
                           ATK_OBJECT_CLASS(klass)->ref_state_set = itemStates;
                           ATK_OBJECT_CLASS(klass)->get_index_in_parent = itemIndex;
                         },
                         nullptr,
                         nullptr,
                         sizeof(PaintedItem),
                         0,
                         [](GTypeInstance* instance, gpointer) {
                           // Null until setAccessibleItems() fills it in; an object in between
                           // reads as defunct.
                           itemOf(instance)->canvas = nullptr;
                           itemOf(instance)->key = new std::string;
                         },
                         nullptr};
    const GType made = g_type_register_static(ATK_TYPE_OBJECT, "DiroPaintedItemAccessible", &info, GTypeFlags(0));
    const GInterfaceInfo component{initItemComponent, nullptr, nullptr};
    g_type_add_interface_static(made, ATK_TYPE_COMPONENT, &component);
    const GInterfaceInfo actions{initItemActions, nullptr, nullptr};
    g_type_add_interface_static(made, ATK_TYPE_ACTION, &actions);
    return made;
  }();
  return type;
}

// ---- The canvas's accessible: a widget's, with the items as its children ---------------------

struct CanvasAccessible {
  GtkWidgetAccessible parent;
};
struct CanvasAccessibleClass {
  GtkWidgetAccessibleClass parent;
};

AccessibleCanvas* canvasOf(AtkObject* accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  if (!widget) return nullptr;
  return dynamic_cast<AccessibleCanvas*>(Glib::wrap(widget));
}

gint canvasChildCount(AtkObject* accessible) {
  AccessibleCanvas* canvas = canvasOf(accessible);
  return canvas ? static_cast<gint>(canvas->accessibleItems().size()) : 0;
}

// ATK expects a new reference from this call. Without the extra one, the caller's unref would use
// up the reference that the canvas holds in `objects`.
AtkObject* canvasChild(AtkObject* accessible, gint index) {
  AccessibleCanvas* canvas = canvasOf(accessible);
  if (!canvas || index < 0 || index >= static_cast<gint>(canvas->accessibleItems().size())) return nullptr;
  AtkObject* child = canvas->accessibleItem(canvas->accessibleItems()[static_cast<std::size_t>(index)].key);
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

GType canvasAccessibleType() {
  static const GType type = [] {
    const GTypeInfo info{sizeof(CanvasAccessibleClass),
                         nullptr,
                         nullptr,
                         [](gpointer klass, gpointer) {
                           ATK_OBJECT_CLASS(klass)->get_n_children = canvasChildCount;
                           ATK_OBJECT_CLASS(klass)->ref_child = canvasChild;
                         },
                         nullptr,
                         nullptr,
                         sizeof(CanvasAccessible),
                         0,
                         nullptr,
                         nullptr};
    return g_type_register_static(gtk_widget_accessible_get_type(), "DiroAccessibleCanvasAccessible", &info,
                                  GTypeFlags(0));
  }();
  return type;
}

// Runs for the canvas's own GType, so other widgets keep their usual accessible.
void classInit(void* klass, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), canvasAccessibleType());
}

}  // namespace

// `described` and `objects` are parallel: accessibleItem() finds a position in the first and uses
// it in the second, so they must be replaced together.
struct AccessibleCanvas::Items {
  std::vector<AccessibleItem> described;
  std::vector<AtkObject*> objects;  // one per described item, in the same order, owned
  std::vector<sigc::connection> pending;
};

AccessibleCanvasClassInit::AccessibleCanvasClassInit() : Glib::ExtraClassInit(classInit) {}

AccessibleCanvas::AccessibleCanvas()
    : Glib::ObjectBase("DiroAccessibleCanvas"), AccessibleCanvasClassInit(), items_(std::make_unique<Items>()) {}

// Queued actions go first, as they hold a bare `this`. Each object loses its canvas pointer before
// the notice goes out, so a listener that asks for its states at once gets the defunct answer.
AccessibleCanvas::~AccessibleCanvas() {
  for (sigc::connection& pending : items_->pending) pending.disconnect();
  // A reader may still hold an item; it reads as gone from now on.
  for (AtkObject* object : items_->objects) {
    itemOf(object)->canvas = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(object);
  }
}

const std::vector<AccessibleItem>& AccessibleCanvas::accessibleItems() const { return items_->described; }

// The returned object is borrowed; a caller that keeps it must take its own reference.
AtkObject* AccessibleCanvas::accessibleItem(const std::string& key) const {
  for (std::size_t i = 0; i < items_->described.size(); ++i) {
    if (items_->described[i].key == key) return items_->objects[i];
  }
  return nullptr;
}

// Reuses the objects of keys that stay and creates or retires the rest. From A, B, C to C, A, D,
// the objects of C and A are kept, B is reported removed at 1 and D added at 2. An empty list
// retires them all.
void AccessibleCanvas::setAccessibleItems(std::vector<AccessibleItem> items) {
  AtkObject* self = gtk_widget_get_accessible(GTK_WIDGET(gobj()));
  std::vector<AtkObject*> objects;
  objects.reserve(items.size());
  std::vector<bool> kept(items_->objects.size(), false);
  for (const AccessibleItem& item : items) {
    AtkObject* object = nullptr;
    for (std::size_t i = 0; i < items_->described.size(); ++i) {
      // An old object can be claimed once. If a key comes twice in the new list, the second item
      // gets another object, so no object is listed, and later unreferenced, twice.
      if (!kept[i] && items_->described[i].key == item.key) {
        object = items_->objects[i];
        kept[i] = true;
        break;
      }
    }
    if (!object) {
      // The reference from g_object_new is the one the canvas owns, released when the item goes or
      // in the destructor.
      object = ATK_OBJECT(g_object_new(paintedItemType(), nullptr));
      itemOf(object)->canvas = this;
      *itemOf(object)->key = item.key;
      atk_object_set_parent(object, self);
    }
    objects.push_back(object);
  }
  // Gone items first, at the places they had; then the new list stands and new items arrive.
  std::vector<AtkObject*> gone;
  // Counts down so that each reported index still holds for a listener that drops children one by
  // one: removing 1 before 3 would move the latter to 2. The old list is still in place here, so
  // the object can still tell its index.
  for (std::size_t i = items_->objects.size(); i-- > 0;) {
    if (kept[i]) continue;
    AtkObject* object = items_->objects[i];
    g_signal_emit_by_name(self, "children-changed::remove", static_cast<guint>(i), object);
    itemOf(object)->canvas = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    gone.push_back(object);
  }
  std::vector<AccessibleItem> before = std::move(items_->described);
  std::vector<AtkObject*> previous = std::move(items_->objects);
  items_->described = std::move(items);
  items_->objects = std::move(objects);
  for (std::size_t i = 0; i < items_->objects.size(); ++i) {
    AtkObject* object = items_->objects[i];
    const AccessibleItem& item = items_->described[i];
    const bool isNew = std::find(previous.begin(), previous.end(), object) == previous.end();
    // Each change of what a reader says is told to it (the name, the description, the role).
    const char* name = atk_object_get_name(object);
    // A new object has no name yet, so even an empty one is set. Equal text is left alone, so
    // passing the same items again tells readers nothing.
    if (!name || item.name != name) atk_object_set_name(object, item.name.c_str());
    const char* description = atk_object_get_description(object);
    if (!description || item.description != description) atk_object_set_description(object, item.description.c_str());
    if (atk_object_get_role(object) != item.role) atk_object_set_role(object, item.role);
    // Sent after name, description and role are filled in, so a listener that reads the new child
    // at once finds them.
    if (isNew) g_signal_emit_by_name(self, "children-changed::add", static_cast<guint>(i), object);
  }
  // Released last, so the retired objects stay valid through all the signals above.
  for (AtkObject* object : gone) g_object_unref(object);
}

// Returns false for an unknown key, an index out of range, or a disabled item or canvas; true
// means the action is queued.
bool AccessibleCanvas::performItemAction(const std::string& key, int index) {
  const AccessibleItem* found = nullptr;
  for (const AccessibleItem& item : items_->described) {
    if (item.key == key) found = &item;
  }
  if (!found || index < 0 || index >= static_cast<int>(found->actions.size())) return false;
  if (!found->enabled || !is_sensitive()) return false;
  // After the request returns, as assistive technology expects; what is offered then runs.
  const std::string name = found->actions[static_cast<std::size_t>(index)].name;
  // Drops the connections of callbacks that have finished, so the list does not grow with every
  // request.
  std::erase_if(items_->pending, [](const sigc::connection& pending) { return !pending.connected(); });
  // Holds the key and name, not a pointer or index, because the items may be replaced before this
  // runs. The enabled checks are repeated for the same reason, and an item or action that has gone
  // by then runs nothing.
  items_->pending.push_back(Glib::signal_idle().connect([this, key, name] {
    for (const AccessibleItem& item : items_->described) {
      if (item.key != key || !item.enabled || !is_sensitive()) continue;
      for (const AccessibleAction& action : item.actions) {
        if (action.name == name && action.perform) {
          // Copied because the action may call setAccessibleItems() and destroy the function it
          // came from; returning straight after it also keeps the loops off a replaced list.
          std::function<void()> perform = action.perform;
          perform();
          return false;
        }
      }
    }
    return false;
  }));
  return true;
}

}  // namespace diro::ui
