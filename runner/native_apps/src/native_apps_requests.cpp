/*
 * Answers the media requests that arrive on one window's method channel and reports progress back
 * as "state" events. A request first passes a list of known names; opening and picking then choose
 * a file, while the other requests act only when their owner text matches surfaceOwner_. Choosing
 * a file creates no web view: it fills deferred_, and the first toggle queues the start that does.
 * Until the page is ready, toggles and stops just change the intents in deferred_; afterwards they
 * act on the page by script. The state is attached to the window and deleted through the callback
 * passed along with it.
 */
#include <cmath>

#include "media_file.h"
#include "media_page.h"
#include "native_apps.h"
#include "native_apps_bridge.h"
#include "window_state.h"

namespace diro::native_apps {

// Stands outside the unnamed namespace because the registration function at the end, which is in
// the global namespace, uses it by its qualified name.
constexpr char kDataKey[] = "diro-native-apps";

namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using runner::boolArgument;
using runner::numberArgument;
using runner::roundedRect;
using runner::stringArgument;

// Compared with the sides as sent, before rounding.
constexpr double kMinimumSide = 120;
// In seconds, one day. The limit itself is accepted: 86400 passes and 86400.5 does not.
constexpr double kLongestSeek = 86400;

// A new request needs its name here as well as a branch in method_call; without the entry it is
// answered with remote_required before its owner or arguments are looked at.
bool passesGate(const std::string& method) {
  static const char* const kMethods[] = {"close",     "resize",      "nativeSurfaceSetVisible",
                                         "mediaPick", "mediaOpen",   "mediaToggle",
                                         "mediaSeek", "mediaStop",   "mediaFullscreen"};
  for (const char* name : kMethods) {
    if (method == name) return true;
  }
  return false;
}

void logPhase(const char* phase) { g_message("DIRO media: phase=%s", phase); }

struct PhaseLines {
  const char* method;
  const char* requested;
  const char* dispatched;
};

// The returned pointer refers to the static table, so it stays valid after the call. Null means
// that the method has no phase lines of its own; nativeSurfaceSetVisible writes its lines in
// setVisible instead, thus only for the owner.
const PhaseLines* phaseLinesOf(const std::string& method) {
  static constexpr PhaseLines kLines[] = {{"mediaToggle", "toggle-requested", "toggle-dispatched"},
                                          {"mediaStop", "stop-requested", "stop-dispatched"},
                                          {"mediaFullscreen", "fullscreen-requested", "fullscreen-dispatched"}};
  for (const PhaseLines& lines : kLines) {
    if (method == lines.method) return &lines;
  }
  return nullptr;
}

}  // namespace

NativeApps::NativeApps(GtkWindow* window, GtkOverlay* overlay, engine::EngineView* view)
    : window_(window), overlay_(overlay), view_(view), channel_(view->nativeMessenger(), "diro/native_apps") {
  // The handler and the signal below both hold a bare this, which is why the destructor has to
  // take both back.
  channel_.setMethodCallHandler([this](const MethodCall& call, Result result) { method_call(call, std::move(result)); });
  positionHandler_ = g_signal_connect(overlay_, "get-child-position", G_CALLBACK(&NativeApps::position_child), this);
}

// The order matters. alive_ turns false for a mediaPick still waiting in its dialog, and
// releasing_ must be set before close_surface runs, so that closing does not hand the focus to a
// window that is going.
NativeApps::~NativeApps() {
  *alive_ = false;
  releasing_ = true;
  close_surface();
  channel_.setMethodCallHandler({});
  g_signal_handler_disconnect(overlay_, positionHandler_);
}

void NativeApps::emit_state(const char* kind, const char* value, const char* detail) {
  EncodableMap state;
  state.set("kind", kind);
  state.set("value", value);
  // Without a detail the key is left out of the map rather than sent empty.
  if (detail) state.set("detail", detail);
  channel_.invokeMethod("state", EncodableValue(std::move(state)));
}

void NativeApps::emitMedia(const char* value, const std::string& detail) { emit_state("media", value, detail.c_str()); }

