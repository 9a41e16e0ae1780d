/*
 * Checks how a lease moves a web process into a cgroup of its own with a memory.low value, and how
 * it moves it back. The lease works on a temporary tree, and its effects are read from the lease
 * directory, the state file and the cgroup.procs file of the starting cgroup. Building a lease
 * already settles what an earlier run left, so a test of that step plants its leftovers before
 * makeLease(), while a test of begin() plants obstacles after it. Some tests use the real proc
 * tree with a live child, others a fixture tree in which they choose the cgroup and the start
 * ticks.
 */
#include "playback_lease.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_cgroup_tree.h"
#include "surface_test_kit.h"

namespace diro::portal {
namespace {

using runner::testing::TemporaryDirectory;
using runner::testing::writeTextFile;
using testing::FakeCgroupDirectories;
using testing::readWhole;
using testing::StandInWebProcess;

// lstat looks at the name itself, so a dangling link counts as existing.
bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// A cgroup root, a runtime directory and a profile under one temporary directory, with a
// stand-in web process whose starting cgroup exists in the fake tree.
class LeaseTest : public ::testing::Test {
 protected:
  LeaseTest() : web_(directory_.path()) {
    for (const char* name : {"cgroup", "run"}) ::mkdir(directory_.file(name).c_str(), 0700);
    paths_.cgroupRoot = directory_.file("cgroup");
    paths_.runtimeDirectory = directory_.file("run");
    paths_.profilePath = directory_.file("youtube-memory-profile.conf");
    // The cgroup path brings its own leading slash. In a container's root cgroup it is "/" alone,
    // so original_ then ends in a slash and leaseDirectory_ contains a doubled one.
    original_ = paths_.cgroupRoot + web_.cgroup();
    std::filesystem::create_directories(original_);
    // Empty at first, so a process ID found here later shows a move back, and an empty file shows
    // that no process was moved.
    writeTextFile(original_ + "/cgroup.procs", "");
    leaseDirectory_ = original_ + "/diro-youtube-playback";
    statePath_ = paths_.runtimeDirectory + "/diro-youtube-playback.state";
  }

  // Each call acts as a new run of the program. Changes to paths_, such as another procRoot, have
  // to come before it.
  std::unique_ptr<DiroYoutubePlaybackLease> makeLease() {
    return std::make_unique<DiroYoutubePlaybackLease>(paths_, std::make_shared<FakeCgroupDirectories>());
  }

  void writeProfile(const std::string& content, int mode = 0600) { writeTextFile(paths_.profilePath, content, mode); }

  // The state file's text byte for byte: five lines in this order, each ended by a newline. It
  // serves both as the expected result of begin() and as a record to plant.
  std::string stateRecord(pid_t pid, uint64_t ticks) const {
    return "pid=" + std::to_string(pid) + "\nstart_ticks=" + std::to_string(ticks) + "\noriginal=" + original_ +
           "\nlease=" + leaseDirectory_ + "\nmemory_low_bytes=33554432\n";
  }

  // A lease left behind by a run that crashed.
  void leaveLeaseBehind(const std::string& record, int mode = 0600) {
    FakeCgroupDirectories().make(leaseDirectory_);
    writeTextFile(statePath_, record, mode);
  }

