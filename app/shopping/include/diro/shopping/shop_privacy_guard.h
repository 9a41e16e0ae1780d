#pragma once

// The privacy guard the shop runs on every text it would send or keep: a text that looks like
// a verification code, payment details or a password is refused with one explanation, before
// it leaves the device. Word boundaries and digits are ASCII; any Unicode white space counts
// as white space.
//
//   OstrelShopPrivacyResult result = OstrelShopPrivacyGuard::check(brief);
//   if (!result.allowed) showError(result.explanation);

#include <diro/platform/json.h>

#include <string>
#include <string_view>

namespace diro::shopping {

enum class OstrelShopPrivacyCategory { none, verification, payment, credential };

std::string_view nameOf(OstrelShopPrivacyCategory category);
// "OstrelShopPrivacyCategory.payment".
std::string toString(OstrelShopPrivacyCategory category);

inline constexpr const char* kOstrelShopPrivacyExplanation =
    "For your security, enter passwords, verification codes, and payment details only on the "
    "store's official page.";

struct OstrelShopPrivacyResult {
  bool allowed = true;
  OstrelShopPrivacyCategory category = OstrelShopPrivacyCategory::none;
  std::string explanation;

  // {"allowed", "category" (member name), "explanation"}.
  platform::OrderedJson toJson() const;
  // "OstrelShopPrivacyResult({allowed: true, category: none, explanation: })".
  std::string toString() const;
  bool operator==(const OstrelShopPrivacyResult&) const = default;
};

class OstrelShopPrivacyGuard {
 public:
  static constexpr int kInputLimit = 4000;

  // ArgumentError named "input" for a text longer than 4000 UTF-16 units.
  static OstrelShopPrivacyResult check(std::string_view text);
};

}  // namespace diro::shopping
