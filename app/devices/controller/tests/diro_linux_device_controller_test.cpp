// The Linux device controller against the real tools: pactl on a private PulseAudio server with
// a null sink, nmcli and busctl on a private system bus with python-dbusmock's NetworkManager,
// logind and BlueZ mocks, and the backlight read from a fixture tree. Fake tools only where no
// mock can show it: a hung pactl, odd output, a failing busctl.

#include <diro/devices/diro_linux_device_controller.h>

#include "poll_until.h"

#include <diro/testing/fake_tools.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/private_bus.h>
#include <diro/testing/private_pulse_server.h>
#include <diro/testing/required_peer.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <functional>
#include <regex>

namespace diro::devices {
namespace {

using testing::pollUntil;

using platform::runUntilComplete;

// No test may reach the machine's own system bus: anything that is not pointed at a private
// bus finds none.
const bool kNoMachineBus = [] {
  // A namespace-scope initialiser runs before main and so before any test. The lambda only serves
  // to make setenv part of that initialisation.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/diro-no-system-bus", 1);
  return true;
}();

// Asks the server directly, so a test does not depend on the controller's own reading. The first
// percentage counts: "front-left: 42000 /  67% / -9.00 dB" gives 67. Without a match the result is
// -1, which no real level can equal.
int sinkPercent(const diro::testing::PrivatePulseServer& server) {
  const std::string output = server.pactl({"get-sink-volume", "speaker"}).output;
  std::smatch match;
  if (!std::regex_search(output, match, std::regex(R"(/\s*(\d+)%)"))) return -1;
  return std::stoi(match[1].str());
}

TEST(VolumeScales, ConvertBetweenUserAndSoundServerPercent) {
  // The rows fit 30 + 0.7 x user, rounded, with 0 kept as silence: 1 gives 30.7 and so 31, 5 gives
  // 33.5 and so 34, 50 gives 65. Input outside 0 to 100 is clamped first.
  const std::pair<int, int> toPulse[] = {{-5, 0}, {0, 0}, {1, 31}, {2, 31}, {3, 32}, {5, 34},
                                         {50, 65}, {99, 99}, {100, 100}, {150, 100}};
  for (auto [user, pulse] : toPulse) EXPECT_EQ(DiroLinuxDeviceController::userVolumeToPulse(user), pulse) << user;
  // The way back is (pulse - 30) / 0.7, rounded: 32 gives 2.86 and so 3. Sink levels from 1 to 30
  // lie below the scale but are still audible, so they read as 1 and not as 0. Levels above 100
  // read as 100.
  const std::pair<int, int> toUser[] = {{-3, 0}, {0, 0}, {1, 1}, {20, 1}, {30, 1}, {31, 1}, {32, 3},
                                        {65, 50}, {100, 100}, {120, 100}, {150, 100}, {400, 100}};
  for (auto [pulse, user] : toUser) EXPECT_EQ(DiroLinuxDeviceController::pulseVolumeToUser(pulse), user) << pulse;
}

class PulseVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The address is only read once the server is known to be running. It goes into the
    // environment because that is where pactl looks for its server.
    DIRO_REQUIRE_PEER(server_.running()) << server_.failure();
    setenv("PULSE_SERVER", server_.address().c_str(), 1);
  }
  void TearDown() override { unsetenv("PULSE_SERVER"); }

  diro::testing::PrivatePulseServer server_;
};

