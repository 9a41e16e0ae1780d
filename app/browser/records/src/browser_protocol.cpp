/*
 * Checks the service base, builds addresses from it and reads the service's replies into plain
 * values. A base is checked once and then passed to the address builders, which do not check it
 * again. Session replies are read id first, terms second; the terms reader does not repeat the
 * protocol check. Refusals are thrown as FormatError, except that the capability, id and whole
 * number tests answer through their return value.
 */
#include <diro/browser/browser_protocol.h>

#include <diro/browser/browser_address.h>
#include <diro/platform/errors.h>

#include <limits>

namespace diro::browser {

std::string checkBrowserServiceBase(const std::string& base) {
  const std::optional<BrowserAddress> address = BrowserAddress::parse(base);
  if (!address || address->scheme != "https" || address->host.empty() || address->userInfo ||
      address->query || address->fragment) {
    throw FormatError("Secure browser service required");
  }
  // Returned as given, so a trailing "/" is still there; the endpoint builder removes it.
  return base;
}

std::string ostrelBrowserEndpoint(const std::string& base, std::string_view path) {
  std::string prefix = base;
  if (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  return prefix + "/api/v1/ostrel/browser/" + std::string(path);
}

std::string ostrelBrowserStreamAddress(const std::string& base, std::string_view sessionId) {
  std::string address = ostrelBrowserEndpoint(base, "sessions/" + std::string(sessionId) + "/stream");
  return "wss" + address.substr(address.find(':'));
}

// The id goes into the stream path unescaped, so this alphabet is what keeps "/", "?", "#" and "%"
// out of it.
bool isOstrelSessionId(std::string_view text) {
  if (text.empty() || text.size() > 128) return false;
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
          c == '_' || c == '-')) {
      return false;
    }
  }
  return true;
}

bool acceptsOstrelCapabilities(const platform::Json& capabilities, bool withOAuth) {
  if (!capabilities.is_object()) return false;
  // The type is tested before get<bool>(), so a text "true" or the number 1 counts as a refusal
  // and does not throw.
  auto exactlyTrue = [&](const char* key) {
    return capabilities.contains(key) && capabilities.at(key).is_boolean() &&
           capabilities.at(key).get<bool>();
  };
  return capabilities.contains("protocol") && capabilities.at("protocol") == kOstrelBrowserProtocol &&
         exactlyTrue("available") && (!withOAuth || exactlyTrue("oauthRedirectAvailable"));
}

std::string readOstrelSessionId(const platform::Json& reply) {
  if (!reply.is_object() || !reply.contains("protocol") ||
      reply.at("protocol") != kOstrelBrowserProtocol || !reply.contains("sessionId") ||
      !reply.at("sessionId").is_string() ||
      !isOstrelSessionId(reply.at("sessionId").get_ref<const std::string&>())) {
    throw FormatError("Invalid session");
  }
  return reply.at("sessionId").get<std::string>();
}

std::optional<std::int64_t> wholeNumber(const platform::Json& value) {
  // An integer as written: 12.0 is a real number, not a whole one.
  if (!value.is_number_integer()) return std::nullopt;
  // Values above 9,223,372,036,854,775,807 are held as unsigned and would turn negative in the
  // conversion below.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  return value.get<std::int64_t>();
}

OstrelSessionTerms readOstrelSessionTerms(const platform::Json& reply, bool general,
                                          bool withOAuth) {
  OstrelSessionTerms terms;
  bool downloads = false;
  // The type is checked before the mode is considered, so a malformed value fails even where
  // downloads stay off.
  if (reply.contains("serverDownloads")) {
    if (!reply.at("serverDownloads").is_boolean()) throw FormatError("Invalid download capability");
    downloads = reply.at("serverDownloads").get<bool>();
  }
  terms.serverDownloads = general && !withOAuth && downloads;
  if (terms.serverDownloads) {
    // Holds when the reply names no limit. A limit is looked at just when downloads are on, so a
    // bad one is ignored otherwise.
    terms.serverDownloadLimit = kDefaultServerDownloadLimit;
    if (reply.contains("serverDownloadMaxBytes")) {
      const std::optional<std::int64_t> limit = wholeNumber(reply.at("serverDownloadMaxBytes"));
      if (!limit || *limit < 1 || *limit > kLargestServerDownloadLimit) {
        throw FormatError("Invalid download limit");
      }
      terms.serverDownloadLimit = *limit;
    }
  }
  // Both extensions stay off outside general sessions, whatever the reply offers.
  if (general) {
    terms.extendedKeyboard = reply.contains("keyboard") && reply.at("keyboard") == "surfer.keyboard.v1";
    terms.scrollAnchor = reply.contains("scroll") && reply.at("scroll") == "surfer.scroll.anchor.v1";
  }
  return terms;
}

}  // namespace diro::browser
