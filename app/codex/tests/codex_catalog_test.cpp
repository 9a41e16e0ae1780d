// The catalogue's decisions without the toolkit: the words of the search field, the entries
// they keep (and the model-only collection), the search text of an entry with its keywords, and
// the phone page bar of the library's search.

#include <diro/codex/codex_catalog.h>

#include <gtest/gtest.h>

namespace diro::codex {
namespace {

using Words = std::vector<std::string>;

// Keys in `extra` are set after the id and title, so they add to the object or replace what it
// has.
DiroCodexEntry artifact(const std::string& id, const std::string& title, OrderedJson extra = OrderedJson::object()) {
  OrderedJson object{{"id", id}, {"title", title}};
  for (const auto& [key, value] : extra.items()) object[key] = value;
  return DiroCodexEntry::fromJson(object, kArtifactsCollection);
}

// Keeps the order of the entries, so comparing ids also checks that a filter does not reorder
// them.
std::vector<std::string> idsOf(const std::vector<DiroCodexEntry>& entries) {
  std::vector<std::string> ids;
  for (const DiroCodexEntry& entry : entries) ids.push_back(entry.id());
  return ids;
}

TEST(CodexCatalogWords, LowerCasedAndSplitAtEveryRunOfWhiteSpace) {
  struct Case {
    const char* field;
    Words words;
  };
  // The last row also shows that lower-casing reaches beyond ASCII, as É becomes é.
  const Case cases[] = {
      {"", {}},
      {"   \t\n ", {}},
      {"Grace", {"grace"}},
      {"  Holy   LAND\tmaps ", {"holy", "land", "maps"}},
      {"\u00C9GLISE\u00A0Saint", {"\u00E9glise", "saint"}},  // a no-break space splits too
  };
  for (const Case& c : cases) EXPECT_EQ(codexCatalogWords(c.field), c.words) << c.field;
}

TEST(CodexCatalogFilter, EveryWordMustOccurAndVisionaryKeepsOnlyModels) {
  const std::vector<DiroCodexEntry> entries = {
      DiroCodexEntry::fromJson({{"id", "r1"}, {"title", "The Holy Land"}, {"authors", {"Ann Scribe"}},
                                {"description", "Maps of pilgrim roads"}},
                               kRestoredCollection),
      DiroCodexEntry::fromJson({{"id", "r2"}, {"title", "Holy Days"}, {"description", "A calendar"}},
                               kRestoredCollection),
      DiroCodexEntry::fromJson({{"id", "r3"}, {"title", "Roads"}, {"keywords", {"land", "stone"}}},
                               kRestoredCollection),
  };
  // All rows share this vector together with the same entries, since it holds one search text per
  // entry that can be reused between calls. The artifacts further down therefore get a vector of
  // their own.
  std::vector<CodexCatalogSearchText> texts;
  struct Case {
    const char* field;
    Words ids;
  };
  // Each word of the field has to occur somewhere in the entry's search text, in any order and
  // also inside longer words. "scribe maps" finds r1 through its author and its description, while
  // "holy calendar x" fails on the x alone.
  const Case cases[] = {
      {"", {"r1", "r2", "r3"}},
      {"  HOLY    land  ", {"r1"}},
      {"holy", {"r1", "r2"}},
      {"scribe maps", {"r1"}},
      {"land", {"r1", "r3"}},       // a keyword counts
      {"[land", {"r3"}},            // as the keywords' plain text, "[land, stone]"
      {"oly ays", {"r2"}},          // parts of words
      {"holy calendar x", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(idsOf(codexCatalogFilter(entries, texts, c.field, 1)), c.ids) << c.field;

  const std::string models = "https://" + std::string("x") + "/";
  const std::vector<DiroCodexEntry> artifacts = {
      artifact("a1", "Lamp", {{"model", "artifacts/models/lamp.glb"}}),
      artifact("a2", "Coin"),
      artifact("a3", "Ship", {{"visionaryModel", "artifacts/models/ship.glb"}}),
  };
  std::vector<CodexCatalogSearchText> artifactTexts;
  EXPECT_EQ(idsOf(codexCatalogFilter(artifacts, artifactTexts, "", 2)), (Words{"a1", "a2", "a3"}));
  // Index 3 keeps only entries that have a model, and either of the two model keys is enough;
  // index 2 shows the same list in full.
  EXPECT_EQ(idsOf(codexCatalogFilter(artifacts, artifactTexts, "", 3)), (Words{"a1", "a3"}));
  // The word and the model are both required: "coin" matches a2, but a2 has no model.
  EXPECT_EQ(idsOf(codexCatalogFilter(artifacts, artifactTexts, "coin", 3)), Words{});
}

TEST(CodexCatalogSearchText, KeywordsInTheirPlainFormAndWorkedOutAgainOnlyWhenTheyChange) {
  struct Case {
    OrderedJson keywords;
    const char* tail;
  };
  // The text is title, authors, description and keywords joined by single spaces, so an entry
  // without keywords ends in a space. Lists and objects are written without quotes and in lower
  // case, at every depth.
  const Case cases[] = {
      {OrderedJson(), " "},
      {"Bronze Age", " bronze age"},
      {OrderedJson::array({"Iron", 3, true}), " [iron, 3, true]"},
      {OrderedJson::array({OrderedJson::array({"a"}), "b"}), " [[a], b]"},
      {OrderedJson{{"Era", "Roman"}}, " {era: roman}"},
  };
  for (const Case& c : cases) {
    OrderedJson object{{"id", "w"}, {"title", "Title"}, {"authors", {"One", "Two"}}, {"description", "About"}};
    // A null stands for an entry that lacks the key altogether.
    if (!c.keywords.is_null()) object["keywords"] = c.keywords;
    CodexCatalogSearchText text;
    EXPECT_EQ(text.of(DiroCodexEntry::fromJson(object)), std::string("title one two about") + c.tail) << c.keywords;
  }
  // One search text per entry: another entry with the same keywords reads as the first one did.
  CodexCatalogSearchText kept;
  // Only a change of keywords causes the text to be worked out again, so the renamed entry still
  // reads "first" until its keyword becomes "j". The three spaces come from the empty authors and
  // description between title and keywords.
  kept.of(DiroCodexEntry::fromJson({{"id", "a"}, {"title", "First"}, {"keywords", "k"}}));
  EXPECT_EQ(kept.of(DiroCodexEntry::fromJson({{"id", "a"}, {"title", "Renamed"}, {"keywords", "k"}})), "first   k");
  EXPECT_EQ(kept.of(DiroCodexEntry::fromJson({{"id", "a"}, {"title", "Renamed"}, {"keywords", "j"}})), "renamed   j");
}

TEST(CodexCatalogPageBar, FivePagesAtATimeWithinTheMatches) {
  struct Case {
    int pageIndex;
    std::int64_t total;
    bool loading;
    int start;
    std::vector<int> pages;
    bool previous, next;
  };
  // The bar shows blocks of five pages with twenty matches to a page. Page 6 lies in the block
  // that starts at 5 and covers matches up to 200, so a total of 205 leaves one more page and
  // enables next, while 200 does not. The block is cut at the last page: 45 matches give pages 0
  // to 2. Previous needs a start above 0.
  const Case cases[] = {
      {0, 45, false, 0, {0, 1, 2}, false, false},
      {6, 205, false, 5, {5, 6, 7, 8, 9}, true, true},   // 200 < 205
      {6, 200, false, 5, {5, 6, 7, 8, 9}, true, false},
      {10, 205, false, 10, {10}, true, false},
      {4, 300, false, 0, {0, 1, 2, 3, 4}, false, true},
      {5, 300, true, 5, {5, 6, 7, 8, 9}, false, false},  // nothing while loading
      {0, 0, false, 0, {}, false, false},
      {0, 1, false, 0, {0}, false, false},
  };
  for (const Case& c : cases) {
    const CodexCatalogPageBar bar = codexCatalogPageBar(c.pageIndex, c.total, c.loading);
    EXPECT_EQ(bar.start, c.start) << c.pageIndex << "/" << c.total;
    EXPECT_EQ(bar.pages, c.pages) << c.pageIndex << "/" << c.total;
    EXPECT_EQ(bar.previousEnabled, c.previous) << c.pageIndex << "/" << c.total;
    EXPECT_EQ(bar.nextEnabled, c.next) << c.pageIndex << "/" << c.total;
  }
}

TEST(CodexShelfFilter, TheSearchTextAsTypedInTitlesAndAuthorsOnly) {
  const std::vector<DiroCodexEntry> shelf = {
      DiroCodexEntry::fromJson({{"id", "b2"}, {"title", "Grace Abounding"}, {"authors", {"John Bunyan"}},
                                {"description", "A spiritual autobiography"}}),
      DiroCodexEntry::fromJson({{"id", "b1"}, {"title", "The Pilgrim's Progress"}, {"authors", {"John Bunyan", "Ed. Smith"}}},
                               kRestoredCollection),
  };
  struct Case {
    const char* search;
    Words ids;
  };
  // Unlike the catalogue's filter, the search is one unbroken piece of text, neither trimmed nor
  // split; only its case is ignored. It may run across the join between title and authors.
  const Case cases[] = {
      {"", {"b2", "b1"}},
      {"grace", {"b2"}},
      {"PILGRIM", {"b1"}},
      {" grace", {}},                 // a leading space is part of the text: no title starts after one
      {" abounding", {"b2"}},
      {"bunyan ed.", {"b1"}},         // the authors joined with " "
      {"abounding john", {"b2"}},     // title, " ", authors
      {"autobiography", {}},          // not the description
      {"john  bunyan", {}},           // not split: two spaces stay two
  };
  for (const Case& c : cases) EXPECT_EQ(idsOf(codexShelfFilter(shelf, c.search)), c.ids) << "[" << c.search << "]";
  // The first number is the size of the shelf and the second the number of matches, which tells an
  // empty shelf from a search that found nothing.
  EXPECT_EQ(codexShelfEmptyText(0, 0), "Add favorite books while reading to keep them here.");
  EXPECT_EQ(codexShelfEmptyText(2, 0), "No matching favorite books.");
  EXPECT_EQ(codexShelfEmptyText(2, 1), std::nullopt);
}

TEST(CodexCollections, FourByIndex) {
  EXPECT_STREQ(codexCollection(0).name, "Codex");
  EXPECT_STREQ(codexCollection(3).name, "Codex Visionary");
  EXPECT_STREQ(codexCollection(1).description, "Reader editions that preserve the original writing.");
  // Valid indexes run from 0 to 3; both neighbours must throw instead of being clamped.
  EXPECT_THROW(codexCollection(4), ArgumentError);
  EXPECT_THROW(codexCollection(-1), ArgumentError);
}

}  // namespace
}  // namespace diro::codex
