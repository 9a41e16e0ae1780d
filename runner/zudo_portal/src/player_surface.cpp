/*
 * Puts a web view over the window's engine view, places it, and turns what happens in it into
 * state messages. create_player closes the earlier view before it builds one, so player_ holds one
 * at most. Messages of the generated page pass the address and prefix checks of script_message
 * before they reach one or both channels; load failures, a lost web process and the thermal marker
 * go to both. close_player undoes the setup and releases the playback lease, whether or not a view
 * is open.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "player_page.h"
#include "portal.h"
#include "web_engine.h"

namespace diro::portal {

namespace {

// Counted in bytes after the nonce is cut off; a longer report is dropped whole, not shortened.
constexpr std::size_t kLongestReport = 32;

// TRUE tells WebKit that the request has been answered, so its default handler does not run.
gboolean denyPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// New windows are refused; every other navigation proceeds.
GtkWidget* refuseNewWindow(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// FALSE leaves the other decision types to WebKit's default handling; after an ignored decision,
// TRUE stops that handling.
gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void Portal::emitPlayerState(const std::string& state) {
  g_message("DIRO_ZUDO_PLAYER %s", state.c_str());
  youtube_.invokeMethod("state", engine::EncodableValue(state));
  zudo_.invokeMethod("state", engine::EncodableValue(state));
}

// The old player is closed before the engine check, so a failure leaves none open. The caller
// needs pageNonce_ and pageAddress_ from here to build and load the generated page.
bool Portal::create_player(bool generatedPage) {
  close_player();
  std::string why;
  if (!runner::webEngineReady(&why)) {
    // Without WebKit no page can load: reported as a page that failed to load.
    g_warning("DIRO player: web engine unavailable: %s", why.c_str());
    emitPlayerState("error:load");
    return false;
  }
  playerContent_ = webkit_user_content_manager_new();
  if (generatedPage) {
    // Only the page generated here reports; the radio station's own site gets no handler.
    pageNonce_ = freshNonce();
    pageAddress_ = "https://" + settings_.applicationId + "/";
    webkit_user_content_manager_register_script_message_handler(playerContent_, "portal");
    g_signal_connect(playerContent_, "script-message-received::portal", G_CALLBACK(&Portal::script_message), this);
  }

  // An ephemeral context keeps cookies and site data in memory, so nothing carries over from one
  // player to the next.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  // Context and content manager are construct-only properties and cannot be set on a finished
  // view.
  player_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                         "user-content-manager", playerContent_, nullptr));
  // The view holds its own references to both. playerContent_ keeps ours until close_player, which
  // needs it to disconnect and unregister.
  g_object_unref(settings);
  g_object_unref(context);

  g_signal_connect(player_, "permission-request", G_CALLBACK(denyPermission), nullptr);
  g_signal_connect(player_, "create", G_CALLBACK(refuseNewWindow), nullptr);
  g_signal_connect(player_, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
  g_signal_connect(player_, "load-failed", G_CALLBACK(&Portal::load_failed), this);
  g_signal_connect(player_, "web-process-terminated", G_CALLBACK(&Portal::web_process_terminated), this);

  GtkWidget* widget = GTK_WIDGET(player_);
  // With start alignment GTK gives the view no more than its natural size, so the size request
  // from sizePlayer matters as well as the rectangle from position_child.
  gtk_widget_set_halign(widget, GTK_ALIGN_START);
  gtk_widget_set_valign(widget, GTK_ALIGN_START);
  gtk_overlay_add_overlay(overlay_, widget);
  gtk_widget_show(widget);
  gtk_widget_grab_focus(widget);
  return true;
}

// Uses lease_ without a test, so the destructor has to call this before it resets the lease.
void Portal::close_player() {
  lease_->release("player-close");
  if (playerContent_) {
    g_signal_handlers_disconnect_by_data(playerContent_, this);
    // A nonce is set just when the handler was registered, so this test must come before the nonce
    // is cleared.
    if (!pageNonce_.empty()) webkit_user_content_manager_unregister_script_message_handler(playerContent_, "portal");
    g_clear_object(&playerContent_);
  }
  pageAddress_.clear();
  pageNonce_.clear();
  if (!player_) return;
  WebKitWebView* player = player_;
  // Cleared before the view is stopped and destroyed, so callbacks that run meanwhile find no
  // player.
  player_ = nullptr;
  // Disconnected before the load is stopped; otherwise the stop could reach load_failed.
  g_signal_handlers_disconnect_by_data(player, this);
  webkit_web_view_stop_loading(player);
  gtk_widget_destroy(GTK_WIDGET(player));
  if (!releasing_) view_->takeFocusBack();
}

// GTK asks again at each layout of the overlay, so a changed rect_ takes effect with the next
// resize. FALSE leaves other children to the default placement.
gboolean Portal::position_child(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<Portal*>(data);
  if (!self->player_ || child != GTK_WIDGET(self->player_)) return FALSE;
  allocation->x = self->rect_.x;
  allocation->y = self->rect_.y;
  allocation->width = self->rect_.width;
  allocation->height = self->rect_.height;
  return TRUE;
}

// Acts while the web view has the focus. Volume up sends 5 and volume down -5; FALSE lets other
// keys travel on.
gboolean Portal::focused_media_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<Portal*>(data);
  if (!self->player_ || !gtk_widget_is_focus(GTK_WIDGET(self->player_))) return FALSE;
  int step = 0;
  if (event->keyval == GDK_KEY_AudioRaiseVolume) step = 5;
  if (event->keyval == GDK_KEY_AudioLowerVolume) step = -5;
  if (step == 0) return FALSE;
  self->mediaKeys_->invokeMethod("volume", engine::EncodableValue(step));
  return TRUE;
}

void Portal::script_message(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
  auto* self = static_cast<Portal*>(data);
  if (!self->player_ || self->pageNonce_.empty()) return;
  // Reports come only from the generated page still shown in the main frame: it alone
  // knows the prefix, and a frame of another origin cannot read it.
  const char* shown = webkit_web_view_get_uri(self->player_);
  // After a navigation away from the generated page the address differs, and reports are dropped.
  if (!shown || self->pageAddress_ != shown) return;
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  if (!value || !jsc_value_is_string(value)) return;
  gchar* raw = jsc_value_to_string(value);
  std::string text = raw ? raw : "";
  g_free(raw);
  // The nonce must stand at the very start. With 32 digits, a "ready" report arrives as 37
  // characters and leaves 5.
  if (text.rfind(self->pageNonce_, 0) != 0) return;
  text.erase(0, self->pageNonce_.size());
  if (text.empty() || text.size() > kLongestReport) return;

  // The lease begins before "ready" is passed on. Process numbers 0 and 1 are never leased, and
  // the report is still classified when no process is found.
  if (text == "ready") {
    const pid_t process = diro_find_owned_web_process(::getpid(), self->settings_.leasePaths.procRoot);
    if (process > 1) self->lease_->begin(process);
  }
  switch (classifyPlayerReport(text)) {
    case PlayerReport::videoChannelOnly:
      self->youtube_.invokeMethod("state", engine::EncodableValue(text));
      break;
    case PlayerReport::bothChannels:
      self->emitPlayerState(text);
      break;
    case PlayerReport::ignored:
      break;
  }
}

// A load that is stopped or replaced ends as cancelled, which is no failure to report.
gboolean Portal::load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  static_cast<Portal*>(data)->emitPlayerState("error:load");
  return FALSE;
}

// The view stays in place after the report; a later close or open removes it.
void Portal::web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* self = static_cast<Portal*>(data);
  self->lease_->release("web-process-terminated");
  self->emitPlayerState("error:process");
}

gboolean Portal::check_thermal_hold(gpointer data) {
  auto* self = static_cast<Portal*>(data);
  struct stat status {};
  // The marker's presence is enough: its content is not read, and lstat counts even a dangling
  // link.
  if (self->player_ && ::lstat(self->settings_.thermalHoldPath.c_str(), &status) == 0) {
    self->emitPlayerState("error:thermal");
    // Released here first so that the lease gets this reason before close_player gives its own.
    self->lease_->release("thermal-hold");
    self->close_player();
  }
  // The timer keeps running, so while the marker stays, a newly opened player is closed at the
  // next check.
  return G_SOURCE_CONTINUE;
}

}  // namespace diro::portal
