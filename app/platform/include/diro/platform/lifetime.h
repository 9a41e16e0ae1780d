#pragma once

// One lifetime for every wait. A widget or service owns a Lifetime as a member; it ends when
// its owner is destroyed (or at end()). Work started under it
//   - takes a LifetimeTicket when it starts and checks it after every co_await, since the
//     owner may be gone by the time the wait resumes (the ticket lives on the coroutine's
//     frame, so checking it never touches the owner);
//   - hands the ticket's token() to what it waits for (HTTP requests, timers, worker results),
//     so ending the lifetime also cancels those waits on the wire;
//   - is started with spawn(), which treats the two ways a wait ends because its owner is
//     gone (GuardLost, OperationCancelled) as normal stops and logs anything else.
//
//   class ProfilePage : public Gtk::Box {
//     void load() { lifetime_.spawn(fetch(), "Loading the profile"); }
//     Task<void> fetch() {
//       LifetimeTicket ticket = lifetime_.ticket();
//       HttpRequest request = HttpRequest::get(url);
//       request.cancel = ticket.token();
//       HttpResponse reply = co_await http_.send(std::move(request));
//       ticket.check();                 // throws GuardLost once the page is gone
//       name_.set_text(reply.body);
//     }
//     platform::Lifetime lifetime_;     // declared last, so it ends before the members go
//   };
//
// A generation ends the tickets (and cancels the waits) of work that was superseded, such as
// an older load of a screen that reloads; a user id ends the work of the previous account.
// Everything runs on the main loop.

#include <diro/platform/cancellation.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <memory>
#include <string>

namespace diro::platform {

enum class GuardLossReason { none, disposed, generationChanged, userChanged };

// Thrown by LifetimeTicket::check(). A StateError: the work it stops is no longer wanted.
class GuardLost : public StateError {
 public:
  explicit GuardLost(GuardLossReason reason);
  GuardLossReason reason() const { return reason_; }

 private:
  GuardLossReason reason_;
};

class LifetimeTicket;

class Lifetime {
 public:
  explicit Lifetime(std::string userId = {});
  // Ends the lifetime: every ticket fails and every wait given a token is cancelled.
  ~Lifetime();
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  // A ticket for the work that starts now (current generation and user).
  LifetimeTicket ticket() const;
  // The token of the current generation: cancelled by end(), nextGeneration() and a change
  // of user.
  CancellationToken token() const;

  // Starts `task` now under this lifetime. When the lifetime has already ended the task is
  // not started. GuardLost and OperationCancelled end it quietly; any other exception that
  // escapes it is logged with `label`.
  void spawn(Task<void> task, std::string label);

  // Ends the tickets of the work started so far and cancels their waits.
  void nextGeneration();
  // Ends the tickets of the previous user when the signed-in user changes.
  void setUserId(std::string userId);
  // Ends every ticket for good. Idempotent.
  void end();

  bool ended() const;
  const std::string& userId() const;
  std::uint64_t generation() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

class LifetimeTicket {
 public:
  // True while the lifetime has not ended and its generation and user are the same.
  bool holds() const { return lossReason() == GuardLossReason::none; }
  GuardLossReason lossReason() const;
  // Throws GuardLost when the ticket no longer holds.
  void check() const;
  const std::string& userId() const { return userId_; }
  // Cancelled as soon as the ticket stops holding.
  const CancellationToken& token() const { return token_; }

 private:
  friend class Lifetime;
  LifetimeTicket(std::weak_ptr<const Lifetime::State> state, std::uint64_t generation,
                 std::string userId, CancellationToken token)
      : state_(std::move(state)),
        generation_(generation),
        userId_(std::move(userId)),
        token_(std::move(token)) {}
  std::weak_ptr<const Lifetime::State> state_;
  std::uint64_t generation_;
  std::string userId_;
  CancellationToken token_;
};

// True for the exceptions that mean "the owner of this work is gone or moved on".
bool isLifetimeStop(std::exception_ptr error) noexcept;

}  // namespace diro::platform
