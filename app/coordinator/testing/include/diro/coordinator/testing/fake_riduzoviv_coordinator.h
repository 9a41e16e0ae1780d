#pragma once

// A loopback fake of the hosted report coordinator: one HTTPS endpoint under the chat
// service's host name that answers each phase as the test scripts it, and logs every request.
//
//   FakeRiduzovivCoordinator coordinator;
//   coordinator.answer("status", {{"state", "new"}});
//   coordinator.answer("plan", plan);
//   coordinator.scriptNext("report", FakeRiduzovivCoordinator::refusal(401));
//   coordinator.holdNext("report");          // answered only at release("report")
//   EXPECT_EQ(coordinator.requestsOf("report").size(), 1u);

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/testing/loopback_https_server.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace diro::coordinator::testing {

using diro::platform::OrderedJson;
using diro::testing::ScriptedResponse;

struct FakeRiduzovivRequest {
  std::string phase;
  std::string reportId;
  // The body as sent, members in order.
  OrderedJson body;
  // The "X-Firebase-Auth" header.
  std::string token;
};

using FakeRiduzovivHandler = std::function<ScriptedResponse(const FakeRiduzovivRequest&)>;

class FakeRiduzovivCoordinator {
 public:
  static constexpr const char* kHost = "chat.example.test";

  FakeRiduzovivCoordinator();
  FakeRiduzovivCoordinator(const FakeRiduzovivCoordinator&) = delete;
  FakeRiduzovivCoordinator& operator=(const FakeRiduzovivCoordinator&) = delete;

  // "https://chat.example.test": the origin a client under test is given.
  std::string origin() const;
  // Clients that reach this fake only.
  std::function<std::shared_ptr<platform::HttpClient>()> httpClientFactory() const;
  diro::testing::LoopbackHttpsServer& server() { return server_; }

  // Later requests of `phase` are answered by `handler`.
  void on(const std::string& phase, FakeRiduzovivHandler handler);
  // Later requests of `phase` get a valid envelope around `response`; `extras` adds members
  // (usage, recommendations, reservedMicrodollars ...).
  void answer(const std::string& phase, OrderedJson response,
              OrderedJson extras = OrderedJson::object());
  // The next request of `phase` gets `reply` instead, in the order scripted.
  void scriptNext(const std::string& phase, ScriptedResponse reply);
  // The next request of `phase` is answered only when release(phase) is called.
  void holdNext(const std::string& phase);
  std::size_t release(const std::string& phase);
  std::size_t heldCount(const std::string& phase) const;
  // Serves `text` through "read-report" in chunks of at most `chunkBytes` bytes (cut between
  // characters) and answers the descriptor for it.
  OrderedJson servePagedReport(const std::string& text, std::size_t chunkBytes);

  const std::vector<FakeRiduzovivRequest>& requests() const { return requests_; }
  std::vector<FakeRiduzovivRequest> requestsOf(const std::string& phase) const;
  // The phases asked for, in order.
  std::vector<std::string> phases() const;

  // A status-200 envelope for `reportId`.
  static OrderedJson envelope(const std::string& reportId, OrderedJson response,
                              OrderedJson extras = OrderedJson::object());
  static ScriptedResponse reply(const OrderedJson& body, int status = 200);
  // A refusal or failure status with an optional JSON body.
  static ScriptedResponse refusal(int status, OrderedJson body = nullptr);
  // The descriptor of a paged report of `text` in `chunks` chunks.
  static OrderedJson pagedDescriptor(const std::string& text, int chunks,
                                     OrderedJson recovery = nullptr);

 private:
  ScriptedResponse handle(const diro::testing::RecordedRequest& raw);

  diro::testing::LoopbackHttpsServer server_;
  std::map<std::string, FakeRiduzovivHandler> handlers_;
  std::map<std::string, std::deque<ScriptedResponse>> scripted_;
  std::map<std::string, int> holds_;
  std::vector<FakeRiduzovivRequest> requests_;
};

}  // namespace diro::coordinator::testing
