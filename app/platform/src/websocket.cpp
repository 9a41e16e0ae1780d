/*
 * Wraps a libsoup WebSocket connection so that coroutines can receive from it and close it. Signal
 * handlers queue incoming messages in a shared WebSocketState and resume the one waiting receiver,
 * while a close also resumes those waiting in close(). A socket comes either from a stream handed
 * to adoptClientWebSocket() or from the handshake in connectWebSocket(). Messages already queued
 * are still delivered after the connection has closed; only then does receive() report the end
 * with an empty optional.
 */
#include <diro/platform/http.h>

#include "http_exchange.h"

#include <algorithm>
#include <deque>

namespace diro::platform {
namespace detail {

class WebSocketState {
 public:
  explicit WebSocketState(GObjectRef<SoupWebsocketConnection> connection)
      : connection_(std::move(connection)) {
    // The handlers get a bare `this`, so the object must stay at one address; its users hold it
    // through a shared_ptr.
    handlers_[0] = g_signal_connect(connection_.get(), "message", G_CALLBACK(onMessage), this);
    handlers_[1] = g_signal_connect(connection_.get(), "closed", G_CALLBACK(onClosed), this);
    handlers_[2] = g_signal_connect(connection_.get(), "error", G_CALLBACK(onError), this);
  }

  ~WebSocketState() {
    // Disconnected before the close below, so no signal can reach an object that is being
    // destroyed.
    for (gulong handler : handlers_) g_signal_handler_disconnect(connection_.get(), handler);
    if (soup_websocket_connection_get_state(connection_.get()) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_close(connection_.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
    }
  }

  SoupWebsocketConnection* connection() const { return connection_.get(); }
  bool closed() const {
    return soup_websocket_connection_get_state(connection_.get()) == SOUP_WEBSOCKET_STATE_CLOSED;
  }

  // Waits for a message or the end; resumes the one receiver on the main loop.
  class ReceiveAwaiter {
   public:
    explicit ReceiveAwaiter(WebSocketState& state) : state_(state) {}
    bool await_ready() const { return !state_.queue_.empty() || state_.closed(); }
    void await_suspend(std::coroutine_handle<> awaiting) {
      // Thrown into the second receiver at its co_await; the first keeps its place in receiver_
      // and goes on waiting.
      if (state_.receiver_.waiting()) {
        throw StateError("Only one receive may wait on a WebSocket at a time.");
      }
      state_.receiver_ = suspended_.suspend(awaiting);
    }
    std::optional<WebSocketMessage> await_resume() {
      // An empty queue means the wait ended by a close or a cancellation; receive() tells the two
      // apart by cancelledReceive_.
      if (state_.queue_.empty()) return std::nullopt;
      WebSocketMessage message = std::move(state_.queue_.front());
      state_.queue_.pop_front();
      return message;
    }

   private:
    WebSocketState& state_;
    SuspendedCoroutine suspended_;
  };

  // Stops a waiting receive (the receive then reports cancellation).
  void abandonReceive() {
    // Without a waiting receiver the flag must stay unset, or a later receive could be taken for
    // cancelled.
    if (!receiver_.waiting()) return;
    // Set before wake(), so that the resumed receive finds it.
    cancelledReceive_ = true;
    wake();
  }
  // Clears the flag as it reads it, so one cancellation ends at most one receive.
  bool takeCancelledReceive() { return std::exchange(cancelledReceive_, false); }

  void addCloseWaiter(ResumeLink awaiting) { closeWaiters_.push_back(std::move(awaiting)); }

  void wakeCloseWaiters() {
    // Moved out first, because a resumed waiter may run code that changes the member list during
    // the loop.
    auto waiters = std::move(closeWaiters_);
    closeWaiters_.clear();
    for (const ResumeLink& waiter : waiters) waiter.resume();
  }

 private:
  void wake() {
    // Emptied before the resume, so the resumed coroutine can start its next receive without being
    // refused as a second waiter.
    std::exchange(receiver_, {}).resume();
  }

  static void onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
    auto* self = static_cast<WebSocketState*>(data);
    gsize size = 0;
    // GLib may return null for an empty message, which is why the string below falls back to "".
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
    self->queue_.push_back(WebSocketMessage{type == SOUP_WEBSOCKET_DATA_BINARY,
                                            std::string(bytes ? bytes : "", size)});
    self->wake();
  }

  static void onClosed(SoupWebsocketConnection*, gpointer data) {
    auto* self = static_cast<WebSocketState*>(data);
    // With nothing queued, the receiver wakes to an empty optional, its sign that the connection
    // has ended.
    self->wake();
    self->wakeCloseWaiters();
  }

