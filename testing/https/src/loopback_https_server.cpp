#include <diro/testing/loopback_https_server.h>

#include <diro/platform/lifetime.h>
#include <diro/platform/timer.h>

#include <libsoup/soup.h>

#include <glib-unix.h>
#include <poll.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace diro::testing {

using diro::platform::GObjectRef;
using diro::platform::TimerHandle;

namespace {

// The server's end of one routed WebSocket. It holds its own reference to the connection, so the
// object stays usable after the client has closed: the send methods and close() then do nothing.
class RoutedSocket final : public LoopbackWebSocket {
 public:
  explicit RoutedSocket(GObjectRef<SoupWebsocketConnection> connection)
      : connection_(std::move(connection)) {
    // The signal carries a bare `this`, so its id is kept for the destructor to disconnect; a
    // message arriving later would otherwise call into a destroyed object.
    message_ = g_signal_connect(connection_.get(), "message", G_CALLBACK(&RoutedSocket::arrived), this);
    // Frames are cut at 1 MiB by default; a frame image may be larger than the client limit,
    // and the tests send such images on purpose.
    soup_websocket_connection_set_max_incoming_payload_size(connection_.get(), 0);
  }
  ~RoutedSocket() override {
    g_signal_handler_disconnect(connection_.get(), message_);
    if (isOpen()) soup_websocket_connection_close(connection_.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
  }

  void sendText(const std::string& text) override {
    if (!isOpen()) return;
    // The bytes carry their own length, so text with a zero byte inside is not cut short there.
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    soup_websocket_connection_send_message(connection_.get(), SOUP_WEBSOCKET_DATA_TEXT, bytes);
    g_bytes_unref(bytes);
  }
  void sendBinary(const std::string& bytes) override {
    if (isOpen()) soup_websocket_connection_send_binary(connection_.get(), bytes.data(), bytes.size());
  }
  void close(int code) override {
    if (isOpen()) soup_websocket_connection_close(connection_.get(), static_cast<gushort>(code), nullptr);
  }
  void drop() override {
    GIOStream* stream = soup_websocket_connection_get_io_stream(connection_.get());
    if (stream) g_io_stream_close(stream, nullptr, nullptr);
  }
  bool isOpen() const override {
    return soup_websocket_connection_get_state(connection_.get()) == SOUP_WEBSOCKET_STATE_OPEN;
  }
  int clientCloseCode() const override {
    return soup_websocket_connection_get_close_code(connection_.get());
  }
  const std::vector<diro::platform::WebSocketMessage>& received() const override { return received_; }
  void onMessage(std::function<void(const diro::platform::WebSocketMessage&)> handler) override {
    handler_ = std::move(handler);
  }

 private:
  static void arrived(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
    auto* self = static_cast<RoutedSocket*>(data);
    gsize size = 0;
    // For an empty message the data pointer may be null, and std::string must not be built from
    // null, hence the "" below.
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
    self->received_.push_back(diro::platform::WebSocketMessage{
        type == SOUP_WEBSOCKET_DATA_BINARY, std::string(bytes ? bytes : "", size)});
    if (self->handler_) {
      auto handler = self->handler_;  // the handler may replace itself
      handler(self->received_.back());
    }
  }

  GObjectRef<SoupWebsocketConnection> connection_;
  gulong message_ = 0;
  std::vector<diro::platform::WebSocketMessage> received_;
  std::function<void(const diro::platform::WebSocketMessage&)> handler_;
};

}  // namespace

// Holds the libsoup and GLib state, which keeps libsoup's header out of the public one. Callbacks
// are registered with a plain pointer to this object, so it has to stay at one address while the
// server runs. Routes, recorded requests and the count of abandoned ones live in the owner and are
// reached through owner_.
class LoopbackHttpsServer::Impl {
 public:
  explicit Impl(LoopbackHttpsServer& owner) : owner_(owner) {}

