#include "websocket_upgrade.h"

#include "prefixed_input_stream.h"

#include <diro/platform/async_result.h>
#include <diro/platform/crypto.h>
#include <diro/platform/timer.h>

#include <libsoup/soup.h>

#include <strings.h>

namespace diro::accounts::detail {
namespace {

using platform::GObjectRef;
using platform::HttpError;
using platform::HttpFailure;
using platform::detail::AsyncResultAwaiter;
using platform::detail::GErrorHolder;

constexpr std::size_t kHeadLimit = 16384;

// One cancellable for every step: the caller's token cancels it, and so does each step's
// time-out, which marks itself so the failure reads as a time-out.
class StepGuard {
 public:
  StepGuard(const platform::CancellationToken& cancel, platform::Milliseconds wait)
      : cancellable_(GObjectRef<GCancellable>::adopt(g_cancellable_new())), wait_(wait) {
    GCancellable* own = cancellable_.get();
    registration_ = cancel.onCancel([own] { g_cancellable_cancel(own); });
  }

  GCancellable* cancellable() const { return cancellable_.get(); }
  platform::TimerHandle bound() {
    GCancellable* own = cancellable_.get();
    std::shared_ptr<bool> timedOut = timedOut_;
    return platform::startMainLoopTimer(wait_, [own, timedOut] {
      *timedOut = true;
      g_cancellable_cancel(own);
    });
  }

  [[noreturn]] void fail(const GError* error, const std::string& url) const {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      if (*timedOut_) throw HttpError(HttpFailure::timedOut, "The upgrade of " + url + " timed out.");
      throw platform::OperationCancelled();
    }
    const std::string detail = std::string(" (") + (error ? error->message : "unknown") + ")";
    if (error && error->domain == G_TLS_ERROR) {
      throw HttpError(HttpFailure::tls, "The host of " + url + " was not trusted" + detail);
    }
    throw HttpError(HttpFailure::connection, "The connection for " + url + " failed" + detail);
  }

 private:
  GObjectRef<GCancellable> cancellable_;
  platform::Milliseconds wait_;
  std::shared_ptr<bool> timedOut_ = std::make_shared<bool>(false);
  platform::CancellationRegistration registration_;
};

void trustOnly(GSocketClient*, GSocketClientEvent event, GSocketConnectable*, GIOStream* connection,
               gpointer trust) {
  if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && G_IS_TLS_CONNECTION(connection)) {
    g_tls_connection_set_database(G_TLS_CONNECTION(connection), static_cast<GTlsDatabase*>(trust));
  }
}

// At most `size` bytes from the connection; empty at the end of the stream.
platform::Task<std::string> readSome(GInputStream* input, std::size_t size, StepGuard& guard,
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
platform::Task<std::optional<std::string>> readRest(GObjectRef<GIOStream> connection,
                                                    std::string body,
                                                    std::optional<std::size_t> contentLength,
                                                    std::size_t limit,
                                                    platform::CancellationToken cancel,
                                                    platform::Milliseconds wait, std::string url) {
  StepGuard guard(cancel, wait);
  platform::TimerHandle bound = guard.bound();
  GInputStream* input = g_io_stream_get_input_stream(connection.get());
  while (!contentLength || body.size() < *contentLength) {
    platform::Task<std::string> reading = readSome(input, 16384, guard, url);
    const std::string chunk = co_await std::move(reading);
    if (chunk.empty()) break;
    body += chunk;
    if (body.size() > limit) co_return std::nullopt;
  }
  if (contentLength && body.size() > *contentLength) body.resize(*contentLength);
  if (body.size() > limit) co_return std::nullopt;
  co_return body;
}

}  // namespace

