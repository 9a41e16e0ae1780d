#include <diro/vuruza/testing/fake_vuruza_service.h>

#include <diro/vuruza/vuruza_client.h>

namespace diro::vuruza::testing {

using diro::testing::JsonRoute;
using diro::testing::JsonScriptedReply;
using platform::OrderedJson;

namespace {

// The service's reply to a well-formed request: its own id, the protocol, no experiences.
OrderedJson replyTo(const OrderedJson& request) {
  return OrderedJson{{"protocol", kVuruzaProtocol}, {"requestId", request["requestId"]},
                     {"experiences", OrderedJson::array()}};
}

JsonScriptedReply scripted(VuruzaReply reply) {
  JsonScriptedReply script{.status = reply.status,
                           .body = reply.body,
                           .paddedTo = reply.paddedTo,
                           .hold = reply.hold,
                           .chunkBytes = reply.chunkBytes,
                           .holdChunks = reply.holdChunks};
  script.edit = [experiences = reply.experiences, requestId = reply.requestId,
                 protocol = reply.protocol](OrderedJson& answer, const OrderedJson&) {
    answer["experiences"] = OrderedJson::parse(experiences.dump());
    if (requestId) answer["requestId"] = *requestId;
    if (protocol) answer["protocol"] = *protocol;
  };
  return script;
}

}  // namespace

FakeVuruzaService::FakeVuruzaService(
    std::function<std::optional<std::string>(const std::string&)> tokenOwner)
    : service_({.host = kHost, .tokenOwner = std::move(tokenOwner)}) {
  service_.addRoute(kVuruzaPath, JsonRoute{.answer = &replyTo, .accepts = [](const OrderedJson& request) {
                                             auto id = request.find("requestId");
                                             return request.value("protocol", "") == kVuruzaProtocol &&
                                                    id != request.end() && id->is_string();
                                           }});
  service_.answer(kVuruzaPath, scripted(VuruzaReply{}));
}

void FakeVuruzaService::answer(VuruzaReply reply) { service_.answer(kVuruzaPath, scripted(std::move(reply))); }

void FakeVuruzaService::scriptNext(VuruzaReply reply) {
  service_.scriptNext(kVuruzaPath, scripted(std::move(reply)));
}

std::size_t FakeVuruzaService::requestCount() const { return service_.requestCount(kVuruzaPath); }

std::vector<Json> FakeVuruzaService::requestBodies() const {
  std::vector<Json> bodies;
  for (const OrderedJson& body : service_.requestBodies(kVuruzaPath)) bodies.push_back(Json::parse(body.dump()));
  return bodies;
}

std::vector<std::string> FakeVuruzaService::callers() const { return service_.callers(kVuruzaPath); }

}  // namespace diro::vuruza::testing
