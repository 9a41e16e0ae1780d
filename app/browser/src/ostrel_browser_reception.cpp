/*
 * Reads the browser's message stream and turns it into the session's visible state. listen hands
 * each message to receive, which passes text to receiveText, where the type picks a handler, and
 * pictures to receiveImage. A frame comes in two parts: receiveHeader checks and stores the
 * header, and the next image takes it up; only then do the shown size, origin and frame sequence
 * change. An exception from a handler ends in fail, so malformed input is treated as a session
 * failure instead of being skipped.
 */
#include "controller_impl.h"

#include <diro/browser/browser_address.h>
#include <diro/browser/browser_protocol.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <limits>
#include <tuple>
#include <utility>

namespace diro::browser {

using platform::Json;
using platform::Task;

namespace {

constexpr std::size_t kLargestText = 8192;
constexpr std::size_t kLargestImage = 524288;

std::size_t characters(const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text.size();
  return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

[[noreturn]] void violation(const char* what) { throw FormatError(what); }

std::int64_t requireWhole(const Json& header, const char* key, std::int64_t low, std::int64_t high) {
  if (!header.contains(key)) violation("Invalid frame header");
  const auto value = wholeNumber(header.at(key));
  if (!value || *value < low || *value > high) violation("Invalid frame header");
  return *value;
}

bool hostBelongsTo(const std::string& host, const std::string& domain) {
  return host == domain || (host.size() > domain.size() &&
                            host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                            host[host.size() - domain.size() - 1] == '.');
}

// The state that decides whether a general-session frame notifies.
using ChromeState =
    std::tuple<std::string, std::optional<std::string>, std::optional<std::string>, bool, bool,
               int, int, bool, bool, std::optional<std::string>, bool>;

}  // namespace

// Runs until the stream ends, fails or is stopped. It holds self, so the object outlives each
// wait.
Task<void> OstrelBrowserController::Impl::listen(std::shared_ptr<Impl> self,
                                                 std::shared_ptr<OstrelBrowserMessageStream> stream,
                                                 platform::CancellationToken stop) {
  while (true) {
    std::optional<OstrelBrowserMessage> message;
    try {
      Task<std::optional<OstrelBrowserMessage>> reading = stream->next(stop);
      message = co_await std::move(reading);
    } catch (const platform::OperationCancelled&) {
      co_return;
    } catch (...) {
      // A read error after a requested stop is expected and is not reported as a disconnect.
      if (!stop.isCancelled()) self->fail(OstrelBrowserFailure::fromCode("disconnected"));
      co_return;
    }
    if (stop.isCancelled()) co_return;
    if (!message) {
      // After a callback the end of the stream is the normal finish; without one it is a lost
      // connection.
      if (self->oauthCallback) {
        platform::spawn(self->startClose(), "closing the finished OAuth session");
      } else {
        self->fail(OstrelBrowserFailure::fromCode("disconnected"));
      }
      co_return;
    }
    self->receive(*message);
  }
}

void OstrelBrowserController::Impl::receive(const OstrelBrowserMessage& message) {
  // The binding is checked for each message before its content is looked at. The failure is raised
  // only while not yet closed, but the close is started in both cases.
  if (closed || !bound()) {
    if (!closed) fail(OstrelBrowserFailure::fromCode("identity_changed"));
    platform::spawn(startClose(), "closing the browser session of another account");
    return;
  }
  try {
    if (const auto* text = std::get_if<std::string>(&message)) {
      receiveText(*text);
    } else {
      receiveImage(std::get<DiroBrowserFramePayload>(message), true);
    }
  } catch (...) {
    fail();
  }
}

void OstrelBrowserController::Impl::receiveText(const std::string& text) {
  if (characters(text) > kLargestText) violation("Browser message too long");
  const Json message = platform::parseJsonOrDiscarded(text);
  // A message that is not an object is a violation, but an object whose type is missing or unknown
  // is ignored.
  if (!message.is_object()) violation("Browser message is not an object");
  if (!message.contains("type") || !message.at("type").is_string()) return;
  const std::string& type = message.at("type").get_ref<const std::string&>();
  if (type == "oauth_callback") {
    receiveOAuthCallback(message);
  } else if (type == "server_download") {
    receiveServerDownload(message);
  } else if (type == "error") {
    fail(OstrelBrowserFailure::fromStream(message));
  } else if (type == "loading") {
    // Repeated loading messages do not notify again. The flag is cleared by a later frame, by a
    // stop input or by an OAuth callback.
    if (general && !loading) {
      loading = true;
      notify();
    }
  } else if (type == "ack") {
    acknowledge(message);
  } else if (type == "frame") {
    receiveHeader(message);
  }
}

void OstrelBrowserController::Impl::receiveOAuthCallback(const Json& message) {
  if (!general || !oauthRedirect) violation("Unexpected OAuth callback");
  if (oauthCallback) return;
  oauthCallback = accounts::DiroBrowserOAuthCallback::fromMessage(message, *oauthRedirect);
  pendingHeader.reset();
  pendingIdentity.reset();
  loading = false;
  setFrame(std::nullopt);
  notify();
  platform::spawn(startClose(), "closing the finished OAuth session");
}

// The fields are checked before serverDownloadStatus changes, and one unlisted key is enough to
// refuse the message. The name goes into the notice text, hence its limit of 180 characters and
// the ban on control characters.
void OstrelBrowserController::Impl::receiveServerDownload(const Json& message) {
  auto refuse = [] { violation("Invalid server download status"); };
  if (!general || !serverDownloadsEnabled || closed || !bound()) refuse();
  for (const auto& [key, value] : message.items()) {
    if (key != "type" && key != "status" && key != "name" && key != "folder" && key != "reason") {
      refuse();
    }
  }
  if (!message.contains("status") || !message.at("status").is_string() ||
      !message.contains("name") || !message.at("name").is_string() ||
      !message.contains("folder") || message.at("folder") != "Server") {
    refuse();
  }
  const std::string& status = message.at("status").get_ref<const std::string&>();
  if (status != "receiving" && status != "uploading" && status != "saved" && status != "failed") {
    refuse();
  }
  const std::string& name = message.at("name").get_ref<const std::string&>();
  const std::size_t length = characters(name);
  if (length < 1 || length > 180) refuse();
  // Works on bytes; the bytes of multi-byte UTF-8 characters are 128 or higher, so only ASCII
  // control characters are caught.
  for (unsigned char c : name) {
    if (c < 32 || c == 127) refuse();
  }
  std::optional<std::string> reason;
  if (message.contains("reason") && !message.at("reason").is_null()) {
    if (!message.at("reason").is_string()) refuse();
    reason = message.at("reason").get<std::string>();
    if (*reason != "limit_or_account" && *reason != "unavailable" && *reason != "upload_failed") {
      refuse();
    }
  }
  serverDownloadStatus = status;
  if (status == "receiving") {
    serverDownloadNotice = "Server accepted " + name + ". Downloading…";
  } else if (status == "uploading") {
    serverDownloadNotice = "Uploading " + name + " to Cloud Dara / Server…";
  } else if (status == "saved") {
    serverDownloadNotice = "Saved " + name + " to Cloud Dara / Server.";
  } else if (reason == "limit_or_account") {
    serverDownloadNotice =
        "Server download stopped: file limit or account changed. Check Cloud Dara / Server.";
  } else {
    serverDownloadNotice =
        "Server download failed for " + name + ". Check Cloud Dara / Server and retry.";
  }
  notify();
}

void OstrelBrowserController::Impl::receiveHeader(const Json& header) {
  // Every check comes before any change.
  std::optional<std::int64_t> controlSeq;
  // A frame cannot reflect input that was not sent yet, so a number above lastControlSeq is
  // refused. A header without one is allowed.
  if (header.contains("controlSeq")) {
    controlSeq = wholeNumber(header.at("controlSeq"));
    if (!controlSeq || *controlSeq < 0 || *controlSeq > lastControlSeq) {
      violation("Invalid frame control sequence");
    }
  }
  if (header.contains("humanCheckpoint") && header.at("humanCheckpoint") != "captcha") {
    violation("Invalid human checkpoint");
  }
  if (!header.contains("urlOrigin") || !header.at("urlOrigin").is_string()) {
    violation("Invalid frame origin");
  }
  const std::string& originText = header.at("urlOrigin").get_ref<const std::string&>();
  std::optional<BrowserAddress> origin;
  if (general) {
    origin = urlSyntax.parseOrigin(originText);
  } else {
    origin = BrowserAddress::parse(originText);
    if (!origin) violation("Invalid frame origin");
  }
  requireWhole(header, "width", 1, 2048);
  requireWhole(header, "height", 1, 2048);
  const std::int64_t seq = requireWhole(header, "seq", 0, std::numeric_limits<std::int64_t>::max());
  // Must grow, though gaps are allowed: after frame 41, another 41 is refused and 45 accepted.
  // lastFrameSeq moves only when the image arrives, so a second valid header before that replaces
  // the first.
  if (seq <= lastFrameSeq) violation("Invalid frame sequence");
  // Only a bare HTTPS origin passes: no user, port, query or fragment, and at most a single slash
  // as path.
  if (origin->scheme != "https" || origin->userInfo || origin->port || origin->query ||
      origin->fragment || !(origin->path.empty() || origin->path == "/")) {
    violation("Invalid frame origin");
  }
  if (general ? !allowsPublicBrowserHost(origin->host)
              : !hostBelongsTo(origin->host, merchantDomain)) {
    violation("Invalid frame origin");
  }
  if (general) {
    std::optional<std::string> page;
    if (header.contains("url") && header.at("url").is_string()) {
      const std::string& text = header.at("url").get_ref<const std::string&>();
      // An overlong or unparsable address counts as no address, not as an error.
      if (characters(text) <= 4096 && urlSyntax.parseUrl(text)) page = text;
    }
    auto location = std::make_pair(originText, page);
    if (lastLocation != location) {
      // Distance summed for the old page must not be scrolled on the new one. The counter below
      // moves with the header already, so the picture still shown stops accepting input until the
      // new image is in.
      if (lastLocation) cancelPendingScroll();
      lastLocation = std::move(location);
      ++locationChanges;
    }
  }
  pendingHeader = header;
  // Takes the counters as they stand at the header; a navigation or resize sent before the image
  // arrives makes this identity stale.
  auto identity = std::make_shared<OstrelBrowserFrameIdentity>();
  identity->sessionEpoch = sessionEpoch;
  identity->width = static_cast<int>(header.at("width").get<std::int64_t>());
  identity->height = static_cast<int>(header.at("height").get<std::int64_t>());
  identity->controlSeq = controlSeq;
  identity->lastVuduvavionSeq = lastVuduvavionSeq;
  identity->resizeCount = resizeCount;
  identity->locationChanges = locationChanges;
  pendingIdentity = std::move(identity);
}

void OstrelBrowserController::Impl::receiveImage(const DiroBrowserFramePayload& bytes,
                                                 bool shareBytes) {
  // Taken out at once, so a header serves one image even if a check below throws.
  std::optional<Json> header = std::exchange(pendingHeader, std::nullopt);
  OstrelBrowserFrameIdentityRef identity = std::exchange(pendingIdentity, nullptr);
  if (!header || !identity) violation("Frame image without a header");
  if (bytes.size() < 1 || bytes.size() > kLargestImage) violation("Invalid frame image");

  // Captured before and after the update; a general session notifies if the two differ, which
  // spares listeners a call for each picture.
  auto chrome = [this] {
    return ChromeState(urlOrigin, title, url, loading, navigationFrameReady(), viewportWidth,
                       viewportHeight, pendingViewport.has_value(),
                       !closed && bound() && humanCheckpoint == "captcha", errorMessage,
                       !frameNotifier.value().has_value());
  };
  const ChromeState before = chrome();
  const OstrelBrowserFrameIdentityRef previous = shownIdentity;
  shownIdentity = identity;
  viewportWidth = identity->width;
  viewportHeight = identity->height;
  lastFrameSeq = header->at("seq").get<std::int64_t>();
  frameControlSeq = identity->controlSeq.value_or(0);
  const std::string& origin = header->at("urlOrigin").get_ref<const std::string&>();
  // Must precede the assignment, which would hide the change of origin.
  if (origin != urlOrigin) invalidateCheckout();
  urlOrigin = origin;
  if (general) {
    // An overlong title or a bad address keeps the previous value, whereas a missing loading field
    // means false.
    if (header->contains("title") && header->at("title").is_string() &&
        characters(header->at("title").get_ref<const std::string&>()) <= 512) {
      title = header->at("title").get<std::string>();
    }
    loading = header->contains("loading") && header->at("loading") == true;
    if (header->contains("url") && header->at("url").is_string()) {
      const std::string& text = header->at("url").get_ref<const std::string&>();
      if (characters(text) <= 4096 && urlSyntax.parseUrl(text)) url = text;
    }
  }
  humanCheckpoint.reset();
  if (header->contains("humanCheckpoint")) humanCheckpoint = "captcha";

  bool unchanged = false;
  const std::optional<DiroBrowserFramePayload>& shown = frameNotifier.value();
  // Identical bytes keep the payload already shown, so setFrame is skipped. A shop session takes
  // the copying branch for every frame.
  if (general && shown && browserFramesEqual(shown->bytes(), bytes.bytes())) {
    unchanged = true;
  } else if (general && shareBytes) {
    setFrame(bytes);
  } else {
    const platform::ByteView view = bytes.bytes();
    setFrame(DiroBrowserFramePayload(std::string(reinterpret_cast<const char*>(view.data()), view.size())));
  }
  // setFrame forgets the identity only for no picture; keep the new one.
  shownIdentity = identity;
  // Has to follow the new size, sequence and picture, since it looks at all three.
  releaseViewportIfChecked();

  if (!general) {
    notify();
    return;
  }
  // The second condition covers a picture that looks the same but may be used again, for example
  // after a page change that made the old identity stale. A null previous identity counts as not
  // usable.
  if (chrome() != before ||
      (unchanged && canInteractWithFrame(identity) && !canInteractWithFrame(previous))) {
    notify();
  }
}

}  // namespace diro::browser
