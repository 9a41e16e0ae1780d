// The sleep lock through the real systemd-inhibit against a mocked login manager on a bus of
// the test's own: held until released, refused, and lost when its holder is killed. Small
// scripts stand in only for what the real tool cannot show: no ready line, or bad output.

#include <diro/coordinator/riduzoviv_keep_alive.h>
#include <diro/platform/errors.h>
#include <diro/platform/time_limit.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/private_bus.h>
#include <diro/testing/required_peer.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

#include "riduzoviv_harness.h"

namespace diro::coordinator {
namespace {

using platform::runUntilComplete;
using testing::pumpUntil;

// Each test gets a bus and a mocked login manager of its own, so a method replaced in one test
// does not affect the next.
class RiduzovivKeepAliveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_.emplace(diro::testing::BusKind::system, std::vector<diro::testing::MockService>{{"logind", "org.freedesktop.login1"}});
    DIRO_REQUIRE_PEER(bus_->running()) << bus_->failure();
  }
  // Returns busctl's printed reply as it is; the tests search it for text.
  std::string inhibitors() const {
    return bus_->busctl({"call", "org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.login1.Manager", "ListInhibitors"});
  }
  std::optional<diro::testing::PrivateBus> bus_;
};

// Our own children running `name` (the inhibitor started by the keep-alive).
std::vector<pid_t> childrenNamed(const std::string& name) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    // /proc also holds entries that are not processes; those of processes are named by digits
    // alone.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read, and is then passed over.
    if (!std::getline(stat, line)) continue;
    // The name stands in parentheses and may itself contain a closing one, so the last one counts.
    // "42 (systemd-inhibit) S 17" gives the name systemd-inhibit, the state S and the parent 17.
    // Linux cuts this name to 15 characters, which systemd-inhibit just fits; a longer name would
    // never match.
    const auto close = line.rfind(')');
    const std::string comm = line.substr(line.find('(') + 1, close - line.find('(') - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    // The parent check leaves out processes of the same name that belong to others. An ended child
    // that has not been waited for is still listed, so an empty result means it was reaped as
    // well.
    if (parent == getpid() && comm == name) found.push_back(std::stoi(pid));
  }
  return found;
}

TEST_F(RiduzovivKeepAliveTest, HoldsTheSleepLockUntilReleased) {
  int lost = 0;
  RiduzovivKeepAliveRelease release = runUntilComplete(acquireRiduzovivKeepAlive([&] { ++lost; }));
  const std::string held = inhibitors();
  EXPECT_NE(held.find("\"sleep\" \"Riduzoviv\" \"Finish the requested personal report\" \"block\""), std::string::npos) << held;
  ASSERT_EQ(childrenNamed("systemd-inhibit").size(), 1u);
  runUntilComplete(release());
  // Checked without pumping, so release() must not finish before the process is gone.
  EXPECT_TRUE(childrenNamed("systemd-inhibit").empty());
  // The login manager may notice the closed lock a little later, hence the wait.
  EXPECT_TRUE(pumpUntil([&] { return inhibitors().find("Riduzoviv") == std::string::npos; }));
  // A second release must finish quietly and must not count as a loss.
  runUntilComplete(release());
  EXPECT_EQ(lost, 0) << "a released lock is not lost";
}

TEST_F(RiduzovivKeepAliveTest, ARefusedLockIsNotGranted) {
  // Replaces the mock's Inhibit, which takes four strings and returns a file handle, with one that
  // raises an access error. The real tool then runs into the refusal by itself.
  bus_->busctl({"call", "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock",
                "AddMethod", "sssss", "org.freedesktop.login1.Manager", "Inhibit", "ssss", "h",
                "raise dbus.exceptions.DBusException('Refused', name='org.freedesktop.DBus.Error.AccessDenied')"});
  EXPECT_EQ(diro::testing::failureOf(acquireRiduzovivKeepAlive([] {})), kRiduzovivLeaseNotGranted);
}

