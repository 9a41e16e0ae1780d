#pragma once

// One read of the preference file: read and parsed whole, on a worker thread or, when an
// access cannot wait, on the calling one.

#include <diro/platform/preferences.h>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace diro::platform {

// The values of the preference file at `file`: none when it does not exist. A file that is not
// a JSON object is moved aside (".corrupt" beside it) and reads as empty. A file the store
// refuses (PrivateFileError) throws.
PreferenceStore::Entries readPreferenceFile(const std::filesystem::path& file);

class PreferenceStore::FileRead {
 public:
  explicit FileRead(std::filesystem::path file) : file_(std::move(file)) {}

  // On the reading thread: reads and records how it went.
  void run();
  // On the main thread: waits until run() has ended on the worker.
  void waitUntilFinished();

  // Read on the main thread once run() has ended.
  Entries& values() { return values_; }
  std::exception_ptr error() const { return error_; }
  // Completed on the main thread with the error (none when the read succeeded).
  Completer<std::exception_ptr>& answer() { return answer_; }
  // Asked for by a reload, so the store tells that any value may have changed.
  bool again = false;

 private:
  std::filesystem::path file_;
  Entries values_;
  std::exception_ptr error_;
  Completer<std::exception_ptr> answer_;
  std::mutex mutex_;
  std::condition_variable finishedChanged_;
  bool finished_ = false;
};

}  // namespace diro::platform
