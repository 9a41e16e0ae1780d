/*
 * Sends HTTP requests through libsoup sessions and returns either a whole reply or a stream of its
 * body. Both send and open go through startExchange, which has targetFor pick the session, builds
 * the message and waits for the reply head; the body is then read through HttpBodyStream. Sessions
 * are made on first use and keep the settings they were made with, so changing the trust or the
 * user agent drops them. Routes are looked up anew for each request, by the host and port of its
 * URL.
 */
#include <diro/platform/http.h>
#include <diro/platform/tls_trust.h>
#include <diro/platform/unrouted_hosts.h>

#include "http_exchange.h"
#include "http_streamed_body.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace diro::platform {
namespace {

using detail::GErrorHolder;

struct ParsedUrl {
  std::string scheme;  // http or https
  std::string host;
  std::uint16_t port = 0;
};

// Splits an absolute URL; ws(s) is carried as http(s), as the WebSocket handshake is HTTP.
ParsedUrl parseUrl(const std::string& url, bool allowWebSocket) {
  GErrorHolder error;
  // Relative references fail here, as g_uri_parse accepts only absolute URIs.
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, error.out());
  if (!uri) throw HttpError(HttpFailure::invalidUrl, "The address \"" + url + "\" is not a URL.");
  ParsedUrl parsed;
  // The strings belong to uri and may be null, so they are copied before it is released.
  std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  int port = g_uri_get_port(uri);
  g_uri_unref(uri);
  if (allowWebSocket && scheme == "ws") scheme = "http";
  if (allowWebSocket && scheme == "wss") scheme = "https";
  if ((scheme != "http" && scheme != "https") || host.empty()) {
    throw HttpError(HttpFailure::invalidUrl, "The address \"" + url + "\" is not an " +
                                                 (allowWebSocket ? "ws(s) or " : "") +
                                                 "http(s) URL.");
  }
  parsed.scheme = scheme;
  parsed.host = host;
  // GLib reports -1 when the URL names no port. The scheme is already mapped by now, so a wss URL
  // without a port gets 443 and a ws URL gets 80.
  parsed.port = static_cast<std::uint16_t>(port > 0 ? port : (scheme == "https" ? 443 : 80));
  return parsed;
}

// Host "box" and port 8443 give "box:8443". The same form keys the routes and the rerouted
// sessions, so both must be built here.
std::string routeKey(const std::string& host, std::uint16_t port) {
  return host + ":" + std::to_string(port);
}

// Set by a test for every client at once (unrouted_hosts.h).
UnroutedHostWatch& everyClientsWatch() {
  static UnroutedHostWatch watch;
  return watch;
}

// Refuses a host without a route when the client or the process asks for that.
void refuseUnrouted(bool clientRefuses, const ParsedUrl& parsed) {
  const UnroutedHostWatch& watch = everyClientsWatch();
  if (!clientRefuses && !watch) return;
  const std::string key = routeKey(parsed.host, parsed.port);
  // A copy: the watch may set another one.
  if (UnroutedHostWatch heard = watch) heard(key);
  // Thrown even after the watch returned normally: the watch hears of the host but cannot let it
  // through.
  throw HttpError(HttpFailure::notRouted, "The host " + key + " may not be reached.");
}

GObjectRef<SoupMessage> makeMessage(const std::string& method, const std::string& url,
                                    bool webSocket) {
  std::string soupUrl = url;
  // Only the first two letters change, so "wss:" becomes "https:" and "ws:" becomes "http:".
  if (webSocket && soupUrl.rfind("ws", 0) == 0) soupUrl.replace(0, 2, "http");
  SoupMessage* message = soup_message_new(method.c_str(), soupUrl.c_str());
  if (!message) throw HttpError(HttpFailure::invalidUrl, "The address \"" + url + "\" is not a URL.");
  return GObjectRef<SoupMessage>::adopt(message);
}

// Appends instead of replacing, so a field name that occurs twice is sent twice, in the order it
// was added.
void applyHeaders(SoupMessage* message, const HttpHeaders& headers) {
  SoupMessageHeaders* out = soup_message_get_request_headers(message);
  for (const auto& [name, value] : headers.fields()) {
    soup_message_headers_append(out, name.c_str(), value.c_str());
  }
}

}  // namespace

