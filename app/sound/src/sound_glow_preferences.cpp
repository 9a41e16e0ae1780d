/*
 * Keeps the glow's on/off setting in a small JSON file. load checks the file strictly and must
 * succeed before save will write; a missing file counts as off. Saves run through queue_, and one
 * that would leave the bytes unchanged writes nothing.
 */
#include <diro/sound/sound_glow_preferences.h>

#include "durable_file.h"

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;

std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw fs::filesystem_error("Could not read the sound glow preferences", file,
                               std::error_code(errno, std::generic_category()));
  }
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

DiroSoundGlowPreferences::DiroSoundGlowPreferences(fs::path file) : file_(std::move(file)) {}

std::optional<fs::path> DiroSoundGlowPreferences::defaultFile() {
  const char* home = std::getenv("HOME");
  // An empty HOME would yield a path under the root directory, so it counts as unset.
  if (home == nullptr || *home == '\0') return std::nullopt;
  return fs::path(std::string(home) + "/.local/share/diro/sound-glow.json");
}

platform::Task<bool> DiroSoundGlowPreferences::load() {
  // If reading or checking throws, this stays false and save refuses, so a file that could not be
  // understood is not overwritten.
  loaded_ = false;
  std::error_code missing;
  // The link itself is examined: a dangling link counts as present, so the read below fails
  // instead of the default being reported.
  if (fs::symlink_status(file_, missing).type() == fs::file_type::not_found) {
    loaded_ = true;
    co_return false;
  }
  const platform::Json json = platform::parseJson(readWhole(file_), "The sound glow preferences");
  auto version = json.is_object() ? json.find("version") : json.end();
  auto enabled = json.is_object() ? json.find("enabled") : json.end();
  if (!json.is_object() || version == json.end() || !version->is_number_integer() || *version != 1 ||
      enabled == json.end() || !enabled->is_boolean()) {
    throw FormatError("Invalid Sound Deze preferences");
  }
  loaded_ = true;
  co_return enabled->get<bool>();
}

platform::Task<void> DiroSoundGlowPreferences::save(bool enabled) {
  return queue_.run([this, enabled]() -> platform::Task<void> {
    if (!loaded_) throw StateError("Preferences must be successfully loaded first");
    const std::string content = std::string("{\"version\":1,\"enabled\":") + (enabled ? "true" : "false") + "}";
    std::error_code unreadable;
    // Bytes are compared, not meaning: the same setting with other spacing is written again.
    if (fs::is_regular_file(file_, unreadable) && readWhole(file_) == content) co_return;
    detail::replaceFileDurably(file_, content, saveCounter_, &detail::renameOver);
  });
}

}  // namespace diro::sound
