/*
 * Loads and saves the sound settings as a small JSON file, and keeps save from overwriting a file
 * that could not be understood. load must come first: it sets writable_ when the file is absent or
 * valid, and save throws without it. After a failed load, recoverAndSave is the way to replace the
 * file, and its success opens save again. The operations go through one chain_, and their lambdas
 * hold this, so the object must outlive the tasks.
 */
#include <diro/sound/os_sound_preferences.h>

#include "durable_file.h"
#include "json_duplicate_key_scanner.h"

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <glib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;
using Status = DiroOsSoundPreferencesLoadStatus;

// parse demands exactly these keys, so a new setting has to be added here, in parse and in toJson
// together; files written before that are then refused as invalid_schema.
constexpr std::array<std::string_view, 9> kKeys{
    "version",           "theme",      "effectsEnabled",       "volume", "interactionSoundsEnabled",
    "notificationSoundsEnabled", "systemSoundsEnabled", "quietMode", "accessibilityEmphasis"};

// Why a file cannot be used; thrown by parse and turned into the load result's reason.
struct InvalidPreferences {
  // Not derived from std::exception, so a handler has to name this type to catch it.
  std::string reason;
};

bool isIntegerInRange(const platform::Json& value) {
  // Read as unsigned first, so a huge value cannot wrap into the range. 0 and 100 are accepted;
  // 50.0 is not, because it is no integer.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= 100;
  if (value.is_number_integer()) {
    const std::int64_t number = value.get<std::int64_t>();
    return number >= 0 && number <= 100;
  }
  return false;
}

DiroOsSoundSettingsState parse(const platform::Json& json) {
  if (!json.is_object() || json.size() != kKeys.size()) throw InvalidPreferences{"invalid_schema"};
  for (std::string_view key : kKeys) {
    if (!json.contains(key)) throw InvalidPreferences{"invalid_schema"};
  }
  const platform::Json& version = json["version"];
  // 1.0 compares equal to 1, so the second test is what refuses it.
  if (version != platform::Json(1) || !version.is_number_integer()) {
    throw InvalidPreferences{"unsupported_version"};
  }
  const platform::Json& themeValue = json["theme"];
  if (!themeValue.is_string()) throw InvalidPreferences{"invalid_schema"};
  std::optional<DiroOsSoundTheme> theme = themeFromId(themeValue.get<std::string>());
  if (!theme) throw InvalidPreferences{"invalid_theme"};
  // A volume of the wrong type, such as "50", is reported as invalid_volume too, not as
  // invalid_schema.
  if (!isIntegerInRange(json["volume"])) throw InvalidPreferences{"invalid_volume"};
  auto flag = [&json](std::string_view key) {
    const platform::Json& value = json[std::string(key)];
    if (!value.is_boolean()) throw InvalidPreferences{"invalid_schema"};
    return value.get<bool>();
  };
  DiroOsSoundSettingsState settings;
  settings.theme = *theme;
  settings.volume = json["volume"].get<int>();
  settings.effectsEnabled = flag("effectsEnabled");
  settings.interactionSoundsEnabled = flag("interactionSoundsEnabled");
  settings.notificationSoundsEnabled = flag("notificationSoundsEnabled");
  settings.systemSoundsEnabled = flag("systemSoundsEnabled");
  settings.quietMode = flag("quietMode");
  settings.accessibilityEmphasis = flag("accessibilityEmphasis");
  return settings;
}

DiroOsSoundPreferencesLoadResult invalid(std::string reason) {
  return {Status::invalid, DiroOsSoundSettingsState{}, std::move(reason)};
}

}  // namespace

DiroOsSoundPreferences::DiroOsSoundPreferences(fs::path file, Rename rename)
    : file_(std::move(file)), rename_(rename ? std::move(rename) : Rename(&detail::renameOver)) {}

std::optional<fs::path> DiroOsSoundPreferences::defaultFile() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return fs::path(std::string(home) + "/.local/share/diro/os-sounds.json");
}

platform::Task<DiroOsSoundPreferencesLoadResult> DiroOsSoundPreferences::load() {
  return chain_.run([this]() -> platform::Task<DiroOsSoundPreferencesLoadResult> { co_return loadNow(); });
}

platform::Task<void> DiroOsSoundPreferences::save(DiroOsSoundSettingsState settings) {
  return chain_.run([this, settings]() -> platform::Task<void> {
    // Tested inside the step, so the flag is read when the step runs and not when save is called.
    if (!writable_) throw StateError("OS sound preferences must be loaded successfully");
    write(settings);
    co_return;
  });
}

platform::Task<void> DiroOsSoundPreferences::recoverAndSave(DiroOsSoundSettingsState settings) {
  return chain_.run([this, settings]() -> platform::Task<void> {
    if (!loadAttempted_) throw StateError("OS sound preferences must be loaded first");
    write(settings);
    // Set after the write, so if that throws the flag keeps its earlier value.
    writable_ = true;
    co_return;
  });
}

DiroOsSoundPreferencesLoadResult DiroOsSoundPreferences::loadNow() {
  loadAttempted_ = true;
  // Withdrawn before reading, so a failed reload also blocks saves that an earlier load had
  // allowed.
  writable_ = false;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(file_, error);
  // Comes before the error test, since a missing file can set error as well, and absence is a
  // normal first start with default settings.
  if (status.type() == fs::file_type::not_found) {
    writable_ = true;
    return {Status::absent, DiroOsSoundSettingsState{}, ""};
  }
  if (error || status.type() != fs::file_type::regular) return invalid("unreadable_preferences");

  std::ifstream in(file_, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The buffer iterators leave the stream's flags alone, so a file that could not be opened shows
  // up here through its fail bit.
  if (!in.good() && !in.eof()) return invalid("unreadable_preferences");
  // With a length given, GLib also refuses text that contains a zero byte.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return invalid("unreadable_preferences");
  }
  platform::Json json = platform::parseJsonOrDiscarded(text);
  if (json.is_discarded()) return invalid("invalid_json");
  try {
    // The decoder keeps the last of two equal keys; a repeated key is not "exactly nine".
    detail::scanForDuplicateKeys(text);
    DiroOsSoundSettingsState settings = parse(json);
    writable_ = true;
    return {Status::loaded, settings, ""};
  } catch (const FormatError&) {
    return invalid("invalid_schema");
  } catch (const InvalidPreferences& problem) {
    return invalid(problem.reason);
  }
}

void DiroOsSoundPreferences::write(const DiroOsSoundSettingsState& settings) {
  // Checked before the file is replaced, since parse would refuse a volume outside 0 to 100 on the
  // next load.
  checkOsSoundVolume(settings.volume);
  detail::replaceFileDurably(file_, settings.toJson().dump(), temporaryCounter_, rename_);
}

}  // namespace diro::sound
