#pragma once

// What the Raruro Zovid screen tests share: the packaged Elvar edition and story (the build's
// stand-ins), a journey store in a temporary data home (with a flush that can be made to
// fail or to wait), and the stored files read back as bytes.

#include "bible_pages_fixture.h"

#include <diro/bible/bible_story.h>
#include <diro/bible/elvar_bible.h>
#include <diro/bible/living_bible_store.h>
#include <diro/platform/task.h>
#include <diro/ui/route_result.h>

#include <any>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace diro::bible::test {

// The packaged Bible and the complete campaign built from the packaged story, once per program.
// Called under a PackagedBundle (the test's own).
inline std::shared_ptr<const ElvarBible> packagedBible() {
  static std::shared_ptr<const ElvarBible> bible =
      platform::runUntilComplete(ElvarBible::load(), std::chrono::seconds(60));
  return bible;
}
inline std::shared_ptr<const BibleStory> packagedStory() {
  static std::shared_ptr<const BibleStory> story =
      platform::runUntilComplete(BibleStory::load(packagedBible()), std::chrono::seconds(60));
  return story;
}

// Where a pushed route's result lands, kept alive by the route's callback too: a route still
// open when its test ends completes after the test's objects are gone.
using RouteOutcome = std::shared_ptr<std::optional<std::any>>;
inline RouteOutcome outcomeOf(ui::RouteResult result) {
  auto outcome = std::make_shared<std::optional<std::any>>();
  result.then([outcome](const std::any& value) { *outcome = value; });
  return outcome;
}

inline std::optional<std::string> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The label texts under `widget` (a button's), one line each, without the last line's end.
inline std::string shownText(Gtk::Widget& widget) {
  std::string text = testing::textOf(widget);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}
inline std::string shownText(Gtk::Widget& root, const std::string& key) {
  return shownText(testing::find<Gtk::Widget>(root, key));
}

// A flush that succeeds, fails, or holds the writing worker until released.
class FlushSwitch {
 public:
  enum class Mode { succeed, fail, hold };

  void set(Mode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
  }
  void release() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::succeed;
    changed_.notify_all();
  }
  int held() const { return held_; }

  std::function<int(int)> flush() {
    return [this](int) {
      std::unique_lock lock(mutex_);
      if (mode_ == Mode::fail) {
        errno = EIO;
        return -1;
      }
      if (mode_ == Mode::hold) {
        ++held_;
        changed_.wait(lock, [this] { return mode_ != Mode::hold; });
      }
      return 0;
    };
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Mode mode_ = Mode::succeed;
  std::atomic<int> held_{0};
};

// A journey store in a directory of the test's own.
class StoreHome {
 public:
  StoreHome()
      : store_(std::make_shared<LivingBibleStore>(directory_.path() / "living_bible",
                                                  LivingBibleStore::Dependencies{.flush = flush_.flush()})) {}
  ~StoreHome() { flush_.release(); }

  std::shared_ptr<LivingBibleStore> store() const { return store_; }
  FlushSwitch& flush() { return flush_; }
  std::filesystem::path file(const std::string& name) const { return store_->root() / name; }
  std::optional<std::string> bytes(const std::string& name) const { return fileBytes(file(name)); }
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(store_->root());
    std::ofstream(file(name), std::ios::binary | std::ios::trunc) << text;
  }

 private:
  testing::TemporaryDirectory directory_;
  FlushSwitch flush_;
  std::shared_ptr<LivingBibleStore> store_;
};

}  // namespace diro::bible::test
