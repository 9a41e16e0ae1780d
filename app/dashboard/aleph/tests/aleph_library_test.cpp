/*
 * Tests how stored number fields are read and how both volumes are loaded, against a fake
 * Firestore backend. The fixture seeds typed documents, and library() builds a loader whose HTTP
 * client, base address and token come from the fixture. The tests then compare the loaded entries,
 * and also the list requests the backend recorded, which show the order of chapters and pages.
 * Failed loads are turned into their message by failureOfLoad().
 */
#include <diro/dashboard/aleph_library.h>

#include <diro/platform/errors.h>
#include <diro/testing/fake_firebase_backend.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace diro::dashboard {
namespace {

using platform::Json;
using platform::runUntilComplete;
using testing::FakeFirebaseBackend;
using testing::FakeFirestore;
using testing::ScriptedResponse;

TEST(AlephEntryTest, HeadingsAndIntegersReadAsStored) {
  EXPECT_EQ((DiroAlephEntry{DiroAlephVolume::aleph, 12, 3, "x"}).heading(), "ALEPH CHAPTER 3 \u00B7 VERSE 12");
  EXPECT_EQ((DiroAlephEntry{DiroAlephVolume::revelation, 77, 4, "x"}).heading(), "REVELATION 4 \u00B7 VERSE 77");
  struct Case {
    Json value;
    std::int64_t integer;
  };
  // The JSON type decides, not just the value: a doubleValue held as the integer 12 reads as 12,
  // while 12.0 reads as 0. Text must be a number to its end, so "12a" gives 0 and not 12. Since 0
  // also stands for "not readable", the result alone cannot tell it from a stored 0.
  for (const Case& c : std::vector<Case>{{{{"integerValue", "12"}}, 12},
                                         {{{"integerValue", 12}}, 12},
                                         {{{"doubleValue", 12}}, 12},
                                         {{{"doubleValue", 12.0}}, 0},
                                         {{{"doubleValue", 12.5}}, 0},
                                         {{{"integerValue", "-4"}}, -4},
                                         {{{"integerValue", "12a"}}, 0},
                                         {{{"stringValue", "12"}}, 0},
                                         {Json::object(), 0}}) {
    EXPECT_EQ(diroAlephInteger(c.value), c.integer) << c.value.dump();
  }
}

class AlephLibraryTest : public ::testing::Test {
 protected:
  AlephLibraryTest() { token_ = backend_.issueTokens("alice").idToken; }

