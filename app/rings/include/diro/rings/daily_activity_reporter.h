#pragma once

// DiroDailyActivityReporter: decides which moments count as active use for the signed-in
// account, keeps that account's usage timeline (saved to its usage file), and reports activity
// to the backend through "observeDiroDailyActivity", whose reply is the account's daily reward
// progress, held as the reporter's value. The root creates one at start-up with the callbacks
// it needs from the session and tells it about inputs, account changes and the lifecycle.
//
// Every counted input keeps the account active for 15 s. While active, the reporter sends
// "true" at a press (once per window for a stream of moves), every 10 s as a heartbeat and once
// more when the window ends, followed by a closing "false". At most one call is in flight; only
// the latest queued value waits behind it, and a closing "false" is never lost. A reply that
// arrives after an account change or after dispose() is ignored. Listeners hear every counted
// input, every display tick (1 s) while in the foreground and signed in, every new progress
// value, a failed confirmation, the end of a window and the end of a restore.

#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/daily_reward_progress.h>
#include <diro/platform/local_time_zone.h>
#include <diro/rings/usage_timeline.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::rings {

struct DiroDailyActivityDependencies {
  platform::Clock* clock = &platform::systemClock();
  platform::DiroLocalTimeZone zone;
};

class DiroDailyActivityReporter : public platform::ChangeNotifier {
 public:
  using BackendCaller = std::function<platform::Task<platform::Json>(std::string, platform::Json)>;
  using Dependencies = DiroDailyActivityDependencies;

  static constexpr platform::Milliseconds kDisplayTick{1000};
  static constexpr platform::Milliseconds kHeartbeat{10000};
  static constexpr platform::Milliseconds kIdle{15000};
  static constexpr std::chrono::seconds kSaveInterval{10};
  static constexpr const char* kUnconfirmed =
      "Usage is tracked on this phone. Ring progress could not be confirmed.";

  // `call` calls a backend function for the signed-in user; `currentUid` gives the signed-in
  // user id; `isSignedIn` whether a user is signed in; `usageFile` the usage file of an
  // account key (none when no file can be named). Starts the display and heartbeat timers.
  DiroDailyActivityReporter(BackendCaller call,
                            std::function<std::optional<std::string>()> currentUid,
                            std::function<bool()> isSignedIn,
                            std::function<std::optional<std::filesystem::path>(const std::string&)> usageFile,
                            Dependencies dependencies = {});
  ~DiroDailyActivityReporter() override;

  // On an account change: saves the old account's timeline, starts the new account's (restored
  // from its file) and asks for its progress.
  void observeAuthentication();
  // One input: a press or scroll (no flags), a move or an unhandled key (`continuous`), a
  // native surface's input (`nativeSurface`), or its drag (both).
  void observePointer(bool continuous = false, bool nativeSurface = false);
  // `foreground`: the application is resumed; `inactive`: it is inactive (a native surface
  // may still take input).
  void setEnabled(bool foreground, bool inactive);
  void dispose();

  const DiroUsageTimeline& timeline() const { return *timeline_; }
  const std::optional<DiroDailyRewardProgress>& value() const { return value_; }
  const std::optional<std::string>& statusMessage() const { return statusMessage_; }

  // Inputs counted so far, for diagnostics.
  int interactions() const { return interactions_; }
  int continuousInteractions() const { return continuousInteractions_; }
  int nativeSurfaceInteractions() const { return nativeSurfaceInteractions_; }
  bool enabled() const { return foreground_ && !disposed_; }
  const std::optional<std::string>& owner() const { return accountKey_; }
  std::optional<std::filesystem::path> usageFileOf(const std::string& key) const { return usageFile_(key); }
  platform::Task<platform::Json> call(std::string function, platform::Json data) const {
    return call_(std::move(function), std::move(data));
  }
  // Finishes when every save queued so far has finished (tests wait on it).
  platform::Task<void> whenSaved();

 private:
  std::optional<std::string> currentKey() const;
  void displayTick();
  void heartbeat();
  void idleEnded();
  void queueObservation(bool value);
  void send(bool value);
  platform::Task<void> sendNow(bool value);
  void finishSend();
  void persistUsage(bool force);
  void startDisplayTimer();
  void startHeartbeatTimer();

  BackendCaller call_;
  std::function<std::optional<std::string>()> currentUid_;
  std::function<bool()> isSignedIn_;
  std::function<std::optional<std::filesystem::path>(const std::string&)> usageFile_;
  Dependencies dependencies_;

  std::shared_ptr<DiroUsageTimeline> timeline_;
  std::optional<std::string> accountKey_;
  std::uint64_t generation_ = 0;
  std::optional<platform::UtcTime> lastPersisted_;
  std::optional<DiroDailyRewardProgress> value_;
  std::optional<std::string> statusMessage_;
  platform::TimerHandle displayTimer_;
  platform::TimerHandle heartbeatTimer_;
  platform::TimerHandle idleTimer_;
  bool foreground_ = true;
  bool nativeSurface_ = false;
  bool active_ = false;
  bool lastQueued_ = false;
  bool inFlight_ = false;
  std::optional<bool> pending_;
  bool closingOwed_ = false;
  bool disposed_ = false;
  int interactions_ = 0;
  int continuousInteractions_ = 0;
  int nativeSurfaceInteractions_ = 0;
  // Saves and the restore of each account's file run one after another here, so a file is
  // never written before it has been read.
  platform::SerialQueue usageFiles_;
  // Ends at dispose(): replies and restores that arrive later change nothing.
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings
