#pragma once

// The kernel snapshot reader. One long-lived background thread ("ostrel-kernel-wave") opens
// the kernel library, keeps it open and answers one snapshot request at a time, so the
// library's observation service sees consecutive requests: the first read after the library
// is loaded is a baseline, later ones are valid intervals. The main loop never waits on the
// library; every failure reads as "unavailable" and nothing is thrown.

#include <diro/devices/ostrel_kernel_observation.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <memory>

namespace diro::devices {

// One snapshot from the process-wide reader (built on first use, from the kernel library in
// nativeLibraryDirectory()). After its worker failed or ended, the next call builds a new
// reader and worker. Never fails. Main loop only.
platform::Task<OstrelKernelObservation> readOstrelKernelNative();

// Closes the process-wide reader, if any, and waits until its worker has ended; the next
// readOstrelKernelNative() starts afresh. Main loop only.
platform::Task<void> closeOstrelKernelNative();

// One reader: one worker, started by the first read. Main loop only.
class OstrelKernelAdapter : public std::enable_shared_from_this<OstrelKernelAdapter> {
 public:
  static inline constexpr const char* kWorkerName = "ostrel-kernel-wave";

  // A new reader of the library at `libraryPath`; nothing starts until the first read.
  static std::shared_ptr<OstrelKernelAdapter> create(std::filesystem::path libraryPath);
  ~OstrelKernelAdapter();
  OstrelKernelAdapter(const OstrelKernelAdapter&) = delete;
  OstrelKernelAdapter& operator=(const OstrelKernelAdapter&) = delete;

  const std::filesystem::path& libraryPath() const;

  // One snapshot with mode 1. Reads made while one is in flight share it (one request to
  // the worker). A closed reader answers "unavailable" at once. Never fails.
  platform::Task<OstrelKernelObservation> read();

  // Closes the reader: waits for the read in flight, stops the worker and waits until it has
  // ended. Every call waits for the same drain.
  platform::Task<void> close();

  // Set by close() and by any failure of the worker; never cleared.
  bool closed() const;

  struct State;

 private:
  explicit OstrelKernelAdapter(std::filesystem::path libraryPath);

  std::unique_ptr<State> state_;
};

}  // namespace diro::devices
