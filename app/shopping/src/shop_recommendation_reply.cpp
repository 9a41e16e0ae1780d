/*
 * Turns the service's JSON answer into typed values and refuses anything out of shape with a
 * FormatError. The reply's fromJson() proves the key set first, and the later at() calls depend on
 * that; then come the guidance echo, protocol and request id, the list sizes, the entries and the
 * two texts. Texts pass through replyText(), which checks and trims them. Since a refusal throws,
 * no partly filled reply gets out.
 */
#include <diro/shopping/shop_recommendation_reply.h>

#include "shop_json.h"
#include "shop_text.h"

#include <diro/platform/errors.h>

#include <algorithm>
#include <regex>

namespace diro::shopping {
namespace {

const char* const kInvalidFields = "Invalid Ostrel Shop fields.";
const char* const kInvalidConcept = "Invalid Shop search concept.";
const char* const kInvalidResults = "Invalid Shop recommendation results.";

// The reply text rule: a string, not blank, at most `limit` units untrimmed, no control
// character; kept trimmed.
std::string replyText(const OrderedJson& value, int limit) {
  // is_string() must stay first, because get_ref on another type throws the JSON library's own
  // error. Length counts the outer spaces: with a limit of 160, 159 letters and two spaces make
  // 161 and are refused, although the trimmed text would fit.
  const bool valid =
      value.is_string() && !detail::isBlank(value.get_ref<const std::string&>()) &&
      detail::units(value.get_ref<const std::string&>()) <= limit &&
      !detail::hasControlCharacter(value.get_ref<const std::string&>());
  if (!valid) throw FormatError("Invalid Ostrel Shop text.");
  return detail::trimmed(value.get_ref<const std::string&>());
}

// Member by member: the reply may order the two keys as it likes.
bool sameGuidance(const OrderedJson& echoed, const OstrelShopGuidanceContext& guidance) {
  const OrderedJson expected = guidance.toJson();
  // The key test guards the at() calls, which throw for a missing key.
  return detail::hasExactKeys(echoed, {"stage", "trigger"}) &&
         echoed.at("stage") == expected.at("stage") && echoed.at("trigger") == expected.at("trigger");
}

}  // namespace

std::string_view nameOf(OstrelShopRecommendationMode mode) {
  return mode == OstrelShopRecommendationMode::daily ? "daily" : "request";
}

std::string toString(OstrelShopRecommendationMode mode) {
  return "OstrelShopRecommendationMode." + std::string(nameOf(mode));
}

std::string toString(OstrelShopGuidanceTrigger trigger) {
  return trigger == OstrelShopGuidanceTrigger::userTurn ? "OstrelShopGuidanceTrigger.userTurn"
                                                        : "OstrelShopGuidanceTrigger.stageHandoff";
}

OrderedJson OstrelShopGuidanceContext::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["stage"] = stage;
  // This spelling goes over the wire and is what sameGuidance() compares; toString() above uses a
  // different one.
  json["trigger"] = trigger == OstrelShopGuidanceTrigger::userTurn ? "user_turn" : "stage_handoff";
  return json;
}

// The strings are wrapped as JSON so that concepts built in code obey the rules of replyText()
// too. Those from fromJson() pass it twice, which changes nothing, as the text is already trimmed.
OstrelShopSearchConcept::OstrelShopSearchConcept(std::string title, std::string query,
                                                 std::string reason)
    : title_(replyText(OrderedJson(std::move(title)), 160)),
      query_(replyText(OrderedJson(std::move(query)), 256)),
      reason_(replyText(OrderedJson(std::move(reason)), 500)) {
  if (detail::looksLikeLink(query_)) throw FormatError(kInvalidConcept);
}

OstrelShopSearchConcept OstrelShopSearchConcept::fromJson(const OrderedJson& json) {
  if (!json.is_object()) throw FormatError(kInvalidConcept);
  if (!detail::hasExactKeys(json, {"title", "query", "reason"})) throw FormatError(kInvalidFields);
  return OstrelShopSearchConcept(replyText(json.at("title"), 160), replyText(json.at("query"), 256),
                                 replyText(json.at("reason"), 500));
}

OstrelShopRecommendationReply OstrelShopRecommendationReply::fromJson(
    const OrderedJson& reply, const std::string& requestId,
    const std::optional<OstrelShopGuidanceContext>& guidance) {
  // The guidance key is required when guidance was sent and refused when it was not.
  const bool keysMatch =
      guidance ? detail::hasExactKeys(reply, {"protocol", "guidance", "requestId", "interpretation",
                                              "searchConcepts", "catalogCards", "disclosure"})
               : detail::hasExactKeys(reply, {"protocol", "requestId", "interpretation",
                                              "searchConcepts", "catalogCards", "disclosure"});
  if (!keysMatch) throw FormatError(kInvalidFields);
  if (guidance && !sameGuidance(reply.at("guidance"), *guidance)) {
    throw FormatError("Invalid Shop guidance response.");
  }
  const char* protocol =
      guidance ? "ostrel.shop.recommendations.v2" : "ostrel.shop.recommendations.v1";
  // JSON values of different types are unequal, so a requestId sent back as the number 2500000
  // does not match the string "2500000".
  if (reply.at("protocol") != protocol || reply.at("requestId") != requestId) {
    throw FormatError("Invalid Shop recommendation response.");
  }
  const OrderedJson& concepts = reply.at("searchConcepts");
  const OrderedJson& cards = reply.at("catalogCards");
  // The array tests come before the sizes because size() also answers for other types: it is 1 for
  // a string and the member count for an object. Empty lists are accepted.
  if (!concepts.is_array() || !cards.is_array() || concepts.size() > kMaxResults ||
      cards.size() > kMaxResults) {
    throw FormatError(kInvalidResults);
  }
  OstrelShopRecommendationReply result;
  for (const OrderedJson& entry : concepts) {
    result.searchConcepts_.push_back(OstrelShopSearchConcept::fromJson(entry));
  }
  for (const OrderedJson& card : cards) {
    if (!card.is_object()) throw FormatError("Invalid Shop catalog card.");
    if (!detail::hasExactKeys(card, {"id", "provider", "providerItemId", "title", "description",
                                     "brand", "thumbnail", "price", "availability", "destination"})) {
      throw FormatError(kInvalidFields);
    }
    // Only the key set of a card is checked. The values stay as received, of whatever type, so a
    // reader has to test them before use.
    result.catalogCards_.push_back(card);
  }
  result.interpretation_ = replyText(reply.at("interpretation"), 12000);
  result.disclosure_ = replyText(reply.at("disclosure"), 500);
  result.guidance_ = guidance;
  return result;
}

}  // namespace diro::shopping
