/*
 * Checks how the shell, the lease descriptor and the environment for a launch are worked out,
 * without starting a process. The launch tests change this process's own environment, because
 * prepareShellLaunch reads it directly.
 */
#include "shell_launch.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace diro::terminal {
namespace {

TEST(LoginShellTest, FallsBackToBinShWithoutAShellField) {
  EXPECT_EQ(loginShellFor(nullptr), "/bin/sh");
  EXPECT_EQ(loginShellFor(""), "/bin/sh");
  EXPECT_EQ(loginShellFor("/bin/bash"), "/bin/bash");
}

TEST(LeaseDescriptorTest, AcceptsOnlyPlainDecimalAboveTwo) {
  EXPECT_EQ(leaseDescriptorFrom("7"), 7);
  EXPECT_EQ(leaseDescriptorFrom("123"), 123);
  // "2" is standard error and "07" has a leading zero. The twenty nines are refused as soon as the
  // value passes the int range, long before the long long could overflow.
  for (const char* refused : {"", "0", "2", "07", "+7", "-7", "7a", "99999999999999999999"}) {
    EXPECT_EQ(leaseDescriptorFrom(refused), -1) << refused;
  }
  EXPECT_EQ(leaseDescriptorFrom(nullptr), -1);
}

TEST(ShellLaunchTest, LeavesTheLeaseVariableOutOfTheShellsEnvironment) {
  ::setenv("DIRO_MANAGED_LEASE_FD", "41", 1);
  ::setenv("DIRO_TERMINAL_PROBE", "kept", 1);
  // The launch holds copies of the entries, so the variables can be unset before the checks.
  const ShellLaunch launch = prepareShellLaunch("/bin/sh");
  ::unsetenv("DIRO_MANAGED_LEASE_FD");
  ::unsetenv("DIRO_TERMINAL_PROBE");

  EXPECT_EQ(launch.leaseDescriptor, 41);
  bool probeKept = false;
  for (const std::string& entry : launch.environment) {
    // rfind from position 0 can match only at the start, which makes it a prefix test.
    EXPECT_NE(entry.rfind("DIRO_MANAGED_LEASE_FD=", 0), 0u) << entry;
    probeKept = probeKept || entry == "DIRO_TERMINAL_PROBE=kept";
  }
  EXPECT_TRUE(probeKept);
}

// The shell is told that its terminal is a dumb one, whatever the runner's own terminal is.
TEST(ShellLaunchTest, TellsTheShellItsTerminalIsADumbOne) {
  for (const char* runners : {"xterm-256color", ""}) {
    SCOPED_TRACE(runners);
    if (*runners) {
      ::setenv("TERM", runners, 1);
    } else {
      ::unsetenv("TERM");
    }
    const ShellLaunch launch = prepareShellLaunch("/bin/sh");
    std::vector<std::string> terms;
    for (const std::string& entry : launch.environment) {
      if (entry.rfind("TERM=", 0) == 0) terms.push_back(entry);
    }
    // Comparing the whole list also catches a second TERM entry beside the expected one.
    EXPECT_EQ(terms, std::vector<std::string>{"TERM=dumb"});
  }
}

}  // namespace
}  // namespace diro::terminal
