/*
 * Sets up coordinator clients and transports whose callbacks read the fixture's fields, runs them
 * on the platform loop and reads back the receipts they leave in the store. The constructor loads
 * a store first, because client() and transport() take their receipts and checkpoint from
 * whichever store is current. Account, token and OS context are read when asked for, so a test can
 * change them in the middle of a run. run() and failureOf() block until the end, while start()
 * lets a run go on in the background for a test to follow with pumpUntil().
 */
#include "riduzoviv_harness.h"

namespace diro::coordinator::testing {

using platform::Task;

RiduzovivHarness::RiduzovivHarness() { reopenStore(); }

// Leaves only what was saved to the file. Clients and transports made earlier keep the old store,
// so a test has to make a new one to work on the reloaded receipts.
void RiduzovivHarness::reopenStore() {
  store = RiduzovivStore::onDevice(uid, {&clock, nullptr});
  platform::runUntilComplete(store->load());
}

std::shared_ptr<RiduzovivClient> RiduzovivHarness::client() {
  RiduzovivClientSetup setup;
  setup.operations = store->operations();
  // An override is taken over here, so setting signedInUid or idToken after this call does not
  // reach a client that already exists. The fallback reads signedIn each time it is asked.
  setup.signedInUid = signedInUid ? signedInUid : [this] { return signedIn; };
  setup.capabilities = capabilities;
  setup.osContext = [this]() -> Task<OrderedJson> { co_return osContext; };
  setup.uid = uid;
  // The copy keeps this store alive for the checkpoint callback, even after reopenStore() has put
  // another one in its place.
  auto held = store;
  setup.checkpoint = [held](std::string key, std::string value) {
    return held->checkpoint(std::move(key), std::move(value));
  };
  setup.resourceContext = resourceContext;
  setup.idToken = idToken ? idToken : [this]() -> Task<std::string> {
    // Counts the default getter's calls; with an idToken override the counter stays as it is.
    ++tokenRequests;
    co_return token;
  };
  RiduzovivClientDependencies dependencies;
  dependencies.origin = coordinator.origin();
  dependencies.clock = &clock;
  dependencies.makeHttpClient = coordinator.httpClientFactory();
  return RiduzovivClient::create(std::move(setup), std::move(dependencies));
}

std::unique_ptr<RiduzovivTransport> RiduzovivHarness::transport() {
  RiduzovivTransportSetup setup;
  setup.origin = coordinator.origin();
  setup.http = coordinator.httpClientFactory()();
  setup.clock = &clock;
  setup.idToken = [this]() -> Task<std::string> {
    ++tokenRequests;
    co_return token;
  };
  setup.checkSession = [this] {
    // An empty signedIn also differs from uid, so signing out and switching accounts both end the
    // session.
    if (signedIn != uid) throw StateError("Your Riduzoviv session ended. Reopen it to continue.");
  };
  setup.operations = store->operations();
  auto held = store;
  setup.checkpoint = [held](std::string key, std::string value) {
    return held->checkpoint(std::move(key), std::move(value));
  };
  return std::make_unique<RiduzovivTransport>(std::move(setup));
}

std::string RiduzovivHarness::run(const std::string& reportId, const std::string& journal,
                                  std::shared_ptr<RiduzovivClient> client) {
  // A run without a client gets a new one, so nothing but the store carries over from an earlier
  // run. The progress lines of successive runs add up in one list.
  if (!client) client = this->client();
  return platform::runUntilComplete(
      client->run(reportId, journal, [this](const std::string& line) { progress.push_back(line); }),
      std::chrono::seconds(60));
}

std::string RiduzovivHarness::failureOf(const std::string& reportId, const std::string& journal,
                                        std::shared_ptr<RiduzovivClient> client) {
  try {
    run(reportId, journal, std::move(client));
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

std::optional<std::string> RiduzovivHarness::receipt(const std::string& key) const {
  auto found = store->operations()->find(key);
  if (found == store->operations()->end()) return std::nullopt;
  return found->second;
}

// Meant for the JSON receipts of requests, such as r1/@request/report//. Operation receipts like
// "done:videos" are plain text and cannot be parsed here.
std::string RiduzovivHarness::requestState(const std::string& key) const {
  std::optional<std::string> saved = receipt(key);
  if (!saved) return "";
  return OrderedJson::parse(*saved).value("state", "");
}

// Answers are set per phase, so a test can call this first and then answer a single phase
// differently.
void RiduzovivHarness::answerPlainRun(const OrderedJson& plan, const std::string& report) {
  coordinator.answer("status", {{"state", "new"}});
  coordinator.answer("plan", plan);
  coordinator.answer("section", {{"section", "Section text"}, {"note", "noted"}});
  coordinator.answer("report", report);
}

namespace {

// Takes the record by value, so the coroutine keeps it alive even when the test drops its own
// pointer. Failures end up in the record instead of leaving the spawned task.
template <class T>
Task<void> drive(Task<T> task, std::shared_ptr<StartedRun> started) {
  try {
    T value = co_await std::move(task);
    if constexpr (std::is_same_v<T, std::string>) {
      started->value = std::move(value);
    } else {
      started->value = value.dump();
    }
  } catch (const std::exception& error) {
    started->failure = error.what();
  }
  // Set last, so whoever sees done also finds the value or the failure filled in.
  started->done = true;
}

}  // namespace

std::shared_ptr<StartedRun> start(Task<std::string> task) {
  auto started = std::make_shared<StartedRun>();
  platform::spawn(drive(std::move(task), started), "A test's run");
  return started;
}

std::shared_ptr<StartedRun> start(Task<OrderedJson> task) {
  auto started = std::make_shared<StartedRun>();
  platform::spawn(drive(std::move(task), started), "A test's request");
  return started;
}

bool pumpUntil(const std::function<bool()>& predicate) {
  return platform::pumpMainLoopUntil(predicate, std::chrono::seconds(10));
}

// Every operation is tied to all issues. With issues = 2 the plan holds i1 "Issue i1" and i2
// "Issue i2", and each call gets issueIds ["i1","i2"]; gaps stay empty.
OrderedJson planOf(const std::vector<PlannedCall>& calls, int issues) {
  OrderedJson plan = {{"operations", OrderedJson::array()},
                      {"issues", OrderedJson::array()},
                      {"gaps", OrderedJson::array()}};
  OrderedJson allIssues = OrderedJson::array();
  for (int i = 1; i <= issues; ++i) {
    const std::string id = "i" + std::to_string(i);
    plan["issues"].push_back({{"id", id}, {"title", "Issue " + id}});
    allIssues.push_back(id);
  }
  for (const PlannedCall& call : calls) {
    plan["operations"].push_back({{"id", call.id},
                                  {"capability", call.capability},
                                  {"issueIds", allIssues},
                                  {"input", call.input}});
  }
  return plan;
}

}  // namespace diro::coordinator::testing
