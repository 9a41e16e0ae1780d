/*
 * Checks how the free room of a cgroup v2 memory scope is worked out and when it must be reported
 * as unavailable. FakeScope stands in for the kernel files and lets a test alter what a later read
 * returns. ObserveLinuxMemoryScope reads membership and levels twice, so a change between the two
 * captures has to be noticed. Further tests cover the reader that remembers its first failure, the
 * native binding over plain files and the running machine.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <limits>
#include <map>
#include <stdexcept>

#include "fixture_tree.h"
#include "ostrel/core/linux_memory_scope.h"

namespace ostrel::core {
namespace {

using detail::LinuxMemoryScopeFile;
using detail::LinuxMemoryScopeFileRead;

// The headroom reported when no level sets a limit.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

LinuxMemoryScopeFileRead Read(std::string text) { return {LinuxMemoryScopeFileRead::Read, std::move(text)}; }
LinuxMemoryScopeFileRead Missing() { return {LinuxMemoryScopeFileRead::Missing, {}}; }

// An in-memory cgroup hierarchy; every read can be changed between the two captures.
class FakeScope : public detail::LinuxMemoryScopeBinding {
 public:
  struct LevelFiles {
    LinuxMemoryScopeFileRead current, high, max;
  };

  // With one entry, that entry answers every read. With two, the first read gets the first and
  // later reads the second, which plays a thread moved to another cgroup.
  std::vector<std::string> memberships = {"0::/app\n"};
  // Index 0 is the top of the hierarchy, where a v2 root has no such memory files; index 1 is
  // /app.
  std::vector<LevelFiles> levels = {{Missing(), Missing(), Missing()},
                                    {Read("1000\n"), Read("max\n"), Read("1073741824\n")}};
  // Applied once the first capture of every level is done.
  std::function<void(FakeScope&)> between_captures;
  LinuxMemoryScopeFileRead threads = Read("17\n42\n");
  // The owner's id must appear in `threads`, as 42 does by default.
  std::uint64_t tid = 42;
  bool open_ok = true;
  bool revalidate_ok = true;
  bool throw_on_threads = false;
  int calls = 0;

  bool ReadMembership(std::string& line) override {
    // Counts membership reads, which lets the sticky-failure test tell whether an observation was
    // attempted.
    ++calls;
    line = memberships.size() > 1 && membership_reads_ > 0 ? memberships[1] : memberships[0];
    ++membership_reads_;
    return true;
  }
  bool OpenCanonicalHierarchy(const std::vector<std::string>& components) override {
    opened_for = components;
    return open_ok;
  }
  LinuxMemoryScopeFileRead ReadLevel(std::uint64_t level, LinuxMemoryScopeFile file) override {
    if (level >= levels.size()) return {};
    // Relies on a capture reading three files per level. With two levels the first capture takes
    // six reads, so the hook runs on the seventh, before its content is fetched. Testing for
    // equality makes it run once.
    if (++level_reads_ == 3 * levels.size() + 1 && between_captures) between_captures(*this);
    const LevelFiles& files = levels[level];
    switch (file) {
      case LinuxMemoryScopeFile::Current: return files.current;
      case LinuxMemoryScopeFile::High: return files.high;
      case LinuxMemoryScopeFile::Max: return files.max;
    }
    return {};
  }
  std::uint64_t OwnerThreadId() override { return tid; }
  LinuxMemoryScopeFileRead ReadLeafThreads() override {
    if (throw_on_threads) throw std::runtime_error("threads");
    return threads;
  }
  bool RevalidateHierarchy() override { return revalidate_ok; }

  std::vector<std::string> opened_for;

 private:
  int membership_reads_ = 0;
  std::size_t level_reads_ = 0;
};

TEST(KernelMemoryScope, HeadroomOfOneLevel) {
  FakeScope scope;
  const LinuxMemoryScopeObservation o = detail::ObserveLinuxMemoryScope(scope);
  ASSERT_TRUE(o.available);
  EXPECT_EQ(o.path, "/app");
  EXPECT_EQ(o.confirmed_path, "/app");
  // 1073741824 - 1000. The high limit reads "max" and therefore sets no bound.
  EXPECT_EQ(o.headroom_bytes, 1'073'740'824u);
  EXPECT_EQ(scope.opened_for, (std::vector<std::string>{"app"}));
}

TEST(KernelMemoryScope, RootOnlyHasNoLimit) {
  FakeScope scope;
  scope.memberships = {"0::/\n"};
  // Keeps just the top level with its three missing files, which is acceptable there and yields no
  // limit.
  scope.levels.resize(1);
  const LinuxMemoryScopeObservation o = detail::ObserveLinuxMemoryScope(scope);
  ASSERT_TRUE(o.available);
  EXPECT_EQ(o.path, "/");
  EXPECT_EQ(o.headroom_bytes, kNoLimit);
}

TEST(KernelMemoryScope, SmallestRoomOverAllLevels) {
  FakeScope scope;
  scope.memberships = {"0::/a/b\n"};
  // This becomes level 2, for /a/b. Its room is 800 - 500 = 300, while level 1 has 100000 - 100 =
  // 99900, so the deeper level decides.
  scope.levels.push_back({Read("500\n"), Read("800\n"), Read("max\n")});
  scope.levels[1] = {Read("100\n"), Read("max\n"), Read("100000\n")};
  EXPECT_EQ(detail::ObserveLinuxMemoryScope(scope).headroom_bytes, 300u);

  // Usage is now 100 above the limit. The room must stop at 0 rather than wrap around, and the
  // scope stays available because being over memory.high is a valid state.
  scope.levels[2] = {Read("900\n"), Read("800\n"), Read("max\n")};
  const LinuxMemoryScopeObservation over = detail::ObserveLinuxMemoryScope(scope);
  EXPECT_TRUE(over.available);
  EXPECT_EQ(over.headroom_bytes, 0u) << "usage above memory.high leaves no room";
}

struct ScopeCase {
  const char* name;
  std::function<void(FakeScope&)> change;
};

TEST(KernelMemoryScope, UnavailableTable) {
  // Each case breaks one thing in a scope that is otherwise valid. 18446744073709551616 is 2^64,
  // one more than 64 bits hold. The top level may lack its files, but not just some of them.
  // Values swapped by the hook are well formed in both captures, so it is the difference that is
  // refused. An id of 0 spoils the thread list even though the owner 42 is in it.
  const std::vector<ScopeCase> cases = {
      {"current of 2^64", [](FakeScope& s) { s.levels[1].current = Read("18446744073709551616\n"); }},
      {"current not a number", [](FakeScope& s) { s.levels[1].current = Read("12k\n"); }},
      {"empty high", [](FakeScope& s) { s.levels[1].high = Read("\n"); }},
      {"max written as MAX", [](FakeScope& s) { s.levels[1].max = Read("MAX\n"); }},
      {"memory file too long", [](FakeScope& s) { s.levels[1].max = Read(std::string(65, '1')); }},
      {"memory file missing below the top", [](FakeScope& s) { s.levels[1].high = Missing(); }},
      {"top level partly missing", [](FakeScope& s) { s.levels[0].current = Read("5\n"); }},
      {"max changes between captures",
       [](FakeScope& s) { s.between_captures = [](FakeScope& f) { f.levels[1].max = Read("2048\n"); }; }},
      {"high changes between captures",
       [](FakeScope& s) { s.between_captures = [](FakeScope& f) { f.levels[1].high = Read("4096\n"); }; }},
      {"membership moved", [](FakeScope& s) { s.memberships = {"0::/app\n", "0::/other\n"}; }},
      {"not a v2 membership line", [](FakeScope& s) { s.memberships = {"4:memory:/app\n"}; }},
      {"chain cannot be opened", [](FakeScope& s) { s.open_ok = false; }},
      {"chain changed", [](FakeScope& s) { s.revalidate_ok = false; }},
      {"thread list with an empty line", [](FakeScope& s) { s.threads = Read("17\n\n42\n"); }},
      {"thread list without the owner", [](FakeScope& s) { s.threads = Read("17\n18\n"); }},
      {"thread id 0 in the list", [](FakeScope& s) { s.threads = Read("0\n42\n"); }},
      {"owner unknown", [](FakeScope& s) { s.tid = 0; }},
      {"thread list unreadable", [](FakeScope& s) { s.threads = {}; }},
      {"binding throws", [](FakeScope& s) { s.throw_on_threads = true; }},
  };
  for (const ScopeCase& c : cases) {
    // A new scope per case, because the read counters that trigger the hook and the second
    // membership are not reset.
    FakeScope scope;
    c.change(scope);
    const LinuxMemoryScopeObservation o = detail::ObserveLinuxMemoryScope(scope);
    EXPECT_FALSE(o.available) << c.name;
    EXPECT_EQ(o.headroom_bytes, 0u) << c.name;
  }
  FakeScope tolerant;
  tolerant.threads = Read("17\n42\n");
  EXPECT_TRUE(detail::ObserveLinuxMemoryScope(tolerant).available) << "two ids with one trailing newline";
}

TEST(KernelMemoryScope, ReaderStaysFailedAfterItsFirstFailure) {
  // Shared ownership lets the test go on altering the scope that the reader holds.
  auto scope = std::make_shared<FakeScope>();
  const LinuxMemoryScopeReader reader = detail::MakeLinuxMemoryScopeReader(scope);
  EXPECT_TRUE(reader().available);
  scope->revalidate_ok = false;
  EXPECT_FALSE(reader().available);
  // The scope is healthy again, so a further refusal can come just from the failure the reader
  // remembers.
  scope->revalidate_ok = true;
  const int calls = scope->calls;
  const LinuxMemoryScopeObservation after = reader();
  EXPECT_FALSE(after.available);
  EXPECT_TRUE(after.path.empty());
  EXPECT_EQ(scope->calls, calls) << "a broken reader does not observe again";
  // A null binding gives a reader that can be called and answers unavailable.
  EXPECT_FALSE(detail::MakeLinuxMemoryScopeReader(nullptr)().available);
}

// The count includes the "." and ".." entries and the descriptor opendir itself uses. These add
// the same amount each time, so comparing two counts stays valid.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return 0;
  while (::readdir(dir) != nullptr) ++count;
  ::closedir(dir);
  return count;
}

TEST(KernelMemoryScope, FixtureTreeIsNotProcOrCgroupFs) {
  testing::FixtureTree tree;
  // Ordinary files at the expected paths: the names fit, but they do not lie on the kernel's own
  // file systems, so the binding must refuse them.
  tree.Write("proc/thread-self", "x");
  tree.Write("sys/fs/cgroup/memory.max", "max\n");
  const auto binding = detail::MakeNativeLinuxMemoryScope(tree.root());
  std::string line;
  EXPECT_FALSE(binding->ReadMembership(line));
  EXPECT_FALSE(binding->OpenCanonicalHierarchy({}));
  // The status has to be Failed and not Missing, since missing files at the top level would pass
  // for an unlimited root.
  EXPECT_EQ(binding->ReadLevel(0, LinuxMemoryScopeFile::Max).status, LinuxMemoryScopeFileRead::Failed);
  EXPECT_FALSE(detail::ObserveLinuxMemoryScope(*binding).available);
}

// This machine may run a hybrid or v1 hierarchy, where the reader must answer unavailable;
// on a pure v2 hierarchy the answer must be consistent. Either way no descriptor is left open.
TEST(KernelMemoryScope, RealMachineAnswersWithoutLeaking) {
  const std::size_t before = OpenDescriptors();
  const LinuxMemoryScopeObservation once = ReadLocalLinuxMemoryScope();
  const LinuxMemoryScopeReader reader = CreateLocalLinuxMemoryScopeReader();
  // Repeated so that a descriptor lost per call would show clearly in the final count.
  for (int i = 0; i < 20; ++i) {
    const LinuxMemoryScopeObservation o = reader();
    if (o.available) {
      EXPECT_TRUE(ValidLinuxMemoryScopePath(o.path));
      EXPECT_EQ(o.path, o.confirmed_path);
    } else {
      EXPECT_EQ(o.headroom_bytes, 0u);
    }
  }
  if (!once.available) {
    EXPECT_EQ(once.headroom_bytes, 0u);
  }
  EXPECT_EQ(ReadLocalLinuxMemoryScope().available, once.available);
  // `reader` is still alive here, so this also demands that it holds no descriptor open between
  // calls.
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace ostrel::core
