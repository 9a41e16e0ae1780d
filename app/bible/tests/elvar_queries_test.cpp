/*
 * Tests what can be asked of a decoded text: searches, labels, lookups, verse keys and the Unicode
 * text helpers. A query that names an existing verse returns it; otherwise it becomes a text
 * search, checked against a plain scan. Tests share the shipped edition unless they need
 * particular words, for which they change a copy and seal it anew.
 */
#include "elvar_fixture.h"

#include <diro/bible/elvar_text.h>

#include <diro/platform/task.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace diro::bible {
namespace {

using testing::formatErrorOf;
using testing::shippedElvar;

// The shipped text is ASCII, so plain lower-casing is an independent oracle for the search.
std::vector<std::string> bruteForceKeys(const ElvarBible& bible, const std::string& needle) {
  std::vector<std::string> keys;
  for (const ElvarVerse* verse : bible.verses()) {
    std::string lowered = verse->text();
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowered.find(needle) != std::string::npos) keys.push_back(verse->reference().key());
    // Stops where search stops. As both go in Bible order, the first 120 matches must be the same
    // ones.
    if (keys.size() == ElvarBible::kSearchLimit) break;
  }
  return keys;
}

std::vector<std::string> keysOf(const std::vector<ElvarVerse>& verses) {
  std::vector<std::string> keys;
  for (const ElvarVerse& verse : verses) keys.push_back(verse.reference().key());
  return keys;
}

struct SearchCase {
  std::string query;
  std::vector<std::string> keys;  // the exact result of a reference
  const char* substring;          // otherwise the needle the brute-force scan looks for
};

TEST(ElvarSearch, ReferencesAndTextSearchesFindTheirVerses) {
  const auto& bible = *shippedElvar();
  // A reference without a verse gives verse 1, so "john 3" is 43:3:1. John 3:99 and a chapter
  // number too large for 64 bits name no verse, so they are searched for as text. Queries are
  // trimmed first, which leaves "  a  " a single character, too short to find anything.
  const std::vector<SearchCase> cases = {
      {"John 3:16", {"43:3:16"}, nullptr},
      {"  John 3:16 ", {"43:3:16"}, nullptr},
      {"john 3", {"43:3:1"}, nullptr},
      {"Psalm 23:1", {"19:23:1"}, nullptr},
      {"Psalms 119:176", {"19:119:176"}, nullptr},
      {"First John 4:8", {"62:4:8"}, nullptr},
      {"1 john 4:8", {"62:4:8"}, nullptr},
      {"Song of Zarizud 2:4", {"22:2:4"}, nullptr},
      {"Song of  Zarizud 2:4", {}, "song of  zarizud 2:4"},  // only single-spaced is an alias
      {"first kings 1", {"11:1:1"}, nullptr},
      {"1 John 3 16", {}, "1 john 3 16"},  // the book part is "1 John 3": no such book
      {"John 3:99", {}, "john 3:99"},
      {"John 99999999999999999999", {}, "john 99999999999999999999"},
      {" Light ", {}, "light"},
      {"the", {}, "the"},
      {"a", {}, nullptr},
      {"  a  ", {}, nullptr},
      {"", {}, nullptr},
      // A pasted page is no reference: it is only searched for (and found nowhere).
      {std::string(300000, 'x') + " 3:16", {}, nullptr},
  };
  for (const SearchCase& c : cases) {
    const std::vector<std::string> expected =
        c.substring ? bruteForceKeys(bible, c.substring) : c.keys;
    // The cut keeps the 300,005-character query out of a failure message.
    EXPECT_EQ(keysOf(bible.search(c.query)), expected) << c.query.substr(0, 60);
  }
  // The limit and the needle's reach beyond whole words.
  EXPECT_EQ(bible.search("the").size(), 120u);
  const auto light = bible.search(" Light ");
  EXPECT_EQ(light.size(), 120u);
  EXPECT_TRUE(std::any_of(light.begin(), light.end(), [](const ElvarVerse& verse) {
    return verse.text().find("delight") != std::string::npos;
  }));
  EXPECT_TRUE(bible.search("zzqx").empty());
}

