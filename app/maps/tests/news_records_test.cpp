/*
 * Feeds hand-built JSON to the edition parser and checks what it refuses, what it silently drops
 * and what remains visible at a given time. Parsed articles are then turned into books, where the
 * order of the blocks and the section positions matter. Most cases start from one valid story and
 * change a single thing, so a failure points to one rule. The last test covers the reading
 * client's owner scope.
 */
#include <diro/maps/news_book.h>
#include <diro/maps/news_reading_client.h>
#include <diro/maps/news_records.h>

#include <diro/platform/crypto.h>

#include <gtest/gtest.h>

namespace diro::maps {
namespace {

using namespace std::chrono;
using platform::Json;

// A story that passes all the rules. The link is derived from the id, so stories with different
// ids also have different links unless a test overwrites one.
Json story(const std::string& id) {
  return {{"contentMode", "summary"},
          {"paragraphs", Json::array({"A choir sang for the hospital."})},
          {"id", id},
          {"headline", "Choir visits hospital " + id},
          {"publisher", "Daily Light"},
          {"sourceUrl", "https://daily.example/" + id},
          {"collectedAt", "2025-03-02T04:00:00Z"},
          {"publishedAt", "2025-03-02T03:00:00Z"}};
}

Json edition(Json articles) {
  return {{"version", 1}, {"editionId", "e1"}, {"generatedAt", "2025-03-02T05:00:00Z"},
          {"articles", std::move(articles)}};
}

// Turns the parser's outcome into text, with an empty string for acceptance. Just FormatError is
// caught, so an exception of another kind escapes and fails the test instead of passing for a
// refusal.
std::string failureOf(const Json& value) {
  try {
    DiroNewsEdition::fromJson(value);
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

TEST(NewsEdition, EditionsAreRefusedWholeOnTheFirstBrokenRule) {
  // Replaces or adds one field of a valid story and wraps it in an edition, so the changed field
  // is the sole cause of the outcome.
  auto with = [](const char* key, Json value) {
    Json item = story("a");
    item[key] = std::move(value);
    return edition(Json::array({item}));
  };
  Json elevenStories = Json::array();
  for (int i = 0; i < 11; ++i) elevenStories.push_back(story("s" + std::to_string(i)));
  Json sharedLink = Json::array({story("a"), story("b")});
  // The ids stay different, so this can be caught only by comparing links.
  sharedLink[1]["sourceUrl"] = sharedLink[0]["sourceUrl"];
  Json licensed = story("a");
  licensed["contentMode"] = "licensed_full_text";

  struct Case {
    const char* name;
    Json value;
    const char* failure;  // "" when accepted
  };
  Json versionFloat = edition(Json::array({story("a")}));
  // As a number 1.0 equals 1, so a plain comparison would let it through. The parser also has to
  // look at the JSON type.
  versionFloat["version"] = 1.0;
  Json offsetDate = edition(Json::array({story("a")}));
  offsetDate["generatedAt"] = "2025-03-02T05:00:00+01:00";
  // Some accepted rows mark where a rule ends. Brackets with text between them are taken for a
  // tag, even in "3 < 4 and 5 > 2", while an empty pair passes. Port 443 may be written out, 8443
  // may not. An offset of +00:00 is UTC and passes, +01:00 does not. Three paragraphs of 11,000
  // characters, 33,000 in all, are accepted. A licensed story without permission evidence fails as
  // a bad URL, because that evidence has to be a link.
  const Case cases[] = {
      {"good", edition(Json::array({story("a")})), ""},
      {"version 1.0", versionFloat, "Invalid news edition"},
      {"no stories", edition(Json::array()), "Invalid news edition"},
      {"eleven stories", edition(elevenStories), "Invalid news edition"},
      {"shared id", edition(Json::array({story("a"), story("a")})), "Duplicate news item"},
      {"shared link", edition(sharedLink), "Duplicate news item"},
      {"item not an object", edition(Json::array({"a"})), "Invalid news item"},
      {"tag in a paragraph", with("paragraphs", Json::array({"Hello <b>world</b>"})), "Invalid news text"},
      {"form feed in a paragraph", with("paragraphs", Json::array({"Page\fbreak"})), "Invalid news text"},
      {"tab and new line", with("paragraphs", Json::array({"Tab\there\nand there"})), ""},
      {"lone angle bracket", with("paragraphs", Json::array({"3 < 4 and 5 > 2"})), "Invalid news text"},
      {"arrow only", with("paragraphs", Json::array({"go <> there"})), ""},
      {"http link", with("sourceUrl", "http://daily.example/a"), "Invalid news URL"},
      {"port 8443", with("sourceUrl", "https://daily.example:8443/a"), "Invalid news URL"},
      {"port 443 written", with("sourceUrl", "https://daily.example:443/a"), ""},
      {"user information", with("sourceUrl", "https://me@daily.example/a"), "Invalid news URL"},
      {"fragment", with("sourceUrl", "https://daily.example/a#top"), "Invalid news URL"},
      {"date with +01:00", offsetDate, "Invalid news date"},
      {"date with +00:00", with("publishedAt", "2025-03-02T03:00:00+00:00"), ""},
      {"null author", with("author", nullptr), "Invalid news text"},
      {"content mode", with("contentMode", "opinion"), "Invalid news content mode"},
      {"no paragraphs", with("paragraphs", Json::array()), "Invalid news paragraphs"},
      {"too long in all", with("paragraphs", Json::array({std::string(11000, 'a'), std::string(11000, 'b'),
                                                          std::string(11000, 'c')})), ""},
      {"licensed without permission", edition(Json::array({licensed})), "Invalid news URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(c.value), c.failure);
  }
  Json large = Json::array();
  // 26 paragraphs of 11,999 characters make 311,974, which exceeds the limit on the article as a
  // whole.
  for (int i = 0; i < 26; ++i) large.push_back(std::string(11999, 'x'));
  EXPECT_EQ(failureOf(with("paragraphs", large)), "News article is too large");
}

TEST(NewsEdition, ExcludedTopicsDropOnlyWholeWords) {
  Json bankrupt = story("a");
  bankrupt["headline"] = "Bankruptcy averted for town bakery";
  Json debtor = story("b");
  debtor["headline"] = "A former debtor now funds scholarships";
  Json assault = story("c");
  // The line break and space inside the phrase must not hide it: the words are matched across any
  // such gap.
  assault["paragraphs"] = Json::array({"No sexual\n assault was reported."});
  const DiroNewsEdition parsed = DiroNewsEdition::fromJson(edition(Json::array({bankrupt, debtor, assault})));
  // The stories about bankruptcy and assault go. The headline with "debtor" stays, since a longer
  // word that merely contains a shorter one is no match.
  ASSERT_EQ(parsed.articles.size(), 1u);
  EXPECT_EQ(parsed.articles[0].id, "b");
  // Valid yet empty once the topics are dropped.
  EXPECT_TRUE(DiroNewsEdition::fromJson(edition(Json::array({bankrupt}))).articles.empty());
}

TEST(NewsEdition, DatesAndTheVisibleWindow) {
  // The day is counted in a zone behind UTC: at 05:00 UTC it is still the day before, at 10:00 UTC
  // it no longer is.
  EXPECT_EQ(newsDate(platform::parseIsoDateTime("2025-03-02T05:00:00Z")), "2025-03-01");
  EXPECT_EQ(newsDate(platform::parseIsoDateTime("2025-03-02T10:00:00Z")), "2025-03-02");
  const DiroNewsEdition parsed = DiroNewsEdition::fromJson(edition(Json::array({story("a")})));
  const platform::UtcTime published = *parsed.articles[0].publishedAt;
  // Both ends of the window belong to it. A story is visible from its publication to exactly 72
  // hours later, and a microsecond outside either end hides it.
  EXPECT_EQ(parsed.visibleAt(published + hours(72)).articles.size(), 1u);
  EXPECT_TRUE(parsed.visibleAt(published + hours(72) + microseconds(1)).articles.empty());
  EXPECT_TRUE(parsed.visibleAt(published - microseconds(1)).articles.empty());
}

TEST(NewsBook, AStoryReadsAttributionFirst) {
  Json item = story("a");
  item["paragraphs"] = Json::array({"First.", "Second."});
  DiroNewsArticle article = DiroNewsArticle::fromJson(item);
  EXPECT_EQ(article.credit(), "Source: Daily Light");
  university::ZuvoBook book = toBook(article);
  EXPECT_EQ(book.readingId, "news_a");
  EXPECT_EQ(book.title, "Choir visits hospital a");
  // The published time is 03:00 UTC on 2 March, which newsDate counts as 1 March.
  const std::vector<university::ZuvoBookBlock> blocks = {
      {"Choir visits hospital a", true},
      {"Source: Daily Light", false},
      {"Original summary", false},
      {"Published 2025-03-01", false},
      {"Original article: https://daily.example/a", false},
      {"First.", false},
      {"Second.", false}};
  EXPECT_EQ(book.blocks, blocks);
  // The numbers are block indexes: 1 is the credit line after the title, and 5 is "First.", after
  // the title and four lines of attribution.
  EXPECT_EQ(book.sections, (std::vector<university::ZuvoBookSection>{
                               {"Source and attribution", 1}, {"Original summary", 5}}));
  article.publishedAt.reset();
  // Without a date the "Published" line disappears and the text moves up from 5 to 4, so the
  // section start must be computed rather than fixed.
  EXPECT_EQ(toBook(article).sections.at(1).block, 4);

  item["contentMode"] = "licensed_full_text";
  item["permissionEvidence"] = "https://daily.example/permission";
  // The spaces around the name have to be gone from the credit line.
  item["author"] = "  Ana Ruiz ";
  DiroNewsArticle licensed = DiroNewsArticle::fromJson(item);
  EXPECT_EQ(licensed.credit(), "Original reporting by Ana Ruiz \u2022 Daily Light");
  university::ZuvoBook licensedBook = toBook(licensed);
  EXPECT_EQ(licensedBook.blocks.at(2).text, "Licensed full article");
  EXPECT_EQ(licensedBook.blocks.at(5).text, "Republication permission: https://daily.example/permission");
  // The permission line takes index 5, which pushes the first paragraph to 6.
  EXPECT_EQ(licensedBook.sections.at(1), (university::ZuvoBookSection{"Licensed full article", 6}));
}

TEST(NewsReadingClient, TheOwnerScopeIsAShortDigestOfTheOwnerId) {
  std::string owner = "abc";
  // The callback reads the variable by reference, so the changed owner below must give a different
  // scope. A scope remembered from the first call would fail.
  DiroNewsReadingClient client([&owner] { return owner; });
  EXPECT_EQ(client.ownerScope(), "ba7816bf8f01cfea");
  owner = "";
  EXPECT_EQ(client.ownerScope(), "e3b0c44298fc1c14");
  client.close();
  EXPECT_EQ(client.openClientCount(), 0u);
}

}  // namespace
}  // namespace diro::maps
