#include "http_exchange.h"

namespace diro::platform::detail {
namespace {

struct IdentityHolder {
  GObjectRef<GSocketConnectable> identity;
};

void setIdentity(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer data) {
  if (event != G_SOCKET_CLIENT_TLS_HANDSHAKING || !G_IS_TLS_CLIENT_CONNECTION(connection)) return;
  g_tls_client_connection_set_server_identity(G_TLS_CLIENT_CONNECTION(connection),
                                              static_cast<IdentityHolder*>(data)->identity.get());
}

void deleteIdentity(gpointer data, GClosure*) { delete static_cast<IdentityHolder*>(data); }

void collectHeader(const char* name, const char* value, gpointer data) {
  static_cast<HttpHeaders*>(data)->add(name, value);
}

// The decoder of a chunked reply body among the streams libsoup layered over the connection,
// or null when the body is not chunked (or libsoup layers it otherwise).
GInputStream* chunkedBodyDecoder(GInputStream* body) {
  static const GType decoderType = g_type_from_name("SoupBodyInputStream");
  if (decoderType == 0) return nullptr;
  for (GInputStream* stream = body; stream && G_IS_FILTER_INPUT_STREAM(stream);
       stream = g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream))) {
    if (!G_TYPE_CHECK_INSTANCE_TYPE(stream, decoderType)) continue;
    SoupEncoding encoding = SOUP_ENCODING_NONE;
    g_object_get(stream, "encoding", &encoding, nullptr);
    return encoding == SOUP_ENCODING_CHUNKED ? stream : nullptr;
  }
  return nullptr;
}

// libsoup 3.2 (Debian 12's) takes a connection that ends in good order right after a chunk for
// the end of a chunked body, although the last (empty) chunk never came, so the bytes so far
// would pass for the whole body. Its decoder, asked again once the body has ended, answers at
// once when it saw that last chunk, and otherwise goes back to the connection's stream. Held
// busy (and the read cancelled before it starts), that stream fails such a read at once: one
// read tells the two apart without waiting or taking a byte.
bool endedBeforeItsLastChunk(GInputStream* body) {
  GInputStream* decoder = chunkedBodyDecoder(body);
  if (!decoder) return false;
  GInputStream* below = g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(decoder));
  const bool held = below && g_input_stream_set_pending(below, nullptr);
  auto cancelled = GObjectRef<GCancellable>::adopt(g_cancellable_new());
  g_cancellable_cancel(cancelled.get());
  char byte = 0;
  const gssize got = g_input_stream_read(decoder, &byte, 1, cancelled.get(), nullptr);
  if (held) g_input_stream_clear_pending(below);
  return got != 0;
}

}  // namespace

void throwTransportError(const GError* error, bool timedOut, const std::string& url) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    if (timedOut) throw HttpError(HttpFailure::timedOut, "The request to " + url + " timed out.");
    throw OperationCancelled();
  }
  const std::string detail = std::string(" (") + (error ? error->message : "unknown") + ")";
  if (error && error->domain == G_TLS_ERROR) {
    throw HttpError(HttpFailure::tls, "The server of " + url + " was not trusted" + detail);
  }
  if (error && (error->domain == G_IO_ERROR || error->domain == G_RESOLVER_ERROR)) {
    throw HttpError(HttpFailure::connection, "The connection for " + url + " failed" + detail);
  }
  throw HttpError(HttpFailure::protocol, "The request to " + url + " failed" + detail);
}

void keepServerIdentity(SoupMessage* message, const std::string& host, std::uint16_t port) {
  auto* holder = new IdentityHolder{
      GObjectRef<GSocketConnectable>::adopt(g_network_address_new(host.c_str(), port))};
  g_signal_connect_data(message, "network-event", G_CALLBACK(setIdentity), holder, deleteIdentity,
                        static_cast<GConnectFlags>(0));
}

HttpHeaders copyHeaders(SoupMessageHeaders* headers) {
  HttpHeaders copy;
  if (headers) soup_message_headers_foreach(headers, collectHeader, &copy);
  return copy;
}

HttpExchange::HttpExchange(GObjectRef<SoupSession> session, GObjectRef<SoupMessage> message,
                           std::string url, Milliseconds timeout, CancellationToken cancel,
                           bool boundWholeExchange)
    : session_(std::move(session)),
      message_(std::move(message)),
      cancellable_(GObjectRef<GCancellable>::adopt(g_cancellable_new())),
      url_(std::move(url)),
      timeout_(timeout),
      boundWholeExchange_(boundWholeExchange) {
  cancel.throwIfCancelled();
  GCancellable* own = cancellable_.get();
  // g_cancellable_cancel is safe from any thread.
  userCancel_ = cancel.onCancel([own] { g_cancellable_cancel(own); });
}

