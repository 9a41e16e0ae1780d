/*
 * Answers HTTP requests under /dorod3o from an in-memory store, so that a client meets predictable
 * replies. A request goes from the server's wildcard route to respond, which checks path, method,
 * token and body in that order, takes the route's next scripted reply if one is queued, and lets
 * answer build the content unless the script supplies it. Simulations add experiences to stored_,
 * and later reads, feedback, interviews and queries look there. The same path parser also sorts
 * the request log by route.
 */
#include <diro/testing/fake_dorod3o_brain.h>

#include <algorithm>
#include <sstream>

namespace diro::testing {

namespace {

using Route = FakeDorod3oBrain::Route;

// Empty segments are dropped, so a leading, doubled or trailing slash changes nothing:
// "/dorod3o//brain/query/" gives dorod3o, brain, query.
std::vector<std::string> segmentsOf(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream stream(path);
  std::string part;
  while (std::getline(stream, part, '/')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// The route of a path and the method it takes, or none.
std::optional<std::pair<Route, std::string>> routeOf(const std::vector<std::string>& parts) {
  if (parts.size() < 2 || parts[0] != "dorod3o") return std::nullopt;
  if (parts.size() == 2 && parts[1] == "simulate") return std::pair{Route::simulate, std::string("POST")};
  if (parts.size() == 3 && parts[1] == "brain" && parts[2] == "query") return std::pair{Route::query, std::string("POST")};
  if (parts.size() == 3 && parts[1] == "model" && parts[2] == "status") return std::pair{Route::status, std::string("GET")};
  // parts[2] is the entity id and parts[4] the experience id; answer reads them by the same
  // positions, so a change of layout must be made in both places.
  // "/dorod3o/entities/e1/experiences/x7/feedback" has six parts; without the last it is the plain
  // read.
  if (parts.size() >= 5 && parts[1] == "entities" && parts[3] == "experiences") {
    if (parts.size() == 5) return std::pair{Route::experience, std::string("GET")};
    if (parts.size() == 6 && parts[5] == "feedback") return std::pair{Route::feedback, std::string("POST")};
    if (parts.size() == 6 && parts[5] == "interview") return std::pair{Route::interview, std::string("POST")};
  }
  return std::nullopt;
}

ScriptedResponse jsonReply(const OrderedJson& body, int status) {
  return ScriptedResponse::text(body.dump(), status, "application/json");
}

OrderedJson eventOf(int step, int count) {
  OrderedJson event = OrderedJson::object();
  event["step"] = step;
  event["signal"] = "Signal " + std::to_string(step);
  event["action"] = "Action " + std::to_string(step);
  event["effect"] = "Effect " + std::to_string(step);
  // Dividing by count + 1 keeps the energy strictly between 0 and 100 for steps 1 to count: four
  // events get 20, 40, 60 and 80.
  event["energy"] = 100.0 * step / (count + 1);
  event["stability"] = 90.0 - 5 * step;
  event["uncertainty"] = "Modeled, not measured.";
  return event;
}

}  // namespace

FakeDorod3oBrain::FakeDorod3oBrain(std::string host, TokenOwner tokenOwner)
    : host_(std::move(host)), tokenOwner_(std::move(tokenOwner)), server_({host_}) {
  if (!tokenOwner_) {
    // Without an owner function a token is its own owner, so the token "alice" makes the caller
    // alice; an empty token has no owner and ends in a 401.
    tokenOwner_ = [](const std::string& token) -> std::optional<std::string> {
      if (token.empty()) return std::nullopt;
      return token;
    };
  }
  // The handler holds this, so the object must stay at its address for as long as the server can
  // call it.
  server_.route("/dorod3o/*", [this](const RecordedRequest& request) { return respond(request); });
}

// Replies wait in one queue per route and are used up in the order given, one per accepted
// request.
void FakeDorod3oBrain::scriptNext(Route route, Reply reply) { scripted_[route].push_back(std::move(reply)); }

std::vector<RecordedRequest> FakeDorod3oBrain::requests(Route route) const {
  std::vector<RecordedRequest> matching;
  for (const RecordedRequest& request : server_.requests()) {
    // Matching is by path alone, so a logged request counts even when respond refused it for its
    // method, token or body.
    const auto found = routeOf(segmentsOf(request.path));
    if (found && found->first == route) matching.push_back(request);
  }
  return matching;
}

std::function<std::shared_ptr<platform::HttpClient>(const platform::HttpClientOptions&)>
FakeDorod3oBrain::apiClientFactory() const {
  auto make = server_.httpClientFactory();
  // The options a caller passes are ignored; what comes back is a client from the server's own
  // factory.
  return [make](const platform::HttpClientOptions&) { return make(); };
}

// Both ids must match, so an experience asked for under another entity counts as unknown. The
// pointer leads into stored_, which lets feedback change the entry in place.
OrderedJson* FakeDorod3oBrain::findStored(const std::string& entityId, const std::string& id) {
  for (OrderedJson& experience : stored_) {
    if (experience["id"] == id && experience["scenario"]["entity_id"] == entityId) return &experience;
  }
  return nullptr;
}

ScriptedResponse FakeDorod3oBrain::respond(const RecordedRequest& request) {
  const std::vector<std::string> parts = segmentsOf(request.path);
  const auto found = routeOf(parts);
  // This refusal and the three after it return before the script queue is touched, so a rejected
  // request leaves the scripted reply for the next accepted one.
  if (!found) return jsonReply({{"detail", "not found"}}, 404);
  const auto [route, method] = *found;
  if (request.method != method) return jsonReply({{"detail", "method not allowed"}}, 405);
  const std::optional<std::string> token = request.headers.get("X-Firebase-Auth");
  const std::optional<std::string> caller = token ? tokenOwner_(*token) : std::nullopt;
  if (!caller) return jsonReply({{"detail", "unauthenticated"}}, 401);
  OrderedJson body = OrderedJson::object();
  if (method == "POST") {
    // Parsing with exceptions off turns malformed text into a discarded value, which is not an
    // object, so it gets the same 400 as a valid array or number.
    body = OrderedJson::parse(request.body, nullptr, false);
    if (!body.is_object()) return jsonReply({{"detail", "bad request"}}, 400);
  }

  Reply reply;
  std::deque<Reply>& queue = scripted_[route];
  if (!queue.empty()) {
    reply = std::move(queue.front());
    queue.pop_front();
  }
  // A copy that answer can change through its reference parameter: it becomes 404 when the
  // experience is unknown.
  int status = reply.status;
  std::string text;
  // A scripted body goes out as it stands and answer does not run, so nothing is stored and no
  // response number is used. The same holds for a scripted status other than 200.
  if (reply.body) {
    text = *reply.body;
  } else if (status == 200) {
    std::optional<OrderedJson> own = answer(route, parts, body, *caller, status);
    if (!own) return jsonReply({{"detail", "no such experience"}}, status);
    // The edit works on a copy of the answer, so the entry in stored_ keeps its values and a later
    // read shows them unedited.
    if (reply.edit) reply.edit(*own);
    text = own->dump();
  } else {
    text = OrderedJson{{"detail", "scripted"}}.dump();
  }
  // Trailing spaces leave JSON valid while the body grows: 40 bytes padded to 100 gain 60 spaces.
  // A longer text is not cut.
  if (reply.paddedTo && text.size() < *reply.paddedTo) text.append(*reply.paddedTo - text.size(), ' ');
  ScriptedResponse response = ScriptedResponse::text(text, status, "application/json");
  response.holdUntil = reply.hold;
  response.delay = reply.delay;
  response.dropConnection = reply.dropConnection;
  return response;
}

std::optional<OrderedJson> FakeDorod3oBrain::answer(Route route, const std::vector<std::string>& parts,
                                                    const OrderedJson& body, const std::string& caller, int& status) {
  // Counted on each call, even for routes that return no response_id, so the numbers can skip:
  // query, status, query answers with response-1 and response-3.
  const std::string responseId = "response-" + std::to_string(++responses_);
  switch (route) {
    case Route::simulate: {
      const OrderedJson scenario = body.value("scenario", OrderedJson::object());
      std::vector<std::string> recalled;
      // Collected before the new experience is stored, so a simulation does not recall itself.
      for (const OrderedJson& earlier : stored_) {
        if (earlier["scenario"].value("entity_id", "") == scenario.value("entity_id", "")) {
          recalled.push_back(earlier["id"]);
        }
      }
      // With two experiences stored, the new one is experience-3 and its hash content-3.
      const std::string number = std::to_string(stored_.size() + 1);
      OrderedJson experience = OrderedJson::object();
      experience["id"] = "experience-" + number;
      experience["schema_version"] = 1;
      experience["scenario"] = scenario;
      experience["report"] = "The modeled " + scenario.value("entity_name", std::string("entity")) + " adapts to the " +
                             scenario.value("environment", std::string("environment")) + ".";
      experience["research_questions"] = {"What limits its spread?", "Which signal comes first?"};
      experience["source"] = {{"provider", "Loopback Brain"},
                              {"model_version", "brain-test-1"},
                              {"prompt_version", "prompt-1"},
                              {"engine_version", "engine-1"},
                              {"region", "dropped"}};
      experience["user_signal"] = "unrated";
      experience["validation_status"] = "generated_unreviewed";
      experience["training_eligible"] = false;
      experience["content_hash"] = "content-" + number;
      experience["contributor_hash"] = "contributor-" + caller;
      experience["created_at"] = "2026-03-01T09:30:00Z";
      experience["events"] = OrderedJson::array();
      for (int step = 1; step <= eventCount_; ++step) experience["events"].push_back(eventOf(step, eventCount_));
      stored_.push_back(experience);
      OrderedJson reply = OrderedJson::object();
      reply["experience"] = experience;
      reply["recalled_memory_ids"] = recalled;
      reply["duplicate"] = false;
      reply["response_id"] = responseId;
      return reply;
    }
    case Route::experience:
    case Route::feedback:
    case Route::interview: {
      OrderedJson* stored = findStored(parts[2], parts[4]);
      if (!stored) {
        status = 404;
        return std::nullopt;
      }
      if (route == Route::experience) return *stored;
      if (route == Route::feedback) {
        (*stored)["user_signal"] = body.value("signal", std::string());
        return *stored;
      }
      OrderedJson reply = OrderedJson::object();
      reply["answer"] = "About " + parts[4] + ": " + body.value("question", std::string());
      reply["memory_ids"] = {parts[4]};
      reply["result_count"] = 1;
      reply["response_id"] = responseId;
      return reply;
    }
    case Route::query: {
      std::vector<std::string> matched;
      for (const OrderedJson& experience : stored_) {
        // Entity and environment must both be equal here, while the recall in a simulation
        // compares the entity only.
        if (experience["scenario"].value("entity_id", "") == body.value("entity_id", "") &&
            experience["scenario"].value("environment", "") == body.value("environment", "")) {
          matched.push_back(experience["id"]);
        }
      }
      OrderedJson reply = OrderedJson::object();
      reply["answer"] = "The Brain on " + body.value("entity_id", std::string()) + " in " +
                        body.value("environment", std::string()) + ": " + body.value("question", std::string());
      reply["memory_ids"] = matched;
      reply["result_count"] = static_cast<int>(matched.size());
      reply["response_id"] = responseId;
      return reply;
    }
    case Route::status: {
      OrderedJson reply = OrderedJson::object();
      // Provider and model version repeat those in the source of a simulated experience; change
      // them together to keep the two replies consistent.
      reply["provider"] = "Loopback Brain";
      reply["model_version"] = "brain-test-1";
      reply["brain_schema_version"] = 1;
      reply["storage_backend"] = "memory";
      reply["capabilities"] = capabilities_;
      return reply;
    }
  }
  return std::nullopt;
}

}  // namespace diro::testing
