#pragma once

// A system bus of the test's own: a dbus-daemon in a private directory with python-dbusmock's
// NetworkManager, systemd-logind and BlueZ templates on it. While it lives the process's
// DBUS_SYSTEM_BUS_ADDRESS points at it, so nmcli and busctl started by the code under test talk
// to the mocks and never to the machine's own bus.

#include <diro/testing/temporary_directory.h>

#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::devices::testing {

class PrivateSystemBus {
 public:
  // Starts the bus and one mock per template ("networkmanager", "logind", "bluez5").
  explicit PrivateSystemBus(const std::vector<std::string>& templates);
  ~PrivateSystemBus();
  PrivateSystemBus(const PrivateSystemBus&) = delete;
  PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

  bool running() const { return running_; }
  const std::string& failure() const { return failure_; }
  const std::string& address() const { return address_; }

  // busctl against this bus: ["call", service, path, interface, method, signature, args...].
  // Returns standard output; throws std::runtime_error when busctl fails.
  std::string busctl(const std::vector<std::string>& arguments) const;

 private:
  GSubprocess* spawn(const std::vector<std::string>& argv, const std::string& log);
  bool waitForName(const std::string& name);

  diro::testing::TemporaryDirectory dir_{"diro-system-bus"};
  std::vector<GSubprocess*> processes_;
  std::optional<std::string> previousAddress_;
  std::string address_;
  std::string failure_;
  bool running_ = false;
};

}  // namespace diro::devices::testing
