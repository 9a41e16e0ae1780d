// The library client against the loopback public library over HTTPS: request shapes, the
// search page rules, redirects, byte caps while streaming, reply checks and safe asset URLs.

#include <diro/codex/codex_library.h>
#include <diro/codex/codex_settings.h>
#include <diro/testing/fake_public_library.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>

#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>

namespace diro::codex {
namespace {

using platform::Json;
using platform::runUntilComplete;
using testing::FakeFirebaseBackend;
using testing::FakePublicLibrary;
using testing::ScriptedResponse;

constexpr std::size_t kTwoMiB = 2 * 1024 * 1024;

std::string functionsHost() {
  std::string origin = DiroCodexSettings::functionsOrigin();
  origin = origin.substr(std::string("https://").size());
  return origin.substr(0, origin.find_first_of(":/"));
}

const std::string& host() { return DiroCodexSettings::libraryHost(); }

using diro::testing::failureOf;

Json entries(int count, const std::string& prefix = "w") {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back({{"id", prefix + std::to_string(i)}, {"title", "Work " + std::to_string(i)}});
  }
  return list;
}

// A JSON object of exactly `size` bytes: {"books":[],"pad":"xxx..."}.
std::string objectOfSize(std::size_t size) {
  // The fixed parts take 21 bytes, so `size` must be at least that; a smaller one would wrap
  // around in the unsigned subtraction.
  const std::string head = R"({"books":[],"pad":")";
  const std::string tail = R"("})";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// The order of the members matters: the fake library is built on the backend, and the client takes
// its HTTP factory from the same backend.
class CodexLibraryTest : public ::testing::Test {
 protected:
  FakeFirebaseBackend backend{FakePublicLibrary::hosts(host(), functionsHost())};
  FakePublicLibrary fake{backend, host()};
  DiroCodexLibrary library{DiroCodexLibrary::httpsFetcher({backend.httpClientFactory()})};

  // Sets the reply for the next search call only, so each search that needs a special reply has to
  // script it first.
  void scriptSearch(const Json& result) {
    backend.scriptNext("codexSearch", FakeFirebaseBackend::result(result));
  }
};

TEST_F(CodexLibraryTest, SearchSendsTheCallableEnvelopeAndABlankQuerySendsTheDefaultWord) {
  // The title contains the default word, so the work is found only if the blank query was replaced
  // by it.
  fake.addCodexWork({{"id", "w1"}, {"title", "On " + DiroCodexSettings::defaultQuery()}},
                    {{"id", "w1"}});
  DiroCodexSearchPage page = runUntilComplete(library.search("  \t "));
  ASSERT_EQ(page.results.size(), 1u);
  EXPECT_EQ(page.results[0].collection(), "codex");
  auto calls = backend.calls("codexSearch");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].raw.method, "POST");
  EXPECT_EQ(calls[0].raw.headers.get("accept"), "application/json");
  // Comparing the whole object also catches a key that should not be there.
  EXPECT_EQ(calls[0].data, (Json{{"query", DiroCodexSettings::defaultQuery()},
                                 {"limit", 20},
                                 {"offset", 0},
                                 {"groupEditions", true}}));
  // The public library is asked without credentials.
  EXPECT_FALSE(calls[0].raw.headers.contains("Authorization"));

  // The query is trimmed before it is sent, and the offset passes through unchanged.
  runUntilComplete(library.search("  grace  ", 40));
  EXPECT_EQ(backend.calls("codexSearch").at(1).data["query"], "grace");
  EXPECT_EQ(backend.calls("codexSearch").at(1).data["offset"], 40);
}

