#pragma once

// DiroChatPipeline: the order of a chat pane's turns. Each turn's answer is asked for at once,
// but the turns are stored strictly one after the other, in the order they were sent (the user's
// message, then its answer), and only while the turn still belongs to the pane. A slow or failing
// store never holds up or fails the answer the user sees.
//
//   DiroChatPipeline pipeline;   // one per pane, for its whole life
//   std::optional<std::string> answer = co_await pipeline.request<std::string>({
//       .request = [=] { return askService(text); },
//       .isCurrent = [=] { return ownsTurn(uid, generation); },
//       .persistUser = [=] { return history->send(channel, uid, text); },
//       .persistAnswer = [=](std::string answer) { return history->sendAssistant(channel, uid, answer); },
//       .afterAnswer = [=](std::string answer) { return archive(answer); }});
//   // nullopt: the turn stopped being current; the request's own failure passes on.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace diro::shell {

template <class T>
struct DiroChatTurn {
  // Produces the answer; runs at once, never behind earlier turns' storage.
  std::function<platform::Task<T>()> request;
  // Whether the turn still belongs to the pane; asked before each store and after the answer.
  // A throw counts as no.
  std::function<bool()> isCurrent;
  // Stores the user's message (optional); its failure is swallowed.
  std::function<platform::Task<void>()> persistUser;
  // Stores the answer (optional); its failure is swallowed.
  std::function<platform::Task<void>(T)> persistAnswer;
  // Work outside the ordered storage, started with the answer and not awaited (optional); its
  // failure, at once or later, is swallowed.
  std::function<platform::Task<void>(T)> afterAnswer;
};

class DiroChatPipeline {
 public:
  DiroChatPipeline() { tail_.tryComplete(); }

  // The answer while the turn is still current, nullopt once it is not; the request's failure
  // is rethrown (and nothing more of the turn is stored).
  template <class T>
  platform::Task<std::optional<T>> request(DiroChatTurn<T> turn) {
    platform::Completer<void> previous = tail_;
    platform::Completer<void> stored;
    platform::Completer<std::optional<T>> answer;
    // The new tail is in place before anything can wait: turns chain in the order of the calls.
    tail_ = stored;
    storeInOrder<T>(previous, stored, answer, turn.isCurrent, turn.persistUser, turn.persistAnswer);
    std::function<platform::Task<T>()> ask = turn.request;
    std::function<bool()> isCurrent = turn.isCurrent;
    std::function<platform::Task<void>(T)> after = turn.afterAnswer;
    std::optional<T> value;
    try {
      platform::Task<T> asking = ask();
      value.emplace(co_await std::move(asking));
    } catch (...) {
      answer.tryComplete(std::nullopt);
      throw;
    }
    answer.tryComplete(value);
    if (after) runAside<T>(after, *value);
    if (!stillCurrent(isCurrent)) co_return std::nullopt;
    co_return value;
  }

 private:
  static bool stillCurrent(const std::function<bool()>& isCurrent) {
    try {
      return isCurrent && isCurrent();
    } catch (...) {
      return false;
    }
  }

  template <class T>
  static platform::detail::Detached storeInOrder(platform::Completer<void> previous, platform::Completer<void> stored,
                                                 platform::Completer<std::optional<T>> answer,
                                                 std::function<bool()> isCurrent,
                                                 std::function<platform::Task<void>()> persistUser,
                                                 std::function<platform::Task<void>(T)> persistAnswer) {
    co_await previous;
    if (persistUser && stillCurrent(isCurrent)) {
      try {
        platform::Task<void> storing = persistUser();
        co_await std::move(storing);
      } catch (...) {
      }
    }
    const std::optional<T> value = co_await answer;
    if (value && persistAnswer && stillCurrent(isCurrent)) {
      try {
        platform::Task<void> storing = persistAnswer(*value);
        co_await std::move(storing);
      } catch (...) {
      }
    }
    stored.tryComplete();
  }

  template <class T>
  static platform::detail::Detached runAside(std::function<platform::Task<void>(T)> work, T value) {
    try {
      platform::Task<void> running = work(std::move(value));
      co_await std::move(running);
    } catch (...) {
    }
  }

  platform::Completer<void> tail_;
};

}  // namespace diro::shell
