/*
 * Supplies the assistant routes' request checks and default answers on top of JsonRouteService.
 * The constructor registers two routes, and tests may add more. Each registration here passes
 * through the addRoute overload that pairs an answerer with a check of protocol and request id.
 * The answerers build their reply from the request alone, apart from the surfer route, which also
 * calls back into the test.
 */
#include <diro/testing/fake_ostrel_backend.h>

namespace diro::testing {

FakeOstrelBackend::FakeOstrelBackend(TokenOwner tokenOwner)
    : JsonRouteService({.host = kHost, .tokenOwner = std::move(tokenOwner)}) {
  addRoute(kOstrelConquerorPath, "ostrel.conqueror.v1", &FakeOstrelBackend::conquerorReplyFor);
  addRoute(kOstrelInternetPath, "ostrel.internet.v2", &FakeOstrelBackend::completeInternetReply);
}

void FakeOstrelBackend::addRoute(const std::string& path, std::string protocol, Answerer answerer) {
  // The predicate outlives this call inside the route, so it captures its own copy of the
  // protocol. A request id of 1 is refused while "1" passes, and a missing "protocol" member
  // passes only when the route's protocol is empty.
  auto accepts = [protocol](const OrderedJson& request) {
    auto id = request.find("requestId");
    auto named = request.find("protocol");
    return id != request.end() && id->is_string() &&
           (protocol.empty() || (named != request.end() && *named == protocol));
  };
  addRoute(path, JsonRoute{.answer = std::move(answerer), .accepts = std::move(accepts)});
}

void FakeOstrelBackend::addSurferRoute(std::function<OrderedJson()> sites) {
  // sites() runs inside the answerer, so a test can change its list between requests.
  // at("requestId") finds its member because the route's check has already demanded it.
  addRoute(kOstrelSurferPath, "ostrel.surfer.v1", [sites = std::move(sites)](const OrderedJson& request) {
    return OrderedJson{{"protocol", "ostrel.surfer.v1"}, {"requestId", request.at("requestId")},
                       {"sites", sites()}, {"corpusWords", 1200}};
  });
}

OrderedJson FakeOstrelBackend::surferSite(int i) {
  return OrderedJson{{"url", "https://site" + std::to_string(i) + ".example.com/"},
                     {"title", "Site " + std::to_string(i)}, {"why", "Because."}};
}

OrderedJson FakeOstrelBackend::conquerorReplyFor(const OrderedJson& request) {
  OrderedJson sources = OrderedJson::array();
  // The contains test must come first: indexing a const object by a missing key is undefined.
  // Without a passages array, the sources stay an empty list.
  if (request.contains("passages") && request["passages"].is_array()) {
    for (const OrderedJson& passage : request["passages"]) {
      // Caps the sources: 25 passages give the first 20, in the order sent.
      if (sources.size() == 20) break;
      OrderedJson source = OrderedJson::object();
      source["bookId"] = passage.value("bookId", "");
      source["title"] = passage.value("title", "");
      sources.push_back(std::move(source));
    }
  }
  OrderedJson reply = OrderedJson::object();
  reply["protocol"] = "ostrel.conqueror.v1";
  // Echoes the id as it came, or null when a test calls this directly with a request lacking one.
  reply["requestId"] = request.value("requestId", OrderedJson());
  reply["corpusRevision"] = request.value("corpusRevision", OrderedJson());
  reply["answer"] = "The passages answer: " + request.value("question", std::string());
  reply["sources"] = std::move(sources);
  return reply;
}

OrderedJson FakeOstrelBackend::completeInternetReply(const OrderedJson& request) {
  // The card's thumbnailId and the image's id must be the same text, since that is what links the
  // two.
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
  reply["requestId"] = request.value("requestId", OrderedJson());
  reply["status"] = "complete";
  reply["mode"] = "question";
  reply["answer"] = "The ark was three hundred cubits long.";
  // array() is spelled out so that the braces give a one-element list around the card.
  reply["results"] = OrderedJson::array({card});
  reply["citations"] = OrderedJson::array({citation});
  reply["suggestions"] = OrderedJson::array({"How wide was it?"});
  reply["images"] = OrderedJson::array({image});
  reply["warnings"] = OrderedJson::array();
  reply["siteSession"] = site;
  return reply;
}

}  // namespace diro::testing
