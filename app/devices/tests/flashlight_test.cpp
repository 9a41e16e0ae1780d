// The flashlight's driver and controller over a recording LED file and a delay on a manual
// clock: the pulse pattern of each level, one loop whatever the requests, the LED off at the
// end, and the sentences of each failure. One test writes a real brightness file in a
// temporary sysfs-like tree.

#include <diro/devices/diro_flashlight.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::devices {
namespace {

using platform::Milliseconds;

// Every write with the manual clock's time, in milliseconds since the test began.
class RecordingIo final : public DiroFlashlightIo {
 public:
  // Times count from the making of this object, so the first write of a test that has not moved
  // the clock is at 0.
  explicit RecordingIo(const platform::ManualClock& clock) : clock_(clock), start_(clock.steadyNow()) {}
  void write(const std::filesystem::path&, const std::string& text) const override {
    // A refused write is not recorded, so the count stays where it is and all later writes fail
    // too until `failAfter` is changed or `writes` is cleared. With 3, three writes pass and the
    // fourth throws.
    if (failAfter && writes.size() >= *failAfter) throw platform::FileSystemError("write failed");
    writes.push_back({std::chrono::duration_cast<Milliseconds>(clock_.steadyNow() - start_).count(), text});
  }
  bool exists(const std::filesystem::path&) const override { return present; }

  // Mutable because the interface's write() is const.
  mutable std::vector<std::pair<long long, std::string>> writes;
  bool present = true;
  std::optional<std::size_t> failAfter;

 private:
  const platform::ManualClock& clock_;
  std::chrono::steady_clock::time_point start_;
};

class FlashlightTest : public ::testing::Test {
 protected:
  FlashlightTest() {
    io_ = std::make_shared<RecordingIo>(clock_);
    driver_ = DiroLinuxFlashlightDriver::create(DiroLinuxFlashlightOptions{
        .ledDirectory = "/sys/class/leds/white:flash",
        .io = io_,
        .delay = [this](Milliseconds duration) { return platform::delay(clock_, duration); }});
    controller_ = DiroFlashlightController::create(driver_);
  }
  ~FlashlightTest() override {
    // The LED goes off once the running loop has seen its end: let the clock run on.
    controller_->dispose();
    // 20 ms is two whole periods, enough for any phase to end.
    run(20);
  }
  void settle() { platform::drainMainLoop(); }
  // Moves the clock one millisecond at a time.
  void run(int milliseconds) {
    // One large step would stamp every write with the final time. In steps of 1 ms, drained each
    // time, a phase that ends at 5 ms is written at 5 and the next wait starts there.
    for (int i = 0; i < milliseconds; ++i) {
      clock_.advance(Milliseconds(1));
      settle();
    }
  }
  // Runs the task as far as it gets without the clock moving; whatever waits for a delay goes on
  // in run().
  void request(platform::Task<void> task) {
    auto started = testing::startTask(std::move(task));
    settle();
  }
  // The writes from `from` on, as "time:text".
  std::vector<std::string> writesFrom(std::size_t from = 0) const {
    std::vector<std::string> shown;
    for (std::size_t i = from; i < io_->writes.size(); ++i) {
      shown.push_back(std::to_string(io_->writes[i].first) + ":" + io_->writes[i].second);
    }
    return shown;
  }

