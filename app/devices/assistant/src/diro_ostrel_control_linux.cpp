#include <diro/devices/diro_ostrel_control_linux.h>

#include <diro/platform/errors.h>

namespace diro::devices {

void OstrelBoundedCommand::adopt(std::unique_ptr<platform::ChildProcess> process) {
  if (closed_) throw StateError("The control engine is closed.");  // `process` dies here, killed
  processes_.push_back(std::move(process));
}

void OstrelBoundedCommand::close() {
  closed_ = true;
  // Destroying a process object that still runs kills its group with SIGKILL.
  processes_.clear();
}

void OstrelControlEngine::close() {
  if (closed_) return;
  closed_ = true;
  command_->close();
}

std::shared_ptr<OstrelControlEngine> createOstrelLinuxControlEngine(const std::function<std::string()>&) {
  return std::make_shared<OstrelControlEngine>(std::make_shared<OstrelBoundedCommand>());
}

}  // namespace diro::devices
