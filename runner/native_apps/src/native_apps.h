#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "deferred_media.h"
#include "diro_engine/engine_view.h"
#include "diro_engine/method_channel.h"
#include "surface_arguments.h"

namespace diro::native_apps {

using runner::SurfaceRect;

// The bridge's state, one per window: the channel, the media surface (a web view in the
// overlay, or none) and the chosen file.
class NativeApps {
 public:
  NativeApps(GtkWindow* window, GtkOverlay* overlay, engine::EngineView* view);
  ~NativeApps();
  NativeApps(const NativeApps&) = delete;
  NativeApps& operator=(const NativeApps&) = delete;

 private:
  using Result = std::unique_ptr<engine::MethodResult>;

  // Requests (native_apps_requests.cpp).
  void method_call(const engine::MethodCall& call, Result result);
  void mediaOpen(const engine::EncodableValue& arguments, Result result);
  void mediaPick(const engine::EncodableValue& arguments, Result result);
  void mediaToggle();
  void mediaSeek(const engine::EncodableValue& arguments);
  void mediaStop();
  void resize(const engine::EncodableValue& arguments);
  void setVisible(const engine::EncodableValue& arguments);
  void close();
  std::optional<SurfaceRect> geometry(const engine::EncodableValue& arguments) const;
  bool prepare_media(const std::string& path, const std::string& owner);
  bool deferredOwnsSurface() const { return !surfaceOwner_.empty() && surfaceOwner_ == deferred_.owner; }
  void withdrawStartIfOwned();

  // The surface (media_surface.cpp).
  // A start queued by the first toggle, with copies of what was chosen then.
  struct QueuedStart {
    NativeApps* self;
    std::string path;
    std::string owner;
  };
  static gboolean runQueuedStart(gpointer data);
  void startPlayback(const QueuedStart& start);
  void create_surface(const std::string& owner);
  void close_surface();
  void runScript(const std::string& script);
  void apply_media_intent();
  static gboolean position_child(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer self);
  static gboolean user_activity(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
  static void title_changed(GObject* view, GParamSpec* property, gpointer self);
  static void audio_state_changed(GObject* view, GParamSpec* property, gpointer self);
  static void web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);

  void emit_state(const char* kind, const char* value, const char* detail = nullptr);
  void emitMedia(const char* value, const std::string& detail);

  GtkWindow* window_;
  GtkOverlay* overlay_;
  engine::EngineView* view_;
  engine::MethodChannel channel_;
  gulong positionHandler_ = 0;
  WebKitWebView* surface_ = nullptr;
  SurfaceRect rect_;
  std::string surfaceOwner_;
  bool mediaMode_ = false;
  bool playingAudio_ = false;
  DeferredMedia deferred_;
  guint pendingStart_ = 0;
  bool visible_ = true;
  // The window is going: focus is no longer handed back.
  bool releasing_ = false;
  // Shared with a running file chooser, which must not touch a state released meanwhile.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace diro::native_apps
