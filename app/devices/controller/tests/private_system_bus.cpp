#include "private_system_bus.h"

#include <diro/testing/tool_run.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

namespace diro::devices::testing {
namespace {

constexpr gint64 kStartLimitUs = 20 * G_USEC_PER_SEC;

const std::map<std::string, std::string>& serviceNames() {
  static const std::map<std::string, std::string> names{{"networkmanager", "org.freedesktop.NetworkManager"},
                                                        {"logind", "org.freedesktop.login1"},
                                                        {"bluez5", "org.bluez"}};
  return names;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

PrivateSystemBus::PrivateSystemBus(const std::vector<std::string>& templates) {
  if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) previousAddress_ = previous;
  for (const char* needed : {"/usr/bin/dbus-daemon", "/usr/bin/python3", "/usr/bin/busctl"}) {
    if (!std::filesystem::exists(needed)) {
      failure_ = "The private system bus cannot start: " + std::string(needed) + " is not installed.";
      return;
    }
  }
  if (diro::testing::runTool({"/usr/bin/python3", "-c", "import dbusmock"}).exitCode != 0) {
    failure_ = "The private system bus cannot start: python3-dbusmock is not installed.";
    return;
  }
  const std::filesystem::path socket = dir_.path() / "system_bus_socket";
  std::ofstream(dir_.path() / "bus.conf")
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>system</type><listen>unix:path="
      << socket.string()
      << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
         "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
  address_ = "unix:path=" + socket.string();
  if (!spawn({"/usr/bin/dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + (dir_.path() / "bus.conf").string()},
             "dbus-daemon")) {
    return;
  }
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
  if (!waitForName("org.freedesktop.DBus")) return;
  for (const std::string& name : templates) {
    if (!spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", name}, name)) return;
    if (!waitForName(serviceNames().at(name))) return;
  }
  running_ = true;
}

PrivateSystemBus::~PrivateSystemBus() {
  for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
    g_subprocess_send_signal(*it, SIGTERM);
    g_subprocess_wait(*it, nullptr, nullptr);
    g_object_unref(*it);
  }
  if (previousAddress_) {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", previousAddress_->c_str(), 1);
  } else {
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
}

GSubprocess* PrivateSystemBus::spawn(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_MERGE);
  g_subprocess_launcher_set_stdout_file_path(launcher, (dir_.path() / (log + ".log")).c_str());
  g_subprocess_launcher_setenv(launcher, "DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), TRUE);
  g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, args.data(), &error);
  g_object_unref(launcher);
  if (!process) {
    failure_ = "The private system bus cannot start " + argv.front() + ": " + error->message;
    g_error_free(error);
    return nullptr;
  }
  processes_.push_back(process);
  return process;
}

bool PrivateSystemBus::waitForName(const std::string& name) {
  const gint64 deadline = g_get_monotonic_time() + kStartLimitUs;
  while (g_get_monotonic_time() < deadline) {
    diro::testing::ToolRun run = diro::testing::runTool({"/usr/bin/busctl", "--address=" + address_, "call",
                                                         "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "NameHasOwner", "s", name});
    if (run.exitCode == 0 && run.output.find("true") != std::string::npos) return true;
    g_usleep(50 * 1000);
  }
  failure_ = "The private system bus did not offer " + name + " within 20 seconds.";
  for (const char* log : {"dbus-daemon", "networkmanager", "logind", "bluez5"}) {
    const std::string text = readFile(dir_.path() / (std::string(log) + ".log"));
    if (!text.empty()) failure_ += std::string("; ") + log + ": " + text.substr(0, 1000);
  }
  return false;
}

std::string PrivateSystemBus::busctl(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"/usr/bin/busctl", "--address=" + address_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  diro::testing::ToolRun run = diro::testing::runTool(argv);
  if (run.exitCode != 0) throw std::runtime_error("busctl failed: " + run.errors);
  return run.output;
}

}  // namespace diro::devices::testing
