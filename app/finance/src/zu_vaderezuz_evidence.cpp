/*
 * Reduces an asset to the evidence object that an assessment is checked against. The top-level
 * keys are fixed and written in a fixed order, so a missing value shows up as an empty text, list,
 * object or null and not as an absent member. Inside study and fibonacci it is the other way
 * round: picked copies the members that exist and leaves the others out.
 */
#include <diro/finance/zu_vaderezuz_evidence.h>

#include "json_member.h"
#include "report_rules.h"

#include <array>

namespace diro::finance {

namespace {

using detail::memberOr;

// The members of `object` among `keys`, in the order of `keys`, values unchanged.
template <std::size_t N>
OrderedJson picked(const OrderedJson& object, const std::array<const char*, N>& keys) {
  OrderedJson result = OrderedJson::object();
  for (const char* key : keys) {
    auto found = object.find(key);
    if (found != object.end()) result[key] = *found;
  }
  return result;
}

constexpr std::array<const char*, 11> kStudyKeys = {
    "method",        "projectedGainPct", "projectionYears",    "historicalHits",
    "historicalObserved", "unresolved",  "hitRatePct",         "remainingUpsidePct",
    "historyFrom",   "historyThrough",   "basis"};
constexpr std::array<const char*, 7> kFibonacciKeys = {
    "model", "issueYear", "basePrice", "targetPct", "targetPrice", "profitTargetPct",
    "profitTargetPrice"};

}  // namespace

OrderedJson zuVaderezuzEvidence(const OrderedJson& asset, const std::string& status) {
  OrderedJson evidence = OrderedJson::object();
  for (const char* key : {"assetKey", "assetId", "name", "symbol", "kind"}) {
    // Two names change on the way: the asset's key becomes assetKey and its id becomes assetId.
    // Comparing string_views compares characters, where comparing the raw pointers would not.
    std::string_view source = std::string_view(key) == "assetKey" ? "key"
                              : std::string_view(key) == "assetId" ? "id"
                                                                   : key;
    evidence[key] = detail::textOr(asset, source);
  }
  evidence["status"] = status;
  for (const char* key : {"source", "sourceUrl", "asOf", "scoredAt"}) evidence[key] = detail::textOr(asset, key);

  const OrderedJson& study = memberOr(asset, "study");
  evidence["study"] = study.is_object() ? picked(study, kStudyKeys) : OrderedJson::object();

  OrderedJson returns = OrderedJson::array();
  const OrderedJson& annual = memberOr(asset, "annualReturns");
  if (annual.is_array()) {
    for (const OrderedJson& element : annual) {
      // Elements that are not objects are dropped; the rest keep their order, reduced to year and
      // returnPct.
      if (!element.is_object()) continue;
      returns.push_back(OrderedJson{{"year", memberOr(element, "year")},
                                    {"returnPct", memberOr(element, "returnPct")}});
    }
  }
  evidence["annualReturns"] = std::move(returns);

  const OrderedJson& fibonacci = memberOr(asset, "fibonacci");
  // Null marks an asset without a fibonacci object, unlike study, which falls back to an empty
  // object.
  evidence["fibonacci"] = fibonacci.is_object() ? picked(fibonacci, kFibonacciKeys) : OrderedJson();

  std::string limitations;
  if (memberOr(asset, "presentation") == "selections-only") {
    limitations = "Selections only; prices and fundamentals are not supplied.";
  }
  std::string history = detail::textOr(asset, "historyLimitation");
  // Adds a space only when both parts are present, so either text alone has no stray blank.
  if (!history.empty()) limitations += (limitations.empty() ? "" : " ") + history;
  evidence["limitations"] = limitations;
  return evidence;
}

}  // namespace diro::finance
