/*
 * Draws the painting in a widget of its own inside a gesture-exclusion container, and passes the
 * pointer events over it to the page's callback. Drawing goes from the page state through a
 * CanvasPainter: on_draw() keeps the one it used, and refresh() compares a fresh one with it to
 * decide whether to queue another draw. A custom accessible type gives the widget a single action,
 * which ends in openTools().
 */
#include "paint_canvas_area.h"

#include <diro/ui/keys.h>

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace diro::paint {
namespace {

// The canvas's accessible: a widget accessible with the one action that opens the tools.
struct PaintCanvasAccessible {
  // The parent comes first and by value, because GObject treats a pointer to the instance as a
  // pointer to its parent type; the class struct below follows the same rule.
  GtkWidgetAccessible parent;
};
struct PaintCanvasAccessibleClass {
  GtkWidgetAccessibleClass parent;
};

constexpr const char* kOpenTools = "Open painting tools";

gint actionCount(AtkAction*) { return 1; }
const gchar* actionName(AtkAction*, gint index) { return index == 0 ? kOpenTools : nullptr; }
const gchar* actionDescription(AtkAction*, gint index) { return index == 0 ? kOpenTools : nullptr; }

// TRUE says only that the request was queued, not that the tools are open. The widget is null when
// the accessible has outlived it.
gboolean doAction(AtkAction* action, gint index) {
  if (index != 0) return FALSE;
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  auto* view = widget ? dynamic_cast<PaintCanvasView*>(Glib::wrap(widget)) : nullptr;
  if (!view) return FALSE;
  // Assistive technology asks from outside the page's own event handling: the sheet opens
  // from the main loop.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        // The idle source owns a reference to the widget and drops it when it is removed, so the
        // pointer is still valid here. The type is checked again because time has passed since the
        // request.
        if (auto* shown = dynamic_cast<PaintCanvasView*>(Glib::wrap(GTK_WIDGET(data)))) shown->openTools();
        return G_SOURCE_REMOVE;
      },
      g_object_ref(widget), g_object_unref);
  return TRUE;
}

void actionInterfaceInit(gpointer table, gpointer) {
  auto* iface = static_cast<AtkActionIface*>(table);
  iface->get_n_actions = actionCount;
  iface->get_name = actionName;
  iface->get_description = actionDescription;
  iface->do_action = doAction;
}

GType paintCanvasAccessibleType() {
  // The static local runs the registration once; GObject refuses a second type of the same name.
  static const GType type = [] {
    const GTypeInfo info{sizeof(PaintCanvasAccessibleClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                         sizeof(PaintCanvasAccessible), 0, nullptr, nullptr};
    const GType made = g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "DiroPaintCanvasAccessible", &info,
                                              static_cast<GTypeFlags>(0));
    const GInterfaceInfo action{actionInterfaceInit, nullptr, nullptr};
    // Added before the type is handed out, so no accessible can exist without the action.
    g_type_add_interface_static(made, ATK_TYPE_ACTION, &action);
    return made;
  }();
  return type;
}

}  // namespace

PaintCanvasView::PaintCanvasView(const PaintPageState& state, std::function<void()> openTools)
    : Glib::ObjectBase("DiroPaintCanvasView"), state_(state), openTools_(std::move(openTools)) {
  // Naming the class in Glib::ObjectBase gives it a GType of its own, so this class-wide setting
  // does not reach other drawing areas. It has to come before get_accessible() below, which
  // creates the accessible.
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(gobj()), paintCanvasAccessibleType());
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::TOUCH_MASK);
  set_can_focus(true);
  // Taken here: nothing around the canvas sees its pointer.
  signal_button_press_event().connect([this](GdkEventButton*) {
    grab_focus();
    return true;
  });
  signal_button_release_event().connect([](GdkEventButton*) { return true; });
  signal_motion_notify_event().connect([](GdkEventMotion*) { return true; });
  signal_touch_event().connect([](GdkEventTouch*) { return true; });
  if (auto accessible = get_accessible()) {
    accessible->set_name("Ostrel Paint canvas");
    accessible->set_role(Atk::ROLE_CANVAS);
  }
}

CanvasPainter PaintCanvasView::painter() const {
  return CanvasPainter(state_.strokes, state_.canvasColor, state_.canvasFrame, state_.shownCanvas(), state_.origin(),
                       state_.scale());
}

void PaintCanvasView::refresh() {
  const CanvasPainter now = painter();
  // Before the first draw there is nothing to compare with, so a draw is queued in any case.
  if (!drawn_ || now.shouldRepaint(*drawn_)) queue_draw();
}

bool PaintCanvasView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const PaintSize view{static_cast<double>(get_allocated_width()), static_cast<double>(get_allocated_height())};
  drawn_ = painter();
  drawn_->paint(cr->cobj(), view);
  return true;
}

PaintCanvasArea::PaintCanvasArea(const PaintPageState& state, std::function<void(const ui::PointerEvent&)> pointer,
                                 std::function<void(PaintSize)> resized, std::function<void()> openTools)
    : view_(state, std::move(openTools)), pointer_(std::move(pointer)), resized_(std::move(resized)) {
  ui::setKey(view_, "paint-canvas");
  add(view_);
  view_.show();
  // The listener captures this object. Its subscription is the last member declared, so it is
  // destroyed first, before the view and the callbacks it uses.
  listening_ = ui::listenToPointers(view_, [this](const ui::PointerEvent& event) { forward(event); });
}

// Turns a position in the toplevel into one in the view by subtracting the view's origin: an event
// at (130, 90) with the view at (30, 50) becomes (100, 40). The event is dropped if that origin
// cannot be found.
void PaintCanvasArea::forward(const ui::PointerEvent& event) {
  if (event.kind == ui::PointerKind::scroll || event.kind == ui::PointerKind::panZoom) return;
  Gtk::Widget* top = get_toplevel();
  int left = 0, upper = 0;
  if (!top || !view_.translate_coordinates(*top, 0, 0, left, upper)) return;
  ui::PointerEvent local = event;
  local.x = event.x - left;
  local.y = event.y - upper;
  if (pointer_) pointer_(local);
}

void PaintCanvasArea::on_size_allocate(Gtk::Allocation& allocation) {
  // The base class lays out the view first, so the callback runs with the new allocation in place.
  page_services::DiroShellGestureExclusion::on_size_allocate(allocation);
  if (resized_) resized_({static_cast<double>(allocation.get_width()), static_cast<double>(allocation.get_height())});
}

}  // namespace diro::paint