TEST_F(PulseVolumeTest, SetsTheSinkOnTheSoundServerScaleAndReadsItBack) {
  DiroLinuxDeviceController controller;
  // A level of 2 is set as 31 and reads back as 1, yet the operation is ok. Several user levels
  // share one sink level, so the confirmed value may differ from the requested one, and it is the
  // confirmed value that is reported.
  const struct {
    int user, sink, confirmed;
  } cases[] = {{1, 31, 1}, {2, 31, 1}, {3, 32, 3}, {50, 65, 50}, {150, 100, 100}, {0, 0, 0}};
  for (const auto& c : cases) {
    DiroDeviceOperation operation = runUntilComplete(controller.setVolume(c.user));
    EXPECT_TRUE(operation.ok) << c.user;
    EXPECT_EQ(operation.value, c.confirmed) << c.user;
    EXPECT_EQ(operation.message, "Volume confirmed at " + std::to_string(c.confirmed) + "% through PulseAudio.");
    EXPECT_EQ(sinkPercent(server_), c.sink) << c.user;
  }
  // These levels are set behind the controller's back, as another program might do, including two
  // that setVolume never produces: 20% and 120%.
  const std::pair<const char*, int> reads[] = {{"20%", 1}, {"120%", 100}, {"100%", 100}, {"65%", 50}};
  for (auto [sink, user] : reads) {
    ASSERT_EQ(server_.pactl({"set-sink-volume", "speaker", sink}).exitCode, 0);
    EXPECT_EQ(runUntilComplete(controller.readVolume()), user) << sink;
  }
}

TEST_F(PulseVolumeTest, QuickChangesRunInCallOrderAndAFailureDoesNotStopTheNext) {
  std::vector<std::string> sets;
  DiroLinuxDeviceDependencies dependencies;
  // The lambda is a coroutine that reaches sets through its capture, so the stored function object
  // must outlive each call. The parameters are taken by value, which keeps them alive across the
  // co_await.
  dependencies.runProcess = [&sets](std::filesystem::path tool, std::vector<std::string> arguments,
                                    platform::ProcessOptions options) -> platform::Task<platform::ProcessResult> {
    // Only changes are recorded. Other pactl calls go straight on to the real tool.
    if (arguments.front() == "set-sink-volume") {
      sets.push_back(arguments.back());
      // The size is tested after the push, so it is 1 for the first change alone. That change is
      // refused without reaching the server.
      if (sets.size() == 1) {
        platform::ProcessResult refused;
        refused.outcome = platform::ProcessOutcome::exited;
        refused.exitCode = 1;
        co_return refused;
      }
    }
    platform::ProcessResult result = co_await platform::runProcess(tool, std::move(arguments), std::move(options));
    co_return result;
  };
  DiroLinuxDeviceController controller(dependencies);
  // All three are asked for before any is awaited. Their order of creation is what the recorded
  // levels must follow.
  platform::Task<DiroDeviceOperation> first = controller.setVolume(10);
  platform::Task<DiroDeviceOperation> second = controller.setVolume(50);
  platform::Task<DiroDeviceOperation> third = controller.setVolume(100);
  // Awaited in reverse: the chain, not the waiting, orders them.
  DiroDeviceOperation last = runUntilComplete(std::move(third));
  DiroDeviceOperation middle = runUntilComplete(std::move(second));
  DiroDeviceOperation refused = runUntilComplete(std::move(first));
  // User levels 10, 50 and 100 on the sink's scale: 30 + 7 = 37, 30 + 35 = 65, and 100.
  EXPECT_EQ(sets, (std::vector<std::string>{"37%", "65%", "100%"}));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "PulseAudio did not confirm the volume change.");
  // A refused change carries no level at all, so a caller cannot mistake an old one for a
  // confirmation.
  EXPECT_EQ(refused.value, std::nullopt);
  EXPECT_TRUE(middle.ok);
  EXPECT_EQ(middle.value, 50);
  EXPECT_TRUE(last.ok);
  EXPECT_EQ(sinkPercent(server_), 100);
}

TEST_F(PulseVolumeTest, AReadStartedBeforeAChangeReportsTheLevelAfterIt) {
  DiroLinuxDeviceController controller;
  // The starting level would read as 1, so a result of 50 can only come from the change asked for
  // after the reads.
  ASSERT_EQ(server_.pactl({"set-sink-volume", "speaker", "31%"}).exitCode, 0);
  platform::Task<std::optional<int>> before = controller.readVolume();
  platform::Task<std::optional<int>> joined = controller.readVolume();
  platform::Task<DiroDeviceOperation> change = controller.setVolume(50);
  // The read is awaited first although the change was asked for last. It must still wait for the
  // change, so that a caller never shows a level that is already out of date.
  EXPECT_EQ(runUntilComplete(std::move(before)), 50);
  EXPECT_EQ(runUntilComplete(std::move(joined)), 50);
  EXPECT_TRUE(runUntilComplete(std::move(change)).ok);
}

