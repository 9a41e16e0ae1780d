#pragma once

// RiduzovivPage: the one Riduzoviv screen. The user writes everything that weighs on them into
// one journal, kept as the account's draft 350 ms after the last edit; the main button starts
// (or continues) a report through the account's background job, whose progress shows while it
// runs, also when the page was closed and opened again; below, the saved reports with what each
// resource contributed, the apps they recommend and the topics they suggest learning. The page
// never talks to the network itself, and once another account signs in it clears itself and
// stays disabled until it is opened again.
//
//   auto page = std::make_unique<RiduzovivPage>(RiduzovivPageOptions{
//       .store = job->store(), .currentUser = uid, .run = run, .session = auth, ...});

#include <diro/coordinator/riduzoviv_client.h>
#include <diro/coordinator/riduzoviv_store.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::coordinator {

using RiduzovivRunOperation =
    std::function<platform::Task<std::string>(std::string runId, std::string journal, RiduzovivProgress onProgress)>;

// What the home hands the page, in this order.
struct RiduzovivPageOptions {
  // The account's store: owner, draft, reports, pending run id and receipts.
  std::shared_ptr<RiduzovivStore> store;
  // The user signed in now, or nothing.
  RiduzovivUidGetter currentUser;
  // RiduzovivJob::run: the report text for (run id, journal, progress lines).
  RiduzovivRunOperation run;
  // The account session (DiroAuthController), listened to for account changes.
  std::shared_ptr<platform::Listenable> session;
  // RiduzovivJob::close: stops a running report for good.
  std::function<void()> closeJob;
  // Called once when the page goes away.
  std::function<void()> disposed;
  // The RiduzovivJob, listened to for what happens in the background.
  std::shared_ptr<platform::Listenable> job;
  // RiduzovivJob::isRunning, progress() and failure().
  std::function<bool()> isRunning;
  std::function<std::string()> progressText;
  std::function<std::optional<std::string>()> errorText;
  // Opens a recommended app by its id.
  std::function<void(const std::string& appId)> openApp;
  // Opens the video lessons with the topic as the first search.
  std::function<void(const std::string& topic)> openLessons;
  // Nothing: the system clock. Times the save after the last edit.
  platform::Clock* clock = nullptr;
};

class RiduzovivPage : public Gtk::Box {
 public:
  explicit RiduzovivPage(RiduzovivPageOptions options);
  ~RiduzovivPage() override;

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace diro::coordinator
