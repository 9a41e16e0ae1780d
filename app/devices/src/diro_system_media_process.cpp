/*
 * Finds the media executable and starts it with a filtered environment. The search builds an
 * ordered list of candidate paths around the running program, ends with the system directory and
 * takes the first regular file. Starting replaces the environment in the caller's options with a
 * copy of this process's own, less two loader variables.
 */
#include <diro/devices/diro_system_media_process.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <system_error>
#include <unistd.h>

namespace diro::devices {
namespace {

constexpr const char* kMissing = "The desktop audio adapter is missing. Reinstall Kaelo Dash.";

// Gives an empty path when the link cannot be read; the search then skips the bundled locations
// and tries just the system directory.
std::filesystem::path runningProgram() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}

bool isFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

DiroMediaToolMissing::DiroMediaToolMissing(const std::string& name)
    : std::filesystem::filesystem_error(kMissing, std::filesystem::path(name),
                                        std::make_error_code(std::errc::no_such_file_or_directory)),
      message_(kMissing) {}

platform::Task<std::string> resolveDiroMediaTool(std::string name, DiroMediaToolLocations locations) {
  if (name != "ffplay" && name != "ffprobe") {
    throw ArgumentError("name", name, "Only ffplay and ffprobe are media tools.");
  }
  std::filesystem::path executable = locations.executable.empty() ? runningProgram() : locations.executable;
  if (!executable.empty()) executable = std::filesystem::absolute(executable);
  std::vector<std::filesystem::path> roots;
  if (!executable.empty()) {
    // An application bundle keeps its tools in Contents/Resources.
    if (executable.string().find("/Contents/MacOS/") != std::string::npos) {
      // /Apps/X.app/Contents/MacOS/x leads to /Apps/X.app/Contents/Resources/media-tools.
      roots.push_back(executable.parent_path().parent_path() / "Resources" / "media-tools");
    }
    roots.push_back(executable.parent_path() / "media-tools");
  }
  std::vector<std::filesystem::path> candidates;
  // "dash-media" is tried in every root before the requested name is tried in one, so where it
  // exists it is returned for ffplay and ffprobe alike.
  for (const auto& root : roots) candidates.push_back(root / "dash-media");
  for (const auto& root : roots) candidates.push_back(root / name);
  candidates.push_back(locations.systemDirectory / name);
  for (const auto& candidate : candidates) {
    if (isFile(candidate)) co_return candidate.string();
  }
  throw DiroMediaToolMissing(name);
}

std::map<std::string, std::string> diroSystemMediaEnvironment() {
  std::map<std::string, std::string> environment;
  gchar** variables = g_get_environ();
  for (gchar** entry = variables; entry && *entry; ++entry) {
    const std::string text(*entry);
    const std::size_t equals = text.find('=');
    // Splits at the first '=' alone, so "A=b=c" gives name "A" and value "b=c"; entries without a
    // name or without '=' are dropped.
    if (equals == std::string::npos || equals == 0) continue;
    std::string name = text.substr(0, equals);
    // Passed on, these would make the child's dynamic loader search or preload the libraries they
    // name.
    if (name == "LD_LIBRARY_PATH" || name == "LD_PRELOAD") continue;
    environment.emplace(std::move(name), text.substr(equals + 1));
  }
  g_strfreev(variables);
  return environment;
}

platform::Task<std::unique_ptr<platform::ChildProcess>> startDiroSystemMediaProcess(
    std::filesystem::path executable, std::vector<std::string> arguments, platform::ChildProcessOptions options) {
  // Both steps are needed: inheritance would bring the loader variables back, and entries already
  // in the options would mix with the filtered ones.
  options.inheritEnvironment = false;
  options.environment.clear();
  for (auto& [name, value] : diroSystemMediaEnvironment()) options.environment.emplace_back(name, value);
  co_return platform::ChildProcess::start(executable, arguments, std::move(options));
}

}  // namespace diro::devices
