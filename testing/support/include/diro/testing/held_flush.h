#pragma once

// A flush for a test's preference store (PreferenceStore's second constructor) that holds each
// file write on its worker until the test lets it go, and fails the next ones when told: for
// what a page does while its settings are still being written.
//
//   testing::HeldFlush flush;
//   platform::PreferenceStore store(file, flush.flush());
//   flush.hold();
//   ... a change is held; the page goes on ...
//   flush.release();

#include <diro/platform/main_loop.h>
#include <diro/platform/private_files.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace diro::testing {

class HeldFlush {
 public:
  platform::PrivateFileFlush flush() {
    return [this](int fd) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++entered_;
      threads_.push_back(std::this_thread::get_id());
      changed_.notify_all();
      changed_.wait(lock, [this] { return !holding_; });
      if (failures_ > 0) {
        --failures_;
        errno = EIO;
        return -1;
      }
      return ::fsync(fd);
    };
  }
  void hold() { set(holding_, true); }
  void release() { set(holding_, false); }
  // The next write fails in its flush.
  void failNext() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++failures_;
  }
  // Pumps the main loop until `count` writes have reached their flush.
  bool waitForWrites(int count) {
    return platform::pumpMainLoopUntil(
        [&] {
          std::lock_guard<std::mutex> lock(mutex_);
          return entered_ >= count;
        },
        std::chrono::seconds(10));
  }
  int writes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entered_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  void set(bool& flag, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    flag = value;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  int failures_ = 0;
  int entered_ = 0;
  std::vector<std::thread::id> threads_;
};

}  // namespace diro::testing
