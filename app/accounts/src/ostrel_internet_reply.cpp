/*
 * Turns a website reply from JSON into typed values and rejects the whole reply with a FormatError
 * at the first broken rule. The top-level reader calls the readers for cards, citations,
 * thumbnails and the site session, which share the same helpers: objects carry exactly the
 * expected members, and texts and lists have upper limits. Web addresses go through one https-only
 * check that also yields the host in lower case. Apart from parsing, an exception type turns an
 * HTTP status and an optional code into a message for the user.
 */
#include <diro/accounts/ostrel_internet_reply.h>

#include "ostrel_text.h"

#include <diro/platform/errors.h>
#include <diro/platform/gobject_ref.h>

#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

namespace diro::accounts {

using platform::OrderedJson;

namespace {

constexpr int kUrlLimit = 4096;
constexpr int kImageIdLimit = 64;
constexpr int kTitleLimit = 2048;
constexpr int kAltLimit = 512;
constexpr int kAnswerLimit = 16000;
constexpr int kSuggestionLimit = 240;
constexpr int kWarningLimit = 512;
constexpr int kRequestIdLimit = 128;

[[noreturn]] void invalidResponse() { throw FormatError("Invalid website response."); }
[[noreturn]] void invalidLink() { throw FormatError("Invalid website link."); }

// An object with exactly these members.
void requireMembers(const OrderedJson& value, std::initializer_list<const char*> keys) {
  // As the listed keys differ, an equal count plus the presence of each rules out extras: id, url
  // and one more member fail as 3 against 2. The readers need this done first, because operator[]
  // on a const object must not be given an absent key.
  if (!value.is_object() || value.size() != keys.size()) invalidResponse();
  for (const char* key : keys) {
    if (!value.contains(key)) invalidResponse();
  }
}

// A text member of at most `limit` characters.
std::string boundedText(const OrderedJson& value, int limit) {
  if (!value.is_string()) invalidResponse();
  std::string text = value.get<std::string>();
  if (detail::textLength(text) > limit) invalidResponse();
  return text;
}

bool hasSpaceOrBackslash(const std::string& text) {
  // Needs valid UTF-8 without embedded zero bytes, which the caller establishes first;
  // g_utf8_next_char() does not check.
  for (const char* at = text.c_str(); *at != '\0'; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    // 0x85 (next line) and 0xFEFF (byte order mark) are named because GLib classes them as control
    // and format characters, not as spaces.
    if (c == '\\' || c == 0x85 || c == 0xFEFF || g_unichar_isspace(c)) return true;
  }
  return false;
}

// Private IPv6 (fc00::/7) is not "site local" to GLib, which knows only the old fec0::/10.
bool isUniqueLocalV6(GInetAddress* address) {
  // The family comes first, since an IPv4 address starting with 252 has the same leading byte,
  // 0xFC.
  if (g_inet_address_get_family(address) != G_SOCKET_FAMILY_IPV6) return false;
  const guint8* bytes = g_inet_address_to_bytes(address);
  // The mask clears the lowest bit, so 0xFC and 0xFD both match, which covers all seven prefix
  // bits.
  return (bytes[0] & 0xFE) == 0xFC;
}

// A literal IP host that names this machine, the local network or no host at all.
bool isInternalAddress(const std::string& host) {
  std::string literal = host;
  // Reduces a bracketed literal such as [::1] to ::1, the form GLib's address parser reads.
  if (literal.size() > 2 && literal.front() == '[' && literal.back() == ']') {
    literal = literal.substr(1, literal.size() - 2);
  }
  auto address = platform::GObjectRef<GInetAddress>::adopt(g_inet_address_new_from_string(literal.c_str()));
  // A host name is no literal and gives null; it is judged only by the name tests in the caller.
  if (!address) return false;
  return g_inet_address_get_is_loopback(address.get()) || g_inet_address_get_is_any(address.get()) ||
         g_inet_address_get_is_link_local(address.get()) ||
         g_inet_address_get_is_site_local(address.get()) || isUniqueLocalV6(address.get());
}

// Changes ASCII letters only, whatever the locale, and leaves the bytes of multi-byte characters
// alone.
std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return text;
}

template <class T>
std::vector<T> boundedList(const OrderedJson& value, std::size_t limit,
                           T (*read)(const OrderedJson&)) {
  if (!value.is_array() || value.size() > limit) invalidResponse();
  std::vector<T> items;
  // An exception from any element abandons the whole list.
  for (const OrderedJson& element : value) items.push_back(read(element));
  return items;
}

std::vector<std::string> boundedTexts(const OrderedJson& value, std::size_t limit, int textLimit) {
  if (!value.is_array() || value.size() > limit) invalidResponse();
  std::vector<std::string> texts;
  for (const OrderedJson& element : value) texts.push_back(boundedText(element, textLimit));
  return texts;
}

void requireOneOf(const OrderedJson& value, std::initializer_list<const char*> allowed) {
  if (!value.is_string()) invalidResponse();
  const std::string text = value.get<std::string>();
  if (std::none_of(allowed.begin(), allowed.end(), [&](const char* one) { return text == one; })) {
    invalidResponse();
  }
}

}  // namespace

