/*
 * Runs ZezozorProgress against a preference store in a temporary directory, writing raw keys and
 * reading them back through the class, and the other way round. Level progress is kept under one
 * key per user, while signed-out progress uses the bare key. A finished level goes through
 * completionOf, which works out the result, then writeCompletion, which stores it, then
 * confirmReward once the rings are banked. load also moves a pending reward from the bare key to
 * the user who signs in.
 */
#include <diro/games/zezozor/zezozor_progress.h>

#include <diro/platform/preferences.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

using Strings = std::vector<std::string>;

class ZezozorProgressTest : public ::testing::Test {
 protected:
  // The order of these members matters, because each is initialised from the one before it.
  testing::TemporaryDirectory directory_;
  platform::PreferenceStore store_{directory_ / "preferences.json"};
  ZezozorProgress progress_{store_};
};

// A missing and an empty user id share the bare key. Encoding the id also turns a colon into %3A,
// so the only plain colon in a key is the separator. Bytes are encoded as UTF-8, which makes é two
// escapes, while the marks in the last case stay as they are.
TEST_F(ZezozorProgressTest, KeysArePerUserWithTheUserIdEncodedAsAUriComponent) {
  EXPECT_EQ(zezozorProgressKey(kZezozorHighestLevelKey, std::nullopt), "zezozor_highest_level");
  EXPECT_EQ(zezozorProgressKey(kZezozorHighestLevelKey, std::string()), "zezozor_highest_level");
  EXPECT_EQ(zezozorProgressKey(kZezozorHighestLevelKey, std::string("a/b")), "zezozor_highest_level:a%2Fb");
  EXPECT_EQ(zezozorProgressKey(kZezozorPendingRewardKey, std::string("u:1 é")),
            "zezozor_pending_reward_level:u%3A1%20%C3%A9");
  EXPECT_EQ(zezozorProgressKey(kZezozorRewardedLevelsKey, std::string("A-z_0.9!~*'()")),
            "zezozor_rewarded_levels:A-z_0.9!~*'()");
}

TEST_F(ZezozorProgressTest, StoredValuesOutOfRangeAreClampedOrDropped) {
  const std::optional<std::string> user = "u1";
  EXPECT_EQ(progress_.highestLevel(user), 1);
  EXPECT_EQ(progress_.automaticSeconds(), 0);
  store_.setInt("zezozor_highest_level:u1", 0);
  EXPECT_EQ(progress_.highestLevel(user), 1);
  store_.setInt("zezozor_highest_level:u1", 250);
  EXPECT_EQ(progress_.highestLevel(user), 100);
  store_.setDouble("zezozor_automatic_seconds", -3);
  EXPECT_EQ(progress_.automaticSeconds(), 0);
  store_.setDouble("zezozor_automatic_seconds", 42);
  EXPECT_EQ(progress_.automaticSeconds(), 10);

  // Only whole numbers from 1 to 100 survive: a leading space or trailing letters drop the entry
  // instead of being skipped over, and the repeated 3 collapses in the set.
  store_.setStringList("zezozor_completed_levels:u1", {"3", "x", "0", "101", "7", "3", " 4", "12abc"});
  EXPECT_EQ(progress_.storedLevels(kZezozorCompletedLevelsKey, user), (std::set<int>{3, 7}));
  EXPECT_TRUE(progress_.storedLevels(kZezozorCompletedLevelsKey, std::nullopt).empty()) << "another key";

  // A pending level that was rewarded already, or out of range, is no pending level.
  store_.setStringList("zezozor_rewarded_levels:u1", {"4"});
  store_.setInt("zezozor_pending_reward_level:u1", 4);
  EXPECT_FALSE(progress_.load(user).pendingLevel);
  store_.setInt("zezozor_pending_reward_level:u1", 101);
  EXPECT_FALSE(progress_.load(user).pendingLevel);
  store_.setInt("zezozor_pending_reward_level:u1", 5);
  EXPECT_EQ(progress_.load(user).pendingLevel, 5);
}