  ~Impl() {
    // Replies still being worked out are dropped, and their waits cancelled.
    lifetime_.end();
    while (!unanswered_.empty()) forget(unanswered_.begin()->first);
    // Timer steps and held replies capture `this` and references to messages, so they are let go
    // before the sockets and the server are taken down.
    timers_.clear();
    held_.clear();
    for (auto& socket : webSockets_) {
      g_signal_handlers_disconnect_by_data(socket.get(), this);
      if (soup_websocket_connection_get_state(socket.get()) == SOUP_WEBSOCKET_STATE_OPEN) {
        soup_websocket_connection_close(socket.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
      }
    }
    webSockets_.clear();
    // A test may still share one of these sockets; the object then lives on, and its destructor
    // runs when the last holder lets go.
    routedSockets_.clear();
    // Closing a connection waits for its TLS handshake to end. A client that connected and was
    // then left behind (its side only moves on when this thread runs the main loop) would keep
    // that handshake waiting for ever, so every connection is cut underneath first.
    for (auto& socket : connections_) {
      if (!g_socket_is_closed(socket.get())) g_socket_shutdown(socket.get(), TRUE, TRUE, nullptr);
    }
    connections_.clear();
    if (server_) soup_server_disconnect(server_.get());
  }

  // Port 0 asks the system for a free port, which is read back below. The early handler runs when
  // a request's headers are in, the normal one after its body. Both are registered without a path,
  // which makes them the fallback for paths that have no handler of their own. Throws
  // std::runtime_error when listening fails.
  void start(GTlsCertificate* certificate) {
    server_ = GObjectRef<SoupServer>::adopt(
        soup_server_new("tls-certificate", certificate, nullptr));
    g_signal_connect(server_.get(), "request-started", G_CALLBACK(&Impl::requestStarted), this);
    soup_server_add_early_handler(server_.get(), nullptr, &Impl::handleHeaders, this, nullptr);
    soup_server_add_handler(server_.get(), nullptr, &Impl::handle, this, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server_.get(), 0,
                                  static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_HTTPS |
                                                                       SOUP_SERVER_LISTEN_IPV4_ONLY),
                                  &error)) {
      std::string message = error ? error->message : "unknown";
      g_clear_error(&error);
      throw std::runtime_error("loopback server: " + message);
    }
    GSList* uris = soup_server_get_uris(server_.get());
    if (uris) port_ = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    // The caller owns both the list and the URIs in it.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }

  // libsoup prefers the handler with the more specific path, so requests here go to
  // handleUpgrade() and not to handle(). It runs before the WebSocket handler, which gives a
  // scripted reply the chance to refuse the upgrade.
  void addWebSocketRoute(const std::string& path, WebSocketHandler onOpen) {
    socketRoutes_[path] = std::move(onOpen);
    soup_server_add_handler(server_.get(), path.c_str(), &Impl::handleUpgrade, this, nullptr);
    soup_server_add_websocket_handler(server_.get(), path.c_str(), nullptr, nullptr,
                                      &Impl::acceptRoutedWebSocket, this, nullptr);
  }

  void addWebSocketEcho(const std::string& path) {
    soup_server_add_websocket_handler(server_.get(), path.c_str(), nullptr, nullptr,
                                      &Impl::acceptWebSocket, this, nullptr);
  }

  std::uint16_t port() const { return port_; }

  std::size_t release(const std::string& hold) {
    // The steps leave the map before they run, so a reply that holds again under the same name
    // waits for another release(). The count returned covers waiting chunks as well as whole
    // replies, since both are kept in held_.
    std::vector<std::function<void()>> waiting = std::move(held_[hold]);
    held_.erase(hold);
    for (auto& step : waiting) step();
    return waiting.size();
  }

  void setBodyLimit(std::uint64_t maximum) { bodyLimit_ = maximum; }
  std::uint64_t bodyBytesDiscarded() const { return discarded_; }

  std::size_t heldCount(const std::string& hold) const {
    auto found = held_.find(hold);
    return found == held_.end() ? 0 : found->second.size();
  }

