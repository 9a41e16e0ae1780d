#include <diro/platform/http.h>
#include <diro/platform/tls_trust.h>

#include "prefixed_input_stream.h"

#include <diro/platform/async_result.h>
#include <diro/platform/crypto.h>
#include <diro/platform/timer.h>

#include <libsoup/soup.h>

#include <strings.h>

// The WebSocket upgrade (RFC 6455) made by hand on a TLS connection: the answer's status,
// accept key and Upgrade header are checked here, and a refused upgrade's head and body are
// handed back so the caller can read the service's error.

namespace diro::platform {
namespace {

using detail::AsyncResultAwaiter;
using detail::GErrorHolder;

constexpr std::size_t kHeadLimit = 16384;

// One cancellable for every step: the caller's token cancels it, and so does each step's
// time-out, which marks itself so the failure reads as a time-out.
class StepGuard {
 public:
  // `clock` times the steps; the main loop's own timeouts when null.
  StepGuard(const CancellationToken& cancel, Milliseconds wait, Clock* clock)
      : cancellable_(GObjectRef<GCancellable>::adopt(g_cancellable_new())), wait_(wait), clock_(clock) {
    GCancellable* own = cancellable_.get();
    registration_ = cancel.onCancel([own] { g_cancellable_cancel(own); });
  }

  GCancellable* cancellable() const { return cancellable_.get(); }
  TimerHandle bound() {
    // The timer may outlive the guard's step by a moment; it keeps the cancellable alive.
    GObjectRef<GCancellable> own = cancellable_;
    std::shared_ptr<bool> timedOut = timedOut_;
    auto expire = [own, timedOut] {
      *timedOut = true;
      g_cancellable_cancel(own.get());
    };
    return clock_ ? clock_->startTimer(wait_, expire) : startMainLoopTimer(wait_, expire);
  }

  [[noreturn]] void fail(const GError* error, const std::string& url) const {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      if (*timedOut_) throw HttpError(HttpFailure::timedOut, "The upgrade of " + url + " timed out.");
      throw OperationCancelled();
    }
    const std::string detail = std::string(" (") + (error ? error->message : "unknown") + ")";
    if (error && error->domain == G_TLS_ERROR) {
      throw HttpError(HttpFailure::tls, "The host of " + url + " was not trusted" + detail);
    }
    throw HttpError(HttpFailure::connection, "The connection for " + url + " failed" + detail);
  }

 private:
  GObjectRef<GCancellable> cancellable_;
  Milliseconds wait_;
  Clock* clock_;
  std::shared_ptr<bool> timedOut_ = std::make_shared<bool>(false);
  CancellationRegistration registration_;
};

// At most `size` bytes from the connection; empty at the end of the stream.
Task<std::string> readSome(GInputStream* input, std::size_t size, StepGuard& guard,
                                     const std::string& url) {
  GCancellable* cancellable = guard.cancellable();
  AsyncResultAwaiter reading([input, size, cancellable](GAsyncReadyCallback done, gpointer data) {
    g_input_stream_read_bytes_async(input, size, G_PRIORITY_DEFAULT, cancellable, done, data);
  });
  GAsyncResult* result = co_await reading;
  GErrorHolder error;
  GBytes* bytes = g_input_stream_read_bytes_finish(input, result, error.out());
  if (!bytes) guard.fail(error.get(), url);
  gsize length = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &length));
  std::string chunk(data ? data : "", length);
  g_bytes_unref(bytes);
  co_return chunk;
}

// A refused answer's body, `body` being what already came behind the head: Content-Length
// bytes, or up to the end of the stream; nullopt past `limit`.
Task<std::optional<std::string>> readRest(GObjectRef<GIOStream> connection,
                                                    std::string body,
                                                    std::optional<std::size_t> contentLength,
                                                    std::size_t limit,
                                                    CancellationToken cancel,
                                                    Milliseconds wait, Clock* clock, std::string url) {
  StepGuard guard(cancel, wait, clock);
  TimerHandle bound = guard.bound();
  GInputStream* input = g_io_stream_get_input_stream(connection.get());
  while (!contentLength || body.size() < *contentLength) {
    Task<std::string> reading = readSome(input, 16384, guard, url);
    const std::string chunk = co_await std::move(reading);
    if (chunk.empty()) {
      // What came of a body cut short is not the answer the server meant to give.
      if (contentLength) {
        throw HttpError(HttpFailure::connection,
                        "The connection for " + url + " ended before the whole answer came.");
      }
      break;
    }
    body += chunk;
    if (body.size() > limit) co_return std::nullopt;
  }
  if (contentLength && body.size() > *contentLength) body.resize(*contentLength);
  if (body.size() > limit) co_return std::nullopt;
  co_return body;
}