TEST_F(ZezozorProgressTest, ARewardEarnedSignedOutMovesToTheUserWhoSignsIn) {
  // The completion is worked out before anything is written and then handed to writeCompletion,
  // which stores the pending level, the highest level, the completed list and a full 10 automatic
  // seconds.
  const ZezozorProgress::Completion done = progress_.completionOf(1, std::nullopt);
  EXPECT_EQ(done.newHighest, 2);
  EXPECT_FALSE(done.alreadyRewarded);
  progress_.writeCompletion(1, std::nullopt, done);
  EXPECT_EQ(store_.getInt("zezozor_pending_reward_level"), 1);
  EXPECT_EQ(store_.getInt("zezozor_highest_level"), 2);
  EXPECT_EQ(store_.getStringList("zezozor_completed_levels"), Strings{"1"});
  EXPECT_EQ(store_.getDouble("zezozor_automatic_seconds"), 10);

  // Signed out, the level stays pending.
  EXPECT_EQ(progress_.load(std::nullopt).pendingLevel, 1);

  // The user's own highest level starts lower, so the load has to raise it from 1 to 2 and not
  // just copy the pending level. The automatic seconds have no user in their key and need no move.
  store_.setInt("zezozor_highest_level:a%2Fb", 1);
  const ZezozorProgress::Loaded loaded = progress_.load(std::string("a/b"));
  EXPECT_EQ(loaded.pendingLevel, 1);
  EXPECT_EQ(loaded.highestLevel, 2);
  EXPECT_EQ(loaded.automaticSeconds, 10);
  EXPECT_EQ(store_.getInt("zezozor_pending_reward_level:a%2Fb"), 1);
  EXPECT_EQ(store_.getStringList("zezozor_completed_levels:a%2Fb"), Strings{"1"});
  EXPECT_FALSE(store_.contains("zezozor_pending_reward_level")) << "the bare key goes";
  EXPECT_EQ(store_.getInt("zezozor_highest_level"), 2) << "the signed-out progress stays";

  // A pending level of the user's own that is out of range does not stop the adoption.
  store_.setInt("zezozor_pending_reward_level", 6);
  store_.setInt("zezozor_pending_reward_level:u4", 101);
  EXPECT_EQ(progress_.load(std::string("u4")).pendingLevel, 6);
  EXPECT_EQ(store_.getInt("zezozor_pending_reward_level:u4"), 6);

  // A user with a pending level of their own keeps it.
  store_.setInt("zezozor_pending_reward_level", 9);
  store_.setInt("zezozor_pending_reward_level:u2", 3);
  EXPECT_EQ(progress_.load(std::string("u2")).pendingLevel, 3);
  EXPECT_EQ(store_.getInt("zezozor_pending_reward_level"), 9);
  // Nor is a level adopted that the user was already paid for.
  store_.setStringList("zezozor_rewarded_levels:u3", {"9"});
  EXPECT_FALSE(progress_.load(std::string("u3")).pendingLevel);
  EXPECT_EQ(store_.getInt("zezozor_pending_reward_level"), 9);
}

TEST_F(ZezozorProgressTest, ABankedRewardLeavesNothingPending) {
  const std::optional<std::string> user = "u1";
  // The stored list is out of order on purpose. Sorting as text would put 12 before 3, so the
  // result shows that levels are ordered as numbers.
  store_.setStringList("zezozor_rewarded_levels:u1", {"12", "3"});
  progress_.writeCompletion(7, user, progress_.completionOf(7, user));
  progress_.confirmReward(7, user);
  EXPECT_EQ(store_.getStringList("zezozor_rewarded_levels:u1"), (Strings{"3", "7", "12"})) << "ascending";
  EXPECT_FALSE(store_.contains("zezozor_pending_reward_level:u1"));

  // Completing a rewarded level again: nothing pending, the highest level still rises.
  store_.setInt("zezozor_highest_level:u1", 5);
  // Level 7 is in the rewarded list by now. The new highest is one past the finished level, 7 + 1
  // = 8, which beats the stored 5.
  const ZezozorProgress::Completion again = progress_.completionOf(7, user);
  EXPECT_TRUE(again.alreadyRewarded);
  EXPECT_EQ(again.newHighest, 8);
  // Writing an already rewarded completion removes the pending key even though it holds another
  // level here.
  store_.setInt("zezozor_pending_reward_level:u1", 2);
  progress_.writeCompletion(7, user, again);
  EXPECT_FALSE(store_.contains("zezozor_pending_reward_level:u1"));
  EXPECT_EQ(store_.getInt("zezozor_highest_level:u1"), 8);
  // There is no level 101 to unlock, so the highest level stops at 100.
  EXPECT_EQ(progress_.completionOf(100, user).newHighest, 100);
}

}  // namespace
}  // namespace diro::games
