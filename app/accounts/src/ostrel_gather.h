#pragma once

// Starts several steps at once and waits for all of them within a bound: their values in
// order, or the first failure as soon as it happens, or OstrelTimeoutError(`what`) when the
// bound passes first. Steps still running when the wait ends run on to their end and their
// late results are dropped, so whatever they use must stay alive on its own.

#include <diro/accounts/ostrel_errors.h>
#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace diro::accounts::detail {

// Calls `provider` and keeps this copy of it alive until its task ends: a provider that is a
// coroutine lambda reads its captures from the function object while it runs.
template <class R, class... A>
platform::Task<R> heldCall(std::function<platform::Task<R>(A...)> provider, A... arguments) {
  platform::Task<R> running = provider(std::move(arguments)...);
  co_return co_await std::move(running);
}

template <class... T>
struct GatherState {
  std::tuple<std::optional<T>...> values;
  std::exception_ptr error;
  std::size_t remaining = sizeof...(T);
  bool timedOut = false;
  platform::Completer<void> done;
};

template <std::size_t I, class T, class State>
platform::detail::Detached gatherOne(platform::Task<T> step, std::shared_ptr<State> state) {
  try {
    T value = co_await std::move(step);
    std::get<I>(state->values).emplace(std::move(value));
    if (--state->remaining == 0) state->done.tryComplete();
  } catch (...) {
    if (!state->error) state->error = std::current_exception();
    state->done.tryComplete();
  }
}

template <class... T, std::size_t... I>
void startGather(std::shared_ptr<GatherState<T...>> state, std::index_sequence<I...>,
                 platform::Task<T>... steps) {
  (gatherOne<I, T>(std::move(steps), state), ...);
}

template <class... T>
platform::Task<std::tuple<T...>> gatherWithin(platform::Clock& clock, platform::Milliseconds bound,
                                               std::string what, platform::Task<T>... steps) {
  auto state = std::make_shared<GatherState<T...>>();
  platform::TimerHandle timer = clock.startTimer(bound, [state] {
    state->timedOut = true;
    state->done.tryComplete();
  });
  startGather<T...>(state, std::index_sequence_for<T...>{}, std::move(steps)...);
  co_await state->done;
  timer.cancel();
  if (state->error) std::rethrow_exception(state->error);
  if (state->timedOut && state->remaining > 0) throw OstrelTimeoutError(what);
  co_return std::apply([](auto&... value) { return std::tuple<T...>(std::move(*value)...); },
                       state->values);
}

}  // namespace diro::accounts::detail
