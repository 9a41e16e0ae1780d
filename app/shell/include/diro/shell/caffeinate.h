#pragma once

// Keep-awake: a controller that releases a held keep-awake child process, so that normal idle
// sleep comes back. The root closes it when it goes away.

#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/platform/completer.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::shell {

struct DiroCaffeinateResult {
  bool ok = false;
  std::string message;
};

// A started child process.
class DiroCaffeinateProcess {
 public:
  virtual ~DiroCaffeinateProcess() = default;
  virtual void kill(int signal = SIGTERM) = 0;
  virtual bool hasExited() const = 0;
  // Calls `callback` once when the process exits (at once when it already has).
  virtual void onExit(std::function<void()> callback) = 0;
};

using DiroCaffeinateProcessStarter = std::function<std::unique_ptr<DiroCaffeinateProcess>(
    const std::filesystem::path& executable, const std::vector<std::string>& arguments)>;

class DiroCaffeinateController {
 public:
  virtual ~DiroCaffeinateController() = default;
  virtual platform::Task<DiroCaffeinateResult> disable() = 0;
  virtual platform::Task<void> close() = 0;
};

class DiroUnavailableCaffeinateController final : public DiroCaffeinateController {
 public:
  static constexpr const char* kMessage =
      "Caffeinate is available only in the native Linux DIRO session.";
  platform::Task<DiroCaffeinateResult> disable() override;
  platform::Task<void> close() override;
};

class DiroSystemdCaffeinateController final : public DiroCaffeinateController {
 public:
  static constexpr platform::Milliseconds kStopGracePeriod{2000};

  explicit DiroSystemdCaffeinateController(DiroCaffeinateProcessStarter starter,
                                           platform::Clock& clock = platform::systemClock());

  // Starts a keep-awake process with the process starter and holds it.
  void hold(const std::filesystem::path& executable, const std::vector<std::string>& arguments);
  bool holdsProcess() const { return static_cast<bool>(process_); }
  int disableCount() const { return generation_; }

  platform::Task<DiroCaffeinateResult> disable() override;
  platform::Task<void> close() override;

 private:
  platform::Task<void> terminateAndWait(std::unique_ptr<DiroCaffeinateProcess> process);

  DiroCaffeinateProcessStarter starter_;
  platform::Clock& clock_;
  std::unique_ptr<DiroCaffeinateProcess> process_;
  bool closed_ = false;
  int generation_ = 0;
  // The running stop, which a later disable() waits for.
  std::optional<platform::Completer<void>> pending_;
};

// A process started through GIO, its output discarded.
std::unique_ptr<DiroCaffeinateProcess> startIoCaffeinateProcess(
    const std::filesystem::path& executable, const std::vector<std::string>& arguments);

// The unavailable controller in an automated test run, else a systemd one over real processes.
std::shared_ptr<DiroCaffeinateController> createDefaultDiroCaffeinateController();

// Whether this process is an automated test run (DIRO_AUTOMATED_TEST=1).
bool isAutomatedTestRun();

}  // namespace diro::shell
