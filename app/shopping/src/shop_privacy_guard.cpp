/*
 * Searches a text for wording about verification codes, payment cards and credentials and reports
 * the first category found. check() measures the text, turns it into an ASCII view and tries the
 * rules in table order, so the order of the table decides the category when several would match.
 * The result carries the category and a fixed explanation, not the words that matched.
 */
#include <diro/shopping/shop_privacy_guard.h>

#include "shop_text.h"

#include <diro/platform/errors.h>

#include <regex>

namespace diro::shopping {
namespace {

struct Rule {
  std::regex pattern;
  OstrelShopPrivacyCategory category;
};

// Matched on the ASCII view of the text (detail::asciiPatternView), which gives \b, \d and \w
// their ASCII meaning and makes every Unicode white space a match of \s. Verification comes
// first: "one-time password" is a code, not a credential.
const std::vector<Rule>& rules() {
  constexpr auto kFlags = std::regex::ECMAScript | std::regex::icase | std::regex::optimize;
  // Compiled on the first call and reused afterwards. The digit rule takes 13 to 19 digits, each
  // followed by at most one space or hyphen: "1234 5678 9012 3456" matches with 16 digits, while
  // an unbroken run of 20 does not, because \b needs the run to end there.
  static const std::vector<Rule> kRules = {
      {std::regex(R"(\b(?:verification\s*code|one[- ]?time\s*(?:code|password)|otp|2fa)\b)", kFlags),
       OstrelShopPrivacyCategory::verification},
      {std::regex(R"(\b(?:cvv|cvc|card\s*number|credit\s*card|debit\s*card|security\s*code)\b)", kFlags),
       OstrelShopPrivacyCategory::payment},
      {std::regex(R"(\b(?:\d[ -]?){13,19}\b)", std::regex::ECMAScript | std::regex::optimize),
       OstrelShopPrivacyCategory::payment},
      {std::regex(R"(\b(?:password|passcode|pin)\b)", kFlags), OstrelShopPrivacyCategory::credential},
  };
  return kRules;
}

}  // namespace

std::string_view nameOf(OstrelShopPrivacyCategory category) {
  switch (category) {
    case OstrelShopPrivacyCategory::none: return "none";
    case OstrelShopPrivacyCategory::verification: return "verification";
    case OstrelShopPrivacyCategory::payment: return "payment";
    case OstrelShopPrivacyCategory::credential: return "credential";
  }
  // Reached only by a value outside the enumerators.
  return "none";
}

std::string toString(OstrelShopPrivacyCategory category) {
  return "OstrelShopPrivacyCategory." + std::string(nameOf(category));
}

platform::OrderedJson OstrelShopPrivacyResult::toJson() const {
  platform::OrderedJson json = platform::OrderedJson::object();
  json["allowed"] = allowed;
  json["category"] = nameOf(category);
  json["explanation"] = explanation;
  return json;
}

std::string OstrelShopPrivacyResult::toString() const {
  return std::string("OstrelShopPrivacyResult({allowed: ") + (allowed ? "true" : "false") +
         ", category: " + std::string(nameOf(category)) + ", explanation: " + explanation + "})";
}

OstrelShopPrivacyResult OstrelShopPrivacyGuard::check(std::string_view text) {
  const int length = detail::units(text);
  // Measured in detail::units, not bytes; a text of exactly kInputLimit passes. Testing the length
  // first keeps the regex search on bounded input.
  if (length > kInputLimit) {
    throw ArgumentError("input", std::to_string(length), "Shop input is limited to 4000 characters.");
  }
  const std::string view = detail::asciiPatternView(text);
  for (const Rule& rule : rules()) {
    if (std::regex_search(view, rule.pattern)) {
      return {false, rule.category, kOstrelShopPrivacyExplanation};
    }
  }
  return {};
}

}  // namespace diro::shopping
