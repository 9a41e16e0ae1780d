/*
 * Turns the preference file into entries, and lets one thread do so while another waits for the
 * end. Results are stored first and the finished flag is set last, under the mutex.
 */
#include "preference_file_read.h"

#include "preference_file_write.h"

#include <glib.h>

namespace diro::platform {

PreferenceStore::Entries readPreferenceFile(const std::filesystem::path& file) {
  PreferenceStore::Entries values;
  std::optional<std::string> text = readPrivateFile(file, kPreferenceFileLimit);
  if (!text) return values;
  Json parsed = parseJsonOrDiscarded(*text);
  if (!parsed.is_object()) {
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::error_code ignored;
    std::filesystem::rename(file, aside, ignored);
    g_warning("The preference file %s was not a JSON object; it was moved to %s.", file.c_str(), aside.c_str());
    return values;
  }
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    values.emplace(it.key(), std::make_shared<const PreferenceStore::Entry>(std::move(it.value())));
  }
  return values;
}

void PreferenceStore::FileRead::run() {
  try {
    values_ = readPreferenceFile(file_);
  } catch (...) {
    // An exception must not leave a worker thread's function, so it is kept for the thread that
    // takes the result.
    error_ = std::current_exception();
  }
  // A waiter that sees finished_ under this mutex also sees the values and error stored before it.
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  finishedChanged_.notify_all();
}

void PreferenceStore::FileRead::waitUntilFinished() {
  std::unique_lock<std::mutex> lock(mutex_);
  finishedChanged_.wait(lock, [this] { return finished_; });
}

}  // namespace diro::platform