 private:
  // The first request of a connection starts before its handshake, so every accepted socket is
  // seen here, handshaking or not; the ones already closed are let go on the way.
  static void requestStarted(SoupServer*, SoupServerMessage* message, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    GSocket* socket = soup_server_message_get_socket(message);
    if (!socket) return;
    std::erase_if(self->connections_, [](const GObjectRef<GSocket>& known) { return g_socket_is_closed(known.get()); });
    // A connection that is kept alive carries several requests, so its socket may be listed
    // already.
    for (const auto& known : self->connections_) {
      if (known.get() == socket) return;
    }
    self->connections_.push_back(GObjectRef<GSocket>::share(socket));
  }

  // Copies what a test may ask about out of the message, so the record stays valid after libsoup
  // has freed it.
  static RecordedRequest record(SoupServerMessage* message) {
    RecordedRequest request;
    request.method = soup_server_message_get_method(message);
    GUri* uri = soup_server_message_get_uri(message);
    request.path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
    request.query = g_uri_get_query(uri) ? g_uri_get_query(uri) : "";
    soup_message_headers_foreach(
        soup_server_message_get_request_headers(message),
        [](const char* name, const char* value, gpointer data) {
          static_cast<HttpHeaders*>(data)->add(name, value);
        },
        &request.headers);
    request.host = request.headers.get("Host").value_or("");
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    // A request recorded from its headers has no gathered data yet, so its body stays empty.
    if (body && body->data) request.body.assign(body->data, static_cast<std::size_t>(body->length));
    return request;
  }

