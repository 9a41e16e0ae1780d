#pragma once

// DiroRenderChatClient: the client of the hosted assistant chat service. It sends a persona
// chat message to one of the service's chat endpoints and returns the persona's reply.
// Identical requests still in flight share one network request; every request ends within
// 180 seconds; close() aborts what is open. (The Boost tool and report requests of the service
// are not here yet.)
//
//   DiroRenderChatClient client([&] { return auth.requireIdToken(); });
//   DiroRenderChatResponse answer = co_await client.send(DiroRenderEndpoint::guide, "Hello", id);
//   client.close();

#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace diro::shell {

enum class DiroRenderEndpoint { kaelo, word, god, counselor, guide, zovadozuz, bible, zazev, missionary };

// "/chat/kaelo" ... "/api/v2/missionary".
std::string_view diroRenderEndpointPath(DiroRenderEndpoint endpoint);
// The member name: "kaelo" ... "missionary".
std::string_view diroRenderEndpointName(DiroRenderEndpoint endpoint);

struct DiroRenderChatResponse {
  std::string reply;      // trimmed, never empty
  std::string sessionId;  // the service's, else the one sent
};

// The service answered with a status outside 200..299: the "detail" text it gave, else
// "ZarezeDudo returned HTTP <status>.".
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

// The request's 180 seconds ran out: "Chat request timed out.".
class DiroRenderChatTimeout : public std::runtime_error {
 public:
  DiroRenderChatTimeout() : std::runtime_error("Chat request timed out.") {}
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
    // A plain client when empty.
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

  // Aborts every open request; later sends fail. Idempotent.
  void close();
  bool isClosed() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::shell
