#pragma once

// A merchant-mode browser controller against the loopback browser service, with the
// merchant's routes answering as the workflow service would: "accounts/walmart" (remembered,
// forgotten) and "sessions/*/walmart/actions", whose replies a test scripts by action kind and
// can hold. Every action sent is kept, decoded, in order.

#include "browser_fixture.h"

#include <diro/shopping/walmart_session.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace diro::shopping::testing {

using browser::testing::BrowserFixture;
using diro::testing::FakeBrowserService;
using diro::testing::RecordedRequest;
using diro::testing::ScriptedResponse;
using platform::Json;

class WalmartFixture : public BrowserFixture {
 public:
  WalmartFixture() {
    service.route("accounts/walmart", [this](const RecordedRequest& request) {
      if (request.method == "DELETE") {
        ++forgets;
        return ScriptedResponse::json(Json{{"forgotten", true}});
      }
      return ScriptedResponse::json(Json{{"remembered", rememberedAccount}});
    });
    service.route("sessions/*/walmart/actions", [this](const RecordedRequest& request) {
      const Json body = request.json();
      actions.push_back(body);
      const std::string kind = body.value("kind", "");
      Json reply = Json{{"stage", "browsing"}, {"observation", nullptr}, {"checkpoint", nullptr}};
      auto scripted = replies.find(kind);
      if (scripted != replies.end() && !scripted->second.empty()) {
        reply = scripted->second.front();
        scripted->second.pop_front();
      }
      if (reply.is_object() && reply.contains("status")) {
        return ScriptedResponse::json(Json{{"error", "unavailable"}}, reply.at("status").get<int>());
      }
      reply["protocol"] = kWalmartWorkflowProtocol;
      reply["actionId"] = body.at("actionId");
      ScriptedResponse answer = ScriptedResponse::json(reply);
      if (holdKind == kind) answer.holdUntil = "action";
      return answer;
    });
  }

  // A merchant-mode controller (owned by the fixture) behind a shared handle.
  std::shared_ptr<browser::OstrelBrowserController> merchantController() {
    browser::OstrelBrowserController* controller = makeController(false);
    return std::shared_ptr<browser::OstrelBrowserController>(std::shared_ptr<void>(), controller);
  }

  // A session of `owner` over a fresh merchant controller; the scope is `scope`.
  std::shared_ptr<WalmartSession> makeSession(const std::string& owner = "uid-ada") {
    return WalmartSession::create(owner, [this] { return scope; },
                                  std::make_shared<OstrelWalmartApi>(merchantController()));
  }

  // The next action of `kind` gets `reply` (its protocol and action id are added); a reply
  // with a "status" member answers that HTTP status instead.
  void script(const std::string& kind, Json reply) { replies[kind].push_back(std::move(reply)); }

  std::vector<std::string> kinds() const {
    std::vector<std::string> sent;
    for (const Json& action : actions) sent.push_back(action.value("kind", ""));
    return sent;
  }

  std::string scope = "uid-ada";
  bool rememberedAccount = false;
  int forgets = 0;
  // Replies to actions of this kind wait for service.server().release("action").
  std::string holdKind;
  std::vector<Json> actions;
  std::map<std::string, std::deque<Json>> replies;
};

}  // namespace diro::shopping::testing