  // Only logs: waiting coroutines are resumed by onClosed, not from here.
  static void onError(SoupWebsocketConnection*, GError* error, gpointer) {
    g_warning("[DIRO WebSocket] %s", error ? error->message : "unknown error");
  }

  GObjectRef<SoupWebsocketConnection> connection_;
  gulong handlers_[3] = {0, 0, 0};
  // Messages in order of arrival, held until a receive takes them, so none is lost between two
  // receives.
  std::deque<WebSocketMessage> queue_;
  ResumeLink receiver_;
  bool cancelledReceive_ = false;
  std::vector<ResumeLink> closeWaiters_;
};

}  // namespace detail

WebSocket::WebSocket(std::shared_ptr<detail::WebSocketState> state) : state_(std::move(state)) {}
WebSocket::WebSocket(WebSocket&&) noexcept = default;
WebSocket& WebSocket::operator=(WebSocket&&) noexcept = default;
WebSocket::~WebSocket() = default;

void WebSocket::sendText(std::string_view text) {
  // isOpen() is also false while the closing handshake runs and for a moved-from socket, so both
  // throw here.
  if (!isOpen()) throw StateError("The WebSocket is not open.");
  // send_text takes a C string; send_message keeps any embedded zero bytes.
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  soup_websocket_connection_send_message(state_->connection(), SOUP_WEBSOCKET_DATA_TEXT, bytes);
  g_bytes_unref(bytes);
}

void WebSocket::sendBinary(std::string_view data) {
  if (!isOpen()) throw StateError("The WebSocket is not open.");
  soup_websocket_connection_send_binary(state_->connection(), data.data(), data.size());
}

Task<std::optional<WebSocketMessage>> WebSocket::receive(CancellationToken cancel) {
  cancel.throwIfCancelled();
  // A reference of its own keeps the state alive through the suspension, even if the WebSocket is
  // moved or destroyed meanwhile.
  std::shared_ptr<detail::WebSocketState> state = state_;
  std::weak_ptr<detail::WebSocketState> weak = state;
  // The token may be cancelled on another thread, so the work is posted to the main loop. The weak
  // pointer keeps a late cancellation from prolonging the state's life.
  CancellationRegistration registration = cancel.onCancel([weak] {
    postToMainLoop([weak] {
      if (auto alive = weak.lock()) alive->abandonReceive();
    });
  });
  detail::WebSocketState::ReceiveAwaiter awaiter(*state);
  std::optional<WebSocketMessage> message = co_await awaiter;
  registration.reset();
  // A message that was obtained wins over a cancellation. The flag is tested first so that it is
  // cleared in either case.
  if (state->takeCancelledReceive() && !message) throw OperationCancelled();
  co_return message;
}

Task<void> WebSocket::close(int code, std::string reason, Milliseconds timeout) {
  std::shared_ptr<detail::WebSocketState> state = state_;
  if (state->closed()) co_return;
  // If a close is already under way, no second one is sent and the code below just waits for it to
  // finish.
  if (soup_websocket_connection_get_state(state->connection()) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(state->connection(), static_cast<gushort>(code),
                                    reason.empty() ? nullptr : reason.c_str());
  }
  // A peer that never answers the close is cut off after the time-out.
  class Wait {
   public:
    Wait(std::shared_ptr<detail::WebSocketState> state, Milliseconds timeout)
        : state_(std::move(state)), timeout_(timeout) {}
    bool await_ready() const { return state_->closed(); }
    void await_suspend(std::coroutine_handle<> awaiting) {
      // Whichever comes first, the close or the time-out, resumes it; the other finds it gone.
      detail::ResumeLink link = suspended_.suspend(awaiting);
      // The same link goes to the waiter list and the timer. A time-out ends the wait normally,
      // without an exception.
      state_->addCloseWaiter(link);
      timer_ = startMainLoopTimer(timeout_, [link] { link.resume(); });
    }
    void await_resume() { timer_.cancel(); }

   private:
    std::shared_ptr<detail::WebSocketState> state_;
    Milliseconds timeout_;
    TimerHandle timer_;
    detail::SuspendedCoroutine suspended_;
  };
  Wait wait(state, timeout);
  co_await wait;
}

bool WebSocket::isOpen() const {
  return state_ &&
         soup_websocket_connection_get_state(state_->connection()) == SOUP_WEBSOCKET_STATE_OPEN;
}

int WebSocket::closeCode() const {
  // A moved-from socket has no state and reports 0.
  return state_ ? soup_websocket_connection_get_close_code(state_->connection()) : 0;
}

std::string WebSocket::protocol() const {
  // Null when no subprotocol was agreed, which the caller sees as an empty string.
  const char* protocol = state_ ? soup_websocket_connection_get_protocol(state_->connection()) : nullptr;
  return protocol ? protocol : "";
}

// Expects a stream on which the opening handshake is already done, since the connection starts
// directly with WebSocket frames in the client role. No subprotocol is passed on, so protocol() is
// empty for such a socket.
WebSocket adoptClientWebSocket(GIOStream* stream, const std::string& url,
                               std::optional<std::size_t> maxMessageBytes) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) throw HttpError(HttpFailure::invalidUrl, "The address \"" + url + "\" is not a URL.");
  SoupWebsocketConnection* connection = soup_websocket_connection_new(
      stream, uri, SOUP_WEBSOCKET_CONNECTION_CLIENT, nullptr, nullptr, nullptr);
  g_uri_unref(uri);
  // Without a limit from the caller, libsoup's own default stays in force.
  if (maxMessageBytes) {
    soup_websocket_connection_set_max_incoming_payload_size(connection, *maxMessageBytes);
  }
  // Nothing suspends between creating the connection and connecting the signal handlers, so no
  // message can slip past the queue.
  return WebSocket(std::make_shared<detail::WebSocketState>(
      GObjectRef<SoupWebsocketConnection>::adopt(connection)));
}

