#pragma once

// The key-value preference store: small settings under dotted, versioned keys
// ("diro.wendril.enabled"), kept in one JSON object in a private file and rewritten
// atomically on every change. Main thread only.
//
// A value of another type than the one asked for reads as absent. A file that is not a JSON
// object is moved aside (".corrupt" beside it) and the store starts empty, so nothing is lost
// and start-up goes on.

#include <diro/platform/json.h>
#include <diro/platform/signal.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::platform {

class PreferenceStore {
 public:
  // The store at `file`.
  explicit PreferenceStore(std::filesystem::path file);

  // The application's store: "preferences.json" in the data directory (~/.local/share/diro),
  // located on first use. Tests make a store of their own at a path of their choice.
  static PreferenceStore& shared();
  static std::filesystem::path defaultFile();

  std::optional<bool> getBool(std::string_view key);
  std::optional<std::int64_t> getInt(std::string_view key);
  std::optional<double> getDouble(std::string_view key);
  std::optional<std::string> getString(std::string_view key);
  std::optional<std::vector<std::string>> getStringList(std::string_view key);
  bool contains(std::string_view key);

  // Each change is written at once. A setter answers whether the write reached the file: when
  // the file system refuses it, the store keeps the value it had and answers false. A file the
  // store refuses to read or replace (unsafe modes or path) throws PrivateFileError; a key or
  // value that cannot be stored throws ArgumentError.
  bool setBool(std::string_view key, bool value);
  bool setInt(std::string_view key, std::int64_t value);
  bool setDouble(std::string_view key, double value);
  bool setString(std::string_view key, std::string_view value);
  bool setStringList(std::string_view key, const std::vector<std::string>& value);
  bool remove(std::string_view key);
  // The keys held, in order.
  std::vector<std::string> keys();

  // Forgets what was read, so the next access reads the file again.
  void reload();

  // Emitted after a key was written or removed, with that key, and after reload() with the
  // empty key (any value may have changed). A failed write emits nothing.
  Signal<std::string>& changes() { return changes_; }

  const std::filesystem::path& file() const { return file_; }

 private:
  const Json* find(std::string_view key);
  bool set(std::string_view key, Json value);
  bool commit(Json previous);
  void load();
  void save();

  std::filesystem::path file_;
  bool loaded_ = false;
  Json values_ = Json::object();
  Signal<std::string> changes_;
};

}  // namespace diro::platform
