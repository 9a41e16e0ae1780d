/*
 * Drives a wendril presence through binds, route events and disposal, and checks the revision
 * numbers its listeners are given. HeldReads keeps a preference read waiting until the test
 * completes it, so the test decides which read ends first, and Notifications logs the revision at
 * each notification. Work on the main loop has to be run by hand: a test pumps until a condition
 * holds, or drains the loop before it checks that nothing more happened.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_presence.h>
#include <diro/correction/wendril_vuduvavion_observer.h>
#include <diro/platform/completer.h>
#include <diro/platform/crypto.h>
#include <diro/platform/main_loop.h>

namespace diro::correction {
namespace {

// Preference reads that finish when the test says so; those still held when it ends finish
// then (as unreadable), so that no read is left waiting.
struct HeldReads {
  ~HeldReads() {
    // Tests leave completed reads in `pending`, hence tryComplete, which may meet a read that
    // already has its answer.
    for (platform::Completer<bool>& read : pending) read.tryComplete(false);
    // Lets the resumed reads finish while the vectors still exist. HeldReads is declared before
    // the presence in each test, so the presence is already gone here.
    platform::drainMainLoop();
  }
  DiroWendrilPresence::EntryReader reader() {
    // Captures live in the lambda object, not in the coroutine frame, so `this` is used before the
    // co_await and not after it.
    return [this](std::string key) -> platform::Task<bool> {
      keys.push_back(key);
      platform::Completer<bool> read;
      // The stored copy shares its state with the local completer: completing the copy resumes the
      // co_await below.
      pending.push_back(read);
      co_return co_await read;
    };
  }
  std::vector<std::string> keys;
  std::vector<platform::Completer<bool>> pending;
};

struct Notifications {
  explicit Notifications(DiroWendrilPresence& presence)
      : subscription(presence.listen([this, &presence] { revisions.push_back(presence.revision()); })) {}
  // Declared before `subscription`, so the vector exists before the listener can run and outlives
  // the subscription. The listener holds `this`, so the object must stay where it was built.
  std::vector<std::uint64_t> revisions;
  platform::Subscription subscription;
};

TEST(PresenceTest, BindingTheSameOwnerAgainChangesNothing) {
  HeldReads reads;
  DiroWendrilPresence presence(reads.reader());
  Notifications heard(presence);
  presence.bindOwner(std::nullopt);
  presence.bindOwner(std::nullopt);
  EXPECT_EQ(heard.revisions, std::vector<std::uint64_t>{1}) << "the first bind binds even none";
  presence.bindOwner("uid-1");
  presence.bindOwner("uid-1");
  EXPECT_EQ(heard.revisions, (std::vector<std::uint64_t>{1, 2}));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return reads.keys.size() == 2; }, std::chrono::seconds(5)));
  // Four binds give two reads. Without an owner the key is bare; with one it ends in the hash of
  // the id, not the id itself.
  EXPECT_EQ(reads.keys, (std::vector<std::string>{"diro.wendril.enabled",
                                                   "diro.wendril.enabled." + platform::sha256Hex("uid-1")}));
}

TEST(PresenceTest, OnlyTheReadOfTheOwnerBoundLastNotifies) {
  HeldReads reads;
  DiroWendrilPresence presence(reads.reader());
  Notifications heard(presence);
  presence.bindOwner("owner-a");
  // Waits for A's read before B is bound, so that index 0 is surely A's and index 1 B's.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return reads.pending.size() == 1; }, std::chrono::seconds(5)));
  presence.bindOwner("owner-b");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return reads.pending.size() == 2; }, std::chrono::seconds(5)));
  reads.pending[0].complete(true);
  platform::drainMainLoop();
  EXPECT_EQ(heard.revisions, (std::vector<std::uint64_t>{1, 2})) << "two binds, A's late read ignored";
  reads.pending[1].complete(false);  // correction stays on whatever the entry says
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return heard.revisions.size() == 3; }, std::chrono::seconds(5)));
  EXPECT_EQ(heard.revisions.back(), 3u);

  // One load per owner: the host's initialize after the bind's reads nothing more.
  platform::runUntilComplete(presence.initialize());
  EXPECT_EQ(reads.keys.size(), 2u);
}

TEST(PresenceTest, AFailedReadIsIgnoredSilently) {
  DiroWendrilPresence presence([](std::string) -> platform::Task<bool> {
    throw std::runtime_error("unreadable preferences");
    // Not reached, but it makes the lambda a coroutine; without it the call itself would throw
    // instead of returning a task that fails.
    co_return false;
  });
  Notifications heard(presence);
  presence.bindOwner("uid-1");
  platform::runUntilComplete(presence.initialize());
  // Drains several times because work run by one drain may post more for the next.
  for (int i = 0; i < 5; ++i) platform::drainMainLoop();
  EXPECT_EQ(heard.revisions, std::vector<std::uint64_t>{1});
}

TEST(PresenceTest, PushesMoveTheRevisionUntilDisposal) {
  HeldReads reads;
  DiroWendrilPresence presence(reads.reader());
  DiroWendrilVuduvavionObserver observer(presence);
  observer.didPush(nullptr, nullptr);
  observer.didPop(nullptr, nullptr);
  observer.didRemove(nullptr, nullptr);
  observer.didReplace(nullptr, nullptr);
  EXPECT_EQ(presence.revision(), 1u);

  presence.bindOwner("uid-1");
  presence.dispose();
  EXPECT_TRUE(presence.disposed());
  // The push gave 1, the bind 2 and the disposal itself 3; pop, remove and replace added nothing.
  EXPECT_EQ(presence.revision(), 3u);
  observer.didPush(nullptr, nullptr);
  presence.bindOwner("uid-2");
  platform::runUntilComplete(presence.initialize());
  for (int i = 0; i < 5; ++i) platform::drainMainLoop();
  // Answers that arrive after disposal must not move the revision either.
  for (auto& read : reads.pending) read.complete(true);
  for (int i = 0; i < 5; ++i) platform::drainMainLoop();
  EXPECT_EQ(presence.revision(), 3u);
}

}  // namespace
}  // namespace diro::correction
