#pragma once

// DiroRenderChatClient: the client of the hosted assistant chat service. It sends a persona
// chat message to one of the service's chat endpoints and returns the persona's reply, and it
// sends the Boost tools' requests and the three-dimensional reports' phases to the service's
// private tool endpoints. Identical chat requests still in flight share one network request;
// a chat request ends within 180 seconds in all; close() aborts what is open.
//
//   DiroRenderChatClient client([&] { return auth.requireIdToken(); });
//   DiroRenderChatResponse answer = co_await client.send(DiroRenderEndpoint::guide, "Hello", id);
//   std::string plan = co_await client.sendBoost(DiroBoostEndpoint::priority, "My week");
//   client.close();
//
// Every wait is timed on the client's clock: the token and the reply head within what is left
// of the chat budget, the body within the same rest (tools: 90 s for the head and 90 s again
// for the body, reports 900 s). Opening a connection is bounded by 20 s in the HTTP client of
// the default factory (the transport times that step itself).

#include <diro/accounts/boost_endpoint.h>
#include <diro/platform/errors.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace diro::accounts {

enum class DiroRenderEndpoint { kaelo, word, god, counselor, guide, zovadozuz, bible, zazev, missionary };

// "/chat/kaelo" ... "/api/v2/missionary".
std::string_view diroRenderEndpointPath(DiroRenderEndpoint endpoint);
// The member name: "kaelo" ... "missionary".
std::string_view diroRenderEndpointName(DiroRenderEndpoint endpoint);

struct DiroRenderChatResponse {
  std::string reply;      // trimmed, never empty
  std::string sessionId;  // the service's, else the one sent
};

// The service answered with a status outside 200..299: for a chat, the "detail" text it gave,
// else "ZarezeDudo returned HTTP <status>."; for a tool, the detail's text, else "Service
// returned HTTP <status>.".
class DiroRenderChatHttpError : public std::runtime_error {
 public:
  DiroRenderChatHttpError(int status, std::string url, const std::string& message)
      : std::runtime_error(message), status_(status), url_(std::move(url)) {}
  int status() const { return status_; }
  const std::string& url() const { return url_; }

 private:
  int status_;
  std::string url_;
};

// A wait of a request ran out: "Chat request timed out." when a chat's 180 seconds are used up
// or its reply head did not come within them; "Connected service response timed out." for a
// body not complete in time; the wait's own sentence for the token or the connection. Callers
// tell a time-out from other failures by this kind.
class DiroRenderChatTimeout : public platform::TimeoutError {
 public:
  static constexpr const char* kChatTimedOut = "Chat request timed out.";
  explicit DiroRenderChatTimeout(const std::string& message = kChatTimedOut) : platform::TimeoutError(message) {}
};

// The chat service's origin of this build (DIRO_CHAT_SERVICE_ORIGIN); empty when it has none.
const std::string& diroChatServiceOrigin();

class DiroRenderChatClient {
 public:
  using TokenProvider = std::function<platform::Task<std::string>()>;
  struct Dependencies {
    // diroChatServiceOrigin() when empty.
    std::string origin;
    // The system clock when null; it must outlive the client.
    platform::Clock* clock = nullptr;
    // A client that bounds opening a connection by 20 s when empty.
    std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
  };

  DiroRenderChatClient(TokenProvider tokenProvider, Dependencies dependencies);
  explicit DiroRenderChatClient(TokenProvider tokenProvider);
  // Closes the client.
  ~DiroRenderChatClient();
  DiroRenderChatClient(const DiroRenderChatClient&) = delete;
  DiroRenderChatClient& operator=(const DiroRenderChatClient&) = delete;

  // The persona's reply to `message` (trimmed). FormatError "Write a message first.",
  // "Messages are limited to 4000 characters.", "Zazev library context is limited to 6000
  // characters." before anything is sent; FormatError "Sign in to use ZarezeDudo." for a
  // blank token; DiroRenderChatTimeout; FormatError "Connected service response exceeded the
  // safe size limit." (over 1 MiB), "ZarezeDudo returned invalid JSON.", "ZarezeDudo returned
  // no response."; DiroRenderChatHttpError; StateError "The assistant chat service is
  // unavailable." when the build has no origin or the client is closed. `corpusContext` goes
  // only to zazev, only when not empty; bible sends the message alone.
  platform::Task<DiroRenderChatResponse> send(DiroRenderEndpoint endpoint, std::string message,
                                              std::string sessionId, std::string corpusContext = {});

  // A Boost tool's reply (the "response" text, trimmed) to {"user": request} at "/private" and
  // the tool's path. FormatError "Use the report pipeline for this tool." for boost3d and
  // ministry3d and "Write a request first." for a blank request, both before anything is sent;
  // FormatError "Sign in to use this connected service." for a blank token, "Service returned
  // invalid JSON.", "Service returned no response."; DiroRenderChatHttpError; time-outs and
  // the size limit as for send().
  platform::Task<std::string> sendBoost(DiroBoostEndpoint endpoint, std::string request);

  // The report text of one phase: `prompt`, a JSON object of schema "diro.private-three-d.v1"
  // without "provider", sent with "provider" = `provider` trimmed and lower-cased to
  // "/private/boost/three-d". FormatError "A private report request is required." for another
  // form (or the decoder's own for text that is not JSON), "Report destination does not match."
  // when `endpoint` is not ministry3d for "program" "ministry" and boost3d otherwise, "Write a
  // report request first." for a blank "request"; then as sendBoost, with 900 s waits.
  platform::Task<std::string> sendThreeD(DiroBoostEndpoint endpoint, std::string provider,
                                         std::string prompt);

  // Aborts every open request; later sends fail. Idempotent.
  void close();
  bool isClosed() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::accounts