TEST_F(PulseVolumeTest, MuteIsConfirmedByReadingItBack) {
  DiroLinuxDeviceController controller;
  DiroDeviceOperation muted = runUntilComplete(controller.setMuted(true));
  EXPECT_TRUE(muted.ok);
  EXPECT_EQ(muted.message, "Sound mute confirmed.");
  // The server is asked as well, since the message alone only shows what the controller believes.
  EXPECT_NE(server_.pactl({"get-sink-mute", "speaker"}).output.find("yes"), std::string::npos);
  DiroDeviceOperation unmuted = runUntilComplete(controller.setMuted(false));
  EXPECT_TRUE(unmuted.ok);
  EXPECT_EQ(unmuted.message, "Sound output confirmed.");
}

TEST_F(PulseVolumeTest, AHungPactlEndsItsStepAtTheTimeOutAndTheNextStepRuns) {
  diro::testing::FakeToolDirectory tools;
  const std::string marker = (tools.directory() / "hung").string();
  // The marker file makes only the first volume change hang. Later calls go to the real pactl by
  // its full path, because the plain name could lead back to this script.
  tools.addShellTool("pactl", "if [ \"$1\" = set-sink-volume ] && [ ! -e " + marker + " ]; then\n"
                              "  touch " + marker + "; exec sleep 600\nfi\nexec /usr/bin/pactl \"$@\"\n");
  platform::ManualClock clock;
  DiroLinuxDeviceDependencies dependencies;
  dependencies.toolDirectory = tools.directory();
  dependencies.clock = &clock;
  DiroLinuxDeviceController controller(dependencies);

  // Three steps are queued behind one another, and the first blocks the other two until it times
  // out.
  platform::Task<DiroDeviceOperation> hung = controller.setVolume(20);
  platform::Task<DiroDeviceOperation> next = controller.setVolume(50);
  platform::Task<std::optional<int>> read = controller.readVolume();
  auto first = std::make_shared<std::optional<DiroDeviceOperation>>();
  // The hung step has to run in the background, as waiting for it here would keep the clock from
  // being advanced. The shared slot is held by the coroutine too, so it stays valid for as long as
  // either side needs it.
  platform::spawn([](platform::Task<DiroDeviceOperation> step,
                     std::shared_ptr<std::optional<DiroDeviceOperation>> into) -> platform::Task<void> {
    *into = co_await std::move(step);
  }(std::move(hung), first));
  // The script creates the marker just before it sleeps, so its presence shows that the step has
  // really started.
  ASSERT_TRUE(pollUntil([&] { return std::filesystem::exists(marker); }));
  EXPECT_FALSE(first->has_value());
  clock.advance(dependencies.stepTimeout);
  // The ten seconds are real time, far below the 600 the tool would sleep, so the step can only
  // end here through the time-out on the manual clock.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return first->has_value(); }, std::chrono::seconds(10)));
  EXPECT_FALSE((*first)->ok);
  EXPECT_EQ((*first)->message, "PulseAudio did not confirm the volume change.");
  // The step behind the hung one runs normally and its level is confirmed. The read queued last
  // sees that level too.
  DiroDeviceOperation after = runUntilComplete(std::move(next));
  EXPECT_TRUE(after.ok);
  EXPECT_EQ(after.value, 50);
  EXPECT_EQ(runUntilComplete(std::move(read)), 50);
}

