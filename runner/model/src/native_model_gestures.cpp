/*
 * Turns mouse input on the GL area into yaw, pitch and zoom, and queues a frame after a change. A
 * left press stores the start point, motion feeds the distance since the last event to drag_by,
 * and the release ends the drag; the method channel reuses drag_by and reset_view.
 */
#include <algorithm>
#include <cmath>

#include "native_model.h"

namespace diro::model {
namespace {

NativeModel& model_of(gpointer data) { return *static_cast<NativeModel*>(data); }

}  // namespace

void reset_view(NativeModel& state) {
  state.yaw = 0;
  state.pitch = 0;
  state.zoom = 1.0;
  queue_render(state);
}

void drag_by(NativeModel& state, double dx, double dy) {
  state.yaw += dx * 0.01;
  // 100 pixels turn the model by 1 radian; pitch stops at 1.4, about 80 degrees, so the model
  // cannot tip over.
  state.pitch = std::clamp(state.pitch + dy * 0.01, -1.4, 1.4);
  queue_render(state);
}

gboolean pointer_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  NativeModel& state = model_of(data);
  if (event->button != 1) return FALSE;
  if (event->type == GDK_2BUTTON_PRESS) {
    reset_view(state);
  } else {
    state.dragging = true;
    state.lastX = event->x;
    state.lastY = event->y;
  }
  return TRUE;
}

gboolean pointer_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  NativeModel& state = model_of(data);
  if (!state.dragging) return FALSE;
  const double dx = event->x - state.lastX, dy = event->y - state.lastY;
  state.lastX = event->x;
  state.lastY = event->y;
  drag_by(state, dx, dy);
  return TRUE;
}

gboolean pointer_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != 1) return FALSE;
  model_of(data).dragging = false;
  return TRUE;
}

gboolean pointer_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  NativeModel& state = model_of(data);
  double dx = 0, dy = 0;
  double step = 0;
  if (gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy)) {
    step = dy;
  } else {
    step = event->direction == GDK_SCROLL_UP ? -1 : 1;
  }
  // The exponent makes opposite steps cancel: -1 multiplies the zoom by about 0.887, +1 by about
  // 1.127.
  const double zoom = std::clamp(state.zoom * std::exp(0.12 * step), kMinZoom, kMaxZoom);
  if (zoom != state.zoom) {
    state.zoom = zoom;
    queue_render(state);
  }
  return TRUE;
}

}  // namespace diro::model
