#pragma once

// The checks and the request of a gift invoice, as the account page applies them before it
// asks the backend, and the rule for which payment links the page may open.

#include <diro/platform/json.h>

#include <string>
#include <string_view>

namespace diro::rings {

struct DazaRaBillingAddress {
  std::string country;  // a two-letter code as typed
  std::string city;
  std::string postalCode;
  std::string address;
};

// The longest a billing line may be, in characters (UTF-16 units) as typed.
inline constexpr int kDazaRaBillingLineLimit = 200;

// The country code, trimmed and upper-cased, is two letters A-Z, and every line is non-empty
// once trimmed and at most 200 characters as typed.
bool dazaRaBillingComplete(const DazaRaBillingAddress& billing);
// Digits with up to two decimals, above zero, once trimmed ("10", "10.5", "10.50").
bool dazaRaPackageValueValid(std::string_view value);

struct DazaRaInvoiceChoice {
  std::string giftId;       // a new random version-4 UUID
  std::string countryCode;  // the recipient country
  std::string productId;
  std::string denomination;  // the package value, trimmed
  std::string recipientEmail;
  std::string reviewedDetails;  // the details text the user reviewed
  DazaRaBillingAddress billing;
};

// The backend's invoice request, its members in the documented order: the reviewed details
// go as the lower-case hexadecimal SHA-256 of their UTF-8 bytes, the billing lines trimmed and
// the country code upper-cased.
platform::OrderedJson dazaRaInvoiceRequest(const DazaRaInvoiceChoice& choice);

// An https address on `webHost` or "www." followed by it, without user information.
bool dazaRaPaymentLinkAllowed(std::string_view link, std::string_view webHost);

}  // namespace diro::rings