TEST_F(CodexLibraryTest, BadSearchArgumentsFailBeforeAnyRequest) {
  // Caught by hand because the test looks at the argument's name and value, not only at the error
  // text.
  try {
    runUntilComplete(library.search("x", -1));
    FAIL() << "a negative offset was accepted";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.name(), "offset");
    EXPECT_EQ(error.invalidValue(), "-1");
  }
  EXPECT_EQ(failureOf(library.search(std::string(501, 'q'))), "Search is too long.");
  // 500 UTF-16 units pass: 250 characters outside the basic plane.
  std::string astral;
  // Each of these characters is four bytes and two units, so 250 of them make 1000 bytes but
  // exactly 500 units. A limit counted in bytes would refuse them, and one counted in characters
  // would let the extra "x" through.
  for (int i = 0; i < 250; ++i) astral += "\U0001D11E";
  EXPECT_EQ(failureOf(library.search(astral + "x")), "Search is too long.");
  // Checked before the one permitted search below, to show that none of the refused ones reached
  // the server.
  EXPECT_EQ(backend.requestCount("codexSearch"), 0u);
  scriptSearch({{"results", Json::array()}});
  EXPECT_EQ(failureOf(library.search(astral)), "");
}

TEST_F(CodexLibraryTest, SearchPageRules) {
  struct Case {
    const char* name;
    Json result;
    std::int64_t offset;
    std::string failure;
    std::size_t count;
    std::int64_t totalMatches;
    bool hasMore;
    std::int64_t nextOffset;
  };
  // The next offset is the requested offset plus the number of results, so seven at forty give 47.
  // A total may arrive as text ("12" reads as 12), but a fraction or a missing total falls back to
  // what has been seen so far. hasMore counts only as a real JSON true, and never on an empty
  // page.
  const std::vector<Case> cases = {
      {"twenty pass", {{"results", entries(20)}, {"totalMatches", 90}, {"hasMore", true}}, 0, "", 20, 90, true, 20},
      {"twenty-one fail", {{"results", entries(21)}}, 0, "Search page exceeds limit.", 0, 0, false, 0},
      {"hasMore as text", {{"results", entries(3)}, {"hasMore", "true"}}, 0, "", 3, 3, false, 3},
      {"hasMore on an empty page", {{"results", Json::array()}, {"hasMore", true}}, 0, "", 0, 0, false, 0},
      {"totalMatches as text", {{"results", entries(2)}, {"totalMatches", "12"}}, 0, "", 2, 12, false, 2},
      {"totalMatches fraction", {{"results", entries(2)}, {"totalMatches", 12.5}}, 0, "", 2, 2, false, 2},
      {"totalMatches absent", {{"results", entries(4)}}, 0, "", 4, 4, false, 4},
      {"seven at forty", {{"results", entries(7)}, {"totalMatches", 47}}, 40, "", 7, 47, false, 47},
      {"results not a list", {{"results", "none"}}, 0, "Expected a JSON array.", 0, 0, false, 0},
      {"result element not an object", {{"results", Json::array({1})}}, 0, "Expected a JSON object.", 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row scripts its own reply. For the rows that fail, only the message is compared and
    // the number columns are unused.
    scriptSearch(c.result);
    try {
      DiroCodexSearchPage page = runUntilComplete(library.search("grace", c.offset));
      EXPECT_EQ(c.failure, "");
      EXPECT_EQ(page.results.size(), c.count);
      EXPECT_EQ(page.totalMatches, c.totalMatches);
      EXPECT_EQ(page.hasMore, c.hasMore);
      EXPECT_EQ(page.nextOffset, c.nextOffset);
    } catch (const std::exception& error) {
      EXPECT_EQ(error.what(), c.failure);
    }
  }
  // The search result must itself be an object that holds the list; a bare list in its place is
  // refused.
  backend.scriptNext("codexSearch", ScriptedResponse::json({{"result", Json::array()}}));
  EXPECT_EQ(failureOf(library.search("grace")), "Expected a JSON object.");
}

TEST_F(CodexLibraryTest, CataloguesAndBooksOfEveryCollection) {
  // The extra level of braces keeps a single book a list of one object; with one level fewer it
  // would become the object itself.
  fake.putJson("/restored/catalog.json",
               {{"books", {{{"id", "r1"}, {"title", "Restored"}, {"storagePath", "restored/books/r1.json"}}}}});
  fake.putJson("/artifacts/catalog.json",
               {{"artifacts",
                 {{{"id", "a1"}, {"json", "artifacts/works/a1.json"}, {"model", "artifacts/models/a1.glb"},
                   {"image", "artifacts/images/a1.png"}}}}});
  fake.putJson("/restored/books/r1.json", {{"id", "r1"}, {"title", "Restored"}, {"content", "Text"}});
  fake.putJson("/artifacts/works/a1.json", {{"id", "a1"}, {"title", "Artifact"}});
  fake.addCodexWork({{"id", "c1"}, {"title", "Codex"}}, {{"id", "c1"}, {"title", "From the corpus"}});

  auto restored = runUntilComplete(library.restored());
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0].collection(), "restored");
  auto artifacts = runUntilComplete(library.artifacts());
  ASSERT_EQ(artifacts.size(), 1u);
  // The catalogue gives a relative path, and the entry returns it as a full URL on the library's
  // host.
  EXPECT_EQ(artifacts[0].modelUri(), "https://" + host() + "/artifacts/models/a1.glb");
  EXPECT_EQ(fake.fileRequests().at(0).method, "GET");

  // A book with plain "content" and no chapters reads as a single chapter with the id "content".
  EXPECT_EQ(runUntilComplete(library.read(restored[0])).chapters().at(0).id(), "content");
  EXPECT_EQ(runUntilComplete(library.read(artifacts[0])).title(), "Artifact");
  // The entry holds nothing but its id, so the title can only come from the codexRead reply. Codex
  // works are read through that call, the other two collections through files.
  DiroCodexBook codex =
      runUntilComplete(library.read(DiroCodexEntry::fromJson({{"id", "c1"}}, "codex")));
  EXPECT_EQ(codex.title(), "From the corpus");
  EXPECT_EQ(backend.calls("codexRead").at(0).data, (Json{{"id", "c1"}}));

  // The full library URL with the explicit port reads the same file as the path.
  auto byUrl = DiroCodexEntry::fromJson(
      {{"id", "r1"}, {"storagePath", "https://" + host() + ":443/restored/books/r1.json"}}, "restored");
  EXPECT_EQ(runUntilComplete(library.read(byUrl)).title(), "Restored");
  EXPECT_EQ(fake.fileRequests().back().path, "/restored/books/r1.json");

  // A codex book must come wrapped in "result"; a restored book is the reply itself.
  backend.scriptNext("codexRead", ScriptedResponse::json({{"result", "text"}}));
  EXPECT_EQ(failureOf(library.read(DiroCodexEntry::fromJson({{"id", "c1"}}))), "Expected a JSON object.");

  // An empty id fails first, even with a valid storage path.
  const std::size_t asked = fake.fileRequests().size();
  auto nameless = DiroCodexEntry::fromJson({{"storagePath", "restored/books/r1.json"}}, "restored");
  EXPECT_EQ(failureOf(library.read(nameless)), "Book identity is missing or invalid.");
  EXPECT_EQ(failureOf(library.read(DiroCodexEntry::fromJson({{"id", std::string(501, 'i')}}))),
            "Book identity is missing or invalid.");
  EXPECT_EQ(fake.fileRequests().size(), asked);
}

