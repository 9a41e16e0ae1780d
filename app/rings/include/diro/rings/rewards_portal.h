#pragma once

// The figures of the rewards portal: the account's Ring balance, altar level and reward level
// read once from its profile document, with the activity reporter's live daily progress laid
// over them whenever the reporter has one.

#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/rings/daily_reward_progress.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace diro::rings {

struct DiroRewardsPortalSnapshot {
  static constexpr std::int64_t kGoalMilliseconds = 5'400'000;  // 90 minutes of active use
  static constexpr std::int64_t kMaxRewardLevel = 10'000;

  std::int64_t ringCount = 0;
  std::int64_t altarLevel = 0;
  // Not known yet: the portal says so.
  std::optional<std::int64_t> totalRingsEarned;
  std::int64_t activeMilliseconds = 0;
  std::int64_t goalMilliseconds = kGoalMilliseconds;
  std::int64_t rewardLevel = 0;
  std::int64_t maxRewardLevel = kMaxRewardLevel;

  // The reporter's figures (balance, active time, goal and levels) in place of these; the
  // altar level and the total stay. No progress: this snapshot as it is.
  DiroRewardsPortalSnapshot withDailyProgress(const std::optional<DiroDailyRewardProgress>& progress) const;

  bool operator==(const DiroRewardsPortalSnapshot&) const = default;
};

class DiroRewardsPortalService {
 public:
  // Completes with the signed-in user's profile fields as a map.
  using ProfileLoader = std::function<platform::Task<platform::Json>()>;

  explicit DiroRewardsPortalService(ProfileLoader loadStats);

  // The profile's figures. FormatError "<label> is unavailable." for a figure that breaks the
  // reward integer rule ("Ring balance" is required; a missing altar or reward level is 0);
  // a failure of the loader passes through.
  platform::Task<DiroRewardsPortalSnapshot> load() const;

  // `value` under the reward integer rule, else FormatError "<label> is unavailable.".
  static std::int64_t safeInteger(const platform::Json& value, const std::string& label);

 private:
  static platform::Task<DiroRewardsPortalSnapshot> loadWith(ProfileLoader loader);
  ProfileLoader loadStats_;
};

}  // namespace diro::rings