  Route* findRoute(const std::string& path) {
    auto exact = owner_.routes_.find(path);
    if (exact != owner_.routes_.end()) return &exact->second;
    Route* best = nullptr;
    std::size_t bestLength = 0;
    for (auto& [pattern, handler] : owner_.routes_) {
      if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "/*") == 0) {
        std::string prefix = pattern.substr(0, pattern.size() - 1);
        if (path.rfind(prefix, 0) == 0 && prefix.size() > bestLength) {
          best = &handler;
          bestLength = prefix.size();
        }
      }
    }
    return best;
  }

  // Runs as soon as a request's headers are in. A request that declares a body over the limit
  // is answered now: its route sees it without the body, and whatever of the body arrives
  // before the answer is counted and dropped.
  static void handleHeaders(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                            gpointer data) {
    auto* self = static_cast<Impl*>(data);
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    // Equal to the limit still passes: with a limit of 1000, a declared length of 1000 is read as
    // usual and 1001 is answered here.
    if (!self->bodyLimit_ ||
        soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH ||
        static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers)) <= *self->bodyLimit_) {
      return;
    }
    // Without this, libsoup would gather the whole body in memory while the answer is pending.
    soup_message_body_set_accumulate(soup_server_message_get_request_body(message), FALSE);
    g_signal_connect(message, "got-chunk", G_CALLBACK(&Impl::discard), self);
    // Tells handle() to leave this message alone if it is called once the body is in; the request
    // would otherwise be recorded and answered twice. The value just has to be non-null.
    g_object_set_data(G_OBJECT(message), kAnsweredEarly, self);
    RecordedRequest request = record(message);
    request.bodyUnread = true;
    self->owner_.requests_.push_back(request);
    Route* route = self->findRoute(request.path);
    ScriptedResponse response;
    if (route && route->now) {
      response = route->now(request);
    } else if (route) {
      response = ScriptedResponse::text("Request body too large", 413);
    } else {
      response = ScriptedResponse::text("No route for " + request.path, 404);
    }
    self->respond(message, std::move(response));
  }

  static void discard(SoupServerMessage*, GBytes* chunk, gpointer data) {
    static_cast<Impl*>(data)->discarded_ += g_bytes_get_size(chunk);
  }

  static void handle(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                     gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Answered after its headers already.
    if (g_object_get_data(G_OBJECT(message), kAnsweredEarly)) return;
    RecordedRequest request = record(message);
    self->owner_.requests_.push_back(request);
    Route* route = self->findRoute(request.path);
    if (route && route->later) {
      // Pausing comes first, so that libsoup does not finish the message when this callback
      // returns while the route's task is still working.
      auto held = self->hold(message);
      self->lifetime_.spawn(
          self->respondWhenReady(self->lifetime_.ticket(), held, route->later(std::move(request))),
          "Loopback HTTPS route");
      return;
    }
    ScriptedResponse response;
    if (route) {
      response = route->now(request);
    } else {
      response = ScriptedResponse::text("No route for " + request.path, 404);
    }
    self->respond(message, std::move(response));
  }

  // The parameters are taken by value because they have to live in the coroutine across the wait;
  // references to the caller's variables would dangle by then.
  diro::platform::Task<void> respondWhenReady(diro::platform::LifetimeTicket ticket,
                                              GObjectRef<SoupServerMessage> message,
                                              diro::platform::Task<ScriptedResponse> reply) {
    ScriptedResponse response;
    try {
      response = co_await std::move(reply);
    } catch (const std::exception& error) {
      response = ScriptedResponse::text(std::string("The route failed: ") + error.what(), 502);
    }
    // The wait may outlast the server, so the ticket is checked before schedule() touches `this`.
    ticket.check();
    schedule(message, std::move(response));
  }

  // Keeps the timer's handle in timers_ until teardown, because the step captures `this` and must
  // not outlive it.
  void later(milliseconds delay, std::function<void()> step) {
    timers_.push_back(diro::platform::startMainLoopTimer(delay, std::move(step)));
  }

  static void drop(SoupServerMessage* message) {
    // Shutting the socket down under TLS makes the client see the connection break.
    GSocket* socket = soup_server_message_get_socket(message);
    if (socket) g_socket_shutdown(socket, TRUE, TRUE, nullptr);
  }

  // The way in for answers known at once. An asynchronous route calls hold() and schedule()
  // itself, with its task running in between.
  void respond(SoupServerMessage* message, ScriptedResponse response) {
    schedule(hold(message), std::move(response));
  }

  // Pauses `message` until its answer is delivered, watching whether its client gives up.
  GObjectRef<SoupServerMessage> hold(SoupServerMessage* message) {
    soup_server_message_pause(message);
    // This reference keeps the message alive through holds and delays, even if libsoup is done
    // with it because the client left.
    auto held = GObjectRef<SoupServerMessage>::share(message);
    watchForGivingUp(message, held);
    return held;
  }

  // Delivers the answer of a held message after its delay.
  void schedule(const GObjectRef<SoupServerMessage>& message, ScriptedResponse response) {
    // Shared because the steps below are copied into std::function objects; the body and chunks
    // then exist once for the whole reply.
    auto shared = std::make_shared<ScriptedResponse>(std::move(response));
    // The delay counts from the moment this step runs: a reply with a hold and a delay of 50 ms
    // goes out 50 ms after release(), however long it was held.
    auto send = [this, message, shared] {
      later(shared->delay, [this, message, shared] { deliver(message, shared); });
    };
    if (shared->holdUntil.empty()) {
      send();
    } else {
      held_[shared->holdUntil].push_back(std::move(send));
    }
  }

  // Watches the connection of a request that waits for its answer: the client shutting its
  // side (a cancelled request closes its connection) counts as giving the request up.
  void watchForGivingUp(SoupServerMessage* message, GObjectRef<SoupServerMessage> held) {
    Unanswered entry{std::move(held), nullptr};
    if (GSocket* socket = soup_server_message_get_socket(message)) {
      // POLLRDHUP: the peer's end of the stream, even behind data the server has not read.
      entry.watch = g_unix_fd_source_new(g_socket_get_fd(socket),
                                         static_cast<GIOCondition>(POLLRDHUP | G_IO_HUP | G_IO_ERR));
      // A unix fd source calls its callback with the descriptor, the condition and the data, which
      // is why clientClosed() is cast. The last argument frees the Watched when the source is
      // destroyed, whether the client left or the answer came first.
      g_source_set_callback(entry.watch, reinterpret_cast<GSourceFunc>(&Impl::clientClosed),
                            new Watched{this, message},
                            [](gpointer data) { delete static_cast<Watched*>(data); });
      g_source_attach(entry.watch, nullptr);
    }
    // The entry is made even when there is no socket to watch, because deliver() answers just the
    // messages it finds here.
    unanswered_.emplace(message, std::move(entry));
  }

  static gboolean clientClosed(gint, GIOCondition, gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    // Copied out before forget() destroys the source that owns `watched`, so the counter can be
    // reached without it.
    Impl* self = watched->impl;
    // A held or delayed step for this message stays queued; when it runs, deliver() finds no entry
    // and returns. Until released, it still shows in heldCount().
    if (self->forget(watched->message)) ++self->owner_.closedBeforeAnswer_;
    return G_SOURCE_REMOVE;
  }

  // Stops watching `message`; false when it was not waiting for its answer any more.
  bool forget(SoupServerMessage* message) {
    auto found = unanswered_.find(message);
    if (found == unanswered_.end()) return false;
    if (GSource* watch = found->second.watch) {
      // Destroying the source takes it off the main loop; the unref gives up the reference held
      // since its creation.
      g_source_destroy(watch);
      g_source_unref(watch);
    }
    // This drops the entry's reference to the message; deliver() goes on working through its own.
    unanswered_.erase(found);
    return true;
  }

  void deliver(const GObjectRef<SoupServerMessage>& message,
               const std::shared_ptr<ScriptedResponse>& response) {
    SoupServerMessage* raw = message.get();
    // A request whose client gave up gets no answer.
    if (!forget(raw)) return;
    if (response->dropConnection) {
      drop(raw);
      return;
    }
    soup_server_message_set_status(raw, static_cast<guint>(response->status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(raw);
    for (const auto& [name, value] : response->headers.fields()) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    SoupMessageBody* body = soup_server_message_get_response_body(raw);
    if (response->chunks.empty()) {
      soup_message_body_append(body, SOUP_MEMORY_COPY, response->body.data(),
                               response->body.size());
      // Nothing is written while the message is paused, so status, headers and body have to be in
      // place by now.
      soup_server_message_unpause(raw);
      return;
    }
    // Chunked encoding announces no length, which lets the body grow step by step and lets
    // dropAfterChunks break it off before the closing chunk.
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    sendChunk(message, response, 0);
  }

  // Sends the chunk at `index` and arranges the next call, until `index` equals the number of
  // chunks and the body is ended or the connection cut. With three chunks and a name in
  // holdChunksUntil, the first goes out at once, the second and third wait for one release() each,
  // and the ending follows the third without another.
  void sendChunk(const GObjectRef<SoupServerMessage>& message,
                 const std::shared_ptr<ScriptedResponse>& response, std::size_t index) {
    SoupServerMessage* raw = message.get();
    SoupMessageBody* body = soup_server_message_get_response_body(raw);
    if (index == response->chunks.size()) {
      if (response->dropAfterChunks) {
        drop(raw);
      } else {
        soup_message_body_complete(body);
        soup_server_message_unpause(raw);
      }
      return;
    }
    const std::string& chunk = response->chunks[index];
    soup_message_body_append(body, SOUP_MEMORY_COPY, chunk.data(), chunk.size());
    // libsoup stops again once it has written what the body holds so far, so each appended chunk
    // needs its own unpause.
    soup_server_message_unpause(raw);
    auto next = [this, message, response, index] {
      later(response->chunkDelay, [this, message, response, index] {
        sendChunk(message, response, index + 1);
      });
    };
    if (response->holdChunksUntil.empty() || index + 1 == response->chunks.size()) {
      next();
    } else {
      held_[response->holdChunksUntil].push_back(std::move(next));
    }
  }

  // Runs before the server answers an upgrade: a scripted reply refuses it; without one the
  // upgrade goes on (or the request gets the route-less 404 when it is not an upgrade).
  static void handleUpgrade(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                            gpointer data) {
    auto* self = static_cast<Impl*>(data);
    RecordedRequest request = record(message);
    auto exact = self->owner_.routes_.find(request.path);
    const bool upgrading = request.headers.get("Upgrade").has_value();
    if (exact == self->owner_.routes_.end() || !exact->second.now) {
      // With no status set, libsoup goes on to the WebSocket handshake. The request is not
      // recorded here because acceptRoutedWebSocket() does so; it would be listed twice.
      if (upgrading) return;
      self->owner_.requests_.push_back(request);
      soup_server_message_set_status(message, 404, nullptr);
      return;
    }
    self->owner_.requests_.push_back(request);
    ScriptedResponse response = exact->second.now(request);
    // Setting a status settles the request: the message is not paused, so this reply goes out
    // after the callback returns and no upgrade follows.
    soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : response.headers.fields()) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY,
                             response.body.data(), response.body.size());
  }

  static void acceptRoutedWebSocket(SoupServer*, SoupServerMessage* message, const char* path,
                                    SoupWebsocketConnection* connection, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    RecordedRequest request = record(message);
    self->owner_.requests_.push_back(request);
    auto found = self->socketRoutes_.find(request.path);
    // The connection is lent to this callback, and the reference taken here keeps it open
    // afterwards. Storing the socket in routedSockets_ keeps it alive even when the route's
    // handler does not hold on to it.
    auto socket = std::make_shared<RoutedSocket>(GObjectRef<SoupWebsocketConnection>::share(connection));
    self->routedSockets_.push_back(socket);
    if (found != self->socketRoutes_.end()) found->second(socket, request);
    (void)path;
  }

  static void acceptWebSocket(SoupServer*, SoupServerMessage* message, const char*,
                              SoupWebsocketConnection* connection, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->owner_.requests_.push_back(record(message));
    auto held = GObjectRef<SoupWebsocketConnection>::share(connection);
    // echo() has no use for `self`, but the destructor finds and disconnects the handler by that
    // pointer.
    g_signal_connect(connection, "message", G_CALLBACK(&Impl::echo), self);
    self->webSockets_.push_back(held);
  }

  static void echo(SoupWebsocketConnection* connection, gint type, GBytes* message, gpointer) {
    // A message can still arrive while the connection is closing, when sending is no longer
    // allowed.
    if (soup_websocket_connection_get_state(connection) != SOUP_WEBSOCKET_STATE_OPEN) return;
    soup_websocket_connection_send_message(connection, static_cast<SoupWebsocketDataType>(type),
                                           message);
  }

  LoopbackHttpsServer& owner_;
  GObjectRef<SoupServer> server_;
  std::uint16_t port_ = 0;
  std::vector<TimerHandle> timers_;
  // `watch` is null when the message had no socket; otherwise it is an owned reference that
  // forget() releases.
  struct Unanswered {
    GObjectRef<SoupServerMessage> message;
    GSource* watch;
  };
  // Data for clientClosed(). It owns nothing: `message` serves as the key into unanswered_, whose
  // entry holds the reference.
  struct Watched {
    Impl* impl;
    SoupServerMessage* message;
  };
  // Paused requests waiting for their scripted answer.
  std::map<SoupServerMessage*, Unanswered> unanswered_;
  // Replies that wait for release(), by the name they wait for.
  std::map<std::string, std::vector<std::function<void()>>> held_;
  std::vector<GObjectRef<SoupWebsocketConnection>> webSockets_;
  // Every accepted connection's socket, so that none can hold the server's teardown.
  std::vector<GObjectRef<GSocket>> connections_;
  std::map<std::string, WebSocketHandler> socketRoutes_;
  std::vector<std::shared_ptr<RoutedSocket>> routedSockets_;
  diro::platform::Lifetime lifetime_;
  // Empty means no limit. A limit of 0 is a real one: any declared body of 1 byte or more is then
  // answered from its headers.
  std::optional<std::uint64_t> bodyLimit_;
  std::uint64_t discarded_ = 0;
  static constexpr const char* kAnsweredEarly = "diro-loopback-answered-early";
};