OstrelWebsiteUri ostrelWebsiteUrl(const std::string& value) {
  // The order matters: the encoding and zero-byte tests come before the tests that walk the text
  // as UTF-8. A zero byte would also make c_str() show the parser only the first part of the
  // value.
  if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr) ||
      value.find('\0') != std::string::npos || detail::textLength(value) > kUrlLimit ||
      value.empty() || hasSpaceOrBackslash(value)) {
    invalidLink();
  }
  // The deleter releases the URI on each throwing path as well. The scheme and host pointers below
  // belong to it and are valid only while it lives.
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(value.c_str(), G_URI_FLAGS_NONE, nullptr),
                                                    &g_uri_unref);
  if (!uri) invalidLink();
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  const int port = g_uri_get_port(uri.get());
  // GLib reports -1 when no port is written, so a missing port and an explicit 443 pass while 8443
  // is refused.
  if (scheme == nullptr || lowerAscii(scheme) != "https" || host == nullptr ||
      g_uri_get_userinfo(uri.get()) != nullptr || (port != -1 && port != 443)) {
    invalidLink();
  }
  const std::string lowered = lowerAscii(host);
  // The size is tested first, because size() - 6 would wrap around for a shorter host.
  const bool local = lowered.size() >= 6 && lowered.compare(lowered.size() - 6, 6, ".local") == 0;
  // A host needs a dot, which refuses "localhost" as well as an IPv6 literal such as ::1.
  // "printer.local" has one but falls to the suffix test.
  if (lowered.find('.') == std::string::npos || local || lowered == "127.0.0.1" ||
      isInternalAddress(lowered)) {
    invalidLink();
  }
  // Keeps the address as it was given, next to the lower-cased host.
  return {value, lowered};
}

OstrelWebsiteUri ostrelWebsiteUrl(const OrderedJson& value) {
  if (!value.is_string()) invalidLink();
  return ostrelWebsiteUrl(value.get<std::string>());
}

std::string ostrelImageId(const OrderedJson& value) {
  if (!value.is_string()) invalidResponse();
  const std::string id = value.get<std::string>();
  if (detail::textLength(id) > kImageIdLimit) invalidResponse();
  // With the limit above, an id has 22 to 64 characters. One that is too long or not a string is
  // reported as an invalid response, one that is too short or holds another character as an
  // invalid identifier.
  const bool matches = id.size() >= 22 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return g_ascii_isalnum(c) || c == '_' || c == '-';
  });
  if (!matches) throw FormatError("Invalid image identifier.");
  return id;
}

OstrelWebsiteCard OstrelWebsiteCard::fromJson(const OrderedJson& value) {
  requireMembers(value, {"title", "url", "domain", "summary", "why", "thumbnailId"});
  OstrelWebsiteCard card;
  card.title = boundedText(value["title"], kTitleLimit);
  card.url = ostrelWebsiteUrl(value["url"]);
  card.domain = boundedText(value["domain"], kTitleLimit);
  card.summary = boundedText(value["summary"], kTitleLimit);
  card.why = boundedText(value["why"], kTitleLimit);
  // The comparison is exact and the host is in lower case, so a domain written with capitals is
  // refused even if it names the same site.
  if (card.domain != card.url.host) throw FormatError("Website domain mismatch.");
  // The key itself is required, so a card without a thumbnail has to say null.
  if (!value["thumbnailId"].is_null()) card.thumbnailId = ostrelImageId(value["thumbnailId"]);
  return card;
}

