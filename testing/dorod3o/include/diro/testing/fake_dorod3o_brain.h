#pragma once

// A loopback stand-in of the Dorod 3O Brain under its production host name. It answers the
// "/dorod3o/" paths as the service does: a run ("POST /dorod3o/simulate") makes and stores an
// experience of the scenario sent, with `eventCount` events; the stored experience can be read
// back, rated and questioned; the Brain as a whole answers questions about an entity and an
// environment from what it stored, and describes itself. A request whose "X-Firebase-Auth"
// token names no account gets 401, a POST whose body is not a JSON object 400, an unknown path
// 404. A test replaces or edits the next answer of a route (scriptNext): another status, a
// changed record, any body, a hold until release(), a delay or a dropped connection.
//
//   FakeDorod3oBrain brain(dorod3oServiceHost(), [&](const std::string& token) { return backend.uidForIdToken(token); });
//   brain.scriptNext(FakeDorod3oBrain::Route::simulate, {.status = 429});
//   brain.scriptNext(FakeDorod3oBrain::Route::simulate, {.edit = [](OrderedJson& reply) {
//     reply["experience"]["scenario"]["ph"] = 6.0;
//   }});

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/testing/loopback_https_server.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::testing {

using diro::platform::OrderedJson;

class FakeDorod3oBrain {
 public:
  enum class Route { simulate, experience, feedback, interview, query, status };
  // The account of a token, or none for a token the Brain refuses.
  using TokenOwner = std::function<std::optional<std::string>(const std::string& token)>;

  struct Reply {
    int status = 200;
    // Changes the Brain's own answer before it is sent.
    std::function<void(OrderedJson& reply)> edit;
    // Sent as it is in place of the answer (need not be JSON).
    std::optional<std::string> body;
    // The body padded with trailing spaces to exactly this many bytes.
    std::optional<std::size_t> paddedTo;
    // The reply waits until release(hold).
    std::string hold;
    std::chrono::milliseconds delay{0};
    bool dropConnection = false;
  };

  // Without `tokenOwner`, every non-empty token is accepted and names itself.
  explicit FakeDorod3oBrain(std::string host, TokenOwner tokenOwner = {});

  std::string origin() const { return "https://" + host_; }
  // The events of each new experience (5 unless set).
  void setEventCount(int count) { eventCount_ = count; }
  void setCapabilities(std::vector<std::string> capabilities) { capabilities_ = std::move(capabilities); }

  void scriptNext(Route route, Reply reply);
  std::size_t release(const std::string& hold) { return server_.release(hold); }
  std::size_t heldCount(const std::string& hold) const { return server_.heldCount(hold); }

  // Every request that reached a route, in order (refused ones too).
  std::vector<RecordedRequest> requests(Route route) const;
  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  // The experiences stored so far, oldest first.
  const std::vector<OrderedJson>& experiences() const { return stored_; }

  // The engine's clients: they trust this Brain and reach nothing else.
  std::function<std::shared_ptr<platform::HttpClient>(const platform::HttpClientOptions&)> apiClientFactory() const;
  LoopbackHttpsServer& server() { return server_; }

 private:
  ScriptedResponse respond(const RecordedRequest& request);
  std::optional<OrderedJson> answer(Route route, const std::vector<std::string>& parts, const OrderedJson& body,
                                    const std::string& caller, int& status);
  OrderedJson* findStored(const std::string& entityId, const std::string& id);

  std::string host_;
  TokenOwner tokenOwner_;
  LoopbackHttpsServer server_;
  std::map<Route, std::deque<Reply>> scripted_;
  std::vector<OrderedJson> stored_;
  int eventCount_ = 5;
  std::vector<std::string> capabilities_{"simulate", "interview", "query", "response_history"};
  int responses_ = 0;
};

}  // namespace diro::testing
