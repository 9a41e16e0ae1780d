#pragma once

// RiduzovivClient carries one report from the journal to the finished text: it asks the
// coordinator where the run stands, restores or obtains the plan and checks it, runs the
// planned capability calls with at most three workers, has oversized contributions condensed
// and Codex evidence fused, has every issue's section written, asks for the report and reads it
// back (whole, rebuilt from the saved sections, or chunk by chunk). Every paid step is
// journaled, so running the same report id again continues where the last run stopped.
//
//   auto client = RiduzovivClient::create({.operations = store->operations(), ...});
//   std::string report = co_await client->run(reportId, journal, [](const std::string& line) {
//     status.set_text(line);
//   });

#include <diro/accounts/firebase_http.h>
#include <diro/coordinator/riduzoviv_capabilities.h>
#include <diro/coordinator/riduzoviv_store.h>
#include <diro/coordinator/riduzoviv_transport.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::coordinator {

using RiduzovivUidGetter = std::function<std::optional<std::string>()>;
// Answers the installed apps ({nativeApps, inventoryError}); null stands for an empty object.
using RiduzovivOsContextProvider = std::function<platform::Task<platform::OrderedJson>()>;
using RiduzovivProgress = std::function<void(const std::string& line)>;

// The origin of the hosted chat service this build talks to (empty when not configured).
std::string riduzovivServiceOrigin();

struct RiduzovivClientSetup {
  // The store's own receipt map (not a copy): entries written by the checkpoint are read back
  // from it at once.
  std::shared_ptr<RiduzovivOperations> operations;
  // Who is signed in now.
  RiduzovivUidGetter signedInUid;
  RiduzovivCapabilityMap capabilities;
  RiduzovivOsContextProvider osContext;
  // The account the client belongs to.
  std::string uid;
  RiduzovivCheckpoint checkpoint;
  // {vuruza: preferences} when the user has a Vuruza session, else an empty object.
  platform::OrderedJson resourceContext = platform::OrderedJson::object();
  // The identity token of the signed-in user (DiroAuthController::requireIdToken).
  RiduzovivTokenGetter idToken;
};

struct RiduzovivClientDependencies {
  std::string origin = riduzovivServiceOrigin();
  // Nothing: the system clock. Must outlive the client.
  platform::Clock* clock = nullptr;
  // Nothing: a plain platform client.
  accounts::HttpClientFactory makeHttpClient;
};

class RiduzovivClient : public std::enable_shared_from_this<RiduzovivClient> {
 public:
  static constexpr int kMaxJournalUnits = 12000;
  static constexpr std::size_t kWorkers = 3;
  static constexpr std::size_t kMaxContributionBytes = 24000;
  static constexpr std::size_t kCondensePieceCodePoints = 8000;
  static constexpr int kCondenseRounds = 3;
  static constexpr int kMaxPiecesPerRound = 999;
  static constexpr std::size_t kMaxTopics = 8;

  static std::shared_ptr<RiduzovivClient> create(RiduzovivClientSetup setup,
                                                 RiduzovivClientDependencies dependencies = {});
  ~RiduzovivClient();

  // The report text. `onProgress` hears one line at each stage. Fails with the first error of
  // any step; the client stays usable for another run unless it was closed.
  platform::Task<std::string> run(std::string reportId, std::string journal,
                                  RiduzovivProgress onProgress = {});
  // Every later step fails with the session sentence and every request in flight at once.
  void close();
  bool closed() const { return closed_; }

  // Facts of the last run, read by the job when the report is stored.
  const std::string& completion() const { return completion_; }
  const std::vector<std::string>& topics() const { return topics_; }
  const platform::OrderedJson& usage() const { return usage_; }
  const std::vector<platform::OrderedJson>& recommendations() const { return recommendations_; }

  struct Run;
  struct Contribution {
    std::string operationId;
    std::string result;
    std::string status;
  };

  struct Private {
    explicit Private() = default;
  };
  RiduzovivClient(Private, RiduzovivClientSetup setup, RiduzovivClientDependencies dependencies);

 private:
  void checkSession() const;
  bool sessionHolds() const;
  void progress(const Run& run, const std::string& line) const;
  std::optional<std::string> saved(const std::string& key) const;
  std::optional<platform::OrderedJson> savedObject(const std::string& key) const;
  std::optional<platform::OrderedJson> doneResponse(const std::string& receiptKey) const;
  void markPartial() { completion_ = "partial"; }
  void takeEnvelope(const platform::OrderedJson& envelope);
  void takePlanFacts(const platform::OrderedJson& plan);

  platform::Task<platform::OrderedJson> request(platform::OrderedJson request);
  platform::Task<std::string> runSteps(std::shared_ptr<Run> run);
  platform::Task<platform::OrderedJson> takePlan(std::shared_ptr<Run> run,
                                                 platform::OrderedJson reply);
  platform::Task<platform::OrderedJson> osContextFor(std::shared_ptr<Run> run);
  platform::Task<void> writeSections(std::shared_ptr<Run> run, platform::OrderedJson localResults,
                                     platform::OrderedJson osContext);
  platform::Task<std::string> readReport(std::shared_ptr<Run> run, platform::OrderedJson value);
  std::optional<std::string> rebuiltReport(const Run& run, const platform::OrderedJson& recovery,
                                           const std::string& digest) const;

  // Workers (riduzoviv_workers.cpp).
  platform::Task<void> gatherContributions(std::shared_ptr<Run> run);
  platform::Task<void> worker(std::shared_ptr<Run> run);
  platform::Task<Contribution> contribute(std::shared_ptr<Run> run, platform::OrderedJson call);
  platform::Task<Contribution> prepare(std::shared_ptr<Run> run, platform::OrderedJson call);
  platform::Task<std::string> fuse(std::shared_ptr<Run> run, const std::string& operationId,
                                   platform::OrderedJson evidence);
  platform::Task<std::string> condense(std::shared_ptr<Run> run, const std::string& operationId,
                                       std::string text);

  RiduzovivClientSetup setup_;
  platform::Clock* clock_;
  std::unique_ptr<RiduzovivTransport> transport_;
  bool closed_ = false;
  bool running_ = false;
  std::string completion_ = "complete";
  std::vector<std::string> topics_;
  platform::OrderedJson usage_ = platform::OrderedJson::object();
  std::vector<platform::OrderedJson> recommendations_;
};

}  // namespace diro::coordinator
