/*
 * Turns user input into numbered messages for the browser session and decides when a shown frame
 * may be acted on. control checks a request, drops what cannot apply yet, gives the rest the next
 * sequence number and sends it; acknowledge matches replies by that number. Scrolls go out one at
 * a time, with later ones summed until the ack arrives. A resize stays pending until both its ack
 * and a newer frame of the requested size are in, and taps, scrolls and new holds are dropped
 * meanwhile.
 */
#include "controller_impl.h"

#include <diro/browser/browser_address.h>
#include <diro/browser/browser_protocol.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace diro::browser {

using platform::Json;

namespace {

constexpr std::array<std::string_view, 12> kGeneralKinds{
    "tap", "scroll", "text", "key", "back", "reload", "press_start", "press_end",
    "navigate", "forward", "stop", "resize"};
// Shop sessions lack navigate, forward, stop and resize, so control rejects those kinds there with
// an ArgumentError.
constexpr std::array<std::string_view, 8> kMerchantKinds{
    "tap", "scroll", "text", "key", "back", "reload", "press_start", "press_end"};
constexpr std::array<std::string_view, 11> kBasicKeys{
    "Enter", "Backspace", "Tab", "Escape", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
    "Delete", "Home", "End"};
// Accepted on top of the basic keys only in a general session that has extendedKeyboard on and is
// not closed.
constexpr std::array<std::string_view, 12> kExtendedOnlyKeys{
    "PageUp", "PageDown", "Space", "Shift+Tab", "Control+A", "Meta+A", "Shift+ArrowLeft",
    "Shift+ArrowRight", "Shift+ArrowUp", "Shift+ArrowDown", "Shift+Home", "Shift+End"};

template <std::size_t N>
bool oneOf(const std::array<std::string_view, N>& set, std::string_view value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

bool aimed(std::string_view kind) {
  return kind == "tap" || kind == "scroll" || kind == "press_start";
}

bool navigation(std::string_view kind) {
  return kind == "navigate" || kind == "back" || kind == "forward" || kind == "reload";
}

std::optional<std::int64_t> member(const Json& fields, const char* key) {
  if (!fields.contains(key)) return std::nullopt;
  return wholeNumber(fields.at(key));
}

// Counts UTF-8 characters, so a two-byte letter counts as one. Text that is not valid UTF-8 is
// measured in bytes, which keeps the length limit working on it.
std::size_t characters(const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text.size();
  return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

int sign(std::int64_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

}  // namespace

// Drops the summed distance but keeps inFlightScrollSeq, so the ack of the scroll already sent is
// still recognised and then has nothing to follow it with.
void OstrelBrowserController::Impl::cancelPendingScroll() {
  coalescedDx = 0;
  coalescedDy = 0;
  coalescedAnchor.reset();
}

void OstrelBrowserController::Impl::discardScrollTail() {
  inFlightScrollSeq.reset();
  cancelPendingScroll();
}

void OstrelBrowserController::Impl::forgetViewportChange() {
  pendingViewport.reset();
  pendingResizeSeq.reset();
  resizeAcknowledged = false;
}

// A frame counts only once it reflects the latest navigation. With a navigation sent as seq 7, a
// frame reporting control seq 6 is not ready and one reporting 7 is; a frame that reports none is
// stored as 0 and is not ready either.
bool OstrelBrowserController::Impl::navigationFrameReady() const {
  return frameNotifier.value().has_value() &&
         (lastVuduvavionSeq == 0 || frameControlSeq >= lastVuduvavionSeq);
}

// The identity must match the present state in session, size, navigation, resize and location, so
// input aimed at an older picture is refused. A null identity is refused too.
bool OstrelBrowserController::Impl::canInteractWithFrame(
    const OstrelBrowserFrameIdentityRef& identity) const {
  if (disposed || closed || !bound()) return false;
  if (!identity || identity->sessionEpoch != sessionEpoch || !frameNotifier.value() ||
      pendingViewport) {
    return false;
  }
  if (!navigationFrameReady()) return false;
  if (identity->width != viewportWidth || identity->height != viewportHeight) return false;
  if (identity->lastVuduvavionSeq != lastVuduvavionSeq || identity->resizeCount != resizeCount ||
      identity->locationChanges != locationChanges) {
    return false;
  }
  return !identity->controlSeq ||
         (*identity->controlSeq >= lastVuduvavionSeq && *identity->controlSeq >= lastResizeSeq);
}

void OstrelBrowserController::Impl::control(const std::string& kind, Json fields) {
  check();
  if (!sessionId) throw StateError("Browser not ready");
  if (!fields.is_object()) fields = Json::object();
  if (general ? !oneOf(kGeneralKinds, kind) : !oneOf(kMerchantKinds, kind)) {
    throw ArgumentError("Unsupported browser input");
  }
  // Dropped without an error and without using a sequence number, because the input would refer to
  // a picture that is about to be replaced.
  if (aimed(kind) &&
      (pendingViewport || (general && lastVuduvavionSeq >= 1 && !navigationFrameReady()))) {
    return;
  }
  if (kind == "resize") {
    const auto width = member(fields, "width");
    const auto height = member(fields, "height");
    if (!width || !height || *width < 240 || *width > 1280 || *height < 240 || *height > 1600) {
      throw ArgumentError("Invalid browser viewport");
    }
    // Only one resize can be pending; a second one, or one to the current size, is ignored rather
    // than queued.
    if (pendingViewport || (*width == viewportWidth && *height == viewportHeight)) return;
  }
  if (kind == "navigate") {
    if (!fields.contains("url") || !fields.at("url").is_string() ||
        !allowsPublicBrowserUrl(fields.at("url").get_ref<const std::string&>())) {
      throw FormatError("Public HTTPS address required.");
    }
  }
  if (kind == "text") {
    if (!fields.contains("text") || !fields.at("text").is_string() ||
        characters(fields.at("text").get_ref<const std::string&>()) > 4096) {
      throw ArgumentError("Browser text too long");
    }
  }
  if (kind == "key") {
    const bool known = fields.contains("key") && fields.at("key").is_string() &&
                       (oneOf(kBasicKeys, fields.at("key").get_ref<const std::string&>()) ||
                        (extendedKeyboard && general && !closed &&
                         oneOf(kExtendedOnlyKeys, fields.at("key").get_ref<const std::string&>())));
    if (!known) throw ArgumentError("Unsupported key");
  }
  if (kind == "text" && fields.at("text").get_ref<const std::string&>().empty()) return;

  std::optional<std::pair<std::int64_t, std::int64_t>> anchor;
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  if (kind == "scroll") {
    const auto x = member(fields, "dx");
    const auto y = member(fields, "dy");
    if (!x || !y || *x < -1600 || *x > 1600 || *y < -1600 || *y > 1600) {
      throw ArgumentError("Invalid scroll");
    }
    dx = *x;
    dy = *y;
    if (fields.contains("x") || fields.contains("y")) {
      const auto ax = member(fields, "x");
      const auto ay = member(fields, "y");
      if (!ax || !ay || *ax < 0 || *ax >= viewportWidth || *ay < 0 || *ay >= viewportHeight) {
        throw ArgumentError("Invalid scroll target");
      }
      if (general && scrollAnchor) anchor.emplace(*ax, *ay);
    }
    fields = Json{{"dx", dx}, {"dy", dy}};
    if (anchor) {
      fields["x"] = anchor->first;
      fields["y"] = anchor->second;
    }
    if (dx == 0 && dy == 0) return;
    // While a scroll awaits its ack, new ones are summed instead of sent. A different anchor
    // starts a new sum, and a reversal on one axis drops that axis's old distance: 500 waiting and
    // -100 arriving gives -100, not 400. The sum is held to the range control accepts, so 1500
    // plus 300 becomes 1600; a larger value would throw when acknowledge passes it back in.
    if (inFlightScrollSeq) {
      if (anchor != coalescedAnchor) cancelPendingScroll();
      coalescedAnchor = anchor;
      if (dx != 0 && sign(dx) != sign(coalescedDx)) coalescedDx = 0;
      if (dy != 0 && sign(dy) != sign(coalescedDy)) coalescedDy = 0;
      coalescedDx = std::clamp<std::int64_t>(coalescedDx + dx, -1600, 1600);
      coalescedDy = std::clamp<std::int64_t>(coalescedDy + dy, -1600, 1600);
      return;
    }
  }
  if (kind == "press_end" && !pressActive) return;
  // Other input ends the waiting scroll, so that it cannot run after, say, a tap the user made
  // later.
  if (kind != "scroll") cancelPendingScroll();
  if (kind == "press_start") {
    if (pressActive) return;
    const auto x = member(fields, "x");
    const auto y = member(fields, "y");
    if (!x || !y || *x < 0 || *x >= viewportWidth || *y < 0 || *y >= viewportHeight) {
      throw ArgumentError("Invalid hold coordinates");
    }
    pressActive = true;
  } else {
    pressActive = false;
  }
  invalidateCheckout();

  const std::int64_t seq = ++lastControlSeq;
  if (general && navigation(kind)) lastVuduvavionSeq = seq;
  if (kind == "resize") {
    ++resizeCount;
    lastResizeSeq = seq;
    pressActive = false;
    pendingViewport.emplace(static_cast<int>(fields.at("width").get<std::int64_t>()),
                            static_cast<int>(fields.at("height").get<std::int64_t>()));
    pendingResizeSeq = seq;
    resizeAcknowledged = false;
    // The release check needs a frame newer than this one, so a frame already shown cannot
    // complete the resize, whatever its size.
    frameSeqAtResize = lastFrameSeq;
  }
  if (kind == "scroll") inFlightScrollSeq = seq;

  // The kind's own keys in the order given, then "seq", then "type".
  platform::OrderedJson message = platform::OrderedJson::object();
  if (kind == "scroll") {
    message["dx"] = dx;
    message["dy"] = dy;
    if (anchor) {
      message["x"] = anchor->first;
      message["y"] = anchor->second;
    }
  } else {
    for (const auto& [key, value] : fields.items()) message[key] = value;
  }
  message["seq"] = seq;
  message["type"] = kind;
  try {
    transport->send(message);
  } catch (...) {
    pressActive = false;
    fail(OstrelBrowserFailure::fromCode("disconnected"));
    if (failure) throw *failure;
    throw OstrelBrowserFailure::fromCode("disconnected");
  }
  const bool wasLoading = loading;
  if (general && navigation(kind)) loading = true;
  if (general && kind == "stop") loading = false;
  if (kind == "resize" || loading != wasLoading) notify();
}

void OstrelBrowserController::Impl::acknowledge(const Json& message) {
  const auto seq = message.contains("seq") ? wholeNumber(message.at("seq")) : std::nullopt;
  const bool applied = message.contains("status") && message.at("status") == "applied";
  if (!seq || !applied) return;
  if (pendingResizeSeq && *seq == *pendingResizeSeq) {
    resizeAcknowledged = true;
    const bool wasPending = pendingViewport.has_value();
    releaseViewportIfChecked();
    if (wasPending && !pendingViewport) notify();
    return;
  }
  if (inFlightScrollSeq && *seq == *inFlightScrollSeq) {
    // Cleared before control is called, because control would otherwise add the distance to the
    // sum and return. If seq 12 is in flight and two scrolls of dy 200 were held back, its ack
    // sends one scroll of dy 400 under a new number.
    inFlightScrollSeq.reset();
    const std::int64_t dx = coalescedDx;
    const std::int64_t dy = coalescedDy;
    const auto anchor = coalescedAnchor;
    cancelPendingScroll();
    if (!closed && !pendingViewport && (dx != 0 || dy != 0)) {
      Json next{{"dx", dx}, {"dy", dy}};
      if (anchor) {
        next["x"] = anchor->first;
        next["y"] = anchor->second;
      }
      control("scroll", std::move(next));
    }
  }
}

// Called from acknowledge and from receiveImage, because the ack and the new frame may arrive in
// either order; whichever comes last completes the conditions.
void OstrelBrowserController::Impl::releaseViewportIfChecked() {
  if (resizeAcknowledged && pendingViewport &&
      *pendingViewport == std::make_pair(viewportWidth, viewportHeight) &&
      frameSeqAtResize < lastFrameSeq && frameNotifier.value()) {
    forgetViewportChange();
  }
}

}  // namespace diro::browser
