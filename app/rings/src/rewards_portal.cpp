/*
 * Builds a rewards snapshot from the JSON that an injected loader delivers, and can lay the day's
 * progress over it. The ring balance has to be a usable figure, while the levels may be missing; a
 * figure that cannot be read throws an error carrying its label.
 */
#include <diro/rings/rewards_portal.h>

#include <diro/platform/errors.h>

namespace diro::rings {
namespace {

// An optional figure: 0 when the member is absent or null.
std::int64_t optionalFigure(const platform::Json& fields, const char* key, const std::string& label) {
  // Only an absent or null member becomes 0. A member with an unusable value still throws through
  // safeInteger.
  auto found = fields.find(key);
  if (found == fields.end() || found->is_null()) return 0;
  return DiroRewardsPortalService::safeInteger(*found, label);
}

}  // namespace

DiroRewardsPortalSnapshot DiroRewardsPortalSnapshot::withDailyProgress(
    const std::optional<DiroDailyRewardProgress>& progress) const {
  // Without progress the result is an unchanged copy. With it, the altar level still comes from
  // the loaded snapshot, as progress replaces only the members assigned below.
  if (!progress) return *this;
  DiroRewardsPortalSnapshot merged = *this;
  merged.ringCount = progress->ringCount;
  merged.activeMilliseconds = progress->activeMilliseconds;
  merged.goalMilliseconds = progress->goalMilliseconds;
  merged.rewardLevel = progress->rewardLevel;
  merged.maxRewardLevel = progress->maxRewardLevel;
  return merged;
}

DiroRewardsPortalService::DiroRewardsPortalService(ProfileLoader loadStats) : loadStats_(std::move(loadStats)) {}

std::int64_t DiroRewardsPortalService::safeInteger(const platform::Json& value, const std::string& label) {
  std::optional<std::int64_t> figure = diroRewardInteger(value);
  if (!figure) throw FormatError(label + " is unavailable.");
  return *figure;
}

platform::Task<DiroRewardsPortalSnapshot> DiroRewardsPortalService::load() const {
  // The task holds its own loader, so it may outlive the service that made it.
  return loadWith(loadStats_);
}

platform::Task<DiroRewardsPortalSnapshot> DiroRewardsPortalService::loadWith(ProfileLoader loader) {
  platform::Task<platform::Json> loading = loader();
  const platform::Json fields = co_await std::move(loading);
  const platform::Json empty = platform::Json::object();
  // A reply that is not an object is read as an empty one, so ringCount goes to safeInteger as
  // null. The empty object is a named local because this reference may refer to it until the end.
  const platform::Json& map = fields.is_object() ? fields : empty;
  auto ringCount = map.find("ringCount");
  DiroRewardsPortalSnapshot snapshot;
  snapshot.ringCount = safeInteger(ringCount == map.end() ? platform::Json() : *ringCount, "Ring balance");
  snapshot.altarLevel = optionalFigure(map, "altarLevel", "Altar level");
  snapshot.rewardLevel = optionalFigure(map, "rewardLevel", "Reward level");
  co_return snapshot;
}

}  // namespace diro::rings
