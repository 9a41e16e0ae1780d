// The context is read a second time after /proc/stat: whatever changed in it, or went bad,
// between the two readings must be refused with the word of the check it fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_tree.h"
#include "ostrel/core/linux_observer.h"

namespace ostrel::core {
namespace {

using testing::FixtureTree;

constexpr const char* kBootId = "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6\n";
constexpr const char* kStatus = "Name:\tworker\nCpus_allowed_list:\t0-3\nVoluntary:\t1\n";
// Counters for the four CPUs that are online and allowed at the first reading. The CPU 4 row needs
// no line here, because that CPU appears only after this file has been read.
constexpr const char* kStat =
    "cpu0 10 0 10 100 0 0 0 0 0 0\ncpu1 10 0 10 100 0 0 0 0 0 0\n"
    "cpu2 10 0 10 100 0 0 0 0 0 0\ncpu3 10 0 10 100 0 0 0 0 0 0\n";

// `text` replaces the content of `file` at its second reading only; the other files keep their
// first content.
struct SecondReading {
  const char* name;
  LinuxObservationFile file;
  std::string text;
  const char* reason;  // "valid" when the observation must succeed
};

TEST(KernelSecondReading, EveryChangeBetweenTheReadingsIsJudged) {
  // The two readings are compared by meaning and not by text: 0,1,2,3 equals 0-3, and a moving
  // counter elsewhere in the status file does not matter. A value that fails its own check reports
  // that check's word, and a well-formed but different one reports observation_context_changed.
  // With CPU 3 unplugged, the allowed list 0-3 no longer fits the online list 0-2, so that row
  // reports allowed_cpus_unavailable instead.
  const std::vector<SecondReading> cases = {
      {"other status lines move", LinuxObservationFile::ThreadStatus,
       "Name:\tworker\nCpus_allowed_list:\t0-3\nVoluntary:\t9\n", "valid"},
      {"allowed list after a space", LinuxObservationFile::ThreadStatus, "Cpus_allowed_list: 0-3\n", "valid"},
      {"allowed list written another way", LinuxObservationFile::ThreadStatus, "Cpus_allowed_list:\t0,1,2,3\n",
       "valid"},
      {"affinity narrowed", LinuxObservationFile::ThreadStatus, "Cpus_allowed_list:\t0-1\n",
       "observation_context_changed"},
      {"allowed line doubled", LinuxObservationFile::ThreadStatus,
       "Cpus_allowed_list:\t0-3\nCpus_allowed_list:\t0-3\n", "duplicate_allowed_cpus"},
      {"allowed line broken", LinuxObservationFile::ThreadStatus, "Cpus_allowed_list:\t0-\n",
       "invalid_allowed_cpus"},
      {"allowed line gone", LinuxObservationFile::ThreadStatus, "Name:\tworker\n", "allowed_cpus_unavailable"},
      {"allowed line first", LinuxObservationFile::ThreadStatus, "Cpus_allowed_list:\t2\nName:\tx\n",
       "observation_context_changed"},
      {"CPU unplugged", LinuxObservationFile::OnlineCpus, "0-2\n", "allowed_cpus_unavailable"},
      {"CPU plugged in", LinuxObservationFile::OnlineCpus, "0-4\n", "observation_context_changed"},
      {"online list broken", LinuxObservationFile::OnlineCpus, "0-3,3\n", "invalid_online_cpus"},
      {"rebooted", LinuxObservationFile::BootId, "00000000-0000-0000-0000-000000000000\n",
       "observation_context_changed"},
      {"boot id broken", LinuxObservationFile::BootId, "00000000\n", "invalid_boot_id"},
  };
  for (const SecondReading& c : cases) {
    // Each row gets its own tree and observer, so no earlier observation can influence it.
    FixtureTree tree;
    tree.Write("sys/devices/system/cpu/online", "0-3\n");
    tree.Write("proc/sys/kernel/random/boot_id", kBootId);
    tree.Write("proc/thread-self/status", kStatus);
    tree.Write("proc/stat", kStat);
    const LinuxObservationReader fixture = MakeLinuxObservationReader(tree.root());
    int reads = 0;
    const LinuxObservationReader reader = [&](LinuxObservationFile file, std::uint64_t limit) {
      // The second reading of the file comes after /proc/stat.
      if (file == c.file && ++reads == 2) return LinuxReadResult{true, c.text, "ok"};
      return fixture(file, limit);
    };
    std::uint64_t now = 0;
    // The clock advances by 1000 at each call, so time moves forward the same way on every run.
    LinuxObserver observer(reader, [&] { return now += 1000; }, {});
    // A single call makes both readings.
    const LinuxObservation observation = observer.Observe();
    EXPECT_EQ(observation.reason, c.reason) << c.name;
    // `ok` and `reason` must agree: only the word valid goes with success.
    EXPECT_EQ(observation.ok, std::string(c.reason) == "valid") << c.name;
  }
}

}  // namespace
}  // namespace ostrel::core