HttpExchange::~HttpExchange() {
  g_signal_handlers_disconnect_by_data(message_.get(), this);
  userCancel_.reset();
  wholeDeadline_.cancel();
  // An unfinished body is abandoned: cancelling first keeps the stream's close from waiting
  // for the rest of it.
  if (!finished_) g_cancellable_cancel(cancellable_.get());
  // So is a request that waited for "100 Continue" and got its final answer instead: when the
  // reply stream is released, libsoup would wait on the connection for a second reply head
  // until the connection's time-out (a minute), blocking the loop. A cancelled close ends it.
  if (expectsContinue_ && !requestBodySent_ && body_) {
    g_cancellable_cancel(cancellable_.get());
    g_input_stream_close(body_.get(), cancellable_.get(), nullptr);
  }
}

TimerHandle HttpExchange::armTimeout() {
  if (boundWholeExchange_) {
    if (!wholeDeadline_.active() && !*timedOut_) wholeDeadline_ = startTimeout(timeout_);
    return TimerHandle();
  }
  return startTimeout(timeout_);
}

// A new connection's first event starts the connect bound; its completion ends it.
void HttpExchange::onNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream*,
                                  gpointer data) {
  auto* self = static_cast<HttpExchange*>(data);
  if (event == G_SOCKET_CLIENT_RESOLVING && !self->connecting_.active()) {
    self->connecting_ = self->startTimeout(*self->connectTimeout_);
  } else if (event == G_SOCKET_CLIENT_COMPLETE) {
    self->connecting_.cancel();
  }
}

TimerHandle HttpExchange::startTimeout(Milliseconds timeout) {
  std::shared_ptr<bool> timedOut = timedOut_;
  GCancellable* own = cancellable_.get();
  return startMainLoopTimer(timeout, [timedOut, own] {
    *timedOut = true;
    g_cancellable_cancel(own);
  });
}

Task<void> HttpExchange::start() {
  if (g_cancellable_is_cancelled(cancellable_.get())) throw OperationCancelled();
  TimerHandle deadline = armTimeout();
  SoupSession* session = session_.get();
  SoupMessage* message = message_.get();
  GCancellable* cancellable = cancellable_.get();
  // The handler is gone before this exchange is: it is disconnected once the head arrived.
  gulong watch = connectTimeout_ ? g_signal_connect(message, "network-event",
                                                    G_CALLBACK(onNetworkEvent), this)
                                 : 0;
  expectsContinue_ = soup_message_headers_get_expectations(soup_message_get_request_headers(message)) &
                     SOUP_EXPECTATION_CONTINUE;
  if (expectsContinue_) {
    g_signal_connect(message, "wrote-body", G_CALLBACK(+[](SoupMessage*, gpointer data) {
                       static_cast<HttpExchange*>(data)->requestBodySent_ = true;
                     }), this);
  }
  AsyncResultAwaiter sending([session, message, cancellable](GAsyncReadyCallback done,
                                                            gpointer data) {
    soup_session_send_async(session, message, G_PRIORITY_DEFAULT, cancellable, done, data);
  });
  GAsyncResult* result = co_await sending;
  deadline.cancel();
  if (watch) g_signal_handler_disconnect(message, watch);
  connecting_.cancel();
  GErrorHolder error;
  body_ = GObjectRef<GInputStream>::adopt(soup_session_send_finish(session, result, error.out()));
  if (!body_) {
    finished_ = true;
    throwTransportError(error.get(), *timedOut_, url_);
  }
  status_ = static_cast<int>(soup_message_get_status(message));
  const char* reason = soup_message_get_reason_phrase(message);
  reason_ = reason ? reason : "";
  headers_ = copyHeaders(soup_message_get_response_headers(message));
}

Task<std::optional<std::string>> HttpExchange::read(std::size_t maxBytes) {
  if (finished_ || !body_) co_return std::nullopt;
  if (g_cancellable_is_cancelled(cancellable_.get())) {
    finished_ = true;
    if (*timedOut_) throw HttpError(HttpFailure::timedOut, "The request to " + url_ + " timed out.");
    throw OperationCancelled();
  }
  TimerHandle deadline = armTimeout();
  GInputStream* body = body_.get();
  GCancellable* cancellable = cancellable_.get();
  AsyncResultAwaiter reading([body, maxBytes, cancellable](GAsyncReadyCallback done,
                                                          gpointer data) {
    g_input_stream_read_bytes_async(body, maxBytes, G_PRIORITY_DEFAULT, cancellable, done, data);
  });
  GAsyncResult* result = co_await reading;
  deadline.cancel();
  GErrorHolder error;
  GBytes* bytes = g_input_stream_read_bytes_finish(body, result, error.out());
  if (!bytes) {
    finished_ = true;
    throwTransportError(error.get(), *timedOut_, url_);
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string chunk(data ? data : "", size);
  g_bytes_unref(bytes);
  if (size == 0) {
    finished_ = true;
    wholeDeadline_.cancel();
    if (endedBeforeItsLastChunk(body)) {
      throw HttpError(HttpFailure::connection,
                      "The connection for " + url_ + " ended before the whole reply came.");
    }
    co_return std::nullopt;
  }
  co_return chunk;
}

}  // namespace diro::platform::detail
