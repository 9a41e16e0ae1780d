/*
 * Serves one loopback route whose replies are chosen by the "phase" in the posted JSON. Each
 * parsed request is recorded, then answered from the first source that has something: the queue of
 * one-off replies for that phase, the standing handler for it, or a 500 that names the phase. A
 * hold is independent of that choice and only tags the chosen reply with a name, which the
 * loopback server uses to keep it back until the test releases it.
 */
#include <diro/coordinator/testing/fake_riduzoviv_coordinator.h>

#include <diro/platform/crypto.h>

namespace diro::coordinator::testing {

FakeRiduzovivCoordinator::FakeRiduzovivCoordinator() : server_({kHost}) {
  // The route captures this, so the object must stay where it was built; the deleted copy
  // operations guarantee that.
  server_.route("/api/v1/riduzoviv",
                [this](const diro::testing::RecordedRequest& raw) { return handle(raw); });
}

std::string FakeRiduzovivCoordinator::origin() const { return std::string("https://") + kHost; }

std::function<std::shared_ptr<platform::HttpClient>()>
FakeRiduzovivCoordinator::httpClientFactory() const {
  return server_.httpClientFactory();
}

void FakeRiduzovivCoordinator::on(const std::string& phase, FakeRiduzovivHandler handler) {
  handlers_[phase] = std::move(handler);
}

void FakeRiduzovivCoordinator::answer(const std::string& phase, OrderedJson response,
                                      OrderedJson extras) {
  on(phase, [response = std::move(response), extras = std::move(extras)](
                const FakeRiduzovivRequest& request) {
    // The captured values are copied for each request, so one answer serves any number of them,
    // and the envelope echoes whichever report id was asked for.
    return reply(envelope(request.reportId, response, extras));
  });
}

void FakeRiduzovivCoordinator::scriptNext(const std::string& phase, ScriptedResponse reply) {
  scripted_[phase].push_back(std::move(reply));
}

// Holds are counted, so two calls hold the next two requests of the phase.
void FakeRiduzovivCoordinator::holdNext(const std::string& phase) { ++holds_[phase]; }

std::size_t FakeRiduzovivCoordinator::release(const std::string& phase) {
  // The name must match the one handle() puts in holdUntil, or the held reply is not found.
  return server_.release("riduzoviv-" + phase);
}

std::size_t FakeRiduzovivCoordinator::heldCount(const std::string& phase) const {
  return server_.heldCount("riduzoviv-" + phase);
}

OrderedJson FakeRiduzovivCoordinator::servePagedReport(const std::string& text,
                                                       std::size_t chunkBytes) {
  auto chunks = std::make_shared<std::vector<std::string>>();
  for (std::size_t at = 0; at < text.size();) {
    // With chunkBytes 4, "abcé" (five bytes) first ends inside "é", backs up to 3 and yields "abc"
    // and "é". A size of at least 4, the widest UTF-8 character, always leaves a boundary to back
    // up to.
    std::size_t end = std::min(text.size(), at + chunkBytes);
    // Never between the bytes of one character.
    while (end < text.size() && end > at + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      --end;
    }
    chunks->push_back(text.substr(at, end - at));
    at = end;
  }
  const int count = static_cast<int>(chunks->size());
  on("read-report", [chunks, count](const FakeRiduzovivRequest& request) {
    // A request without "chunk" reads as -1 and gets the same 422 as an index past the end.
    const int index = request.body.value("chunk", -1);
    if (index < 0 || index >= count) return refusal(422);
    return reply(envelope(request.reportId,
                          {{"index", index}, {"chunks", count}, {"text", (*chunks)[index]}}));
  });
  return pagedDescriptor(text, count);
}

std::vector<FakeRiduzovivRequest> FakeRiduzovivCoordinator::requestsOf(
    const std::string& phase) const {
  std::vector<FakeRiduzovivRequest> matching;
  for (const FakeRiduzovivRequest& request : requests_) {
    if (request.phase == phase) matching.push_back(request);
  }
  return matching;
}

std::vector<std::string> FakeRiduzovivCoordinator::phases() const {
  std::vector<std::string> phases;
  for (const FakeRiduzovivRequest& request : requests_) phases.push_back(request.phase);
  return phases;
}

OrderedJson FakeRiduzovivCoordinator::envelope(const std::string& reportId, OrderedJson response,
                                               OrderedJson extras) {
  OrderedJson body = {{"reportId", reportId},
                      {"reservedMicrodollars", 1200},
                      {"response", std::move(response)}};
  // Extras are merged last, so a test can replace a default, such as the reservation of 1200.
  for (auto member = extras.begin(); member != extras.end(); ++member) {
    body[member.key()] = member.value();
  }
  return body;
}

ScriptedResponse FakeRiduzovivCoordinator::reply(const OrderedJson& body, int status) {
  // Members stay in the order the test wrote them.
  return ScriptedResponse::text(body.dump(), status, "application/json");
}

ScriptedResponse FakeRiduzovivCoordinator::refusal(int status, OrderedJson body) {
  if (body.is_null()) {
    ScriptedResponse response;
    response.status = status;
    return response;
  }
  return reply(body, status);
}

OrderedJson FakeRiduzovivCoordinator::pagedDescriptor(const std::string& text, int chunks,
                                                      OrderedJson recovery) {
  // The digest covers the whole text, not the single chunks, so it can be checked only once they
  // are joined.
  OrderedJson descriptor = {
      {"paged", true}, {"chunks", chunks}, {"sha256", platform::sha256Hex(text)}};
  if (!recovery.is_null()) descriptor["recovery"] = std::move(recovery);
  return descriptor;
}

ScriptedResponse FakeRiduzovivCoordinator::handle(const diro::testing::RecordedRequest& raw) {
  FakeRiduzovivRequest request;
  try {
    request.body = OrderedJson::parse(raw.body);
  } catch (const OrderedJson::exception&) {
    // A body that does not parse is not recorded and uses up neither a scripted reply nor a hold.
    return refusal(400);
  }
  request.phase = request.body.value("phase", "");
  request.reportId = request.body.value("reportId", "");
  request.token = raw.headers.get("X-Firebase-Auth").value_or("");
  // Recorded before a reply is chosen, so held and refused requests count too.
  requests_.push_back(request);

  ScriptedResponse response;
  auto& queued = scripted_[request.phase];
  if (!queued.empty()) {
    response = std::move(queued.front());
    queued.pop_front();
  } else if (auto handler = handlers_.find(request.phase); handler != handlers_.end()) {
    response = handler->second(request);
  } else {
    response = ScriptedResponse::text("No reply is scripted for phase " + request.phase + ".", 500);
  }
  if (holds_[request.phase] > 0) {
    --holds_[request.phase];
    response.holdUntil = "riduzoviv-" + request.phase;
  }
  return response;
}

}  // namespace diro::coordinator::testing