// A fake pactl whose answers come from files beside it.
class OddPactlTest : public ::testing::Test {
 protected:
  // The set commands succeed but change nothing, so what is read back is whatever the test wrote.
  // This lets a test pair an accepted change with a contradicting answer.
  OddPactlTest() {
    tools_.addShellTool("pactl", "d=$(dirname \"$0\")\ncase \"$1\" in\n"
                                 "  get-sink-volume) cat \"$d/volume\" ;;\n"
                                 "  get-sink-mute) cat \"$d/mute\" ;;\n"
                                 "  set-sink-mute|set-sink-volume) exit 0 ;;\nesac\n");
    write("volume", "Volume: front-left: 65536 / 100% / 0.00 dB");
    write("mute", "Mute: yes");
    dependencies_.toolDirectory = tools_.directory();
    // No such directory exists, which keeps the machine's own backlight out of the results and
    // makes brightness unavailable.
    dependencies_.backlightDirectory = tools_.directory() / "no-backlight";
  }
  // Adds the final newline, so callers pass the bare line that pactl would print.
  void write(const char* name, const std::string& text) {
    diro::testing::FixtureTree(tools_.directory()).writeFile(name, text + "\n");
  }

  diro::testing::FakeToolDirectory tools_;
  DiroLinuxDeviceDependencies dependencies_;
};

TEST_F(OddPactlTest, AnUnmuteReadBackAsMutedIsNotConfirmed) {
  DiroLinuxDeviceController controller(dependencies_);
  DiroDeviceOperation operation = runUntilComplete(controller.setMuted(false));
  EXPECT_FALSE(operation.ok);
  // The sentence describes the state that was read back, not the one asked for, so callers have to
  // look at ok to learn whether the request was met.
  EXPECT_EQ(operation.message, "Sound mute confirmed.");
  // An answer that is neither yes nor no counts as no answer, even though the set command itself
  // succeeded.
  write("mute", "Mute: perhaps");
  EXPECT_EQ(runUntilComplete(controller.setMuted(true)).message, "PulseAudio did not confirm the mute change.");
}

TEST_F(OddPactlTest, ALevelThatIsNotReportedMakesTheVolumeUnavailable) {
  DiroLinuxDeviceController controller(dependencies_);
  // The first channel counts; a sink that drifted two points is not confirmed.
  write("volume", "Volume: front-left: 42000 /  67% / -9.00 dB,   front-right: 65536 / 100% / 0.00 dB");
  // A request for 50 expects 65 on the sink, and 67 is read: (67 - 30) / 0.7 is 52.86, so 53 is
  // reported. The right channel's 100% plays no part.
  DiroDeviceOperation drifted = runUntilComplete(controller.setVolume(50));
  EXPECT_FALSE(drifted.ok);
  EXPECT_EQ(drifted.value, 53);
  EXPECT_EQ(drifted.message, "Volume confirmed at 53% through PulseAudio.");
  // With no number before a percent sign there is no level to report, and the result is empty
  // rather than 0.
  write("volume", "Volume: front-left: 65536 / loud / 0.00 dB");
  EXPECT_EQ(runUntilComplete(controller.readVolume()), std::nullopt);
  DiroDeviceSnapshot snapshot = runUntilComplete(controller.read());
  EXPECT_EQ(snapshot.volume, std::nullopt);
  // The mute file still says yes, but the mute state is not given without a volume.
  EXPECT_EQ(snapshot.muted, std::nullopt);
  // The list has a fixed order. The tool directory holds only pactl, so the radio entries are
  // unavailable as well.
  EXPECT_EQ(snapshot.unavailable,
            (std::vector<std::string>{"Volume", "Brightness", "Wi-Fi", "Bluetooth", "Mobile data"}));
}

