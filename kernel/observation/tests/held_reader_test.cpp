// The machine's own observation files: every thread, and a forked child, reads its own
// thread's status, and every read sees the file as it is now.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "ostrel/core/linux_observer.h"
#include "ostrel/core/linux_text.h"

namespace ostrel::core {
namespace {

// The calling thread's allowed CPUs as the local reader sees them.
CpuSet AllowedNow() {
  const LinuxReadResult read = ReadLocalLinuxObservation(LinuxObservationFile::ThreadStatus, 65536);
  CpuSet cpus;
  if (!read.ok) return cpus;
  const std::string_view prefix = "Cpus_allowed_list:";
  VisitPieces(read.text, '\n', [&](std::string_view line) {
    if (!line.starts_with(prefix)) return true;
    line.remove_prefix(prefix.size());
    while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) line.remove_prefix(1);
    ParseCpuList(line, cpus);
    return false;
  });
  return cpus;
}

bool PinTo(std::uint32_t cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}

class HeldReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    allowed_ = AllowedNow();
    if (allowed_.size() < 2) GTEST_SKIP() << "needs a thread allowed on two CPUs";
  }
  void TearDown() override {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const std::uint32_t cpu : allowed_) CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
  }
  CpuSet allowed_;
};

TEST_F(HeldReaderTest, EachReadSeesTheThreadAsItIsNow) {
  const std::uint32_t last = *allowed_.rbegin();
  ASSERT_TRUE(PinTo(last));
  EXPECT_EQ(AllowedNow(), CpuSet{last});
}

TEST_F(HeldReaderTest, EveryThreadReadsItsOwnStatus) {
  const std::uint32_t first = *allowed_.begin();
  CpuSet seen_by_worker;
  std::thread worker([&] {
    PinTo(first);
    seen_by_worker = AllowedNow();
  });
  worker.join();
  EXPECT_EQ(seen_by_worker, CpuSet{first});
  EXPECT_EQ(AllowedNow(), allowed_) << "the worker's pinning is not this thread's";
}

TEST_F(HeldReaderTest, AForkedChildReadsItsOwnStatus) {
  const std::uint32_t last = *allowed_.rbegin();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The parent's descriptor names the parent's thread, which stays unpinned.
    const bool pinned = PinTo(last);
    _exit(pinned && AllowedNow() == CpuSet{last} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(AllowedNow(), allowed_);
}

}  // namespace
}  // namespace ostrel::core
