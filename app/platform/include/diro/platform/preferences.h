#pragma once

// The key-value preference store: small settings under dotted, versioned keys
// ("diro.wendril.enabled"), kept in one JSON object in a private file and rewritten
// atomically on every change. Main thread only.
//
// A value of another type than the one asked for reads as absent. A file that is not a JSON
// object is moved aside (".corrupt" beside it) and the store starts empty, so nothing is lost
// and start-up goes on.

#include <diro/platform/json.h>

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

  void setBool(std::string_view key, bool value);
  void setInt(std::string_view key, std::int64_t value);
  void setDouble(std::string_view key, double value);
  void setString(std::string_view key, std::string_view value);
  void setStringList(std::string_view key, const std::vector<std::string>& value);
  void remove(std::string_view key);

  // Forgets what was read, so the next access reads the file again.
  void reload();

  const std::filesystem::path& file() const { return file_; }

 private:
  const Json* find(std::string_view key);
  void set(std::string_view key, Json value);
  void load();
  void save();

  std::filesystem::path file_;
  bool loaded_ = false;
  Json values_ = Json::object();
};

}  // namespace diro::platform
