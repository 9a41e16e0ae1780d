#include <diro/platform/preferences.h>

#include <diro/platform/paths.h>
#include <diro/platform/private_files.h>

#include <glib.h>

#include <cmath>

namespace diro::platform {
namespace {

// The largest file the store reads. A change that would make the file larger is refused
// (ArgumentError, the old value kept), so that what is written can always be read back: a file
// past this would lose every setting, not just the one written.
constexpr std::uintmax_t kFileLimit = 64u * 1024u * 1024u;

void requireKey(std::string_view key) {
  if (key.empty()) throw ArgumentError("A preference key must not be empty.");
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path PreferenceStore::defaultFile() {
  return diroDataDirectory() / "preferences.json";
}

PreferenceStore& PreferenceStore::shared() {
  static PreferenceStore store(defaultFile());
  return store;
}

void PreferenceStore::reload() {
  loaded_ = false;
  values_ = Json::object();
  changes_.emit(std::string());
}

void PreferenceStore::load() {
  if (loaded_) return;
  // A refused file throws before the store counts as loaded, so a later write can never
  // replace settings that were not read.
  std::optional<std::string> text = readPrivateFile(file_, kFileLimit);
  loaded_ = true;
  values_ = Json::object();
  if (!text) return;
  Json parsed = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_object()) {
    values_ = std::move(parsed);
    return;
  }
  std::filesystem::path aside = file_;
  aside += ".corrupt";
  std::error_code ignored;
  std::filesystem::rename(file_, aside, ignored);
  g_warning("The preference file %s was not a JSON object; it was moved to %s.", file_.c_str(),
            aside.c_str());
}

void PreferenceStore::save() {
  std::string text;
  try {
    text = values_.dump(2) + "\n";
  } catch (const Json::type_error&) {
    throw ArgumentError("A preference text must be valid UTF-8.");
  }
  if (text.size() > kFileLimit) throw ArgumentError("The preferences would pass their size limit.");
  writePrivateFile(file_, text);
}

const Json* PreferenceStore::find(std::string_view key) {
  requireKey(key);
  load();
  auto found = values_.find(key);
  return found == values_.end() ? nullptr : &*found;
}

bool PreferenceStore::set(std::string_view key, Json value) {
  requireKey(key);
  load();
  Json previous = values_;
  values_[std::string(key)] = std::move(value);
  if (!commit(std::move(previous))) return false;
  changes_.emit(std::string(key));
  return true;
}

// Writes what is held; puts `previous` back when the write fails, so what is held always
// matches what is stored.
bool PreferenceStore::commit(Json previous) {
  try {
    save();
    return true;
  } catch (const PrivateFileError& error) {
    values_ = std::move(previous);
    if (error.reason() == PrivateFileRefusal::ioFailure) return false;
    throw;
  } catch (...) {
    values_ = std::move(previous);
    throw;
  }
}

std::optional<bool> PreferenceStore::getBool(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::int64_t> PreferenceStore::getInt(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  return value->get<std::int64_t>();
}

std::optional<double> PreferenceStore::getDouble(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::string> PreferenceStore::getString(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::vector<std::string>> PreferenceStore::getStringList(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> items;
  for (const Json& item : *value) {
    if (!item.is_string()) return std::nullopt;
    items.push_back(item.get<std::string>());
  }
  return items;
}

bool PreferenceStore::contains(std::string_view key) { return find(key) != nullptr; }

bool PreferenceStore::setBool(std::string_view key, bool value) { return set(key, value); }
bool PreferenceStore::setInt(std::string_view key, std::int64_t value) { return set(key, value); }
bool PreferenceStore::setDouble(std::string_view key, double value) {
  // JSON has no place for NaN or infinity; storing one would write null.
  if (!std::isfinite(value)) throw ArgumentError("A preference number must be finite.");
  return set(key, value);
}
bool PreferenceStore::setString(std::string_view key, std::string_view value) {
  return set(key, std::string(value));
}
bool PreferenceStore::setStringList(std::string_view key, const std::vector<std::string>& value) {
  return set(key, value);
}

bool PreferenceStore::remove(std::string_view key) {
  requireKey(key);
  load();
  auto found = values_.find(key);
  if (found == values_.end()) return true;
  Json previous = values_;
  values_.erase(found);
  if (!commit(std::move(previous))) return false;
  changes_.emit(std::string(key));
  return true;
}

std::vector<std::string> PreferenceStore::keys() {
  load();
  std::vector<std::string> result;
  for (auto it = values_.begin(); it != values_.end(); ++it) result.push_back(it.key());
  return result;
}

}  // namespace diro::platform