// Apart from opening and picking, a listed request succeeds even when its owner is missing or
// wrong; it then has no effect beyond its phase lines.
void NativeApps::method_call(const MethodCall& call, Result result) {
  const std::string& method = call.method;
  if (!passesGate(method)) {
    result->error("remote_required", "Open websites in Dodure with your remote browser session.");
    return;
  }
  if (method == "mediaOpen") return mediaOpen(call.arguments, std::move(result));
  if (method == "mediaPick") return mediaPick(call.arguments, std::move(result));

  // These requests leave a trace whoever sends them.
  const PhaseLines* phases = phaseLinesOf(method);
  if (phases) logPhase(phases->requested);

  const std::optional<std::string> owner = stringArgument(call.arguments, "owner");
  // The test for an empty owner is needed because surfaceOwner_ is empty before anything is
  // chosen, and an empty text would otherwise match it.
  if (owner && !owner->empty() && *owner == surfaceOwner_) {
    if (method == "mediaToggle") {
      mediaToggle();
    } else if (method == "mediaStop") {
      mediaStop();
    } else if (method == "mediaFullscreen") {
      if (surface_) runScript(fullscreenScript());
    } else if (method == "mediaSeek") {
      mediaSeek(call.arguments);
    } else if (method == "resize") {
      resize(call.arguments);
    } else if (method == "nativeSurfaceSetVisible") {
      setVisible(call.arguments);
    } else if (method == "close") {
      close();
    }
  }

  if (phases) logPhase(phases->dispatched);
  result->success();
}

// Gives no rectangle for a side below the minimum, so 119.5 is refused although it would round to
// 120. The finite check comes first because comparisons with NaN are false and would let it
// through. roundedRect can still refuse what passes here, such as a width of 1e12.
std::optional<SurfaceRect> NativeApps::geometry(const EncodableValue& arguments) const {
  const double x = numberArgument(arguments, "x");
  const double y = numberArgument(arguments, "y");
  const double width = numberArgument(arguments, "width");
  const double height = numberArgument(arguments, "height");
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  if (width < kMinimumSide || height < kMinimumSide) return std::nullopt;
  return roundedRect(x, y, width, height);
}

// A refusal is reported as a state and leaves the present surface and choice alone. On success the
// old surface is closed before the new owner is recorded, and visibility returns to true, so a
// surface hidden earlier does not keep the next one hidden.
bool NativeApps::prepare_media(const std::string& path, const std::string& owner) {
  if (owner.empty() || !acceptableMediaFile(path)) {
    emitMedia("error", "Unsupported media file.");
    return false;
  }
  close_surface();
  deferred_.Prepare(owner, path);
  surfaceOwner_ = owner;
  visible_ = true;
  emitMedia("prepared", "Media selected. Press Play to listen or watch.");
  return true;
}

// A refused file is told twice: prepare_media emits the "error" state and the request itself
// fails. A bad owner or rectangle gives only the failed request.
void NativeApps::mediaOpen(const EncodableValue& arguments, Result result) {
  logPhase("prepare-requested");
  const std::string owner = stringArgument(arguments, "owner").value_or("");
  if (owner.empty()) return result->error("owner", "Media owner unavailable");
  const std::optional<SurfaceRect> rect = geometry(arguments);
  if (!rect) return result->error("geometry", "Media viewport unavailable");
  rect_ = *rect;
  if (!prepare_media(stringArgument(arguments, "path").value_or(""), owner)) {
    return result->error("media", "Unsupported media file");
  }
  logPhase("prepared");
  result->success();
}

void NativeApps::mediaPick(const EncodableValue& arguments, Result result) {
  const std::string owner = stringArgument(arguments, "owner").value_or("");
  if (owner.empty()) return result->error("owner", "Media owner unavailable");
  const std::optional<SurfaceRect> rect = geometry(arguments);
  if (!rect) return result->error("geometry", "Media viewport unavailable");
  rect_ = *rect;

  GtkWidget* dialog = gtk_file_chooser_dialog_new("Choose Media", window_, GTK_FILE_CHOOSER_ACTION_OPEN, "Cancel",
                                                  GTK_RESPONSE_CANCEL, "Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Audio and video");
  // Patterns match case as written, so the chooser hides "a.MP3" although mediaOpen accepts such a
  // name.
  for (const char* pattern : {"*.mp3", "*.ogg", "*.flac", "*.wav", "*.WAV", "*.mp4", "*.webm"}) {
    gtk_file_filter_add_pattern(filter, pattern);
  }
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);

  // gtk_dialog_run turns the main loop, so the window and this object may be destroyed before it
  // returns. The local copy keeps the flag itself readable; after the dialog, members are touched
  // only if it is still true.
  const std::shared_ptr<bool> alive = alive_;
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gchar* chosen = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
  gtk_widget_destroy(dialog);
  if (*alive) {
    if (chosen) {
      // The result is not passed on: a picked file that is refused shows up as an "error" state
      // while the request still succeeds.
      prepare_media(chosen, owner);
    } else {
      emitMedia("cancelled", "Choose an audio or video file.");
    }
  }
  g_free(chosen);
  result->success();
}