LoopbackHttpsServer::LoopbackHttpsServer(std::vector<std::string> hostNames,
                                         bool certificateIncludesLoopback)
    : authority_(std::move(hostNames), certificateIncludesLoopback),
      impl_(std::make_unique<Impl>(*this)) {
  // Done in the body because port_ is declared after impl_ and its own initializer would overwrite
  // an earlier value. If start() throws, the members already built are destroyed, Impl among them.
  impl_->start(authority_.serverCertificate());
  port_ = impl_->port();
}

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
LoopbackHttpsServer::~LoopbackHttpsServer() = default;

std::string LoopbackHttpsServer::url(const std::string& host, const std::string& path) const {
  // Without a port this means 443, the port that configure() reroutes to the real one.
  return "https://" + host + path;
}

void LoopbackHttpsServer::route(const std::string& path, RouteHandler handler) {
  // Assigning a whole Route clears the other kind of handler, so a path answers at once or
  // asynchronously, whichever was set last.
  routes_[path] = Route{std::move(handler), {}};
}

void LoopbackHttpsServer::routeAsync(const std::string& path, AsyncRouteHandler handler) {
  routes_[path] = Route{{}, std::move(handler)};
}

void LoopbackHttpsServer::route(const std::string& path, ScriptedResponse response) {
  route(path, [response](const RecordedRequest&) { return response; });
}