TEST(FakeRadioTools, RadioWordsAndAFailingBusctl) {
  diro::testing::FakeToolDirectory tools;
  // A radio query prints the file named after the radio, and other queries get the network list.
  // After both rounds of escaping the tool prints "yes:Home\:Net\:5G", where a backslash marks a
  // colon that belongs to the name. The "no" line is a network not in use and has to be passed
  // over.
  tools.addShellTool("nmcli", "d=$(dirname \"$0\")\n[ \"$1\" = radio ] && cat \"$d/$2\" && exit 0\n"
                              "printf 'no:Other\\nyes:Home\\\\:Net\\\\:5G\\n'\n");
  // Bluetooth and the power actions depend on this tool, so it makes all of them fail at once.
  tools.addShellTool("busctl", "exit 1");
  diro::testing::FixtureTree tree(tools.directory());
  DiroLinuxDeviceDependencies dependencies;
  dependencies.toolDirectory = tools.directory();
  DiroLinuxDeviceController controller(dependencies);
  // Case and a trailing newline do not matter. An unknown word is not taken as off: the state
  // stays empty and Wi-Fi is listed as unavailable.
  const struct {
    const char* word;
    std::optional<bool> enabled;
  } cases[] = {{"Enabled", true}, {"DISABLED", false}, {"enabled\n", true}, {"missing", std::nullopt}};
  for (const auto& c : cases) {
    tree.writeFile("wifi", c.word);
    tree.writeFile("wwan", "disabled");
    DiroDeviceSnapshot snapshot = runUntilComplete(controller.read());
    EXPECT_EQ(snapshot.wifiEnabled, c.enabled) << c.word;
    // Counting to exactly one also catches an entry that is listed twice.
    const bool listed = std::count(snapshot.unavailable.begin(), snapshot.unavailable.end(), "Wi-Fi") == 1;
    EXPECT_EQ(listed, !c.enabled.has_value()) << c.word;
    // Comparing an optional with true is false when it is empty, so a name is expected only while
    // Wi-Fi is known to be on, although the fake always offers one.
    EXPECT_EQ(snapshot.wifiName, c.enabled == true ? std::optional<std::string>("Home:Net:5G") : std::nullopt);
    EXPECT_EQ(snapshot.mobileDataEnabled, false);
  }
  // Each power action has its own word in the refusal, and none of them carries a value.
  DiroDeviceOperation restart = runUntilComplete(controller.restart());
  EXPECT_FALSE(restart.ok);
  EXPECT_EQ(restart.message, "systemd-logind did not accept the restart request.");
  EXPECT_EQ(restart.value, std::nullopt);
  EXPECT_EQ(runUntilComplete(controller.sleep()).message, "systemd-logind did not accept the sleep request.");
  EXPECT_EQ(runUntilComplete(controller.powerOff()).message, "systemd-logind did not accept the power off request.");
}

// The whole snapshot from the real tools against the mocks and the private sound server.
class MockedSessionTest : public ::testing::Test {
 protected:
  // Serves both as the bus name and as the interface name, which are the same text for this
  // service.
  static constexpr const char* kNetworkManager = "org.freedesktop.NetworkManager";

  void SetUp() override {
    DIRO_REQUIRE_PEER(pulse_.running()) << pulse_.failure();
    // The bus is held in an optional so that it starts only after the sound server was found
    // running, and can be ended in TearDown before the environment is put right.
    bus_.emplace(diro::testing::BusKind::system,
                 std::vector<diro::testing::MockService>{{"networkmanager", "org.freedesktop.NetworkManager"},
                                                         {"logind", "org.freedesktop.login1"},
                                                         {"bluez5", "org.bluez"}});
    DIRO_REQUIRE_PEER(bus_->running()) << bus_->failure();
    setenv("PULSE_SERVER", pulse_.address().c_str(), 1);
    // 128 of 255 is 50.2 percent, which the snapshot gives as 50.
    backlight_.writeFile("brightness", "128\n");
    backlight_.writeFile("max_brightness", "255\n");
    dependencies_.backlightDirectory = backlight_.root();
  }
  void TearDown() override {
    unsetenv("PULSE_SERVER");
    bus_.reset();
    // Set again after the private bus is gone, so that later tests are once more pointed at an
    // address where no bus answers.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/diro-no-system-bus", 1);
  }

