/*
 * Answers the requests that arrive on two channels through one shared handler, and owns the
 * lifetime of everything connected to the portal. Arguments are checked before the player is
 * touched: a stored rectangle comes first, then the new view, its page and its size. The
 * constructor hands `this` to handlers, a timer and window signals, and the destructor takes them
 * all back. Power-key presses come from another thread and cross to the main loop with shared
 * objects that may outlive the portal.
 */
#include <cmath>

#include "player_page.h"
#include "portal.h"
#include "window_state.h"
#include "zudo_portal_bridge.h"

namespace diro::portal {

namespace {

using engine::EncodableValue;
using engine::MethodCall;
using runner::numberArgument;
using runner::stringArgument;

constexpr char kDataKey[] = "diro-pope-portal";
// The least width and height. kLargest bounds sides and offsets alike, which keeps the rounded
// values far inside the range of int.
constexpr double kLeastSide = 200;
constexpr double kLargest = 10000;
constexpr double kSeekLimit = 100000000;

// Both ends are included: a width of 200 passes and 199.9 does not. NaN and infinities fail.
bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

// Hands one power-key event from the reader thread to the main loop.
struct PowerDispatch {
  // Shared ownership keeps the channel alive for a dispatch that runs after the portal is gone.
  std::shared_ptr<engine::MethodChannel> channel;
  std::shared_ptr<bool> open;
  // Not copied, so it must outlive the queue; the reader passes string literals.
  const char* method;
};

// The flag is tested when the dispatch runs, not when it is queued, so presses still waiting at
// shutdown are dropped. G_SOURCE_REMOVE ends the source, and its destroy function deletes the
// dispatch.
gboolean dispatch_power(gpointer data) {
  auto* dispatch = static_cast<PowerDispatch*>(data);
  if (*dispatch->open) dispatch->channel->invokeMethod(dispatch->method);
  return G_SOURCE_REMOVE;
}

}  // namespace

Portal::Portal(GtkWindow* window, GtkOverlay* overlay, engine::EngineView* view, PortalSettings settings)
    : window_(window),
      overlay_(overlay),
      view_(view),
      settings_(std::move(settings)),
      youtube_(view->nativeMessenger(), "diro/youtube_player"),
      zudo_(view->nativeMessenger(), "diro/zudo_portal"),
      mediaKeys_(std::make_shared<engine::MethodChannel>(view->nativeMessenger(), "diro/media_keys")),
      lease_(std::make_unique<DiroYoutubePlaybackLease>(settings_.leasePaths, settings_.cgroups)) {
  // Starting a thread can throw. At this point no handler, timer or signal holds `this` yet, so
  // nothing is left pointing at a half-built portal.
  startPowerKeyReader();
  auto handler = [this](const MethodCall& call, Result result) { method_call(call, std::move(result)); };
  youtube_.setMethodCallHandler(handler);
  zudo_.setMethodCallHandler(handler);
  thermalTimer_ = g_timeout_add(settings_.thermalIntervalMs, &Portal::check_thermal_hold, this);
  positionHandler_ = g_signal_connect(overlay_, "get-child-position", G_CALLBACK(&Portal::position_child), this);
  keyHandler_ = g_signal_connect(window_, "key-press-event", G_CALLBACK(&Portal::focused_media_key), this);
}

// The order matters. releasing_ is set before close_player, which would otherwise hand the focus
// back. Once the reader is joined no new dispatch can be queued, and clearing the flag silences
// those already waiting. The lease goes last because close_player still uses it.
Portal::~Portal() {
  releasing_ = true;
  if (thermalTimer_ != 0) g_source_remove(thermalTimer_);
  powerKey_.reset();  // stops and joins the reader before its descriptors close
  *mediaKeysOpen_ = false;
  close_player();
  youtube_.setMethodCallHandler({});
  zudo_.setMethodCallHandler({});
  g_signal_handler_disconnect(overlay_, positionHandler_);
  g_signal_handler_disconnect(window_, keyHandler_);
  lease_.reset();
}

void Portal::startPowerKeyReader() {
  std::shared_ptr<engine::MethodChannel> channel = mediaKeys_;
  std::shared_ptr<bool> open = mediaKeysOpen_;
  // May be null when there is no key device; the portal then works without it. The callback
  // captures the two shared pointers and not `this`.
  powerKey_ = PowerKeyReader::start(settings_.sysRoot, settings_.devRoot, settings_.clock,
                                    [channel, open](const char* method) {
                                      // Always through the main loop, never on the reader's thread.
                                      g_idle_add_full(G_PRIORITY_DEFAULT, &dispatch_power,
                                                      new PowerDispatch{channel, open, method},
                                                      [](gpointer data) { delete static_cast<PowerDispatch*>(data); });
                                    });
}

// rect_ changes after all four values have passed, so a refused request keeps the last good
// rectangle.
bool Portal::storeRect(const EncodableValue& arguments) {
  if (!arguments.is<engine::EncodableMap>()) return false;
  const double x = numberArgument(arguments, "x");
  const double y = numberArgument(arguments, "y");
  const double width = numberArgument(arguments, "width");
  const double height = numberArgument(arguments, "height");
  if (!within(x, 0, kLargest) || !within(y, 0, kLargest) || !within(width, kLeastSide, kLargest) ||
      !within(height, kLeastSide, kLargest)) {
    return false;
  }
  // The dereference counts on the ranges checked above: roundedRect must have a value for whatever
  // gets here.
  rect_ = *runner::roundedRect(x, y, width, height);
  return true;
}

void Portal::sizePlayer(const EncodableValue& arguments) {
  if (!player_) return;
  const double zoom = numberArgument(arguments, "zoom");
  // A zoom outside 1 to 2 is ignored and the current level stays.
  if (within(zoom, 1, 2)) webkit_web_view_set_zoom_level(player_, zoom);
  gtk_widget_set_size_request(GTK_WIDGET(player_), rect_.width, rect_.height);
  // Needed when just the position changed: the size request is then the same and would cause no
  // new layout.
  gtk_widget_queue_resize(GTK_WIDGET(overlay_));
}

// Needs an open player. The length -1 means zero-terminated text, and without a callback the
// script's outcome is not awaited.
void Portal::runControl(const std::string& action, double seconds) {
  webkit_web_view_evaluate_javascript(player_, controlScript(action, seconds).c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

// Each path answers `result` once. Closing comes first and needs no arguments.
void Portal::method_call(const MethodCall& call, Result result) {
  const std::string& method = call.method;
  const EncodableValue& arguments = call.arguments;
  if (method == "close" || method == "stop" || method == "interrupt") {
    close_player();
    return result->success();
  }
  if (method == "open" || method == "page" || method == "resize") {
    if (!storeRect(arguments)) {
      return result->error("geometry", "A finite viewport of at least 200 by 200 is required");
    }
    if (method == "open") {
      const std::string id = stringArgument(arguments, "id").value_or("");
      // Checked before create_player, so a bad id leaves the running player alone, although the
      // new rectangle is already stored.
      if (!validVideoId(id)) return result->error("video", "Invalid video ID");
      // The request itself succeeds; the failure has already gone out as "error:load".
      if (!create_player(true)) return result->success();
      const std::string origin = "https://" + settings_.applicationId;
      // Must follow create_player, which makes a new nonce. The origin has no final slash, while
      // pageAddress_ has one.
      const std::string page = videoPlayerPage(id, origin, settings_.playerScriptAddress, pageNonce_);
      webkit_web_view_load_html(player_, page.c_str(), pageAddress_.c_str());
    } else if (method == "page") {
      const std::optional<std::string> address = stringArgument(arguments, "uri");
      // The whole text must match exactly; a different ending or an added query is refused.
      if (!address || settings_.radioAddress.empty() || *address != settings_.radioAddress) {
        return result->error("page", "Unsupported page");
      }
      if (!create_player(false)) return result->success();
      webkit_web_view_load_uri(player_, address->c_str());
    }
    // A "resize" comes straight here and succeeds even without a player.
    sizePlayer(arguments);
    return result->success();
  }
  if (method == "play" || method == "pause" || method == "forward" || method == "seek") {
    if (!player_) return result->error("player", "Open a video first");
    double seconds = 0;
    if (method == "seek") {
      seconds = numberArgument(arguments, "seconds");
      // The limit itself is refused: 99999999.5 passes and 100000000 does not.
      if (!arguments.is<engine::EncodableMap>() || !std::isfinite(seconds) || seconds < 0 || seconds >= kSeekLimit) {
        return result->error("seek", "A finite playback position is required");
      }
    }
    // The action is one of the four names tested above, so no free text from the caller enters the
    // script.
    runControl(method, seconds);
    return result->success();
  }
  result->notImplemented();
}

namespace {
void destroy_portal(gpointer state) { delete static_cast<Portal*>(state); }
}  // namespace

// An exception from the constructor is logged, and the window carries on without a player.
void registerPortal(GtkWindow* window, GtkOverlay* overlay, engine::EngineView* view, PortalSettings settings) {
  try {
    runner::attachToWindow(window, kDataKey, new Portal(window, overlay, view, std::move(settings)), destroy_portal);
  } catch (const std::exception& error) {
    g_warning("DIRO player unavailable: %s", error.what());
  }
}

}  // namespace diro::portal

void diro_zudo_portal_register(GtkWindow* window, GtkOverlay* overlay, diro::engine::EngineView* view) {
  diro::portal::registerPortal(window, overlay, view, diro::portal::PortalSettings::standard());
}