// Connects to the endpoint (directly or through the system's proxy) and does the TLS
// handshake against the identity host, with the client's trust store when it has one.
Task<GObjectRef<GIOStream>> connectTls(const std::string& connectHost, std::uint16_t connectPort,
                                       const std::string& identityHost,
                                       std::uint16_t identityPort, bool direct,
                                       GTlsDatabase* trust, StepGuard& guard,
                                       const std::string& url) {
  auto client = GObjectRef<GSocketClient>::adopt(g_socket_client_new());
  g_socket_client_set_enable_proxy(client.get(), direct ? FALSE : TRUE);
  GObjectRef<GIOStream> plain;
  {
    GSocketClient* socketClient = client.get();
    GCancellable* cancellable = guard.cancellable();
    AsyncResultAwaiter connecting([socketClient, &connectHost, connectPort, cancellable](
                                      GAsyncReadyCallback done, gpointer data) {
      g_socket_client_connect_to_host_async(socketClient, connectHost.c_str(), connectPort,
                                            cancellable, done, data);
    });
    GAsyncResult* result = co_await connecting;
    GErrorHolder error;
    GSocketConnection* opened =
        g_socket_client_connect_to_host_finish(socketClient, result, error.out());
    if (!opened) guard.fail(error.get(), url);
    plain = GObjectRef<GIOStream>::adopt(G_IO_STREAM(opened));
  }
  auto identity = GObjectRef<GSocketConnectable>::adopt(
      g_network_address_new(identityHost.c_str(), identityPort));
  GErrorHolder made;
  GIOStream* tls = g_tls_client_connection_new(plain.get(), identity.get(), made.out());
  if (!tls) guard.fail(made.get(), url);
  auto secured = GObjectRef<GIOStream>::adopt(tls);
  if (trust) g_tls_connection_set_database(G_TLS_CONNECTION(tls), trust);
  GCancellable* cancellable = guard.cancellable();
  AsyncResultAwaiter handshaking([tls, cancellable](GAsyncReadyCallback done, gpointer data) {
    g_tls_connection_handshake_async(G_TLS_CONNECTION(tls), G_PRIORITY_DEFAULT, cancellable, done,
                                     data);
  });
  GAsyncResult* shaken = co_await handshaking;
  GErrorHolder error;
  if (!g_tls_connection_handshake_finish(G_TLS_CONNECTION(tls), shaken, error.out())) {
    guard.fail(error.get(), url);
  }
  co_return secured;
}

// Path and query of an absolute address, as written.
std::string requestTarget(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) throw HttpError(HttpFailure::invalidUrl, "The address \"" + url + "\" is not a URL.");
  std::string target = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  if (target.empty()) target = "/";
  if (const char* query = g_uri_get_query(uri)) target += std::string("?") + query;
  g_uri_unref(uri);
  return target;
}

}  // namespace

