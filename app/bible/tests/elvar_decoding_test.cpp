/*
 * Pins how the bundled text is decoded: the digest first, then the JSON and its types, then order
 * and repetition, and last the totals. The production entry, fromBytes, accepts just the shipped
 * bytes, so tests that change the text go through decodeSealed or decodeElvar with a digest
 * computed from the changed bytes. Without that new seal a change would stop at the digest and the
 * rule behind it would go untested.
 */
#include "elvar_fixture.h"

#include <diro/platform/crypto.h>

#include <gtest/gtest.h>

#include <functional>

namespace diro::bible {
namespace {

using platform::Json;
using testing::decodeSealed;
using testing::formatErrorOf;
using testing::shippedElvar;
using testing::shippedElvarBytes;
using testing::shippedElvarJson;

constexpr const char* kSealed = "The bundled Elvar does not match its sealed edition.";

TEST(ElvarDecoding, TheShippedEditionHasEveryBookChapterAndVerse) {
  const auto& bible = *shippedElvar();
  ASSERT_EQ(bible.books().size(), 66u);
  EXPECT_EQ(bible.chapterCount(), 1197);
  EXPECT_EQ(bible.verses().size(), 31434u);
  for (std::size_t i = 0; i < bible.books().size(); ++i) {
    // Position and number must agree, because lookups such as books()[number - 1] below depend on
    // it.
    EXPECT_EQ(bible.books()[i].bookNumber(), static_cast<std::int64_t>(i + 1));
  }
  const std::vector<std::pair<std::int64_t, std::string>> names = {
      {1, "Genesis"}, {2, "Exodus"}, {11, "1 Kings"}, {19, "Psalms"}, {22, "Song of Songs"},
      {27, "Daniel"}, {43, "John"}, {62, "1 John"}};
  for (const auto& [number, name] : names) EXPECT_EQ(bible.books()[number - 1].name(), name);
  EXPECT_EQ(bible.books()[26].chapterCount(), 14);
  EXPECT_EQ(bible.chapter(66, 22).size(), 21u);
  std::size_t longest = 0;
  for (const ElvarBook& book : bible.books()) {
    for (const ElvarChapter& chapter : book.chapters()) longest = std::max(longest, chapter.verses.size());
  }
  EXPECT_EQ(longest, 176u);
  // The verse index runs in Bible order.
  EXPECT_EQ(bible.verses().front()->reference(), ElvarReference(1, 1, 1));
  EXPECT_EQ(bible.verses().back()->reference(), ElvarReference(66, 22, 21));
  // Real verses stand at their references; the chapters that only the longer Esther and
  // Daniel have say that this text lacks them.
  EXPECT_EQ(bible.verse(ElvarReference(1, 1, 1)).text(), "In the beginning God created the heaven and the earth.");
  EXPECT_EQ(bible.verse(ElvarReference(43, 11, 35)).text(), "Jesus wept.");
  EXPECT_EQ(bible.verse(ElvarReference(66, 22, 21)).text(), "The grace of our Lord Jesus Christ be with you all. Amen.");
  EXPECT_EQ(bible.chapter(17, 10).size(), 3u);
  EXPECT_NE(bible.verse(ElvarReference(17, 11, 1)).text().find("additions to Esther"), std::string::npos);
  EXPECT_NE(bible.verse(ElvarReference(27, 14, 1)).text().find("Bel and the Dragon"), std::string::npos);
}

TEST(ElvarDecoding, OneChangedByteIsRefusedBeforeAnythingIsParsed) {
  std::string changed = shippedElvarBytes();
  // Flipping one bit leaves the length unchanged, so only the content can give the change away.
  changed[changed.size() / 2] ^= 0x01;
  EXPECT_EQ(formatErrorOf([&] { ElvarBible::fromBytes(changed); }), kSealed);
  // Bytes that are not even JSON get the same sentence: the digest is compared first.
  changed = shippedElvarBytes();
  changed[0] = 'x';
  EXPECT_EQ(formatErrorOf([&] { ElvarBible::fromBytes(changed); }), kSealed);
  // A trailing space would not matter to a JSON parser, but it changes the digest.
  EXPECT_EQ(formatErrorOf([&] { ElvarBible::fromBytes(shippedElvarBytes() + " "); }), kSealed);
  EXPECT_EQ(formatErrorOf([] { ElvarBible::fromBytes(""); }), kSealed);
  // A fixture sealed with its own digest is parsed, but not by the production entry.
  const std::string fixture = shippedElvarJson().dump();
  EXPECT_EQ(formatErrorOf([&] { ElvarBible::fromBytes(fixture); }), kSealed);
  // The expected digest is an argument here, which lets a re-serialised edition with different
  // bytes decode to the same 31434 verses.
  EXPECT_EQ(detail::decodeElvar(fixture, platform::sha256Hex(fixture))->verses().size(), 31434u);
}

struct BrokenEdition {
  const char* name;
  std::function<void(Json&)> breakIt;
  const char* message;
  bool onShippedEdition = false;
};

// Goes by position, not by the numbers stored in the JSON, so a case that renumbers a chapter does
// not affect where it is found. Arguments count from 1: book 2, chapter 3 is books[1],
// chapters[2].
Json& chapterOf(Json& elvar, int book, int chapter) {
  return elvar["books"][book - 1]["chapters"][chapter - 1];
}

// Two small books, three chapters each, three verses a chapter.
Json smallEdition() {
  Json books = Json::array();
  for (int book = 1; book <= 2; ++book) {
    Json chapters = Json::array();
    for (int chapter = 1; chapter <= 3; ++chapter) {
      Json verses = Json::array();
      for (int verse = 1; verse <= 3; ++verse) verses.push_back({{"verse", verse}, {"text", "Words."}});
      chapters.push_back({{"chapter", chapter}, {"verses", verses}});
    }
    books.push_back({{"book_number", book}, {"chapters", chapters}, {"book", "Book " + std::to_string(book)}});
  }
  return Json{{"books", books}};
}

// Order and repetition are checked on a small sealed edition (they fail before the totals are
// counted), the totals on the shipped one.
TEST(ElvarDecoding, EachBrokenRuleGivesItsSentence) {
  // The first case shows that the small edition breaks nothing but the totals, so any other
  // message comes from the change made. Renumbering the third chapter to 1 repeats the first, a
  // gap in the book numbers is refused like a swap, and a verse of wide spaces counts as empty.
  const std::vector<BrokenEdition> cases = {
      {"intact but small", [](Json&) {}, "Incomplete Elvar corpus"},
      {"repeated chapter", [](Json& e) { chapterOf(e, 2, 3)["chapter"] = 1; }, "Duplicate chapter"},
      {"blank verse", [](Json& e) { chapterOf(e, 2, 2)["verses"][1]["text"] = " \t\u3000 "; },
       "Empty or duplicate verse"},
      {"empty verse", [](Json& e) { chapterOf(e, 1, 1)["verses"][0]["text"] = ""; },
       "Empty or duplicate verse"},
      {"repeated verse", [](Json& e) { chapterOf(e, 2, 3)["verses"][2]["verse"] = 2; },
       "Empty or duplicate verse"},
      {"book out of order", [](Json& e) { std::swap(e["books"][0], e["books"][1]); },
       "Invalid book order"},
      {"second book numbered 3", [](Json& e) { e["books"][1]["book_number"] = 3; },
       "Invalid book order"},
      {"missing chapter", [](Json& e) { e["books"][26]["chapters"].erase(13); },
       "Incomplete Elvar corpus", true},
      {"extra empty chapter",
       [](Json& e) {
         // The empty chapter adds no verses, so the verse total stays 31434 and only the chapter
         // count, 1198 instead of 1197, reveals it.
         e["books"][0]["chapters"].push_back(Json{{"chapter", 51}, {"verses", Json::array()}});
       },
       "Incomplete Elvar corpus", true},
  };
  for (const BrokenEdition& broken : cases) {
    // Each case needs a fresh copy, since breakIt changes it in place.
    Json elvar = broken.onShippedEdition ? shippedElvarJson() : smallEdition();
    broken.breakIt(elvar);
    EXPECT_EQ(formatErrorOf([&] { decodeSealed(elvar); }), broken.message) << broken.name;
  }
}

TEST(ElvarDecoding, MistypedMembersAndBadJsonFailWithoutAModel) {
  // The digest is computed from the same broken bytes, so they get past the seal and reach the
  // parser. In the malformed text, C3 opens a two-byte character but 28 is no continuation byte.
  // Only the type FormatError is required, not its wording.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not JSON", "{\"books\": ["},
      {"malformed UTF-8", "{\"books\": [], \"x\": \"\xC3\x28\"}"},
      {"root not an object", "[]"},
      {"books not an array", R"({"books": {}})"},
      {"book number as text", R"({"books": [{"book_number": "1", "chapters": [], "book": "A"}]})"},
      {"verse text missing",
       R"({"books": [{"book_number": 1, "chapters": [{"chapter": 1, "verses": [{"verse": 1}]}], "book": "A"}]})"},
      {"book name missing", R"({"books": [{"book_number": 1, "chapters": []}]})"},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_THROW(detail::decodeElvar(bytes, platform::sha256Hex(bytes)), FormatError) << name;
  }
}

TEST(ElvarDecoding, VerseTextIsKeptExactlyAsGiven) {
  Json elvar = shippedElvarJson();
  // The spaces at both ends must survive: a blank verse is refused, but stored text is not
  // trimmed.
  chapterOf(elvar, 1, 1)["verses"][0]["text"] = "  In the beginning. ";
  // A member the decoder does not know is passed over rather than refused.
  elvar["extra"] = "ignored";
  const auto bible = decodeSealed(elvar);
  EXPECT_EQ(bible->verse(ElvarReference(1, 1, 1)).text(), "  In the beginning. ");
}

}  // namespace
}  // namespace diro::bible
