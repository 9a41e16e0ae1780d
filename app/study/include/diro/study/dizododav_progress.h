#pragma once

// DizododavProgress: how long one owner (a signed-in account, or the signed-out device) has
// actively studied in the Bible study workspace, and the study rank that time earns. Time is
// credited only while the user keeps interacting: every interaction opens a 15-second credit
// window, and the time outside every window is not counted. The totals live in the
// preference store under "dizododav.progress.v1." + the SHA-256 of the owner's scope, as
// {"version":1,"milliseconds":…,"clicks":…}; listeners hear every change of them.
//
//   auto progress = co_await DizododavProgress::open(ownerIdProvider, uid);
//   progress->observeInteraction();   // from every pointer event of the study screens
//   progress->stop();                 // the application left the foreground
//
// A tracker works only while the owner-id provider still returns its owner; it ignores
// everything afterwards. Main loop only.

#include <diro/platform/change_notifier.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace diro::study {

inline constexpr const char* kDizododavProgressKeyPrefix = "dizododav.progress.v1.";

class DizododavProgress : public platform::ChangeNotifier {
 public:
  using OwnerIdProvider = std::function<std::string()>;

  static constexpr platform::Milliseconds kCreditWindow{15000};
  static constexpr platform::Milliseconds kTickPeriod{1000};
  // 36,500 days.
  static constexpr std::int64_t kMillisecondsLimit = 3153600000000;

  // "account:" + the owner id, or "device:signed-out" for the empty id.
  static std::string scope(std::string_view ownerId);
  // "dizododav.progress.v1." + the lower-case hex SHA-256 of the scope.
  static std::string storageKey(std::string_view ownerId);

  // The owner's tracker with the stored totals (none stored: zero), once every write of that
  // owner queued before has landed. FormatError "Divizivir progress is invalid." for a stored
  // value of another shape (the JSON reader's error for text that is not JSON); StateError
  // "Divizivir account changed." when the provider no longer returns `ownerId` by then.
  static platform::Task<std::shared_ptr<DizododavProgress>> open(OwnerIdProvider ownerIdProvider,
                                                                 std::string ownerId);
  static platform::Task<std::shared_ptr<DizododavProgress>> open(OwnerIdProvider ownerIdProvider,
                                                                 std::string ownerId,
                                                                 platform::PreferenceStore& store,
                                                                 platform::Clock& clock);

  // Public for make_shared only; use open().
  struct Private {
    explicit Private() = default;
  };
  DizododavProgress(Private, OwnerIdProvider ownerIdProvider, std::string ownerId, platform::PreferenceStore& store,
                    platform::Clock& clock, std::int64_t milliseconds, std::int64_t clicks);
  ~DizododavProgress() override;

  // One interaction: credits the open window up to now, counts a click and opens a full
  // window from now. Writes nothing by itself. Nothing when the tracker is not current.
  void observeInteraction();
  // Credits up to now (when current) and queues a write; completes when it has landed, or
  // fails with StateError "Progress could not be saved." (the store is then reloaded).
  platform::Task<void> flush();
  // Credits up to now (when current), closes the window, stops the timer and queues a write
  // whose failure is ignored.
  void stop();
  // Once: stop(), then nothing is recorded or notified any more.
  void dispose();

  const std::string& ownerId() const { return ownerId_; }
  std::int64_t milliseconds() const { return milliseconds_; }
  std::int64_t clicks() const { return clicks_; }
  bool counting() const { return windowStart_.has_value(); }
  bool disposed() const { return disposed_; }
  // Not disposed, and the provider returns the tracker's owner.
  bool current() const;

  double hours() const { return static_cast<double>(milliseconds_) / 3600000.0; }
  std::string rank() const { return rankForHours(hours()); }
  // The first rank threshold above the current hours; nothing from 1,000 hours on.
  std::optional<int> nextHours() const;
  // The way from the last threshold reached to the next one, 0 to 1 (1 with none next).
  double fraction() const;
  static std::string rankForHours(double hours);

 private:
  using Instant = std::chrono::system_clock::time_point;

  void settle(Instant now);
  void tick();
  platform::Task<void> save();

  OwnerIdProvider ownerIdProvider_;
  std::string ownerId_;
  platform::PreferenceStore& store_;
  platform::Clock& clock_;
  std::string storageKey_;
  std::int64_t milliseconds_ = 0;
  std::int64_t clicks_ = 0;
  std::optional<Instant> windowStart_;
  std::optional<Instant> windowEnd_;
  platform::PeriodicTimer ticker_;
  bool disposed_ = false;
};

}  // namespace diro::study
