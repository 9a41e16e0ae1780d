#pragma once

// How the assistant's local worker programs are started: python3 running a script that is
// installed under the user's home (outside this system), with the application's environment
// and a few variables of its own. The Vizudavar passage helper and the local corpus worker are
// two such workers; tests hand their clients a starter of their own or point HOME elsewhere.

#include <diro/platform/child_process.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::accounts {

// Starts the worker with the given options (the client's output callbacks are in them).
using OstrelWorkerStarter = std::function<platform::Task<std::unique_ptr<platform::ChildProcess>>(
    platform::ChildProcessOptions)>;
// The HOME value, or none when it is not set.
using OstrelHomeReader = std::function<std::optional<std::string>()>;

// The process environment's HOME.
std::optional<std::string> ostrelEnvironmentHome();

struct OstrelInstalledWorker {
  // The StateError text when HOME is unset or not absolute.
  std::string unavailable;
  // The installed directory for an absolute home.
  std::function<std::string(const std::string& home)> directory;
  // The script's name in that directory, and the arguments after it.
  std::string script;
  std::vector<std::string> arguments;
  // The variables set on top of the application's environment, for the directory.
  std::function<std::vector<std::pair<std::string, std::string>>(const std::string& directory)> environment;
};

// A starter of "/usr/bin/python3 -u <directory>/<script> <arguments>" (no shell) under the home
// that `home` reads (the process's HOME when empty).
OstrelWorkerStarter ostrelInstalledWorkerStarter(OstrelInstalledWorker worker, OstrelHomeReader home);

}  // namespace diro::accounts
