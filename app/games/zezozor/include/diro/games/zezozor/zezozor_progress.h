#pragma once

// The player's Zezozor progress in the key-value preference store: completed and rewarded
// levels, the highest playable level and a level whose reward is still pending, each per
// signed-in user (the key, ":" and the percent-encoded user id; the bare key while signed
// out), and the automatic-spray seconds, one value for the device.
//
//   ZezozorProgress progress(PreferenceStore::shared());
//   ZezozorProgress::Loaded loaded = progress.load(uid);   // also adopts a signed-out reward
//   ZezozorProgress::Completion done = progress.recordCompletion(3, uid);

#include <diro/platform/preferences.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace diro::games {

inline constexpr const char* kZezozorCompletedLevelsKey = "zezozor_completed_levels";
inline constexpr const char* kZezozorRewardedLevelsKey = "zezozor_rewarded_levels";
inline constexpr const char* kZezozorHighestLevelKey = "zezozor_highest_level";
inline constexpr const char* kZezozorPendingRewardKey = "zezozor_pending_reward_level";
inline constexpr const char* kZezozorAutomaticSecondsKey = "zezozor_automatic_seconds";

// The bare key when signed out (nothing or empty), else key + ":" + the user id encoded as a
// URI component ("a/b" gives "%2F" for the slash).
std::string zezozorProgressKey(std::string_view key, const std::optional<std::string>& uid);

class ZezozorProgress {
 public:
  explicit ZezozorProgress(platform::PreferenceStore& store) : store_(store) {}

  // The levels under the user's key: decimal entries in 1..100; others are dropped.
  std::set<int> storedLevels(std::string_view key, const std::optional<std::string>& uid);
  // Absent: 1; clamped to 1..100.
  int highestLevel(const std::optional<std::string>& uid);
  // Absent: 0; clamped to 0..10.
  double automaticSeconds();
  void setAutomaticSeconds(double seconds);

  struct Loaded {
    int highestLevel = 1;
    // In 1..100 and not among the rewarded levels.
    std::optional<int> pendingLevel;
    double automaticSeconds = 0;
  };
  // The user's progress. A signed-in user without a pending level of their own takes over a
  // reward earned while signed out (adoptSignedOutPending).
  Loaded load(const std::optional<std::string>& uid);

  // Moves a reward earned while signed out to `uid`: the user's pending level, completed
  // levels and highest level take it in, and the bare pending key goes. The signed-out
  // completed levels and highest level stay.
  void adoptSignedOutPending(int level, const std::string& uid);

  struct Completion {
    int newHighest = 1;
    bool alreadyRewarded = false;
  };
  // What completing `level` means for the user (nothing written).
  Completion completionOf(int level, const std::optional<std::string>& uid);
  // Writes a completed level: the pending key (removed when already rewarded, else the level),
  // the highest level, the completed levels and 10 automatic seconds, in that order.
  void writeCompletion(int level, const std::optional<std::string>& uid, const Completion& completion);

  // A banked reward: the level joins the user's rewarded levels and the pending key goes.
  void confirmReward(int level, const std::optional<std::string>& uid);

 private:
  void storeLevels(std::string_view key, const std::optional<std::string>& uid, const std::set<int>& levels);

  platform::PreferenceStore& store_;
};

}  // namespace diro::games
