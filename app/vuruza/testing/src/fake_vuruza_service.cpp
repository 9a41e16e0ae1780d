#include <diro/vuruza/testing/fake_vuruza_service.h>

#include <diro/vuruza/vuruza_client.h>

namespace diro::vuruza::testing {

using diro::testing::RecordedRequest;
using diro::testing::ScriptedResponse;

FakeVuruzaService::FakeVuruzaService(
    std::function<std::optional<std::string>(const std::string&)> tokenOwner)
    : tokenOwner_(std::move(tokenOwner)), server_({kHost}) {
  server_.route(kVuruzaPath, [this](const RecordedRequest& request) { return respond(request); });
}

std::size_t FakeVuruzaService::requestCount() const {
  return server_.requestsTo(kVuruzaPath).size();
}

std::vector<Json> FakeVuruzaService::requestBodies() const {
  std::vector<Json> bodies;
  for (const RecordedRequest& request : server_.requestsTo(kVuruzaPath)) {
    bodies.push_back(Json::parse(request.body, nullptr, false));
  }
  return bodies;
}

ScriptedResponse FakeVuruzaService::respond(const RecordedRequest& request) {
  std::optional<std::string> token = request.headers.get("X-Firebase-Auth");
  std::optional<std::string> caller = token ? tokenOwner_(*token) : std::nullopt;
  if (request.method != "POST" || !caller) {
    return ScriptedResponse::json({{"error", "unauthenticated"}}, 401);
  }
  Json body = Json::parse(request.body, nullptr, false);
  if (!body.is_object() || body.value("protocol", "") != kVuruzaProtocol ||
      !body.contains("requestId") || !body["requestId"].is_string()) {
    return ScriptedResponse::json({{"error", "bad request"}}, 400);
  }
  callers_.push_back(*caller);

  VuruzaReply reply = standing_;
  if (!scripted_.empty()) {
    reply = std::move(scripted_.front());
    scripted_.pop_front();
  }
  std::string text = reply.body.value_or(
      Json({{"protocol", reply.protocol.value_or(kVuruzaProtocol)},
            {"requestId", reply.requestId.value_or(body["requestId"].get<std::string>())},
            {"experiences", reply.experiences}})
          .dump());
  if (reply.paddedTo && text.size() < *reply.paddedTo) text.append(*reply.paddedTo - text.size(), ' ');

  ScriptedResponse response = ScriptedResponse::text(text, reply.status, "application/json");
  response.holdUntil = reply.hold;
  if (reply.chunkBytes > 0) {
    for (std::size_t at = 0; at < text.size(); at += reply.chunkBytes) {
      response.chunks.push_back(text.substr(at, reply.chunkBytes));
    }
    response.holdChunksUntil = reply.holdChunks;
  }
  return response;
}

}  // namespace diro::vuruza::testing
