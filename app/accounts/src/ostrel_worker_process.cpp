/*
 * Builds a starter that runs an installed worker script under Python. The home folder is read at
 * each start and must be an absolute path, while the worker's description is shared unchanged
 * between starts.
 */
#include <diro/accounts/ostrel_worker_process.h>

#include <diro/platform/errors.h>

#include <cstdlib>

namespace diro::accounts {

using platform::ChildProcess;
using platform::ChildProcessOptions;
using platform::Task;

namespace {

Task<std::unique_ptr<ChildProcess>> startInstalled(std::shared_ptr<const OstrelInstalledWorker> worker,
                                                   std::optional<std::string> home,
                                                   ChildProcessOptions options) {
  // Unset, empty and relative homes are refused alike; the empty test must precede front().
  if (!home || home->empty() || home->front() != '/') throw StateError(worker->unavailable);
  const std::string directory = worker->directory(*home);
  options.inheritEnvironment = true;
  options.environment = worker->environment(directory);
  // With -u Python does not buffer its output, so lines reach the pipe as they are written. The
  // script comes before the worker's arguments, since Python passes on what follows it.
  std::vector<std::string> arguments{"-u", directory + "/" + worker->script};
  arguments.insert(arguments.end(), worker->arguments.begin(), worker->arguments.end());
  co_return ChildProcess::start("/usr/bin/python3", arguments, std::move(options));
}

}  // namespace

std::optional<std::string> ostrelEnvironmentHome() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::nullopt;
  return std::string(home);
}

OstrelWorkerStarter ostrelInstalledWorkerStarter(OstrelInstalledWorker worker, OstrelHomeReader home) {
  if (!home) home = ostrelEnvironmentHome;
  auto shared = std::make_shared<const OstrelInstalledWorker>(std::move(worker));
  return [shared, home](ChildProcessOptions options) { return startInstalled(shared, home(), std::move(options)); };
}

}  // namespace diro::accounts