TEST_F(CodexLibraryTest, AnUnsafeArtifactFailsTheWholeCatalogue) {
  // The first artifact is valid and the second climbs out of its folder with "..". The call must
  // fail as a whole and not return the valid part.
  fake.putJson("/artifacts/catalog.json",
               {{"artifacts", {{{"id", "a1"}}, {{"id", "a2"}, {"model", "artifacts/models/../x.glb"}}}}});
  EXPECT_EQ(failureOf(library.artifacts()), "Unsafe catalog asset path.");
  // With these braces "books" is an object and not a list.
  fake.putJson("/restored/catalog.json", {{"books", {{"id", "r1"}}}});
  EXPECT_EQ(failureOf(library.restored()), "Expected a JSON array.");
}

TEST_F(CodexLibraryTest, StatusesOtherThan200AreErrorsAndRedirectsAreNotFollowed) {
  ScriptedResponse moved = ScriptedResponse::text("", 301);
  moved.headers.set("Location", "https://" + host() + "/restored/elsewhere.json");
  fake.scriptNext("/restored/catalog.json", moved);
  // The target of the redirect exists and is a valid catalogue, so following it would succeed and
  // run into the FAIL below.
  fake.putJson("/restored/elsewhere.json", {{"books", Json::array()}});
  try {
    runUntilComplete(library.restored());
    FAIL() << "the redirect was followed";
  } catch (const DiroCodexHttpError& error) {
    EXPECT_EQ(std::string(error.what()), "Public library unavailable (HTTP 301).");
    EXPECT_EQ(error.status(), 301);
    // The error names the address that was asked for, not the one in the Location header.
    EXPECT_EQ(error.url(), "https://" + host() + "/restored/catalog.json");
  }
  // A single request confirms that the new location was never contacted.
  EXPECT_EQ(fake.fileRequests().size(), 1u);
  // No artifact catalogue was put in place, so the fake answers 404, which is reported in the same
  // way as the redirect.
  EXPECT_EQ(failureOf(library.artifacts()), "Public library unavailable (HTTP 404).");
}