TEST(ElvarSearch, LowerCasingIsUnicodeAware) {
  auto elvar = testing::shippedElvarJson();
  // Capitals outside ASCII are stored here and small letters searched for, which lower-casing byte
  // by byte would miss.
  elvar["books"][0]["chapters"][0]["verses"][0]["text"] = "ÉDEN and ΣΟΦΙΑ";
  const auto bible = testing::decodeSealed(elvar);
  EXPECT_EQ(keysOf(bible->search("éden")), std::vector<std::string>{"1:1:1"});
  EXPECT_EQ(keysOf(bible->search("σοφ")), std::vector<std::string>{"1:1:1"});
  // One letter outside ASCII is still one character.
  EXPECT_TRUE(bible->search("é").empty());
}

TEST(ElvarSearch, AMatchLiesWithinOneVerseAndEachVerseIsFoundOnce) {
  auto elvar = testing::shippedElvarJson();
  auto& verses = elvar["books"][0]["chapters"][0]["verses"];
  // Words that the packaged text has nowhere else.
  verses[0]["text"] = "Zxorath zxorath ZXORATH";
  // Verse 1 holds its word three times yet must be listed once. This verse starts with another
  // rare word, so the seam between them can be probed.
  verses[1]["text"] = "Qxuelm after";
  const auto bible = testing::decodeSealed(elvar);
  EXPECT_EQ(keysOf(bible->search("zxorath")), std::vector<std::string>{"1:1:1"});
  // The end of one verse and the start of the next are no match.
  EXPECT_TRUE(bible->search("zxorathqxuelm").empty());
  // This would match if the verses were searched as one text joined by spaces; the check before it
  // covers joining with nothing.
  EXPECT_TRUE(bible->search("h qx").empty());
  EXPECT_EQ(keysOf(bible->search("qxuelm")), std::vector<std::string>{"1:1:2"});
}

TEST(ElvarSearch, RunsInTheBackground) {
  const auto bible = shippedElvar();
  EXPECT_EQ(keysOf(platform::runUntilComplete(bible->searchInBackground("John 3:16"))),
            std::vector<std::string>{"43:3:16"});
  EXPECT_EQ(keysOf(platform::runUntilComplete(bible->searchInBackground("delight"))),
            keysOf(bible->search("delight")));
}

TEST(ElvarBookAlias, NormalisesBookNames) {
  // Number words change only as whole words, so First John becomes 1 john but firstborn and
  // first_john stay. Runs of spaces and tabs shrink to one space and the ends are trimmed. In the
  // last case the double space shrinks too, yet the name misses its alias.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"First John", "1 john"}, {"1 John", "1 john"}, {"SECOND  Kings", "2 kings"},
      {"third\tjohn ", "3 john"}, {"Psalm", "psalms"}, {"Psalms", "psalms"},
      {"Song of Zarizud", "song of songs"}, {"firstborn", "firstborn"},
      {"first_john", "first_john"}, {"Song of  Zarizud", "song of zarizud"},
  };
  for (const auto& [name, alias] : cases) EXPECT_EQ(detail::bookAlias(name), alias) << name;
}

TEST(ElvarLookups, VersesChaptersLabelsAndContainment) {
  const auto& bible = *shippedElvar();
  EXPECT_EQ(bible.label(ElvarReference(43, 3, 16)), "John 3:16");
  EXPECT_EQ(bible.label(ElvarReference(22, 2, 4)), "Song of Songs 2:4");
  // A label needs a book name, so a book number outside 1 to 66 throws out_of_range here, not the
  // FormatError that verse and chapter give.
  EXPECT_THROW(bible.label(ElvarReference(0, 1, 1)), std::out_of_range);
  EXPECT_THROW(bible.label(ElvarReference(67, 1, 1)), std::out_of_range);
  EXPECT_TRUE(bible.contains(ElvarReference(43, 3, 16)));
  EXPECT_FALSE(bible.contains(ElvarReference(43, 3, 99)));
  EXPECT_EQ(formatErrorOf([&] { bible.verse(ElvarReference(43, 3, 99)); }),
            "Verse unavailable: 43:3:99");
  EXPECT_EQ(bible.chapter(43, 3).size(), 36u);
  // Comparing addresses proves that both lookups return the same stored verse, not copies. Index
  // 15 is verse 16.
  EXPECT_EQ(&bible.chapter(43, 3)[15], &bible.verse(ElvarReference(43, 3, 16)));
  EXPECT_EQ(formatErrorOf([&] { bible.chapter(0, 1); }), "Book unavailable");
  EXPECT_EQ(formatErrorOf([&] { bible.chapter(67, 1); }), "Book unavailable");
  EXPECT_EQ(formatErrorOf([&] { bible.chapter(27, 15); }), "Chapter unavailable");
  EXPECT_EQ(formatErrorOf([&] { bible.chapter(27, 0); }), "Chapter unavailable");
  EXPECT_EQ(bible.chapter(27, 14).front().reference(), ElvarReference(27, 14, 1));
}

