/*
 * Runs the viewer's session: method_call checks each channel call and changes the shared state,
 * open loads a model for an owner, and close_model returns the state to empty. An owner above 0
 * marks an open session, and the other methods act only for that owner. The GL area is created by
 * an open that finds none, and is then hidden and shown again rather than rebuilt. Spinning runs
 * on a GLib timer that holds the state's address, so stop_spin must run before the state is freed.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "diro_engine/engine_view.h"
#include "glb_reader.h"
#include "native_model.h"

namespace diro::model {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// A number argument: an integer or a floating-point value; anything else is not a number.
double number(const EncodableMap& arguments, const char* key) {
  const EncodableValue* value = arguments.find(std::string(key));
  // NaN stands for a missing or non-numeric value, so the callers' isfinite checks refuse it
  // together with infinities.
  if (!value) return NAN;
  if (value->isInteger()) return static_cast<double>(value->integer());
  if (const double* real = value->getIf<double>()) return *real;
  return NAN;
}

// Returns a pointer so that null, for a missing or non-boolean value, stays distinct from false.
const bool* boolean(const EncodableMap& arguments, const char* key) {
  const EncodableValue* value = arguments.find(std::string(key));
  return value ? value->getIf<bool>() : nullptr;
}

// Reads and checks the rectangle; every bound is compared before rounding.
bool geometry(const EncodableMap& arguments, ViewRect& rect) {
  const double x = number(arguments, "x"), y = number(arguments, "y");
  const double width = number(arguments, "width"), height = number(arguments, "height");
  auto within = [](double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; };
  // A width of 199.6 is refused although it would round to 200; the output is left untouched on
  // refusal.
  if (!within(x, 0, 10000) || !within(y, 0, 10000) || !within(width, 200, 10000) || !within(height, 200, 10000)) {
    return false;
  }
  rect = {static_cast<int32_t>(std::round(x)), static_cast<int32_t>(std::round(y)),
          static_cast<int32_t>(std::round(width)), static_cast<int32_t>(std::round(height))};
  return true;
}

// The queued resize makes the overlay ask for the child's position again, which is how a new x and
// y take effect.
void apply_rect(NativeModel& state) {
  if (!state.area) return;
  gtk_widget_set_size_request(state.area, state.rect.width, state.rect.height);
  if (state.overlay) gtk_widget_queue_resize(GTK_WIDGET(state.overlay));
}

void create_area(NativeModel& state) {
  GtkWidget* area = gtk_gl_area_new();
  gtk_gl_area_set_has_depth_buffer(GTK_GL_AREA(area), TRUE);
  // GL 2.0 is all the model needs, and GTK never creates less (ES 2.0, or desktop 3.2); asking
  // for 2.0 explicitly only makes GTK warn that desktop contexts start at 3.2.
  // Frames are drawn on demand only (input, a resize, a view change, the spin), not on every
  // repaint of the window.
  gtk_gl_area_set_auto_render(GTK_GL_AREA(area), FALSE);
  gtk_widget_add_events(area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                  GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(area, "realize", G_CALLBACK(realize), &state);
  g_signal_connect(area, "render", G_CALLBACK(render), &state);
  g_signal_connect(area, "unrealize", G_CALLBACK(unrealize), &state);
  g_signal_connect(area, "button-press-event", G_CALLBACK(pointer_press), &state);
  g_signal_connect(area, "motion-notify-event", G_CALLBACK(pointer_motion), &state);
  g_signal_connect(area, "button-release-event", G_CALLBACK(pointer_release), &state);
  g_signal_connect(area, "scroll-event", G_CALLBACK(pointer_scroll), &state);
  state.area = area;
  // GTK clears state.area through this if the widget is destroyed, and a later open then builds a
  // new one.
  g_object_add_weak_pointer(G_OBJECT(area), reinterpret_cast<gpointer*>(&state.area));
  gtk_overlay_add_overlay(state.overlay, area);
}

void open(NativeModel& state, int64_t owner, const EncodableMap& arguments, engine::MethodResult& result) {
  // A hidden session can be taken over by another owner, and the same owner may reopen at any
  // time.
  if (state.owner > 0 && state.owner != owner && state.visible) {
    result.error("busy", "Another model view is active");
    return;
  }
  const EncodableValue* pathValue = arguments.find(std::string("path"));
  const std::string* path = pathValue ? pathValue->getIf<std::string>() : nullptr;
  ViewRect rect;
  if (!geometry(arguments, rect)) {
    result.error("geometry", "A finite viewport of at least 200 by 200 is required");
    return;
  }
  // From here the previous model is lost; a bad rectangle was refused above and left it in place.
  state.rect = rect;
  close_model(state);
  state.owner = owner;
  state.yaw = state.pitch = 0;
  state.zoom = 1.0;
  std::string failure;
  // Without a path the reader gets an empty string and refuses it, so the caller still receives a
  // "model" error.
  if (!parse_glb(path ? *path : std::string(), state.model, failure)) {
    close_model(state);
    result.error("model", failure);
    return;
  }
  if (!state.area) {
    // The overlay outlives every call: it holds the engine view that delivers them.
    if (state.overlay) create_area(state);
  } else if (gtk_widget_get_realized(state.area)) {
    // A realized area does not emit "realize" again, so the setup for the new model is called
    // directly; otherwise the signal runs it once the area is realized.
    realize(state.area, &state);
  }
  state.visible = true;
  apply_rect(state);
  if (state.area) gtk_widget_show(state.area);
  queue_render(state);
  result.success();
}

}  // namespace

void queue_render(NativeModel& state) {
  if (state.area) gtk_gl_area_queue_render(GTK_GL_AREA(state.area));
}

void stop_spin(NativeModel& state) {
  if (state.spinTimer) g_source_remove(state.spinTimer);
  state.spinTimer = 0;
  state.spinning = false;
}

gboolean tick(gpointer data) {
  NativeModel& state = *static_cast<NativeModel*>(data);
  if (state.visible && state.spinning && state.owner > 0 && state.monotonicClock() < state.spinDeadline) {
    // 0.012 radians every 33 ms is about 0.36 radians a second, so a full ten-second spin covers a
    // little over half a turn.
    state.yaw += 0.012;
    queue_render(state);
    return G_SOURCE_CONTINUE;
  }
  state.spinning = false;
  // Returning G_SOURCE_REMOVE destroys the timer, so its id is cleared here to keep stop_spin from
  // removing a source that is gone.
  state.spinTimer = 0;
  return G_SOURCE_REMOVE;
}

void emit_state(NativeModel& state, const char* word) {
  // After a close the owner is 0, so a later report is dropped.
  if (state.owner <= 0 || !state.channel) return;
  state.channel->invokeMethod("modelState", EncodableMap{{"owner", EncodableValue(state.owner)}, {"state", word}});
  g_message("DIRO_NATIVE_MODEL %s", word);
}

void close_model(NativeModel& state) {
  stop_spin(state);
  if (state.area) {
    gtk_widget_hide(state.area);
    // The GL objects are deleted while the area still exists; without an area only forget_gl runs.
    delete_gl_in_area(state);
  }
  forget_gl(state);
  state.model.clear();
  state.readyReported = false;
  state.renderFailed = false;
  state.dragging = false;
  state.owner = 0;
  state.visible = false;
  if (engine::EngineView* view = engine::EngineView::fromWidget(state.engineView)) view->takeFocusBack();
}

void method_call(NativeModel& state, const engine::MethodCall& call, engine::MethodResult& result) {
  const EncodableMap* arguments = call.arguments.getIf<EncodableMap>();
  if (!arguments) {
    result.error("arguments", "A map is required");
    return;
  }
  const EncodableValue* ownerValue = arguments->find(std::string("owner"));
  if (!ownerValue || !ownerValue->isInteger() || ownerValue->integer() <= 0) {
    result.error("owner", "A positive owner is required");
    return;
  }
  const int64_t owner = ownerValue->integer();
  const std::string& method = call.method;
  // A late call from a former owner is answered with success and changes nothing; after a close
  // this covers everything but open, since the owner is then 0.
  if (method != "open" && owner != state.owner) {
    result.success();
    return;
  }

  if (method == "open") {
    open(state, owner, *arguments, result);
  } else if (method == "close") {
    close_model(state);
    result.success();
  } else if (method == "resize") {
    ViewRect rect;
    if (!geometry(*arguments, rect)) {
      result.error("geometry", "Invalid viewport");
      return;
    }
    state.rect = rect;
    apply_rect(state);
    result.success();
  } else if (method == "visibility") {
    const bool* visible = boolean(*arguments, "visible");
    if (!visible) {
      result.error("visible", "A boolean is required");
      return;
    }
    state.visible = *visible;
    if (*visible) {
      if (state.area) gtk_widget_show(state.area);
    } else {
      stop_spin(state);
      if (state.area) gtk_widget_hide(state.area);
    }
    result.success();
  } else if (method == "drag") {
    const double dx = number(*arguments, "dx"), dy = number(*arguments, "dy");
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
      result.error("drag", "Finite deltas required");
      return;
    }
    drag_by(state, dx, dy);
    result.success();
  } else if (method == "zoom") {
    const double scale = number(*arguments, "scale");
    if (!std::isfinite(scale) || !(scale > 0)) {
      result.error("zoom", "Positive scale required");
      return;
    }
    // A smaller zoom enlarges the model, hence the division: scale 2 at zoom 1.0 gives 0.5, which
    // is clamped to 0.55.
    state.zoom = std::clamp(state.zoom / scale, kMinZoom, kMaxZoom);
    queue_render(state);
    result.success();
  } else if (method == "reset") {
    reset_view(state);
    result.success();
  } else if (method == "spin") {
    const bool* enabled = boolean(*arguments, "enabled");
    if (!enabled) {
      result.error("spin", "A boolean is required");
      return;
    }
    // A repeated enable restarts the ten seconds instead of adding a second timer; for a hidden
    // view it succeeds without starting one.
    stop_spin(state);
    if (*enabled) {
      state.spinning = state.visible;
      if (state.visible) {
        state.spinDeadline = state.monotonicClock() + 10 * G_USEC_PER_SEC;
        state.spinTimer = g_timeout_add(33, tick, &state);
      }
    }
    result.success();
  } else {
    result.notImplemented();
  }
}

}  // namespace diro::model
