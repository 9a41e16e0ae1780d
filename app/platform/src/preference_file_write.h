#pragma once

// One write of the preference file: the held values encoded and written whole, on a worker
// thread or, at the end of the store, on the calling one.

#include <diro/platform/preferences.h>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace diro::platform {

// The largest file the store reads. A write that would make the file larger is refused
// (ArgumentError, the old values held again), so that what is written can always be read
// back: a file past this would lose every setting, not just the one written.
inline constexpr std::uintmax_t kPreferenceFileLimit = 64u * 1024u * 1024u;

// The file's text for `values`: one JSON object, two blanks of indent, a line feed at the end.
// Throws ArgumentError for a text that is not UTF-8 and past kPreferenceFileLimit.
std::string preferenceFileText(const PreferenceStore::Entries& values);

class PreferenceStore::FileWrite {
 public:
  FileWrite(std::filesystem::path file, PrivateFileFlush flush, Entries values,
            Completer<PreferenceWriteOutcome> answer)
      : file_(std::move(file)), flush_(std::move(flush)), values_(std::move(values)), answer_(std::move(answer)) {}

  // On the writing thread: encodes and writes, then records how it went.
  void run();
  // On the main thread: waits until run() has ended on the worker.
  void waitUntilFinished();

  // Read on the main thread once run() has ended.
  bool written() const { return written_; }
  std::exception_ptr error() const { return error_; }
  Entries& values() { return values_; }
  Completer<PreferenceWriteOutcome>& answer() { return answer_; }

 private:
  std::filesystem::path file_;
  PrivateFileFlush flush_;
  Entries values_;
  Completer<PreferenceWriteOutcome> answer_;
  bool written_ = false;
  std::exception_ptr error_;
  std::mutex mutex_;
  std::condition_variable finishedChanged_;
  bool finished_ = false;
};

}  // namespace diro::platform
