#pragma once

// Dodure's history on the device and the queue of fresh recommendations drawn from it.
//
// SurferFileStore keeps one account's history in one JSON file ("surfer/<sha256 of the
// account>.json" under the application's data directory). It holds the account id and every
// website proposed and opened, so it is a private file (mode 600 in a 700 directory), replaced
// only as a whole. All reads and writes of one path, from any store object of the process,
// run one after another, and a write merges with what is on disk, so an opened, skipped or
// bookmarked mark once written is never lost.
//
// SurferController turns the history into the recommendations the browser screen shows, asks
// discovery for more when none is left, and records what the user does with them.

#include <diro/browser/surfer_site.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::browser {

inline constexpr std::size_t kSurferHistoryLimit = 64u * 1024u * 1024u;

class SurferFileStore {
 public:
  // The store of `owner` below `dataHome` (the platform's data home when empty).
  static std::shared_ptr<SurferFileStore> forOwner(const std::string& owner,
                                                   std::filesystem::path dataHome = {});
  explicit SurferFileStore(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }
  // The file's object, or nullopt without a file. std::filesystem::filesystem_error "Dodure
  // history is too large to read." past 64 MiB.
  platform::Task<std::optional<platform::Json>> read();
  // Merges `document` into the file (one entry per website hash; the earliest discovery, the
  // first opened and skipped marks, a bookmark from either). StateError "Dodure save was
  // canceled." unless `stillOwner()` holds before and after the new file is written (the old
  // file then stays); FormatError "Dodure history owner mismatch." for another owner's file.
  platform::Task<void> write(platform::Json document, std::function<bool()> stillOwner);

 private:
  std::filesystem::path path_;
};

class SurferController : public platform::Listenable {
 public:
  using Discover = std::function<platform::Task<std::vector<SurferSiteRef>>(std::vector<SurferEntryRef>)>;
  using AccountProbe = std::function<std::optional<std::string>()>;

  SurferController(Discover discover, AccountProbe accountProbe, std::string owner,
                   std::shared_ptr<SurferFileStore> store, platform::Clock* clock = nullptr);
  ~SurferController() override;

  platform::ListenerId addListener(std::function<void()> listener) override;
  void removeListener(platform::ListenerId id) override;
  platform::Subscription listen(std::function<void()> listener) override;

  // Loads the history and, when no recommendation is left, discovers more.
  platform::Task<void> recommendations();
  // Chooses the recommendation of `address` for opening; nullopt when it is none.
  platform::Task<SurferSiteRef> next(std::string address);
  // Skips the recommendation of `address`, or every unused entry without one.
  platform::Task<void> discard(std::optional<std::string> address = std::nullopt);
  // Records the chosen site as opened now.
  platform::Task<void> markOpened();
  // Marks the entry of `address` bookmarked (never un-bookmarked).
  platform::Task<void> setBookmarked(std::string address);
  // Forgets the chosen site without recording anything.
  void release();
  void dispose();

  const std::vector<SurferEntryRef>& entries() const;
  // The unused entries that pass the usefulness test, in history order.
  const std::vector<SurferEntryRef>& freshEntries() const;
  const std::optional<std::string>& discoveryFailure() const;
  SurferSiteRef chosenSite() const;
  bool refilling() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace diro::browser