std::string webSocketAccept(const std::string& key) {
  return base64Encode(sha1(asBytes(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11")));
}

Task<WebSocketUpgrade> HttpClient::upgradeWebSocket(WebSocketUpgradeRequest request) {
  request.cancel.throwIfCancelled();
  const Endpoint endpoint = endpointFor(request.url);
  const std::string target = requestTarget(request.url);
  std::string socketUrl = request.url;
  if (socketUrl.rfind("https", 0) == 0) socketUrl.replace(0, 5, "wss");
  // Either the caller's token or abortAll() ends every step, the body's reading included.
  CancellationSource cancel;
  auto links = std::make_shared<std::vector<CancellationRegistration>>();
  links->push_back(request.cancel.onCancel([cancel]() mutable { cancel.cancel(); }));
  links->push_back(abortUpgrades_->token().onCancel([cancel]() mutable { cancel.cancel(); }));
  StepGuard guard(cancel.token(), request.timeout, request.clock);
  GObjectRef<GTlsDatabase> trust = tlsDatabase_;
  // What the connection starts with (see makeSession).
  if (trust) {
    installSharedTrust();
  } else {
    warmSystemTrust();
  }

  GObjectRef<GIOStream> connection;
  {
    TimerHandle bound = guard.bound();
    Task<GObjectRef<GIOStream>> connecting =
        connectTls(endpoint.connectHost, endpoint.connectPort, endpoint.identityHost,
                   endpoint.identityPort, endpoint.direct, trust.get(), guard, request.url);
    connection = co_await std::move(connecting);
  }

  const std::string key = base64Encode(randomBytes(16));
  std::string hostHeader = endpoint.identityHost;
  if (endpoint.identityPort != 443) hostHeader += ":" + std::to_string(endpoint.identityPort);
  std::string head = "GET " + target + " HTTP/1.1\r\nHost: " + hostHeader + "\r\n";
  for (const auto& [name, value] : request.headers.fields()) head += name + ": " + value + "\r\n";
  head += "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Key: " + key +
          "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  GInputStream* input = g_io_stream_get_input_stream(connection.get());
  std::string answer;
  std::string after;  // bytes that came behind the head
  {
    TimerHandle bound = guard.bound();
    GOutputStream* output = g_io_stream_get_output_stream(connection.get());
    GCancellable* cancellable = guard.cancellable();
    AsyncResultAwaiter writing([output, &head, cancellable](GAsyncReadyCallback done,
                                                            gpointer data) {
      g_output_stream_write_all_async(output, head.data(), head.size(), G_PRIORITY_DEFAULT,
                                      cancellable, done, data);
    });
    GAsyncResult* written = co_await writing;
    GErrorHolder error;
    if (!g_output_stream_write_all_finish(output, written, nullptr, error.out())) {
      guard.fail(error.get(), request.url);
    }
    // Whole TLS records are read (at most 16 KiB of plain text each), so that no byte after
    // the head stays buffered in the TLS layer; what follows the head is kept apart.
    std::size_t headEnd = std::string::npos;
    while ((headEnd = answer.find("\r\n\r\n")) == std::string::npos) {
      Task<std::string> next = readSome(input, 16384, guard, request.url);
      const std::string chunk = co_await std::move(next);
      if (chunk.empty()) {
        throw HttpError(HttpFailure::connection, "The host of " + request.url + " hung up.");
      }
      answer += chunk;
      if (answer.find("\r\n\r\n") == std::string::npos && answer.size() > kHeadLimit) {
        throw HttpError(HttpFailure::protocol, "The answer of " + request.url + " is too large.");
      }
    }
    after = answer.substr(headEnd + 4);
    answer.resize(headEnd + 4);
  }
  SoupMessageHeaders* parsed = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  guint status = 0;
  const bool readable = soup_headers_parse_response(answer.c_str(), static_cast<int>(answer.size()),
                                                    parsed, nullptr, &status, nullptr);
  HttpHeaders headers;
  soup_message_headers_foreach(
      parsed,
      [](const char* name, const char* value, gpointer into) {
        static_cast<HttpHeaders*>(into)->add(name, value);
      },
      &headers);
  soup_message_headers_unref(parsed);
  if (!readable) {
    throw HttpError(HttpFailure::protocol, "The answer of " + request.url + " is not HTTP.");
  }

  WebSocketUpgrade result;
  result.status = static_cast<int>(status);
  result.headers = headers;
  const std::optional<std::string> upgrade = headers.get("Upgrade");
  if (status == 101 && headers.get("Sec-WebSocket-Accept") == webSocketAccept(key) && upgrade &&
      strcasecmp(upgrade->c_str(), "websocket") == 0) {
    // The first frames may have come with the head: the socket reads them first. The TLS
    // input stream holds its connection only weakly, so the new stream keeps it.
    auto prefixed = GObjectRef<GInputStream>::adopt(detail::newPrefixedInputStream(input, after));
    auto upgraded = GObjectRef<GIOStream>::adopt(g_simple_io_stream_new(
        prefixed.get(), g_io_stream_get_output_stream(connection.get())));
    g_object_set_data_full(G_OBJECT(upgraded.get()), "diro-upgraded-connection",
                           g_object_ref(connection.get()), g_object_unref);
    result.socket.emplace(adoptClientWebSocket(upgraded.get(), socketUrl, request.maxMessageBytes));
    co_return result;
  }

  std::optional<std::size_t> contentLength;
  if (auto length = headers.get("Content-Length")) {
    try {
      contentLength = std::stoull(*length);
    } catch (const std::exception&) {
      contentLength = 0;
    }
  } else if (status == 101) {
    contentLength = 0;  // a refused upgrade that switched anyway has no body to read
  }
  result.readBody = [connection, after, contentLength, links, cancel = cancel.token(),
                     wait = request.timeout, clock = request.clock, url = request.url](std::size_t limit) {
    return readRest(connection, after, contentLength, limit, cancel, wait, clock, url);
  };
  co_return result;
}

}  // namespace diro::platform
