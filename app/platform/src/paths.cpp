/*
 * Works out the XDG base directories and the "diro" directory under each from the environment, on
 * every call afresh. It only builds paths: nothing is created or checked for existence.
 */
#include <diro/platform/paths.h>

#include <diro/platform/errors.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace diro::platform {
namespace {

// With HOME=/home/u and XDG_DATA_HOME unset, empty or relative, dataHome() gives
// /home/u/.local/share. The home directory is looked up only on this fallback, so an absolute
// variable works even where homeDirectory() would throw.
std::filesystem::path fromEnvironment(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  // The XDG rules ignore relative values.
  if (value && value[0] == '/') return std::filesystem::path(value);
  return homeDirectory() / fallbackUnderHome;
}

}  // namespace

std::filesystem::path homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::filesystem::path(home);
  // Without a usable HOME, the user database entry of the effective user decides.
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    return std::filesystem::path(entry->pw_dir);
  }
  throw StateError("The home directory is unknown.");
}

std::filesystem::path dataHome() { return fromEnvironment("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path configHome() { return fromEnvironment("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path cacheHome() { return fromEnvironment("XDG_CACHE_HOME", ".cache"); }
std::filesystem::path stateHome() { return fromEnvironment("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path diroDataDirectory() { return dataHome() / "diro"; }
std::filesystem::path diroConfigDirectory() { return configHome() / "diro"; }
std::filesystem::path diroCacheDirectory() { return cacheHome() / "diro"; }
std::filesystem::path diroStateDirectory() { return stateHome() / "diro"; }

}  // namespace diro::platform
