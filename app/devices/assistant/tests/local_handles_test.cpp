// The control engine, the device settings and the canonical settings snapshot.

#include <diro/devices/diro_ostrel_control_linux.h>
#include <diro/devices/diro_ostrel_device_settings.h>
#include <diro/devices/diro_ostrel_hardware.h>

#include <diro/platform/main_loop.h>

#include <gtest/gtest.h>

#include <csignal>

namespace diro::devices {
namespace {

using namespace std::chrono_literals;

TEST(OstrelControlEngineTest, CloseKillsTheProcessesItStartedOnce) {
  std::shared_ptr<OstrelControlEngine> engine = createOstrelLinuxControlEngine([] { return std::string("alice"); });
  EXPECT_EQ(engine->command().kTimeout, 5s);
  EXPECT_EQ(engine->command().kOutputLimit, 65536u);
  auto child = platform::ChildProcess::start("/bin/sleep", {"600"});
  const pid_t pid = child->pid();
  engine->command().adopt(std::move(child));
  engine->close();
  engine->close();
  EXPECT_TRUE(engine->isClosed());
  EXPECT_TRUE(engine->command().isClosed());
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return ::kill(pid, 0) != 0; }, 10s));
  EXPECT_THROW(engine->command().adopt(platform::ChildProcess::start("/bin/sleep", {"600"})), StateError);
}

TEST(OstrelDeviceSettingsTest, TheAdapterNeedsAnIdentity) {
  std::string identity = "alice";
  DiroOstrelDeviceSettingsOwner owner({.identity = [&] { return identity; }});
  EXPECT_EQ(owner.createAdapter()->ownerIdentity(), "alice");
  identity.clear();
  try {
    owner.createAdapter();
    ADD_FAILURE() << "made an adapter without an identity";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Local device settings require an identity.");
  }
  DiroOstrelHardware hardware;
  hardware.close();
}

TEST(CanonicalSettingsSnapshotTest, CopyWithReplacesOnlyTheGivenFlags) {
  const DiroCanonicalSettingsSnapshot defaults;
  EXPECT_EQ(defaults, DiroCanonicalSettingsSnapshot(true, true, true));
  const DiroCanonicalSettingsSnapshot quiet = defaults.copyWith(std::nullopt, false);
  EXPECT_EQ(quiet, DiroCanonicalSettingsSnapshot(true, false, true));
  EXPECT_DOUBLE_EQ(quiet.level(), 0.55);
  EXPECT_EQ(quiet.copyWith(false, std::nullopt, false), DiroCanonicalSettingsSnapshot(false, false, false));
}

}  // namespace
}  // namespace diro::devices
