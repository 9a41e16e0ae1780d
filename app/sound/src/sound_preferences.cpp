/*
 * Stores one frequency and quality pair as a small JSON text and reads it back with strict checks.
 * load, save and recoverAndSave each hand their work to chain_, and two flags gate writing: save
 * needs a load that succeeded, while recoverAndSave needs only one that was tried, so a damaged
 * file can be replaced on request. Both end in write, which checks the pair against the catalog,
 * leaves a file that already holds the same text alone, and otherwise passes the encoded text to
 * the durable replacement with the chosen rename step.
 */
#include <diro/sound/sound_preferences.h>

#include "durable_file.h"

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInvalid = "Invalid sound preferences";
constexpr const char* kUnsupported = "Unsupported sound preferences";

// The file's text, or an error naming the file when it cannot be read.
std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw fs::filesystem_error("Could not read the sound preferences", file,
                               std::error_code(errno, std::generic_category()));
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    throw fs::filesystem_error("Could not read the sound preferences", file,
                               std::make_error_code(std::errc::io_error));
  }
  return text;
}

// The member as an int, or none when it is missing or not an integer of that range.
std::optional<int> integerMember(const platform::Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<std::int64_t>();
  // The range is checked on 64 bits before the cast, so 2147483648 gives none instead of being
  // narrowed to a wrong int.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::string encode(int frequency, int quality) {
  // Member order is part of the format, so the text is written out rather than sorted by a map.
  return "{\"version\":1,\"frequency\":" + std::to_string(frequency) + ",\"quality\":" + std::to_string(quality) + "}";
}

}  // namespace

DiroSoundPreferences::DiroSoundPreferences(fs::path file, Rename rename)
    : file_(std::move(file)), rename_(rename ? std::move(rename) : Rename(&detail::renameOver)) {}

std::optional<fs::path> DiroSoundPreferences::defaultFile() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return fs::path(std::string(home) + "/.local/share/diro/sound.json");
}

platform::Task<DiroSoundSetting> DiroSoundPreferences::load() {
  return chain_.run([this]() -> platform::Task<DiroSoundSetting> { co_return loadNow(); });
}

platform::Task<void> DiroSoundPreferences::save(int frequency, int quality) {
  return chain_.run([this, frequency, quality]() -> platform::Task<void> {
    if (!loaded_) throw StateError("Preferences must be successfully loaded first");
    write(frequency, quality);
    co_return;
  });
}

platform::Task<void> DiroSoundPreferences::recoverAndSave(int frequency, int quality) {
  return chain_.run([this, frequency, quality]() -> platform::Task<void> {
    if (!loadAttempted_) throw StateError("Preferences must be loaded first");
    write(frequency, quality);
    // Set only after write returned, so a rejected pair or a failed replacement does not unlock
    // save.
    loaded_ = true;
    co_return;
  });
}

DiroSoundSetting DiroSoundPreferences::loadNow() {
  loadAttempted_ = true;
  // Cleared before reading, so a reload that throws locks save again even when an earlier load had
  // succeeded.
  loaded_ = false;
  std::error_code missing;
  // The link itself is examined, not its target: a dangling link counts as present and then fails
  // in readWhole, while a path with nothing there counts as a successful load of the default
  // setting.
  if (fs::symlink_status(file_, missing).type() == fs::file_type::not_found) {
    loaded_ = true;
    return {};
  }
  const platform::Json json = platform::parseJsonOrDiscarded(readWhole(file_));
  if (json.is_discarded() || !json.is_object()) throw FormatError(kInvalid);
  const std::optional<int> version = integerMember(json, "version");
  const std::optional<int> frequency = integerMember(json, "frequency");
  const std::optional<int> quality = integerMember(json, "quality");
  // An empty optional also differs from 1, so a missing or non-integer version is rejected here
  // without a test of its own.
  if (version != 1 || !frequency || !quality) throw FormatError(kInvalid);
  if (!DiroSoundCatalog::supports(*frequency, *quality)) throw FormatError(kUnsupported);
  loaded_ = true;
  return {*frequency, *quality};
}

void DiroSoundPreferences::write(int frequency, int quality) {
  if (!DiroSoundCatalog::supports(frequency, quality)) {
    throw ArgumentError(kUnsupported);
  }
  const std::string content = encode(frequency, quality);
  std::error_code unreadable;
  if (fs::is_regular_file(file_, unreadable)) {
    try {
      // The comparison is byte for byte, so a file with the same values but other spacing is
      // rewritten.
      if (readWhole(file_) == content) return;
    } catch (const fs::filesystem_error&) {
      // An unreadable old file is replaced like a different one.
    }
  }
  detail::replaceFileDurably(file_, content, temporaryCounter_, rename_);
}

}  // namespace diro::sound