std::string webSocketAccept(const std::string& key) {
  return platform::base64Encode(
      platform::sha1(platform::asBytes(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11")));
}

platform::Task<UpgradeResult> upgradeToWebSocket(UpgradeRequest request) {
  StepGuard guard(request.cancel, request.wait);
  auto client = GObjectRef<GSocketClient>::adopt(g_socket_client_new());
  g_socket_client_set_enable_proxy(client.get(), FALSE);
  g_socket_client_set_tls(client.get(), TRUE);
  GTlsDatabase* trust = request.trust.get();
  g_signal_connect(client.get(), "event", G_CALLBACK(trustOnly), trust);

  GObjectRef<GIOStream> connection;
  {
    platform::TimerHandle bound = guard.bound();
    GSocketClient* socketClient = client.get();
    GCancellable* cancellable = guard.cancellable();
    const std::string host = request.host;
    const auto port = static_cast<guint16>(request.port);
    AsyncResultAwaiter connecting([socketClient, host, port, cancellable](GAsyncReadyCallback done,
                                                                         gpointer data) {
      g_socket_client_connect_to_host_async(socketClient, host.c_str(), port, cancellable, done,
                                            data);
    });
    GAsyncResult* result = co_await connecting;
    GErrorHolder error;
    GSocketConnection* opened = g_socket_client_connect_to_host_finish(socketClient, result, error.out());
    if (!opened) guard.fail(error.get(), request.url);
    connection = GObjectRef<GIOStream>::adopt(G_IO_STREAM(opened));
  }

  const std::string key = platform::base64Encode(platform::randomBytes(16));
  std::string hostHeader = request.host;
  if (request.port != 443) hostHeader += ":" + std::to_string(request.port);
  const std::string head = "GET " + request.target + " HTTP/1.1\r\nHost: " + hostHeader +
                           "\r\nX-Firebase-Auth: " + request.idToken +
                           "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Key: " +
                           key + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  GInputStream* input = g_io_stream_get_input_stream(connection.get());
  std::string answer;
  std::string after;  // bytes that came behind the head
  {
    platform::TimerHandle bound = guard.bound();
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
      platform::Task<std::string> next = readSome(input, 16384, guard, request.url);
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
  platform::HttpHeaders headers;
  soup_message_headers_foreach(
      parsed,
      [](const char* name, const char* value, gpointer into) {
        static_cast<platform::HttpHeaders*>(into)->add(name, value);
      },
      &headers);
  soup_message_headers_unref(parsed);
  if (!readable) {
    throw HttpError(HttpFailure::protocol, "The answer of " + request.url + " is not HTTP.");
  }

  const std::optional<std::string> upgrade = headers.get("Upgrade");
  if (status == 101 && headers.get("Sec-WebSocket-Accept") == webSocketAccept(key) && upgrade &&
      strcasecmp(upgrade->c_str(), "websocket") == 0) {
    // The first frames may have come with the head: the socket reads them first. The TLS
    // input stream holds its connection only weakly, so the new stream keeps it.
    auto prefixed = GObjectRef<GInputStream>::adopt(newPrefixedInputStream(input, after));
    auto upgraded = GObjectRef<GIOStream>::adopt(g_simple_io_stream_new(
        prefixed.get(), g_io_stream_get_output_stream(connection.get())));
    g_object_set_data_full(G_OBJECT(upgraded.get()), "diro-upgraded-connection",
                           g_object_ref(connection.get()), g_object_unref);
    UpgradeResult accepted;
    accepted.socket.emplace(platform::adoptClientWebSocket(upgraded.get(), request.url));
    co_return accepted;
  }

  UpgradeRefusal refusal;
  refusal.status = static_cast<int>(status);
  refusal.headers = headers;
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
  refusal.readBody = [connection, after, contentLength, cancel = request.cancel,
                      wait = request.wait, url = request.url](std::size_t limit) {
    return readRest(connection, after, contentLength, limit, cancel, wait, url);
  };
  UpgradeResult refused;
  refused.refusal = std::move(refusal);
  co_return refused;
}

}  // namespace diro::accounts::detail
