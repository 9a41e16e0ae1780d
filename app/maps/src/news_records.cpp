/*
 * Turns the JSON of a news edition into checked records and answers what may be shown from them.
 * Parsing an edition parses its articles in turn; text, date and URL fields pass small rule
 * functions, and the first broken rule throws FormatError, so a caller gets a whole edition or
 * none. Two filters work differently: excluded topics are taken out silently at the end of
 * parsing, and stories outside their time window are left out whenever visibleAt is asked. A
 * missing key is read as JSON null, which the rule functions refuse.
 */
#include <diro/maps/news_records.h>

#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <set>

namespace diro::maps {

using platform::Json;
using namespace std::chrono;

namespace {

constexpr int kDefaultTextLimit = 12000;

// Strips Unicode white space, U+FEFF and U+0085 from both ends by whole code points. The text must
// already be valid UTF-8, because the glib calls step and decode without checking.
std::string trimmed(const std::string& text) {
  auto isSpace = [](gunichar c) { return g_unichar_isspace(c) || c == 0xFEFF || c == 0x85; };
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  while (begin < end && isSpace(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    const char* previous = g_utf8_prev_char(end);
    if (!isSpace(g_utf8_get_char(previous))) break;
    end = previous;
  }
  return std::string(begin, end);
}

// Text in angle brackets ("<[^>]+>") or a control character other than tab, line feed and
// carriage return.
bool hasMarkupOrControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
    // At least one character must stand between the signs: "<b>" matches and "<>" does not. Prose
    // such as "3 < 4 and 5 > 2" matches too.
    if (c == '<' && i + 1 < text.size() && text[i + 1] != '>' &&
        text.find('>', i + 2) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Returns the trimmed text, but the length and markup rules look at the untrimmed one. With a
// limit of 5, "abcd" between two spaces has 6 UTF-16 units and is refused.
std::string textRule(const Json& value, int limit = kDefaultTextLimit) {
  if (!value.is_string()) throw FormatError("Invalid news text");
  const std::string& text = value.get_ref<const std::string&>();
  // Comes before trimmed(), which relies on it. With an explicit length it also refuses embedded
  // zero bytes.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    throw FormatError("Invalid news text");
  }
  std::string kept = trimmed(text);
  if (kept.empty() || platform::utf16Length(text) > limit || hasMarkupOrControl(text)) {
    throw FormatError("Invalid news text");
  }
  return kept;
}

// Gives a shared null for a missing key, so callers need no test of their own. The result refers
// into the object and must not outlive it.
const Json& member(const Json& object, const char* key) {
  static const Json absent;
  const auto found = object.find(key);
  return found == object.end() ? absent : *found;
}

platform::UtcTime dateRule(const Json& value) {
  if (!value.is_string()) throw FormatError("Invalid news date");
  const std::string& text = value.get_ref<const std::string&>();
  // Only times marked as UTC pass, by a final Z or +00:00; one ending in -05:00 is refused before
  // it is parsed.
  const bool utc = (text.size() >= 1 && text.back() == 'Z') ||
                   (text.size() >= 6 && text.compare(text.size() - 6, 6, "+00:00") == 0);
  if (!utc) throw FormatError("Invalid news date");
  try {
    return platform::parseIsoDateTime(text);
  } catch (const std::exception&) {
    throw FormatError("Invalid news date");
  }
}

std::string urlRule(const Json& value) {
  std::string text;
  try {
    text = textRule(value, 2048);
  } catch (const FormatError&) {
    throw FormatError("Invalid news URL");
  }
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) throw FormatError("Invalid news URL");
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  // Port -1 means that none is written. The text is returned as it was written, not normalised, so
  // the duplicate check on links compares spellings.
  const bool good = scheme && g_ascii_strcasecmp(scheme, "https") == 0 && host && *host &&
                    !g_uri_get_userinfo(uri) && !g_uri_get_fragment(uri) &&
                    (g_uri_get_port(uri) == -1 || g_uri_get_port(uri) == 443);
  g_uri_unref(uri);
  if (!good) throw FormatError("Invalid news URL");
  return text;
}

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every alternative of the excluded-topic pattern is one whole word between word boundaries
// ("sexual assault" is covered by "assault"), so whole-word lookup is the same test.
const std::set<std::string>& excludedWords() {
  static const std::set<std::string> words = {
      "scandal",     "scandals",      "abuse",       "abused",      "abusive",
      "molestation", "crime",         "crimes",      "criminal",    "arrest",
      "arrested",    "arrests",       "convicted",   "conviction",  "convictions",
      "indicted",    "indictment",    "indictments", "fraud",       "corruption",
      "embezzlement", "bankrupt",     "bankruptcy",  "debt",        "deficit",
      "controversy", "controversies", "murder",      "murdered",    "murders",
      "assault",     "assaulted",     "assaults",    "persecution", "hostile",
      "negative"};
  return words;
}

// Cuts the text into runs of ASCII letters, digits and underscores and looks each run up in lower
// case. "Debt-free" gives "debt" and matches; "debt_free" is one run and does not.
bool mentionsExcludedWord(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isWordByte(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    std::string word;
    while (end < text.size() && isWordByte(text[end])) {
      word.push_back(static_cast<char>(g_ascii_tolower(text[end])));
      ++end;
    }
    if (excludedWords().contains(word)) return true;
    i = end;
  }
  return false;
}

}  // namespace

std::string DiroNewsArticle::modeLabel() const {
  return contentMode == DiroNewsContentMode::summary ? "Original summary" : "Licensed full article";
}

std::string DiroNewsArticle::credit() const {
  if (!author) return "Source: " + publisher;
  return "Original reporting by " + *author + " \u2022 " + publisher;
}

DiroNewsArticle DiroNewsArticle::fromJson(const Json& object) {
  if (!object.is_object()) throw FormatError("Invalid news item");
  DiroNewsArticle article;
  const Json& mode = member(object, "contentMode");
  if (mode == "summary") {
    article.contentMode = DiroNewsContentMode::summary;
  } else if (mode == "licensed_full_text") {
    article.contentMode = DiroNewsContentMode::licensedFullText;
  } else {
    throw FormatError("Invalid news content mode");
  }
  const Json& paragraphs = member(object, "paragraphs");
  if (!paragraphs.is_array() || paragraphs.empty() || paragraphs.size() > 300) {
    throw FormatError("Invalid news paragraphs");
  }
  // Needed beside the limit for one paragraph: 300 paragraphs of 12000 units would come to
  // 3600000.
  long total = 0;
  for (const Json& paragraph : paragraphs) {
    article.paragraphs.push_back(textRule(paragraph));
    total += platform::utf16Length(article.paragraphs.back());
  }
  if (total > 300000) throw FormatError("News article is too large");
  article.id = textRule(member(object, "id"), 128);
  article.headline = textRule(member(object, "headline"), 500);
  article.publisher = textRule(member(object, "publisher"), 200);
  article.sourceUrl = urlRule(member(object, "sourceUrl"));
  // The time must be valid although no field keeps it.
  dateRule(member(object, "collectedAt"));
  // An optional field may be missing but not null: contains() is true for a null, and the rule
  // then throws. The test also guards the const operator[], which needs the key to exist.
  if (object.contains("author")) article.author = textRule(object["author"], 200);
  if (object.contains("publishedAt")) article.publishedAt = dateRule(object["publishedAt"]);
  if (article.contentMode == DiroNewsContentMode::licensedFullText) {
    article.permissionEvidence = urlRule(member(object, "permissionEvidence"));
  }
  return article;
}

// A story shows from its publishing time up to and including an age of kNewsStoryLifetime. One
// without publishedAt is left out, so every article in the result has a date;
// DiroNewsStore::scheduleExpiry depends on that.
DiroNewsEdition DiroNewsEdition::visibleAt(platform::UtcTime now) const {
  DiroNewsEdition visible{editionId, generatedAt, {}};
  for (const DiroNewsArticle& article : articles) {
    if (article.publishedAt && *article.publishedAt <= now &&
        now - *article.publishedAt <= kNewsStoryLifetime) {
      visible.articles.push_back(article);
    }
  }
  return visible;
}

DiroNewsEdition DiroNewsEdition::fromJson(const Json& object) {
  if (!object.is_object()) throw FormatError("Invalid news edition");
  const Json& version = member(object, "version");
  const Json& items = member(object, "articles");
  if (!version.is_number_integer() || version.get<std::int64_t>() != 1 || !items.is_array() ||
      items.empty() || items.size() > 10) {
    throw FormatError("Invalid news edition");
  }
  DiroNewsEdition edition;
  std::set<std::string> ids;
  std::set<std::string> links;
  for (const Json& item : items) {
    DiroNewsArticle article = DiroNewsArticle::fromJson(item);
    // One repeated id or link refuses the whole edition. This runs before the topic filter, so a
    // repeat among excluded stories counts as well.
    if (!ids.insert(article.id).second || !links.insert(article.sourceUrl).second) {
      throw FormatError("Duplicate news item");
    }
    edition.articles.push_back(std::move(article));
  }
  edition.editionId = textRule(member(object, "editionId"), 128);
  edition.generatedAt = dateRule(member(object, "generatedAt"));
  // The edition may end up with no articles here, although an empty list in the JSON is an error.
  std::erase_if(edition.articles, isExcludedNewsTopic);
  return edition;
}

std::string newsDate(platform::UtcTime instant) {
  // The calendar day is taken at a fixed ten hours behind UTC: 09:59 UTC on the 2nd gives the 1st,
  // and 10:00 gives the 2nd.
  const auto day = floor<days>(instant - hours(10));
  const year_month_day date(day);
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

bool isExcludedNewsTopic(const DiroNewsArticle& article) {
  std::string joined = article.headline;
  // The space keeps the last word of one part from fusing with the first of the next, which would
  // hide both from the whole-word lookup.
  for (const std::string& paragraph : article.paragraphs) joined += " " + paragraph;
  return mentionsExcludedWord(joined);
}

}  // namespace diro::maps
