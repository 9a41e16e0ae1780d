/*
 * Signs HTTP requests and a WebSocket stream with expiring device grants, and ends the stream when
 * no live grant covers it. Requests and connections first obtain a grant, then recheck the shared
 * State before its headers leave, because closing may happen during the wait. A connected socket
 * gets two timers, one to renew the grant and one to end the stream at expiry. A renewal goes out
 * over the socket and takes effect when the stream's reader meets the confirmation, so the stream
 * must keep being read. Running coroutines and streams share State, which can therefore outlive
 * the transport.
 */
#include <diro/browser/io_ostrel_browser_transport.h>

#include <diro/accounts/platform_browser_device_signer.h>
#include <diro/browser/browser_json_body_collector.h>
#include <diro/browser/browser_reply_body.h>
#include <diro/browser/browser_stream_closing.h>
#include <diro/browser/ostrel_browser_failure.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/time_limit.h>

#include <glib.h>

namespace diro::browser {

using accounts::BrowserDeviceGrant;
using platform::Json;
using platform::Task;

namespace {

[[noreturn]] void fail(const char* code) { throw OstrelBrowserFailure::fromCode(code); }

// One slot for the whole process, read when a transport is built without its own authorizer.
// Attaching an endpoint later changes the transports built afterwards, not those that already
// exist.
std::optional<engine::MessengerEndpoint>& platformMessenger() {
  static std::optional<engine::MessengerEndpoint> endpoint;
  return endpoint;
}

std::shared_ptr<accounts::BrowserDeviceAuthorizer> defaultAuthorizer() {
  accounts::BrowserDeviceAuthorizer::Dependencies dependencies;
  if (platformMessenger()) {
    dependencies.signer = std::make_shared<accounts::PlatformBrowserDeviceSigner>(*platformMessenger());
  }
  return std::make_shared<accounts::BrowserDeviceAuthorizer>(std::move(dependencies));
}

std::shared_ptr<platform::HttpClient> defaultClient() {
  platform::HttpClientOptions options;
  options.connectTimeout = kBrowserTransportWait;
  return std::make_shared<platform::HttpClient>(options);
}

// Characters of a text message: code points when it is UTF-8, else bytes.
std::size_t characterCount(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
  }
  return text.size();
}

}  // namespace

// Coroutines take a shared_ptr to this state and timers a weak_ptr, so a pending timer does not
// keep it alive. Nothing here resets closed or aborted once set.
struct IoOstrelBrowserTransport::State : std::enable_shared_from_this<State> {
  std::shared_ptr<accounts::BrowserDeviceAuthorizer> authorizer;
  std::shared_ptr<platform::HttpClient> client;
  std::function<Task<std::string>()> tokenForRenewal;
  platform::Clock* clock = nullptr;

  bool closed = false;
  bool aborted = false;
  // Raised by close and by the destructor. Work that began under an older number fails with
  // "disconnected" before its headers go out, even when requests in flight are preserved.
  int generation = 0;
  BrowserStreamClosing closing;

  std::shared_ptr<platform::WebSocket> socket;
  std::string streamUri;
  std::string connectToken;
  platform::TimerHandle renewalTimer;
  platform::TimerHandle expiryTimer;
  std::optional<BrowserDeviceGrant> currentGrant;
  // A renewal sent to the service but not yet confirmed. currentGrant still covers the stream
  // until confirmRenewal swaps them.
  std::optional<BrowserDeviceGrant> pendingGrant;

  void abortHttp() {
    if (aborted) return;
    aborted = true;
    client->abortAll();
  }

  Task<BrowserDeviceGrant> grantFor(std::string method, std::string uri, std::string token,
                                    std::string body) {
    std::shared_ptr<accounts::BrowserDeviceAuthorizer> signer = authorizer;
    try {
      Task<BrowserDeviceGrant> signing =
          signer->authorize(std::move(method), std::move(uri), std::move(token), std::move(body));
      co_return co_await std::move(signing);
    } catch (...) {
      // Whatever went wrong while signing, callers see this one code and not the original error.
      fail("device_identity_unavailable");
    }
  }

  // The header rule: a grant's headers go out only while nothing moved on and it is live.
  void checkHeaders(int started, const BrowserDeviceGrant& grant) const {
    if (aborted || generation != started) fail("disconnected");
    if (!grant.isLive()) fail("device_identity_unavailable");
  }

  void cancelLease() {
    renewalTimer.cancel();
    expiryTimer.cancel();
    currentGrant.reset();
    pendingGrant.reset();
  }

  // Ends the wire of `wire`, only while it is the current socket: the lease goes and the socket
  // closes with 1008 (policy violation).
  void endWire(const std::shared_ptr<platform::WebSocket>& wire) {
    // A late timer or reader may still hold an earlier socket; the comparison keeps it from
    // cancelling the lease of the current one. The socket member stays set after the wire ends.
    if (!wire || wire != socket) return;
    cancelLease();
    if (wire->isOpen()) platform::spawn(closeSocket(wire, 1008), "ending the browser stream");
  }