  // Declared before web_, whose constructor copies its program into this directory. Members are
  // destroyed in reverse order, so the child is gone before the directory object is.
  TemporaryDirectory directory_;
  StandInWebProcess web_;
  LeasePaths paths_;
  std::string original_;
  std::string leaseDirectory_;
  std::string statePath_;
};

TEST_F(LeaseTest, BeginProtectsTheWebProcessAndReleaseMovesItBack) {
  writeProfile("memory_low_bytes=33554432\n");
  auto lease = makeLease();
  ASSERT_TRUE(lease->begin(web_.pid()));
  EXPECT_TRUE(lease->active());

  const uint64_t ticks = ProcessProbe().process_start_ticks(web_.pid());
  ASSERT_NE(ticks, 0u);
  EXPECT_EQ(readWhole(statePath_), stateRecord(web_.pid(), ticks));
  struct stat status {};
  ASSERT_EQ(::stat(statePath_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(readWhole(leaseDirectory_ + "/memory.low"), "33554432");
  // The fake file only records the write; no kernel moves the child or updates the other
  // cgroup.procs file. The ID that appears in the starting cgroup's file after the release was
  // therefore written there by the lease.
  EXPECT_EQ(readWhole(leaseDirectory_ + "/cgroup.procs"), std::to_string(web_.pid()));

  ::testing::internal::CaptureStderr();
  lease->release("player-close");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "DIRO_YOUTUBE_LEASE released reason=player-close\n");
  EXPECT_FALSE(lease->active());
  EXPECT_EQ(readWhole(original_ + "/cgroup.procs"), std::to_string(web_.pid()));
  EXPECT_FALSE(exists(leaseDirectory_));
  EXPECT_FALSE(exists(statePath_));

  ::testing::internal::CaptureStderr();
  lease->release("player-close");  // inactive: nothing, not even a log line
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Both limits are inclusive: 16 MiB is 16777216 and 512 MiB is 536870912, and one byte beyond
// either is refused. The final newline may be missing but not doubled, and a file its group can
// write is refused. Leading zeros do no harm, while a number too large for 64 bits gives no value
// instead of wrapping round.
TEST(MemoryProfileTest, AcceptsOneLineWithinSixteenTo512MiB) {
  TemporaryDirectory directory;
  const std::string path = directory.file("profile.conf");
  struct Case {
    const char* content;
    int mode;
    std::optional<uint64_t> value;
  };
  for (const Case& c : {Case{"memory_low_bytes=16777216\n", 0600, 16777216},
                        Case{"memory_low_bytes=536870912", 0644, 536870912},
                        Case{"memory_low_bytes=16777215\n", 0600, std::nullopt},
                        Case{"memory_low_bytes=536870913\n", 0600, std::nullopt},
                        Case{"memory_low_bytes=33554432\n\n", 0600, std::nullopt},
                        Case{"memory_low_bytes=33554432\n", 0620, std::nullopt},
                        Case{"memory_low_bytes=99999999999999999999999\n", 0600, std::nullopt},
                        Case{"memory_low_bytes=0000000000000000000000033554432\n", 0600, 33554432},
                        Case{"", 0600, std::nullopt}}) {
    writeTextFile(path, c.content, c.mode);
    EXPECT_EQ(readMemoryProfile(path), c.value) << c.content << " mode " << c.mode;
  }
  EXPECT_EQ(readMemoryProfile(directory.file("missing.conf")), std::nullopt);
  ::symlink(path.c_str(), directory.file("link.conf").c_str());
  // The last case left the file empty, which is refused in itself. With valid content in the
  // target, the content is no longer a reason to refuse the link.
  writeTextFile(path, "memory_low_bytes=33554432\n");
  EXPECT_EQ(readMemoryProfile(directory.file("link.conf")), std::nullopt);
}

TEST_F(LeaseTest, NoLeaseWithoutAnAcceptedProfile) {
  auto lease = makeLease();
  EXPECT_FALSE(lease->begin(web_.pid()));
  // One byte below the lower limit. The same lease object is asked again, so a profile is looked
  // for at each begin() and not just when the lease is built.
  writeProfile("memory_low_bytes=16777215\n");
  EXPECT_FALSE(lease->begin(web_.pid()));
  EXPECT_FALSE(exists(leaseDirectory_));
  EXPECT_FALSE(exists(statePath_));
}

TEST_F(LeaseTest, OnlyAnOwnedWebProcessIsLeased) {
  writeProfile("memory_low_bytes=33554432\n");
  // A child of this program just like web_, so the name of its executable is what sets it apart.
  // The other two candidates, the parent process and process 1, are not children at all.
  StandInWebProcess other(directory_.path(), "sleeper");
  auto lease = makeLease();
  EXPECT_FALSE(lease->begin(other.pid()));
  EXPECT_FALSE(lease->begin(::getppid()));
  EXPECT_FALSE(lease->begin(1));
  EXPECT_FALSE(exists(leaseDirectory_));
  EXPECT_FALSE(exists(statePath_));
}

TEST_F(LeaseTest, BeginUndoesEverythingWhenAnotherRunHoldsTheStateFile) {
  writeProfile("memory_low_bytes=33554432\n");
  auto lease = makeLease();
  // Written after makeLease(), because a lease under construction would take the file for a
  // leftover.
  writeTextFile(statePath_, "held by another runner\n");
  EXPECT_FALSE(lease->begin(web_.pid()));
  EXPECT_FALSE(exists(leaseDirectory_));
  EXPECT_FALSE(exists(statePath_));  // cleared, so the next begin can succeed
  EXPECT_TRUE(lease->begin(web_.pid()));
}

TEST_F(LeaseTest, BeginFailsWhileALeaseDirectoryIsLeft) {
  writeProfile("memory_low_bytes=33554432\n");
  auto lease = makeLease();
  // The directory alone is enough to make begin() fail, and the failure must not leave a state
  // file that a later start would read as a lease.
  FakeCgroupDirectories().make(leaseDirectory_);
  EXPECT_FALSE(lease->begin(web_.pid()));
  EXPECT_FALSE(exists(statePath_));
}

TEST_F(LeaseTest, ALeftoverLeaseOfTheWebProcessIsSettledAtStart) {
  // The record carries the child's real start ticks, so it matches a live process and the ID is
  // written back to the starting cgroup.
  leaveLeaseBehind(stateRecord(web_.pid(), ProcessProbe().process_start_ticks(web_.pid())));
  auto lease = makeLease();
  EXPECT_EQ(readWhole(original_ + "/cgroup.procs"), std::to_string(web_.pid()));
  EXPECT_FALSE(exists(leaseDirectory_));
  EXPECT_FALSE(exists(statePath_));
}

TEST_F(LeaseTest, ALeftoverLeaseWhoseProcessIdWasReusedLeavesThatProgramAlone) {
  StandInWebProcess other(directory_.path(), "sleeper");
  // The ticks are the other program's own and so agree with the record; it is the executable's
  // name that keeps its ID out of the starting cgroup. The directory and the record are cleared
  // all the same.
  leaveLeaseBehind(stateRecord(other.pid(), ProcessProbe().process_start_ticks(other.pid())));
  auto lease = makeLease();
  EXPECT_EQ(readWhole(original_ + "/cgroup.procs"), "");
  EXPECT_FALSE(exists(leaseDirectory_));
  EXPECT_FALSE(exists(statePath_));
}

TEST_F(LeaseTest, ALeftoverWhoseLeaseDirectoryIsAlreadyGoneIsCleared) {
  // Just the record is planted. A lease directory that is already missing counts as settled and
  // does not keep the record alive.
  writeTextFile(statePath_, stateRecord(web_.pid(), ProcessProbe().process_start_ticks(web_.pid())), 0600);
  auto lease = makeLease();
  EXPECT_FALSE(exists(statePath_));
  EXPECT_FALSE(exists(leaseDirectory_));
}

// Covers a record with an extra line, a file that its group can write, a cgroup outside the
// configured root, and a record naming process 1. In each case neither the state file nor the
// directory is touched.
TEST_F(LeaseTest, AnUntrustedOrMalformedLeftoverIsLeftUnsettled) {
  const std::string good = stateRecord(web_.pid(), 1);
  // The lease path is the original path plus the usual directory name, so the two lines agree with
  // each other and the location is what is wrong.
  const std::string foreignOriginal = "pid=" + std::to_string(web_.pid()) + "\nstart_ticks=1\noriginal=/tmp/x\nlease=" +
                                      "/tmp/x/diro-youtube-playback\nmemory_low_bytes=33554432\n";
  struct Case {
    std::string record;
    int mode;
  };
  for (const Case& c : {Case{good + "extra=1\n", 0600}, Case{good, 0664}, Case{foreignOriginal, 0600},
                        Case{"pid=1\n" + good.substr(good.find("start_ticks")), 0600}}) {
    leaveLeaseBehind(c.record, c.mode);
    auto lease = makeLease();
    EXPECT_TRUE(exists(statePath_)) << c.record;
    EXPECT_TRUE(exists(leaseDirectory_)) << c.record;
    // The lease has left both in place, so they are removed by hand; otherwise the next round's
    // mkdir would fail on the existing directory.
    FakeCgroupDirectories().remove(leaseDirectory_);
    ::unlink(statePath_.c_str());
  }
}

// Describes the stand-in web process in a fixture proc tree, in the cgroup that
// `cgroupLine` names, with start ticks 777.
void describeInProcTree(const std::string& procRoot, pid_t pid, const std::string& cgroupLine) {
  const std::string process = procRoot + "/" + std::to_string(pid);
  std::filesystem::create_directories(process);
  // The parent is this program and the first user ID is its own, which makes the process count as
  // owned.
  writeTextFile(process + "/status", "Name:\tWebKitWebProcess\nPPid:\t" + std::to_string(::getpid()) + "\nUid:\t" +
                                         std::to_string(::getuid()) + "\t0\t0\t0\n");
  // The start ticks are field 22 of the line: the ID, the name in brackets, the state, eighteen
  // numbers, then 777. The space inside the name would shift the count for a reader that simply
  // splits at spaces.
  writeTextFile(process + "/stat",
                std::to_string(pid) + " (Web Kit) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 777 19 20\n");
  // A line of another hierarchy comes first, so the "0::" line has to be searched for.
  writeTextFile(process + "/cgroup", "1:name=systemd:/user\n" + cgroupLine + "\n");
  ::symlink("/usr/lib/webkit/WebKitWebProcess", (process + "/exe").c_str());
}

// A web process in the root cgroup: its starting path is the cgroup root itself, and the
// lease directory's path keeps the doubled "/" the record is checked against.
TEST_F(LeaseTest, AWebProcessInTheRootCgroupIsLeasedBelowTheRoot) {
  writeProfile("memory_low_bytes=33554432\n");
  paths_.procRoot = directory_.file("proc");
  describeInProcTree(paths_.procRoot, web_.pid(), "0::/");
  writeTextFile(paths_.cgroupRoot + "/cgroup.procs", "");

  auto lease = makeLease();
  ASSERT_TRUE(lease->begin(web_.pid()));
  // The cgroup "/" is appended to the root and "/diro-youtube-playback" to that, which gives "//";
  // the recorded original ends in "/" for the same reason.
  const std::string rootLease = paths_.cgroupRoot + "//diro-youtube-playback";
  EXPECT_EQ(lease->leaseDirectory(), rootLease);
  EXPECT_EQ(readWhole(statePath_), "pid=" + std::to_string(web_.pid()) + "\nstart_ticks=777\noriginal=" +
                                       paths_.cgroupRoot + "/\nlease=" + rootLease +
                                       "\nmemory_low_bytes=33554432\n");

  // The next run settles it as a leftover: the process goes back to the root.
  auto next = makeLease();
  EXPECT_EQ(readWhole(paths_.cgroupRoot + "/cgroup.procs"), std::to_string(web_.pid()));
  EXPECT_FALSE(exists(rootLease));
  EXPECT_FALSE(exists(statePath_));
  ::testing::internal::CaptureStderr();
  // This lease was never released, although its directory and record are already gone. It is
  // destroyed while stderr is captured, so that anything it prints stays out of the test output.
  lease.reset();
  ::testing::internal::GetCapturedStderr();
}

// The process ID may have passed to another program by the time the player closes: a
// process whose start time differs is not the one leased, and stays where it is.
TEST_F(LeaseTest, ReleaseLeavesAProcessThatReusedTheIdAlone) {
  writeProfile("memory_low_bytes=33554432\n");
  paths_.procRoot = directory_.file("proc");
  describeInProcTree(paths_.procRoot, web_.pid(), "0::" + web_.cgroup());
  auto lease = makeLease();
  ASSERT_TRUE(lease->begin(web_.pid()));

  const std::string stat = paths_.procRoot + "/" + std::to_string(web_.pid()) + "/stat";
  // Just the start ticks change, from 777 to 778; the ID, the parent and the executable still
  // match. That difference alone keeps the ID out of the starting cgroup, while the directory and
  // the record still go.
  writeTextFile(stat, std::to_string(web_.pid()) + " (Web Kit) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 778 19 20\n");
  ::testing::internal::CaptureStderr();
  lease->release("player-close");
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(lease->active());
  EXPECT_EQ(readWhole(original_ + "/cgroup.procs"), "");
  EXPECT_FALSE(exists(leaseDirectory_));
  EXPECT_FALSE(exists(statePath_));
}

TEST_F(LeaseTest, AStartingCgroupThatClimbsUpIsRefused) {
  writeProfile("memory_low_bytes=33554432\n");
  paths_.procRoot = directory_.file("proc");
  describeInProcTree(paths_.procRoot, web_.pid(), "0::/up/../elsewhere");
  // Both directories exist, so the path would resolve to "elsewhere" within the root. A missing
  // directory therefore cannot be the cause of the refusal.
  std::filesystem::create_directories(paths_.cgroupRoot + "/up");
  std::filesystem::create_directories(paths_.cgroupRoot + "/elsewhere");
  writeTextFile(paths_.cgroupRoot + "/elsewhere/cgroup.procs", "");

  auto lease = makeLease();
  EXPECT_FALSE(lease->begin(web_.pid()));
  EXPECT_FALSE(lease->active());
  EXPECT_FALSE(exists(paths_.cgroupRoot + "/elsewhere/diro-youtube-playback"));
  EXPECT_FALSE(exists(statePath_));
}

// The state file holds at most 1,024 bytes, the most a later start reads back.
TEST_F(LeaseTest, NoLeaseWhoseRecordWouldNotFitTheStateFile) {
  writeProfile("memory_low_bytes=33554432\n");
  paths_.procRoot = directory_.file("proc");
  // Each step adds 61 characters, so the loop stops after 17 steps at 1,037. The record names this
  // path twice, as the original and within the lease, and so is far above 1,024 bytes.
  std::string deep;
  while (deep.size() < 1000) deep += "/" + std::string(60, 'd');
  describeInProcTree(paths_.procRoot, web_.pid(), "0::" + deep);
  std::filesystem::create_directories(paths_.cgroupRoot + deep);
  writeTextFile(paths_.cgroupRoot + deep + "/cgroup.procs", "");

  auto lease = makeLease();
  EXPECT_FALSE(lease->begin(web_.pid()));
  EXPECT_FALSE(lease->active());
  EXPECT_FALSE(exists(paths_.cgroupRoot + deep + "/diro-youtube-playback"));
  EXPECT_FALSE(exists(statePath_));
  EXPECT_EQ(readWhole(paths_.cgroupRoot + deep + "/cgroup.procs"), "");
}

TEST_F(LeaseTest, FindsTheOwnedWebProcessOnlyFromThisProgram) {
  // The argument is the process whose children are searched. Any ID but this program's own gives
  // -1 here, even that of the web process itself.
  EXPECT_EQ(diro_find_owned_web_process(::getpid()), web_.pid());
  EXPECT_EQ(diro_find_owned_web_process(web_.pid()), -1);
  EXPECT_EQ(diro_find_owned_web_process(::getppid()), -1);
}

}  // namespace
}  // namespace diro::portal
