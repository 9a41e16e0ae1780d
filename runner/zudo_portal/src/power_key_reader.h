#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace diro::portal {

// The device's power key ("axp20x-pek"), read on a thread of its own. A release after a
// press of at most 0.9 s is a "power" press, a longer one a "powerLongPress".
class PowerKeyReader {
 public:
  // Monotonic time in microseconds.
  using Clock = std::function<int64_t()>;
  // Called on the reader thread with "power" or "powerLongPress".
  using Press = std::function<void(const char* method)>;

  // Finds and opens the key's input device under the given roots ("/sys" and "/dev") and
  // starts reading; nothing (after the matching warning) when there is no device or no wake
  // descriptor.
  static std::unique_ptr<PowerKeyReader> start(const std::string& sysRoot, const std::string& devRoot, Clock clock,
                                               Press press);
  // Stops the thread (it may be blocked waiting for input) and closes the descriptors.
  ~PowerKeyReader();
  PowerKeyReader(const PowerKeyReader&) = delete;
  PowerKeyReader& operator=(const PowerKeyReader&) = delete;

  // The first input device named "axp20x-pek" among event0 .. event31: its descriptor
  // (read-only, close-on-exec), or -1.
  static int openPowerKey(const std::string& sysRoot, const std::string& devRoot);

 private:
  PowerKeyReader(int input, int wake, Clock clock, Press press);
  void power_key_reader();
  // Acts on one 24-byte input event record.
  void handle(const unsigned char* record);

  int input_;
  int wake_;
  Clock clock_;
  Press press_;
  std::atomic<bool> running_{true};
  std::optional<int64_t> pressedAt_;
  std::thread thread_;
};

}  // namespace diro::portal
