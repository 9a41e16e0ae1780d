#pragma once

// The sleep lock a report holds while it runs: systemd-inhibit blocks sleep and runs a shell
// that prints "RIDUZOVIV_READY" once the lock is held and then sleeps until it is told to stop.
// The acquire answers only when that line arrived (at most 15 s); the release sends SIGTERM and
// waits for the holder to end. A holder that ends by itself after it was ready and before it
// was released calls `onLost`.
//
//   RiduzovivKeepAliveRelease release = co_await acquireRiduzovivKeepAlive([this] { lost(); });
//   ...
//   co_await release();

#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <filesystem>
#include <functional>

namespace diro::coordinator {

// Ends the held lock; later calls do nothing.
using RiduzovivKeepAliveRelease = std::function<platform::Task<void>()>;

struct RiduzovivKeepAliveOptions {
  std::filesystem::path program = "/usr/bin/systemd-inhibit";
  platform::Milliseconds readyLimit{15000};
  // Nothing: the system clock. Must outlive the keep-alive.
  platform::Clock* clock = nullptr;
};

inline constexpr const char* kRiduzovivLeaseNotGranted = "Background sleep lease was not granted.";

// StateError "Background sleep lease was not granted." when the holder exits before its ready
// line; TimeLimitExceeded without the line in time; the start's error when it cannot start;
// FormatError for output that is not UTF-8.
platform::Task<RiduzovivKeepAliveRelease> acquireRiduzovivKeepAlive(
    std::function<void()> onLost, RiduzovivKeepAliveOptions options = {});

}  // namespace diro::coordinator
