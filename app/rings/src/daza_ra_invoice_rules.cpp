/*
 * Checks what a buyer typed, builds the invoice request from it and decides whether a payment link
 * may be opened. The functions keep no state; the checks do not run inside dazaRaInvoiceRequest(),
 * so the caller has to make them first.
 */
#include <diro/rings/daza_ra_invoice_rules.h>

#include <diro/platform/crypto.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <regex>

namespace diro::rings {
namespace {

std::string upperAscii(std::string text) {
  // The unsigned char parameter matters: toupper() has undefined behaviour for the negative values
  // that UTF-8 bytes can have as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool lineComplete(const std::string& typed) {
  // The limit applies to the text as typed, outer blanks included, and counts UTF-16 units, so an
  // emoji outside the basic plane takes two.
  return !platform::diroTrimmedText(typed).empty() && platform::utf16Length(typed) <= kDazaRaBillingLineLimit;
}

}  // namespace

bool dazaRaBillingComplete(const DazaRaBillingAddress& billing) {
  static const std::regex code("^[A-Z]{2}$");
  // Uses the same trimming and capitals as the request: "us " passes as "US", "usa" fails.
  return std::regex_match(upperAscii(platform::diroTrimmedText(billing.country)), code) &&
         lineComplete(billing.city) && lineComplete(billing.postalCode) && lineComplete(billing.address);
}

bool dazaRaPackageValueValid(std::string_view value) {
  static const std::regex amount(R"(^[0-9]+(\.[0-9]{1,2})?$)");
  const std::string trimmed = platform::diroTrimmedText(value);
  if (!std::regex_match(trimmed, amount)) return false;
  // "0.00" fits the pattern but has no digit above zero, so it fails; "0.05" passes. Looking at
  // digits avoids overflow on long numbers.
  return trimmed.find_first_of("123456789") != std::string::npos;
}

platform::OrderedJson dazaRaInvoiceRequest(const DazaRaInvoiceChoice& choice) {
  platform::OrderedJson request = platform::OrderedJson::object();
  request["giftId"] = choice.giftId;
  request["countryCode"] = choice.countryCode;
  request["productId"] = choice.productId;
  request["denomination"] = platform::diroTrimmedText(choice.denomination);
  request["currency"] = "USD";
  request["recipientEmail"] = choice.recipientEmail;
  request["paymentMethod"] = "fiat_card";
  // The digest ties the request to the exact text that was reviewed; one changed character gives
  // another value.
  request["approvedDetailsDigest"] = platform::sha256Hex(choice.reviewedDetails);
  platform::OrderedJson billing = platform::OrderedJson::object();
  billing["country"] = upperAscii(platform::diroTrimmedText(choice.billing.country));
  billing["city"] = platform::diroTrimmedText(choice.billing.city);
  billing["postal_code"] = platform::diroTrimmedText(choice.billing.postalCode);
  billing["address_line1"] = platform::diroTrimmedText(choice.billing.address);
  request["billingAddress"] = std::move(billing);
  return request;
}

bool dazaRaPaymentLinkAllowed(std::string_view link, std::string_view webHost) {
  const std::string address(link);
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool https = scheme && g_ascii_strcasecmp(scheme, "https") == 0;
  const bool noUser = g_uri_get_userinfo(uri) == nullptr;
  bool knownHost = false;
  if (host) {
    const std::string lowered = platform::diroLowerCased(host);
    const std::string bare = platform::diroLowerCased(webHost);
    knownHost = !bare.empty() && (lowered == bare || lowered == "www." + bare);
  }
  g_uri_unref(uri);
  return https && noUser && knownHost;
}

}  // namespace diro::rings