TEST(ElvarReferenceKeys, ParseExactlyThreeDecimalNumbers) {
  EXPECT_EQ(ElvarReference(43, 3, 16).key(), "43:3:16");
  EXPECT_EQ(ElvarReference::fromKey("43:3:16"), ElvarReference(43, 3, 16));
  EXPECT_EQ(ElvarReference::fromKey("0:0:0"), ElvarReference(0, 0, 0));
  // Signs are accepted, but key() writes the number in plain form, so +2 comes back as 2 and the
  // text does not round-trip.
  EXPECT_EQ(ElvarReference::fromKey("-1:+2:3").key(), "-1:2:3");
  EXPECT_EQ(formatErrorOf([] { ElvarReference::fromKey("43:3"); }), "Invalid verse reference");
  EXPECT_EQ(formatErrorOf([] { ElvarReference::fromKey("43:3:16:1"); }), "Invalid verse reference");
  // A wrong number of parts has its own message, and a part that is no whole number in range must
  // fail with another. The empty key belongs here too, although it also has too few parts.
  for (const char* bad : {"43:x:16", "43::16", "43:3:16 ", "43:-:16", "43:3:99999999999999999999", ""}) {
    const std::string message = formatErrorOf([&] { ElvarReference::fromKey(bad); });
    EXPECT_NE(message, "") << bad;
    EXPECT_NE(message, "Invalid verse reference") << bad;
  }
  EXPECT_EQ(std::hash<ElvarReference>()(ElvarReference::fromKey("1:2:3")),
            std::hash<ElvarReference>()(ElvarReference(1, 2, 3)));
  EXPECT_NE(ElvarReference(1, 2, 3), ElvarReference(1, 3, 2));
}

// The texts' helpers bind ICU on their first call: each keeps Unicode's meaning, ill-formed
// UTF-8 included.
TEST(ElvarTextTest, LowerCaseTrimAndUtf16FollowUnicode) {
  struct Case {
    const char* what;
    std::string text, lowered, trimmed;
    std::size_t utf16Units;
  };
  for (const Case& c : {
           // A sigma at a word's end takes its own small form. U+1D538 needs two UTF-16 units, so
           // with b it makes 3. The stray byte C3 becomes one replacement character when
           // lower-cased, while trimming leaves the bytes as they were.
           Case{"empty", "", "", "", 0},
           Case{"accented Latin", "\u00C0\u00C9\u00CE", "\u00E0\u00E9\u00EE", "\u00C0\u00C9\u00CE", 3},
           Case{"Greek with a final sigma", "\u03A3\u0391\u03A3 \u039F\u0394\u039F\u03A3",
                "\u03C3\u03B1\u03C2 \u03BF\u03B4\u03BF\u03C2", "\u03A3\u0391\u03A3 \u039F\u0394\u039F\u03A3", 8},
           Case{"dotted capital I", "\u0130", "i\u0307", "\u0130", 1},
           Case{"outside the first plane", "\U0001D538b", "\U0001D538b", "\U0001D538b", 3},
           Case{"wide and no-break spaces and a byte-order mark", "\u3000 Word\u00A0\uFEFF", "\u3000 word\u00A0\uFEFF",
                "Word", 8},
           Case{"ill-formed UTF-8", "\xC3\x28 ", "\xEF\xBF\xBD( ", "\xC3\x28", 3},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(detail::lowerCase(c.text), c.lowered);
    EXPECT_EQ(std::string(detail::trimWhitespace(c.text)), c.trimmed);
    EXPECT_EQ(detail::utf16Of(c.text).size(), c.utf16Units);
  }
}

}  // namespace
}  // namespace diro::bible