  // The clock comes first because the recording file refers to it and the driver's delays use it,
  // so it must be destroyed after both.
  platform::ManualClock clock_;
  std::shared_ptr<RecordingIo> io_;
  std::shared_ptr<DiroLinuxFlashlightDriver> driver_;
  std::shared_ptr<DiroFlashlightController> controller_;
};

TEST_F(FlashlightTest, EachLevelPulsesWithItsOwnShareOfTenMilliseconds) {
  struct Case {
    double level;
    std::vector<std::string> writes;
  };
  // The level times 10 ms is the on-phase: 0.1 gives 1 ms on and 9 off. 0.04 would give 0.4 ms and
  // is held at 1 ms, so a low level still lights the LED.
  const std::vector<Case> cases = {
      {0.5, {"0:1", "5:0", "10:1", "15:0", "20:1"}},
      {0.1, {"0:1", "1:0", "10:1", "11:0", "20:1"}},
      {0.9, {"0:1", "9:0", "10:1", "19:0", "20:1"}},
      {0.04, {"0:1", "1:0", "10:1", "11:0", "20:1"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.level);
    io_->writes.clear();
    auto driver = DiroLinuxFlashlightDriver::create(DiroLinuxFlashlightOptions{
        .io = io_, .delay = [this](Milliseconds duration) { return platform::delay(clock_, duration); }});
    request(driver->setLevel(test.level));
    // Both ends count: at 0.5 the writes fall at 0, 5, 10, 15 and 20 ms. Turning off adds at least
    // the sixth.
    run(20);
    EXPECT_TRUE(driver->pulsing());
    request(driver->turnOff());
    run(10);
    EXPECT_FALSE(driver->pulsing());
    ASSERT_GE(io_->writes.size(), 6u);
    // The clock runs on from case to case, 30 ms each, so times are shown relative to the case's
    // first write.
    const long long first = io_->writes.front().first;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < 5; ++i) {
      shown.push_back(std::to_string(io_->writes[i].first - first) + ":" + io_->writes[i].second);
    }
    EXPECT_EQ(shown, test.writes);
    EXPECT_EQ(io_->writes.back().second, "0") << "off at the end";
  }
}

TEST_F(FlashlightTest, FullBrightnessIsOneSteadyWrite) {
  // 0.995 is 9.95 ms of 10, which leaves no whole millisecond off, so it is treated as full.
  for (const double level : {1.0, 0.995}) {
    io_->writes.clear();
    request(driver_->setLevel(level));
    // Three periods, in which a pulse would have written several times.
    run(30);
    EXPECT_EQ(io_->writes.size(), 1u) << level;
    EXPECT_EQ(io_->writes.back().second, "1");
    EXPECT_FALSE(driver_->pulsing());
  }
}

TEST_F(FlashlightTest, QuickSliderMovesLeaveOneLoopAtTheLastLevel) {
  request(controller_->initialize());
  // The clock does not move between these requests, so each one arrives before the loop of the one
  // before has finished a phase.
  request(controller_->setLevel(0.2));
  request(controller_->setLevel(0.7));
  request(controller_->setLevel(0.4));
  run(40);
  EXPECT_EQ(controller_->level(), 0.4);
  EXPECT_TRUE(controller_->isOn());
  // From the last request on, one loop: strictly alternating, 4 ms on and 6 ms off.
  std::size_t from = io_->writes.size();
  // Two periods of 10 ms, hence at least four writes. The 40 ms before them let any replaced loop
  // run out.
  run(20);
  const std::vector<std::string> writes = writesFrom(from);
  ASSERT_GE(writes.size(), 4u);
  for (std::size_t i = 1; i < io_->writes.size() - from; ++i) {
    const auto& previous = io_->writes[from + i - 1];
    const auto& current = io_->writes[from + i];
    EXPECT_NE(previous.second, current.second) << "two loops would write the same state twice";
    EXPECT_EQ(current.first - previous.first, previous.second == "1" ? 4 : 6);
  }
}

TEST_F(FlashlightTest, ANewLevelTakesOverWhereTheRunningPulseIsWithoutAnotherWrite) {
  request(driver_->setLevel(0.5));
  run(12);  // the second "1", two milliseconds into its on-phase
  ASSERT_EQ(writesFrom(), (std::vector<std::string>{"0:1", "5:0", "10:1"}));
  request(driver_->setLevel(1.0));
  // The clock goes from 12 to 22 ms. The on-phase that began at 10 ends at 15, where the old loop
  // would have written "0".
  run(10);
  // The running loop ends at the end of its on-phase, writing nothing more; the steady "1"
  // follows at once.
  EXPECT_EQ(writesFrom(3), (std::vector<std::string>{"15:1"}));
  EXPECT_FALSE(driver_->pulsing());
}

TEST_F(FlashlightTest, ALightThatCannotBeSwitchedOffSaysSo) {
  request(controller_->initialize());
  request(controller_->setLevel(1.0));
  ASSERT_TRUE(controller_->isOn());
  // The next write, the one that should switch the LED off, is the first to fail.
  io_->failAfter = io_->writes.size();
  request(controller_->toggle());
  EXPECT_FALSE(controller_->isOn());
  EXPECT_EQ(controller_->message(), "Flashlight could not confirm that it is off.");
  // The fixture's destructor still has to write its "0".
  io_->failAfter.reset();
}

TEST_F(FlashlightTest, APressTogglesAtTheKeptLevelAndDisposingLeavesTheLedOff) {
  request(controller_->initialize());
  ASSERT_TRUE(controller_->ready() && controller_->available());
  request(controller_->setLevel(0.3));
  // At 0.3 the LED is lit for 3 ms, so the toggle comes during the off-phase.
  run(5);
  request(controller_->toggle());
  run(10);
  EXPECT_FALSE(controller_->isOn());
  EXPECT_EQ(controller_->level(), 0.3) << "kept while off";
  EXPECT_EQ(io_->writes.back().second, "0");
  request(controller_->toggle());
  // 12 ms is 2 ms into the second on-phase, so the controller is disposed while the LED is lit and
  // the final "0" must come from the ending.
  run(12);
  EXPECT_TRUE(controller_->isOn());
  EXPECT_TRUE(driver_->pulsing());

  controller_->dispose();
  run(10);
  EXPECT_FALSE(driver_->pulsing());
  EXPECT_EQ(io_->writes.back().second, "0");
  const std::size_t writes = io_->writes.size();
  run(30);
  EXPECT_EQ(io_->writes.size(), writes) << "nothing writes after the end";
}

TEST_F(FlashlightTest, FailuresEndOffWithTheirSentence) {
  struct Case {
    const char* what;
    bool present;
    std::optional<std::size_t> failAfter;
    bool available;
    std::string message;
  };
  // Availability depends on the file being there, not on a write succeeding, so the second case is
  // available and still fails. With 3, the writes at 0, 5 and 10 ms pass and the one at 15 ms
  // fails, after the request itself has succeeded.
  const std::vector<Case> cases = {
      {"no LED file", false, std::nullopt, false, "Flashlight is unavailable on this device."},
      {"the first write fails", true, 0, true, "Flashlight could not be changed. It has been turned off."},
      {"a write fails while pulsing", true, 3, true, "Flashlight brightness failed. It has been turned off."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    io_->writes.clear();
    io_->present = test.present;
    io_->failAfter = test.failAfter;
    // A new controller for each case, but on the shared driver, so the loop must have ended before
    // the next case begins.
    auto controller = DiroFlashlightController::create(driver_);
    request(controller->initialize());
    EXPECT_TRUE(controller->ready());
    EXPECT_EQ(controller->available(), test.available);
    request(controller->setLevel(0.5));
    run(30);
    EXPECT_FALSE(controller->isOn());
    EXPECT_EQ(controller->message().value_or(""), test.message);
    EXPECT_FALSE(driver_->pulsing());
    controller->dispose();
    run(10);
  }
  // Restored for the destructor, which still uses the fixture's own controller.
  io_->present = true;
  io_->failAfter.reset();
}

TEST(FileFlashlightIoTest, TheBrightnessFileTakesOneAndZero) {
  testing::TemporaryDirectory sysfs;
  const std::filesystem::path led = sysfs.path() / "class/leds/white:flash";
  std::filesystem::create_directories(led);
  std::ofstream(led / "brightness") << "0\n";
  // No `io` is given, so the driver's default one writes the real file.
  auto driver = DiroLinuxFlashlightDriver::create(DiroLinuxFlashlightOptions{.ledDirectory = led});
  ASSERT_TRUE(driver->isAvailable());
  auto read = [&] {
    std::ifstream file(led / "brightness");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  };
  // Full brightness is a single write, so no pulse is left running on real time.
  platform::runUntilComplete(driver->setLevel(1.0));
  // The old "0\n" is replaced as a whole, newline included.
  EXPECT_EQ(read(), "1");
  platform::runUntilComplete(driver->turnOff());
  EXPECT_EQ(read(), "0");
  std::filesystem::remove(led / "brightness");
  // The same driver notices the removal, so the file is looked up at each call and not once at
  // creation.
  EXPECT_FALSE(driver->isAvailable());
  EXPECT_EQ(testing::startTask(driver->setLevel(0.5)).failure(), "Flashlight hardware is unavailable.");
}

}  // namespace
}  // namespace diro::devices
