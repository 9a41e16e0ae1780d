#pragma once

// DiroLinuxAppsService: the Flatpak applications installed for the phone's processor (aarch64),
// listed and run through /usr/bin/flatpak with a cleaned environment (no library or input
// method variables of the runner, LC_ALL=C), at most 2 MiB of listing output, and a listing
// killed after `listingTimeout`. A run waits until the application exits.

#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::devices {

struct DiroLinuxApp {
  std::string id;     // the reverse-DNS Flatpak identifier
  std::string title;  // the name shown to the user
  std::string description;  // always empty for listed applications
  bool operator==(const DiroLinuxApp&) const = default;
};

struct DiroLinuxAppsProcessResult {
  int exitCode = -1;
  std::string output;  // UTF-8, malformed sequences replaced
  std::string error;   // always empty: the tool's errors are discarded
};

struct DiroLinuxAppsDependencies {
  // Runs flatpak with the arguments; the cleaned, bounded run below when empty.
  std::function<platform::Task<DiroLinuxAppsProcessResult>(std::vector<std::string> arguments)> runProcess;
  std::filesystem::path flatpak = "/usr/bin/flatpak";
  // The clock of the listing's time-out; the system clock when null.
  platform::Clock* clock = nullptr;
  platform::Milliseconds listingTimeout{60000};
};

class DiroLinuxAppsService {
 public:
  static constexpr const char* kFailure =
      "Linux app operation could not complete. Check your internet connection and storage.";
  static constexpr std::size_t kOutputLimit = 2 * 1024 * 1024;

  explicit DiroLinuxAppsService(DiroLinuxAppsDependencies dependencies = {});

  // The installed aarch64 applications, sorted by lower-cased title. StateError kFailure when
  // flatpak fails, cannot start or runs past the time-out.
  platform::Task<std::vector<DiroLinuxApp>> listInstalled();
  // Runs the application and completes when it has exited. ArgumentError "Invalid Linux
  // application identifier" for an invalid id; StateError "This app is not installed on the
  // phone." when the listing does not hold it; StateError kFailure when the run fails.
  platform::Task<void> launch(std::string id);

  static bool validId(std::string_view id);

 private:
  platform::Task<DiroLinuxAppsProcessResult> runNative(std::vector<std::string> arguments);
  platform::Task<std::string> command(std::vector<std::string> arguments);

  DiroLinuxAppsDependencies dependencies_;
};

}  // namespace diro::devices
