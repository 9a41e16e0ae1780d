#pragma once

// RiduzovivJob runs one report at a time in the background for one account, so a report
// survives the user leaving the page: it records the run as pending, holds the sleep lock for
// as long as the run lasts, drives the client, stores the finished report first among the
// reports, and notifies its listeners when a run starts, at every progress line and when it
// ends. A second caller with the same report id and journal joins the running run. The job
// closes for good on close(), when another user signs in, or when the sleep lock is lost.
//
//   auto job = RiduzovivJob::create({.session = &auth, .client = client, ...});
//   std::string report = co_await job->run(reportId, journal, [](const std::string& line) {});

#include <diro/coordinator/riduzoviv_client.h>
#include <diro/coordinator/riduzoviv_keep_alive.h>
#include <diro/coordinator/riduzoviv_store.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::coordinator {

using RiduzovivKeepAliveAcquirer =
    std::function<platform::Task<RiduzovivKeepAliveRelease>(std::function<void()> onLost)>;

struct RiduzovivJobSetup {
  // The account session (DiroAuthController), listened to from construction.
  platform::Listenable* session = nullptr;
  std::shared_ptr<RiduzovivClient> client;
  RiduzovivUidGetter signedInUid;
  // Called once when the job closes (the home marks the job's capabilities inactive).
  std::function<void()> onClose;
  std::shared_ptr<RiduzovivStore> store;
  // Nothing: acquireRiduzovivKeepAlive with its defaults.
  RiduzovivKeepAliveAcquirer keepAlive;
  // Nothing: the system clock; stamps a finished report's local date and time.
  platform::Clock* clock = nullptr;
};

namespace riduzoviv_job_sentences {
inline constexpr const char* kSignIn = "Sign in to resume Riduzoviv.";
inline constexpr const char* kStillRunning = "Your current Riduzoviv report is still running.";
inline constexpr const char* kSessionEnded = "Riduzoviv session ended.";
inline constexpr const char* kPaused = "The report paused. Your saved run can be checked again.";
inline constexpr const char* kInterrupted = "Background execution was interrupted. Reopen this saved run.";
}  // namespace riduzoviv_job_sentences

class RiduzovivJob : public platform::ChangeNotifier, public std::enable_shared_from_this<RiduzovivJob> {
 public:
  static std::shared_ptr<RiduzovivJob> create(RiduzovivJobSetup setup);
  ~RiduzovivJob() override;

  // The report text; see the sentences above for its failures.
  platform::Task<std::string> run(std::string reportId, std::string journal, RiduzovivProgress onProgress = {});
  // Ends the job for good: the client aborts its requests and the sleep lock is released.
  void close();
  void dispose();

  bool isRunning() const { return running_ != nullptr; }
  bool closed() const { return closed_; }
  const std::string& progress() const { return progress_; }
  const std::optional<std::string>& failure() const { return failure_; }

  struct Running;
  struct Private {
    explicit Private() = default;
  };
  RiduzovivJob(Private, RiduzovivJobSetup setup);

 private:
  bool ownerSignedIn() const;
  void requireOpenFor(const char* sentence) const;
  void notifyUnlessClosed();
  void keepAliveLost();
  platform::Task<std::string> body(std::shared_ptr<Running> running);
  platform::Task<void> drive(std::shared_ptr<Running> running);
  platform::Task<std::string> awaitRun(std::shared_ptr<Running> running);

  RiduzovivJobSetup setup_;
  platform::Subscription sessionSubscription_;
  bool closed_ = false;
  std::string progress_;
  std::optional<std::string> failure_;
  std::shared_ptr<Running> running_;
  RiduzovivKeepAliveRelease release_;
};

}  // namespace diro::coordinator
