/*
 * Reads the power key's raw events on a separate thread and turns a press and its release into one
 * named call. start opens the device and a wake descriptor and passes both to the reader, which
 * closes them at the end. The loop waits on both without a timeout, so the destructor must write
 * to the wake descriptor before it joins the thread, and closes them after that.
 */
#include "power_key_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <glib.h>

namespace diro::portal {

namespace {

constexpr char kPowerKeyName[] = "axp20x-pek";
constexpr int kDevicesLookedAt = 32;
constexpr std::size_t kEventSize = 24;  // 16-byte time stamp, type, code, value
constexpr uint16_t kKeyEvent = 1;
constexpr uint16_t kPowerKeyCode = 116;
constexpr int64_t kLongestShortPress = 900000;  // microseconds

// The name file ends in a newline, which must go before the comparison. An unreadable file gives
// an empty name, which matches nothing.
std::string deviceName(const std::string& path) {
  gchar* content = nullptr;
  if (!g_file_get_contents(path.c_str(), &content, nullptr, nullptr)) return {};
  std::string name = g_strstrip(content);
  g_free(content);
  return name;
}

}  // namespace

int PowerKeyReader::openPowerKey(const std::string& sysRoot, const std::string& devRoot) {
  for (int n = 0; n < kDevicesLookedAt; ++n) {
    const std::string event = "event" + std::to_string(n);
    if (deviceName(sysRoot + "/class/input/" + event + "/device/name") != kPowerKeyName) continue;
    // The first match ends the search, even when opening it fails and gives -1.
    return ::open((devRoot + "/input/" + event).c_str(), O_RDONLY | O_CLOEXEC);
  }
  return -1;
}

std::unique_ptr<PowerKeyReader> PowerKeyReader::start(const std::string& sysRoot, const std::string& devRoot,
                                                      Clock clock, Press press) {
  const int input = openPowerKey(sysRoot, devRoot);
  if (input < 0) {
    g_warning("DIRO power-key input adapter unavailable");
    return nullptr;
  }
  const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    ::close(input);
    g_warning("DIRO power-key wake adapter unavailable");
    return nullptr;
  }
  return std::unique_ptr<PowerKeyReader>(new PowerKeyReader(input, wake, std::move(clock), std::move(press)));
}

PowerKeyReader::PowerKeyReader(int input, int wake, Clock clock, Press press)
    : input_(input), wake_(wake), clock_(std::move(clock)), press_(std::move(press)) {
  // Started in the body, when all members are ready for the thread to use. The thread name has 14
  // characters; Linux allows 15.
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "diro-power-key");
    power_key_reader();
  });
}

PowerKeyReader::~PowerKeyReader() {
  running_ = false;
  const uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) {
    // The counter cannot overflow from one write; the thread still sees the cleared flag
    // at its next wake-up.
  }
  if (thread_.joinable()) thread_.join();
  ::close(input_);
  ::close(wake_);
}

void PowerKeyReader::power_key_reader() {
  while (running_) {
    struct pollfd descriptors[2] = {{input_, POLLIN, 0}, {wake_, POLLIN, 0}};
    // A signal can interrupt the wait; the loop then tests running_ again.
    if (::poll(descriptors, 2, -1) <= 0) continue;
    // Tested before the input, so a stop wins over events still pending.
    if (descriptors[1].revents & POLLIN) return;
    const short input = descriptors[0].revents;
    // Tested before the error flags, so records still readable are taken before a hang-up ends the
    // loop.
    if (input & POLLIN) {
      unsigned char record[kEventSize];
      ssize_t count;
      do {
        count = ::read(input_, record, sizeof record);
      } while (count < 0 && errno == EINTR);
      // An error or a partial record ends the thread, and the key stays silent from then on.
      if (count != static_cast<ssize_t>(kEventSize)) return;
      handle(record);
    } else if (input & (POLLERR | POLLHUP | POLLNVAL)) {
      // The device went away: waiting again would return at once, for ever.
      g_warning("DIRO power-key input adapter closed");
      return;
    }
  }
}

// The fields are copied out because the byte buffer has no guaranteed alignment. Value 1 is a
// press and 0 a release; the repeat value 2 matches neither branch, so the time runs from the
// first press.
void PowerKeyReader::handle(const unsigned char* record) {
  uint16_t type;
  uint16_t code;
  int32_t value;
  std::memcpy(&type, record + 16, sizeof type);
  std::memcpy(&code, record + 18, sizeof code);
  std::memcpy(&value, record + 20, sizeof value);
  if (type != kKeyEvent || code != kPowerKeyCode) return;
  if (value == 1) {
    pressedAt_ = clock_();
  } else if (value == 0 && pressedAt_) {
    // Pressed at 1000000 and released at 1900000, the key was held for 900000, still "power"; one
    // microsecond more gives "powerLongPress". A release without a known press is ignored.
    const int64_t held = clock_() - *pressedAt_;
    pressedAt_.reset();
    if (held > 0) press_(held > kLongestShortPress ? "powerLongPress" : "power");
  }
}

}  // namespace diro::portal
