/*
 * Reduces web addresses to one canonical form and keeps discovered sites, with their history
 * entries, as values that convert to and from JSON. Sites are built through one checked path,
 * whether from parts or from JSON, so each has a public address and texts within their limits. An
 * entry shares its site and adds times and a bookmark; changes produce a new entry. The address
 * hash and the usefulness verdict are worked out on first request and kept in the site.
 */
#include <diro/browser/surfer_site.h>

#include <diro/browser/browser_address.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <algorithm>
#include <array>
#include <map>
#include <regex>
#include <vector>

namespace diro::browser {

using platform::Json;

namespace {

constexpr const char* kNotPublic = "Dodure requires a public HTTPS website.";

// A query can decode to bytes that are not UTF-8, such as %FF. The conversion then returns null
// and the bytes are widened one by one, so sorting still has something to compare.
std::u16string utf16(const std::string& text) {
  glong length = 0;
  gunichar2* units = g_utf8_to_utf16(text.c_str(), static_cast<glong>(text.size()), nullptr, &length, nullptr);
  if (!units) return std::u16string(text.begin(), text.end());
  std::u16string result(reinterpret_cast<char16_t*>(units), static_cast<std::size_t>(length));
  g_free(units);
  return result;
}

// This order differs from byte order: U+1F600 starts with unit D83D and sorts before U+FF5E, while
// its UTF-8 bytes sort after.
bool beforeInCodeUnits(const std::string& a, const std::string& b) { return utf16(a) < utf16(b); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query component decoded: escapes resolved, "+" read as a space.
std::string decodeComponent(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      // %2F gives 2 * 16 + 15 = 47, a slash. A percent sign without two hex digits after it falls
      // to the last branch and stays as it is.
      decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Form encoding: letters, digits and "-._~" as they are, a space as "+", every other byte as
// an upper-case percent escape.
std::string formEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      encoded += static_cast<char>(c);
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 15];
    }
  }
  return encoded;
}

// Expects the decoded name, so an escaped or upper-case spelling such as UTM%5FSource is
// recognised too.
bool trackingParameter(const std::string& name) {
  gchar* lowered = g_utf8_strdown(name.c_str(), static_cast<gssize>(name.size()));
  const std::string lower = lowered ? lowered : name;
  g_free(lowered);
  static const std::array<const char*, 6> named{"fbclid", "gclid", "dclid", "msclkid", "mc_cid", "mc_eid"};
  return lower.rfind("utm_", 0) == 0 ||
         std::find(named.begin(), named.end(), lower) != named.end();
}

std::string lowerText(const std::string& text) {
  gchar* lowered = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string result = lowered ? lowered : text;
  g_free(lowered);
  return result;
}

std::string requireText(const Json& object, const char* key, const char* message) {
  if (!object.is_object() || !object.contains(key) || !object.at(key).is_string()) {
    throw FormatError(message);
  }
  return object.at(key).get<std::string>();
}

// A missing key and null both mean no time, which matches the null that timeOrNull writes.
std::optional<platform::UtcTime> optionalTime(const Json& object, const char* key) {
  if (!object.contains(key) || object.at(key).is_null()) return std::nullopt;
  if (!object.at(key).is_string()) throw FormatError("Invalid Dodure history.");
  return platform::parseIsoDateTime(object.at(key).get_ref<const std::string&>());
}

Json timeOrNull(const std::optional<platform::UtcTime>& time) {
  return time ? Json(platform::formatIsoUtc(*time)) : Json(nullptr);
}

}  // namespace

std::string surferCanonicalUrl(std::string_view address) {
  const std::string text(address);
  const bool utf8 = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
  if (!utf8 || platform::utf16Length(text) > 4096 || !allowsPublicBrowserUrl(text)) {
    throw FormatError(kNotPublic);
  }
  const std::optional<BrowserAddress> parsed = BrowserAddress::parse(text);
  if (!parsed) throw FormatError(kNotPublic);

  // Grouping by decoded name and sorting makes the order of parameters irrelevant:
  // b=2&a=3&utm_source=x&b=1 becomes a=3&b=1&b=2.
  std::map<std::string, std::vector<std::string>, bool (*)(const std::string&, const std::string&)>
      parameters(&beforeInCodeUnits);
  if (parsed->query) {
    std::string_view rest = *parsed->query;
    while (true) {
      const std::size_t end = rest.find('&');
      const std::string_view pair = rest.substr(0, end);
      if (!pair.empty()) {
        const std::size_t equals = pair.find('=');
        std::string name = decodeComponent(pair.substr(0, equals));
        // A name without an equals sign gets an empty value, so a and a= come out alike.
        std::string value = equals == std::string_view::npos ? "" : decodeComponent(pair.substr(equals + 1));
        if (!trackingParameter(name)) parameters[name].push_back(std::move(value));
      }
      // Must precede the next line: npos + 1 wraps to 0, which would leave rest unchanged and loop
      // forever.
      if (end == std::string_view::npos) break;
      rest = rest.substr(end + 1);
    }
  }
  std::string query;
  for (auto& [name, values] : parameters) {
    std::sort(values.begin(), values.end(), &beforeInCodeUnits);
    for (const std::string& value : values) {
      if (!query.empty()) query += '&';
      query += formEncode(name) + "=" + formEncode(value);
    }
  }
  // Trailing slashes go, so /news/ and /news match, while a bare root stays as one slash.
  std::string path = parsed->path;
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) path = "/";
  std::string host = parsed->host;
  if (!host.empty() && host.back() == '.') host.pop_back();
  return "https://" + host + path + (query.empty() ? "" : "?" + query);
}