void LoopbackHttpsServer::webSocketEcho(const std::string& path) { impl_->addWebSocketEcho(path); }

void LoopbackHttpsServer::webSocketRoute(const std::string& path, WebSocketHandler onOpen) {
  impl_->addWebSocketRoute(path, std::move(onOpen));
}

std::size_t LoopbackHttpsServer::release(const std::string& hold) { return impl_->release(hold); }

void LoopbackHttpsServer::setBodyLimit(std::uint64_t maximum) { impl_->setBodyLimit(maximum); }

std::uint64_t LoopbackHttpsServer::bodyBytesDiscarded() const { return impl_->bodyBytesDiscarded(); }

std::size_t LoopbackHttpsServer::heldCount(const std::string& hold) const {
  return impl_->heldCount(hold);
}

std::vector<RecordedRequest> LoopbackHttpsServer::requestsTo(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  for (const auto& request : requests_) {
    if (request.path == path) matching.push_back(request);
  }
  return matching;
}

void LoopbackHttpsServer::configure(diro::platform::HttpClient& client) const {
  client.setTlsDatabase(authority_.database());
  for (const auto& host : authority_.hostNames()) {
    client.rerouteHost(host, 443, "127.0.0.1", port_);
  }
  client.setRefuseUnroutedHosts(true);
}

std::function<std::shared_ptr<diro::platform::HttpClient>()>
LoopbackHttpsServer::httpClientFactory() const {
  // The closure takes its own reference to the database and copies of the names and port, and does
  // not capture `this`, so it does not depend on the server's lifetime.
  auto trusted = diro::platform::GObjectRef<GTlsDatabase>::share(authority_.database());
  std::vector<std::string> hosts = authority_.hostNames();
  const std::uint16_t port = port_;
  return [trusted, hosts, port] {
    auto client = std::make_shared<diro::platform::HttpClient>();
    client->setTlsDatabase(trusted.get());
    for (const auto& host : hosts) client->rerouteHost(host, 443, "127.0.0.1", port);
    client->setRefuseUnroutedHosts(true);
    return client;
  };
}

}  // namespace diro::testing