TEST_F(CodexLibraryTest, BodiesAreCappedWhileTheyStream) {
  // Exactly the cap decodes.
  ScriptedResponse exact;
  // Split into two chunks, so the cap has to be applied to the running sum and not to a single
  // chunk.
  exact.chunks = {objectOfSize(kTwoMiB).substr(0, 1000), objectOfSize(kTwoMiB).substr(1000)};
  fake.scriptNext("/restored/catalog.json", exact);
  EXPECT_EQ(failureOf(library.restored()), "");

  // A body without a length fails when the chunk that crosses the cap arrives; the chunk after
  // it is never waited for.
  const std::string big = objectOfSize(kTwoMiB + 100);
  ScriptedResponse crossing;
  // The first chunk ends 50 bytes below the cap, the second brings the sum to 50 above it, and the
  // third holds the last 50 bytes.
  crossing.chunks = {big.substr(0, kTwoMiB - 50), big.substr(kTwoMiB - 50, 100),
                     big.substr(kTwoMiB + 50)};
  crossing.holdChunksUntil = "next-chunk";
  fake.scriptNext("/restored/catalog.json", crossing);
  auto reading = testing::startTask(library.restored());
  // Waits until the server is holding a chunk back, so the checks that follow do not depend on
  // timing; ten seconds is only the upper bound.
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [this] { return backend.server().heldCount("next-chunk") == 1; }, std::chrono::seconds(10)));
  // The condition is never true, so this simply runs the loop for 50 ms and gives the client time
  // to take in the first chunk. Being under the cap, that chunk must not end the read.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(reading.done());
  // Released only once: the read has to finish with the size error at the chunk that crosses the
  // cap.
  backend.server().release("next-chunk");
  ASSERT_TRUE(reading.finish());
  EXPECT_EQ(reading.failure(), "Public library response exceeds size limit.");

  // A declared length over the cap is refused before the body is read.
  fake.scriptNext("/restored/catalog.json", ScriptedResponse::text(objectOfSize(kTwoMiB + 1), 200,
                                                                   "application/json"));
  EXPECT_EQ(failureOf(library.restored()), "Public library response exceeds size limit.");
}

TEST_F(CodexLibraryTest, RepliesMustBeJsonObjects) {
  // Valid JSON, but a list at the top level where an object is required.
  fake.putJson("/restored/catalog.json", Json::array({1, 2}));
  EXPECT_EQ(failureOf(library.restored()), "Expected a JSON object.");
  fake.putFile("/artifacts/catalog.json", "{\"artifacts\": [", "application/json");
  // The text breaks off in the middle of the list. Only the fact of a failure is checked, not the
  // parser's wording.
  EXPECT_NE(failureOf(library.artifacts()), "");
  // The byte 0xFF cannot occur in UTF-8, while the JSON around it is well formed, so the failure
  // is about the encoding alone.
  fake.putFile("/artifacts/catalog.json", "{\"a\": \"\xff\"}", "application/json");
  EXPECT_EQ(failureOf(library.artifacts()), "The public library reply is not valid UTF-8.");
}

