/*
 * Captures guards bound to one removable mount and validates them again later, with no real card
 * involved. The fixture keeps one list of mounts and answers from it both questions a guard asks:
 * which points the finder sees, and what the mount table says. A test edits that list between
 * calls, and the guard meets the change at its next validation. Failures are compared as message
 * text, empty for success. Only the test of the time limit uses a manual clock.
 */
#include <diro/files/orb_sd_guard.h>

#include "files_test_support.h"

#include <diro/platform/completer.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>

#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>

namespace diro::files {
namespace {

using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using testing::failureOf;
using testing::Started;

// A mount table that the test edits, over folders of a temporary directory that stand in for
// mount points.
class SdGuard : public ::testing::Test {
 public:
  // The two spellings of the mount point are separate so that a test can let them differ, as they
  // do when the table escapes a space.
  struct Mount {
    int id;
    std::string point;       // as the finder lists it
    std::string tableField;  // as the mount table writes it
    std::string device;
    std::string source;
  };

  // A finder left hanging is let go when the test ends, so that nothing is left waiting.
  ~SdGuard() override {
    // A destructor body runs before the members are destroyed, so a listing that resumes during
    // the drain still finds mounts_ alive.
    finderReleased_.tryComplete();
    platform::drainMainLoop();
  }

  SdGuard() {
    // The finder is the fixture's own coroutine: one that was left hanging resumes after the
    // guard that started it (and its copy of this function) is gone.
    dependencies_.findMounts = [this] { return listMounts(); };
    // This lambda is itself a coroutine, so it reaches its captured pointer through the closure.
    // It has no co_await, so once started it runs to its end without being suspended.
    dependencies_.readMountInfo = [this]() -> platform::Task<std::string> {
      std::string table = "22 1 0:21 / / rw - ext4 /dev/root rw\n";
      for (const Mount& mount : mounts_) {
        // The first default mount becomes "40 22 179:1 / POINT rw,nosuid shared:7 - vfat
        // /dev/mmcblk0p1 rw". Its parent 22 is the root row above, which is present even when
        // mounts_ is empty.
        table += std::to_string(mount.id) + " 22 " + mount.device + " / " + mount.tableField +
                 " rw,nosuid shared:7 - vfat " + mount.source + " rw\n";
      }
      co_return table;
    };
  }

  // Both spellings get the same text here, so this fits only names that the table writes without
  // escapes; other tests fill mounts_ by hand. Ids count up from 40 within one test.
  std::string mountAt(const std::string& relative, std::string device = "179:1",
                      std::string source = "/dev/mmcblk0p1") {
    std::string point = tree_.makeDirectory(relative).string();
    mounts_.push_back({nextId_++, point, point, std::move(device), std::move(source)});
    return point;
  }

  std::shared_ptr<DiroOrbSdGuard> capture(const std::string& path) {
    return platform::runUntilComplete(DiroOrbSdGuard::capture(path, dependencies_));
  }
  std::string captureFailure(const std::string& path) {
    return failureOf(DiroOrbSdGuard::capture(path, dependencies_));
  }

  platform::Task<std::vector<std::string>> listMounts() {
    // The flag is read once, at the start of a listing, so it must be set before the call that is
    // to hang. The mounts are read after the wait.
    if (hangFinder_) co_await finderReleased_;
    std::vector<std::string> points;
    for (const Mount& mount : mounts_) points.push_back(mount.point);
    co_return points;
  }

