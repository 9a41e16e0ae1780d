#pragma once

// SurferClient: Dodure's discovery exchange with the assistant backend (POST
// "/api/v1/ostrel/surfer", protocol "ostrel.surfer.v1"). It asks the local corpus for the
// user's context, sends it with the whole Dodure history and reads back at most 25 proposed
// websites. Every wait is followed by a check of the account and of closing; the exchange is
// bounded by 90 s and its reply by 262,144 bytes. It logs "DIRO_SURFER <event>" lines.

#include <diro/browser/surfer_site.h>
#include <diro/platform/errors.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::browser {

// The history is too large to send (or the backend said so).
class SurferHistoryCapacityFailure : public StateError {
 public:
  SurferHistoryCapacityFailure()
      : StateError(
            "The full Dodure history is too large for this request. Your saved history is "
            "retained.") {}
};

class SurferTimeoutError : public platform::TimeoutError {
 public:
  explicit SurferTimeoutError(platform::Milliseconds limit)
      : platform::TimeoutError("Dodure discovery timed out."), limit_(limit) {}
  platform::Milliseconds limit() const { return limit_; }

 private:
  platform::Milliseconds limit_;
};

// The kind a "DIRO_SURFER ... type=" log line names for a failure ("StateError",
// "TimeoutException", "SurferHistoryCapacityFailure", ...; "Error" for any other).
std::string surferFailureKind(std::exception_ptr error);

inline constexpr platform::Milliseconds kSurferDiscoveryLimit{90000};
inline constexpr std::size_t kSurferReplyLimit = 262144;
inline constexpr std::size_t kSurferRequestLimit = 10000000;

struct SurferClientDependencies {
  // The assistant backend's https origin; the build setting when empty.
  std::string base;
  // A client of its own; a new platform client by default.
  std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
  // The time of request ids and the discovery's limit; the system clock when null.
  platform::Clock* clock = nullptr;
  // Where the "DIRO_SURFER" lines go; the application log by default.
  std::function<void(const std::string&)> log;
};

class SurferClient {
 public:
  // The local corpus's Dodure query: a question in, the worker's reply object out.
  using ContextQuery = std::function<platform::Task<platform::Json>(std::string question)>;
  using AccountProbe = std::function<std::optional<std::string>()>;
  using TokenSource = std::function<platform::Task<std::string>()>;

  // ArgumentError "Dodure requires an HTTPS backend." for a base that is not https with a host
  // and without user information.
  SurferClient(ContextQuery contextQuery, AccountProbe accountProbe, std::string owner,
               TokenSource tokenSource, SurferClientDependencies dependencies = {});
  ~SurferClient();

  // The proposed sites for `entries` (the history in its order).
  platform::Task<std::vector<SurferSiteRef>> discover(std::vector<SurferEntryRef> entries);
  // Ends the client: discoveries still running fail, their requests aborted.
  void close();

  // "Discover useful websites for <topic>." for a history of `entries` entries.
  static std::string question(std::size_t entries);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::browser
