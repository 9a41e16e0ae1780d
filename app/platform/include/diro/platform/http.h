#pragma once

// The HTTP client (libsoup 3 on the main loop): whole replies, streamed bodies, byte ranges,
// per-request time-outs and cancellation. Production URLs are used exactly as written; tests
// trust their own CA with setTlsDatabase() and reroute host names to a loopback server with
// rerouteHost().
//
//   HttpClient& client = HttpClient::shared();
//   HttpResponse reply = co_await client.send(HttpRequest::postJson(url, {{"data", payload}}));
//   if (!reply.ok()) ...
//   Json value = reply.json("The store reply");

#include <diro/platform/cancellation.h>
#include <diro/platform/gobject_ref.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <gio/gio.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _SoupSession SoupSession;
typedef struct _SoupMessage SoupMessage;

namespace diro::platform {

// Header fields in order; names compare without regard to case.
class HttpHeaders {
 public:
  void add(std::string name, std::string value);
  // Replaces every field of that name.
  void set(std::string name, std::string value);
  std::optional<std::string> get(std::string_view name) const;
  bool contains(std::string_view name) const { return get(name).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Bytes `first` to `last` (inclusive) of the body; without `last`, to the end.
struct ByteRange {
  std::uint64_t first = 0;
  std::optional<std::uint64_t> last;
};

inline constexpr std::size_t kDefaultHttpBodyLimit = 64u * 1024u * 1024u;

// One piece of a streamed request body: bytes held in memory, or `length` bytes of a file
// from `offset`, read only while the request is sent.
struct HttpBodyPiece {
  std::string bytes;
  std::filesystem::path file;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;

  static HttpBodyPiece text(std::string bytes);
  static HttpBodyPiece fileRange(std::filesystem::path file, std::uint64_t offset,
                                 std::uint64_t length);
  std::uint64_t size() const { return file.empty() ? bytes.size() : length; }
};

// A request body never held whole: its pieces follow a Content-Length declared up front and
// wait for "100 Continue", so a server that refuses after the headers gets no body. Files are
// read off the main loop; one that cannot be opened, or ends before its range, fails it.
struct HttpStreamedBody {
  std::vector<HttpBodyPiece> pieces;

  std::uint64_t contentLength() const;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // When set, sent in place of `body` (which must then be empty).
  std::optional<HttpStreamedBody> streamedBody;
  std::string contentType;
  std::optional<ByteRange> range;
  // The bound on the whole exchange for send(); for open(), on receiving the reply head and
  // then on each chunk read.
  Milliseconds timeout{30000};
  CancellationToken cancel;
  // send() refuses a reply body larger than this.
  std::size_t maxBodyBytes = kDefaultHttpBodyLimit;
  // When false, a redirection (3xx) is not followed but returned as the reply, with its
  // Location header, for clients that must never be sent elsewhere.
  bool followRedirects = true;

  static HttpRequest get(std::string url);
  // A POST with `body` as "application/json".
  static HttpRequest postJson(std::string url, const Json& body);
  static HttpRequest postJson(std::string url, const OrderedJson& body);
};

struct HttpResponse {
  int status = 0;
  std::string reason;
  HttpHeaders headers;
  std::string body;

  bool ok() const { return status >= 200 && status <= 299; }
  // The body as JSON; FormatError naming `what` when it is not.
  Json json(std::string_view what = "The reply") const;
};

enum class HttpFailure {
  timedOut,     // the time-out passed
  connection,   // no connection, or it broke
  tls,          // the server's certificate was not trusted
  invalidUrl,   // not an absolute http(s)/ws(s) URL
  tooLarge,     // the body passed maxBodyBytes
  notRouted,    // a host the client is not allowed to reach (tests)
  protocol,     // anything else the transport reported
};

class HttpError : public std::runtime_error {
 public:
  HttpError(HttpFailure failure, const std::string& message)
      : std::runtime_error(message), failure_(failure) {}
  HttpFailure failure() const { return failure_; }

 private:
  HttpFailure failure_;
};

namespace detail {
class HttpExchange;
}

// A reply whose body is read chunk by chunk. Dropping it before the end abandons the rest.
class HttpBodyStream {
 public:
  explicit HttpBodyStream(std::shared_ptr<detail::HttpExchange> exchange);
  HttpBodyStream(HttpBodyStream&&) noexcept;
  HttpBodyStream& operator=(HttpBodyStream&&) noexcept;
  ~HttpBodyStream();

  int status() const;
  const std::string& reason() const;
  const HttpHeaders& headers() const;
  bool ok() const { return status() >= 200 && status() <= 299; }

  // The next chunk of at most `maxBytes`, or nullopt at the end of the body. A connection
  // that ends before the last chunk of a chunked body, or before its Content-Length, is an
  // HttpError (connection), never the end.
  Task<std::optional<std::string>> readChunk(std::size_t maxBytes = 64 * 1024);
  // The rest of the body; HttpError (tooLarge) past `maxBytes`.
  Task<std::string> readAll(std::size_t maxBytes = kDefaultHttpBodyLimit);

 private:
  std::shared_ptr<detail::HttpExchange> exchange_;
};

struct WebSocketMessage {
  bool binary = false;
  std::string data;
};

namespace detail {
class WebSocketState;
}

// One WebSocket connection. Messages that arrive while nobody is receiving are kept in order.
class WebSocket {
 public:
  explicit WebSocket(std::shared_ptr<detail::WebSocketState> state);
  WebSocket(WebSocket&&) noexcept;
  WebSocket& operator=(WebSocket&&) noexcept;
  ~WebSocket();

  void sendText(std::string_view text);
  void sendBinary(std::string_view bytes);
  // The next message, or nullopt once the connection has closed. One receiver at a time.
  Task<std::optional<WebSocketMessage>> receive(CancellationToken cancel = {});
  // Closes with `code` and waits (at most `timeout`) for the peer's answer.
  Task<void> close(int code = 1000, std::string reason = {}, Milliseconds timeout = Milliseconds(5000));

  bool isOpen() const;
  // The peer's close code once closed (0 when none was given).
  int closeCode() const;
  std::string protocol() const;

 private:
  std::shared_ptr<detail::WebSocketState> state_;
};

// The client end of a WebSocket on `stream`, a connection whose upgrade the caller made
// itself (it checked the server's answer); `url` is the address the upgrade asked for.
// `maxMessageBytes` bounds one incoming message (libsoup's 128 KiB when not given); a larger
// one closes the connection.
WebSocket adoptClientWebSocket(GIOStream* stream, const std::string& url,
                               std::optional<std::size_t> maxMessageBytes = std::nullopt);

struct WebSocketRequest {
  std::string url;  // ws://, wss:// (or http(s):// for the same)
  HttpHeaders headers;
  std::vector<std::string> protocols;
  std::string origin;
  Milliseconds timeout{30000};
  CancellationToken cancel;
};

// A WebSocket upgrade made by hand, for services whose upgrade needs headers of its own and
// whose refusals carry a body worth reading. The GET goes to the address's path and query with
// `headers` first, then "Connection", "Upgrade", a fresh "Sec-WebSocket-Key" of 16 secure
// random bytes and "Sec-WebSocket-Version" 13.
struct WebSocketUpgradeRequest {
  std::string url;  // https:// or wss://
  HttpHeaders headers;
  // The bound on each step: connecting (with TLS), then the answer's head; and on reading a
  // refused answer's body.
  Milliseconds timeout{15000};
  // The clock that times those steps (tests pass a manual one); the main loop's own when null.
  Clock* clock = nullptr;
  CancellationToken cancel;
  // The bound on one incoming message of the accepted socket (libsoup's 128 KiB when not given).
  std::optional<std::size_t> maxMessageBytes;
};

struct WebSocketUpgrade {
  int status = 0;
  HttpHeaders headers;
  // Only for status 101 with the accept key owed for the key sent (RFC 6455) and "Upgrade"
  // equal to "websocket" in any case; the connection then belongs to the socket.
  std::optional<WebSocket> socket;
  // Otherwise: reads the answer's body (Content-Length bytes, or up to the end), at most
  // `limit` bytes (nullopt past it); HttpError (connection) when the connection ends before
  // the Content-Length.
  std::function<Task<std::optional<std::string>>(std::size_t limit)> readBody;

  bool accepted() const { return socket.has_value(); }
};

// The Sec-WebSocket-Accept a server owes for `key` (RFC 6455, section 4.2.2).
std::string webSocketAccept(const std::string& key);

// How a client connects. The defaults suit the shared client.
struct HttpClientOptions {
  // The bound on opening a new connection (resolving, connecting, TLS); a reused connection
  // is not bound by it. Without it, only the request's own time-out applies.
  std::optional<Milliseconds> connectTimeout;
  // A kept-alive connection unused this long is closed; without it, libsoup's default.
  std::optional<Milliseconds> idleTimeout;
  int maxConnectionsPerHost = 8;
  // When false, connections never go through a proxy (a host on the user's own network).
  bool useProxy = true;
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client the application shares.
  static HttpClient& shared();

  // The whole reply; HttpError for transport failures (a reply of any status is returned),
  // OperationCancelled when the request's token is cancelled.
  Task<HttpResponse> send(HttpRequest request);
  // The reply head, with the body left to read.
  Task<HttpBodyStream> open(HttpRequest request);
  Task<WebSocket> connectWebSocket(WebSocketRequest request);
  // The upgrade made by hand (see WebSocketUpgradeRequest): through this client's trust store,
  // reroutes and proxy setting. HttpError (timedOut, connection, tls, protocol, notRouted) or
  // OperationCancelled (the request's token, or abortAll()) when no answer was read.
  Task<WebSocketUpgrade> upgradeWebSocket(WebSocketUpgradeRequest request);

  // The certificate authorities to trust, read once (see tls_trust.h) however many connections
  // are made; null returns to the system's.
  void setTlsDatabase(GTlsDatabase* database);
  // Connections to host:port go to targetHost:targetPort instead, while the URL, the Host
  // header and the certificate check still use `host`. For tests.
  void rerouteHost(const std::string& host, std::uint16_t port, const std::string& targetHost,
                   std::uint16_t targetPort);
  // When true, only rerouted hosts may be reached; any other is refused (notRouted). Tests
  // use it so that nothing but loopback is ever contacted.
  void setRefuseUnroutedHosts(bool refuse);
  // Removes every reroute and the refusal.
  void clearRoutes();
  void setUserAgent(std::string userAgent);
  // Ends every request and WebSocket handshake in flight at once (they fail as cancelled)
  // and drops the open connections. Later requests open new connections.
  void abortAll();

 private:
  struct Route {
    std::string host;
    std::uint16_t port;
  };
  struct Target {
    GObjectRef<SoupSession> session;
    std::optional<std::string> identityHost;
    std::uint16_t identityPort = 0;
  };

  Target targetFor(const std::string& url);
  // Where a hand-made connection for `url` goes and whose certificate it expects.
  struct Endpoint {
    std::string connectHost;
    std::uint16_t connectPort = 0;
    std::string identityHost;
    std::uint16_t identityPort = 0;
    bool direct = false;  // never through a proxy
  };
  Endpoint endpointFor(const std::string& url);
  Task<std::shared_ptr<detail::HttpExchange>> startExchange(HttpRequest request,
                                                            bool boundWholeExchange);
  GObjectRef<SoupSession> makeSession(const Route* route);
  void dropSessions();

  HttpClientOptions options_;
  GObjectRef<GTlsDatabase> tlsDatabase_;
  std::string userAgent_ = "diro";
  std::map<std::string, Route> routes_;  // "host:port" -> where to connect
  bool refuseUnrouted_ = false;
  GObjectRef<SoupSession> defaultSession_;
  std::map<std::string, GObjectRef<SoupSession>> reroutedSessions_;  // "host:port" of target
  // Cancelled (and replaced) by abortAll(): ends hand-made upgrades in flight.
  std::shared_ptr<CancellationSource> abortUpgrades_ = std::make_shared<CancellationSource>();
};

}  // namespace diro::platform
