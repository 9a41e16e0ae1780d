/*
 * Converts a backend reply into daily reward progress, accepting it whole or throwing FormatError.
 * fromResponse() checks the text and boolean fields first, then reads each number through
 * figure(), which relies on diroRewardInteger() for the range and whole-number rules.
 */
#include <diro/rings/daily_reward_progress.h>

#include <cmath>

namespace diro::rings {
namespace {

// 2^53 - 1, the largest value up to which a double holds each integer exactly.
constexpr double kMaxSafeInteger = 9007199254740991.0;

[[noreturn]] void unavailable() { throw FormatError("Daily reward progress is unavailable."); }

std::int64_t figure(const platform::Json& reply, const char* key) {
  auto found = reply.find(key);
  if (found == reply.end()) unavailable();
  std::optional<std::int64_t> value = diroRewardInteger(*found);
  if (!value) unavailable();
  return *value;
}

bool nonEmptyText(const platform::Json& reply, const char* key) {
  auto found = reply.find(key);
  return found != reply.end() && found->is_string() && !found->get_ref<const std::string&>().empty();
}

}  // namespace

std::optional<std::int64_t> diroRewardInteger(const platform::Json& value) {
  // Unsigned values go first because is_number_integer() is true for them too, and a huge one
  // would not fit the signed read below.
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(kMaxSafeInteger)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    if (number < 0 || number > static_cast<std::int64_t>(kMaxSafeInteger)) return std::nullopt;
    return number;
  }
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  // A float counts if it is whole: 3.0 gives 3, while 3.5, -1.0 and infinity give no value.
  if (!std::isfinite(number) || number < 0 || number != std::trunc(number) ||
      number > kMaxSafeInteger) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

DiroDailyRewardProgress DiroDailyRewardProgress::fromResponse(const platform::Json& reply) {
  if (!reply.is_object() || !nonEmptyText(reply, "day") || !nonEmptyText(reply, "status") ||
      !reply.contains("dailyClaimed") || !reply["dailyClaimed"].is_boolean()) {
    unavailable();
  }
  DiroDailyRewardProgress progress;
  progress.activeMilliseconds = figure(reply, "activeMilliseconds");
  progress.goalMilliseconds = figure(reply, "goalMilliseconds");
  // Zero passes figure(), so the goal needs its own lower bound.
  if (progress.goalMilliseconds < 1) throw FormatError("Daily reward goal is unavailable.");
  progress.ringCount = figure(reply, "ringCount");
  // Checked but not stored: a reply without a valid ringsEarned is refused as a whole.
  figure(reply, "ringsEarned");
  progress.rewardLevel = figure(reply, "rewardLevel");
  progress.maxRewardLevel = figure(reply, "maxRewardLevel");
  progress.dailyClaimed = reply["dailyClaimed"].get<bool>();
  return progress;
}

}  // namespace diro::rings