OstrelCitation OstrelCitation::fromJson(const OrderedJson& value) {
  requireMembers(value, {"title", "url"});
  OstrelCitation citation;
  citation.title = boundedText(value["title"], kTitleLimit);
  citation.url = ostrelWebsiteUrl(value["url"]);
  return citation;
}

OstrelThumbnail OstrelThumbnail::fromJson(const OrderedJson& value) {
  requireMembers(value, {"id", "alt"});
  OstrelThumbnail thumbnail;
  thumbnail.id = ostrelImageId(value["id"]);
  thumbnail.alt = boundedText(value["alt"], kAltLimit);
  return thumbnail;
}

OstrelSiteContext OstrelSiteContext::fromJson(const OrderedJson& value) {
  requireMembers(value, {"id", "url"});
  OstrelSiteContext site;
  site.id = ostrelImageId(value["id"]);
  site.url = ostrelWebsiteUrl(value["url"]);
  return site;
}

OstrelInternetReply OstrelInternetReply::fromJson(const OrderedJson& value) {
  requireMembers(value, {"protocol", "requestId", "status", "mode", "answer", "results", "citations",
                         "suggestions", "images", "warnings", "siteSession"});
  if (value["protocol"] != kOstrelInternetProtocol) invalidResponse();
  // Status and mode have to be among the listed words but are not copied into the reply.
  requireOneOf(value["status"], {"complete", "partial", "blocked"});
  requireOneOf(value["mode"], {"question", "url", "site_followup"});
  OstrelInternetReply reply;
  reply.requestId = boundedText(value["requestId"], kRequestIdLimit);
  reply.answer = boundedText(value["answer"], kAnswerLimit);
  if (!detail::hasVisibleCharacters(reply.answer)) throw FormatError("Empty website answer.");
  reply.results = boundedList<OstrelWebsiteCard>(value["results"], 6, &OstrelWebsiteCard::fromJson);
  reply.citations = boundedList<OstrelCitation>(value["citations"], 20, &OstrelCitation::fromJson);
  reply.suggestions = boundedTexts(value["suggestions"], 4, kSuggestionLimit);
  reply.images = boundedList<OstrelThumbnail>(value["images"], 3, &OstrelThumbnail::fromJson);
  // Run for its checks alone: a malformed warning still rejects the reply, but the texts are not
  // kept.
  boundedTexts(value["warnings"], 10, kWarningLimit);
  if (!value["siteSession"].is_null()) reply.siteSession = OstrelSiteContext::fromJson(value["siteSession"]);
  return reply;
}

// The base class is initialised before the members, so messageFor() reads the code before it is
// moved into code_.
OstrelInternetFailure::OstrelInternetFailure(int status, std::optional<std::string> code)
    : std::runtime_error(messageFor(status, code)), status_(status), code_(std::move(code)) {}

std::string OstrelInternetFailure::messageFor(int status, const std::optional<std::string>& code) {
  if (status == 401 || status == 403) {
    return "Ostrel Internet could not verify your sign-in. Sign in again and retry.";
  }
  // An absent code compares unequal to the text, so a 409 without this exact code falls through to
  // the general message at the end.
  if (status == 409 && code == "site_session_expired") {
    return "This website session expired. Reset Ostrel and open the website again.";
  }
  if (status == 429) {
    return "Ostrel Internet is busy or at its request limit. Please wait a minute and try again.";
  }
  if (status == 502 || status == 503) {
    return "Ostrel Internet is temporarily unavailable. Please try again shortly.";
  }
  if (status == 504) return "Ostrel Internet took too long. Reset Ostrel and try again.";
  return "Ostrel Internet could not complete this website request. Reset Ostrel and try again.";
}

}  // namespace diro::accounts
