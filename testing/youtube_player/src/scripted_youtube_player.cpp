/*
 * Plays the native end of a method channel for tests: the handler set in the constructor stores
 * each incoming call and then answers it from a small state, namely whether a player is open and
 * the last accepted zoom. Calls are stored before they are judged, so refused and invalid ones
 * also appear in the list that the query methods search. In the other direction, sendState invokes
 * a method on the application and runs the GLib main loop while it waits for the reply.
 */
#include <diro/testing/scripted_youtube_player.h>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace diro::testing {
namespace {

// A whole or floating-point argument; NaN when missing or of another type.
double number(const engine::EncodableValue& arguments, const char* key) {
  const engine::EncodableValue* value = arguments.member(key);
  if (!value) return std::numeric_limits<double>::quiet_NaN();
  if (value->isInteger()) return static_cast<double>(value->integer());
  if (value->is<double>()) return value->get<double>();
  return std::numeric_limits<double>::quiet_NaN();
}

// Both ends count as inside. NaN and infinity are outside, so a missing or mistyped argument fails
// here without a check of its own.
bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

bool viewportAcceptable(const engine::EncodableValue& arguments) {
  return within(number(arguments, "x"), 0, 10000) && within(number(arguments, "y"), 0, 10000) &&
         within(number(arguments, "width"), 200, 10000) && within(number(arguments, "height"), 200, 10000);
}

bool videoIdAcceptable(const engine::EncodableValue& arguments) {
  const engine::EncodableValue* id = arguments.member("id");
  if (!id || !id->is<std::string>() || id->get<std::string>().size() != 11) return false;
  for (unsigned char c : id->get<std::string>()) {
    if (!g_ascii_isalnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace

ScriptedYoutubePlayer::ScriptedYoutubePlayer(engine::MessengerEndpoint native) : channel_(native, "diro/youtube_player") {
  channel_.setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    calls_.push_back(call);
    answer(call, *result);
  });
}

// The handler captures `this`, so it is taken off the channel before the members it uses are
// destroyed.
ScriptedYoutubePlayer::~ScriptedYoutubePlayer() { channel_.setMethodCallHandler({}); }

std::vector<std::string> ScriptedYoutubePlayer::methods() const {
  std::vector<std::string> methods;
  for (const engine::MethodCall& call : calls_) methods.push_back(call.method);
  return methods;
}

int ScriptedYoutubePlayer::count(const std::string& method) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [&](const engine::MethodCall& call) { return call.method == method; }));
}

std::optional<engine::MethodCall> ScriptedYoutubePlayer::last(const std::string& method) const {
  for (auto call = calls_.rbegin(); call != calls_.rend(); ++call) {
    if (call->method == method) return *call;
  }
  return std::nullopt;
}

void ScriptedYoutubePlayer::answer(const engine::MethodCall& call, engine::MethodResult& result) {
  const std::string& method = call.method;
  // A refusal set by the test comes before every other check and leaves playerOpen_ and zoom_ as
  // they were.
  if (refused_.count(method)) return result.error("refused", "Refused by the test");
  if (method == "open" || method == "resize") {
    if (!viewportAcceptable(call.arguments)) {
      return result.error("geometry", "A finite viewport of at least 200 by 200 is required");
    }
    if (method == "open") {
      // The geometry was checked first, so a call with a bad size and a bad id answers "geometry".
      // A rejected id leaves an already open player open.
      if (!videoIdAcceptable(call.arguments)) return result.error("video", "Invalid video ID");
      playerOpen_ = true;
    }
    const double zoom = number(call.arguments, "zoom");
    // An absent or out-of-range zoom is no error: the call succeeds and the earlier value stays.
    // After 1.5, a resize with zoom 3 still leaves 1.5.
    if (within(zoom, 1, 2)) zoom_ = zoom;
    return result.success();
  }
  if (method == "play" || method == "pause" || method == "forward" || method == "seek") {
    if (!playerOpen_) return result.error("player", "Open a video first");
    if (method == "seek") {
      const double seconds = number(call.arguments, "seconds");
      // The upper limit is excluded here, unlike in within(): 99999999.5 passes and 100000000 does
      // not.
      if (!std::isfinite(seconds) || seconds < 0 || seconds >= 100000000) {
        return result.error("seek", "A finite playback position is required");
      }
    }
    return result.success();
  }
  if (method == "stop" || method == "close" || method == "interrupt") {
    playerOpen_ = false;
    return result.success();
  }
  result.notImplemented();
}

void ScriptedYoutubePlayer::sendState(const std::string& text) {
  bool delivered = false;
  // Any reply counts as delivery; its content is not looked at.
  channel_.invokeMethod("state", engine::EncodableValue(text), [&delivered](engine::MethodResponse) { delivered = true; });
  GMainContext* context = g_main_context_default();
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!delivered && g_get_monotonic_time() < deadline) g_main_context_iteration(context, TRUE);
}

}  // namespace diro::testing
