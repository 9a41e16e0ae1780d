#include <diro/devices/linux_device_controller.h>

#include <diro/platform/task.h>
#include <diro/testing/fake_tools.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::devices {
namespace {

// A fake pactl that keeps the default sink's volume and mute flag in files beside it.
constexpr const char* kFakePactl = R"SH(state="$(dirname "$0")"
case "$1" in
  get-sink-volume) [ -f "$state/volume" ] || exit 1
    echo "Volume: front-left: 42000 /   $(cat "$state/volume")% / -9.00 dB,   front-right: 42000 /   $(cat "$state/volume")% / -9.00 dB" ;;
  set-sink-volume) [ -f "$state/refuse" ] && exit 1; echo "${3%\%}" > "$state/volume" ;;
  get-sink-mute) echo "Mute: $(cat "$state/mute")" ;;
  set-sink-mute) [ -f "$state/refuse" ] && exit 1; [ "$3" = 1 ] && echo yes > "$state/mute" || echo no > "$state/mute" ;;
  *) exit 2 ;;
esac
)SH";

class LinuxDeviceControllerTest : public ::testing::Test {
 protected:
  LinuxDeviceControllerTest() : resolver({tools.directory()}), controller(resolver) {
    tools.addShellTool("pactl", kFakePactl);
    write("volume", "40");
    write("mute", "no");
  }
  void write(const char* name, const char* text) { std::ofstream(tools.directory() / name) << text << "\n"; }

  diro::testing::FakeToolDirectory tools;
  platform::ToolResolver resolver;
  DiroLinuxDeviceController controller;
};

TEST_F(LinuxDeviceControllerTest, ReadsAndSetsTheVolumeOfTheDefaultSink) {
  EXPECT_EQ(platform::runUntilComplete(controller.readVolume()), 40);
  DiroDeviceOperation set = platform::runUntilComplete(controller.setVolume(130));
  EXPECT_TRUE(set.ok);
  EXPECT_EQ(set.value, 100);
  DiroDeviceSnapshot snapshot = platform::runUntilComplete(controller.read());
  EXPECT_EQ(snapshot.volume, 100);
  EXPECT_EQ(snapshot.muted, false);
}

TEST_F(LinuxDeviceControllerTest, MuteIsConfirmedOrRefused) {
  DiroDeviceOperation muted = platform::runUntilComplete(controller.setMuted(true));
  EXPECT_TRUE(muted.ok);
  EXPECT_EQ(muted.message, "Sound mute confirmed.");
  DiroDeviceOperation unmuted = platform::runUntilComplete(controller.setMuted(false));
  EXPECT_EQ(unmuted.message, "Sound output confirmed.");
  write("refuse", "1");
  DiroDeviceOperation refused = platform::runUntilComplete(controller.setMuted(true));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "PulseAudio did not confirm the mute change.");
}

TEST_F(LinuxDeviceControllerTest, AMissingReadingIsNothing) {
  std::filesystem::remove(tools.directory() / "volume");
  EXPECT_EQ(platform::runUntilComplete(controller.readVolume()), std::nullopt);
  platform::ToolResolver empty({tools.directory() / "absent"});
  DiroLinuxDeviceController withoutTools(empty);
  EXPECT_EQ(platform::runUntilComplete(withoutTools.readVolume()), std::nullopt);
  EXPECT_FALSE(platform::runUntilComplete(withoutTools.setVolume(10)).ok);
}

TEST_F(LinuxDeviceControllerTest, PowerActionsAskLogind) {
  tools.addShellTool("busctl", "[ \"$5\" = Suspend ] && exit 0; exit 1");
  DiroDeviceOperation sleep = platform::runUntilComplete(controller.sleep());
  EXPECT_TRUE(sleep.ok);
  EXPECT_EQ(sleep.message, "Sleep requested through systemd-logind.");
  DiroDeviceOperation restart = platform::runUntilComplete(controller.restart());
  EXPECT_FALSE(restart.ok);
  EXPECT_EQ(restart.message, "systemd-logind did not accept the restart request.");
  DiroDeviceOperation off = platform::runUntilComplete(controller.powerOff());
  EXPECT_EQ(off.message, "systemd-logind did not accept the power off request.");
}

TEST(UnavailableDeviceController, RefusesEverything) {
  DiroUnavailableDeviceController controller;
  DiroDeviceSnapshot snapshot = platform::runUntilComplete(controller.read());
  EXPECT_FALSE(snapshot.volume.has_value());
  EXPECT_FALSE(snapshot.muted.has_value());
  using Operation = platform::Task<DiroDeviceOperation> (DiroDeviceController::*)();
  for (Operation operation : {static_cast<Operation>(&DiroDeviceController::sleep),
                              static_cast<Operation>(&DiroDeviceController::restart),
                              static_cast<Operation>(&DiroDeviceController::powerOff)}) {
    DiroDeviceOperation result = platform::runUntilComplete((controller.*operation)());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Hardware controls are available only in the native Linux DIRO session.");
  }
}

TEST(PactlOutput, VolumeAndMuteLines) {
  EXPECT_EQ(DiroLinuxDeviceController::parseVolume("Volume: front-left: 65536 / 100% / 0.00 dB"), 100);
  EXPECT_EQ(DiroLinuxDeviceController::parseVolume("Volume: front-left: 98304 / 150% / 10.57 dB"), 100);
  EXPECT_EQ(DiroLinuxDeviceController::parseVolume("no level"), std::nullopt);
  EXPECT_EQ(DiroLinuxDeviceController::parseMuted("Mute: yes"), true);
  EXPECT_EQ(DiroLinuxDeviceController::parseMuted("Mute: no"), false);
  EXPECT_EQ(DiroLinuxDeviceController::parseMuted(""), std::nullopt);
}

}  // namespace
}  // namespace diro::devices
