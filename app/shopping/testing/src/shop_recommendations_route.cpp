/*
 * Builds a recommendation reply around values copied from the request and registers that builder
 * as the handler for the recommendations path. The rest of the reply is fixed text plus one card,
 * so equal requests get equal replies.
 */
#include <diro/shopping/testing/shop_recommendations_route.h>

#include <diro/shopping/shop_recommendation_client.h>

namespace diro::shopping::testing {

using platform::OrderedJson;

// The id runs through several fields: "1" gives "item-1", "Card 1" and a destination ending in 1,
// so cards with different ids stay distinct. Brand and thumbnail are present as null, not left
// out.
OrderedJson shopCatalogCard(const std::string& id) {
  OrderedJson card = OrderedJson::object();
  card["id"] = id;
  card["provider"] = "walmart";
  card["providerItemId"] = "item-" + id;
  card["title"] = "Card " + id;
  card["description"] = "A card";
  card["brand"] = nullptr;
  card["thumbnail"] = nullptr;
  card["price"] = OrderedJson{{"amount", 3.5}, {"currency", "USD"}};
  card["availability"] = "in_stock";
  card["destination"] = "https://www.walmart.com/ip/" + id;
  return card;
}

OrderedJson shopRecommendationReplyFor(const OrderedJson& request) {
  OrderedJson searchConcept = OrderedJson::object();
  searchConcept["title"] = "Rolled oats";
  searchConcept["query"] = "rolled oats 42 oz";
  searchConcept["reason"] = "A steady breakfast for the week.";
  OrderedJson reply = OrderedJson::object();
  reply["protocol"] = request.value("protocol", OrderedJson());
  // Copied only when present, so a request without guidance gets a reply without the key. A
  // missing protocol or requestId becomes null instead.
  if (request.contains("guidance")) reply["guidance"] = request["guidance"];
  reply["requestId"] = request.value("requestId", OrderedJson());
  reply["interpretation"] = "Simple staples for the week.";
  reply["searchConcepts"] = OrderedJson::array({searchConcept});
  reply["catalogCards"] = OrderedJson::array({shopCatalogCard("1")});
  reply["disclosure"] = "Suggestions only; check prices on the store's page.";
  return reply;
}

void addShopRecommendationsRoute(diro::testing::FakeOstrelBackend& backend) {
  // Either protocol: the reply repeats the request's own.
  backend.addRoute(kOstrelShopRecommendationsPath, "", &shopRecommendationReplyFor);
}

}  // namespace diro::shopping::testing
