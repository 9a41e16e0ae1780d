/*
 * Turns scripted JSON replies into responses of the loopback HTTPS server. The handler registered
 * for a route ends in respond(), which checks method and token, then the body, notes the caller,
 * picks the reply and shapes it. addRoute() has to come before answer(), scriptNext() or callers()
 * for the same path, since these look the path up with at() and throw std::out_of_range otherwise.
 */
#include <diro/testing/json_route_service.h>

namespace diro::testing {

using platform::HttpClient;
using platform::HttpClientOptions;

JsonRouteService::JsonRouteService(Setup setup)
    : host_(std::move(setup.host)),
      tokenHeader_(std::move(setup.tokenHeader)),
      tokenOwner_(std::move(setup.tokenOwner)),
      server_({host_}) {
  if (!tokenOwner_) {
    tokenOwner_ = [](const std::string& token) -> std::optional<std::string> {
      if (token.empty()) return std::nullopt;
      return token;
    };
  }
}

void JsonRouteService::addRoute(const std::string& path, JsonRoute route) {
  // Replacing the entry also drops the standing reply, the queued ones and the callers noted so
  // far. The handler looks the path up anew for each request, so it sees later changes.
  routes_[path] = Route{.route = std::move(route)};
  server_.route(path, [this, path](const RecordedRequest& request) {
    return respond(routes_.at(path), request);
  });
}

void JsonRouteService::answer(const std::string& path, JsonScriptedReply reply) {
  routes_.at(path).standing = std::move(reply);
}

void JsonRouteService::scriptNext(const std::string& path, JsonScriptedReply reply) {
  routes_.at(path).scripted.push_back(std::move(reply));
}

std::vector<OrderedJson> JsonRouteService::requestBodies(const std::string& path) const {
  std::vector<OrderedJson> bodies;
  for (const RecordedRequest& request : server_.requestsTo(path)) {
    // Parsing without exceptions gives a discarded value for bad JSON; storing null for it keeps
    // the indexes in step with requests().
    OrderedJson body = OrderedJson::parse(request.body, nullptr, false);
    bodies.push_back(body.is_discarded() ? OrderedJson() : std::move(body));
  }
  return bodies;
}

std::size_t JsonRouteService::requestCount(const std::string& path) const {
  return server_.requestsTo(path).size();
}

std::vector<RecordedRequest> JsonRouteService::requests(const std::string& path) const {
  return server_.requestsTo(path);
}

std::vector<std::string> JsonRouteService::callers(const std::string& path) const {
  return routes_.at(path).callers;
}

std::function<std::shared_ptr<HttpClient>(const HttpClientOptions&)>
JsonRouteService::apiClientFactory() const {
  auto make = server_.httpClientFactory();
  return [make](const HttpClientOptions&) { return make(); };
}

ScriptedResponse JsonRouteService::respond(Route& route, const RecordedRequest& request) {
  std::optional<std::string> token = request.headers.get(tokenHeader_);
  std::optional<std::string> caller = token ? tokenOwner_(*token) : std::nullopt;
  if (request.method != "POST" || !caller) {
    return ScriptedResponse::json({{"error", {{"code", "unauthenticated"}}}}, 401);
  }
  OrderedJson body = OrderedJson::parse(request.body, nullptr, false);
  if (!body.is_object() || (route.route.accepts && !route.route.accepts(body))) {
    return ScriptedResponse::json({{"error", {{"code", "bad_request"}}}}, 400);
  }
  route.callers.push_back(*caller);

  // A scripted reply replaces the standing one as a whole: fields it leaves unset take their
  // defaults, not the standing values.
  JsonScriptedReply reply = route.standing.value_or(JsonScriptedReply{});
  if (!route.scripted.empty()) {
    reply = std::move(route.scripted.front());
    route.scripted.pop_front();
  }
  std::string text;
  if (reply.body) {
    text = *reply.body;
  } else if (reply.json) {
    text = reply.json->dump();
  } else {
    OrderedJson answer = route.route.answer(body);
    if (reply.edit) reply.edit(answer, body);
    text = answer.dump();
  }
  if (reply.paddedTo && text.size() < *reply.paddedTo) text.append(*reply.paddedTo - text.size(), ' ');

  ScriptedResponse response = ScriptedResponse::text(text, reply.status, "application/json");
  response.holdUntil = reply.hold;
  response.dropConnection = reply.dropConnection;
  if (reply.chunkBytes > 0) {
    // With chunkBytes 4, a text of 10 bytes gives chunks of 4, 4 and 2. An empty text gives none,
    // and the server then sends the plain body.
    for (std::size_t at = 0; at < text.size(); at += reply.chunkBytes) {
      response.chunks.push_back(text.substr(at, reply.chunkBytes));
    }
    response.holdChunksUntil = reply.holdChunks;
  }
  return response;
}

}  // namespace diro::testing