void HttpHeaders::add(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::set(std::string name, std::string value) {
  // Removes each field of that name whatever its case, so one value is left after the add. The
  // name must not be moved before this is done, because the lambda refers to it.
  std::erase_if(fields_, [&name](const auto& field) {
    return strcasecmp(field.first.c_str(), name.c_str()) == 0;
  });
  add(std::move(name), std::move(value));
}

std::optional<std::string> HttpHeaders::get(std::string_view name) const {
  for (const auto& [fieldName, value] : fields_) {
    // The sizes are compared first because strncasecmp looks only at the length asked for:
    // "Content" would otherwise match "Content-Type". With several fields of one name, the first
    // is returned.
    if (fieldName.size() == name.size() &&
        strncasecmp(fieldName.data(), name.data(), name.size()) == 0) {
      return value;
    }
  }
  return std::nullopt;
}

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

HttpRequest HttpRequest::postJson(std::string url, const Json& body) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = body.dump();
  request.contentType = "application/json";
  return request;
}

HttpRequest HttpRequest::postJson(std::string url, const OrderedJson& body) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = body.dump();
  request.contentType = "application/json";
  return request;
}

// The status is not looked at, so an error reply's body is parsed as well.
Json HttpResponse::json(std::string_view what) const { return parseJson(body, what); }

HttpBodyStream::HttpBodyStream(std::shared_ptr<detail::HttpExchange> exchange)
    : exchange_(std::move(exchange)) {}
// A moved-from stream has no exchange left, and status, reason, headers and the reads must not be
// called on it.
HttpBodyStream::HttpBodyStream(HttpBodyStream&&) noexcept = default;
HttpBodyStream& HttpBodyStream::operator=(HttpBodyStream&&) noexcept = default;
HttpBodyStream::~HttpBodyStream() = default;

int HttpBodyStream::status() const { return exchange_->status(); }
const std::string& HttpBodyStream::reason() const { return exchange_->reason(); }
const HttpHeaders& HttpBodyStream::headers() const { return exchange_->headers(); }

Task<std::optional<std::string>> HttpBodyStream::readChunk(std::size_t maxBytes) {
  // A read of zero bytes would bring none, which HttpExchange::read takes for the end of the body.
  if (maxBytes == 0) throw ArgumentError("A chunk must allow at least one byte.");
  // This copy keeps the exchange alive while the read waits, even if the stream object is moved or
  // destroyed meanwhile.
  std::shared_ptr<detail::HttpExchange> exchange = exchange_;
  co_return co_await exchange->read(maxBytes);
}

Task<std::string> HttpBodyStream::readAll(std::size_t maxBytes) {
  std::shared_ptr<detail::HttpExchange> exchange = exchange_;
  std::string body;
  while (true) {
    std::optional<std::string> chunk = co_await exchange->read(64 * 1024);
    if (!chunk) break;
    // Checked before appending, so body never grows past the limit. With a limit of 100000, chunks
    // of 65536 and 40000 bytes make 105536 and throw; a body of exactly 100000 passes.
    if (body.size() + chunk->size() > maxBytes) {
      throw HttpError(HttpFailure::tooLarge,
                      "The reply body is larger than " + std::to_string(maxBytes) + " bytes.");
    }
    body += *chunk;
  }
  co_return body;
}

HttpClient::HttpClient(HttpClientOptions options) : options_(options) {
  if (options_.maxConnectionsPerHost < 1) {
    throw ArgumentError("A client needs at least one connection per host.");
  }
}
HttpClient::~HttpClient() = default;

HttpClient& HttpClient::shared() {
  // Never destroyed: requests may still be finishing while the process exits.
  static HttpClient* client = new HttpClient();
  return *client;
}

void HttpClient::setTlsDatabase(GTlsDatabase* database) {
  // Wrapped, so that its anchors are not read again for each connection.
  tlsDatabase_ = sharedTrust(database);
  dropSessions();
}

// No session needs dropping: the next request looks the route up, and rerouted sessions are keyed
// by their target. A second call for the same host and port replaces the first route.
void HttpClient::rerouteHost(const std::string& host, std::uint16_t port,
                             const std::string& targetHost, std::uint16_t targetPort) {
  routes_[routeKey(host, port)] = Route{targetHost, targetPort};
}

void HttpClient::setRefuseUnroutedHosts(bool refuse) { refuseUnrouted_ = refuse; }

// An empty watch ends the refusal for the whole process, though a client that refuses by itself
// still does.
void refuseUnroutedHostsInEveryClient(UnroutedHostWatch watch) { everyClientsWatch() = std::move(watch); }