  // Tests that leave this out have a running Bluetooth service without an adapter, which is
  // reported as unavailable and not as off.
  void addBluetoothAdapter() {
    bus_->busctl({"call", "org.bluez", "/org/bluez", "org.bluez.Mock", "AddAdapter", "ss", "hci0", "phone"});
  }
  // A Wi-Fi device seeing `ssid`, connected to it when `active`.
  void addWifi(const std::string& ssid, bool active) {
    // The mock builds object paths from the names it is given, so these must match "wlan0" and
    // "ap0" in the calls below.
    const std::string device = "/org/freedesktop/NetworkManager/Devices/wlan0";
    const std::string point = "/org/freedesktop/NetworkManager/AccessPoint/ap0";
    bus_->busctl({"call", kNetworkManager, "/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock",
                  "AddWiFiDevice", "ssu", "wlan0", "wlan0", "100"});
    // busctl takes a type signature and then one argument for each letter, nine here. The device
    // has to be added first, as the access point is attached to its path.
    bus_->busctl({"call", kNetworkManager, "/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock",
                  "AddAccessPoint", "sssssuuyu", device, "ap0", ssid, "00:11:22:33:44:55", "2", "2412", "54000",
                  "80", "1"});
    if (active) {
      // The value is a variant, so its own type, "o" for an object path, comes before it. Without
      // this property the device sees the network but is not connected to it.
      bus_->busctl({"call", kNetworkManager, device, "org.freedesktop.DBus.Mock", "AddProperty", "ssv",
                    "org.freedesktop.NetworkManager.Device.Wireless", "ActiveAccessPoint", "o", point});
    }
  }
  // Changes the mock manager's own property, which the real nmcli then reports as the state of the
  // radio.
  void setManagerFlag(const char* name, bool on) {
    bus_->busctl({"set-property", kNetworkManager, "/org/freedesktop/NetworkManager", kNetworkManager, name, "b",
                  on ? "true" : "false"});
  }

  diro::testing::PrivatePulseServer pulse_;
  std::optional<diro::testing::PrivateBus> bus_;
  diro::testing::TemporaryDirectory backlightDirectory_;
  // Must follow backlightDirectory_, whose path it takes while the members are being built.
  diro::testing::FixtureTree backlight_{backlightDirectory_.path()};
  DiroLinuxDeviceDependencies dependencies_;
};

TEST_F(MockedSessionTest, ReadsEveryProvider) {
  addBluetoothAdapter();
  // The colon in the name checks the unescaping against the real nmcli, where the fake tool only
  // imitates it.
  addWifi("Cafe:Net", true);
  setManagerFlag("WwanEnabled", true);
  // 65 on the sink is 50 on the user's scale, the value expected below.
  ASSERT_EQ(pulse_.pactl({"set-sink-volume", "speaker", "65%"}).exitCode, 0);
  DiroLinuxDeviceController controller(dependencies_);
  DiroDeviceSnapshot snapshot = runUntilComplete(controller.read(), std::chrono::seconds(30));
  EXPECT_EQ(snapshot.volume, 50);
  EXPECT_EQ(snapshot.muted, false);
  EXPECT_EQ(snapshot.brightness, 50);
  EXPECT_EQ(snapshot.wifiEnabled, true);
  EXPECT_EQ(snapshot.wifiName, "Cafe:Net");
  EXPECT_EQ(snapshot.bluetoothEnabled, true);
  EXPECT_EQ(snapshot.mobileDataEnabled, true);
  EXPECT_TRUE(snapshot.unavailable.empty());

  // Switched off while the same controller lives on, so the second read must ask the tools again.
  // A radio that is off reads as false and not as empty.
  bus_->busctl({"set-property", "org.bluez", "/org/bluez/hci0", "org.bluez.Adapter1", "Powered", "b", "false"});
  setManagerFlag("WirelessEnabled", false);
  snapshot = runUntilComplete(controller.read(), std::chrono::seconds(30));
  EXPECT_EQ(snapshot.bluetoothEnabled, false);
  EXPECT_EQ(snapshot.wifiEnabled, false);
  // The access point is still set in the mock, but no name is given while Wi-Fi is off.
  EXPECT_EQ(snapshot.wifiName, std::nullopt);
}

