// Codex fusion evidence over a scripted library: the term checks, the round-robin choice of
// books, whole-word windows and the gaps each failure leaves on exactly its keywords.

#include <diro/coordinator/riduzoviv_codex_search.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

namespace diro::coordinator {
namespace {

using platform::OrderedJson;
using platform::runUntilComplete;
using testing::failureOf;

// Catalogue results per query, books per id; every request is logged.
struct ScriptedLibrary {
  std::map<std::string, std::vector<std::string>> results;  // query -> entry ids
  std::map<std::string, std::string> bookText;              // id -> one block of text
  std::set<std::string> unreadable;
  std::set<std::string> failingSearches;
  // Makes every page claim that another follows, to show that the search itself limits how many
  // pages it asks for.
  bool endlessPages = false;
  std::vector<std::string> reads;
  std::vector<std::string> searches;

  codex::DiroCodexLibrary library() {
    // One handler serves both functions and tells them apart by the end of the address; whatever
    // is not a search is handled as a read. It captures this, so the script has to outlive the
    // library.
    return codex::DiroCodexLibrary([this](std::string uri, std::optional<OrderedJson> body,
                                          std::size_t) -> platform::Task<OrderedJson> {
      const OrderedJson data = body ? body->at("data") : OrderedJson::object();
      OrderedJson reply = OrderedJson::object();
      if (uri.ends_with("codexSearch")) {
        const std::string query = data.at("query");
        const int offset = data.at("offset");
        // Logged before the scripted failure, so a search that fails still counts as a request.
        // Reads are logged the same way.
        searches.push_back(query + "@" + std::to_string(offset));
        if (failingSearches.count(query)) throw std::runtime_error("search down");
        OrderedJson page = OrderedJson::array();
        // Indexing creates an empty list for a query nobody scripted, which makes it a search
        // without results and not an error.
        const auto& ids = results[query];
        for (int i = offset; i < offset + 20 && i < static_cast<int>(ids.size()); ++i) {
          page.push_back({{"id", ids[i]}, {"title", "Book " + ids[i]}});
        }
        // Pages hold twenty entries. With 25 ids, offset 0 gives 20 < 25 and more to come, while
        // offset 20 gives 40 < 25 and ends the list.
        const bool more = endlessPages || offset + 20 < static_cast<int>(ids.size());
        // Once the scripted ids run out, a made-up entry keeps the page from being empty, so the
        // next offset still advances by one.
        if (endlessPages && page.empty()) page.push_back({{"id", query + std::to_string(offset)}, {"title", "More"}});
        reply["result"] = {{"results", page}, {"hasMore", more}};
      } else {
        const std::string id = data.at("id");
        reads.push_back(id);
        if (unreadable.count(id)) throw std::runtime_error("read failed");
        // The default text contains none of the keywords used in these tests, so an unscripted
        // book can be read without yielding a passage.
        OrderedJson block = {{"type", "paragraph"}, {"text", bookText.count(id) ? bookText[id] : "nothing here"}};
        reply["result"] = {{"id", id}, {"title", "Book " + id}, {"authors", {"A. Writer"}},
                           {"chapters", {{{"id", "one"}, {"title", "One"}, {"blocks", {block}}}}}};
      }
      co_return reply;
    });
  }
};

std::string request(std::vector<std::string> keywords) {
  return OrderedJson{{"question", "What helps?"}, {"keywords", keywords}}.dump();
}

// Takes the script by reference so the test can look at its logs afterwards. The account check
// does nothing here; the last test supplies one that fails.
OrderedJson collect(ScriptedLibrary& scripted, std::vector<std::string> keywords) {
  RiduzovivCodexSearch search(scripted.library(), [] {});
  return platform::parseOrderedJson(runUntilComplete(search.collect(request(std::move(keywords)))));
}

TEST(RiduzovivCodexSearch, RefusesTermsOutsideTheLimitsBeforeAnyRequest) {
  // In turn: one keyword too many, none, an empty one beside a good one, one of blanks, and one a
  // character too long.
  const std::vector<std::vector<std::string>> refused = {
      std::vector<std::string>(17, "grace"), {}, {"grace", ""}, {"   "}, {std::string(101, 'a')}};
  for (const auto& keywords : refused) {
    ScriptedLibrary scripted;
    RiduzovivCodexSearch search(scripted.library(), [] {});
    EXPECT_EQ(failureOf(search.collect(request(keywords))), "Invalid Codex search terms.")
        << keywords.size();
    EXPECT_TRUE(scripted.searches.empty());
  }
  ScriptedLibrary scripted;
  // Both limits at their edge: sixteen keywords of a hundred characters pass. Coverage keeps an
  // entry for each listed keyword, while the catalogue is asked only once.
  const OrderedJson accepted = collect(scripted, std::vector<std::string>(16, std::string(100, 'a')));
  EXPECT_EQ(accepted.at("coverage").size(), 16u);
  EXPECT_EQ(scripted.searches.size(), 1u) << "a keyword listed again is searched once";
}

TEST(RiduzovivCodexSearch, ReadsTheBestRanksOfEveryKeywordInTurn) {
  ScriptedLibrary scripted;
  for (int i = 0; i < 20; ++i) {
    scripted.results["hope"].push_back("h" + std::to_string(i));
    scripted.results["mercy"].push_back("m" + std::to_string(i));
  }
  const OrderedJson result = collect(scripted, {"hope", "mercy"});
  // Forty different books are candidates and 32 are read, sixteen for each keyword. The loop below
  // indexes up to reads[31], so a wrong size has to end the test here.
  ASSERT_EQ(scripted.reads.size(), 32u);
  for (int i = 0; i < 16; ++i) {
    // Ranks alternate, h0, m0, h1, m1 and so on, so a keyword listed first cannot use up the
    // budget. Four books remain unread on each side, which gives both keywords the gap checked
    // below.
    EXPECT_EQ(scripted.reads[2 * i], "h" + std::to_string(i));
    EXPECT_EQ(scripted.reads[2 * i + 1], "m" + std::to_string(i));
  }
  for (const auto& item : result.at("coverage")) {
    EXPECT_EQ(item.at("gaps"), OrderedJson({"Some candidate books were not inspected within this report read budget."}));
  }
  EXPECT_EQ(result.at("kind"), "codex_fusion_evidence");
  EXPECT_EQ(result.at("question"), "What helps?");
}

TEST(RiduzovivCodexSearch, CutsWindowsAroundWholeWordMatchesInAnyCase) {
  ScriptedLibrary scripted;
  scripted.results["grace"] = {"b1"};
  std::string text(5000, 'x');
  // Each replacement has the length of what it replaces, so the text stays at 5,000 characters.
  // The word itself starts one after the space, at 1, 1,001 and 2,001.
  for (int at : {0, 1000, 2000}) text.replace(at, 7, " Grace ");
  text.replace(4990, 7, " GRACE ");
  text.replace(3000, 10, " graceful ");
  scripted.bookText["b1"] = text;
  const OrderedJson result = collect(scripted, {"grace"});
  const OrderedJson& passages = result.at("passages");
  ASSERT_EQ(passages.size(), 3u);
  EXPECT_EQ(passages[0].at("characterStart"), 0);
  // A window reaches 900 characters before the word and 1,500 past its end, cut to the block. The
  // first word covers 1 to 6, so the window runs from 0 to 1,506; the last ends at 4,996 and would
  // reach 6,496 without the cut.
  EXPECT_EQ(passages[0].at("characterEnd"), 1 + 5 + 1500);
  EXPECT_EQ(passages[1].at("characterStart"), 2001 - 900) << "the match at 1,000 lies inside the first window";
  EXPECT_EQ(passages[2].at("characterEnd"), 5000) << "clamped to the block";
  EXPECT_EQ(passages[0].at("text"), text.substr(0, 1506));
  // The id joins book, chapter, block index, start and end, so the same window always gets the
  // same id.
  EXPECT_EQ(passages[0].at("id"), "b1/one/0/0/1506");
  EXPECT_EQ(passages[0].at("matchedTerm"), "grace");
  EXPECT_EQ(passages[0].at("source"), "Firebase codexSearch/codexRead");
  EXPECT_EQ(result.at("coverage")[0].at("selectedChunks"), 3);
}

TEST(RiduzovivCodexSearch, StopsAtTwelveExcerptsAndSaysMoreMayRemain) {
  ScriptedLibrary scripted;
  scripted.results["word"] = {"b1"};
  std::string text;
  // Each repetition is 2,506 characters long, more than the 1,500 a window reaches forward, so no
  // match falls inside the window before it. Fourteen matches would give fourteen passages, two
  // above the limit.
  for (int i = 0; i < 14; ++i) text += " word " + std::string(2500, 'x');
  scripted.bookText["b1"] = text;
  const OrderedJson result = collect(scripted, {"word", "word"});
  EXPECT_EQ(result.at("passages").size(), 12u) << "the second listing finds the same ids";
  for (const auto& item : result.at("coverage")) {
    // Both listings report the twelve shared passages, so the counts in coverage can add up to
    // more than the number of passages.
    EXPECT_EQ(item.at("selectedChunks"), 12);
    EXPECT_EQ(item.at("gaps").back(), "Additional matching passages may remain.");
  }
}

TEST(RiduzovivCodexSearch, TurnsFailuresIntoGapsOfTheKeywordsConcerned) {
  ScriptedLibrary scripted;
  scripted.results["hope"] = {"shared", "h1"};
  scripted.results["mercy"] = {"m1"};
  scripted.results["peace"] = {"shared"};
  // "shared" is a candidate for hope and for peace, so its one failed read has to appear under
  // both, while mercy keeps an empty list. The failed search for joy does not stop the other
  // three.
  scripted.unreadable = {"shared"};
  scripted.failingSearches = {"joy"};
  const OrderedJson result = collect(scripted, {"hope", "mercy", "peace", "joy"});
  const OrderedJson& coverage = result.at("coverage");
  EXPECT_EQ(coverage[0].at("gaps"), OrderedJson({"Could not read Book shared."}));
  EXPECT_EQ(coverage[1].at("gaps"), OrderedJson::array());
  EXPECT_EQ(coverage[2].at("gaps"), OrderedJson({"Could not read Book shared."}));
  EXPECT_EQ(coverage[3].at("gaps"), OrderedJson({"Catalog search did not finish."}));

  ScriptedLibrary endless;
  endless.endlessPages = true;
  endless.results["hope"] = {"a"};
  const OrderedJson paged = collect(endless, {"hope"});
  // Each page brings one entry, so the offset grows by one, and the search stops after three pages
  // although the service still promises more.
  EXPECT_EQ(endless.searches, (std::vector<std::string>{"hope@0", "hope@1", "hope@2"}));
  EXPECT_EQ(paged.at("coverage")[0].at("gaps")[0], "Additional search pages remain.");
}

TEST(RiduzovivCodexSearch, FailsWholeOnceTheAccountChanges) {
  ScriptedLibrary scripted;
  scripted.results["hope"] = {"h1", "h2"};
  int checks = 0;
  RiduzovivCodexSearch search(scripted.library(), [&] {
    // Two checks pass and the third throws, after h1 was read and before h2 is requested. Unlike a
    // failed search or read, this error must leave collect and not become a gap, or evidence would
    // be returned for a changed account.
    if (++checks > 2) throw StateError("Account changed.");
  });
  EXPECT_EQ(failureOf(search.collect(request({"hope"}))), "Account changed.");
  EXPECT_EQ(scripted.reads, std::vector<std::string>{"h1"});
}

}  // namespace
}  // namespace diro::coordinator
