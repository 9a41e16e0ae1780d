#include <diro/testing/fake_ostrel_backend.h>

namespace diro::testing {

using platform::HttpClient;
using platform::HttpClientOptions;

FakeOstrelBackend::FakeOstrelBackend(TokenOwner tokenOwner)
    : tokenOwner_(std::move(tokenOwner)), server_({kHost}) {
  if (!tokenOwner_) {
    tokenOwner_ = [](const std::string& token) -> std::optional<std::string> {
      if (token.empty()) return std::nullopt;
      return token;
    };
  }
  addRoute(kOstrelConquerorPath, "ostrel.conqueror.v1", &FakeOstrelBackend::conquerorReplyFor);
  addRoute(kOstrelInternetPath, "ostrel.internet.v2", &FakeOstrelBackend::completeInternetReply);
}

void FakeOstrelBackend::addRoute(const std::string& path, std::string protocol, Answerer answerer) {
  Route& route = routes_[path];
  route = Route{};
  route.protocol = std::move(protocol);
  route.answerer = std::move(answerer);
  server_.route(path, [this, path](const RecordedRequest& request) {
    return respond(routes_.at(path), request);
  });
}

void FakeOstrelBackend::answer(const std::string& path, OstrelScriptedReply reply) {
  routes_.at(path).standing = std::move(reply);
}

void FakeOstrelBackend::scriptNext(const std::string& path, OstrelScriptedReply reply) {
  routes_.at(path).scripted.push_back(std::move(reply));
}

std::vector<OrderedJson> FakeOstrelBackend::requestBodies(const std::string& path) const {
  std::vector<OrderedJson> bodies;
  for (const RecordedRequest& request : server_.requestsTo(path)) {
    bodies.push_back(OrderedJson::parse(request.body, nullptr, false));
    if (bodies.back().is_discarded()) bodies.back() = nullptr;
  }
  return bodies;
}

std::size_t FakeOstrelBackend::requestCount(const std::string& path) const {
  return server_.requestsTo(path).size();
}

std::vector<RecordedRequest> FakeOstrelBackend::requests(const std::string& path) const {
  return server_.requestsTo(path);
}

std::vector<std::string> FakeOstrelBackend::callers(const std::string& path) const {
  return routes_.at(path).callers;
}

std::function<std::shared_ptr<HttpClient>(const HttpClientOptions&)>
FakeOstrelBackend::apiClientFactory() const {
  auto make = server_.httpClientFactory();
  return [make](const HttpClientOptions&) { return make(); };
}

ScriptedResponse FakeOstrelBackend::respond(Route& route, const RecordedRequest& request) {
  std::optional<std::string> token = request.headers.get("X-Firebase-Auth");
  std::optional<std::string> caller = token ? tokenOwner_(*token) : std::nullopt;
  if (request.method != "POST" || !caller) {
    return ScriptedResponse::json({{"error", {{"code", "unauthenticated"}}}}, 401);
  }
  OrderedJson body = OrderedJson::parse(request.body, nullptr, false);
  const bool wellFormed = body.is_object() && body.contains("requestId") &&
                          body["requestId"].is_string() &&
                          (route.protocol.empty() ||
                           (body.contains("protocol") && body["protocol"] == route.protocol));
  if (!wellFormed) return ScriptedResponse::json({{"error", {{"code", "bad_request"}}}}, 400);
  route.callers.push_back(*caller);

  OstrelScriptedReply reply = route.standing.value_or(OstrelScriptedReply{});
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
    OrderedJson answer = route.answerer(body);
    if (reply.edit) reply.edit(answer, body);
    text = answer.dump();
  }
  if (reply.paddedTo && text.size() < *reply.paddedTo) text.append(*reply.paddedTo - text.size(), ' ');

  ScriptedResponse response = ScriptedResponse::text(text, reply.status, "application/json");
  response.holdUntil = reply.hold;
  response.dropConnection = reply.dropConnection;
  if (reply.chunkBytes > 0) {
    for (std::size_t at = 0; at < text.size(); at += reply.chunkBytes) {
      response.chunks.push_back(text.substr(at, reply.chunkBytes));
    }
    response.holdChunksUntil = reply.holdChunks;
  }
  return response;
}

OrderedJson FakeOstrelBackend::conquerorReplyFor(const OrderedJson& request) {
  OrderedJson sources = OrderedJson::array();
  if (request.contains("passages") && request["passages"].is_array()) {
    for (const OrderedJson& passage : request["passages"]) {
      if (sources.size() == 20) break;
      OrderedJson source = OrderedJson::object();
      source["bookId"] = passage.value("bookId", "");
      source["title"] = passage.value("title", "");
      sources.push_back(std::move(source));
    }
  }
  OrderedJson reply = OrderedJson::object();
  reply["protocol"] = "ostrel.conqueror.v1";
  reply["requestId"] = request["requestId"];
  reply["corpusRevision"] = request.value("corpusRevision", OrderedJson());
  reply["answer"] = "The passages answer: " + request.value("question", std::string());
  reply["sources"] = std::move(sources);
  return reply;
}

OrderedJson FakeOstrelBackend::completeInternetReply(const OrderedJson& request) {
  const std::string thumbnail = "thumbnail_0123456789abcdef";
  OrderedJson card = OrderedJson::object();
  card["title"] = "Ark dimensions";
  card["url"] = "https://www.example.org/ark?size=300";
  card["domain"] = "www.example.org";
  card["summary"] = "Three hundred cubits long.";
  card["why"] = "It measures the ark.";
  card["thumbnailId"] = thumbnail;
  OrderedJson citation = OrderedJson::object();
  citation["title"] = "Ark dimensions";
  citation["url"] = "https://www.example.org/ark?size=300";
  OrderedJson image = OrderedJson::object();
  image["id"] = thumbnail;
  image["alt"] = "A drawing of the ark";
  OrderedJson site = OrderedJson::object();
  site["id"] = "site_session_0123456789ab";
  site["url"] = "https://www.example.org/";

  OrderedJson reply = OrderedJson::object();
  reply["protocol"] = "ostrel.internet.v2";
  reply["requestId"] = request["requestId"];
  reply["status"] = "complete";
  reply["mode"] = "question";
  reply["answer"] = "The ark was three hundred cubits long.";
  reply["results"] = OrderedJson::array({card});
  reply["citations"] = OrderedJson::array({citation});
  reply["suggestions"] = OrderedJson::array({"How wide was it?"});
  reply["images"] = OrderedJson::array({image});
  reply["warnings"] = OrderedJson::array();
  reply["siteSession"] = site;
  return reply;
}

}  // namespace diro::testing
