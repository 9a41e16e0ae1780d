// Accepted and refused inputs of the kernel text parsers: CPU lists, boot ids, /proc/stat
// lines and cgroup membership lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/linux_memory_scope.h"
#include "ostrel/core/linux_text.h"

namespace ostrel::core {
namespace {

std::string Range(unsigned first, unsigned last) { return std::to_string(first) + std::string("-") + std::to_string(last); }

// An accepted row with an empty `expected` is tested for acceptance alone, because the loop
// compares the sets only when `expected` has members; the 0-255 row relies on this.
struct CpuListCase {
  std::string text;
  bool accepted;
  CpuSet expected;
};

TEST(KernelParserTable, CpuLists) {
  // Builds 0,2,4 and so on up to 512: 257 different numbers, all well below the accepted 4095, in
  // a text of only 972 characters. That leaves the number of CPUs as the ground for refusal, one
  // more than the 256 of the accepted 0-255.
  std::string many_singles;
  for (unsigned cpu = 0; cpu < 257; ++cpu) {
    if (cpu != 0) many_singles += ',';
    many_singles += std::to_string(cpu * 2);
  }
  // Several rows sit on either side of a limit: one trailing line feed passes and two fail, 0-255
  // names 256 CPUs and passes while 0-256 names 257 and fails, 4095 passes and 4096 fails. Order
  // is free, but a CPU named twice is refused even when a range covers it, as in 0-3,3. The
  // 20-digit number is 2^64, one more than 64 bits can hold.
  const std::vector<CpuListCase> cases = {
      {"0-3\n", true, {0, 1, 2, 3}},
      {"0-3,6,8-9", true, {0, 1, 2, 3, 6, 8, 9}},
      {"7", true, {7}},
      {"4095", true, {4095}},
      {"8,2-3,5", true, {2, 3, 5, 8}},
      {"0-255", true, {}},
      {"", false, {}},
      {"\n", false, {}},
      {"0-3\n\n", false, {}},
      {"0-256", false, {}},
      {"4096", false, {}},
      {"0-3,3", false, {}},
      {"5,2-3,2", false, {}},
      {"0,,1", false, {}},
      {",0", false, {}},
      {"0,", false, {}},
      {"1-0", false, {}},
      {"-1", false, {}},
      {"1-", false, {}},
      {"+1", false, {}},
      {" 1", false, {}},
      {"1-2-3", false, {}},
      {"0x1", false, {}},
      {"18446744073709551616", false, {}},
      {"0-255,256", false, {}},
      {many_singles, false, {}},
      {std::string(4097, '1'), false, {}},
  };
  for (const CpuListCase& c : cases) {
    CpuSet cpus;
    // The message is cut to 40 characters so that the row of 4097 digits does not flood a failure
    // report.
    EXPECT_EQ(ParseCpuList(c.text, cpus), c.accepted) << "list: " << c.text.substr(0, 40);
    if (c.accepted && !c.expected.empty()) {
      EXPECT_EQ(cpus, c.expected) << c.text;
    }
  }
  CpuSet wide;
  ASSERT_TRUE(ParseCpuList(Range(0, 255), wide));
  EXPECT_EQ(wide.size(), 256u);
}

TEST(KernelParserTable, BootIds) {
  const std::string good = "0f2c6a4e-93b1-4c2d-8e7f-a1b2c3d4e5f6";
  // A good id is 36 characters of lowercase hex and hyphens, with at most one line feed after it.
  // The row ending in a hyphen also has 36 characters, so only the position of its hyphens is
  // wrong.
  const std::vector<std::pair<std::string, bool>> cases = {
      {good, true},
      {good + "\n", true},
      {good + "\n\n", false},
      {"0F2C6A4E-93B1-4C2D-8E7F-A1B2C3D4E5F6", false},
      {"0f2c6a4e93b1-4c2d-8e7f-a1b2c3d4e5f6-", false},
      {"0f2c6a4e-93b1-4c2d-8e7f-a1b2c3d4e5f", false},
      {"0f2c6a4e-93b1-4c2d-8e7f-a1b2c3d4e5f67", false},
      {"0f2c6a4g-93b1-4c2d-8e7f-a1b2c3d4e5f6", false},
      {" " + good, false},
      {"", false},
  };
  for (const auto& [text, accepted] : cases) {
    const auto parsed = ParseBootId(text);
    EXPECT_EQ(parsed.has_value(), accepted) << text;
    if (parsed) {
      // Both accepted rows must give the same value, so the line feed is not part of the parsed
      // id.
      EXPECT_EQ(*parsed, good);
    }
  }
}

struct ProcStatCase {
  const char* name;
  std::string text;
  CpuSet cpus;
  bool accepted;
};

TEST(KernelParserTable, ProcStatLines) {
  const std::string head = "cpu  10 0 10 100 0 0 0 0 0 0\n";
  // A CPU line needs four to ten counters. The ninth may not exceed the first, nor the tenth the
  // second: the guest row has 2 against a user count of 1. The sum overflow row holds counters
  // that each fit, but 2^64 - 1 plus 1 does not. The NUL row passes its length, 13 characters and
  // the NUL, because a plain literal would end before the NUL and become an accepted text.
  const std::vector<ProcStatCase> cases = {
      {"four counters", "cpu0 1 2 3 4\n", {0}, true},
      {"ten counters", "cpu0 1 2 3 4 5 6 7 8 1 2\n", {0}, true},
      {"three counters", "cpu0 1 2 3\n", {0}, false},
      {"eleven counters", "cpu0 1 2 3 4 5 6 7 8 1 2 0\n", {0}, false},
      {"all-CPU and other lines ignored", head + "cpu0 1 2 3 4\nintr 12 34\nctxt 5\n", {0}, true},
      {"missing online CPU", "cpu0 1 2 3 4\n", {0, 1}, false},
      {"CPU not online is checked, not stored", "cpu0 1 2 3 4\ncpu1 1 2 3 4\n", {0}, true},
      {"CPU not online still checked", "cpu0 1 2 3 4\ncpu1 1 2 x 4\n", {0}, false},
      {"repeated CPU", "cpu0 1 2 3 4\ncpu1 1 2 3 4\ncpu1 1 2 3 4\n", {0, 1}, false},
      {"CPU above 4095", "cpu0 1 2 3 4\ncpu4096 1 2 3 4\n", {0}, false},
      {"letters after cpu", "cpu0 1 2 3 4\ncpux 1 2 3 4\n", {0}, false},
      {"guest above user", "cpu0 1 2 3 4 0 0 0 0 2 0\n", {0}, false},
      {"guest_nice above nice", "cpu0 1 2 3 4 0 0 0 0 0 3\n", {0}, false},
      {"counter overflow", "cpu0 18446744073709551616 2 3 4\n", {0}, false},
      {"sum overflow", "cpu0 18446744073709551615 1 0 0\n", {0}, false},
      {"tabs and carriage returns separate", "cpu0\t1 2\t3 4\r\n", {0}, true},
      {"last line without line feed", "cpu0 1 2 3 4", {0}, true},
      {"NUL byte", std::string("cpu0 1 2 3 4\n\0", 14), {0}, false},
      {"high byte", "cpu0 1 2 3 4\n\xc3\xa9\n", {0}, false},
      {"control byte", "cpu0 1 2 3 4\n\x01\n", {0}, false},
      {"DEL byte in an ignored line", "cpu0 1 2 3 4\nintr 12\x7f 34\n", {0}, false},
      {"empty text", "", {0}, false},
      {"empty CPU set", "cpu0 1 2 3 4\n", {}, false},
      {"signed counter", "cpu0 -1 2 3 4\n", {0}, false},
  };
  for (const ProcStatCase& c : cases) {
    const ParseResult result = ParseProcStat(c.text, c.cpus);
    EXPECT_EQ(result.ok, c.accepted) << c.name;
    EXPECT_EQ(result.reason, c.accepted ? "valid" : "invalid_cpu_accounting") << c.name;
    // A refusal must leave no partial ticks behind, even when earlier lines were good.
    if (!c.accepted) {
      EXPECT_TRUE(result.ticks.empty()) << c.name;
    }
  }

  // Counters that the line lacks read as zero, and cpu1 is well formed but not in the requested
  // set, so one entry remains.
  const ParseResult four = ParseProcStat("cpu0 1 2 3 4\ncpu1 5 6 7 8\n", {0});
  ASSERT_TRUE(four.ok);
  ASSERT_EQ(four.ticks.size(), 1u);
  EXPECT_EQ(four.ticks.at(0), (CpuTicks{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));

  const ParseResult unordered = ParseProcStat("cpu2 9 9 9 9\ncpu0 1 2 3 4\ncpu1 5 6 7 8\n", {0, 2});
  ASSERT_TRUE(unordered.ok);
  EXPECT_EQ(unordered.ticks, (CpuTickMap{{0, CpuTicks{1, 2, 3, 4}}, {2, CpuTicks{9, 9, 9, 9}}}))
      << "CPU lines out of order are kept by CPU number";

  std::string lines;
  // Only CPU 0 is requested and the numbers stop at 256, far below 4095, so the limit applies to
  // the lines present and not to the CPUs stored.
  for (unsigned cpu = 0; cpu < 257; ++cpu) lines += std::string("cpu") + std::to_string(cpu) + " 1 1 1 1\n";
  EXPECT_FALSE(ParseProcStat(lines, {0}).ok) << "a 257th per-CPU line is refused";
}

// `path` and `components` are compared only for accepted rows; in refused rows they are fillers.
struct MembershipCase {
  std::string line;
  bool accepted;
  std::string path;
  std::size_t components;
};

TEST(KernelParserTable, MembershipLines) {
  std::string deep32;
  for (int i = 0; i < 32; ++i) deep32 += "/c";
  // Limits are tested on both sides: 32 components pass and 33 fail, a component of 255 characters
  // passes and one of 256 fails. The root path counts zero components. A space inside a name is
  // allowed, while a tab, a backslash and DEL are not.
  const std::vector<MembershipCase> cases = {
      {"0::/", true, "/", 0},
      {"0::/\n", true, "/", 0},
      {"0::/user.slice/session-1.scope\n", true, "/user.slice/session-1.scope", 2},
      {"0::/a b", true, "/a b", 1},
      {std::string("0::") + deep32, true, deep32, 32},
      {std::string("0::") + deep32 + "/c", false, "", 0},
      {"0::/a//b", false, "", 0},
      {"0::/a/", false, "", 0},
      {"0::/a/./b", false, "", 0},
      {"0::/a/../b", false, "", 0},
      {"0::/a\tb", false, "", 0},
      {"0::/a\\b", false, "", 0},
      {"0::/a\x7f", false, "", 0},
      {"0::a", false, "", 0},
      {"0::", false, "", 0},
      {"1::/", false, "", 0},
      {"4:memory:/x", false, "", 0},
      {"", false, "", 0},
      {std::string("0::/") + std::string(256, 'x'), false, "", 0},
      {std::string("0::/") + std::string(255, 'x'), true, std::string("/") + std::string(255, 'x'), 1},
  };
  for (const MembershipCase& c : cases) {
    std::string path = "unchanged";
    std::vector<std::string> components;
    EXPECT_EQ(detail::Membership(c.line, path, components), c.accepted) << c.line.substr(0, 60);
    if (c.accepted) {
      EXPECT_EQ(path, c.path);
      EXPECT_EQ(components.size(), c.components);
    }
  }

  // These are bare paths without the 0:: prefix. A trailing line feed is refused here, although a
  // membership line may end with one.
  const std::vector<std::pair<std::string, bool>> paths = {
      {"/", true}, {"/a", true}, {"/a/b.c", true}, {"", false}, {"a/b", false}, {"/a/", false}, {"/a\n", false},
  };
  for (const auto& [path, valid] : paths) EXPECT_EQ(ValidLinuxMemoryScopePath(path), valid) << path;
}

}  // namespace
}  // namespace ostrel::core
