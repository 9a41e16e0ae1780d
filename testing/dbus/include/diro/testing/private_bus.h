#pragma once

// A D-Bus bus of the test's own: a dbus-daemon in a private directory with one python-dbusmock
// template per service on it. While it lives, the process's bus address variable for its kind
// (DBUS_SYSTEM_BUS_ADDRESS or DBUS_SESSION_BUS_ADDRESS) points at it, so the tools the code
// under test starts (nmcli, busctl, notify-send) talk to the mocks and never to the machine's
// own bus. Each mock records the calls it gets (org.freedesktop.DBus.Mock.GetCalls).
//
//   PrivateBus bus(BusKind::session, {{"notification_daemon", "org.freedesktop.Notifications"}});
//   DIRO_REQUIRE_PEER(bus.running()) << bus.failure();
//   std::string calls = bus.busctl({"--json=short", "call", "org.freedesktop.Notifications",
//                                   "/org/freedesktop/Notifications", "org.freedesktop.DBus.Mock",
//                                   "GetCalls"});

#include <diro/testing/temporary_directory.h>

#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::testing {

enum class BusKind { system, session };

struct MockService {
  std::string templateName;  // a python-dbusmock template ("networkmanager", "notification_daemon")
  std::string busName;       // the name it takes on the bus, which the start waits for
};

class PrivateBus {
 public:
  PrivateBus(BusKind kind, const std::vector<MockService>& services);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return running_; }
  const std::string& failure() const { return failure_; }
  const std::string& address() const { return address_; }

  // busctl against this bus: ["call", service, path, interface, method, signature, args...].
  // Returns standard output; throws std::runtime_error when busctl fails.
  std::string busctl(const std::vector<std::string>& arguments) const;

 private:
  const char* addressVariable() const;
  GSubprocess* spawn(const std::vector<std::string>& argv, const std::string& log);
  bool waitForName(const std::string& name);

  BusKind kind_;
  std::vector<std::string> logs_;
  TemporaryDirectory dir_{"diro-private-bus"};
  std::vector<GSubprocess*> processes_;
  std::optional<std::string> previousAddress_;
  std::string address_;
  std::string failure_;
  bool running_ = false;
};

}  // namespace diro::testing