TEST_F(MockedSessionTest, MissingPiecesLandInUnavailable) {
  addWifi("Upstairs", false);
  // A maximum of zero leaves nothing to take a percentage of, so brightness counts as unavailable
  // instead of reading as 0.
  backlight_.writeFile("max_brightness", "0\n");
  DiroLinuxDeviceController controller(dependencies_);
  DiroDeviceSnapshot snapshot = runUntilComplete(controller.read(), std::chrono::seconds(30));
  // Connected to nothing: no name, and Wi-Fi itself is fine.
  EXPECT_EQ(snapshot.wifiEnabled, true);
  EXPECT_EQ(snapshot.wifiName, std::nullopt);
  EXPECT_EQ(snapshot.brightness, std::nullopt);
  EXPECT_EQ(snapshot.bluetoothEnabled, std::nullopt);
  // Nothing in this test touched mobile data, and it reads as off. That is a known state, so it
  // does not appear in the list below.
  EXPECT_EQ(snapshot.mobileDataEnabled, false);
  EXPECT_EQ(snapshot.unavailable, (std::vector<std::string>{"Brightness", "Bluetooth"}));
}

TEST_F(MockedSessionTest, PowerActionsAskLogind) {
  DiroLinuxDeviceController controller(dependencies_);
  // Flag is the one boolean argument each logind method takes. Sleep passes true, while restart
  // and power off pass false.
  const struct {
    platform::Task<DiroDeviceOperation> (DiroLinuxDeviceController::*operation)();
    const char* method;
    const char* flag;
    const char* message;
  } cases[] = {{&DiroLinuxDeviceController::sleep, "Suspend", "true", "Sleep requested through systemd-logind."},
               {&DiroLinuxDeviceController::restart, "Reboot", "false", "Restart requested through systemd-logind."},
               {&DiroLinuxDeviceController::powerOff, "PowerOff", "false",
                "Power off requested through systemd-logind."}};
  for (const auto& c : cases) {
    // Cleared in each round, so that a call left from the round before cannot satisfy the checks.
    bus_->busctl({"call", "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock",
                  "ClearCalls"});
    // The outer parentheses are needed because a call binds more tightly than the member pointer
    // operator.
    DiroDeviceOperation operation = runUntilComplete((controller.*c.operation)(), std::chrono::seconds(30));
    EXPECT_TRUE(operation.ok) << c.method;
    EXPECT_EQ(operation.message, c.message);
    EXPECT_EQ(operation.value, std::nullopt);
    const std::string calls = bus_->busctl({"--json=short", "call", "org.freedesktop.login1", "/org/freedesktop/login1",
                                            "org.freedesktop.DBus.Mock", "GetCalls"});
    EXPECT_NE(calls.find(std::string("\"") + c.method + "\""), std::string::npos) << calls;
    // In short JSON the argument appears as "data":true or "data":false without spaces, so a plain
    // text search is enough.
    EXPECT_NE(calls.find(std::string("\"data\":") + c.flag), std::string::npos) << calls;
  }
}

TEST(UnavailableDeviceController, RefusesEverythingAndReadsNothing) {
  DiroUnavailableDeviceController controller;
  DiroDeviceSnapshot snapshot = runUntilComplete(controller.read());
  EXPECT_EQ(snapshot.volume, std::nullopt);
  EXPECT_EQ(snapshot.brightness, std::nullopt);
  // The same five names in the same order as the Linux controller gives when it can read nothing,
  // so a caller can treat both alike.
  EXPECT_EQ(snapshot.unavailable,
            (std::vector<std::string>{"Volume", "Brightness", "Wi-Fi", "Bluetooth", "Mobile data"}));
  std::vector<platform::Task<DiroDeviceOperation>> operations;
  operations.push_back(controller.setVolume(40));
  operations.push_back(controller.setMuted(true));
  operations.push_back(controller.sleep());
  operations.push_back(controller.restart());
  operations.push_back(controller.powerOff());
  // Every operation gets the same answer whatever was asked, and each still completes normally
  // with ok false instead of throwing.
  for (auto& operation : operations) {
    DiroDeviceOperation result = runUntilComplete(std::move(operation));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Hardware controls are available only in the native Linux DIRO session.");
  }
}

}  // namespace
}  // namespace diro::devices
