#include "wendril_bridge.h"

#include <memory>
#include <new>

#include "diro_engine/engine_view.h"
#include "wendril_channel.h"

namespace {

constexpr const char* kBridgeKey = "diro-wendril";

// The bridge's state, owned by the window. The view's widget is watched with a weak pointer:
// when the window goes, its children (the view and its messenger) may already be gone, and
// the channel's handler must then not be touched.
struct BridgeState {
  std::unique_ptr<diro::engine::MethodChannel> channel;
  GtkWidget* viewWidget = nullptr;
};

void DestroyBridge(gpointer data) {
  auto* state = static_cast<BridgeState*>(data);
  if (state->viewWidget != nullptr) {
    g_object_remove_weak_pointer(G_OBJECT(state->viewWidget), reinterpret_cast<gpointer*>(&state->viewWidget));
    state->channel->setMethodCallHandler({});
  }
  delete state;
}

}  // namespace

void diro_wendril_register(GtkWindow* window, diro::engine::EngineView* view) {
  if (window == nullptr || view == nullptr) {
    g_warning("DIRO wendril: no window or view to register the correction channel on");
    return;
  }
  auto* state = new (std::nothrow) BridgeState;
  if (state == nullptr) {
    g_warning("DIRO wendril: out of memory; text correction is unavailable");
    return;
  }
  try {
    state->channel = std::make_unique<diro::engine::MethodChannel>(view->nativeMessenger(),
                                                                   diro::runner::wendril::kChannelName);
  } catch (...) {
    delete state;
    g_warning("DIRO wendril: out of memory; text correction is unavailable");
    return;
  }
  state->viewWidget = view->widget();
  g_object_add_weak_pointer(G_OBJECT(state->viewWidget), reinterpret_cast<gpointer*>(&state->viewWidget));
  // Attach before installing: a bridge registered earlier on this window is released here,
  // and releasing it removes its handler, which must not be the new one.
  g_object_set_data_full(G_OBJECT(window), kBridgeKey, state, DestroyBridge);
  try {
    diro::runner::wendril::InstallHandler(*state->channel);
  } catch (...) {
    g_warning("DIRO wendril: the correction channel could not be opened");
  }
}
