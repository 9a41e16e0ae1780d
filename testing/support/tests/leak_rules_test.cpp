// What every test program's leak check leaves out and what it still reports: GLib's outgrown
// quark tables are left out by address, while a g_malloc block of this project's that leaks,
// even one of a quark table's size, is still reported.

#include <diro/testing/leak_rules.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace diro::testing {
namespace {

// Makes `count` quarks that no one made before.
void makeQuarks(int count) {
  static int made = 0;
  for (int n = 0; n < count; ++n, ++made) {
    const std::string name = "leak-rules-test-" + std::to_string(made);
    g_quark_from_string(name.c_str());
  }
}

// Runs `step` in a child process that then exits as a test program does, and returns whether
// its leak check at exit found a leak, and what it wrote on standard error (the report).
std::pair<bool, std::string> leakCheckInAChild(void (*step)()) {
  int output[2];
  if (::pipe(output) != 0) return {true, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(output[1], STDERR_FILENO);
    ::close(output[0]);
    // The blocks are made on a thread that ends, so that no stack or register of a live
    // thread still points at them.
    std::thread(step).join();
    std::exit(0);
  }
  ::close(output[1]);
  std::string report;
  char chunk[4096];
  for (ssize_t read; (read = ::read(output[0], chunk, sizeof chunk)) > 0;) report.append(chunk, read);
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return {!WIFEXITED(status) || WEXITSTATUS(status) != 0, report};
}

TEST(LeakRulesTest, OutgrownQuarkTablesAreNotReported) {
  // Two blocks' worth: the table is outgrown at least twice.
  makeQuarks(4100);
  EXPECT_GE(leaveOutGLibQuarkTables(), 3) << "the table in use and at least two outgrown ones";
  // A table made in the child (an older one may still be named by a stale word of the test's
  // stack, which the child shares) outlives more blocks of a table's size than the rules
  // follow at once, as a test's buffers come and go, and is then outgrown.
  const auto [leaked, report] = leakCheckInAChild([] {
    makeQuarks(2100);
    std::vector<void*> kept;
    for (int n = 0; n < 10000; ++n) {
      void* block = g_malloc(2048 * sizeof(char*));
      if (n % 100 == 0) {
        kept.push_back(block);
      } else {
        g_free(block);
      }
    }
    makeQuarks(2100);
    for (void* block : kept) g_free(block);
  });
  EXPECT_FALSE(leaked) << report;
}

TEST(LeakRulesTest, AGMallocBlockThatLeaksIsReportedEvenOfAQuarkTablesSize) {
  struct Case {
    const char* name;
    void (*leak)();
    const char* reported;
  };
  for (const Case& c : {Case{"a string", [] { (void)g_strdup("left behind"); }, "12 byte(s)"},
                        Case{"an empty table-sized block",
                             [] { (void)g_malloc0(2048 * sizeof(char*)); }, "16384 byte(s)"},
                        Case{"a table-sized block after the quark tables were followed",
                             [] {
                               makeQuarks(2100);
                               (void)g_malloc(2048 * sizeof(char*));
                             },
                             "16384 byte(s)"}}) {
    SCOPED_TRACE(c.name);
    const auto [leaked, report] = leakCheckInAChild(c.leak);
    EXPECT_TRUE(leaked) << report;
    EXPECT_NE(report.find(c.reported), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace diro::testing
