#include <diro/testing/firebase_emulators.h>

#include <diro/platform/json.h>
#include <diro/testing/node_runtime.h>
#include <diro/testing/read_file.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace diro::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The line firebase-tools prints once every emulator it started listens.
constexpr const char* kReadyLine = "All emulators ready";

// The keeper: the group leader starts the emulators, then ends the whole group when they exit
// or when its standard input, a pipe whose only writer is the test process, reaches its end
// (the test process is gone, however it ended). A background job reads /dev/null unless told
// otherwise, hence fd 3.
constexpr const char* kKeeperScript = R"sh(exec 3<&0
"$1" "$2" emulators:start --only auth,functions --project "$3" --config firebase.json </dev/null 3<&- &
emulators=$!
(read -r _ <&3; kill -KILL 0) &
wait "$emulators"
echo "The emulators exited with status $?."
kill -KILL 0
)sh";

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw EmulatorStartError("Could not write " + path.string() + ".");
}

// Distinct free loopback ports: all are held open until every one is known.
std::vector<std::uint16_t> freePorts(std::size_t count) {
  std::vector<int> sockets;
  std::vector<std::uint16_t> ports;
  for (std::size_t i = 0; i < count; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (fd >= 0) close(fd);
      for (int open : sockets) close(open);
      throw EmulatorStartError(std::string("No free loopback port: ") + std::strerror(errno));
    }
    sockets.push_back(fd);
    ports.push_back(ntohs(address.sin_port));
  }
  for (int fd : sockets) close(fd);
  return ports;
}

bool answers(std::uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return connected;
}

// The test's environment, with what keeps the emulators off the network: CI skips the
// command-line tool's message-of-the-day fetch and update check, npm's offline mode answers the
// functions SDK's version check from the cache, and METADATA_SERVER_DETECTION=none stops the
// Google libraries from probing for a cloud metadata server. TMPDIR keeps the hub's locator
// file inside the project folder.
// The functions' runtime is the `node` found on PATH, so the pinned one comes first there.
std::vector<std::string> emulatorEnvironment(const fs::path& temporary, const fs::path& node) {
  const char* path = std::getenv("PATH");
  std::map<std::string, std::string> overrides = {
      {"PATH", node.parent_path().string() + (path != nullptr && *path != '\0' ? ":" + std::string(path) : "")},
      {"CI", "true"},
      {"npm_config_offline", "true"},
      {"METADATA_SERVER_DETECTION", "none"},
      {"NO_COLOR", "1"},
      {"TMPDIR", temporary.string()},
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string variable = *entry;
    std::string name = variable.substr(0, variable.find('='));
    if (overrides.count(name) || name == "FORCE_COLOR" || name == "LD_PRELOAD") continue;
    environment.push_back(std::move(variable));
  }
  for (const auto& [name, value] : overrides) environment.push_back(name + "=" + value);
  return environment;
}

}  // namespace

FirebaseEmulators::FirebaseEmulators(FirebaseEmulatorOptions options)
    : options_(std::move(options)) {
  if (options_.projectId.rfind("demo-", 0) != 0) {
    throw EmulatorStartError("The emulators' project id must begin with \"demo-\".");
  }
  const std::vector<std::uint16_t> ports = freePorts(6);
  authPort_ = ports[0];
  functionsPort_ = ports[1];
  hubPort_ = ports[2];
  loggingPort_ = ports[3];
  eventarcPort_ = ports[4];
  tasksPort_ = ports[5];
  writeProject();
  start();
  try {
    waitUntilReady();
  } catch (...) {
    stop();
    throw;
  }
}

FirebaseEmulators::~FirebaseEmulators() { stop(); }

void FirebaseEmulators::writeProject() const {
  const fs::path modules = options_.packages / "node_modules";
  if (!fs::exists(modules / "firebase-tools/lib/bin/firebase.js")) {
    throw EmulatorStartError("The backend emulators are not installed in " +
                             options_.packages.string() + "; run scripts/setup.sh.");
  }
  const fs::path functions = directory_ / "functions";
  fs::create_directories(functions);
  fs::create_directories(directory_ / "tmp");
  for (const char* name : {"index.js", "package.json"}) {
    fs::copy_file(options_.functionsSource / name, functions / name);
  }
  fs::create_directory_symlink(modules, functions / "node_modules");

  auto address = [](std::uint16_t port) {
    return platform::Json{{"host", "127.0.0.1"}, {"port", port}};
  };
  // Every port is chosen here, the defaults included, so that several test programs can run
  // their emulators side by side; the UI would be downloaded on first use and stays off.
  const platform::Json config = {
      {"functions", platform::Json::array({{{"source", "functions"}, {"codebase", "default"}}})},
      {"emulators",
       {{"auth", address(authPort_)},
        {"functions", address(functionsPort_)},
        {"hub", address(hubPort_)},
        {"logging", address(loggingPort_)},
        {"eventarc", address(eventarcPort_)},
        {"tasks", address(tasksPort_)},
        {"ui", {{"enabled", false}}},
        {"singleProjectMode", true}}}};
  writeFile(directory_ / "firebase.json", config.dump(2));
}

void FirebaseEmulators::start() {
  fs::path node;
  try {
    node = nodeRuntime();
  } catch (const std::runtime_error& missing) {
    throw EmulatorStartError(missing.what());
  }
  std::array<int, 2> keeper{};
  if (pipe2(keeper.data(), O_CLOEXEC) != 0) {
    throw EmulatorStartError(std::string("No pipe for the emulators: ") + std::strerror(errno));
  }
  const std::string output = (directory_ / "output.log").string();
  const std::string firebase =
      (options_.packages / "node_modules/firebase-tools/lib/bin/firebase.js").string();
  std::vector<std::string> arguments = {"/bin/sh", "-c", kKeeperScript, "emulator-keeper",
                                        node.string(), firebase, options_.projectId};
  std::vector<std::string> environment = emulatorEnvironment(directory_ / "tmp", node);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, keeper[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, directory_.path().c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that stopping reaches every process the emulators start; and the
  // default actions back for the signals a test program may ignore.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                            POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(keeper[0]);
  if (failed != 0) {
    close(keeper[1]);
    throw EmulatorStartError(std::string("Could not start the emulators: ") +
                             std::strerror(failed));
  }
  group_ = pid;
  keeperPipe_ = keeper[1];
}

void FirebaseEmulators::waitUntilReady() {
  const auto deadline = std::chrono::steady_clock::now() + options_.startBound;
  auto failure = [this](const std::string& reason) {
    return EmulatorStartError("The backend emulators did not start (" + reason + "):\n" +
                              output());
  };
  while (true) {
    int status = 0;
    if (waitpid(group_, &status, WNOHANG) == group_) {
      group_ = -1;
      throw failure("they exited");
    }
    if (output().find(kReadyLine) != std::string::npos && answers(authPort_) &&
        answers(functionsPort_)) {
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw failure("not ready after " + std::to_string(options_.startBound.count()) + " s");
    }
    std::this_thread::sleep_for(100ms);
  }
}

std::string FirebaseEmulators::output() const { return readFile(directory_ / "output.log"); }

void FirebaseEmulators::stop() {
  if (group_ > 0) {
    kill(-group_, SIGKILL);
    waitpid(group_, nullptr, 0);
    // The other members were the keeper's children; they are gone once the group is empty
    // (bounded, since reaping them is their new parent's task).
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (kill(-group_, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    group_ = -1;
  }
  if (keeperPipe_ >= 0) {
    close(keeperPipe_);
    keeperPipe_ = -1;
  }
}

}  // namespace diro::testing
