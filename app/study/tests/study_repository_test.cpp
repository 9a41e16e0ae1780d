/*
 * Tests the study repository: loading it, searching the Bible text and lexicons, choosing resource
 * entries for a passage, and keeping a bounded set of modules. Most tests build a repository over
 * one small Bible whose verses are worded to give known counts, then compare ids or verse keys in
 * order. Asynchronous calls are driven to their end by runUntilComplete, which pumps the main loop
 * from the test. The load tests put counting or faulty sources behind a Loader, and one reads the
 * real packaged assets.
 */
#include "study_fixture.h"

#include <diro/files/ostrel_public_cache_native.h>
#include <diro/files/ostrel_study_asset_reader.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/study/study_repository.h>

#include <gtest/gtest.h>

namespace diro::study {
namespace {

using bible::ElvarReference;
using platform::Json;
using platform::runUntilComplete;
using testing::makeModule;
using testing::record;
using testing::tinyBible;

// The expected counts below depend on this wording. "the" stands in nine of the ten verses, all
// but Genesis 1:4, and "king" in the three from 1 Kings. Genesis 1:1 has a curly apostrophe and
// 1:2 a straight one, which the possessive tests tell apart. Changing a verse means recounting.
std::shared_ptr<const bible::ElvarBible> sampleBible() {
  return tinyBible({
      {1, "Genesis", {"In the beginning the Lord made the Lord\xE2\x80\x99s garden.", "The lord's house stood.",
                      "Lord God and the LORD of hosts.", "Seven 77 days."}},
      {11, "1 Kings", {"The king went up.", "The king said.", "The king came."}},
      {19, "Psalms", {"Praise the Lord."}},
      {22, "Song of Songs", {"The song of songs."}},
      {43, "John", {"For God so loved the world."}},
  });
}

std::shared_ptr<StudyRepository> repositoryOf(std::vector<StudyModule> modules = {}) {
  return std::make_shared<StudyRepository>(sampleBible(), std::move(modules));
}

// Keys read book:chapter:verse and keep the order of the result, so comparing them checks the
// order as well as the choice of verses.
std::vector<std::string> keysOf(const std::vector<bible::ElvarVerse>& verses) {
  std::vector<std::string> keys;
  for (const auto& verse : verses) keys.push_back(verse.reference().key());
  return keys;
}

std::vector<std::string> idsOf(const std::vector<StudyRecord>& records) {
  std::vector<std::string> ids;
  for (const auto& entry : records) ids.push_back(entry.id());
  return ids;
}

TEST(StudyRepositoryLoad, SharesOneLoadAndRetriesAfterAFailure) {
  StudyModule packaged = makeModule("greek-lexicon", StudyModuleType::lexicon, Json::array({record("G0025")}), "elvar",
                                    "assets/bible/study_greek-lexicon.json");
  const std::string catalog =
      Json{{"schema", kStudyCatalogSchema}, {"modules", Json::array({Json::parse(packaged.manifest().canonicalForm())})}}
          .dump();
  const std::string goodRecords = testing::recordsFile(Json::array({record("G0025")}));
  int bibleReads = 0, catalogReads = 0;
  std::string records = goodRecords + " ";  // the first load meets a damaged file
  // The sources capture by reference, so a later change to `records` alters what the same loader
  // reads, and the counters show how many reads each load costs.
  StudyRepository::Loader loader(StudyRepository::Sources{
      .bible = [&]() -> platform::Task<std::shared_ptr<const bible::ElvarBible>> {
        ++bibleReads;
        co_return sampleBible();
      },
      .readCatalog = [&](std::string) -> platform::Task<std::string> {
        ++catalogReads;
        co_return catalog;
      },
      .readAsset = [&](std::string) -> platform::Task<std::string> { co_return records; },
  });

  EXPECT_EQ(testing::failureOf([&] { runUntilComplete(loader.load()); }),
            "format: Resource integrity check failed.");
  EXPECT_EQ(catalogReads, 1);

  // The source is mended but the loader stays the same: it must not hold on to the failed load.
  records = goodRecords;
  std::shared_ptr<StudyRepository> first, second;
  // The coroutine reaches `loader` through the lambda object and writes through `slot`, so the
  // lambda and both pointers have to outlive the spawned tasks.
  auto loadInto = [&](std::shared_ptr<StudyRepository>& slot) -> platform::Task<void> {
    slot = co_await loader.load();
  };
  platform::spawn(loadInto(first));
  platform::spawn(loadInto(second));
  // An assertion that ends the test is needed, because `first` is dereferenced below.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return first && second; }, std::chrono::seconds(30)));
  EXPECT_EQ(first, second);
  // One read belongs to the failed load and one to the two calls together. Separate loads would
  // have made it 3. The Bible is read again too, so nothing from the failed attempt is reused.
  EXPECT_EQ(bibleReads, 2);
  EXPECT_EQ(catalogReads, 2);
  EXPECT_EQ(first->modules().size(), 1u);
  // A load after success returns the same repository without touching the catalogue again.
  EXPECT_EQ(runUntilComplete(loader.load()), first);
  EXPECT_EQ(catalogReads, 2);
}

TEST(StudyRepositoryLoad, RefusesAMalformedCatalogue) {
  // The four texts are an array in place of an object, a wrong schema, a missing module list and
  // JSON that breaks off. All give the same message, so a parser error must not come through as it
  // is.
  for (const std::string catalog : {std::string("[]"), std::string("{\"schema\":\"x\",\"modules\":[]}"),
                                    std::string("{\"schema\":\"tamblo.dizododav.catalog.v1\"}"), std::string("{")}) {
    StudyRepository::Loader loader(StudyRepository::Sources{
        .bible = []() -> platform::Task<std::shared_ptr<const bible::ElvarBible>> { co_return sampleBible(); },
        .readCatalog = [&](std::string) -> platform::Task<std::string> { co_return catalog; },
        .readAsset = [](std::string) -> platform::Task<std::string> { co_return ""; },
    });
    EXPECT_EQ(testing::failureOf([&] { runUntilComplete(loader.load()); }),
              "format: Divizivir library catalog is invalid.")
        << catalog;
  }
}

TEST(StudyRepositoryLoad, LoadsThePackagedModulesThroughTheAssetReader) {
  platform::AssetBundle::setRootForTesting(DIRO_STUDY_BUNDLE_ROOT);
  // The whole Elvar edition and four modules, verified and decoded: slow on a loaded machine.
  std::shared_ptr<StudyRepository> repository = runUntilComplete(StudyRepository::load(), std::chrono::seconds(60));
  std::vector<std::string> ids;
  for (const StudyModule& module : repository->modules()) ids.push_back(module.manifest().id());
  // The order is pinned along with the names.
  EXPECT_EQ(ids, (std::vector<std::string>{"hebrew-lexicon", "greek-lexicon", "topical-concordance", "topical-themes"}));
  EXPECT_EQ(repository->lexicon("g25", "greek-lexicon").size(), 1u);
  EXPECT_EQ(repository->lexicon("love", "greek-lexicon").size(), 2u);
  EXPECT_EQ(repository->bible().verses().size(), 31434u);

  // The reader knows only its four assets, and checks their bound and digest.
  const auto& reader = files::OstrelStudyAssetReader::shared();
  EXPECT_EQ(testing::failureOf([&] { runUntilComplete(reader.read("assets/bible/elvar_complete.json")); }),
            "format: Asset is outside the public SD cache scope.");
  // This reader has its own asset list and its own cache, so the shared reader's state plays no
  // part in the digest check.
  files::OstrelStudyAssetReader wrongDigest(
      files::OstrelPublicStudyAssets({{"assets/bible/study_greek-lexicon.json", 0, std::string(64, '0'), 13805}}),
      std::make_shared<files::OstrelNativePublicReadCache>());
  EXPECT_EQ(testing::failureOf([&] { runUntilComplete(wrongDigest.read("assets/bible/study_greek-lexicon.json")); }),
            "format: Bundled study resource integrity failed.");
  // The bundle root is static state, so it is set back before other tests in this process run.
  platform::AssetBundle::setRootForTesting({});
}

TEST(StudyRepositoryConcordance, MatchesExactWordsOnce) {
  auto repository = repositoryOf();
  StudyConcordance lord = runUntilComplete(repository->concordance("Lord"));
  StudyConcordance spaced = runUntilComplete(repository->concordance(" lord "));
  EXPECT_EQ(keysOf(lord.verses), keysOf(spaced.verses));
  EXPECT_EQ(lord.total, spaced.total);
  // Genesis 1:1 says it twice and counts once; the possessives are words of their own.
  EXPECT_EQ(keysOf(lord.verses), (std::vector<std::string>{"1:1:1", "1:1:3", "19:1:1"}));
  // The two apostrophes are not folded together: the straight one finds Genesis 1:2 and the curly
  // one Genesis 1:1, and neither possessive counts as "lord".
  EXPECT_EQ(runUntilComplete(repository->concordance("lord's")).total, 1);
  EXPECT_EQ(keysOf(runUntilComplete(repository->concordance("lord\xE2\x80\x99s")).verses),
            (std::vector<std::string>{"1:1:1"}));
  EXPECT_EQ(keysOf(runUntilComplete(repository->concordance("lord's")).verses), (std::vector<std::string>{"1:1:2"}));

  // Two words, digits and blank text are not single words to look up. "77" gives nothing although
  // Genesis 1:4 contains it.
  for (const std::string word : {"the lord", "77", "", "   "}) {
    EXPECT_EQ(runUntilComplete(repository->concordance(word)).total, 0) << word;
  }
  // A limit of 0 also makes the total 0, unlike a small positive limit.
  EXPECT_EQ(runUntilComplete(repository->concordance("the", 0)).total, 0);
  StudyConcordance limited = runUntilComplete(repository->concordance("the", 2));
  // The limit cuts the list of verses but not the total: nine verses match and two are returned.
  EXPECT_EQ(limited.total, 9);
  EXPECT_EQ(limited.verses.size(), 2u);
}

TEST(StudyRepositorySearch, BoundsTheQueryAndTheResult) {
  auto repository = repositoryOf();
  EXPECT_EQ(runUntilComplete(repository->search("king", 2)).size(), 2u);
  EXPECT_EQ(runUntilComplete(repository->search("king", 10)).size(), 3u);
  // The query's length is checked before it is trimmed. "king" and 497 spaces make 501 characters
  // and find nothing; with 496 spaces it is 500 and finds all three verses.
  EXPECT_TRUE(runUntilComplete(repository->search("king" + std::string(497, ' '), 10)).empty());
  EXPECT_EQ(runUntilComplete(repository->search("king" + std::string(496, ' '), 10)).size(), 3u);
  EXPECT_TRUE(runUntilComplete(repository->search("   ", 10)).empty());
}

// The ids are chosen to lie close together. G0025, G0025#2 and G0025G belong to number 25, while
// G0250 must stay out of a search for it. "love-feast" holds "love" only as part of a hyphenated
// word, and G123456 carries its own id as transliteration so that a word search can reach it.
StudyModule lexiconModule() {
  return makeModule("greek", StudyModuleType::lexicon,
                    Json::array({record("G0025", {{"original", "\xE1\xBC\x80\xCE\xB3\xCE\xB1\xCF\x80\xCE\xAC\xCF\x89"},
                                                  {"transliteration", "agapao"},
                                                  {"gloss", "to love"}}),
                                 record("G0025#2", {{"gloss", "cherish"}}), record("G0250", {{"gloss", "love-feast"}}),
                                 record("G0025G", {{"gloss", "variant"}}), record("G123456", {{"transliteration", "g123456"}}),
                                 record("H0430", {{"transliteration", "elohim"}})}));
}

TEST(StudyRepositoryLexicon, FindsStrongsNumbersAndWords) {
  auto repository = repositoryOf({lexiconModule()});
  auto ids = [&](std::string_view query, std::int64_t limit = 30) {
    std::vector<std::string> found;
    for (const StudyLexeme& lexeme : repository->lexicon(query, "greek", limit)) found.push_back(lexeme.record.id());
    return found;
  };
  // Letter case, outer spaces and leading zeros do not matter: g0025, "G25 " and g025 all lead to
  // G0025, and entries with a suffix follow in file order.
  const std::vector<std::string> g25 = {"G0025", "G0025#2", "G0025G"};
  EXPECT_EQ(ids("g0025"), g25);
  EXPECT_EQ(ids("G25 "), g25);
  EXPECT_EQ(ids("g025"), g25);
  EXPECT_EQ(ids("h430"), (std::vector<std::string>{"H0430"}));
  // Whole words are compared, so "to love" matches and "love-feast" does not.
  EXPECT_EQ(ids("love"), (std::vector<std::string>{"G0025"}));
  EXPECT_EQ(ids("AGAPAO"), (std::vector<std::string>{"G0025"}));
  // Six digits that do not start with 0 are no Strong's number: matched as a gloss word.
  EXPECT_EQ(ids("g123456"), (std::vector<std::string>{"G123456"}));
  EXPECT_EQ(ids("g25", 1), (std::vector<std::string>{"G0025"}));
  EXPECT_TRUE(ids("g25", 0).empty());
  // An unknown module id gives an empty result, not an exception.
  EXPECT_TRUE(repository->lexicon("g25", "hebrew").empty());
}

TEST(StudyRepositoryResources, FollowEachReferenceSystem) {
  // The same three records go into modules that differ in their reference system, so any
  // difference in the results comes from the numbering rules alone.
  const Json anchored = Json::array({record("c1", {{"reference", "43:1:1"}, {"text", "On John one."}}),
                                     record("c2", {{"reference", "43:3:16"}, {"text", "On John three sixteen."}}),
                                     record("c3", {{"reference", "11:2:3"}, {"text", "On Kings."}})});
  auto elvar = makeModule("elvar-notes", StudyModuleType::commentary, anchored, "elvar");
  auto selvith = makeModule("selvith-notes", StudyModuleType::commentary, anchored, "selvith");
  auto standard = makeModule("standard-notes", StudyModuleType::commentary, anchored, "standard");
  // No modules are given: resourceEntries takes the module as an argument, so it need not be
  // resident.
  auto repository = repositoryOf();
  const ElvarReference john316(43, 3, 16);

  EXPECT_EQ(idsOf(repository->resourceEntries(elvar, "", john316)), (std::vector<std::string>{"c2"}));
  // A reference typed as the query works without a current passage.
  EXPECT_EQ(idsOf(repository->resourceEntries(elvar, "John 1:1", std::nullopt)), (std::vector<std::string>{"c1"}));
  // The passage is not carried over to this numbering: c2 has the reference 43:3:16 and is still
  // not returned. A reference typed in the query is taken in the source's own numbering, so the
  // next check finds c3 at 11:2:3 and ignores John 3:16.
  EXPECT_TRUE(repository->resourceEntries(selvith, "grace", john316).empty());
  EXPECT_EQ(idsOf(repository->resourceEntries(selvith, "First Kings 2:3", john316)), (std::vector<std::string>{"c3"}));
  EXPECT_EQ(idsOf(repository->resourceEntries(standard, "", john316)), (std::vector<std::string>{"c2"}));
  // c1 has exactly this reference, yet "standard" yields nothing for it. John 3:16 passes, so a
  // matching number is not enough in this system; the notice below calls that anchor reviewed.
  EXPECT_TRUE(repository->resourceEntries(standard, "", ElvarReference(43, 1, 1)).empty());

  EXPECT_EQ(repository->resourceReferenceNotice(standard, "", john316),
            "Source numbering: John 3:16 (standard). This Elvar passage anchor has been reviewed.");
  EXPECT_EQ(repository->resourceReferenceNotice(standard, "", std::nullopt),
            "Source numbering: standard. Chapter and verse numbering may differ from Elvar.");
  // The reference in the query takes the place of the current passage in the notice too.
  EXPECT_EQ(repository->resourceReferenceNotice(selvith, "19:23:1", john316),
            "Source numbering: 19:23:1 (Selvith / Douay\xE2\x80\x93Rheims). Chapter and verse numbering, especially "
            "Psalms, may differ from Elvar.");
  EXPECT_EQ(repository->resourceReferenceNotice(makeModule("other", StudyModuleType::translation, anchored, "vulgate"),
                                                "", john316),
            "Source numbering is not aligned to Elvar: vulgate.");
  // Modules that share the Bible's own numbering need no notice.
  EXPECT_EQ(repository->resourceReferenceNotice(elvar, "", john316), std::nullopt);
}

TEST(StudyRepositoryResources, SearchesExactThenPartialMatches) {
  Json records = Json::array();
  // With 31 exact matches and one partial match after them, the cap of 30 is reached inside the
  // exact ones: grace-30 and "mercy" are both left out.
  for (int i = 0; i < 31; ++i) records.push_back(record("grace-" + std::to_string(i), {{"gloss", "Grace"}}));
  records.push_back(record("mercy", {{"text", "grace and mercy"}}));
  auto crowded = makeModule("crowded", StudyModuleType::dictionary, records);
  auto repository = repositoryOf();
  std::vector<std::string> found = idsOf(repository->resourceEntries(crowded, " GRACE ", std::nullopt));
  ASSERT_EQ(found.size(), 30u);
  EXPECT_EQ(found.back(), "grace-29");

  auto small = makeModule("small", StudyModuleType::dictionary,
                          Json::array({record("hope", {{"text", "Hope and grace."}}),
                                       record("favour", {{"aliases", Json::array({"Grace"})}}),
                                       record("greek", {{"original", "\xCF\x87\xCE\xAC\xCF\x81\xCE\xB9\xCF\x82"}})}));
  // "favour" comes later in the file but has the whole query as an alias, so it goes ahead of
  // "hope", which only contains the word in its text.
  EXPECT_EQ(idsOf(repository->resourceEntries(small, "grace", std::nullopt)),
            (std::vector<std::string>{"favour", "hope"}));
  // Finds nothing although the record's original text is identical to the query.
  EXPECT_TRUE(repository->resourceEntries(small, "\xCF\x87\xCE\xAC\xCF\x81\xCE\xB9\xCF\x82", std::nullopt).empty());
  EXPECT_TRUE(repository->resourceEntries(small, "316", std::nullopt).empty());
}

TEST(StudyRepositoryReferences, ReadsExplicitSourceReferences) {
  auto repository = repositoryOf();
  // Outer spaces and leading zeros are dropped. Chapter 2 is not in the sample Bible, so the
  // reference is read without checking that the verse exists.
  EXPECT_EQ(repository->explicitSourceReference(" 01:002:3 "), "1:2:3");
  // Books end at 66, and the case below shows that a chapter of 0 is refused.
  EXPECT_EQ(repository->explicitSourceReference("67:1:1"), std::nullopt);
  EXPECT_EQ(repository->explicitSourceReference("1:0:1"), std::nullopt);
  // Names are matched loosely: a spelled-out ordinal, runs of spaces, lower case, another title
  // for book 22 and the singular "Psalm" all lead to a book number.
  EXPECT_EQ(repository->explicitSourceReference("First Kings 2:3"), "11:2:3");
  EXPECT_EQ(repository->explicitSourceReference("1   kings 2:3"), "11:2:3");
  EXPECT_EQ(repository->explicitSourceReference("Song of Zarizud 1:1"), "22:1:1");
  EXPECT_EQ(repository->explicitSourceReference("Psalm 23:1"), "19:23:1");
  EXPECT_EQ(repository->explicitSourceReference("Nowhere 1:1"), std::nullopt);
}

TEST(StudyRepositoryModules, EvictsTheLeastRecentlyUsedDownload) {
  std::vector<StudyModule> packaged;
  for (const std::string id : {"p-one", "p-two", "p-three", "p-four"}) {
    packaged.push_back(makeModule(id, StudyModuleType::lexicon, Json::array({record("a")}), "elvar",
                                  "assets/bible/study_" + id + ".json"));
  }
  auto repository = repositoryOf(packaged);
  // Without an asset the module counts as a download, which may be evicted; `text` lets a test
  // tell two versions of one id apart.
  auto download = [](const std::string& id, const std::string& text = "first") {
    return makeModule(id, StudyModuleType::dictionary, Json::array({record("a", {{"text", text}})}));
  };
  repository->add(download("d-one"));
  repository->add(download("d-two"));
  // Six modules are now resident, the most there is room for. Selecting d-one makes d-two the
  // least recently used, so adding d-three removes d-two. The selection changes the order of
  // eviction but not the order of the list.
  ASSERT_TRUE(repository->selectModule("d-one"));
  EXPECT_FALSE(repository->selectModule("missing"));
  repository->add(download("d-three"));
  std::vector<std::string> ids;
  for (const StudyModule& module : repository->modules()) ids.push_back(module.manifest().id());
  EXPECT_EQ(ids, (std::vector<std::string>{"p-one", "p-two", "p-three", "p-four", "d-one", "d-three"}));

  // The same id replaces the resident module in place.
  repository->add(download("d-one", "second"));
  // Index 4 is the place just after the four packaged modules, where d-one already stood.
  ASSERT_EQ(repository->modules()[4].records()[0].text(), "second");
  EXPECT_EQ(repository->modules().size(), 6u);

  // Seven packaged modules cannot all stay resident.
  packaged.push_back(makeModule("p-five", StudyModuleType::lexicon, Json::array({record("a")}), "elvar",
                                "assets/bible/study_p-five.json"));
  packaged.push_back(makeModule("p-six", StudyModuleType::lexicon, Json::array({record("a")}), "elvar",
                                "assets/bible/study_p-six.json"));
  // Six packaged modules fill the limit exactly and are accepted. A seventh makes the constructor
  // throw, since packaged modules may not be evicted to make room.
  EXPECT_NO_THROW(repositoryOf(packaged));
  packaged.push_back(makeModule("p-seven", StudyModuleType::lexicon, Json::array({record("a")}), "elvar",
                                "assets/bible/study_p-seven.json"));
  EXPECT_EQ(testing::failureOf([&] { repositoryOf(packaged); }),
            "argument: Resident resource limit must retain bundled resources.");
}

TEST(StudyRepositorySegments, AlternateWordsAndTheRunsBetween) {
  // The curly apostrophe and the hyphen stay inside their words, while the opening quotation mark
  // and ", (" form runs of their own. This gives seven segments, with words at the odd indexes.
  auto segments = StudyRepository::segments("\xE2\x80\x9CLord\xE2\x80\x99s well-being, (Amen)!");
  std::vector<std::string> texts;
  std::string joined;
  for (const StudySegment& segment : segments) {
    texts.push_back(segment.text);
    joined += segment.text;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"\xE2\x80\x9C", "Lord\xE2\x80\x99s", " ", "well-being", ", (", "Amen",
                                             ")!"}));
  // The segments joined together must give back the input byte for byte, so that text shown from
  // them loses nothing.
  EXPECT_EQ(joined, "\xE2\x80\x9CLord\xE2\x80\x99s well-being, (Amen)!");
  EXPECT_TRUE(segments[1].isWord);
  EXPECT_FALSE(segments[0].isWord);
  EXPECT_EQ(StudyRepository::segments("").size(), 0u);
}

}  // namespace
}  // namespace diro::study