  // Runs detached with nobody to receive an error, so a failed close is dropped. The shared_ptr
  // parameter keeps the socket alive until the close finishes.
  static Task<void> closeSocket(std::shared_ptr<platform::WebSocket> wire, int code) {
    try {
      Task<void> closing = wire->close(code);
      co_await std::move(closing);
    } catch (...) {
    }
  }

  // Makes the grant current and restarts both timers from its remaining life. With 60 s left,
  // renewal starts after 30 s and the stream ends after 60 s unless a confirmed renewal has armed
  // again by then. A grant that is already dead ends the stream at once.
  void arm(BrowserDeviceGrant grant) {
    renewalTimer.cancel();
    expiryTimer.cancel();
    pendingGrant.reset();
    currentGrant = std::move(grant);
    const auto remaining = currentGrant->remaining();
    if (!currentGrant->isLive() || remaining.count() <= 0) {
      endWire(socket);
      return;
    }
    std::weak_ptr<State> weak = weak_from_this();
    std::shared_ptr<platform::WebSocket> wire = socket;
    expiryTimer = clock->startTimer(remaining, [weak, wire] {
      if (auto state = weak.lock()) state->endWire(wire);
    });
    renewalTimer = clock->startTimer(remaining / 2, [weak, wire] {
      if (auto state = weak.lock()) {
        platform::spawn(renew(state, wire), "renewing the browser stream's grant");
      }
    });
  }

  static Task<void> renew(std::shared_ptr<State> state, std::shared_ptr<platform::WebSocket> wire) {
    // Remembers which grant this renewal replaces. Fetching a token and signing both suspend, so
    // the times are compared afterwards to notice a grant swapped in the meantime.
    const std::optional<BrowserDeviceGrant> covering = state->currentGrant;
    try {
      std::string token = state->connectToken;
      if (state->tokenForRenewal) {
        Task<std::string> fetching = state->tokenForRenewal();
        token = co_await std::move(fetching);
      }
      Task<BrowserDeviceGrant> signing = state->grantFor("WS", state->streamUri, token, "");
      BrowserDeviceGrant renewed = co_await std::move(signing);
      // Closing, another socket or a grant replaced meanwhile: this renewal is not wanted.
      if (state->closed || state->socket != wire || !state->currentGrant || !covering ||
          state->currentGrant->expiresAt() != covering->expiresAt() ||
          state->currentGrant->issuedAt() != covering->issuedAt()) {
        co_return;
      }
      const BrowserDeviceGrant& current = *state->currentGrant;
      // The new grant must expire strictly later and belong to the same enrollment: if the current
      // one expires at 1000, a renewal that also expires at 1000 is refused and the wire ends.
      if (current.isLive() && renewed.isLive() && renewed.expiresAt() > current.expiresAt() &&
          renewed.enrollment().sameAs(current.enrollment()) && wire->isOpen()) {
        Json headers = Json::object();
        for (const auto& [name, value] : renewed.headers()) headers[name] = value;
        // Stored before sending so that the answer has something to match. If no answer comes, the
        // expiry timer of the old grant is still running and ends the stream.
        state->pendingGrant = std::move(renewed);
        wire->sendText(Json{{"type", "device_auth"}, {"headers", headers}}.dump());
        co_return;
      }
    } catch (...) {
    }
    // Reached when the token or signing failed, or when the renewed grant was not acceptable. The
    // early returns above leave the wire alone.
    if (!state->closed && state->socket == wire) state->endWire(wire);
  }

  // A "device_auth_ok": exactly {"type", "expires"} naming the pending grant's expiry, while
  // that grant is live, makes it current; anything else ends the wire.
  void confirmRenewal(const Json& message, const std::shared_ptr<platform::WebSocket>& wire) {
    // The caller has already found "type", so a size of two leaves room for "expires" and nothing
    // else. It must be a JSON integer; 1000.0 does not match a pending expiry of 1000.
    const bool exact = message.size() == 2 && message.contains("expires") &&
                       message.at("expires").is_number_integer() && pendingGrant &&
                       message.at("expires").get<std::int64_t>() == pendingGrant->expiresAt() &&
                       pendingGrant->isLive();
    if (!exact) {
      endWire(wire);
      return;
    }
    // arm clears pendingGrant before it stores its argument, so it is handed a separate copy.
    BrowserDeviceGrant confirmed = *pendingGrant;
    arm(std::move(confirmed));
  }
};

