#pragma once

// Two waits at the same time: whenBoth starts both tasks at once and resumes when both have
// ended, with both values, or with the first failure once the other has ended too (so neither
// outlives the caller's frame unfinished).
//
//   auto [files, folders] = co_await whenBoth(cloud->files(id), cloud->visibleFolders(false, id));

#include <diro/platform/completer.h>
#include <diro/platform/task.h>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace diro::platform {

namespace detail {

template <class A, class B>
struct BothState {
  std::optional<A> first;
  std::optional<B> second;
  std::exception_ptr error;
  int left = 2;
  Completer<void> done;

  void ended() {
    if (--left == 0) done.tryComplete();
  }
};

template <class T, class State, class Slot>
Detached runOneOfBoth(Task<T> task, std::shared_ptr<State> state, Slot slot) {
  try {
    T value = co_await std::move(task);
    (state.get()->*slot).emplace(std::move(value));
  } catch (...) {
    if (!state->error) state->error = std::current_exception();
  }
  state->ended();
}

}  // namespace detail

template <class A, class B>
Task<std::pair<A, B>> whenBoth(Task<A> first, Task<B> second) {
  using State = detail::BothState<A, B>;
  auto state = std::make_shared<State>();
  detail::runOneOfBoth(std::move(first), state, &State::first);
  detail::runOneOfBoth(std::move(second), state, &State::second);
  Completer<void> done = state->done;
  co_await done;
  if (state->error) std::rethrow_exception(state->error);
  co_return std::pair<A, B>(std::move(*state->first), std::move(*state->second));
}

}  // namespace diro::platform
