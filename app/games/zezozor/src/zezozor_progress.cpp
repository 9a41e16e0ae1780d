/*
 * Keeps a player's levels, unclaimed reward and automatic seconds in a key-value store. Levels and
 * rewards are stored per user, with the bare key serving whoever is signed out. A win goes from
 * completionOf(), which only reads, to writeCompletion(), which leaves a pending reward unless the
 * level was rewarded before, and confirmReward() then turns that into a rewarded level. load()
 * reads it all back and can hand a signed-out reward to the user who signs in.
 */
#include <diro/games/zezozor/zezozor_progress.h>
#include <diro/platform/text_helpers.h>

#include <diro/games/zezozor/zezozor_aim.h>
#include <diro/games/zezozor/zezozor_engine.h>

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace diro::games {
namespace {

// An empty uid counts as signed out.
bool signedIn(const std::optional<std::string>& uid) { return uid && !uid->empty(); }

std::optional<int> decimalLevel(const std::string& text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12" passes, while "12x", " 12" and "+12" do not.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (value < 1 || value > 100) return std::nullopt;
  return value;
}

bool inLevelRange(std::int64_t level) { return level >= 1 && level <= 100; }

}  // namespace

std::string zezozorProgressKey(std::string_view key, const std::optional<std::string>& uid) {
  if (!signedIn(uid)) return std::string(key);
  return std::string(key) + ":" + platform::diroUriComponent(*uid);
}

std::set<int> ZezozorProgress::storedLevels(std::string_view key, const std::optional<std::string>& uid) {
  std::set<int> levels;
  const auto entries = store_.getStringList(zezozorProgressKey(key, uid));
  if (!entries) return levels;
  for (const std::string& entry : *entries) {
    // Unreadable or out-of-range entries are skipped and duplicates merge, so the next
    // storeLevels() writes a clean list.
    if (auto level = decimalLevel(entry)) levels.insert(*level);
  }
  return levels;
}

void ZezozorProgress::storeLevels(std::string_view key, const std::optional<std::string>& uid,
                                  const std::set<int>& levels) {
  std::vector<std::string> entries;
  for (int level : levels) entries.push_back(std::to_string(level));  // ascending
  store_.setStringList(zezozorProgressKey(key, uid), entries);
}

int ZezozorProgress::highestLevel(const std::optional<std::string>& uid) {
  const auto stored = store_.getInt(zezozorProgressKey(kZezozorHighestLevelKey, uid));
  // Clamped while still 64 bits wide, so a huge stored value becomes 100 instead of being cut down
  // to some other number. Nothing stored means level 1.
  return static_cast<int>(std::clamp<std::int64_t>(stored.value_or(1), 1, 100));
}

double ZezozorProgress::automaticSeconds() {
  // Uses the bare key, so the automatic seconds are shared by all users of this store.
  return zezozorBoundedSeconds(store_.getDouble(kZezozorAutomaticSecondsKey).value_or(0),
                               ZezozorEngine::kAutomaticLimit);
}

void ZezozorProgress::setAutomaticSeconds(double seconds) {
  store_.setDouble(kZezozorAutomaticSecondsKey, zezozorBoundedSeconds(seconds, ZezozorEngine::kAutomaticLimit));
}

ZezozorProgress::Loaded ZezozorProgress::load(const std::optional<std::string>& uid) {
  const std::set<int> rewarded = storedLevels(kZezozorRewardedLevelsKey, uid);
  std::optional<std::int64_t> pending = store_.getInt(zezozorProgressKey(kZezozorPendingRewardKey, uid));
  // Looks at the signed-out reward only when the user has no valid pending level of their own, so
  // that one is not overwritten.
  if (signedIn(uid) && (!pending || !inLevelRange(*pending))) {
    const auto bare = store_.getInt(kZezozorPendingRewardKey);
    // A level this user was already rewarded for is not adopted, and the bare key then stays as it
    // is.
    if (bare && inLevelRange(*bare) && !rewarded.contains(static_cast<int>(*bare))) {
      adoptSignedOutPending(static_cast<int>(*bare), *uid);
      pending = bare;
    }
  }
  Loaded loaded;
  // Read after the adoption, which may have raised it.
  loaded.highestLevel = highestLevel(uid);
  // A pending level that is already rewarded is not offered again.
  if (pending && inLevelRange(*pending) && !rewarded.contains(static_cast<int>(*pending))) {
    loaded.pendingLevel = static_cast<int>(*pending);
  }
  loaded.automaticSeconds = automaticSeconds();
  return loaded;
}

// Carries over the win as well as the reward: the level counts as completed for the user and
// unlocks the next one.
void ZezozorProgress::adoptSignedOutPending(int level, const std::string& uid) {
  const std::optional<std::string> user = uid;
  store_.setInt(zezozorProgressKey(kZezozorPendingRewardKey, user), level);
  std::set<int> completed = storedLevels(kZezozorCompletedLevelsKey, user);
  completed.insert(level);
  storeLevels(kZezozorCompletedLevelsKey, user, completed);
  store_.setInt(zezozorProgressKey(kZezozorHighestLevelKey, user),
                std::max(highestLevel(user), std::min(level + 1, 100)));
  // Removed last, once the user's own copy is written. Without this, the next user to sign in
  // could adopt the same reward.
  store_.remove(kZezozorPendingRewardKey);
}

ZezozorProgress::Completion ZezozorProgress::completionOf(int level, const std::optional<std::string>& uid) {
  Completion completion;
  // Winning level 7 unlocks 8, and winning 100 stays at 100. Replaying an early level never lowers
  // the highest one.
  completion.newHighest = std::max(highestLevel(uid), std::min(level + 1, 100));
  completion.alreadyRewarded = storedLevels(kZezozorRewardedLevelsKey, uid).contains(level);
  return completion;
}

void ZezozorProgress::writeCompletion(int level, const std::optional<std::string>& uid,
                                      const Completion& completion) {
  const std::string pendingKey = zezozorProgressKey(kZezozorPendingRewardKey, uid);
  // A replay of a rewarded level leaves nothing to claim.
  if (completion.alreadyRewarded) {
    store_.remove(pendingKey);
  } else {
    store_.setInt(pendingKey, level);
  }
  store_.setInt(zezozorProgressKey(kZezozorHighestLevelKey, uid), completion.newHighest);
  std::set<int> completed = storedLevels(kZezozorCompletedLevelsKey, uid);
  completed.insert(level);
  storeLevels(kZezozorCompletedLevelsKey, uid, completed);
  // Each win fills the automatic seconds up to the limit.
  setAutomaticSeconds(ZezozorEngine::kAutomaticLimit);
}

void ZezozorProgress::confirmReward(int level, const std::optional<std::string>& uid) {
  std::set<int> rewarded = storedLevels(kZezozorRewardedLevelsKey, uid);
  rewarded.insert(level);
  // Written before the pending key goes. If the work stops in between, load() finds the level in
  // both places and ignores the pending one.
  storeLevels(kZezozorRewardedLevelsKey, uid, rewarded);
  store_.remove(zezozorProgressKey(kZezozorPendingRewardKey, uid));
}

}  // namespace diro::games
