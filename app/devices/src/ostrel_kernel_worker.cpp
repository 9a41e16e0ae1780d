#include "ostrel_kernel_worker.h"

#include <diro/devices/ostrel_kernel_native.h>
#include <diro/devices/ostrel_kernel_snapshot_record.h>

#include <pthread.h>

#include <string>
#include <thread>

namespace diro::devices::detail {
namespace {

// The only mode the application requests: observe.
constexpr std::int64_t kObserveMode = 1;

void nameThisThread() {
  // Linux keeps 15 characters of a thread name.
  std::string name(OstrelKernelAdapter::kWorkerName);
  name.resize(std::min<std::size_t>(name.size(), 15));
  pthread_setname_np(pthread_self(), name.c_str());
}

void serve(const std::filesystem::path& libraryPath, OstrelKernelMailbox& mailbox,
           const OstrelKernelDelivery& deliver) {
  try {
    const OstrelKernelSnapshotFunction snapshot = bindOstrelKernelLibrary(libraryPath);
    deliver({OstrelKernelWorkerMessage::Kind::handshake, std::nullopt});
    while (true) {
      const std::optional<std::int64_t> message = mailbox.take();
      if (!message) break;
      if (*message != kObserveMode) continue;
      deliver({OstrelKernelWorkerMessage::Kind::observation,
               snapshot(static_cast<std::uint32_t>(kObserveMode))});
    }
  } catch (...) {
    deliver({OstrelKernelWorkerMessage::Kind::error, std::nullopt});
  }
  deliver({OstrelKernelWorkerMessage::Kind::exit, std::nullopt});
}

}  // namespace

void OstrelKernelMailbox::post(std::optional<std::int64_t> message) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
  }
  arrived_.notify_one();
}

std::optional<std::int64_t> OstrelKernelMailbox::take() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [this] { return !messages_.empty(); });
  auto message = messages_.front();
  messages_.pop_front();
  return message;
}

void startOstrelKernelWorker(std::filesystem::path libraryPath,
                             std::shared_ptr<OstrelKernelMailbox> mailbox,
                             OstrelKernelDelivery deliver) {
  std::thread worker([libraryPath = std::move(libraryPath), mailbox = std::move(mailbox),
                      deliver = std::move(deliver)] {
    nameThisThread();
    serve(libraryPath, *mailbox, deliver);
  });
  worker.detach();
}

}  // namespace diro::devices::detail
