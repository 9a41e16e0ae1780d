/*
 * Carries token-bearing HTTPS requests and a WebSocket message stream to one fixed origin. The
 * constructor pins that origin, and both kinds of operation pass the same admission check against
 * it before they run on one shared HTTP client. Their coroutines hold the state block themselves,
 * so it outlives the transport object while they are suspended. After resuming they compare a
 * generation number to learn whether the transport was closed meanwhile. Closing refuses new work
 * apart from DELETE requests; aborting is permanent and ends everything in flight.
 */
#include <diro/accounts/mac_browser_transport.h>

#include "browser_uri.h"

#include <diro/browser/browser_json_body_collector.h>
#include <diro/browser/browser_reply_body.h>
#include <diro/browser/browser_stream_closing.h>
#include <diro/browser/ostrel_browser_failure.h>
#include <diro/platform/timer.h>

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace diro::accounts {

using browser::OstrelBrowserFailure;
using platform::Json;
using platform::Task;

namespace {

[[noreturn]] void fail(const char* code) { throw OstrelBrowserFailure::fromCode(code); }

// The token goes into a header as it stands, so only visible ASCII, 33 to 126, passes. A space, a
// line break, a byte of a multi-byte character, an empty token or one above 16384 bytes is
// refused.
bool printableToken(const std::string& token) {
  return !token.empty() && token.size() <= 16384 &&
         std::all_of(token.begin(), token.end(),
                     [](char c) { return c >= 33 && c <= 126; });
}

class MacMessageStream final : public browser::OstrelBrowserMessageStream {
 public:
  explicit MacMessageStream(std::shared_ptr<platform::WebSocket> socket)
      : socket_(std::move(socket)) {}

  Task<std::optional<browser::OstrelBrowserMessage>> next(platform::CancellationToken cancel) override {
    // This local copy sits in the coroutine frame and keeps the socket alive while the receive is
    // pending, even if the stream object is destroyed meanwhile.
    std::shared_ptr<platform::WebSocket> socket = socket_;
    Task<std::optional<platform::WebSocketMessage>> receiving = socket->receive(cancel);
    std::optional<platform::WebSocketMessage> message = co_await std::move(receiving);
    if (!message) co_return std::nullopt;
    if (message->binary) {
      co_return browser::OstrelBrowserMessage(browser::DiroBrowserFramePayload(std::move(message->data)));
    }
    co_return browser::OstrelBrowserMessage(std::move(message->data));
  }

 private:
  std::shared_ptr<platform::WebSocket> socket_;
};

}  // namespace

struct DiroMacBrowserTransport::State {
  detail::BrowserUri origin;
  DiroBrowserSecurityContext trust;
  std::shared_ptr<platform::HttpClient> client;
  // Cancelled when the client is force-closed: ends requests and an upgrade in flight.
  platform::CancellationSource abort;
  std::shared_ptr<platform::WebSocket> socket;
  // Closed still lets a DELETE request start; aborted lets nothing start.
  bool closed = false;
  bool aborted = false;
  // Raised by close() and the destructor. An operation notes the value at its start and fails once
  // the two differ.
  int generation = 0;
  browser::BrowserStreamClosing closing;

  void abortHttp() {
    if (aborted) return;
    // Set before the cancellations, so code they trigger already sees the transport as aborted and
    // a nested call returns at once.
    aborted = true;
    client->abortAll();
    abort.cancel();
  }

  // Stops an operation begun under `started` once the transport moved on.
  void checkCurrent(int started) const {
    if (aborted || generation != started) fail("disconnected");
  }

  // Keeps the token from going to another origin: host and effective port must equal the pinned
  // ones, and the scheme must be https for a request or wss for a stream. A bad address and a bad
  // token give the same code, so a caller can't tell them apart.
  void admit(const std::string& uri, const std::string& idToken, bool stream) const {
    const auto target = detail::parseBrowserUri(uri);
    if (!target || target->scheme != (stream ? "wss" : "https") || target->host != origin.host ||
        target->effectivePort() != origin.effectivePort() || target->hasUserInfo ||
        target->hasFragment || !printableToken(idToken)) {
      fail("unauthorized");
    }
  }

  // The body rule (at most 64 KiB of JSON, within 15 s); breaking it force-closes the client
  // for good.
  static Task<std::string> readBody(std::shared_ptr<State> state, int status,
                                    platform::HttpHeaders headers,
                                    std::function<Task<std::optional<std::string>>()> nextChunk) {
    browser::BrowserReplyBody reply;
    reply.status = status;
    reply.headers = std::move(headers);
    reply.nextChunk = std::move(nextChunk);
    reply.breakTransport = [state] {
      // Read before abortHttp() sets the flag; afterwards it would be true in every case. The
      // result tells the body reader whether the transport had already been aborted before this
      // break.
      const bool closedMeanwhile = state->aborted;
      state->abortHttp();
      return closedMeanwhile;
    };
    reply.bareEmptySuccess = true;
    return browser::readBrowserReplyBody(std::move(reply));
  }
};

DiroMacBrowserTransport::DiroMacBrowserTransport(std::string origin,
                                                 DiroBrowserSecurityContext securityContext)
    : state_(std::make_shared<State>()) {
  platform::HttpClientOptions options;
  options.useProxy = false;
  state_->client = std::make_shared<platform::HttpClient>(options);
  // Must come before the move on the next line, which empties securityContext.
  state_->client->setTlsDatabase(securityContext.get());
  state_->trust = std::move(securityContext);
  const auto parsed = detail::parseBrowserUri(origin);
  if (!parsed || parsed->scheme != "https" || parsed->host.empty() || parsed->hasUserInfo ||
      !parsed->isBare()) {
    // A constructor that throws never reaches the destructor, so the client is shut down here.
    state_->client->abortAll();
    throw FormatError("Secure Mac browser origin required");
  }
  state_->origin = *parsed;
}

DiroMacBrowserTransport::~DiroMacBrowserTransport() {
  state_->closed = true;
  ++state_->generation;
  state_->abortHttp();
}

bool DiroMacBrowserTransport::isAborted() const { return state_->aborted; }

Task<Json> DiroMacBrowserTransport::request(std::string method, std::string uri,
                                            std::string idToken, std::optional<platform::OrderedJson> body) {
  std::shared_ptr<State> state = state_;
  // A DELETE started after an ordinary close takes the raised generation as its own: close() moves
  // it from 0 to 1, the request records 1, and its later check passes.
  if (state->aborted || (state->closed && method != "DELETE")) fail("disconnected");
  state->admit(uri, idToken, false);
  const int generation = state->generation;
  state->checkCurrent(generation);

  // One source per request: the client's force-close and the body's time-out both end it.
  auto cancel = std::make_shared<platform::CancellationSource>();
  platform::CancellationRegistration onAbort =
      state->abort.token().onCancel([cancel] { cancel->cancel(); });
  platform::HttpRequest http;
  http.method = method;
  http.url = uri;
  // admit() has checked this address only; a redirect would lead to one it has not seen.
  http.followRedirects = false;
  http.timeout = kMacBrowserWait;
  http.cancel = cancel->token();
  http.headers.set("X-Firebase-Auth", idToken);
  if (body) {
    http.contentType = "application/json; charset=utf-8";
    http.body = body->dump();
  }
  std::optional<platform::HttpBodyStream> reply;
  try {
    Task<platform::HttpBodyStream> opening = state->client->open(std::move(http));
    reply.emplace(co_await std::move(opening));
  } catch (const platform::OperationCancelled&) {
    fail("disconnected");
  }
  // The transport may have been closed or aborted while the open was suspended; the reply is then
  // dropped unread.
  state->checkCurrent(generation);

  // Started once the response has opened, so the time spent opening does not count against the
  // body.
  platform::TimerHandle bodyBound = platform::startMainLoopTimer(kMacBrowserWait, [cancel] {
    cancel->cancel();
  });
  // Points into this coroutine's frame, where the reply stays in place until reading has ended.
  platform::HttpBodyStream* stream = &*reply;
  Task<std::string> reading = State::readBody(state, reply->status(), reply->headers(),
                                              [stream] { return stream->readChunk(); });
  const std::string bytes = co_await std::move(reading);
  bodyBound.cancel();
  // Judged only after the body is read, because the failure is built from the body's bytes.
  if (!reply->ok()) throw OstrelBrowserFailure::fromHttp(bytes);
  co_return browser::decodeBrowserReplyObject(bytes);
}

Task<std::shared_ptr<browser::OstrelBrowserMessageStream>> DiroMacBrowserTransport::connect(
    std::string streamUri, std::string idToken) {
  std::shared_ptr<State> state = state_;
  // A transport that holds a socket refuses a second stream.
  if (state->closed || state->socket) fail("disconnected");
  state->admit(streamUri, idToken, true);
  const int generation = state->generation;
  state->checkCurrent(generation);

  platform::WebSocketUpgradeRequest upgrade;
  // Admission has settled that the scheme is wss, so dropping three letters leaves everything from
  // the colon on, to be put behind https.
  upgrade.url = "https" + streamUri.substr(3);
  upgrade.headers.set("X-Firebase-Auth", idToken);
  upgrade.cancel = state->abort.token();
  upgrade.timeout = kMacBrowserWait;
  platform::WebSocketUpgrade result;
  try {
    Task<platform::WebSocketUpgrade> upgrading = state->client->upgradeWebSocket(std::move(upgrade));
    result = co_await std::move(upgrading);
  } catch (const platform::OperationCancelled&) {
    fail("disconnected");
  }

  if (result.socket) {
    auto socket = std::make_shared<platform::WebSocket>(std::move(*result.socket));
    // A close during the upgrade could not reach this socket, since it is not in the state yet. It
    // has to be dropped here or the connection would outlive the close.
    if (state->closed || state->generation != generation || state->aborted) {
      socket.reset();  // dropping it closes the connection
      fail("disconnected");
    }
    state->socket = socket;
    co_return std::make_shared<MacMessageStream>(socket);
  }

  // Without a socket the server gave an ordinary reply. Its body is read under the same rule as a
  // request's, and this path always ends in an exception.
  Task<std::string> reading = State::readBody(state, result.status, result.headers,
                                              browser::refusedUpgradeBody(result.readBody));
  const std::string bytes = co_await std::move(reading);
  throw OstrelBrowserFailure::fromHttp(bytes);
}

void DiroMacBrowserTransport::send(const platform::OrderedJson& message) {
  if (state_->closed || !state_->socket || !state_->socket->isOpen()) {
    throw StateError("Browser disconnected");
  }
  state_->socket->sendText(message.dump());
}


// Not a coroutine: the closed flag and the new generation take effect at the call itself, before
// the returned task is awaited.
Task<void> DiroMacBrowserTransport::close(bool preserveRequests) {
  State& state = *state_;
  state.closed = true;
  ++state.generation;
  // With preserveRequests set, a request already reading its body runs on, while one still waiting
  // for its response to open fails the generation check.
  if (!preserveRequests) state.abortHttp();
  return state.closing.close(state.socket, "closing the Mac browser stream");
}

}  // namespace diro::accounts