  DiroAlephLibrary library() {
    // The callbacks capture the fixture, so signedOut_ and token_ are read when the load asks for
    // them, not when the library is made.
    return DiroAlephLibrary(
        [this] {
          if (signedOut_) throw FormatError(DiroAlephLibrary::kSignInFirst);
          return std::string("https://firestore.googleapis.com/v1/projects/demo-project/databases/(default)/documents");
        },
        [this]() -> platform::Task<std::string> { co_return token_; }, backend_.httpClientFactory());
  }
  // A reading with typed fields, named so that the database lists them in `index` order.
  void seed(const std::string& collection, int index, Json fields) {
    char name[16];
    // Zero padding makes the order of names match the order of numbers: v0002 comes before v0010,
    // whereas v10 would come before v2.
    std::snprintf(name, sizeof name, "v%04d", index);
    db().seedTyped(collection + "/" + name, fields);
  }
  static Json reading(const std::string& text, Json globalId, std::optional<Json> chapter = std::nullopt) {
    Json fields = {{"text", {{"stringValue", text}}}, {"global_id", globalId}};
    if (chapter) fields["chapter"] = *chapter;
    return fields;
  }
  // Returns an empty string when the load succeeds, so comparing with "" tells success from
  // failure. The temporary library lives to the end of the full expression, and so through the
  // whole load.
  std::string failureOfLoad() {
    try {
      runUntilComplete(library().load());
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }
  FakeFirestore& db() { return backend_.firestore(); }

  FakeFirebaseBackend backend_{{.functionsHost = "functions.example.test", .projectId = "demo-project"}};
  std::string token_;
  bool signedOut_ = false;
};

TEST_F(AlephLibraryTest, BothVolumesAreReadChapterByChapterAndPageByPage) {
  // With 100 readings to a page, 250 make pages of 100, 100 and 50.
  for (int i = 1; i <= 250; ++i) {
    seed("aleph_book/chapter_1/aleph_verses", i, reading("Verse " + std::to_string(i), {{"integerValue", std::to_string(i)}},
                                                       Json{{"integerValue", "1"}}));
  }
  // This reading has no chapter field, so its chapter 2 comes from the collection path. The
  // trailing newline must survive the load: trimming is not applied to the stored text.
  seed("aleph_book/chapter_2/aleph_verses", 1, reading("Second\n", {{"integerValue", "251"}}));
  // Revelation keeps its chapter in "revelation"; its chapter 1 decides nothing about chapter 2.
  Json seen = reading("Seen", {{"integerValue", "77"}});
  // The field wins over the path: the document lies under chapter_1, yet the entry is expected
  // with chapter 4.
  seen["revelation"] = {{"integerValue", "4"}};
  seed("revelation_book/chapter_1/reveal_verses", 1, seen);
  std::vector<DiroAlephEntry> entries = runUntilComplete(library().load());
  ASSERT_EQ(entries.size(), 252u);
  EXPECT_EQ(entries[0], (DiroAlephEntry{DiroAlephVolume::aleph, 1, 1, "Verse 1"}));
  EXPECT_EQ(entries[249].text, "Verse 250");
  EXPECT_EQ(entries[250], (DiroAlephEntry{DiroAlephVolume::aleph, 251, 2, "Second\n"})) << "the chapter of its collection";
  EXPECT_EQ(entries[251], (DiroAlephEntry{DiroAlephVolume::revelation, 77, 4, "Seen"}));

  // Chapter 1 in three pages, chapter 2 in one, the empty chapter 3; Revelation's 1 and 2.
  const auto lists = backend_.requests(FakeFirestore::kList);
  ASSERT_EQ(lists.size(), 7u);
  EXPECT_NE(lists[0].path.find("aleph_book/chapter_1/aleph_verses"), std::string::npos);
  EXPECT_EQ(lists[0].query, "pageSize=100");
  EXPECT_NE(lists[1].query.find("pageToken="), std::string::npos);
  EXPECT_NE(lists[2].query.find("pageToken="), std::string::npos);
  EXPECT_EQ(lists[3].query, "pageSize=100") << "a new collection starts without a token";
  EXPECT_EQ(lists[0].headers.get("Authorization"), "Bearer " + token_);
}

TEST_F(AlephLibraryTest, AnEmptyFirstChapterAddsNothingAndBadReadingsAreSkipped) {
  // The first four documents each break one rule: number zero, negative number, blank text, no
  // text at all. The fifth is kept, but its chapter 0 does not count, so the 1 of chapter_1 is
  // used.
  seed("revelation_book/chapter_1/reveal_verses", 1, reading("Zero", {{"integerValue", "0"}}));
  seed("revelation_book/chapter_1/reveal_verses", 2, reading("Negative", {{"integerValue", "-4"}}));
  seed("revelation_book/chapter_1/reveal_verses", 3, reading("   ", {{"integerValue", "5"}}));
  seed("revelation_book/chapter_1/reveal_verses", 4, Json{{"global_id", {{"integerValue", "6"}}}});
  seed("revelation_book/chapter_1/reveal_verses", 5, reading("Kept", {{"integerValue", "7"}}, Json{{"integerValue", "0"}}));
  std::vector<DiroAlephEntry> entries = runUntilComplete(library().load());
  EXPECT_EQ(entries, (std::vector<DiroAlephEntry>{{DiroAlephVolume::revelation, 7, 1, "Kept"}}));
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kList), 3u) << "empty aleph chapter 1, revelation 1 and 2";
}

TEST_F(AlephLibraryTest, FailuresEndTheLoadWithNothingPartial) {
  seed("aleph_book/chapter_1/aleph_verses", 1, reading("Kept", {{"integerValue", "1"}}));
  // Aleph's reading loads before Revelation is refused, yet the load throws instead of returning
  // that one reading.
  db().refusePath("revelation_book", 403);
  EXPECT_EQ(failureOfLoad(), "Library unavailable (HTTP 403)");

  // Both replies name the same next page. The second must end the load, as following the token
  // again would never finish.
  const Json repeated = {{"documents", Json::array({{{"name", "x"}, {"fields", reading("A", {{"integerValue", "1"}})}}})},
                         {"nextPageToken", "again"}};
  backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::json(repeated));
  backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::json(repeated));
  EXPECT_EQ(failureOfLoad(), "Library returned a repeated page.");

  backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::json(Json{{"documents", "none"}}));
  EXPECT_NE(failureOfLoad(), "");
  backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::text("\xFF{}", 200, "application/json"));
  EXPECT_NE(failureOfLoad(), "");

  // Earlier loads have already been recorded, so the check compares with the count taken here. The
  // address callback throws before a request can be made.
  const std::size_t before = backend_.requestCount(FakeFirestore::kList);
  signedOut_ = true;
  EXPECT_EQ(failureOfLoad(), "Sign in to read your library.");
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kList), before) << "no request signed out";
}

}  // namespace
}  // namespace diro::dashboard
