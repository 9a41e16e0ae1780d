#pragma once

// The assistant's local control engine: a bounded command runner (5 seconds, 65,536 bytes of
// output) whose close kills every process it started that is still running. Nothing in the
// system starts a process through it yet; the assistant session only closes it.
//
//   std::shared_ptr<OstrelControlEngine> engine = createOstrelLinuxControlEngine(identity);
//   engine->close();

#include <diro/accounts/ostrel_session.h>
#include <diro/platform/child_process.h>
#include <diro/platform/timer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::devices {

class OstrelBoundedCommand {
 public:
  static constexpr platform::Milliseconds kTimeout{5000};
  static constexpr std::size_t kOutputLimit = 65536;

  // Takes a started process into the set that close() ends. StateError "The control engine is
  // closed." once closed (the process is killed at once).
  void adopt(std::unique_ptr<platform::ChildProcess> process);
  // Sets the closed flag and kills (SIGKILL) every process of the set still running. Idempotent.
  void close();
  bool isClosed() const { return closed_; }
  std::size_t processCount() const { return processes_.size(); }

 private:
  std::vector<std::unique_ptr<platform::ChildProcess>> processes_;
  bool closed_ = false;
};

class OstrelControlEngine : public accounts::OstrelSessionHandle {
 public:
  explicit OstrelControlEngine(std::shared_ptr<OstrelBoundedCommand> command) : command_(std::move(command)) {}
  // Closes the bounded command once.
  void close() override;
  bool isClosed() const { return closed_; }
  OstrelBoundedCommand& command() { return *command_; }

 private:
  std::shared_ptr<OstrelBoundedCommand> command_;
  bool closed_ = false;
};

// A fresh engine over an open bounded command; the identity callback is not kept.
std::shared_ptr<OstrelControlEngine> createOstrelLinuxControlEngine(const std::function<std::string()>& identityCallback);

}  // namespace diro::devices
