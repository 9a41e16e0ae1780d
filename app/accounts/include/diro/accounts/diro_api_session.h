#pragma once

// DiroApiSession: what one running job of a DiroApiEngine uses for its network traffic. When
// the job ends for any reason the session ends: its requests are aborted, received responses
// that nobody read are drained and reads in progress fail, so a cancelled or late job leaves
// nothing running. Every operation on an ended session fails with "API request ended.".

#include <diro/platform/cancellation.h>
#include <diro/platform/http.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {

// A request opened through a session: fill in headers and body, then receive() it.
struct DiroApiRequest {
  platform::HttpRequest http;
};

// A response received through a session, its body not read yet.
class DiroApiResponse {
 public:
  int status() const;
  const platform::HttpHeaders& headers() const;
  bool ok() const { return status() >= 200 && status() <= 299; }

 private:
  friend class DiroApiSession;
  struct Held {
    std::optional<platform::HttpBodyStream> stream;
    int status = 0;
    platform::HttpHeaders headers;
  };
  explicit DiroApiResponse(std::shared_ptr<Held> held) : held_(std::move(held)) {}
  std::shared_ptr<Held> held_;
};

inline constexpr std::size_t kApiPhaseLabelLimit = 8;

class DiroApiSession {
 public:
  DiroApiSession(std::shared_ptr<platform::HttpClient> client, platform::Clock& clock,
                 platform::Milliseconds requestTimeout);
  DiroApiSession(const DiroApiSession&) = delete;
  DiroApiSession& operator=(const DiroApiSession&) = delete;

  // A request with `method` on the lane's client; redirects are never followed.
  DiroApiRequest open(std::string method, std::string uri);
  // Sends the request and waits for the response head.
  platform::Task<DiroApiResponse> receive(DiroApiRequest request);
  // The whole body, at most `maximum` bytes: FormatError "API payload exceeds its byte budget."
  // beyond; ArgumentError naming "maximum" when it is negative.
  platform::Task<std::string> read(DiroApiResponse response, std::int64_t maximum);
  // StateError "API request ended." once the session has ended.
  void check() const;

  // Runs a named step and adds its duration to the label's total. At most eight labels of
  // the job's label form; ArgumentError "Invalid or excessive API phase labels." otherwise.
  template <class T>
  platform::Task<T> phase(std::string label, std::function<platform::Task<T>()> step) {
    check();
    beginPhase(label);
    return runPhase<T>(this, std::move(label), std::move(step));
  }

  bool ended() const { return ended_; }
  const std::map<std::string, platform::Milliseconds>& phaseTotals() const { return totals_; }

  // Called by the engine when the job finishes.
  void end();

 private:
  void beginPhase(const std::string& label);
  void closePhase(const std::string& label);
  [[noreturn]] static void throwEnded();

  template <class T>
  static platform::Task<T> runPhase(DiroApiSession* self, std::string label,
                                    std::function<platform::Task<T>()> step) {
    try {
      platform::Task<T> running = step();
      if constexpr (std::is_void_v<T>) {
        co_await std::move(running);
        self->check();
        self->closePhase(label);
      } else {
        T value = co_await std::move(running);
        self->check();
        self->closePhase(label);
        co_return value;
      }
    } catch (...) {
      // A step that fails on an ended session was already timed when the session ended.
      if (!self->ended_) self->closePhase(label);
      throw;
    }
  }

  std::shared_ptr<platform::HttpClient> client_;
  platform::Clock& clock_;
  platform::Milliseconds requestTimeout_;
  bool ended_ = false;
  platform::CancellationSource requests_;
  std::vector<std::shared_ptr<DiroApiResponse::Held>> held_;
  std::map<std::string, platform::Milliseconds> totals_;
  std::map<std::string, std::chrono::steady_clock::time_point> running_;
};

// The label form of jobs and phases.
bool isDiroApiLabel(const std::string& label);

}  // namespace diro::accounts
