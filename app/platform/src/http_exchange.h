#pragma once

// One HTTP exchange on a SoupSession: the message, its body stream, and the cancellable that
// the caller's token and the time-outs share.

#include <diro/platform/http.h>

#include <diro/platform/async_result.h>

#include <libsoup/soup.h>

#include <atomic>

namespace diro::platform::detail {

// Throws the error that fits a failed GIO/libsoup call: OperationCancelled when the caller
// cancelled, HttpError otherwise.
[[noreturn]] void throwTransportError(const GError* error, bool timedOut, const std::string& url);

// Connects the message so that a rerouted connection still checks the certificate (and sends
// SNI) for the host of the URL.
void keepServerIdentity(SoupMessage* message, const std::string& host, std::uint16_t port);

// Copies libsoup's header fields.
HttpHeaders copyHeaders(SoupMessageHeaders* headers);

class HttpExchange {
 public:
  HttpExchange(GObjectRef<SoupSession> session, GObjectRef<SoupMessage> message, std::string url,
               Milliseconds timeout, CancellationToken cancel, bool boundWholeExchange);
  ~HttpExchange();
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  // Bounds opening a new connection for this request (none: only the request's time-out).
  void boundConnecting(std::optional<Milliseconds> timeout) { connectTimeout_ = timeout; }
  // Sends the request and waits for the reply head.
  Task<void> start();
  // The next chunk, or nullopt at the end.
  Task<std::optional<std::string>> read(std::size_t maxBytes);

  int status() const { return status_; }
  const std::string& reason() const { return reason_; }
  const HttpHeaders& headers() const { return headers_; }

 private:
  // Arms the time-out for one wait; the returned handle disarms it.
  TimerHandle armTimeout();
  TimerHandle startTimeout(Milliseconds timeout);
  static void onNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream*, gpointer data);

  GObjectRef<SoupSession> session_;
  GObjectRef<SoupMessage> message_;
  GObjectRef<GCancellable> cancellable_;
  GObjectRef<GInputStream> body_;
  std::string url_;
  Milliseconds timeout_;
  // One time-out for the whole exchange (whole replies), or one per wait (streams).
  bool boundWholeExchange_;
  TimerHandle wholeDeadline_;
  CancellationRegistration userCancel_;
  std::shared_ptr<bool> timedOut_ = std::make_shared<bool>(false);
  std::optional<Milliseconds> connectTimeout_;
  TimerHandle connecting_;
  bool finished_ = false;
  // The request waits for "100 Continue" before its body; whether the body went out.
  bool expectsContinue_ = false;
  bool requestBodySent_ = false;
  int status_ = 0;
  std::string reason_;
  HttpHeaders headers_;
};

}  // namespace diro::platform::detail
