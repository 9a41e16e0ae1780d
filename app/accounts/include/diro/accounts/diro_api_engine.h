#pragma once

// DiroApiEngine: the shared HTTP job engine. A client runs each exchange with a backend as a
// job: a labelled operation with a deadline on a named lane. A lane runs at most its limit of
// jobs at once and queues the rest in arrival order up to the queue limit; the deadline
// covers the time in the queue and the time running; jobs are cancelled by lane or by label.
// Each running job gets a DiroApiSession, which ends with the job.
//
//   DiroApiEngine engine({.foregroundLimit = 1, .queueLimit = 2});
//   Json reply = co_await engine.execute<Json>("foreground", [&](DiroApiSession& session) {
//     return ask(session, question);
//   }, "dizododav-study", 180s);

#include <diro/accounts/diro_api_session.h>
#include <diro/platform/completer.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace diro::accounts {

inline constexpr const char* kApiForegroundLane = "foreground";
inline constexpr const char* kApiImagesLane = "images";
inline constexpr std::size_t kApiTimingHistory = 64;

// The time-out of a job whose deadline passed: "API deadline exceeded.".
class DiroApiDeadlineExceeded : public std::runtime_error {
 public:
  explicit DiroApiDeadlineExceeded(platform::Milliseconds deadline)
      : std::runtime_error("API deadline exceeded."), deadline_(deadline) {}
  platform::Milliseconds deadline() const { return deadline_; }

 private:
  platform::Milliseconds deadline_;
};

// The timings of one finished job.
struct DiroApiSample {
  platform::Milliseconds total{0};
  // The total when the job never started.
  platform::Milliseconds queue{0};
  // Empty when the job never started.
  std::map<std::string, platform::Milliseconds> phases;
};

namespace detail {
struct ApiEngineState;
struct ApiJob;
}  // namespace detail

class DiroApiEngine {
 public:
  using HttpClientFactory =
      std::function<std::shared_ptr<platform::HttpClient>(const platform::HttpClientOptions&)>;

  struct Dependencies {
    // The system clock when null.
    platform::Clock* clock = nullptr;
    // Makes each lane's client; a plain HttpClient with the given options when empty.
    HttpClientFactory httpClientFactory;
  };
  struct Setup {
    int foregroundLimit = 3;
    int queueLimit = 32;
    Dependencies dependencies;
  };

  // ArgumentError "API engine bounds must be positive." for a foreground limit below 1 or a
  // negative queue limit.
  explicit DiroApiEngine(Setup setup);
  // The defaults of Setup.
  DiroApiEngine();
  // Closes the engine.
  ~DiroApiEngine();
  DiroApiEngine(const DiroApiEngine&) = delete;
  DiroApiEngine& operator=(const DiroApiEngine&) = delete;

  // Runs `body` as a job; its value, or the job's error. Every failure, the checks of the
  // arguments included, arrives through the task.
  template <class T>
  platform::Task<T> execute(std::string lane, std::function<platform::Task<T>(DiroApiSession&)> body,
                            std::string label, platform::Milliseconds deadline) {
    auto slot = std::make_shared<std::optional<Stored<T>>>();
    std::function<platform::Task<void>(DiroApiSession&)> run =
        [body = std::move(body), slot](DiroApiSession& session) {
          return runBody<T>(body, slot, session);
        };
    std::shared_ptr<detail::ApiJob> job = admit(lane, label, deadline, std::move(run));
    platform::Completer<void> done = completion(job);
    co_await done;
    rethrowFailure(job);
    if constexpr (!std::is_void_v<T>) co_return std::move(**slot);
  }

  // Fails every waiting and running job of the lane with "API request cancelled.";
  // ArgumentError naming "lane" for an unknown lane.
  void cancelLane(const std::string& lane);
  // The same for the "foreground" jobs carrying `label`.
  void cancelRoute(const std::string& label);
  // Cancels every job, refuses new ones and drops the lanes' connections. Idempotent.
  void close();

  bool isClosed() const;
  // The samples of the last 64 finished jobs, oldest first.
  const std::deque<DiroApiSample>& timingHistory() const;

 private:
  template <class T>
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  template <class T>
  static platform::Task<void> runBody(std::function<platform::Task<T>(DiroApiSession&)> body,
                                      std::shared_ptr<std::optional<Stored<T>>> slot,
                                      DiroApiSession& session) {
    platform::Task<T> running = body(session);
    if constexpr (std::is_void_v<T>) {
      co_await std::move(running);
    } else {
      T value = co_await std::move(running);
      slot->emplace(std::move(value));
    }
  }

  std::shared_ptr<detail::ApiJob> admit(const std::string& lane, const std::string& label,
                                        platform::Milliseconds deadline,
                                        std::function<platform::Task<void>(DiroApiSession&)> run);
  static platform::Completer<void> completion(const std::shared_ptr<detail::ApiJob>& job);
  static void rethrowFailure(const std::shared_ptr<detail::ApiJob>& job);

  std::shared_ptr<detail::ApiEngineState> state_;
};

}  // namespace diro::accounts
