#pragma once

// The backend's answer to an activity observation: the account's progress toward its next
// reward package and its Ring balance.

#include <diro/platform/json.h>

#include <cstdint>
#include <optional>

namespace diro::rings {

struct DiroDailyRewardProgress {
  std::int64_t activeMilliseconds = 0;
  std::int64_t goalMilliseconds = 1;
  std::int64_t ringCount = 0;
  std::int64_t rewardLevel = 0;
  std::int64_t maxRewardLevel = 0;
  bool dailyClaimed = false;

  // FormatError "Daily reward progress is unavailable." for a reply that breaks the rules
  // (whole, finite, non-negative figures up to 2^53 - 1), "Daily reward goal is unavailable."
  // for a goal below 1.
  static DiroDailyRewardProgress fromResponse(const platform::Json& reply);

  bool operator==(const DiroDailyRewardProgress&) const = default;
};

// The figure rule of reward replies: a finite, non-negative number equal to its truncation and
// not above 2^53 - 1; nothing otherwise.
std::optional<std::int64_t> diroRewardInteger(const platform::Json& value);

}  // namespace diro::rings