namespace {

class IoMessageStream final : public OstrelBrowserMessageStream {
 public:
  IoMessageStream(std::shared_ptr<IoOstrelBrowserTransport::State> state,
                  std::shared_ptr<platform::WebSocket> socket)
      : state_(std::move(state)), socket_(std::move(socket)) {}

  Task<std::optional<OstrelBrowserMessage>> next(platform::CancellationToken cancel) override {
    std::shared_ptr<IoOstrelBrowserTransport::State> state = state_;
    std::shared_ptr<platform::WebSocket> socket = socket_;
    while (true) {
      Task<std::optional<platform::WebSocketMessage>> receiving = socket->receive(cancel);
      std::optional<platform::WebSocketMessage> message = co_await std::move(receiving);
      if (!message) {
        // The stream has ended, so its timers have nothing left to guard. A newer socket's lease
        // is left untouched.
        if (state->socket == socket) state->cancelLease();
        co_return std::nullopt;
      }
      // Nothing is read past the grant that covers the stream.
      if (state->socket != socket || !state->currentGrant || !state->currentGrant->isLive()) {
        state->endWire(socket);
        // The message is dropped, and reading goes on until the socket reports its end, so
        // messages still queued are discarded the same way.
        continue;
      }
      if (message->binary) {
        co_return OstrelBrowserMessage(DiroBrowserFramePayload(std::move(message->data)));
      }
      // Longer text is never parsed here and goes to the reader as it is. Confirmations are
      // consumed in this loop and never reach the reader.
      if (characterCount(message->data) <= 8192) {
        const Json parsed = platform::parseJsonOrDiscarded(message->data);
        if (parsed.is_object() && parsed.contains("type") && parsed.at("type") == "device_auth_ok") {
          state->confirmRenewal(parsed, socket);
          continue;
        }
      }
      co_return OstrelBrowserMessage(std::move(message->data));
    }
  }

 private:
  std::shared_ptr<IoOstrelBrowserTransport::State> state_;
  std::shared_ptr<platform::WebSocket> socket_;
};

}  // namespace

void IoOstrelBrowserTransport::attachPlatformMessenger(
    std::optional<engine::MessengerEndpoint> endpoint) {
  platformMessenger() = endpoint;
}

IoOstrelBrowserTransport::IoOstrelBrowserTransport(Options options)
    : state_(std::make_shared<State>()) {
  state_->authorizer = options.deviceAuthorization ? std::move(options.deviceAuthorization)
                                                   : defaultAuthorizer();
  state_->client = options.httpClient ? std::move(options.httpClient) : defaultClient();
  state_->tokenForRenewal = std::move(options.tokenForRenewal);
  state_->clock = options.clock ? options.clock : &platform::systemClock();
}

// Waits for nothing. Coroutines still running hold State themselves and meet the changed flags at
// their next check.
IoOstrelBrowserTransport::~IoOstrelBrowserTransport() {
  state_->closed = true;
  ++state_->generation;
  state_->cancelLease();
  state_->abortHttp();
}

bool IoOstrelBrowserTransport::isClosed() const { return state_->closed; }
bool IoOstrelBrowserTransport::isAborted() const { return state_->aborted; }

Task<Json> IoOstrelBrowserTransport::request(std::string method, std::string uri,
                                             std::string idToken, std::optional<platform::OrderedJson> body) {
  std::shared_ptr<State> state = state_;
  // After close(true) a DELETE may still start, which lets the controller remove its session.
  // After an abort nothing may.
  if (state->aborted || (state->closed && method != "DELETE")) fail("disconnected");
  const int generation = state->generation;
  // Serialized once, so the bytes that are signed are the same bytes that are sent.
  const std::string bytes = body ? body->dump() : std::string();
  Task<BrowserDeviceGrant> signing = state->grantFor(method, uri, idToken, bytes);
  const BrowserDeviceGrant grant = co_await std::move(signing);
  if (state->aborted || state->generation != generation) fail("disconnected");

  // The body's time limit ends the request through its own token; the client's abort ends it
  // through the client.
  auto cancel = std::make_shared<platform::CancellationSource>();
  platform::HttpRequest http;
  http.method = method;
  http.url = uri;
  // The grant was signed for this method and address, so its headers are not carried on to another
  // one.
  http.followRedirects = false;
  http.timeout = kBrowserTransportWait;
  http.cancel = cancel->token();
  state->checkHeaders(generation, grant);
  for (const auto& [name, value] : grant.headers()) http.headers.set(name, value);
  if (body) {
    http.contentType = "application/json; charset=utf-8";
    http.body = bytes;
  }
  std::optional<platform::HttpBodyStream> reply;
  try {
    Task<platform::HttpBodyStream> opening = state->client->open(std::move(http));
    reply.emplace(co_await std::move(opening));
  } catch (const platform::OperationCancelled&) {
    fail("disconnected");
  }
  // The generation is not compared here: a request whose headers are already out may finish after
  // close(true), but not after an abort.
  if (state->aborted) fail("disconnected");

  // Starts once the reply has opened, so reading the body has its own limit apart from the one on
  // opening.
  platform::TimerHandle bodyBound =
      state->clock->startTimer(kBrowserTransportWait, [cancel] { cancel->cancel(); });
  // Points into reply, which lives in this coroutine's frame and must stay in place until the body
  // has been read.
  platform::HttpBodyStream* stream = &*reply;
  BrowserReplyBody rule;
  rule.status = reply->status();
  rule.headers = reply->headers();
  rule.nextChunk = [stream] { return stream->readChunk(); };
  rule.breakTransport = [state] {
    // Read before abortHttp sets the flag; otherwise the answer would be true every time.
    const bool closedMeanwhile = state->aborted;
    state->abortHttp();
    return closedMeanwhile;
  };
  Task<std::string> reading = readBrowserReplyBody(std::move(rule));
  const std::string received = co_await std::move(reading);
  bodyBound.cancel();
  // Checked after the body is read, because the failure is built from the body.
  if (!reply->ok()) throw OstrelBrowserFailure::fromHttp(received);
  co_return decodeBrowserReplyObject(received);
}