// Also ends this client's own refusal of unrouted hosts; the process-wide watch stays as it is.
void HttpClient::clearRoutes() {
  routes_.clear();
  refuseUnrouted_ = false;
  dropSessions();
}

void HttpClient::setUserAgent(std::string userAgent) {
  userAgent_ = std::move(userAgent);
  // The user agent is given to a session when it is made, so the next request needs a new one.
  dropSessions();
}

void HttpClient::abortAll() {
  // The new source is in place before the old one is cancelled, so an upgrade begun by a cancel
  // callback is not tied to the cancelled source.
  std::exchange(abortUpgrades_, std::make_shared<CancellationSource>())->cancel();
  if (defaultSession_) soup_session_abort(defaultSession_.get());
  for (auto& [key, session] : reroutedSessions_) soup_session_abort(session.get());
  dropSessions();
}

void HttpClient::dropSessions() {
  // Requests in flight keep their own reference to their session.
  defaultSession_.reset();
  reroutedSessions_.clear();
}

GObjectRef<SoupSession> HttpClient::makeSession(const Route* route) {
  // Before the session's first connection (not when a client is merely made: that would load
  // the TLS backend at start-up): every connection starts with the backend's default database,
  // and the backend's own would read the system's store again for each one. A session that
  // checks against the system's store has it read on a worker meanwhile, not by its first
  // check on the main loop.
  if (tlsDatabase_) {
    installSharedTrust();
  } else {
    warmSystemTrust();
  }
  // The connectable is fixed when the session is made.
  GObjectRef<GSocketConnectable> target;
  if (route) {
    target = GObjectRef<GSocketConnectable>::adopt(
        g_network_address_new(route->host.c_str(), route->port));
  }
  // The total limit is at least 10 and never below the limit per host: 4 per host gives 10 in
  // total, 16 per host gives 16. Without a route the connectable is null and the session connects
  // to each URL's own host.
  auto* session = static_cast<SoupSession*>(g_object_new(
      SOUP_TYPE_SESSION, "user-agent", userAgent_.c_str(), "max-conns-per-host", options_.maxConnectionsPerHost,
      "max-conns", std::max(options_.maxConnectionsPerHost, 10), "remote-connectable", target.get(), nullptr));
  // A rerouted connection goes straight to its target, never through a proxy.
  if (route || !options_.useProxy) {
    // A simple resolver with no default proxy answers "direct" for every address.
    auto direct = GObjectRef<GProxyResolver>::adopt(g_simple_proxy_resolver_new(nullptr, nullptr));
    soup_session_set_proxy_resolver(session, direct.get());
  }
  if (options_.idleTimeout) {
    // libsoup counts whole seconds and takes 0 for no time-out at all. Rounding up and the minimum
    // of 1 keep short values working: 1500 ms becomes 2 s, and 0 ms becomes 1 s.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(*options_.idleTimeout).count();
    soup_session_set_idle_timeout(session, static_cast<guint>(std::max<long long>(seconds, 1)));
  }
  if (tlsDatabase_) soup_session_set_tls_database(session, tlsDatabase_.get());
  return GObjectRef<SoupSession>::adopt(session);
}

HttpClient::Target HttpClient::targetFor(const std::string& url) {
  ParsedUrl parsed = parseUrl(url, true);
  auto route = routes_.find(routeKey(parsed.host, parsed.port));
  Target target;
  if (route == routes_.end()) {
    // Refused before a session is made, so a refused host costs no set-up and opens no connection.
    refuseUnrouted(refuseUnrouted_, parsed);
    if (!defaultSession_) defaultSession_ = makeSession(nullptr);
    target.session = defaultSession_;
    return target;
  }
  // Keyed by the target and not by the URL's host, so two hosts rerouted to one place share a
  // session.
  const std::string key = routeKey(route->second.host, route->second.port);
  auto& session = reroutedSessions_[key];
  if (!session) session = makeSession(&route->second);
  target.session = session;
  // The certificate must still fit the host in the URL, not the target, so startExchange hands
  // this on to keepServerIdentity.
  target.identityHost = parsed.host;
  target.identityPort = parsed.port;
  return target;
}