SurferSiteRef SurferSite::make(std::string title, std::string url, std::string why) {
  std::shared_ptr<SurferSite> site(new SurferSite());
  // Runs before url is moved from below. It throws its own message for an address that is not
  // public.
  site->canonicalUrl_ = surferCanonicalUrl(url);
  // Lengths are in UTF-16 units, so a character outside the basic plane counts as two.
  const int titleUnits = platform::utf16Length(title);
  const int whyUnits = platform::utf16Length(why);
  if (titleUnits < 1 || titleUnits > 512 || whyUnits < 1 || whyUnits > 1200) {
    throw FormatError("Invalid Dodure website.");
  }
  site->url_ = std::move(url);
  site->title_ = std::move(title);
  site->why_ = std::move(why);
  return site;
}

// Members other than these three are ignored, which lets an entry's flat JSON be passed here
// whole.
SurferSiteRef SurferSite::fromJson(const Json& object) {
  constexpr const char* kInvalid = "Invalid Dodure website.";
  std::string url = requireText(object, "url", kInvalid);
  std::string title = requireText(object, "title", kInvalid);
  std::string why = requireText(object, "why", kInvalid);
  return make(std::move(title), std::move(url), std::move(why));
}

// Hashes the canonical address, so spellings that reduce to the same form share one hash.
const std::string& SurferSite::urlHash() const {
  if (!urlHash_) urlHash_ = platform::sha256Hex(std::string_view(canonicalUrl_));
  return *urlHash_;
}

bool SurferSite::usefulDestination() const {
  if (!useful_) {
    const std::optional<BrowserAddress> address = BrowserAddress::parse(url_);
    // The host alone decides here; the title and reason are looked at only when it does not
    // contain the word.
    if (address && address->host.find("survey") != std::string::npos) {
      useful_ = false;
    } else {
      // The patterns are lower case, hence lowerText. Title and reason are joined, so a match may
      // span both: "Earn points" and "Short surveys daily" match the last pattern.
      static const std::regex surveyWords(
          "paid surveys?|take surveys?|survey rewards?|survey sites?|earn.*surveys?");
      useful_ = !std::regex_search(lowerText(title_ + " " + why_), surveyWords);
    }
  }
  return *useful_;
}

platform::OrderedJson SurferSite::toJson() const {
  platform::OrderedJson json = platform::OrderedJson::object();
  json["url"] = url_;
  json["title"] = title_;
  json["why"] = why_;
  return json;
}

SurferEntry::SurferEntry(SurferSiteRef site, Time discoveredAt, std::optional<Time> openedAt,
                         std::optional<Time> disposedAt, bool bookmarked)
    : site_(std::move(site)),
      discoveredAt_(discoveredAt),
      openedAt_(openedAt),
      disposedAt_(disposedAt),
      bookmarked_(bookmarked) {}

std::shared_ptr<const SurferEntry> SurferEntry::fromJson(const Json& object) {
  if (!object.is_object() || !object.contains("bookmarked") || !object.at("bookmarked").is_boolean()) {
    throw FormatError("Invalid Dodure history.");
  }
  SurferSiteRef site = SurferSite::fromJson(object);
  if (!object.contains("discoveredAt") || !object.at("discoveredAt").is_string()) {
    throw FormatError("Invalid Dodure history.");
  }
  const Time discovered = platform::parseIsoDateTime(object.at("discoveredAt").get_ref<const std::string&>());
  return std::make_shared<const SurferEntry>(std::move(site), discovered, optionalTime(object, "openedAt"),
                                             optionalTime(object, "disposedAt"),
                                             object.at("bookmarked").get<bool>());
}

platform::OrderedJson SurferEntry::toJson() const {
  platform::OrderedJson json = site_->toJson();
  json["discoveredAt"] = platform::formatIsoUtc(discoveredAt_);
  json["openedAt"] = timeOrNull(openedAt_);
  json["disposedAt"] = timeOrNull(disposedAt_);
  json["bookmarked"] = bookmarked_;
  return json;
}

// A field absent from changes keeps its value. Setting bookmarked to false counts as a change,
// because value_or looks at presence, not at the value. Site and discovery time carry over.
SurferEntry SurferEntry::copyWith(const Changes& changes) const {
  return SurferEntry(site_, discoveredAt_, changes.openedAt ? *changes.openedAt : openedAt_,
                     changes.disposedAt ? *changes.disposedAt : disposedAt_,
                     changes.bookmarked.value_or(bookmarked_));
}

}  // namespace diro::browser
