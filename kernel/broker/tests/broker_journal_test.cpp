/*
 * Exercises BrokerJournal against real files in scratch directories: the order of steps, limits,
 * revocation, recovery after a process ended, and the checks on paths and permissions. JournalTest
 * provisions a journal before each test, while JournalCustody leaves that to the tests, which
 * arrange their own directories. The binding helpers build the entries, and the same binding has
 * to be passed to each step of an entry. Several tests finish by reading the record kinds from the
 * file: 1 reserve, 2 consume, 3 applying, 4 complete, 5 recovered as completed, 6 recovered as
 * rolled back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "broker_test_support.h"
#include "ostrel/core/broker_journal.h"

namespace {

using broker_test::Digest;
using broker_test::NumberedDigest;
using broker_test::PrivateScratch;
using ostrel::core::BrokerJournal;
using ostrel::core::JournalBinding;
using ostrel::core::JournalRecovery;

const std::string kIdentity = Digest('7');

// Reports success without flushing anything, which is enough for tests that do not depend on the
// sync.
bool NoSync(int) { return true; }

// Kind 1 makes a peer entry and kind 3 an install. A test that wants one particular refusal must
// vary only the matching argument, since a reused challenge or request id is refused on its own
// account.
JournalBinding Binding(std::uint8_t kind, const std::string& request_id, std::uint64_t challenge,
                       std::uint64_t generation = 1, const std::string& broker_id = "broker-a") {
  JournalBinding binding;
  binding.kind = kind;
  // The texts go by position: 0 is the broker id, 4 the field some tests alter, 6 the request id
  // and 7 the challenge. Position 9 is filled for installs and empty for other kinds.
  binding.texts = {broker_id,  "i1",        "i2", "i3", "i4", "i5", request_id,
                   NumberedDigest(challenge), Digest('d'),
                   kind == 3 ? Digest('a') : std::string(), Digest('e'), Digest('f')};
  binding.sequence = 1;
  binding.generation = generation;
  return binding;
}

JournalBinding Install(const std::string& request_id, std::uint64_t challenge) {
  return Binding(3, request_id, challenge);
}

class JournalTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = scratch_.MakeDirectory("journal");
    ASSERT_TRUE(BrokerJournal::Provision(directory_, kIdentity));
  }
  std::unique_ptr<BrokerJournal> Open(BrokerJournal::SyncFunction sync = NoSync) {
    return BrokerJournal::Open(directory_, kIdentity, std::move(sync));
  }
  std::string FilePath() const { return directory_ + "/journal"; }
  // Runs `steps` on the journal in a child process that then ends without closing it, as a
  // crashed broker would; true when every step succeeded.
  bool InAnEndedProcess(const std::function<bool(BrokerJournal&)>& steps) {
    // The child opens the journal itself, so the test must not hold it open at the same time; a
    // second open would be refused.
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      // _exit runs no destructors or exit handlers, so the journal is not closed in an orderly way
      // and the child does not go on into the test framework. A failed open or step gives exit
      // status 1.
      auto journal = BrokerJournal::Open(directory_, kIdentity);
      ::_exit(journal && steps(*journal) ? 0 : 1);
    }
    int status = 0;
    // Waiting matters beyond the result: once the child has ended, the system has closed its
    // descriptors and the caller can open the journal. A child killed by a signal counts as
    // failure.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  PrivateScratch scratch_;
  std::string directory_;
};

TEST_F(JournalTest, FreshJournalIsReadyAndASecondOpenIsRefusedWhileItLives) {
  auto journal = Open();
  ASSERT_TRUE(journal);
  EXPECT_TRUE(journal->Available());
  EXPECT_FALSE(journal->HasRecovery());
  EXPECT_FALSE(Open());
  journal.reset();
  // The refusal above came from the living journal and not from the file, as the same open works
  // once that object is gone.
  EXPECT_TRUE(Open());
}

TEST_F(JournalTest, ProvisionRefusesAnExistingFile) {
  EXPECT_FALSE(BrokerJournal::Provision(directory_, kIdentity));
}

TEST_F(JournalTest, OpenRefusesAnotherIdentity) {
  // The first identity is well formed but not the provisioned one; the second is not a digest at
  // all.
  EXPECT_FALSE(BrokerJournal::Open(directory_, Digest('8'), NoSync));
  EXPECT_FALSE(BrokerJournal::Open(directory_, "not-a-digest", NoSync));
}

TEST_F(JournalTest, ReserveRefusesEarlierStampsReusedChallengesAndRequestIds) {
  auto journal = Open();
  ASSERT_TRUE(journal);
  const JournalBinding install = Install("install-1", 1);
  ASSERT_TRUE(journal->Reserve(install, 10));
  // Stamp 9 lies before the 10 already recorded. The next line uses stamp 10, which is allowed,
  // and a new challenge, leaving the repeated request id as the only cause.
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-1", 2), 9));
  EXPECT_FALSE(journal->Reserve(Binding(1, "install-1", 2), 10));
  ASSERT_TRUE(journal->Consume(install, 10));
  ASSERT_TRUE(journal->MarkApplying(install, 11));
  ASSERT_TRUE(journal->Complete(install, 12));
  // A challenge is never used again, even once its entry is complete.
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-1", 1), 12));
  // The name peer-1 was refused twice above and is still free: a refused reservation uses up
  // neither its request id nor its challenge.
  EXPECT_TRUE(journal->Reserve(Binding(1, "peer-1", 2), 12));
  // The refused calls left no record; the file holds the four install steps and the last
  // reservation.
  EXPECT_EQ(broker_test::JournalRecordKinds(FilePath(), kIdentity),
            (std::vector<int>{1, 2, 3, 4, 1}));
}

TEST_F(JournalTest, StepsMustFollowTheEntryStates) {
  auto journal = Open();
  ASSERT_TRUE(journal);
  const JournalBinding peer = Binding(1, "peer-1", 1);
  const JournalBinding install = Install("install-1", 2);
  ASSERT_TRUE(journal->Reserve(peer, 1));
  ASSERT_TRUE(journal->Reserve(install, 1));
  EXPECT_FALSE(journal->MarkApplying(install, 1));  // not consumed yet
  EXPECT_FALSE(journal->Complete(install, 1));
  ASSERT_TRUE(journal->Consume(peer, 1));
  EXPECT_FALSE(journal->Consume(peer, 1));       // one use
  EXPECT_FALSE(journal->MarkApplying(peer, 1));  // peer entries are never applied
  // Only one text differs from the reservation. The attempt does no harm to the real entry, which
  // is consumed on the next try.
  JournalBinding changed = install;
  changed.texts[4] = "other";
  EXPECT_FALSE(journal->Consume(changed, 1));  // must match the reserved bytes exactly
  ASSERT_TRUE(journal->Consume(install, 1));
  // A value other than the named outcomes must be refused without settling the entry, which
  // CanRecover confirms next.
  EXPECT_FALSE(journal->Recover(install, static_cast<JournalRecovery>(2), 1));
  EXPECT_TRUE(journal->CanRecover(install));
  // A consumed install can be recovered without ever being marked as applying, and in the process
  // that consumed it. After that the entry is closed to both recovery and completion.
  EXPECT_TRUE(journal->Recover(install, JournalRecovery::kCompleted, 1));
  EXPECT_FALSE(journal->CanRecover(install));
  EXPECT_FALSE(journal->Complete(install, 1));
}

TEST_F(JournalTest, RevocationFloorsBlockGenerationsUpToThem) {
  auto journal = Open();
  ASSERT_TRUE(journal);
  ASSERT_TRUE(journal->Revoke("broker-a", 5, 1));
  // The floor itself is blocked: with floor 5, generation 5 is refused and 6 passes. Floors belong
  // to one broker id, so broker-b may still use generation 5.
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-5", 1, 5), 1));
  EXPECT_TRUE(journal->Reserve(Binding(1, "peer-6", 2, 6), 1));
  EXPECT_TRUE(journal->Reserve(Binding(1, "other-5", 3, 5, "broker-b"), 1));
  EXPECT_FALSE(journal->Revoke("broker-a", 5, 1));  // only a higher floor
  EXPECT_FALSE(journal->Revoke("broker-a", 4, 1));
  // Zero is below the floor, and the next id contains a slash, which is refused although 9 would
  // be a higher floor.
  EXPECT_FALSE(journal->Revoke("broker-a", 0, 1));
  EXPECT_FALSE(journal->Revoke("broker/a", 9, 1));
  EXPECT_TRUE(journal->Revoke("broker-a", 6, 1));
  // A reserved grant whose generation is now revoked can no longer be used.
  EXPECT_FALSE(journal->Consume(Binding(1, "peer-6", 2, 6), 1));
  journal.reset();
  // The floors survive reopening.
  journal = Open();
  ASSERT_TRUE(journal);
  // Request id and challenge are both new here, so only the floor of 6 can refuse this.
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-7", 4, 6), 1));
  // Nor can a consumed install be applied once its generation is revoked.
  const JournalBinding install = Binding(3, "install-7", 5, 7);
  ASSERT_TRUE(journal->Reserve(install, 1));
  ASSERT_TRUE(journal->Consume(install, 1));
  ASSERT_TRUE(journal->Revoke("broker-a", 7, 1));
  EXPECT_FALSE(journal->MarkApplying(install, 1));
  EXPECT_TRUE(journal->Available()) << "the refused step wrote nothing";
}

TEST_F(JournalTest, EntriesReadBackCannotBeConsumed) {
  const JournalBinding peer = Binding(1, "peer-1", 1);
  {
    auto journal = Open();
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->Reserve(peer, 1));
  }
  auto journal = Open();
  ASSERT_TRUE(journal);
  // A reservation can be consumed only through the journal object that made it. One read back from
  // the file stays unused, but it does not call for recovery as a consumed install would.
  EXPECT_FALSE(journal->Consume(peer, 2));
  EXPECT_FALSE(journal->HasRecovery());
  EXPECT_EQ(broker_test::JournalRecordKinds(FilePath(), kIdentity), (std::vector<int>{1}));
}

TEST_F(JournalTest, TheTwoHundredFiftySeventhEntryIsRefused) {
  auto journal = Open();
  ASSERT_TRUE(journal);
  for (int i = 0; i < 256; ++i) {
    // Challenges run from 1 to 256, so none repeats. Each reservation adds one record, which stays
    // far below the limit of 2048 and leaves the number of entries as the only limit reached.
    ASSERT_TRUE(journal->Reserve(Binding(1, "peer-" + std::to_string(i), i + 1), 1)) << i;
  }
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-256", 1000), 1));
}

// Fills the journal with `count` revocation records of one broker id.
void Revocations(BrokerJournal& journal, int count) {
  // Floors must rise, so each generation is one higher than the last. A failing ASSERT here leaves
  // only this helper, not the calling test.
  for (int i = 1; i <= count; ++i) ASSERT_TRUE(journal.Revoke("floor", i, 1)) << i;
}

TEST_F(JournalTest, NoRecordIsWrittenOnceTwoThousandFortyEightExist) {
  auto journal = Open();
  ASSERT_TRUE(journal);
  Revocations(*journal, 2048);
  // 5000 is well above the current floor of 2048, so the refusal comes from the full journal.
  // Being full is not a failure, and the journal stays available.
  EXPECT_FALSE(journal->Revoke("floor", 5000, 1));
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-1", 1), 1));
  EXPECT_TRUE(journal->Available());
  journal.reset();
  EXPECT_TRUE(Open());  // a full journal still opens
}

TEST_F(JournalTest, AnInstallReservationKeepsRoomForItsThreeLaterRecords) {
  auto journal = Open();
  ASSERT_TRUE(journal);
  // Leaves four free places, exactly what one install needs from reservation to completion.
  Revocations(*journal, 2044);
  // 2044 records + this reservation + applying, consume and complete = 2048.
  const JournalBinding first = Install("install-1", 1);
  ASSERT_TRUE(journal->Reserve(first, 1));
  // Now only a peer reservation fits: an install would need four more records.
  EXPECT_FALSE(journal->Reserve(Install("install-2", 2), 1));
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-1", 3), 1));  // would eat install-1's room
  // The file now holds 2045 records, and these three steps bring it to 2048. They succeed because
  // the reservations refused above could not take the places kept for them.
  EXPECT_TRUE(journal->Consume(first, 1));
  EXPECT_TRUE(journal->MarkApplying(first, 1));
  EXPECT_TRUE(journal->Complete(first, 1));
}

TEST_F(JournalTest, AFailingSyncLeavesTheJournalUnusableUntilReopened) {
  // Opening succeeds with this sync function, so the failure first shows when a record is written.
  auto journal = Open([](int) { return false; });
  ASSERT_TRUE(journal);
  const JournalBinding peer = Binding(1, "peer-1", 1);
  EXPECT_FALSE(journal->Reserve(peer, 1));
  EXPECT_FALSE(journal->Available());
  // True although no install is pending: a journal that can no longer vouch for its file also
  // reports recovery.
  EXPECT_TRUE(journal->HasRecovery());
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-2", 2), 1));
  journal.reset();
  // The frame did reach the file; reopening replays it.
  journal = Open();
  ASSERT_TRUE(journal);
  // After the replay, the request id and challenge count as used, even though the first Reserve
  // reported failure.
  EXPECT_FALSE(journal->Reserve(peer, 1));
  EXPECT_EQ(broker_test::JournalRecordKinds(FilePath(), kIdentity), (std::vector<int>{1}));
}

TEST_F(JournalTest, AChangeByAnotherPartyMakesTheJournalUntrusted) {
  auto journal = Open();
  ASSERT_TRUE(journal);
  // The first element leaves the access time alone and the second sets the modification time. The
  // contents stay the same, so the change must be noticed from the file's metadata alone.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, FilePath().c_str(), times, 0), 0);
  EXPECT_FALSE(journal->Available());
  EXPECT_TRUE(journal->HasRecovery());
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-1", 1), 1));
}

TEST_F(JournalTest, AForkedChildCannotUseItsParentsJournal) {
  auto journal = Open();
  ASSERT_TRUE(journal);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child inherits the journal object and its open descriptor. It reports through its exit
  // status, because a failed expectation in the child would not reach the parent.
  if (child == 0) {
    const bool refused = !journal->Available() && journal->HasRecovery() &&
                         !journal->Reserve(Binding(1, "peer-1", 1), 1);
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child's refused attempt must not disturb the parent, which can still reserve the same
  // entry.
  EXPECT_TRUE(journal->Reserve(Binding(1, "peer-1", 1), 1));
}

TEST_F(JournalTest, AnInstallLeftConsumedByAnEndedProcessNeedsRecovery) {
  const JournalBinding install = Install("install-1", 1);
  // Reserve and consume, then end without closing the journal.
  ASSERT_TRUE(InAnEndedProcess([&](BrokerJournal& journal) {
    return journal.Reserve(install, 1) && journal.Consume(install, 2);
  }));

  auto journal = Open();
  ASSERT_TRUE(journal);
  EXPECT_TRUE(journal->HasRecovery());
  // Until the install is settled, new reservations are refused, even for an unrelated peer with a
  // fresh challenge.
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-1", 2), 3));
  EXPECT_FALSE(journal->MarkApplying(install, 3));  // not live in this process
  // Recovery has to name the exact entry: one differing text is enough to be refused.
  JournalBinding other = install;
  other.texts[4] = "i4-other";
  EXPECT_FALSE(journal->CanRecover(other));
  EXPECT_TRUE(journal->CanRecover(install));
  EXPECT_TRUE(journal->Recover(install, JournalRecovery::kRolledBack, 3));
  EXPECT_FALSE(journal->HasRecovery());
  EXPECT_TRUE(journal->Reserve(Binding(1, "peer-1", 2), 3));
  // Rolling back adds a record of kind 6 and keeps the earlier ones; the reservation refused
  // before now follows it.
  EXPECT_EQ(broker_test::JournalRecordKinds(FilePath(), kIdentity),
            (std::vector<int>{1, 2, 6, 1}));
}

TEST_F(JournalTest, AnInstallLeftApplyingByAnEndedProcessIsRecoveredNotCompleted) {
  const JournalBinding install = Install("install-1", 1);
  // Reach the applying step, then end without completing or closing the journal.
  ASSERT_TRUE(InAnEndedProcess([&](BrokerJournal& journal) {
    return journal.Reserve(install, 1) && journal.Consume(install, 2) && journal.MarkApplying(install, 3);
  }));

  auto journal = Open();
  ASSERT_TRUE(journal);
  EXPECT_TRUE(journal->HasRecovery());
  // This process never applied the install: it may not record it as complete.
  EXPECT_FALSE(journal->Complete(install, 4));
  EXPECT_TRUE(journal->CanRecover(install));
  EXPECT_TRUE(journal->Recover(install, JournalRecovery::kCompleted, 4));
  EXPECT_FALSE(journal->HasRecovery());
  // Completion found by recovery is stored as kind 5, apart from the 4 that Complete writes, so
  // the file shows which way an install ended.
  EXPECT_EQ(broker_test::JournalRecordKinds(FilePath(), kIdentity),
            (std::vector<int>{1, 2, 3, 5}));
}

// Has no SetUp, since these tests choose the directory layout themselves and some need a parent
// directory or a second one.
class JournalCustody : public testing::Test {
 protected:
  PrivateScratch scratch_;
};

TEST_F(JournalCustody, AGroupWritableDirectoryIsRefused) {
  const std::string directory = scratch_.MakeDirectory("journal");
  ASSERT_TRUE(BrokerJournal::Provision(directory, kIdentity));
  ASSERT_EQ(::chmod(directory.c_str(), 0770), 0);
  EXPECT_FALSE(BrokerJournal::Open(directory, kIdentity));
  // The last component may carry no group or other bit at all, not even read.
  ASSERT_EQ(::chmod(directory.c_str(), 0740), 0);
  EXPECT_FALSE(BrokerJournal::Open(directory, kIdentity));
  // Restoring the mode is enough to open the journal again, so the refusals above came from the
  // permission bits alone.
  ASSERT_EQ(::chmod(directory.c_str(), 0700), 0);
  EXPECT_TRUE(BrokerJournal::Open(directory, kIdentity));
}

TEST_F(JournalCustody, AGroupWritableAncestorIsRefused) {
  const std::string parent = scratch_.MakeDirectory("parent");
  const std::string directory = scratch_.MakeDirectory("parent/journal");
  ASSERT_TRUE(BrokerJournal::Provision(directory, kIdentity));
  ASSERT_EQ(::chmod(parent.c_str(), 0775), 0);
  EXPECT_FALSE(BrokerJournal::Open(directory, kIdentity));
  // Provision applies the rule for ancestors too, so no new journal can be created under such a
  // parent.
  EXPECT_FALSE(BrokerJournal::Provision(scratch_.MakeDirectory("parent/second"), kIdentity));
  ASSERT_EQ(::chmod(parent.c_str(), 0755), 0);  // readable by others is fine above the last
  EXPECT_TRUE(BrokerJournal::Open(directory, kIdentity));
}

TEST_F(JournalCustody, ASymbolicLinkComponentIsRefused) {
  const std::string real = scratch_.MakeDirectory("real");
  const std::string directory = scratch_.MakeDirectory("real/journal");
  ASSERT_TRUE(BrokerJournal::Provision(directory, kIdentity));
  // One link stands in the middle of a path and the other at its end. Both lead to the valid
  // directory, which still opens by its real path.
  ASSERT_EQ(::symlink(real.c_str(), (scratch_.path() + "/alias").c_str()), 0);
  ASSERT_EQ(::symlink(directory.c_str(), (scratch_.path() + "/last").c_str()), 0);
  EXPECT_FALSE(BrokerJournal::Open(scratch_.path() + "/alias/journal", kIdentity));
  EXPECT_FALSE(BrokerJournal::Open(scratch_.path() + "/last", kIdentity));
  EXPECT_TRUE(BrokerJournal::Open(directory, kIdentity));
}

TEST_F(JournalCustody, AJournalFileThatIsALinkOrNotPrivateIsRefused) {
  const std::string directory = scratch_.MakeDirectory("journal");
  ASSERT_TRUE(BrokerJournal::Provision(directory, kIdentity));
  const std::string file = directory + "/journal";
  // A single group read bit on the file is enough for refusal, although the directory itself is
  // private.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  EXPECT_FALSE(BrokerJournal::Open(directory, kIdentity));
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  const std::string second_name = directory + "/copy";
  // A hard link gives the file a second name and a link count of 2; once that name is removed, the
  // journal opens again.
  ASSERT_EQ(::link(file.c_str(), second_name.c_str()), 0);
  EXPECT_FALSE(BrokerJournal::Open(directory, kIdentity));
  ASSERT_EQ(::unlink(second_name.c_str()), 0);
  EXPECT_TRUE(BrokerJournal::Open(directory, kIdentity));

  const std::string linked = scratch_.MakeDirectory("linked");
  // The target is the valid journal file and the directory is private, so the symbolic link is
  // what gets refused.
  ASSERT_EQ(::symlink(file.c_str(), (linked + "/journal").c_str()), 0);
  EXPECT_FALSE(BrokerJournal::Open(linked, kIdentity));
}

TEST_F(JournalCustody, MalformedPathsAreRefused) {
  const std::string directory = scratch_.MakeDirectory("journal");
  ASSERT_TRUE(BrokerJournal::Provision(directory, kIdentity));
  // Four of these lead to the provisioned directory by another spelling: a trailing slash, a
  // parent step, a doubled slash and a final dot. They are refused for how they are written, not
  // for where they lead.
  for (const std::string& path :
       {std::string(), std::string("/"), directory + "/", directory + "/../journal",
        scratch_.path() + "//journal", directory + "/.", std::string(4097, 'a')}) {
    EXPECT_FALSE(BrokerJournal::Open(path, kIdentity)) << path;
  }
}

TEST_F(JournalCustody, AReplacedDirectoryIsNoticed) {
  const std::string directory = scratch_.MakeDirectory("journal");
  ASSERT_TRUE(BrokerJournal::Provision(directory, kIdentity));
  auto journal = BrokerJournal::Open(directory, kIdentity);
  ASSERT_TRUE(journal);
  // The open file moves along with its directory and stays usable to the system, while the old
  // path now names a new, empty directory. The journal has to compare the path with what it opened
  // to notice.
  ASSERT_EQ(::rename(directory.c_str(), (scratch_.path() + "/moved").c_str()), 0);
  scratch_.MakeDirectory("journal");
  EXPECT_FALSE(journal->Available());
  EXPECT_FALSE(journal->Reserve(Binding(1, "peer-1", 1), 1));
}

}  // namespace