// Works in three stages. The first toggle queues the start with the intent to play; toggles before
// the page is ready flip that intent, so a second one leaves it paused and a third plays again;
// once the page is ready, the script toggles the element itself.
void NativeApps::mediaToggle() {
  if (!deferredOwnsSurface()) return;
  if (!deferred_.startRequested) {
    deferred_.startRequested = true;
    deferred_.playIntent = true;
    deferred_.rewindIntent = false;
    if (pendingStart_ != 0) {
      deferred_.startRequested = false;
      return;
    }
    emitMedia("loading", "Loading media…");
    auto* start = new QueuedStart{this, deferred_.path, deferred_.owner};
    // The notify function frees the copies whether the idle source runs or is removed first, so
    // the callback must not delete them.
    pendingStart_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &NativeApps::runQueuedStart, start,
                                    [](gpointer data) { delete static_cast<QueuedStart*>(data); });
    return;
  }
  if (!deferred_.documentReady) {
    deferred_.playIntent = !deferred_.playIntent;
    return;
  }
  runScript(toggleScript());
}

void NativeApps::mediaSeek(const EncodableValue& arguments) {
  double seconds = numberArgument(arguments, "seconds");
  // NaN would slip through both range comparisons below; turned into -1 it is refused as negative.
  if (std::isnan(seconds)) seconds = -1;
  const bool absolute = boolArgument(arguments, "absolute").value_or(false);
  if (seconds < 0 || seconds > kLongestSeek || !surface_) return;
  runScript(seekScript(seconds, absolute));
}

// Before the page is ready only the intents are recorded: the page then loads paused at the
// beginning, and a later toggle can still play it.
void NativeApps::mediaStop() {
  if (!deferredOwnsSurface()) return;
  deferred_.playIntent = false;
  deferred_.rewindIntent = true;
  if (deferred_.documentReady) apply_media_intent();
}

void NativeApps::resize(const EncodableValue& arguments) {
  const std::optional<SurfaceRect> rect = geometry(arguments);
  if (!rect) return;
  // Stored even when no surface exists yet, so that the one made later takes this place.
  rect_ = *rect;
  if (!surface_) return;
  gtk_widget_set_size_request(GTK_WIDGET(surface_), rect_.width, rect_.height);
  gtk_widget_queue_resize(GTK_WIDGET(overlay_));
}

void NativeApps::setVisible(const EncodableValue& arguments) {
  logPhase("visibility-requested");
  // Without a boolean argument nothing changes. The value is kept when there is no surface, too.
  if (const std::optional<bool> visible = boolArgument(arguments, "visible")) {
    visible_ = *visible;
    if (surface_) gtk_widget_set_visible(GTK_WIDGET(surface_), visible_);
  }
  logPhase("visibility-dispatched");
}

void NativeApps::close() {
  // Ownership is worked out from surfaceOwner_, so it is asked before the surface is closed.
  // Clearing forgets the choice, and later toggles do nothing until another file is chosen.
  if (deferredOwnsSurface()) deferred_.Clear();
  close_surface();
}

void NativeApps::withdrawStartIfOwned() {
  if (deferredOwnsSurface()) deferred_.Withdraw();
}

}  // namespace diro::native_apps

namespace {
void destroy(gpointer state) { delete static_cast<diro::native_apps::NativeApps*>(state); }
}  // namespace

// An exception from building or attaching the state ends as a warning, so the window goes on
// without this channel.
void diro_native_apps_register(GtkWindow* window, GtkOverlay* overlay, diro::engine::EngineView* view) {
  try {
    diro::runner::attachToWindow(window, diro::native_apps::kDataKey,
                                 new diro::native_apps::NativeApps(window, overlay, view), destroy);
  } catch (const std::exception& error) {
    g_warning("DIRO native apps unavailable: %s", error.what());
  }
}
