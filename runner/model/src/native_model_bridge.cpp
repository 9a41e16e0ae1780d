/*
 * Creates one viewer state for a window, wires it to the overlay, the engine view and the method
 * channel, and hands it to the window as object data, so that GLib calls destroy_model when that
 * data is replaced or the window is finalized. Channel calls go to method_call, while the overlay
 * asks position_child for the rectangle those calls have stored. The callbacks hold the state's
 * raw address, so they must be detached from it before it is deleted.
 */
#include "native_model_bridge.h"

#include <exception>

#include "native_model.h"

namespace diro::model {
namespace {

// The overlay places every other child itself.
gboolean position_child(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
  NativeModel& state = *static_cast<NativeModel*>(data);
  if (!state.area || widget != state.area) return FALSE;
  allocation->x = state.rect.x;
  allocation->y = state.rect.y;
  allocation->width = state.rect.width;
  allocation->height = state.rect.height;
  return TRUE;
}

// The engine view owns the messenger: once it is gone the channel must not be used.
void engine_view_gone(gpointer data, GObject*) {
  NativeModel& state = *static_cast<NativeModel*>(data);
  state.engineView = nullptr;
  state.channel.reset();
}

void destroy_model(gpointer data) {
  auto* state = static_cast<NativeModel*>(data);
  // The session closes first, while the area pointer can still reach the widget and its GL
  // context.
  close_model(*state);
  if (state->area) {
    g_signal_handlers_disconnect_by_data(state->area, state);
    // Left registered, the weak pointer would make GLib write null into freed memory when the area
    // is finalized later.
    g_object_remove_weak_pointer(G_OBJECT(state->area), reinterpret_cast<gpointer*>(&state->area));
  }
  if (state->overlay) {
    g_signal_handlers_disconnect_by_data(state->overlay, state);
    g_object_remove_weak_pointer(G_OBJECT(state->overlay), reinterpret_cast<gpointer*>(&state->overlay));
  }
  if (state->engineView) {
    if (state->channel) state->channel->setMethodCallHandler({});
    g_object_weak_unref(G_OBJECT(state->engineView), engine_view_gone, state);
  }
  delete state;
}

}  // namespace

NativeModel* native_model_of(GtkWindow* window) {
  return static_cast<NativeModel*>(g_object_get_data(G_OBJECT(window), kNativeModelDataKey));
}

}  // namespace diro::model

void diro_native_model_register(GtkWindow* window, GtkOverlay* overlay, diro::engine::EngineView* view) {
  using namespace diro::model;
  try {
    auto* state = new NativeModel();
    state->overlay = overlay;
    g_object_add_weak_pointer(G_OBJECT(overlay), reinterpret_cast<gpointer*>(&state->overlay));
    state->engineView = view->widget();
    // A callback rather than a weak pointer, because the channel has to go together with the view.
    g_object_weak_ref(G_OBJECT(state->engineView), engine_view_gone, state);
    state->channel = std::make_unique<diro::engine::MethodChannel>(view->nativeMessenger(), kNativeModelChannel);
    state->channel->setMethodCallHandler(
        [state](const diro::engine::MethodCall& call, std::unique_ptr<diro::engine::MethodResult> result) {
          method_call(*state, call, *result);
        });
    g_signal_connect(overlay, "get-child-position", G_CALLBACK(position_child), state);
    g_object_set_data_full(G_OBJECT(window), kNativeModelDataKey, state, destroy_model);
  } catch (const std::exception& error) {
    g_warning("DIRO_NATIVE_MODEL registration failed: %s", error.what());
  }
}
