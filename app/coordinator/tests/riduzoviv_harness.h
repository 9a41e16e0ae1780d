#pragma once

// One signed-in phone for coordinator tests: the loopback coordinator fake, a manual clock, a
// temporary HOME with a loaded store, a token getter that counts its calls and a capability
// map the test fills.

#include <diro/coordinator/riduzoviv_client.h>
#include <diro/coordinator/riduzoviv_job.h>
#include <diro/coordinator/riduzoviv_store.h>
#include <diro/coordinator/riduzoviv_transport.h>
#include <diro/coordinator/testing/fake_riduzoviv_coordinator.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/testing/temporary_directory.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scoped_home.h"

namespace diro::coordinator::testing {

class RiduzovivHarness {
 public:
  RiduzovivHarness();

  // A client over the current capabilities, receipts and account.
  std::shared_ptr<RiduzovivClient> client();
  // The transport a client would use, for tests of single exchanges.
  std::unique_ptr<RiduzovivTransport> transport();
  // Runs `reportId` on `client` (a new one when none) to its end: the report, or throws.
  std::string run(const std::string& reportId, const std::string& journal,
                  std::shared_ptr<RiduzovivClient> client = nullptr);
  // The message the run fails with, or "" when it succeeds.
  std::string failureOf(const std::string& reportId, const std::string& journal,
                        std::shared_ptr<RiduzovivClient> client = nullptr);
  // A fresh store of the same account, loaded from the file.
  void reopenStore();
  std::optional<std::string> receipt(const std::string& key) const;
  // The `state` of a request receipt, or "" when there is none.
  std::string requestState(const std::string& key) const;

  // A coordinator that answers: status "new", the plan below, complete sections, the report.
  void answerPlainRun(const OrderedJson& plan, const std::string& report = "The report");
  // The status of a run the coordinator already knows, without a plan.
  void answerResumedStatus() { coordinator.answer("status", {{"state", "running"}}); }

  FakeRiduzovivCoordinator coordinator;
  platform::ManualClock clock;
  diro::testing::TemporaryDirectory home{"riduzoviv-home"};
  diro::testing::ScopedHome scopedHome{home.path().string()};
  std::string uid = "user-1";
  std::optional<std::string> signedIn = "user-1";
  std::string token = "token-1";
  // When set, the client's token getter and signed-in user instead of `token` and `signedIn`.
  RiduzovivTokenGetter idToken;
  RiduzovivUidGetter signedInUid;
  int tokenRequests = 0;
  RiduzovivCapabilityMap capabilities;
  OrderedJson osContext = {{"nativeApps", OrderedJson::array()}, {"inventoryError", nullptr}};
  OrderedJson resourceContext = OrderedJson::object();
  std::shared_ptr<RiduzovivStore> store;
  std::vector<std::string> progress;
};

// A task started now whose end the test waits for later.
struct StartedRun {
  bool done = false;
  std::string value;
  std::string failure;
};
std::shared_ptr<StartedRun> start(platform::Task<std::string> task);
std::shared_ptr<StartedRun> start(platform::Task<OrderedJson> task);
// Pumps the main loop until `predicate` holds (at most ten seconds); false when it never did.
bool pumpUntil(const std::function<bool()>& predicate);

// The account session as a job or page listens to it.
class FakeSession : public platform::ChangeNotifier {
 public:
  void changed() { notifyListeners(); }
};

// The sleep lock as the job sees it: granted, refused or failing to start, and lost on demand.
struct ScriptedLock {
  int acquired = 0;
  int released = 0;
  std::function<void()> onLost;
  std::optional<std::string> refusal;  // a StateError of acquire
  bool held() const { return acquired > released; }
  RiduzovivKeepAliveAcquirer acquirer() {
    return [this](std::function<void()> lost) -> platform::Task<RiduzovivKeepAliveRelease> {
      if (refusal) throw StateError(*refusal);
      ++acquired;
      onLost = std::move(lost);
      co_return [this]() -> platform::Task<void> {
        ++released;
        co_return;
      };
    };
  }
};

// Plans: issues i1..iN titled "Issue iN", and operations given as {id, capability, input}.
struct PlannedCall {
  std::string id;
  std::string capability;
  std::string input;
};
OrderedJson planOf(const std::vector<PlannedCall>& calls, int issues = 1);

}  // namespace diro::coordinator::testing
