#pragma once

// "Go on only if still alive": a service owns one ServiceGuard. An operation takes a
// GuardTicket when it starts and checks it after every co_await; the ticket fails once the
// service is disposed, its generation moved on, or the signed-in user changed.
//
//   auto ticket = guard_.ticket();
//   auto reply = co_await client_.send(request);
//   ticket.check();                    // throws GuardLost, or:
//   if (!ticket.holds()) co_return;    // stop quietly

#include <diro/platform/errors.h>

#include <cstdint>
#include <memory>
#include <string>

namespace diro::platform {

enum class GuardLossReason { none, disposed, generationChanged, userChanged };

// Thrown by GuardTicket::check(). A StateError: the work it stops is no longer wanted.
class GuardLost : public StateError {
 public:
  explicit GuardLost(GuardLossReason reason);
  GuardLossReason reason() const { return reason_; }

 private:
  GuardLossReason reason_;
};

class GuardTicket;

class ServiceGuard {
 public:
  explicit ServiceGuard(std::string userId = {});
  ~ServiceGuard();
  ServiceGuard(const ServiceGuard&) = delete;
  ServiceGuard& operator=(const ServiceGuard&) = delete;

  // A ticket for the operation that starts now (current generation and user).
  GuardTicket ticket() const;
  // Ends every outstanding ticket; used when a screen reloads or a request is superseded.
  void nextGeneration();
  // Ends the tickets of the previous user when the signed-in user changes.
  void setUserId(std::string userId);
  // Ends every ticket for good. Idempotent.
  void dispose();

  bool disposed() const;
  const std::string& userId() const;
  std::uint64_t generation() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

class GuardTicket {
 public:
  // True while the service is alive, the generation is the same and the user the same.
  bool holds() const { return lossReason() == GuardLossReason::none; }
  GuardLossReason lossReason() const;
  // Throws GuardLost when the ticket no longer holds.
  void check() const;
  const std::string& userId() const { return userId_; }

 private:
  friend class ServiceGuard;
  GuardTicket(std::weak_ptr<const ServiceGuard::State> state, std::uint64_t generation,
              std::string userId)
      : state_(std::move(state)), generation_(generation), userId_(std::move(userId)) {}
  std::weak_ptr<const ServiceGuard::State> state_;
  std::uint64_t generation_;
  std::string userId_;
};

}  // namespace diro::platform
