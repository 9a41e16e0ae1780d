/*
 * Runs the web view that plays the chosen file, from a queued start to its teardown. A start
 * checks the file and the web engine, replaces the old surface and loads the player page. Once
 * that page has loaded, the stored intent is sent in as a script, and title changes come back as
 * media events. The callbacks share the surface, its owner and the deferred choice, so a start
 * that fails also withdraws its request, provided the choice belongs to the same owner.
 */
#include "media_file.h"
#include "media_page.h"
#include "native_apps.h"
#include "web_engine.h"

namespace diro::native_apps {

gboolean NativeApps::runQueuedStart(gpointer data) {
  auto* start = static_cast<QueuedStart*>(data);
  // Cleared before the start runs, because that start reaches close_surface, which would otherwise
  // remove the very source being dispatched.
  start->self->pendingStart_ = 0;
  start->self->startPlayback(*start);
  return G_SOURCE_REMOVE;
}

void NativeApps::startPlayback(const QueuedStart& start) {
  // Time passes between queueing and running: the surface may have gone to another owner or the
  // start may have been withdrawn, and then nothing is reported.
  if (surfaceOwner_ != start.owner || !deferred_.startRequested) return;
  const bool ownsDeferred = start.owner == deferred_.owner;
  if (!acceptableMediaFile(start.path)) {
    emitMedia("error", "Unsupported media file.");
    if (ownsDeferred) deferred_.Withdraw();
    return;
  }
  const std::optional<std::string> address = fileAddressOf(start.path);
  if (!address) {
    emitMedia("error", "Could not open this file.");
    if (ownsDeferred) deferred_.Withdraw();
    return;
  }
  std::string why;
  if (!runner::webEngineReady(&why)) {
    // Without WebKit the page cannot load: reported as a page that failed to load.
    g_warning("DIRO media: web engine unavailable: %s", why.c_str());
    if (ownsDeferred) deferred_.Withdraw();
    emitMedia("error", "Could not play this file.");
    return;
  }
  const std::string page = mediaPlayerPage(*address);
  g_message("DIRO media: phase=surface-create-start");
  create_surface(start.owner);
  g_message("DIRO media: phase=surface-created");
  // The file's own address serves as the base, so the page has a file address just like the video
  // it loads.
  webkit_web_view_load_html(surface_, page.c_str(), address->c_str());
}

// The owner must not be a reference to surfaceOwner_: close_surface empties that member before it
// is assigned here. The old surface goes first, so there is at most one at a time.
void NativeApps::create_surface(const std::string& owner) {
  close_surface();
  surfaceOwner_ = owner;
  mediaMode_ = true;

  // Nothing of the page is kept on disk.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // Playback is started by scripts sent from this side, with no gesture inside the page.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  // The context can be set only at construction. The view holds its own references, so the two
  // local ones are dropped right after.
  surface_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(context);

  g_signal_connect(surface_, "event", G_CALLBACK(&NativeApps::user_activity), this);
  g_signal_connect(surface_, "load-changed", G_CALLBACK(&NativeApps::load_changed), this);
  g_signal_connect(surface_, "load-failed", G_CALLBACK(&NativeApps::load_failed), this);
  g_signal_connect(surface_, "notify::title", G_CALLBACK(&NativeApps::title_changed), this);
  g_signal_connect(surface_, "notify::is-playing-audio", G_CALLBACK(&NativeApps::audio_state_changed), this);
  g_signal_connect(surface_, "web-process-terminated", G_CALLBACK(&NativeApps::web_process_terminated), this);

  GtkWidget* widget = GTK_WIDGET(surface_);
  gtk_widget_set_halign(widget, GTK_ALIGN_START);
  gtk_widget_set_valign(widget, GTK_ALIGN_START);
  gtk_widget_set_size_request(widget, rect_.width, rect_.height);
  gtk_overlay_add_overlay(overlay_, widget);
  gtk_widget_set_visible(widget, visible_);
  if (visible_) gtk_widget_grab_focus(widget);
}

// Also works with no surface, when it just cancels a queued start and resets the state. The member
// is emptied and the handlers are disconnected before loading stops, so that the teardown cannot
// call back into this object about a surface that is going away.
void NativeApps::close_surface() {
  if (pendingStart_ != 0) g_source_remove(pendingStart_);
  pendingStart_ = 0;
  if (surface_) {
    if (mediaMode_) g_message("DIRO media: phase=surface-close-start");
    WebKitWebView* surface = surface_;
    surface_ = nullptr;
    g_signal_handlers_disconnect_by_data(surface, this);
    webkit_web_view_stop_loading(surface);
    gtk_widget_destroy(GTK_WIDGET(surface));
  }
  mediaMode_ = false;
  surfaceOwner_.clear();
  playingAudio_ = false;
  if (!releasing_) view_->takeFocusBack();
}

void NativeApps::runScript(const std::string& script) {
  if (!surface_) return;
  // Runs asynchronously with no result callback; effects in the page come back through its title.
  webkit_web_view_evaluate_javascript(surface_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void NativeApps::apply_media_intent() { runScript(applyIntentScript(deferred_.rewindIntent, deferred_.playIntent)); }

gboolean NativeApps::position_child(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<NativeApps*>(data);
  // FALSE leaves the placement of any other overlay child to GTK.
  if (!self->surface_ || child != GTK_WIDGET(self->surface_)) return FALSE;
  allocation->x = self->rect_.x;
  allocation->y = self->rect_.y;
  allocation->width = self->rect_.width;
  allocation->height = self->rect_.height;
  return TRUE;
}

gboolean NativeApps::user_activity(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<NativeApps*>(data);
  switch (event->type) {
    case GDK_TOUCH_UPDATE:
      self->emit_state("activity", "drag");
      break;
    case GDK_MOTION_NOTIFY:
      // Plain pointer movement is not reported, only movement with the first button held.
      if (event->motion.state & GDK_BUTTON1_MASK) self->emit_state("activity", "drag");
      break;
    case GDK_BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
      self->emit_state("activity", "input");
      break;
    default:
      break;
  }
  // The event is only observed; FALSE lets it travel on to the web view.
  return FALSE;
}

void NativeApps::load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<NativeApps*>(data);
  if (event != WEBKIT_LOAD_FINISHED || !self->mediaMode_) return;
  g_message("DIRO media: phase=document-ready");
  DeferredMedia& deferred = self->deferred_;
  // documentReady makes this happen once per start: another finished load would otherwise rewind
  // or play again.
  if (self->deferredOwnsSurface() && deferred.startRequested && !deferred.documentReady) {
    deferred.documentReady = true;
    self->apply_media_intent();
  }
}

gboolean NativeApps::load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  auto* self = static_cast<NativeApps*>(data);
  // A cancelled load is no playback failure, for instance when a new load replaces it.
  if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  if (self->mediaMode_) {
    g_message("DIRO media: phase=document-load-failed domain=%u code=%d", error ? error->domain : 0u,
              error ? error->code : 0);
    self->withdrawStartIfOwned();
    self->emitMedia("error", "Could not play this file.");
  }
  return FALSE;
}

void NativeApps::title_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<NativeApps*>(data);
  if (!self->mediaMode_ || !self->surface_) return;
  const char* title = webkit_web_view_get_title(self->surface_);
  // A missing title counts as empty text, which is no report.
  const std::optional<MediaReport> report = mediaReportOf(title ? title : "");
  if (!report) return;
  switch (report->kind) {
    case MediaReport::Kind::position:
      self->emitMedia("position", report->position);
      break;
    case MediaReport::Kind::error:
      g_message("DIRO media: phase=playback-error");
      // Withdrawn before the event goes out, so the start is no longer pending when the error is
      // sent.
      self->withdrawStartIfOwned();
      self->emitMedia("error", "Could not play this file.");
      break;
    case MediaReport::Kind::ended:
      self->emitMedia("ended", "Playback finished.");
      break;
    case MediaReport::Kind::playing:
      self->emitMedia("playing", "Media playing.");
      break;
    case MediaReport::Kind::paused:
      self->emitMedia("paused", "Media paused.");
      break;
    case MediaReport::Kind::ready:
      self->emitMedia("ready", "Media ready.");
      break;
  }
}

void NativeApps::audio_state_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<NativeApps*>(data);
  if (!self->surface_) return;
  const bool playing = webkit_web_view_is_playing_audio(self->surface_);
  // Drops repeats of the same audio state only. Titles are not compared with it, so "playing" can
  // be sent from both sources for one start.
  if (playing == self->playingAudio_) return;
  self->playingAudio_ = playing;
  if (playing) {
    self->emitMedia("playing", "Media playing.");
  } else {
    self->emitMedia("paused", "Media paused.");
  }
}

void NativeApps::web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<NativeApps*>(data);
  if (!self->mediaMode_) return;
  g_message("DIRO media: phase=web-process-terminated reason=%d", static_cast<int>(reason));
  // The surface object stays in place; the next start replaces it through create_surface.
  self->withdrawStartIfOwned();
  self->emitMedia("error", "The media player stopped. Press Play to retry.");
}

}  // namespace diro::native_apps
