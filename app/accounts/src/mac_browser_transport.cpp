#include <diro/accounts/mac_browser_transport.h>

#include "browser_uri.h"
#include "websocket_upgrade.h"

#include <diro/browser/browser_json_body_collector.h>
#include <diro/browser/ostrel_browser_failure.h>
#include <diro/platform/timer.h>

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace diro::accounts {

using browser::DiroBrowserJsonBodyCollector;
using browser::OstrelBrowserFailure;
using platform::Json;
using platform::Task;

namespace {

[[noreturn]] void fail(const char* code) { throw OstrelBrowserFailure::fromCode(code); }

bool printableToken(const std::string& token) {
  return !token.empty() && token.size() <= 16384 &&
         std::all_of(token.begin(), token.end(),
                     [](char c) { return c >= 33 && c <= 126; });
}

// The media type without parameters, in lower case.
std::string mediaType(const platform::HttpHeaders& headers) {
  std::string type = headers.get("Content-Type").value_or("");
  type = type.substr(0, type.find(';'));
  type.erase(0, type.find_first_not_of(" \t"));
  type.erase(type.find_last_not_of(" \t") + 1);
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return type;
}

// A success that says it has no body (204, or a zero length) carries no media type as a rule.
bool emptySuccess(int status, const platform::HttpHeaders& headers) {
  return status >= 200 && status <= 299 &&
         (status == 204 || headers.get("Content-Length") == std::optional<std::string>("0"));
}

// A refused upgrade's body as one chunk, then the end. A body past the limit comes back one
// byte too large, so the collector refuses it like any other.
Task<std::optional<std::string>> wholeBodyOnce(
    std::function<Task<std::optional<std::string>>(std::size_t)> read, std::shared_ptr<bool> taken) {
  if (*taken) co_return std::nullopt;
  *taken = true;
  Task<std::optional<std::string>> rest = read(browser::kBrowserBodyLimit);
  std::optional<std::string> body = co_await std::move(rest);
  if (!body) co_return std::string(browser::kBrowserBodyLimit + 1, '\0');
  co_return body;
}

class MacMessageStream final : public browser::OstrelBrowserMessageStream {
 public:
  explicit MacMessageStream(std::shared_ptr<platform::WebSocket> socket)
      : socket_(std::move(socket)) {}

  Task<std::optional<browser::OstrelBrowserMessage>> next(platform::CancellationToken cancel) override {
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
  bool closed = false;
  bool aborted = false;
  int generation = 0;
  std::optional<platform::Completer<void>> closing;

  void abortHttp() {
    if (aborted) return;
    aborted = true;
    client->abortAll();
    abort.cancel();
  }

  // Stops an operation begun under `started` once the transport moved on.
  void checkCurrent(int started) const {
    if (aborted || generation != started) fail("disconnected");
  }

  void admit(const std::string& uri, const std::string& idToken, bool stream) const {
    const auto target = detail::parseBrowserUri(uri);
    if (!target || target->scheme != (stream ? "wss" : "https") || target->host != origin.host ||
        target->effectivePort() != origin.effectivePort() || target->hasUserInfo ||
        target->hasFragment || !printableToken(idToken)) {
      fail("unauthorized");
    }
  }

  // The body rule: JSON media type, at most 64 KiB, within 15 s. Breaking it force-closes
  // the client for good and fails with "unknown".
  static Task<std::string> readBody(std::shared_ptr<State> state, int status,
                                    platform::HttpHeaders headers,
                                    std::function<Task<std::optional<std::string>>()> nextChunk) {
    if (emptySuccess(status, headers) && mediaType(headers) != "application/json") co_return "";
    if (mediaType(headers) != "application/json") {
      state->abortHttp();
      fail("unknown");
    }
    DiroBrowserJsonBodyCollector collector;
    try {
      while (true) {
        Task<std::optional<std::string>> reading = nextChunk();
        std::optional<std::string> chunk = co_await std::move(reading);
        if (!chunk) break;
        collector.addOwned(std::move(*chunk));
      }
    } catch (...) {
      const bool closedMeanwhile = state->aborted;
      state->abortHttp();
      fail(closedMeanwhile ? "disconnected" : "unknown");
    }
    co_return collector.takeBytes();
  }
};

DiroMacBrowserTransport::DiroMacBrowserTransport(std::string origin,
                                                 DiroBrowserSecurityContext securityContext)
    : state_(std::make_shared<State>()) {
  platform::HttpClientOptions options;
  options.useProxy = false;
  state_->client = std::make_shared<platform::HttpClient>(options);
  state_->client->setTlsDatabase(securityContext.get());
  state_->trust = std::move(securityContext);
  const auto parsed = detail::parseBrowserUri(origin);
  if (!parsed || parsed->scheme != "https" || parsed->host.empty() || parsed->hasUserInfo ||
      !parsed->isBare()) {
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
                                            std::string idToken, std::optional<Json> body) {
  std::shared_ptr<State> state = state_;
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
  state->checkCurrent(generation);

  platform::TimerHandle bodyBound = platform::startMainLoopTimer(kMacBrowserWait, [cancel] {
    cancel->cancel();
  });
  platform::HttpBodyStream* stream = &*reply;
  Task<std::string> reading = State::readBody(state, reply->status(), reply->headers(),
                                              [stream] { return stream->readChunk(); });
  const std::string bytes = co_await std::move(reading);
  bodyBound.cancel();
  if (!reply->ok()) throw OstrelBrowserFailure::fromHttp(bytes);
  if (bytes.empty()) co_return Json::object();
  if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) fail("unknown");
  Json decoded = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!decoded.is_object()) fail("unknown");
  co_return decoded;
}

Task<std::shared_ptr<browser::OstrelBrowserMessageStream>> DiroMacBrowserTransport::connect(
    std::string streamUri, std::string idToken) {
  std::shared_ptr<State> state = state_;
  if (state->closed || state->socket) fail("disconnected");
  state->admit(streamUri, idToken, true);
  const int generation = state->generation;
  state->checkCurrent(generation);

  const auto target = detail::parseBrowserUri(streamUri);
  detail::UpgradeRequest upgrade;
  upgrade.url = "https" + streamUri.substr(3);
  upgrade.host = state->origin.host;
  upgrade.port = state->origin.effectivePort();
  upgrade.target = (target->path.empty() ? "/" : target->path) +
                   (target->query ? "?" + *target->query : "");
  upgrade.idToken = idToken;
  upgrade.trust = state->trust;
  upgrade.cancel = state->abort.token();
  upgrade.wait = kMacBrowserWait;
  detail::UpgradeResult result;
  try {
    Task<detail::UpgradeResult> upgrading = detail::upgradeToWebSocket(std::move(upgrade));
    result = co_await std::move(upgrading);
  } catch (const platform::OperationCancelled&) {
    fail("disconnected");
  }

  if (result.socket) {
    auto socket = std::make_shared<platform::WebSocket>(std::move(*result.socket));
    if (state->closed || state->generation != generation || state->aborted) {
      socket.reset();  // dropping it closes the connection
      fail("disconnected");
    }
    state->socket = socket;
    co_return std::make_shared<MacMessageStream>(socket);
  }

  detail::UpgradeRefusal& refusal = *result.refusal;
  auto taken = std::make_shared<bool>(false);
  Task<std::string> reading =
      State::readBody(state, refusal.status, refusal.headers, [read = refusal.readBody, taken] {
        return wholeBodyOnce(read, taken);
      });
  const std::string bytes = co_await std::move(reading);
  throw OstrelBrowserFailure::fromHttp(bytes);
}

void DiroMacBrowserTransport::send(const Json& message) {
  if (state_->closed || !state_->socket || !state_->socket->isOpen()) {
    throw StateError("Browser disconnected");
  }
  state_->socket->sendText(message.dump());
}

namespace {

platform::Task<void> closeSocket(std::shared_ptr<platform::WebSocket> socket,
                                 platform::Completer<void> closed) {
  try {
    Task<void> closing = socket->close();
    co_await std::move(closing);
  } catch (...) {
  }
  closed.tryComplete();
}

platform::Task<void> awaitClosing(platform::Completer<void> closed) { co_await closed; }

}  // namespace

Task<void> DiroMacBrowserTransport::close(bool preserveRequests) {
  State& state = *state_;
  state.closed = true;
  ++state.generation;
  if (!preserveRequests) state.abortHttp();
  if (!state.closing) {
    state.closing.emplace();
    if (state.socket && state.socket->isOpen()) {
      platform::spawn(closeSocket(state.socket, *state.closing), "closing the Mac browser stream");
    } else {
      state.closing->tryComplete();
    }
  }
  return awaitClosing(*state.closing);
}

}  // namespace diro::accounts
