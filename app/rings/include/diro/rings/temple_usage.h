#pragma once

// DiroTempleUsage: how often the user opened each launcher destination within each subject,
// when each was last opened, and the switch of the launcher's favourites view, kept in the
// preference store ("diro.temple.navigation-clicks.v1", "diro.temple.last-used.v1",
// "diro.temple.faves-enabled.v1"). Listeners hear a restore, every record, every switch and the
// moment a destination stops being recent (72 hours after its last use).

#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/preferences.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace diro::rings {

struct DiroTempleUsageDependencies {
  // Asked on first use.
  std::function<platform::PreferenceStore&()> store = [] () -> platform::PreferenceStore& {
    return platform::PreferenceStore::shared();
  };
  platform::Clock* clock = &platform::systemClock();
};

class DiroTempleUsage : public platform::ChangeNotifier {
 public:
  using Dependencies = DiroTempleUsageDependencies;
  // subject -> destination -> count (clicks) or milliseconds since the epoch (last used).
  using Table = std::map<std::string, std::map<std::string, std::int64_t>>;

  static constexpr const char* kClicksKey = "diro.temple.navigation-clicks.v1";
  static constexpr const char* kLastUsedKey = "diro.temple.last-used.v1";
  static constexpr const char* kFavesKey = "diro.temple.faves-enabled.v1";
  static constexpr std::int64_t kRecentMilliseconds = 259200000;  // 72 hours

  explicit DiroTempleUsage(Dependencies dependencies = {});
  ~DiroTempleUsage() override;

  // The first call restores the stored statistics; every call waits for that one restore.
  platform::Task<void> load();
  // Counts one launch (after the restore) and saves.
  platform::Task<void> record(std::string subject, std::string destination);
  platform::Task<void> setFavesEnabled(bool value);

  std::int64_t destinationCount(const std::string& subject, const std::string& destination) const;
  std::int64_t lastUsed(const std::string& subject, const std::string& destination) const;
  bool usedRecently(const std::string& subject, const std::string& destination) const;
  bool favesEnabled() const { return favesEnabled_; }
  const Table& clicks() const { return clicks_; }

  // The items by score, highest first; equal scores keep their input order.
  template <class T, class Score>
  static std::vector<T> rank(const std::vector<T>& items, Score score) {
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<decltype(score(items.front()))> scores;
    for (const T& item : items) scores.push_back(score(item));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    std::vector<T> ranked;
    for (std::size_t index : order) ranked.push_back(items[index]);
    return ranked;
  }

  // Moves counts of renamed launcher subjects to their current names, adding them up.
  static Table migrateSubjects(const Table& stored);

  void dispose();

 private:
  void restore();
  platform::Task<void> save();
  void scheduleExpiry();
  std::int64_t nowMilliseconds() const;

  Dependencies dependencies_;
  platform::PreferenceStore* store_ = nullptr;
  Table clicks_;
  Table lastUsed_;
  bool favesEnabled_ = false;
  bool disposed_ = false;
  bool loadStarted_ = false;
  platform::Completer<void> loaded_;
  platform::TimerHandle expiry_;
  platform::SerialQueue saves_;
};

}  // namespace diro::rings
