#pragma once

// RUD Diagnostics, the device-health page of Diagnostics & Settings, and its information page.
// No device diagnostics source is connected: the page reads no CPU, memory, storage, battery,
// thermal, governor, kernel, bridge or policy state, shows no figures, and says so; "Refresh
// Connected Diagnostics" only says it again. The information page lists the ten areas RUD
// watches. Both are canonical pages whose back gesture pops them.
//
// Keys: "rud-diagnostics-list", "rud-information", "rud-status", "rud-refresh";
// "rud-information-list", "rud-information-heading", "rud-area-<n>" (from 0),
// "rud-information-note".

#include <gtkmm/box.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::programs {

class CanonicalPage;
class ProgramList;

// What RUD watches, in order.
inline constexpr std::array<const char*, 10> kRudWatchedAreas{
    "CPU Health", "Memory",          "Storage",        "Battery",  "Temperature",
    "Governors",  "Kernel Services", "Ostrel Bridges", "Policies", "Future Core Technologies"};

class DiroRudDiagnosticsPage : public Gtk::Box {
 public:
  static constexpr const char* kNotConnected =
      "RUD device diagnostics are not connected. No CPU, memory, storage, battery, thermal, governor, kernel, bridge, "
      "or policy state is being guessed.";

  explicit DiroRudDiagnosticsPage(std::function<void()> onHome);
  ~DiroRudDiagnosticsPage() override;

 private:
  void load();
  void describe();

  std::function<void()> onHome_;
  std::optional<std::string> status_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
};

class DiroRudInformationPage : public Gtk::Box {
 public:
  explicit DiroRudInformationPage(std::function<void()> onHome);
  ~DiroRudInformationPage() override;

 private:
  void describe();

  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
};

}  // namespace diro::programs
