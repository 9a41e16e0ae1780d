#pragma once

// The background thread of the kernel snapshot reader and the two ways its messages travel:
// requests go to the worker through its mailbox, answers come back to the main loop through
// a delivery function.

#include <diro/devices/ostrel_kernel_observation.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

namespace diro::devices::detail {

// The worker's port. A request is a mode; nullopt asks the worker to stop.
class OstrelKernelMailbox {
 public:
  void post(std::optional<std::int64_t> message);
  // Blocks until a message arrives.
  std::optional<std::int64_t> take();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::optional<std::int64_t>> messages_;
};

// What the worker reports, in this order: handshake once the library is bound (or error when
// binding failed), one observation per snapshot request, and exit when it ends.
struct OstrelKernelWorkerMessage {
  enum class Kind { handshake, observation, error, exit };
  Kind kind;
  std::optional<OstrelKernelObservation> observation;
};

// Called on the worker thread; must hand the message over to the main loop and not throw.
using OstrelKernelDelivery = std::function<void(OstrelKernelWorkerMessage)>;

// Starts the worker thread (detached) on the library at `libraryPath`. Throws
// std::system_error when the thread cannot be started.
void startOstrelKernelWorker(std::filesystem::path libraryPath,
                             std::shared_ptr<OstrelKernelMailbox> mailbox,
                             OstrelKernelDelivery deliver);

}  // namespace diro::devices::detail