TEST_F(RiduzovivKeepAliveTest, AKilledHolderIsLost) {
  int lost = 0;
  RiduzovivKeepAliveRelease release = runUntilComplete(acquireRiduzovivKeepAlive([&] { ++lost; }));
  const std::vector<pid_t> holders = childrenNamed("systemd-inhibit");
  ASSERT_EQ(holders.size(), 1u);
  ::kill(holders.front(), SIGKILL);
  // SIGKILL cannot be caught, so the holder ends without any release and the keep-alive has to
  // notice its end.
  EXPECT_TRUE(pumpUntil([&] { return lost == 1; }));
  // Releasing a lock that is already lost must still finish, and must not report the loss again.
  runUntilComplete(release());
  EXPECT_EQ(lost, 1);
}

TEST(RiduzovivKeepAlive, FailsWithoutAReadyLineOrWithBadOutput) {
  diro::testing::FakeToolDirectory tools;
  platform::ManualClock clock;
  // exec turns the shell into sleep, so the child shows up under that name and a signal reaches it
  // directly.
  const auto silent = tools.addShellTool("silent-inhibit", "exec /usr/bin/sleep infinity");
  bool timedOut = false;
  auto started = testing::start([&]() -> platform::Task<std::string> {
    try {
      auto acquiring = acquireRiduzovivKeepAlive([] {}, {.program = silent, .clock = &clock});
      co_await std::move(acquiring);
    } catch (const platform::TimeLimitExceeded&) {
      timedOut = true;
    }
    co_return "";
  }());
  // The clock may move only after the tool is running, or the test would not be about a tool that
  // stays silent.
  ASSERT_TRUE(pumpUntil([&] { return childrenNamed("sleep").size() == 1; }));
  // The limit is 15,000 ms of the manual clock: after 14,999 the call must still be waiting, and
  // one more millisecond ends it.
  clock.advance(platform::Milliseconds(14999));
  // A short wait in real time gives a time-out that came too early the chance to show before the
  // check.
  runUntilComplete(platform::delay(platform::systemClock(), platform::Milliseconds(200)));
  EXPECT_FALSE(started->done);
  clock.advance(platform::Milliseconds(1));
  ASSERT_TRUE(pumpUntil([&] { return started->done; }));
  EXPECT_TRUE(timedOut);
  EXPECT_TRUE(pumpUntil([&] { return childrenNamed("sleep").empty(); })) << "released after the time-out";

  // \377 is the byte 0xFF, which never occurs in UTF-8. The rest of the line is the ready text, so
  // it is the decoding that has to reject it.
  const auto garbled = tools.addShellTool("garbled-inhibit", "printf '\\377RIDUZOVIV_READY\\n'; exec /usr/bin/sleep infinity");
  EXPECT_EQ(diro::testing::failureOf(acquireRiduzovivKeepAlive([] {}, {.program = garbled})),
            "The sleep lock's output is not UTF-8.");
  // A tool that ends before its ready line is treated like a refused lock.
  const auto quits = tools.addShellTool("quitting-inhibit", "exit 1");
  EXPECT_EQ(diro::testing::failureOf(acquireRiduzovivKeepAlive([] {}, {.program = quits})), kRiduzovivLeaseNotGranted);
  EXPECT_NE(diro::testing::failureOf(acquireRiduzovivKeepAlive([] {}, {.program = tools.directory() / "absent"})), "");
}

TEST(RiduzovivKeepAlive, ReleaseSendsSigtermAndWaitsForTheEnd) {
  diro::testing::FakeToolDirectory tools;
  const auto marker = tools.directory() / "terminated";
  // The script leaves the marker only when SIGTERM reaches it. A shell runs its trap after the
  // current command has ended, so the short sleeps keep the reaction quick.
  const auto trapping = tools.addShellTool(
      "trapping-inhibit", "trap 'echo TERM > " + marker.string() + "; exit 0' TERM\n"
                          "printf 'RIDUZOVIV_READY\\n'\nwhile :; do /usr/bin/sleep 0.05; done");
  int lost = 0;
  RiduzovivKeepAliveRelease release = runUntilComplete(acquireRiduzovivKeepAlive([&] { ++lost; }, {.program = trapping}));
  EXPECT_FALSE(std::filesystem::exists(marker));
  runUntilComplete(release());
  // Read straight after release(), so the file exists in time only if release() waits for the
  // process to end and not just for the signal to be sent.
  std::ifstream written(marker);
  std::string line;
  EXPECT_TRUE(std::getline(written, line) && line == "TERM");
  EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace diro::coordinator