Task<std::shared_ptr<OstrelBrowserMessageStream>> IoOstrelBrowserTransport::connect(
    std::string streamUri, std::string idToken) {
  std::shared_ptr<State> state = state_;
  if (state->closed || state->socket) fail("disconnected");
  const int generation = state->generation;
  Task<BrowserDeviceGrant> signing = state->grantFor("WS", streamUri, idToken, "");
  const BrowserDeviceGrant grant = co_await std::move(signing);
  if (state->closed) fail("disconnected");

  platform::WebSocketUpgradeRequest upgrade;
  upgrade.url = "https" + streamUri.substr(streamUri.find(':'));
  // Opening the connection and waiting for the answer's head, each on the transport's clock.
  upgrade.timeout = kBrowserTransportWait;
  upgrade.clock = state->clock;
  upgrade.maxMessageBytes = kBrowserStreamMessageLimit;
  state->checkHeaders(generation, grant);
  for (const auto& [name, value] : grant.headers()) upgrade.headers.set(name, value);
  platform::WebSocketUpgrade result;
  try {
    Task<platform::WebSocketUpgrade> upgrading = state->client->upgradeWebSocket(std::move(upgrade));
    result = co_await std::move(upgrading);
  } catch (const platform::OperationCancelled&) {
    fail("disconnected");
  }

  if (result.socket) {
    auto socket = std::make_shared<platform::WebSocket>(std::move(*result.socket));
    // The upgrade suspended, so everything is checked again. Two connects can overlap; the one
    // that finishes second finds socket set and drops its own.
    if (state->closed || state->generation != generation || state->aborted || state->socket ||
        !grant.isLive()) {
      socket.reset();  // dropping it closes the connection
      fail("disconnected");
    }
    // Must precede arm, whose timers capture this member and whose endWire ignores a wire that is
    // not the current socket.
    state->socket = socket;
    state->streamUri = streamUri;
    state->connectToken = idToken;
    state->arm(grant);
    co_return std::make_shared<IoMessageStream>(state, socket);
  }

  // No socket means the service answered with plain HTTP. Its body is read under the same rules as
  // a request's and always ends in a thrown failure.
  BrowserReplyBody rule;
  rule.status = result.status;
  rule.headers = result.headers;
  rule.nextChunk = refusedUpgradeBody(result.readBody);
  rule.breakTransport = [state] {
    const bool closedMeanwhile = state->aborted;
    state->abortHttp();
    return closedMeanwhile;
  };
  Task<std::string> reading = readBrowserReplyBody(std::move(rule));
  const std::string bytes = co_await std::move(reading);
  throw OstrelBrowserFailure::fromHttp(bytes);
}

void IoOstrelBrowserTransport::send(const platform::OrderedJson& message) {
  State& state = *state_;
  if (!state.socket || !state.socket->isOpen() || !state.currentGrant ||
      !state.currentGrant->isLive()) {
    // An expired grant also ends the stream here, without waiting for the timer, and the message
    // is not sent.
    if (state.socket) state.endWire(state.socket);
    throw StateError("Browser disconnected");
  }
  state.socket->sendText(message.dump());
}


// Not a coroutine: the flags change and the lease goes during the call itself, before the returned
// task is awaited.
Task<void> IoOstrelBrowserTransport::close(bool preserveRequests) {
  State& state = *state_;
  state.closed = true;
  ++state.generation;
  state.cancelLease();
  if (!preserveRequests) state.abortHttp();
  return state.closing.close(state.socket, "closing the browser stream");
}

}  // namespace diro::browser
