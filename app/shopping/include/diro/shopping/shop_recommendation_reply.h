#pragma once

// What the assistant backend answers to a shop recommendation request, checked field by field
// before anything is shown: an interpretation, at most twelve search concepts (never a link),
// at most twelve catalogue cards and a disclosure, and the request's guidance when it carried
// one. Every text is kept trimmed.
//
//   OstrelShopRecommendationReply reply =
//       OstrelShopRecommendationReply::fromJson(body, requestId, std::nullopt);

#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::shopping {

using platform::OrderedJson;

enum class OstrelShopRecommendationMode { daily, request };
enum class OstrelShopGuidanceTrigger { userTurn, stageHandoff };

std::string_view nameOf(OstrelShopRecommendationMode mode);
std::string toString(OstrelShopRecommendationMode mode);
std::string toString(OstrelShopGuidanceTrigger trigger);

// Where a guided conversation stands; nothing in the shop creates one yet.
struct OstrelShopGuidanceContext {
  std::string stage;
  OstrelShopGuidanceTrigger trigger = OstrelShopGuidanceTrigger::userTurn;

  // {"stage", "trigger": "user_turn" | "stage_handoff"}.
  OrderedJson toJson() const;
  bool operator==(const OstrelShopGuidanceContext&) const = default;
};

class OstrelShopSearchConcept {
 public:
  // FormatError "Invalid Ostrel Shop text." for a text that breaks the reply text rule
  // (limits 160, 256, 500); "Invalid Shop search concept." for a query that looks like a link.
  OstrelShopSearchConcept(std::string title, std::string query, std::string reason);
  // Also "Invalid Shop search concept." for a value that is not an object and "Invalid Ostrel
  // Shop fields." for other keys than "title", "query", "reason".
  static OstrelShopSearchConcept fromJson(const OrderedJson& json);

  const std::string& title() const { return title_; }
  const std::string& query() const { return query_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string title_, query_, reason_;
};

class OstrelShopRecommendationReply {
 public:
  static constexpr std::size_t kMaxResults = 12;

  // The reply to the request `requestId` (with `guidance` when it carried one); FormatErrors
  // as listed in the client.
  static OstrelShopRecommendationReply fromJson(const OrderedJson& reply, const std::string& requestId,
                                                const std::optional<OstrelShopGuidanceContext>& guidance);

  const std::string& interpretation() const { return interpretation_; }
  const std::vector<OstrelShopSearchConcept>& searchConcepts() const { return searchConcepts_; }
  // Objects with exactly the keys "id", "provider", "providerItemId", "title", "description",
  // "brand", "thumbnail", "price", "availability", "destination"; their values are not checked.
  const std::vector<OrderedJson>& catalogCards() const { return catalogCards_; }
  const std::string& disclosure() const { return disclosure_; }
  const std::optional<OstrelShopGuidanceContext>& guidance() const { return guidance_; }

 private:
  OstrelShopRecommendationReply() = default;

  std::string interpretation_;
  std::vector<OstrelShopSearchConcept> searchConcepts_;
  std::vector<OrderedJson> catalogCards_;
  std::string disclosure_;
  std::optional<OstrelShopGuidanceContext> guidance_;
};

}  // namespace diro::shopping