// Tells where to connect for an https or wss URL without making a session. It applies the same
// routes and refusal as targetFor.
HttpClient::Endpoint HttpClient::endpointFor(const std::string& url) {
  ParsedUrl parsed = parseUrl(url, true);
  if (parsed.scheme != "https") {
    throw HttpError(HttpFailure::invalidUrl, "The address \"" + url + "\" is not an https URL.");
  }
  // Both host and port pairs start as the URL's own. A route replaces only the connect pair, so
  // the other still names the host that was asked for.
  Endpoint endpoint{parsed.host, parsed.port, parsed.host, parsed.port, !options_.useProxy};
  auto route = routes_.find(routeKey(parsed.host, parsed.port));
  if (route == routes_.end()) {
    refuseUnrouted(refuseUnrouted_, parsed);
    return endpoint;
  }
  endpoint.connectHost = route->second.host;
  endpoint.connectPort = route->second.port;
  // Matches makeSession: a rerouted connection skips the proxy even when the client uses one.
  endpoint.direct = true;
  return endpoint;
}

Task<std::shared_ptr<detail::HttpExchange>> HttpClient::startExchange(HttpRequest request,
                                                                       bool boundWholeExchange) {
  // A request that is already cancelled stops here, before a session is made or a streamed body
  // opened.
  request.cancel.throwIfCancelled();
  Target target = targetFor(request.url);
  GObjectRef<SoupMessage> message = makeMessage(request.method, request.url, false);
  applyHeaders(message.get(), request.headers);
  if (!request.followRedirects) soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
  if (request.range) {
    // Both ends are inclusive, and -1 leaves the end open: first 500 without a last asks for
    // everything from byte 500 on.
    soup_message_headers_set_range(soup_message_get_request_headers(message.get()),
                                   static_cast<goffset>(request.range->first),
                                   request.range->last ? static_cast<goffset>(*request.range->last)
                                                       : -1);
  }
  if (request.streamedBody) {
    if (!request.body.empty()) {
      throw std::invalid_argument("A request has either a body or a streamed body.");
    }
    GObjectRef<GInputStream> body = detail::openStreamedBody(*request.streamedBody);
    // A body of up to gigabytes is worth a round trip: the server may refuse it unseen.
    soup_message_headers_set_expectations(soup_message_get_request_headers(message.get()),
                                          SOUP_EXPECTATION_CONTINUE);
    // The length is passed along, so the stream has to deliver exactly that many bytes.
    soup_message_set_request_body(
        message.get(), request.contentType.empty() ? nullptr : request.contentType.c_str(),
        body.get(), static_cast<gssize>(request.streamedBody->contentLength()));
  } else if (!request.body.empty() || !request.contentType.empty()) {
    // g_bytes_new copies the text and the message takes its own reference, so this one can be
    // released at once. An empty body with a content type comes here too and is sent as an empty
    // body of that type.
    GBytes* body = g_bytes_new(request.body.data(), request.body.size());
    soup_message_set_request_body_from_bytes(
        message.get(), request.contentType.empty() ? nullptr : request.contentType.c_str(), body);
    g_bytes_unref(body);
  }
  // Must come before the start, because the identity is set from an event during the TLS
  // handshake.
  if (target.identityHost) {
    detail::keepServerIdentity(message.get(), *target.identityHost, target.identityPort);
  }
  auto exchange = std::make_shared<detail::HttpExchange>(target.session, message, request.url,
                                                         request.timeout, request.cancel,
                                                         boundWholeExchange);
  // Has to precede start, which watches the connection's events only when this bound is set.
  exchange->boundConnecting(options_.connectTimeout);
  // Returns once the reply head is there. Any status counts as success here, 404 included; only
  // transport failures, time-outs and cancellation throw.
  co_await exchange->start();
  co_return exchange;
}

Task<HttpBodyStream> HttpClient::open(HttpRequest request) {
  // With false the time-out covers each wait by itself: at 30 s, the head may take 30 s and each
  // later read another 30 s.
  Task<std::shared_ptr<detail::HttpExchange>> starting = startExchange(std::move(request), false);
  std::shared_ptr<detail::HttpExchange> exchange = co_await std::move(starting);
  co_return HttpBodyStream(exchange);
}

Task<HttpResponse> HttpClient::send(HttpRequest request) {
  // Read now, because the request is moved away on the next line.
  const std::size_t limit = request.maxBodyBytes;
  // With true one time-out covers head and body together: at 30 s, a head that took 20 s leaves 10
  // s for the body.
  Task<std::shared_ptr<detail::HttpExchange>> starting = startExchange(std::move(request), true);
  HttpBodyStream stream(co_await std::move(starting));
  HttpResponse response;
  response.status = stream.status();
  response.reason = stream.reason();
  response.headers = stream.headers();
  response.body = co_await stream.readAll(limit);
  co_return response;
}

}  // namespace diro::platform
