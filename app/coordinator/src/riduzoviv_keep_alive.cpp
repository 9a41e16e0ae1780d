/*
 * Keeps the device from sleeping for as long as a child process runs. acquireRiduzovivKeepAlive
 * starts the child, waits for its ready line within a time limit and returns a function that stops
 * it. watchExit follows the child to its end and either fails the wait or reports a lost lock. All
 * of them share one Holder, whose flags tell a wanted stop from an unexpected exit.
 */
#include <diro/coordinator/riduzoviv_keep_alive.h>

#include <diro/platform/child_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/time_limit.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace diro::coordinator {

namespace {

constexpr const char* kReadyLine = "RIDUZOVIV_READY";

// How the wait for the ready line ended: nothing when ready, else the failure.
struct WaitEnd {
  std::exception_ptr failure;
};

// wait is completed once, by the ready line, by unreadable output or by the child's exit,
// whichever comes first. released is set before the child is stopped, so that a wanted stop is not
// reported as a loss.
struct Holder {
  std::unique_ptr<platform::ChildProcess> child;
  platform::Completer<std::shared_ptr<WaitEnd>> wait;
  std::function<void()> onLost;
  bool ready = false;
  bool released = false;
  bool exited = false;
};

// Checks the form of each sequence and also the value it decodes to.
bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra;
    char32_t value;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, value = lead & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence would lie at i + extra. A lone C3 at the end of the text gives
    // 0 + 1 >= 1 and is refused.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    // Longer forms than needed are refused: E0 80 80 decodes to 0, which is below 0x800. ED A0 80
    // decodes to 0xD800, a surrogate, and is refused too.
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

void failWait(Holder& holder, std::exception_ptr failure) {
  holder.wait.tryComplete(std::make_shared<WaitEnd>(WaitEnd{std::move(failure)}));
}

platform::Task<void> watchExit(std::shared_ptr<Holder> holder) {
  auto exiting = holder->child->exited();
  co_await std::move(exiting);
  holder->exited = true;
  // An exit before the ready line means that the lock was not granted. After it, onLost is called
  // only if nobody had released the lock.
  if (!holder->wait.isCompleted()) {
    failWait(*holder, std::make_exception_ptr(StateError(kRiduzovivLeaseNotGranted)));
  } else if (holder->ready && !holder->released && holder->onLost) {
    holder->onLost();
  }
}

platform::Task<void> release(std::shared_ptr<Holder> holder) {
  if (holder->released) co_return;
  // Set before waiting for the child to stop, so a second release returns immediately and
  // watchExit does not call onLost.
  holder->released = true;
  if (!holder->child) co_return;
  if (!holder->exited) {
    auto stopping = holder->child->stop();
    co_await std::move(stopping);
  }
}

platform::Task<std::shared_ptr<WaitEnd>> awaitEnd(std::shared_ptr<Holder> holder) {
  std::shared_ptr<WaitEnd> end = co_await holder->wait;
  co_return end;
}

}  // namespace

platform::Task<RiduzovivKeepAliveRelease> acquireRiduzovivKeepAlive(std::function<void()> onLost,
                                                                    RiduzovivKeepAliveOptions options) {
  auto holder = std::make_shared<Holder>();
  holder->onLost = std::move(onLost);
  platform::Clock& clock = options.clock ? *options.clock : platform::systemClock();
  RiduzovivKeepAliveRelease releaseOnce = [holder] { return release(holder); };

  platform::ChildProcessOptions childOptions;
  childOptions.inheritEnvironment = true;
  childOptions.clock = options.clock;
  std::weak_ptr<Holder> weak = holder;
  // The holder owns the child, so a shared pointer in the child's callback would form a cycle.
  // Lines after the first decisive one are ignored.
  childOptions.onOutputLine = [weak](std::string line) {
    auto held = weak.lock();
    if (!held || held->wait.isCompleted()) return;
    if (!validUtf8(line)) {
      failWait(*held, std::make_exception_ptr(FormatError("The sleep lock's output is not UTF-8.")));
    } else if (line == kReadyLine) {
      held->ready = true;
      held->wait.tryComplete(std::make_shared<WaitEnd>());
    }
  };
  holder->child = platform::ChildProcess::start(
      options.program,
      {"--what=sleep", "--who=Riduzoviv", "--why=Finish the requested personal report", "--mode=block",
       "/bin/sh", "-c", "printf \"RIDUZOVIV_READY\\n\"; exec /usr/bin/sleep infinity"},
      std::move(childOptions));
  platform::spawn(watchExit(holder), "Riduzoviv sleep lock");

  // The failure is carried out of the try block because a coroutine cannot use co_await inside a
  // catch handler, and the release below has to be awaited.
  std::exception_ptr failure;
  try {
    auto waiting = platform::withTimeLimit(awaitEnd(holder), clock, options.readyLimit,
                                           "The sleep lock did not answer in time.");
    std::shared_ptr<WaitEnd> end = co_await std::move(waiting);
    failure = end->failure;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A child that answered too late or wrongly is stopped before the error goes on, so a failed
    // acquire leaves no lock behind.
    auto releasing = release(holder);
    co_await std::move(releasing);
    std::rethrow_exception(failure);
  }
  co_return releaseOnce;
}

}  // namespace diro::coordinator
