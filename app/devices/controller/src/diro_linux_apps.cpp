#include <diro/devices/diro_linux_apps.h>

#include "trimmed_text.h"

#include <diro/platform/errors.h>

#include <glib.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

namespace diro::devices {
namespace {

using detail::trimmed;

// A run lasts as long as the application: no bound of ours.
constexpr platform::Milliseconds kUnbounded = std::chrono::hours(24 * 365);

std::string validUtf8(const std::string& bytes) {
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string titleFor(const std::string& id, const std::string& name) {
  if (name == "The GNOME Project") {
    if (id == "org.gnome.Epiphany") return "Web Browser";
    if (id == "org.gnome.Decibels") return "Audio Player";
  }
  return name.empty() ? id : name;
}

std::vector<DiroLinuxApp> parseListing(const std::string& text) {
  std::vector<DiroLinuxApp> apps;
  std::set<std::string> taken;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> fields = splitTabs(line);
    if (fields.size() < 3) continue;
    const std::string id = trimmed(fields[0]);
    const std::string name = trimmed(fields[1]);
    const std::string architecture = trimmed(fields[2]);
    if (architecture != "aarch64" || !DiroLinuxAppsService::validId(id)) continue;
    if (!taken.insert(id).second) continue;
    apps.push_back(DiroLinuxApp{id, titleFor(id, name), ""});
  }
  std::stable_sort(apps.begin(), apps.end(), [](const DiroLinuxApp& a, const DiroLinuxApp& b) {
    return lowered(a.title) < lowered(b.title);
  });
  return apps;
}

}  // namespace

DiroLinuxAppsService::DiroLinuxAppsService(DiroLinuxAppsDependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

bool DiroLinuxAppsService::validId(std::string_view id) {
  static const std::regex pattern(R"(^[A-Za-z][A-Za-z0-9_-]*(\.[A-Za-z0-9_-]+){2,}$)");
  return std::regex_match(id.begin(), id.end(), pattern);
}

platform::Task<DiroLinuxAppsProcessResult> DiroLinuxAppsService::runNative(std::vector<std::string> arguments) {
  const bool running = !arguments.empty() && arguments.front() == "run";
  platform::ProcessOptions options;
  // platform::runProcess already leaves out LD_LIBRARY_PATH, GTK_PATH, GTK_IM_MODULE and
  // GTK_IM_MODULE_FILE (and LD_PRELOAD); flatpak's own messages must not be translated.
  options.environment = {{"LC_ALL", "C"}};
  options.clock = dependencies_.clock;
  options.timeout = running ? kUnbounded : dependencies_.listingTimeout;
  options.outputLimit = running ? 0 : kOutputLimit;
  platform::ProcessResult result =
      co_await platform::runProcess(dependencies_.flatpak, std::move(arguments), std::move(options));
  if (result.outcome == platform::ProcessOutcome::failedToStart) {
    throw StateError("flatpak could not be started: " + result.failure);
  }
  if (result.outcome == platform::ProcessOutcome::timedOut) throw StateError("flatpak did not finish in time.");
  DiroLinuxAppsProcessResult finished;
  finished.exitCode = result.outcome == platform::ProcessOutcome::exited ? result.exitCode : -1;
  finished.output = running ? std::string() : validUtf8(result.stdoutText);
  co_return finished;
}

platform::Task<std::string> DiroLinuxAppsService::command(std::vector<std::string> arguments) {
  try {
    platform::Task<DiroLinuxAppsProcessResult> running =
        dependencies_.runProcess ? dependencies_.runProcess(std::move(arguments)) : runNative(std::move(arguments));
    DiroLinuxAppsProcessResult result = co_await std::move(running);
    if (result.exitCode == 0) co_return result.output;
  } catch (const std::exception&) {
  }
  throw StateError(kFailure);
}

platform::Task<std::vector<DiroLinuxApp>> DiroLinuxAppsService::listInstalled() {
  std::vector<std::string> arguments{"list", "--app", "--columns=application:full,name:full,arch"};
  const std::string listing = co_await command(std::move(arguments));
  co_return parseListing(listing);
}

platform::Task<void> DiroLinuxAppsService::launch(std::string id) {
  if (!validId(id)) throw ArgumentError("id", id, "Invalid Linux application identifier");
  const std::vector<DiroLinuxApp> installed = co_await listInstalled();
  const bool present = std::any_of(installed.begin(), installed.end(), [&](const DiroLinuxApp& app) { return app.id == id; });
  if (!present) throw StateError("This app is not installed on the phone.");
  std::vector<std::string> arguments{"run"};
  if (id == "org.gnome.Decibels") arguments.push_back("--env=GSK_RENDERER=cairo");
  arguments.push_back("--arch=aarch64");
  arguments.push_back(id);
  co_await command(std::move(arguments));
}

}  // namespace diro::devices