  TemporaryDirectory base_;
  // Members are built in the order of declaration, so base_ must stay above tree_, which takes its
  // path.
  FixtureTree tree_{base_.path()};
  std::vector<Mount> mounts_;
  int nextId_ = 40;
  bool hangFinder_ = false;
  platform::Completer<void> finderReleased_;
  DiroOrbSdGuard::Dependencies dependencies_;
};

TEST_F(SdGuard, CapturesTheInnermostRemovableMountHoldingThePath) {
  std::string card = mountAt("run/media/u/CARD");
  std::string inner = mountAt("run/media/u/CARD/inner", "8:17", "/dev/sdb1");
  tree_.makeDirectory("run/media/u/CARD/Photos");
  tree_.makeDirectory("run/media/u/CARD/inner/deep/x");
  tree_.makeSymlink("shortcut", card + "/Photos");

  // Both mounts are prefixes of the path inner/deep/x, and the longer one must win; card/Photos
  // lies under the outer one alone.
  std::shared_ptr<DiroOrbSdGuard> guard = capture(card + "/Photos");
  EXPECT_EQ(guard->mount(), card);
  EXPECT_EQ(guard->identity(),
            "[\"40\",\"179:1\",\"/\",\"" + card + "\",\"vfat\",\"/dev/mmcblk0p1\"]");
  EXPECT_FALSE(guard->poisoned());
  EXPECT_EQ(capture("//" + card.substr(1) + "//Photos/")->mount(), card);
  // The link itself lies outside the mount and only its target is on it, so the path has to be
  // resolved before it is matched.
  EXPECT_EQ(capture((base_ / "shortcut").string())->mount(), card);
  EXPECT_EQ(capture(inner + "/deep/x")->mount(), inner);
  EXPECT_EQ(capture(card + "/not-yet-made")->mount(), card);
}

TEST_F(SdGuard, RefusesPathsOutsideEveryCardOrWithDotSegments) {
  std::string card = mountAt("media/CARD");
  // The folder exists, so the refusal comes from where it lies and not from its absence.
  tree_.makeDirectory("home/u");
  std::vector<std::string> outside = {(base_ / "home/u").string(), card + "/../CARD/x", card + "/./x",
                                      std::string("relative/CARD"), std::string("/")};
  // A folder beside the card whose name begins with the card's is not on the card.
  tree_.makeDirectory("media/CARD-evil");
  tree_.makeDirectory("media/CARDevil");
  for (const std::string& path : diro::testing::lookAlikePaths(card)) outside.push_back(path);
  for (const std::string& path : outside) {
    EXPECT_EQ(captureFailure(path), kDiroSdUnavailable) << path;
  }
}

TEST_F(SdGuard, NamesWithEscapesAreMatchedDecodedOnly) {
  std::string spaced = tree_.makeDirectory("media/MY STICK").string();
  // The doubled backslash puts a literal \040 into the table, the octal form of a space. The
  // source is decoded too: the identity below shows "/dev/sd a".
  mounts_.push_back({50, spaced, (base_ / "media/MY\\040STICK").string(), "8:1", "/dev/sd\\040a"});
  EXPECT_EQ(capture(spaced)->identity(),
            "[\"50\",\"8:1\",\"/\",\"" + spaced + "\",\"vfat\",\"/dev/sd a\"]");

  // The finder leaves \012 undecoded, so a mount point holding a line feed is never captured.
  std::string fed = tree_.makeDirectory("media/line\nfeed").string();
  std::string escaped = (base_ / "media/line\\012feed").string();
  mounts_.push_back({51, escaped, escaped, "8:2", "/dev/sdc"});
  EXPECT_EQ(captureFailure(fed), kDiroSdUnavailable);
}

TEST_F(SdGuard, AStackedMountIsNotOneIdentity) {
  std::string card = mountAt("media/CARD");
  // Two rows now name the same point, so neither is the innermost, and the capture is refused
  // instead of picking one.
  mounts_.push_back({60, card, card, "8:5", "/dev/sdd1"});
  EXPECT_EQ(captureFailure(card), kDiroSdUnavailable);
}

TEST_F(SdGuard, ValidationFailsForGoodOnceTheCardIsGoneSwappedOrRemounted) {
  struct Case {
    const char* change;
    std::function<void(SdGuard&)> apply;
  };
  const std::vector<Case> cases = {
      {"unmounted", [](SdGuard& t) { t.mounts_.clear(); }},
      {"remounted at the same place", [](SdGuard& t) { t.mounts_[0].id = 77; }},
      {"swapped for another card", [](SdGuard& t) {
         // The id and the point stay the same here, so the device and source alone must betray the
         // swap.
         t.mounts_[0].device = "179:9";
         t.mounts_[0].source = "/dev/mmcblk1p1";
       }},
      {"moved elsewhere", [](SdGuard& t) { t.mounts_[0].point = t.mounts_[0].tableField = "/media/other"; }},
      {"replaced by a link", [](SdGuard& t) {
         // The table row is left untouched; only the folder on disk becomes a link, so comparing
         // rows would not notice this change.
         std::filesystem::rename(t.mounts_[0].point, t.mounts_[0].point + ".old");
         t.tree_.makeSymlink("media/CARD", t.base_ / "media/CARD.old");
       }},
  };
  for (const Case& c : cases) {
    mounts_.clear();
    std::filesystem::remove_all(base_ / "media");
    std::string card = mountAt("media/CARD");
    std::shared_ptr<DiroOrbSdGuard> guard = capture(card);
    EXPECT_EQ(failureOf(guard->validate()), "") << c.change;
    Mount before = mounts_.empty() ? Mount{} : mounts_[0];
    c.apply(*this);
    EXPECT_EQ(failureOf(guard->validator()()), kDiroSdUnavailable) << c.change;
    EXPECT_TRUE(guard->poisoned()) << c.change;
    // Put back exactly as it was: the guard stays failed, a new capture works.
    std::filesystem::remove(base_ / "media/CARD");
    // In the link case the remove above took away only the link, and the real folder moves back.
    // In the other cases the folder was removed and is made anew below.
    if (std::filesystem::exists(base_ / "media/CARD.old")) {
      std::filesystem::rename(base_ / "media/CARD.old", base_ / "media/CARD");
    }
    std::filesystem::create_directories(card);
    mounts_ = {before};
    // Every field of the row is as it was at capture, so only the remembered failure can explain
    // this one.
    EXPECT_EQ(failureOf(guard->validate()), kDiroSdUnavailable) << c.change;
    EXPECT_EQ(captureFailure(card), "") << c.change;
  }
}

TEST_F(SdGuard, EveryWaitOnTheSystemEndsAfterFiveSeconds) {
  platform::ManualClock clock;
  // The clock is set before the first capture, as the guard receives its dependencies there.
  dependencies_.clock = &clock;
  std::string card = mountAt("media/CARD");
  std::shared_ptr<DiroOrbSdGuard> guard = capture(card);

  hangFinder_ = true;
  Started<std::shared_ptr<DiroOrbSdGuard>> capturing(DiroOrbSdGuard::capture(card, dependencies_));
  Started<void> validating(guard->validate());
  // Both waits must have started their timers before time moves; the limit is then met at 4999 + 1
  // = 5000 milliseconds.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return clock.pendingTimers() == 2; }, testing::kBound));
  clock.advance(platform::Milliseconds(4999));
  platform::drainMainLoop();
  EXPECT_FALSE(capturing.done());
  EXPECT_FALSE(validating.done());
  clock.advance(platform::Milliseconds(1));
  EXPECT_EQ(capturing.failure(), "The removable mounts were not listed in time.");
  EXPECT_EQ(validating.failure(), kDiroSdUnavailable);
  EXPECT_TRUE(guard->poisoned());
}

}  // namespace
}  // namespace diro::files