Task<WebSocket> HttpClient::connectWebSocket(WebSocketRequest request) {
  request.cancel.throwIfCancelled();
  Target target = targetFor(request.url);
  std::string httpUrl = request.url;
  if (httpUrl.rfind("ws", 0) == 0) httpUrl.replace(0, 2, "http");
  SoupMessage* raw = soup_message_new("GET", httpUrl.c_str());
  if (!raw) throw HttpError(HttpFailure::invalidUrl, "The address \"" + request.url + "\" is not a URL.");
  auto message = GObjectRef<SoupMessage>::adopt(raw);
  for (const auto& [name, value] : request.headers.fields()) {
    soup_message_headers_append(soup_message_get_request_headers(raw), name.c_str(), value.c_str());
  }
  if (target.identityHost) {
    detail::keepServerIdentity(raw, *target.identityHost, target.identityPort);
  }

  // A null-terminated array, as libsoup expects. The pointers refer to strings in `request`, which
  // lives in the coroutine frame and so outlasts the suspension.
  std::vector<const char*> protocols;
  for (const auto& protocol : request.protocols) protocols.push_back(protocol.c_str());
  protocols.push_back(nullptr);

  // The caller's token and the deadline both cancel through this one object. It is declared before
  // them, so it is destroyed after them and their bare pointer stays valid.
  auto cancellable = GObjectRef<GCancellable>::adopt(g_cancellable_new());
  GCancellable* own = cancellable.get();
  auto timedOut = std::make_shared<bool>(false);
  CancellationRegistration registration =
      request.cancel.onCancel([own] { g_cancellable_cancel(own); });
  TimerHandle deadline = startMainLoopTimer(request.timeout, [own, timedOut] {
    *timedOut = true;
    g_cancellable_cancel(own);
  });
  SoupSession* session = target.session.get();
  const char* origin = request.origin.empty() ? nullptr : request.origin.c_str();
  detail::AsyncResultAwaiter connecting([&](GAsyncReadyCallback done, gpointer data) {
    soup_session_websocket_connect_async(session, raw, origin,
                                         const_cast<char**>(protocols.data()), G_PRIORITY_DEFAULT,
                                         own, done, data);
  });
  GAsyncResult* result = co_await connecting;
  // The handshake is over, so neither the deadline nor the token may act on it any more.
  deadline.cancel();
  registration.reset();
  detail::GErrorHolder error;
  SoupWebsocketConnection* connection =
      soup_session_websocket_connect_finish(session, result, error.out());
  if (!connection) {
    // The server answered but did not accept the upgrade, which is reported as a protocol error
    // rather than a transport one.
    if (error.matches(SOUP_WEBSOCKET_ERROR, SOUP_WEBSOCKET_ERROR_NOT_WEBSOCKET) ||
        error.matches(SOUP_WEBSOCKET_ERROR, SOUP_WEBSOCKET_ERROR_BAD_HANDSHAKE)) {
      throw HttpError(HttpFailure::protocol, "The server of " + request.url +
                                                 " refused the WebSocket (" + error.message() + ")");
    }
    // A time-out and the caller's cancellation both surface as a cancelled operation; the flag
    // tells them apart.
    detail::throwTransportError(error.get(), *timedOut, request.url);
  }
  co_return WebSocket(std::make_shared<detail::WebSocketState>(
      GObjectRef<SoupWebsocketConnection>::adopt(connection)));
}

}  // namespace diro::platform
