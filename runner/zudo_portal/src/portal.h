#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "diro_engine/method_channel.h"
#include "portal_settings.h"
#include "surface_arguments.h"

namespace diro::portal {

// The player's state, one per window.
class Portal {
 public:
  Portal(GtkWindow* window, GtkOverlay* overlay, engine::EngineView* view, PortalSettings settings);
  ~Portal();
  Portal(const Portal&) = delete;
  Portal& operator=(const Portal&) = delete;

 private:
  using Result = std::unique_ptr<engine::MethodResult>;

  // Requests (portal_requests.cpp).
  void method_call(const engine::MethodCall& call, Result result);
  bool storeRect(const engine::EncodableValue& arguments);
  void sizePlayer(const engine::EncodableValue& arguments);
  void runControl(const std::string& action, double seconds);

  // The player (player_surface.cpp).
  // False when no web view could be made (the web engine is missing).
  bool create_player(bool generatedPage);
  void close_player();
  void emitPlayerState(const std::string& state);
  static gboolean position_child(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer self);
  static gboolean focused_media_key(GtkWidget* window, GdkEventKey* event, gpointer self);
  static void script_message(WebKitUserContentManager* manager, WebKitJavascriptResult* message, gpointer self);
  static gboolean load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
  static void web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean check_thermal_hold(gpointer self);

  // Keys (portal_requests.cpp).
  void startPowerKeyReader();

  GtkWindow* window_;
  GtkOverlay* overlay_;
  engine::EngineView* view_;
  PortalSettings settings_;
  engine::MethodChannel youtube_;
  engine::MethodChannel zudo_;
  // Shared with the power-key dispatches queued on the main loop.
  std::shared_ptr<engine::MethodChannel> mediaKeys_;
  std::shared_ptr<bool> mediaKeysOpen_ = std::make_shared<bool>(true);
  std::unique_ptr<PowerKeyReader> powerKey_;
  WebKitWebView* player_ = nullptr;
  WebKitUserContentManager* playerContent_ = nullptr;
  // The generated page's address and report prefix; empty for the radio page.
  std::string pageAddress_;
  std::string pageNonce_;
  runner::SurfaceRect rect_{0, 0, 200, 240};
  std::unique_ptr<DiroYoutubePlaybackLease> lease_;
  guint thermalTimer_ = 0;
  gulong positionHandler_ = 0;
  gulong keyHandler_ = 0;
  // The window is going: focus is no longer handed back.
  bool releasing_ = false;
};

}  // namespace diro::portal
