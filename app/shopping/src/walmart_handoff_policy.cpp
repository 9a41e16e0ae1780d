/*
 * Builds and checks the web addresses through which the shop hands the user over to the merchant's
 * site. An address is put together from a kind's fixed path and, for a search, an encoded query;
 * it then goes through the same validate() that outside addresses can be put through, so both meet
 * one set of rules. Host, path and query are matched against what is allowed, and anything else
 * throws. Misuse of the query when building raises ArgumentError, and a refused name or address
 * raises FormatError.
 */
#include <diro/shopping/walmart_handoff_policy.h>

#include "shop_text.h"

#include <diro/platform/errors.h>

#include <glib.h>

#include <array>
#include <cctype>
#include <memory>
#include <vector>

namespace diro::shopping {
namespace {

// kindNamed() and validate() both loop over this list, so a new kind has to be added here as well
// as to the switches, or its name is refused.
constexpr std::array kKinds = {WalmartHandoffKind::search, WalmartHandoffKind::account,
                               WalmartHandoffKind::plus,   WalmartHandoffKind::cart,
                               WalmartHandoffKind::orders, WalmartHandoffKind::help,
                               WalmartHandoffKind::delivery};

constexpr int kSearchLimit = 256;

// Trimmed, white space collapsed, 1 to 256 units, no link; the control test runs first, on the
// text as given, so a tab or a line break is refused rather than collapsed away.
std::string normalizeSearch(const std::optional<std::string>& query) {
  if (!query || detail::hasControlCharacter(*query)) throw ArgumentError(kWalmartSearchQueryRequired);
  // The limit applies after collapsing and before encoding, so 250 letters with 20 spaces in one
  // gap count as 251 units.
  std::string normal = detail::collapsedWhiteSpace(detail::trimmed(*query));
  const int length = detail::units(normal);
  if (length < 1 || length > kSearchLimit || detail::looksLikeLink(normal)) {
    throw ArgumentError(kWalmartSearchQueryRequired);
  }
  return normal;
}

bool unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Form encoding: UTF-8 bytes, percent escapes, a space as "+".
std::string formEncode(std::string_view text) {
  // "a b/é" becomes "a+b%2F%C3%A9": each byte outside the unreserved set is escaped on its own, so
  // é takes two escapes.
  static const char* kHex = "0123456789ABCDEF";
  std::string encoded;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (unreserved(byte)) {
      encoded += c;
    } else if (byte == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A form-encoded component decoded; nullopt for a bad escape or bytes that are not UTF-8.
std::optional<std::string> formDecode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%') {
      // An escape needs two more characters, so "%" or "%4" at the end is refused. "%41" gives 4 *
      // 16 + 1 = 65, an "A".
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      decoded += static_cast<char>(high * 16 + low);
      // Skips the two digits, so decoded output is never decoded again: "%2541" becomes "%41", not
      // "A".
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  // Checked on the whole result, since the bytes of one character may be spread over several
  // escapes.
  if (!detail::isUtf8(decoded)) return std::nullopt;
  return decoded;
}

bool hasPercentEscape(std::string_view text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '%' && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) return true;
  }
  return false;
}

std::string lowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Gives back the reference that g_uri_parse returns; unique_ptr does not call it for null.
struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// The search's one "q" value: exactly one parameter "q" with exactly one non-empty value.
void checkSearchQuery(const char* query) {
  if (!query) throw FormatError(kWalmartSearchQueryInvalid);
  std::vector<std::pair<std::string, std::string>> parameters;
  const std::string_view text(query);
  std::size_t start = 0;
  // When no "&" is left, end is the text's size and start becomes one more, which ends the loop.
  // Splitting comes before decoding, so in "q=a%26b" the escaped "&" belongs to the value.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    start = end + 1;
    // Empty parts do not count as parameters, so "q=a&" still has exactly one.
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    std::optional<std::string> name = formDecode(part.substr(0, equals));
    // A name without "=" gets an empty value, so a bare "q" is refused below along with "q=".
    std::optional<std::string> value =
        equals == std::string_view::npos ? std::optional<std::string>("") : formDecode(part.substr(equals + 1));
    if (!name || !value) throw FormatError(kWalmartSearchQueryInvalid);
    parameters.emplace_back(std::move(*name), std::move(*value));
  }
  if (parameters.size() != 1 || parameters[0].first != "q" || parameters[0].second.empty()) {
    throw FormatError(kWalmartSearchQueryInvalid);
  }
  const std::string& value = parameters[0].second;
  // Tested on the decoded value; in the encoded form "http%3A%2F%2Fx" the link pattern would find
  // neither "http:" nor "//".
  if (detail::units(value) > kSearchLimit || detail::hasControlCharacter(value) || detail::looksLikeLink(value)) {
    throw FormatError(kWalmartSearchQueryUnsafe);
  }
}

}  // namespace

