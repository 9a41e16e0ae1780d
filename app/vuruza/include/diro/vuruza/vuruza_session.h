#pragma once

// VuruzaSession is the per-user Vuruza object the shell keeps while a user is signed in. It
// owns the user's store, loads it once, keeps the saved suggestions fresh by discovering again
// in the background once they are six hours old (on a timer and whenever the application
// returns to the foreground), joins identical discoveries in flight into one request, and tells
// its listeners whether a background refresh runs (refreshing()) and whether the last one
// failed (message()).
//
//   auto session = VuruzaSession::create(
//       [client](VuruzaDiscoveryRequest r) { return client->discover(std::move(r)); },
//       [auth] { return auth->uid(); }, [client] { client->close(); }, uid, store,
//       {.foreground = foregroundOfTheWindow});
//   platform::spawn(session->initialize(), "Opening Vuruza");

#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/vuruza/vuruza_client.h>
#include <diro/vuruza/vuruza_store.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::vuruza {

inline constexpr const char* kVuruzaRefreshFailed =
    "Discovery could not refresh. Your saved experiences are retained.";
inline constexpr std::chrono::hours kVuruzaRefreshPeriod{6};

using VuruzaDiscover =
    std::function<platform::Task<std::vector<VuruzaExperience>>(VuruzaDiscoveryRequest)>;

// What the session hears of the application's lifecycle: whether it is in the foreground
// (none before the first report) and each later report. The window's lifecycle
// (ui::AppLifecycle) is given this way by the shell, so the session needs no toolkit.
struct VuruzaForeground {
  std::function<std::optional<bool>()> isResumed;
  std::function<platform::Subscription(std::function<void(bool resumed)>)> listen;
};

// What every discovery sends besides the preferences, from the saved records: the ids and
// links of every saved experience and its steps (store order), and the notes of the last twenty
// finished experiences with notes, latest first (as stored).
std::vector<std::string> vuruzaPreviousTexts(const std::vector<VuruzaRecord>& records);
std::vector<std::string> vuruzaReflections(const std::vector<VuruzaRecord>& records);

struct VuruzaSessionDependencies {
  // Staleness and the refresh timer; the system clock when none. Must outlive the session.
  platform::Clock* clock = nullptr;
  // Without one the lifecycle counts as never reported.
  VuruzaForeground foreground;
};

class VuruzaSession : public platform::ChangeNotifier,
                      public std::enable_shared_from_this<VuruzaSession> {
 public:
  static std::shared_ptr<VuruzaSession> create(VuruzaDiscover discover, VuruzaUidReader currentUid,
                                               std::function<void()> closeClient,
                                               std::string owner,
                                               std::shared_ptr<VuruzaStore> store,
                                               VuruzaSessionDependencies dependencies = {});
  ~VuruzaSession() override;

  const std::string& owner() const { return owner_; }
  const std::shared_ptr<VuruzaStore>& store() const { return store_; }
  // True while a background refresh runs.
  bool refreshing() const { return refreshing_; }
  // kVuruzaRefreshFailed after a failed background refresh, else none.
  const std::optional<std::string>& message() const { return message_; }
  // Not closed, and the owner is the user signed in now.
  bool owned() const;

  // Loads the store once; every call waits for that one load (and fails as it failed).
  platform::Task<void> initialize();
  // Refreshes the saved suggestions when they are due; never fails.
  platform::Task<void> refreshIfStale();
  // One discovery; an identical request in flight is joined instead of sent again.
  platform::Task<std::vector<VuruzaExperience>> recommend(VuruzaDiscoveryRequest request);
  // The operation as a callback, for the page.
  VuruzaDiscover recommendCallback();
  // On resumed, refreshIfStale().
  void didChangeAppLifecycleState(bool resumed);
  // Ends the session: no more refreshes, discoveries in flight aborted, the store closed,
  // listeners dropped. A second call does nothing.
  platform::Task<void> close();

  // Public for make_shared only; use create().
  struct Private {
    explicit Private() = default;
  };
  VuruzaSession(Private, VuruzaDiscover discover, VuruzaUidReader currentUid,
                std::function<void()> closeClient, std::string owner,
                std::shared_ptr<VuruzaStore> store, VuruzaSessionDependencies dependencies);

 private:
  static platform::Task<void> load(std::shared_ptr<VuruzaSession> self);
  static platform::Task<void> refresh(std::shared_ptr<VuruzaSession> self);
  static platform::Task<void> initializeOnce(std::shared_ptr<VuruzaSession> self);
  static platform::Task<std::vector<VuruzaExperience>> recommendNow(
      std::shared_ptr<VuruzaSession> self, VuruzaDiscoveryRequest request);
  static platform::Task<std::vector<VuruzaExperience>> discoverAndCheck(
      std::shared_ptr<VuruzaSession> self, VuruzaDiscoveryRequest request);
  static platform::Task<void> closeStore(std::shared_ptr<VuruzaSession> self);
  void check() const;
  void scheduleRefresh();
  bool foregroundAllowsRefresh() const;
  std::string snapshot() const;
  void notify();
  platform::Clock& clock() const;

  VuruzaDiscover discover_;
  VuruzaUidReader currentUid_;
  std::function<void()> closeClient_;
  std::string owner_;
  std::shared_ptr<VuruzaStore> store_;
  VuruzaSessionDependencies dependencies_;
  platform::Subscription lifecycle_;
  std::optional<platform::Completer<std::exception_ptr>> ready_;
  platform::TimerHandle timer_;
  bool closed_ = false;
  bool loaded_ = false;
  bool refreshing_ = false;
  std::optional<std::string> message_;
  // Discoveries in flight by request key.
  using Flight = platform::SharedPending<std::vector<VuruzaExperience>>;
  std::map<std::string, std::shared_ptr<Flight>> inFlight_;
};

}  // namespace diro::vuruza
