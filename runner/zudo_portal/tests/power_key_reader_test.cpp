#include "power_key_reader.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "surface_test_kit.h"

namespace diro::portal {
namespace {

using runner::testing::MessageLog;
using runner::testing::TemporaryDirectory;
using runner::testing::writeTextFile;

// A sysfs and /dev tree whose event2 is the power key, its device node a FIFO the test
// writes input events into.
class PowerKeyTest : public ::testing::Test {
 protected:
  PowerKeyTest() {
    addDevice(0, "gpio-keys\n");
    addDevice(2, "  axp20x-pek \n");
    std::filesystem::create_directories(dev("input"));
    ::mkfifo(dev("input/event2").c_str(), 0600);
    // Held open for writing so that the reader's open does not wait for a writer.
    writer_ = ::open(dev("input/event2").c_str(), O_RDWR | O_CLOEXEC);
  }
  ~PowerKeyTest() override {
    if (writer_ >= 0) ::close(writer_);
  }

  void addDevice(int n, const std::string& name) {
    const std::string device = sys("class/input/event" + std::to_string(n) + "/device");
    std::filesystem::create_directories(device);
    writeTextFile(device + "/name", name);
  }
  std::string sys(const std::string& rest) const { return directory_.file("sys/" + rest); }
  std::string dev(const std::string& rest) const { return directory_.file("dev/" + rest); }

  void send(uint16_t type, uint16_t code, int32_t value) {
    unsigned char record[24] = {};
    std::memcpy(record + 16, &type, 2);
    std::memcpy(record + 18, &code, 2);
    std::memcpy(record + 20, &value, 4);
    ASSERT_EQ(::write(writer_, record, sizeof record), 24);
  }

  std::unique_ptr<PowerKeyReader> startReader(std::vector<int64_t> times) {
    auto clock = [this, times]() {
      const std::size_t index = ticks_++;
      return index < times.size() ? times[index] : times.back();
    };
    return PowerKeyReader::start(directory_.file("sys"), directory_.file("dev"), clock, [this](const char* method) {
      std::lock_guard<std::mutex> lock(mutex_);
      presses_.emplace_back(method);
      changed_.notify_all();
    });
  }

  std::vector<std::string> waitForPresses(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return presses_.size() >= count; });
    return presses_;
  }

  TemporaryDirectory directory_;
  int writer_ = -1;
  std::atomic<std::size_t> ticks_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> presses_;
};

TEST_F(PowerKeyTest, AShortPressIsPowerAndALongOneIsPowerLongPress) {
  auto reader = startReader({1000, 901000, 2000000, 2900001, 3000000, 3000000});
  ASSERT_NE(reader, nullptr);
  send(1, 116, 1);
  send(1, 116, 2);   // auto-repeat: ignored
  send(1, 115, 1);   // another key: ignored
  send(0, 0, 0);     // a sync record: ignored
  send(1, 116, 0);   // held exactly 0.9 s
  send(1, 116, 1);
  send(1, 116, 0);   // held 0.900001 s
  send(1, 116, 0);   // a release without a press: ignored
  send(1, 116, 1);
  send(1, 116, 0);   // held for no time: ignored
  EXPECT_EQ(waitForPresses(2), (std::vector<std::string>{"power", "powerLongPress"}));
  reader.reset();  // stops the reader while it waits for input
  EXPECT_EQ(presses_.size(), 2u);
}

TEST_F(PowerKeyTest, TheReaderEndsWhenTheDeviceGoesAway) {
  auto reader = startReader({0});
  ASSERT_NE(reader, nullptr);
  ::close(writer_);
  writer_ = -1;
  reader.reset();  // joins a thread that has already ended
}

TEST_F(PowerKeyTest, NoDeviceNoReader) {
  MessageLog warnings(G_LOG_LEVEL_WARNING);
  EXPECT_EQ(PowerKeyReader::start(directory_.file("nothing"), directory_.file("dev"), [] { return int64_t{0}; },
                                  [](const char*) {}),
            nullptr);
  EXPECT_EQ(warnings.count("DIRO power-key input adapter unavailable"), 1);
}

// The device opens but no descriptor is left for the wake event: no reader, and the
// device is closed again.
TEST_F(PowerKeyTest, NoWakeDescriptorNoReader) {
  MessageLog warnings(G_LOG_LEVEL_WARNING);
  struct rlimit original {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  struct rlimit tight = original;
  tight.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> filler;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
  ::close(filler.back());  // room for the device only
  filler.pop_back();
  const std::string sysRoot = directory_.file("sys"), devRoot = directory_.file("dev");
  std::unique_ptr<PowerKeyReader> reader =
      PowerKeyReader::start(sysRoot, devRoot, [] { return int64_t{0}; }, [](const char*) {});
  const int freed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  for (int fd : filler) ::close(fd);
  if (freed >= 0) ::close(freed);
  ::setrlimit(RLIMIT_NOFILE, &original);

  EXPECT_EQ(reader, nullptr);
  EXPECT_GE(freed, 0);  // the device's descriptor was given back
  EXPECT_EQ(warnings.count("DIRO power-key wake adapter unavailable"), 1);
  EXPECT_EQ(warnings.count("DIRO power-key input adapter unavailable"), 0);
}

TEST_F(PowerKeyTest, TheSearchStopsAtTheFirstPowerKeyEvenWhenItCannotBeOpened) {
  addDevice(1, "axp20x-pek\n");  // no device node for event1
  EXPECT_EQ(PowerKeyReader::openPowerKey(directory_.file("sys"), directory_.file("dev")), -1);
}

}  // namespace
}  // namespace diro::portal
