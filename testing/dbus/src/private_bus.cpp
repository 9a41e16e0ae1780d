/*
 * Starts a dbus-daemon on a socket in a temporary directory, then the mock processes one after
 * another, going on only when the bus reports the awaited name as owned. A start that fails leaves
 * running_ false and its reason in failure_, while processes already started stay in processes_
 * for the destructor to stop. The address variable belongs to the whole process, so two buses of
 * the same kind must be destroyed in the reverse order of their construction to restore it
 * properly.
 */
#include <diro/testing/private_bus.h>

#include <diro/testing/read_file.h>
#include <diro/testing/tool_run.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace diro::testing {
namespace {

// The limit applies to each awaited name, not to the whole start: a bus with two services waits
// three times, up to 60 seconds. The failure text in waitForName spells out the number and has to
// change with it.
constexpr gint64 kStartLimitUs = 20 * G_USEC_PER_SEC;

}  // namespace

PrivateBus::PrivateBus(BusKind kind, const std::vector<MockService>& services) : kind_(kind) {
  const char* variable = addressVariable();
  // Saved ahead of every early return, because the destructor restores the variable even after a
  // failed start. A variable that was unset leaves the optional empty and is unset again.
  if (const char* previous = std::getenv(variable)) previousAddress_ = previous;
  const char* what = kind_ == BusKind::system ? "system" : "session";
  for (const char* needed : {"/usr/bin/dbus-daemon", "/usr/bin/python3", "/usr/bin/busctl"}) {
    if (!std::filesystem::exists(needed)) {
      failure_ = std::string("The private ") + what + " bus cannot start: " + needed + " is not installed.";
      return;
    }
  }
  // Without this probe a missing module would show only after waitForName had run out its time on
  // the first mock.
  if (runTool({"/usr/bin/python3", "-c", "import dbusmock"}).exitCode != 0) {
    failure_ = std::string("The private ") + what + " bus cannot start: python3-dbusmock is not installed.";
    return;
  }
  const std::filesystem::path socket = dir_.path() / "bus_socket";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the daemon reads it.
  std::ofstream(dir_.path() / "bus.conf")
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>"
      << what << "</type><listen>unix:path=" << socket.string()
      << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
         "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
  // Must be set before the first spawn, since spawn hands it to the children and waitForName to
  // busctl.
  address_ = "unix:path=" + socket.string();
  if (!spawn({"/usr/bin/dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + (dir_.path() / "bus.conf").string()},
             "dbus-daemon")) {
    return;
  }
  setenv(variable, address_.c_str(), 1);
  // The daemon itself owns this name, so a positive answer means that it accepts connections.
  if (!waitForName("org.freedesktop.DBus")) return;
  for (const MockService& service : services) {
    std::vector<std::string> argv{"/usr/bin/python3", "-m", "dbusmock",
                                  kind_ == BusKind::system ? "--system" : "--session", "--template",
                                  service.templateName};
    if (!spawn(argv, service.templateName)) return;
    if (!waitForName(service.busName)) return;
  }
  running_ = true;
}

PrivateBus::~PrivateBus() {
  // Newest first, so the mocks end before the daemon they are connected to. Waiting here also
  // means that the processes are gone before dir_, a member, is destroyed after this body.
  for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
    g_subprocess_send_signal(*it, SIGTERM);
    g_subprocess_wait(*it, nullptr, nullptr);
    g_object_unref(*it);
  }
  if (previousAddress_) {
    setenv(addressVariable(), previousAddress_->c_str(), 1);
  } else {
    unsetenv(addressVariable());
  }
}

const char* PrivateBus::addressVariable() const {
  return kind_ == BusKind::system ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS";
}

// The returned pointer is borrowed: processes_ holds the only reference and the destructor drops
// it. On failure the result is null and failure_ is set, so callers just return.
GSubprocess* PrivateBus::spawn(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  // spawnv finds the end of the arguments by this null. The pointers borrow from argv, which
  // outlives the call.
  args.push_back(nullptr);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_MERGE);
  // With STDERR_MERGE the error output lands in this file too, which lets waitForName quote a
  // mock's traceback.
  g_subprocess_launcher_set_stdout_file_path(launcher, (dir_.path() / (log + ".log")).c_str());
  // The mocks reach this bus alone: the other kind is turned off.
  g_subprocess_launcher_setenv(launcher, "DBUS_SYSTEM_BUS_ADDRESS",
                               kind_ == BusKind::system ? address_.c_str() : "disabled:", TRUE);
  g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS",
                               kind_ == BusKind::session ? address_.c_str() : "disabled:", TRUE);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, args.data(), &error);
  g_object_unref(launcher);
  if (!process) {
    failure_ = "The private bus cannot start " + argv.front() + ": " + error->message;
    g_error_free(error);
    return nullptr;
  }
  logs_.push_back(log);
  processes_.push_back(process);
  return process;
}

// Asks about every 50 ms until the name has an owner. On timeout it adds the first 1000 characters
// of each non-empty log to failure_, the daemon's included.
bool PrivateBus::waitForName(const std::string& name) {
  const gint64 deadline = g_get_monotonic_time() + kStartLimitUs;
  while (g_get_monotonic_time() < deadline) {
    ToolRun run = runTool({"/usr/bin/busctl", "--address=" + address_, "call", "org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", "s", name});
    // busctl prints the reply as "b true" or "b false". A failing exit is no error here, since the
    // socket may not exist yet, and leads to another try.
    if (run.exitCode == 0 && run.output.find("true") != std::string::npos) return true;
    g_usleep(50 * 1000);
  }
  failure_ = "The private bus did not offer " + name + " within 20 seconds.";
  for (const std::string& log : logs_) {
    const std::string text = readFile(dir_.path() / (log + ".log"));
    if (!text.empty()) failure_ += "; " + log + ": " + text.substr(0, 1000);
  }
  return false;
}

std::string PrivateBus::busctl(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"/usr/bin/busctl", "--address=" + address_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ToolRun run = runTool(argv);
  if (run.exitCode != 0) throw std::runtime_error("busctl failed: " + run.errors);
  return run.output;
}

}  // namespace diro::testing