TEST_F(CodexLibraryTest, TheBuiltInFetcherReachesOnlyTheLibrary) {
  // The fetcher is called directly here, so its own check of the origin is tested without the path
  // rules that apply to catalogue entries.
  auto fetch = DiroCodexLibrary::httpsFetcher({backend.httpClientFactory()});
  std::vector<std::string> refused = {"http://" + host() + "/restored/catalog.json",
                                      "https://user@" + host() + "/restored/catalog.json",
                                      std::string("https://elsewhere.example/restored/catalog.json")};
  // Adds hosts that resemble the library's, which a comparison by prefix or suffix could take for
  // the real one.
  for (const std::string& lookAlike : diro::testing::lookAlikeHosts(host())) {
    refused.push_back("https://" + lookAlike + "/restored/catalog.json");
  }
  for (const std::string& uri : refused) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(failureOf(fetch(uri, std::nullopt, 100)), "Unsupported public library origin.");
  }
  // Two of the addresses name the real host, so an empty request list shows that they were refused
  // before anything was sent.
  EXPECT_TRUE(fake.fileRequests().empty());
}

TEST(CodexAssetUri, SafeLibraryUrls) {
  const std::string library = "https://" + DiroCodexSettings::libraryHost();
  struct Case {
    std::string value;
    std::string expected;
  };
  // The second column holds either the resulting URL or the error text. An explicit port 443 is
  // accepted and dropped from the result, while any other port is refused. Values with a query, a
  // fragment or the wrong scheme, user or host fail as a URL; the others fail as a path.
  std::vector<Case> cases = {
      {"restored/books/a.json", library + "/restored/books/a.json"},
      {library + ":443/restored/books/a.json", library + "/restored/books/a.json"},
      {library + "/restored/books/a.json", library + "/restored/books/a.json"},
      {"restored/books/../a.json", "Unsafe catalog asset path."},
      {"restored/books//a.json", "Unsafe catalog asset path."},
      {"restored/books/a.json5", "Unsafe catalog asset path."},
      {"/restored/books/a.json", "Unsafe catalog asset path."},
      {"restored/books/\u00e4.json", "Unsafe catalog asset path."},
      {"restored/books/a b.json", "Unsafe catalog asset path."},
      {"artifacts/works/a.json", "Unsafe catalog asset path."},
      {"restored/books/a.json?x=1", "Unsafe catalog asset URL."},
      {"restored/books/a.json#top", "Unsafe catalog asset URL."},
      {"http://" + DiroCodexSettings::libraryHost() + "/restored/books/a.json", "Unsafe catalog asset URL."},
      {"//" + DiroCodexSettings::libraryHost() + "/restored/books/a.json", "Unsafe catalog asset URL."},
      {"https://elsewhere.example/restored/books/a.json", "Unsafe catalog asset URL."},
      {library + ":8443/restored/books/a.json", "Unsafe catalog asset URL."},
      {"https://user@" + DiroCodexSettings::libraryHost() + "/restored/books/a.json", "Unsafe catalog asset URL."},
  };
  for (const std::string& lookAlike : diro::testing::lookAlikeHosts(DiroCodexSettings::libraryHost())) {
    cases.push_back({"https://" + lookAlike + "/restored/books/a.json", "Unsafe catalog asset URL."});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    try {
      // The last two arguments are the required ending and the required folder: "a.json5" fails on
      // the first, "artifacts/works/a.json" on the second. If a bad value were accepted, the
      // returned URL would differ from the expected error text, so the row would still fail.
      EXPECT_EQ(DiroCodexLibrary::assetUri(c.value, ".json", "restored/books/"), c.expected);
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), c.expected);
    }
  }
}

}  // namespace
}  // namespace diro::codex