// kindNamed() reads these same strings back, so changing one changes which handoff names are
// accepted.
std::string_view nameOf(WalmartHandoffKind kind) {
  switch (kind) {
    case WalmartHandoffKind::search: return "search";
    case WalmartHandoffKind::account: return "account";
    case WalmartHandoffKind::plus: return "plus";
    case WalmartHandoffKind::cart: return "cart";
    case WalmartHandoffKind::orders: return "orders";
    case WalmartHandoffKind::help: return "help";
    case WalmartHandoffKind::delivery: return "delivery";
  }
  return "search";
}

std::string toString(WalmartHandoffKind kind) { return "WalmartHandoffKind." + std::string(nameOf(kind)); }

// validate() compares this value as it stands with a lower-cased host, so it has to be lower case
// itself to match.
std::string WalmartHandoffPolicy::merchantHost() { return DIRO_SHOPPING_MERCHANT_HOST; }

// Orders and delivery share a path, so an address does not tell the two apart; only the kind's
// name does.
std::string_view WalmartHandoffPolicy::pathOf(WalmartHandoffKind kind) {
  switch (kind) {
    case WalmartHandoffKind::search: return "/search";
    case WalmartHandoffKind::account: return "/account/login";
    case WalmartHandoffKind::plus: return "/plus";
    case WalmartHandoffKind::cart: return "/cart";
    case WalmartHandoffKind::orders: return "/orders";
    case WalmartHandoffKind::help: return "/help";
    case WalmartHandoffKind::delivery: return "/orders";
  }
  return "/search";
}

// A query given with any kind other than search throws instead of being ignored. A search text
// that is not well-formed UTF-8 is refused at the latest by validate(), when the query is decoded.
std::string WalmartHandoffPolicy::build(WalmartHandoffKind kind, const std::optional<std::string>& query) {
  std::string address = "https://" + merchantHost() + std::string(pathOf(kind));
  if (kind == WalmartHandoffKind::search) {
    address += "?q=" + formEncode(normalizeSearch(query));
  } else if (query) {
    throw ArgumentError(kWalmartOnlySearchHasQuery);
  }
  return validate(address);
}

WalmartHandoffKind WalmartHandoffPolicy::kindNamed(std::string_view name) {
  for (WalmartHandoffKind kind : kKinds) {
    if (nameOf(kind) == name) return kind;
  }
  throw FormatError(kWalmartUnknownHandoff);
}

// An unknown kind throws before the query is looked at.
std::string WalmartHandoffPolicy::buildFromHandoff(const OstrelShopHandoff& handoff) {
  return build(kindNamed(handoff.kind()), handoff.query());
}

// Returns the address exactly as given; the parsed parts serve only for the checks. Scheme and
// host are compared without regard to case, but the path has to match exactly, so "/Cart" and
// "/cart/" are refused.
std::string WalmartHandoffPolicy::validate(const std::string& address) {
  // With this flag GLib leaves reserved characters escaped, so an "&" inside the search value
  // cannot be taken for a separator.
  std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(address.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!uri) throw FormatError(kWalmartDestinationNotApproved);
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  const char* fragment = g_uri_get_fragment(uri.get());
  const int port = g_uri_get_port(uri.get());
  if (!scheme || lowerCased(scheme) != "https" || !host || lowerCased(host) != merchantHost() ||
      g_uri_get_userinfo(uri.get()) || (port != -1 && port != 443) || (fragment && *fragment)) {
    throw FormatError(kWalmartDestinationNotApproved);
  }
  // Looks at the address text up to the first "?" or "#", not at the parsed path, so an escape
  // such as "/c%61rt" is caught however the parser treats it. Escapes in the query are left to
  // checkSearchQuery().
  if (hasPercentEscape(std::string_view(address).substr(0, address.find_first_of("?#")))) {
    throw FormatError(kWalmartEncodedPath);
  }
  const std::string path = g_uri_get_path(uri.get());
  bool approved = false;
  for (WalmartHandoffKind kind : kKinds) approved = approved || pathOf(kind) == path;
  if (!approved) throw FormatError(kWalmartPathNotApproved);
  const char* query = g_uri_get_query(uri.get());
  if (path != "/search") {
    // Tests for the presence of a query, whatever it holds.
    if (query) throw FormatError(kWalmartTakesNoQuery);
  } else {
    checkSearchQuery(query);
  }
  return address;
}

}  // namespace diro::shopping
