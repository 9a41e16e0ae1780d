// A program that writes a preference store and says how far it got, for the tests that kill
// it in the middle of a write (preferences_test.cpp).
//
//   preference_writer FILE paused   writes count 1, then stops inside the write of count 2,
//                                   after the text is in the temporary file and before it
//                                   takes the file's place
//   preference_writer FILE unsaved  writes counts 1 and 2, then holds count 3 without writing
//   preference_writer FILE churn    writes count 1, 2, 3, ... each with 1 MB of padding made
//                                   of the letter that the count names, until it is killed
//   preference_writer FILE churn-small  the same with 64 bytes of padding, a settings file's size
//
// Each finished write is told on standard output as "written N".

#include <diro/platform/preferences.h>
#include <diro/platform/task.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using diro::platform::PreferenceStore;

void say(const std::string& line) {
  const std::string text = line + "\n";
  (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

std::string padding(std::int64_t count, std::size_t size) { return std::string(size, static_cast<char>('a' + count % 26)); }

void write(PreferenceStore& store, std::int64_t count, std::size_t padded = 0) {
  diro::platform::PreferenceWrite last = store.setInt("diro.count.v1", count);
  if (padded > 0) last = store.setString("diro.padding.v1", padding(count, padded));
  if (!diro::platform::runUntilComplete(last.result(), std::chrono::seconds(60))) {
    say("refused " + std::to_string(count));
    ::_exit(3);
  }
  say("written " + std::to_string(count));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[2];
  std::atomic<int> flushes{0};
  PreferenceStore store(argv[1], [&](int fd) {
    if (mode == "paused" && ++flushes == 2) {
      say("flushing 2");
      for (;;) ::pause();
    }
    return ::fsync(fd);
  });
  if (mode == "paused") {
    write(store, 1);
    (void)store.setInt("diro.count.v1", 2);
    diro::platform::pumpMainLoopUntil([] { return false; }, std::chrono::seconds(60));
  } else if (mode == "unsaved") {
    write(store, 1);
    write(store, 2);
    (void)store.setInt("diro.count.v1", 3);
    say("held 3");
    for (;;) ::pause();  // the main loop never runs again, so count 3 is never written
  } else if (mode == "churn" || mode == "churn-small") {
    const std::size_t size = mode == "churn" ? 1024u * 1024u : 64u;
    for (std::int64_t count = 1;; ++count) write(store, count, size);
  }
  return 2;
}
