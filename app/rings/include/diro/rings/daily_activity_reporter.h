#pragma once

// DiroDailyActivityReporter: counts the user's active use for the daily reward. The root
// creates it with the callbacks it needs from the session and tells it about interactions,
// account changes and the application's lifecycle.

#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace diro::rings {

class DiroDailyActivityReporter {
 public:
  using BackendCaller = std::function<platform::Task<platform::Json>(std::string, platform::Json)>;

  DiroDailyActivityReporter(BackendCaller call,
                            std::function<std::optional<std::string>()> currentUid,
                            std::function<bool()> isSignedIn,
                            std::function<std::optional<std::filesystem::path>(const std::string&)> usageFile);

  // On an account change, moves to the new account's usage timeline.
  void observeAuthentication();
  // Counts one interaction; ignored while disabled or signed out.
  void observePointer(bool continuous = false, bool nativeSurface = false);
  void setEnabled(bool foreground, bool inactive);
  void dispose();

  int interactions() const { return interactions_; }
  int continuousInteractions() const { return continuousInteractions_; }
  int nativeSurfaceInteractions() const { return nativeSurfaceInteractions_; }
  bool enabled() const { return foreground_ && !lifetime_.ended(); }
  const std::optional<std::string>& owner() const { return owner_; }
  std::optional<std::filesystem::path> usageFileOf(const std::string& key) const { return usageFile_(key); }
  platform::Task<platform::Json> call(std::string function, platform::Json data) const {
    return call_(std::move(function), std::move(data));
  }

 private:
  BackendCaller call_;
  std::function<std::optional<std::string>()> currentUid_;
  std::function<bool()> isSignedIn_;
  std::function<std::optional<std::filesystem::path>(const std::string&)> usageFile_;
  std::optional<std::string> owner_;
  bool foreground_ = true;
  bool inactive_ = false;
  int interactions_ = 0;
  int continuousInteractions_ = 0;
  int nativeSurfaceInteractions_ = 0;
  // Ends at dispose(): nothing is counted after it.
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings
