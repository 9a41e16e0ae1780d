/*
 * Checks the title, ordering and address rules directly, then runs whole listings against a fake
 * backend on the main loop. The fixture supplies the backend, a token and a signed-out switch, and
 * the library reads the last two when a load begins, so a test can change them after creating the
 * library. Replies come either from seeded documents or from scripted responses, and counts of
 * list requests show when calls were shared, refused early or repeated.
 */
#include <diro/church/church_library.h>

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_firebase_backend.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace diro::church {
namespace {

using platform::Json;
using platform::runUntilComplete;
using testing::FakeFirebaseBackend;
using testing::FakeFirestore;
using testing::ScriptedResponse;

// Names the same project as the fake backend in the fixture, and the request path checked below
// includes it.
constexpr const char* kRoot = "https://firestore.googleapis.com/v1/projects/demo-project/databases/(default)/documents";

TEST(ChurchTitleTest, CommonMisspellingsAreRepairedAndOthersStayAsStored) {
  struct Case {
    const char* raw;
    const char* shown;
  };
  // The cases stand on both sides of the repair rule: "Sermin" has one wrong letter and "Sxrmxn"
  // two, "prayr" is a letter short and "Sermons" a letter long, and "Sermon" has no number. "Holy
  // Week" must keep even its outer spaces.
  const Case cases[] = {
      {"Sermin 12", "Sermon 12"},     {"SERMON12", "Sermon 12"},          {"sermon 012", "Sermon 12"},
      {"Stori 4", "Story 4"},         {"prayr 1", "prayr 1"},             {"Prayar 1", "Prayer 1"},
      {" sermon007  ", "Sermon 7"},   {"Sermons 3", "Sermons 3"},         {"Psalm 23", "Psalm 23"},
      {"Sxrmxn 1", "Sxrmxn 1"},       {"blessed  SACRAMENT", "Blessed Sacraments"},
      {"  Holy Week  ", "  Holy Week  "}, {"Sermon", "Sermon"},
  };
  for (const Case& c : cases) EXPECT_EQ(DiroChurchLibrary::displayTitle(c.raw), c.shown) << c.raw;
  // Twenty nines do not fit in 64 bits, so a title that would be repaired fails instead of showing
  // a wrong number.
  EXPECT_THROW(DiroChurchLibrary::displayTitle("Sermon 99999999999999999999"), FormatError);
  EXPECT_EQ(DiroChurchLibrary::displayTitle("Psalm 99999999999999999999"), "Psalm 99999999999999999999")
      << "only a repaired title reads its number";
}

TEST(ChurchTitleTest, TitlesSortInNaturalOrder) {
  struct Case {
    const char* left;
    const char* right;
    int order;
  };
  // "a01" and "a1" tie because both digit runs read as 1, and "10" follows "9" because runs of
  // digits compare by value.
  const Case cases[] = {
      {"Sermon 2", "Sermon 10", -1},
      {"Sermon 10", "Sermon 10 part 2", -1},
      {"a01", "a1", 0},
      {"SERMON 3", "sermon 3", 0},
      {"Apple", "banana", -1},
      {"Sermon 99999999999999999999", "Sermon 3", 1},  // too long for a number: compared as text
      {"10", "9", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiroChurchLibrary::compareTitleParts(c.left, c.right), c.order) << c.left << " / " << c.right;
    // Swapping the titles must flip the sign, since sorting needs an order that agrees with
    // itself.
    EXPECT_EQ(DiroChurchLibrary::compareTitleParts(c.right, c.left), -c.order) << c.right << " / " << c.left;
  }
}

TEST(ChurchTitleTest, OnlySecureAddressesWithoutUserInformationPlay) {
  struct Case {
    const char* address;
    bool plays;
  };
  const Case cases[] = {
      {"https://media.example.test/a.mp3", true}, {"http://media.example.test/a.mp3", false},
      {"https://user:pw@media.example.test/a.mp3", false}, {"https://user@media.example.test/a.mp3", false},
      {"HTTPS://media.example.test/a.mp3", true}, {"https:///a.mp3", false},
      {"not an address", false}, {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiroChurchLibrary::audioAddress(c.address).has_value(), c.plays) << c.address;
  }
}

class ChurchLibraryTest : public ::testing::Test {
 protected:
  ChurchLibraryTest() { token_ = backend_.issueTokens("alice").idToken; }

  // The token callback captures the fixture and reads its members at each call. That is how later
  // tests sign out or change the token on a library that already exists.
  DiroChurchLibrary library() {
    return DiroChurchLibrary(
        kRoot,
        [this]() -> platform::Task<std::string> {
          // Thrown inside a coroutine, so the library meets it while awaiting the token, before a
          // listing starts.
          if (signedOut_) throw FormatError("Firebase connection is not available yet.");
          co_return token_;
        },
        backend_.httpClientFactory());
  }
  // The audio is passed as a complete typed value, so a test can also supply one of the wrong
  // kind. An empty description leaves the field out altogether.
  static Json fields(const std::string& title, std::optional<Json> audio = std::nullopt, std::string description = "") {
    Json typed = {{"title", {{"stringValue", title}}}};
    if (!description.empty()) typed["description"] = {{"stringValue", description}};
    if (audio) typed["audioUrl"] = *audio;
    return typed;
  }
  static Json page(Json documents, std::optional<std::string> next = std::nullopt) {
    Json body = {{"documents", std::move(documents)}};
    // No value leaves the token out of the page, while an empty string writes an empty token; the
    // paging test needs both.
    if (next) body["nextPageToken"] = *next;
    return body;
  }
  static Json document(const std::string& name, Json typed) { return {{"name", name}, {"fields", std::move(typed)}}; }
  // Runs the task and returns the error's message, or an empty text when the task succeeds, so
  // comparing with "" tells failure from success.
  template <class T>
  std::string failureOfTask(platform::Task<T> task) {
    try {
      runUntilComplete(std::move(task));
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

TEST_F(ChurchLibraryTest, CollectionsAreListedPageByPageRepairedAndSorted) {
  // With 120 numbered documents and a page size of 100, the listing has to ask for a second page.
  for (int i = 1; i <= 120; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "c%03d", i);
    db().seedTyped(std::string("churchSections/sermons/items/") + name, fields("sermin " + std::to_string(i)));
  }
  // One title of spaces only and one document without a title: both must be left out without
  // failing the listing.
  db().seedTyped("churchSections/sermons/items/blank", fields("   "));
  db().seedTyped("churchSections/sermons/items/untitled", Json{{"description", {{"stringValue", "x"}}}});
  db().seedTyped("churchSections/sermons/items/psalm",
                 fields("Psalm 23", Json{{"stringValue", "https://media.example.test/p.mp3"}}, " Sung \n"));
  std::vector<DiroChurchRecord> records = runUntilComplete(library().categories(DiroChurchSection::sermons));
  ASSERT_EQ(records.size(), 121u) << "blank and untitled documents dropped";
  // "psalm" sorts before "sermon", so it comes first and Sermon n then stands at index n. The
  // spaces and line break around the description are kept.
  EXPECT_EQ(records[0], (DiroChurchRecord{"psalm", "Psalm 23", " Sung \n", "https://media.example.test/p.mp3"}));
  EXPECT_EQ(records[1].title, "Sermon 1");
  EXPECT_EQ(records[2].title, "Sermon 2");
  // As plain text "Sermon 10" would come straight after "Sermon 1", so index 10 shows that numbers
  // are compared by value.
  EXPECT_EQ(records[10].title, "Sermon 10");
  EXPECT_EQ(records[120], (DiroChurchRecord{"c120", "Sermon 120", "", std::nullopt}));

  const auto lists = backend_.requests(FakeFirestore::kList);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].path, "/v1/projects/demo-project/databases/(default)/documents/churchSections/sermons/items");
  EXPECT_EQ(lists[0].query, "pageSize=100");
  // Only the start is compared, because the token's value is the fake's own choice.
  EXPECT_EQ(lists[1].query.rfind("pageSize=100&pageToken=", 0), 0u) << lists[1].query;
  EXPECT_EQ(lists[0].headers.get("Authorization"), "Bearer " + token_);
}

TEST_F(ChurchLibraryTest, RecordingsKeepOnlyPlayableAudio) {
  // The category id has an underscore, a digit and a dash, all of which the id check must let
  // through.
  const std::string collection = "churchSections/stories/items/series_1-a/subitems/";
  db().seedTyped(collection + "a", fields("Stori 4", Json{{"stringValue", "https://media.example.test/4.mp3"}}));
  db().seedTyped(collection + "b", fields("Stori 5", Json{{"stringValue", "http://media.example.test/5.mp3"}}));
  db().seedTyped(collection + "c", fields("Stori 6", Json{{"stringValue", "https://u:p@media.example.test/6.mp3"}}));
  // Audio stored as a number counts as absent and does not fail the listing.
  db().seedTyped(collection + "d", fields("Stori 7", Json{{"integerValue", "7"}}));
  std::vector<DiroChurchRecord> records = runUntilComplete(library().items(DiroChurchSection::stories, "series_1-a"));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], (DiroChurchRecord{"a", "Story 4", "", "https://media.example.test/4.mp3"}));
  // Plain http, user information and the wrong kind each cost the record its audio but not its
  // place in the list.
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_FALSE(records[i].audioUrl) << records[i].title;
}

TEST_F(ChurchLibraryTest, PageTokensEndContinueOrRepeat) {
  // An empty token ends the listing.
  backend_.scriptNext(FakeFirestore::kList,
                      ScriptedResponse::json(page(Json::array({document("p/x/one", fields("One"))}), "")));
  EXPECT_EQ(runUntilComplete(library().categories(DiroChurchSection::sacraments)).size(), 1u);
  // A single request shows that the empty token was not followed.
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kList), 1u);

  // A page without documents continues to the next one.
  backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::json(Json{{"nextPageToken", "t1"}}));
  backend_.scriptNext(FakeFirestore::kList,
                      ScriptedResponse::json(page(Json::array({document("two", fields("Two"))}))));
  std::vector<DiroChurchRecord> records = runUntilComplete(library().categories(DiroChurchSection::sacraments));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, "two") << "a name without a slash is the id";
  // Index 2 is the third list request so far: one from the empty token, then the two made here.
  EXPECT_EQ(backend_.requests(FakeFirestore::kList)[2].query, "pageSize=100&pageToken=t1");

  // The same body is served twice, so the second page hands back the token that was just used;
  // without a check the listing would go round forever.
  const Json repeated = page(Json::array({document("a/b", fields("A"))}), "again");
  backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::json(repeated));
  backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::json(repeated));
  EXPECT_EQ(failureOfTask(library().categories(DiroChurchSection::sacraments)), "Church returned a repeated page.");
}

TEST_F(ChurchLibraryTest, FailuresReachTheCallerWithNothingPartial) {
  // Refusing the parent path must also refuse the items collection beneath it.
  db().refusePath("churchSections/sermons", 403);
  EXPECT_EQ(failureOfTask(library().categories(DiroChurchSection::sermons)), "Church unavailable (HTTP 403).");

  // Counted after the refused listing, so the comparison below covers only the bad ids and the
  // signed-out call.
  const std::size_t before = backend_.requestCount(FakeFirestore::kList);
  // Each id breaks the allowed character set or is empty, and has to fail before a token or a
  // request is needed.
  for (const char* id : {"", "a/b", "a b", "..", "série"}) {
    EXPECT_EQ(failureOfTask(library().items(DiroChurchSection::sermons, id)), "Invalid Church category.") << id;
  }
  signedOut_ = true;
  EXPECT_EQ(failureOfTask(library().categories(DiroChurchSection::stories)), "Firebase connection is not available yet.");
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kList), before) << "nothing sent";
  signedOut_ = false;

  // Each body breaks one rule: documents that are not a list, a page token that is not text, a
  // missing name, a numeric title, a title without its wrapper, a number too large, and a document
  // that is not an object.
  const Json malformed[] = {
      Json{{"documents", "none"}},
      Json{{"nextPageToken", 3}},
      page(Json::array({Json{{"fields", fields("No name")}}})),
      page(Json::array({document("x", Json{{"title", {{"stringValue", 4}}}})})),
      page(Json::array({document("x", Json{{"title", "bare"}})})),
      page(Json::array({document("x", fields("Sermon 99999999999999999999"))})),
      page(Json::array({"text"})),
  };
  for (const Json& body : malformed) {
    backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::json(body));
    EXPECT_NE(failureOfTask(library().categories(DiroChurchSection::stories)), "") << body.dump();
  }
  // The first body starts with a byte that is not valid UTF-8. The second is valid JSON but a list
  // where an object is needed.
  backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::text("\xFF{}", 200, "application/json"));
  EXPECT_NE(failureOfTask(library().categories(DiroChurchSection::stories)), "");
  backend_.scriptNext(FakeFirestore::kList, ScriptedResponse::text("[]", 200, "application/json"));
  EXPECT_NE(failureOfTask(library().categories(DiroChurchSection::stories)), "");

  // A failed listing leaves nothing in flight: the retry reads again and succeeds.
  db().seedTyped("churchSections/stories/items/a", fields("Story 1"));
  EXPECT_EQ(runUntilComplete(library().categories(DiroChurchSection::stories)).size(), 1u);
}

TEST_F(ChurchLibraryTest, SimultaneousCallersShareOneListingAndGetTheirOwnLists) {
  db().seedTyped("churchSections/sermons/items/a", fields("Sermon 1"));
  DiroChurchLibrary shared = library();
  std::optional<std::vector<DiroChurchRecord>> first;
  std::optional<std::vector<DiroChurchRecord>> second;
  // Writes through a reference, so both optionals must outlive the spawned tasks; the waits below
  // see to that.
  auto collect = [](platform::Task<std::vector<DiroChurchRecord>> task,
                    std::optional<std::vector<DiroChurchRecord>>& into) -> platform::Task<void> {
    into = co_await std::move(task);
  };
  // Holding the request keeps the first listing in flight while the second caller arrives.
  // Otherwise it might finish first, and nothing would be shared.
  backend_.holdNext(FakeFirestore::kList);
  platform::spawn(collect(shared.categories(DiroChurchSection::sermons), first));
  platform::spawn(collect(shared.categories(DiroChurchSection::sermons), second));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backend_.heldCount(FakeFirestore::kList) == 1; },
                                          std::chrono::seconds(10)));
  backend_.release(FakeFirestore::kList);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return first && second; }, std::chrono::seconds(10)));
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kList), 1u);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ(*first, *second);
  // Equal contents in different buffers: one caller can change its list without touching the
  // other's.
  EXPECT_NE(first->data(), second->data()) << "each caller its own list";

  // Once finished, the next call reads the database again.
  runUntilComplete(shared.categories(DiroChurchSection::sermons));
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kList), 2u);
  // Another token makes its own listing.
  first.reset();
  second.reset();
  // The listing under the old token is held open, so the call with the new token runs while the
  // first is still in flight.
  backend_.holdNext(FakeFirestore::kList);
  platform::spawn(collect(shared.categories(DiroChurchSection::sermons), first));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backend_.heldCount(FakeFirestore::kList) == 1; },
                                          std::chrono::seconds(10)));
  // The library asks for its token again at the next call, so the same collection now has another
  // key and cannot join the held listing.
  token_ = backend_.issueTokens("alice").idToken;
  runUntilComplete(shared.categories(DiroChurchSection::sermons));
  // One shared listing, one repeat after it finished, one held under the old token and one under
  // the new token make four.
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kList), 4u);
  backend_.release(FakeFirestore::kList);
  // The held task must finish before the test ends, since it still writes into first.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return first.has_value(); }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace diro::church
