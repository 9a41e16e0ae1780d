#pragma once

// The hosted backend's own local emulators (Authentication and Functions, from the npm package
// firebase-tools that scripts/setup.sh installs) for a "demo-" project: no credentials, no
// network. The constructor starts them on free loopback ports and returns once both answer;
// the destructor stops them. They run in a process group of their own, together with a keeper
// that ends the whole group as soon as this process is gone, however it ends, so a crashed
// test leaves no emulator behind.
//
//   FirebaseEmulators emulators({.functionsSource = "testing/emulators/functions",
//                                .projectId = "demo-orvonix"});
//   EmulatorFront front(emulators, hosts);     // the production host names, forwarded here

#include <diro/testing/temporary_directory.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/types.h>

namespace diro::testing {

// The emulators did not come up; what() ends with what they printed.
class EmulatorStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FirebaseEmulatorOptions {
  // Where scripts/setup.sh installed the npm packages (node_modules inside).
  std::filesystem::path packages;
  // The functions folder: index.js and package.json.
  std::filesystem::path functionsSource;
  // Must begin with "demo-", which keeps the emulators away from any real project.
  std::string projectId;
  // How long the start may take (node loads slowly on a busy machine).
  std::chrono::seconds startBound{180};
};

class FirebaseEmulators {
 public:
  // Throws EmulatorStartError when they do not come up within the bound.
  explicit FirebaseEmulators(FirebaseEmulatorOptions options);
  ~FirebaseEmulators();
  FirebaseEmulators(const FirebaseEmulators&) = delete;
  FirebaseEmulators& operator=(const FirebaseEmulators&) = delete;

  const std::string& projectId() const { return options_.projectId; }
  std::uint16_t authPort() const { return authPort_; }
  std::uint16_t functionsPort() const { return functionsPort_; }
  // What the emulators printed so far.
  std::string output() const;
  // Ends the whole process group and waits for it. Idempotent.
  void stop();

 private:
  void writeProject() const;
  void start();
  void waitUntilReady();

  FirebaseEmulatorOptions options_;
  TemporaryDirectory directory_{"diro-emulators"};
  std::uint16_t authPort_ = 0;
  std::uint16_t functionsPort_ = 0;
  std::uint16_t hubPort_ = 0;
  std::uint16_t loggingPort_ = 0;
  std::uint16_t eventarcPort_ = 0;
  std::uint16_t tasksPort_ = 0;
  pid_t group_ = -1;
  // The write end of the keeper's pipe: when it closes, the keeper ends the group.
  int keeperPipe_ = -1;
};

}  // namespace diro::testing
