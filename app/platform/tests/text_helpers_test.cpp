/*
 * Pins down the text helpers: U.S. phone number clean-up, splitting and trimming, URI escaping,
 * lower-casing, and a bounded cache of compiled patterns. Most tests run tables of inputs,
 * including those that must be refused, and the refusals compare the exact message as well as the
 * error type. The cache is shared by the whole process, so its test empties it first and then
 * depends on the order in which patterns are used.
 */
#include <diro/platform/errors.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/text_helpers.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace diro::platform {
namespace {

TEST(UsNumbers, AreaCodesFollowTheTable) {
  // Punctuation and spaces are ignored, and a leading 1 is dropped when three digits follow it:
  // "1631" gives "631".
  const std::pair<const char*, const char*> accepted[] = {{"(631)", "631"}, {"1631", "631"}, {" 2 0 1 ", "201"}};
  for (const auto& [text, expected] : accepted) EXPECT_EQ(normalizeUsAreaCode(text), expected) << text;
  // "1131" fails even without its leading 1, because the remaining 131 starts with 1; "031" fails
  // for its leading 0, and "63" and "16310" for their length.
  for (const char* refused : {"1131", "63", "16310", "031", "", "abc"}) {
    try {
      normalizeUsAreaCode(refused);
      ADD_FAILURE() << refused;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Enter a three-digit U.S. area code (optional leading 1).");
    }
  }
}

TEST(UsNumbers, CallNumbersBecomeE164) {
  EXPECT_EQ(normalizeUsCallNumber("(631) 555-0142"), "+16315550142");
  EXPECT_EQ(normalizeUsCallNumber("1 631 555 0142"), "+16315550142");
  EXPECT_EQ(normalizeUsCallNumber("*86"), "*86");
  // Eleven digits pass only with a leading 1, so the number starting with 2 is refused. A star
  // code has to match exactly: the trailing space alone spoils "*86 ".
  for (const char* refused : {"555-0142", "2 631 555 0142", "*86 ", ""}) {
    try {
      normalizeUsCallNumber(refused);
      ADD_FAILURE() << refused;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Enter a valid 10-digit U.S. phone number.");
    }
  }
}

TEST(TextHelpers, SegmentsAndVideoNames) {
  EXPECT_EQ(diroFirstSegment("John 3:16#a note"), "John 3:16");
  EXPECT_EQ(diroFirstSegment("no note"), "no note");
  EXPECT_EQ(diroLastSegment("music/albums/song.ogg", "/"), "song.ogg");
  EXPECT_EQ(diroLastSegment("song.ogg", "/"), "song.ogg");
  EXPECT_EQ(diroLastSegment("a::b::c", "::"), "c");
  EXPECT_TRUE(diroCanRenderVideo("Holiday.MP4"));
  // A name without a dot is taken as the extension itself. With several dots the last part
  // decides, so "movie.mp4.part" is refused.
  EXPECT_TRUE(diroCanRenderVideo("mp4"));
  EXPECT_TRUE(diroCanRenderVideo("clip.3gp"));
  EXPECT_FALSE(diroCanRenderVideo("notes.txt"));
  EXPECT_FALSE(diroCanRenderVideo("movie.mp4.part"));
}

TEST(TextHelpers, UriComponentsEscapeAllButTheirKeptCharacters) {
  struct Case {
    std::string text;
    std::string component;
    // Differs from component in one row: the strict form also escapes ! * ' ( and ).
    std::string strict;
  };
  const Case cases[] = {
      {"", "", ""},
      {"Aa0-._~", "Aa0-._~", "Aa0-._~"},
      {"!*'()", "!*'()", "%21%2A%27%28%29"},
      {"a b&c=d/e?f#g+h%", "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25", "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25"},
      {"caf\xC3\xA9", "caf%C3%A9", "caf%C3%A9"},
      {std::string("a\0b", 3), "a%00b", "a%00b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(diroUriComponent(c.text), c.component);
    EXPECT_EQ(diroUriStrictComponent(c.text), c.strict);
  }
}

TEST(TextHelpers, TrimsSplitsAndBlanksAtSpaceAndTheMark) {
  // GLib's white space and the byte-order mark go; vertical tab, next line and a byte that is no
  // character (even 0xA0, the no-break space's code) stay. diroTrimmedText keeps the mark.
  struct Case {
    const char* name;
    std::string text;
    std::string trimmed;
    std::vector<std::string> pieces;
    std::string trimmedText;
  };
  // Literals are split after an escape wherever the next letter, such as "a" or "b", would be read
  // as another hex digit.
  const Case cases[] = {
      {"ascii", " \t\r\n a b \f", "a b", {"a", "b"}, "a b"},
      {"mark", "\xEF\xBB\xBF" "a\xEF\xBB\xBF" "b\xEF\xBB\xBF", "a\xEF\xBB\xBF" "b", {"a", "b"},
       "\xEF\xBB\xBF" "a\xEF\xBB\xBF" "b\xEF\xBB\xBF"},
      {"separators", "\xC2\xA0" "a\xE3\x80\x80" "b\xE2\x80\xA8", "a\xE3\x80\x80" "b", {"a", "b"},
       "a\xE3\x80\x80" "b"},
      {"vertical tab and next line", "\va\xC2\x85", "\va\xC2\x85", {"\va\xC2\x85"}, "\va\xC2\x85"},
      {"stray bytes", " \xA0 a \x80", "\xA0 a \x80", {"\xA0", "a", "\x80"}, "\xA0 a \x80"},
      {"blank", " \xEF\xBB\xBF\t", "", {}, "\xEF\xBB\xBF"},
      {"empty", "", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(diroTrimSpaceAndMark(c.text), c.trimmed);
    // Blank has to agree with trimming: a text is blank exactly when nothing is left of it, so a
    // lone mark counts as blank although diroTrimmedText keeps it.
    EXPECT_EQ(diroIsBlank(c.text), c.trimmed.empty());
    // Trimming works at the ends only, while splitting also cuts at a mark or wide space between
    // letters.
    EXPECT_EQ(diroSplitAtSpaceAndMark(c.text), c.pieces);
    EXPECT_EQ(diroTrimmedText(c.text), c.trimmedText);
  }
  // The last character is the Kelvin sign, U+212A, whose lower case is the plain ASCII "k", so the
  // result is shorter in bytes.
  EXPECT_EQ(diroLowerCased("\xC3\x89" "COLE \xE2\x84\xAA"), "\xC3\xA9" "cole k");
  EXPECT_EQ(diroLowerCased(""), "");
}

TEST(PatternCache, KeepsTheMostRecentlyUsedPatterns) {
  DiroPatternCache::clear();
  // Kept as a reference so that its address can show later that p0 was found again, not compiled
  // anew.
  const std::regex& first = diroPattern("p0");
  // Adds p1 to p191, which with p0 makes exactly 192 entries and no eviction yet.
  for (int i = 1; i < 192; ++i) diroPattern("p" + std::to_string(i));
  EXPECT_EQ(DiroPatternCache::size(), 192u);
  // Using p0 again makes p1 the least recently used, which the 193rd pattern evicts.
  EXPECT_EQ(&diroPattern("p0"), &first);
  diroPattern("p192");
  EXPECT_EQ(DiroPatternCache::size(), 192u);
  EXPECT_TRUE(DiroPatternCache::contains("p0", true, false));
  EXPECT_FALSE(DiroPatternCache::contains("p1", true, false));
  // Flags are part of the key.
  EXPECT_TRUE(std::regex_search("ABC", diroPattern("abc", false)));
  EXPECT_FALSE(std::regex_search("ABC", diroPattern("abc")));
  // The third argument lets ^ and $ match at line breaks; without it "b" on the second line would
  // not be found.
  EXPECT_TRUE(std::regex_search("a\nb", diroPattern("^b$", true, true)));
  EXPECT_THROW(diroPattern("(unclosed"), std::regex_error);
  // A pattern that fails to compile must leave no entry behind.
  EXPECT_FALSE(DiroPatternCache::contains("(unclosed", true, false));
}

}  // namespace
}  // namespace diro::platform
