/*
 * Checks how verses are searched, ranked and listed by a repository that takes its text from a
 * DiroBibleRepository, which reads the asset bundle. A test writes its own Bible with provide, and
 * loaded then runs the load, before which searching throws StateError. Later tests start a load
 * without finishing it and destroy the repository in between, to show that the answer no longer
 * reaches it.
 */
#include <diro/bible/verse_discovery.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/json.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::bible {
namespace {

using platform::OrderedJson;

// Keeps the order of the verses, so comparing the result checks ranking as well as content.
std::vector<std::string> references(const std::vector<RememberedVerse>& verses) {
  std::vector<std::string> out;
  for (const RememberedVerse& verse : verses) out.push_back(verse.reference());
  return out;
}

class VerseDiscoveryTest : public ::testing::Test {
 protected:
  // The bundle root is set for the whole process, so the destructor clears it again and no later
  // test looks into a directory that is gone.
  VerseDiscoveryTest() { platform::AssetBundle::setRootForTesting(bundle_.path()); }
  ~VerseDiscoveryTest() override { platform::AssetBundle::setRootForTesting({}); }

  // Every book has one plain verse; `change` adds the verses a test looks for.
  void provide(const std::function<void(OrderedJson&)>& change) {
    OrderedJson document = OrderedJson::object();
    for (const std::string& book : DiroBibleRepository::books()) document[book] = {{"1", {{"1", "A plain verse."}}}};
    // Runs after the plain verses are in place, so assigning a chapter replaces its plain verse,
    // while the other books keep theirs.
    change(document);
    std::filesystem::create_directories(bundle_.path() / "assets/bible");
    std::ofstream(bundle_.path() / "assets/bible/bibledoc.json", std::ios::trunc) << document.dump();
  }

  RememberThatVerseRepository& loaded() {
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // load the test goes on with a repository that is not loaded.
    EXPECT_EQ(testing::failureOf(repository_.load()), "");
    return repository_;
  }

  testing::TemporaryDirectory bundle_;
  DiroBibleRepository bible_;
  // Declared after bible_, which its constructor is given.
  RememberThatVerseRepository repository_{bible_};
};

TEST_F(VerseDiscoveryTest, SearchWordsMustAllAppearInReferenceOrText) {
  provide([](OrderedJson& d) {
    d["Genesis"]["1"] = {{"1", "Fear not, for love is near."}, {"2", "Do not fear; love is not far."}, {"3", "No love here."}};
    d["John"]["3"] = {{"16", "For God so loved the world."}, {"17", "Sent not to judge."}};
  });
  RememberThatVerseRepository& verses = loaded();
  // Case and punctuation do not matter, and a term may be part of a word: "love" finds "loved" in
  // John 3:16. The words may stand anywhere, so "fear not" also finds "Do not fear". "John 3:16"
  // is matched against the reference, and John 3:17 drops out for want of "16". A query that
  // leaves no word finds nothing, not everything.
  struct Case {
    const char* query;
    std::vector<std::string> found;
  } cases[] = {
      {"LOVE!!", {"Genesis 1:1", "Genesis 1:2", "Genesis 1:3", "John 3:16"}},
      {"Love ", {"Genesis 1:1", "Genesis 1:2", "Genesis 1:3", "John 3:16"}},
      {"fear not", {"Genesis 1:1", "Genesis 1:2"}},
      {"John 3:16", {"John 3:16"}},
      {"...!?", {}},
      {"", {}},
      {"caf\xC3\xA9 love", {}},  // é separates the words "caf" and "love"; no verse holds "caf"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(references(verses.search(c.query)), c.found);
  }
  EXPECT_EQ(searchTerms("caf\xC3\xA9 Love"), (std::vector<std::string>{"caf", "love"}));
  EXPECT_EQ(references(VerseDiscoveryCatalog::fromVerses(
                           {{"Genesis", 1, 1, "Fear not."}, {"Genesis", 1, 2, "Fear, not."}})
                           .forCategory(VerseDiscoveryCategory::powerful)),
            (std::vector<std::string>{"Genesis 1:1"}))
      << "a collection's \"fear not\" needs the words side by side";
}

TEST_F(VerseDiscoveryTest, CollectionsRankByTermsHeldThenCatalogueOrder) {
  // The other books keep "A plain verse.", which holds none of the terms, so the expected list
  // also shows that such verses are left out and not ranked last.
  provide([](OrderedJson& d) {
    d["Revelation"]["1"] = {{"1", "Love, hope and faith."}, {"2", "Love love love love love."}};
    d["Genesis"]["1"] = {{"1", "Hope."}, {"2", "Faith and love."}, {"3", "LOVE."}};
  });
  RememberThatVerseRepository& verses = loaded();
  EXPECT_EQ(references(verses.category(VerseDiscoveryCategory::popular)),
            (std::vector<std::string>{"Revelation 1:1", "Genesis 1:2", "Genesis 1:1", "Genesis 1:3", "Revelation 1:2"}))
      << "three terms, then two, then the ones holding one term in canonical order (repeats count once)";
}

TEST_F(VerseDiscoveryTest, CollectionsAndSearchesStopAtTheirLimits) {
  provide([](OrderedJson& d) {
    OrderedJson chapter = OrderedJson::object();
    // 300 equal matches exceed both limits, 100 for a collection and 250 for a search. The last
    // references below show that verses are ordered by number: sorted as text, 100 would come
    // before 2.
    for (int verse = 1; verse <= 300; ++verse) chapter[std::to_string(verse)] = "Grace and peace.";
    d["Exodus"]["2"] = chapter;
  });
  RememberThatVerseRepository& verses = loaded();
  std::vector<RememberedVerse> collection = verses.category(VerseDiscoveryCategory::graceful);
  ASSERT_EQ(collection.size(), 100u);
  EXPECT_EQ(collection.back().reference(), "Exodus 2:100");
  std::vector<RememberedVerse> found = verses.search("grace");
  ASSERT_EQ(found.size(), 250u);
  EXPECT_EQ(found.back().reference(), "Exodus 2:250");
}

TEST_F(VerseDiscoveryTest, ChaptersAndLoadingFollowTheBibleSource) {
  // A failed load can be repeated: the same repository loads below once provide has written a
  // text.
  EXPECT_NE(testing::failureOf(repository_.load()), "") << "no text in the bundle";
  EXPECT_FALSE(repository_.loaded());
  EXPECT_THROW(repository_.search("love"), StateError);
  // Chapters and verses are written in reverse, so the ascending lists below come from sorting and
  // not from the file's order.
  provide([](OrderedJson& d) { d["Psalm"] = {{"2", {{"2", "b"}, {"1", "a"}}}, {"1", {{"1", "c"}}}}; });
  RememberThatVerseRepository& verses = loaded();
  EXPECT_EQ(verses.chapters("Psalm"), (std::vector<int>{1, 2}));
  EXPECT_EQ(references(verses.verses("Psalm", 2)), (std::vector<std::string>{"Psalm 2:1", "Psalm 2:2"}));
  // A chapter the book does not have gives an empty list and no error.
  EXPECT_TRUE(verses.verses("Psalm", 3).empty());
  std::filesystem::remove(bundle_.path() / "assets/bible/bibledoc.json");
  EXPECT_EQ(testing::failureOf(verses.load()), "") << "a loaded list is not read again";
  EXPECT_EQ(verses.category(VerseDiscoveryCategory::popular).size(), 0u);
}

// The screen's own repository may go while the Bible it reads is still loading: when the read
// ends, the load stops without touching it, and the Bible keeps what it read.
TEST_F(VerseDiscoveryTest, ARepositoryDestroyedDuringItsLoadIsNotTouchedWhenTheReadEnds) {
  provide([](OrderedJson&) {});
  auto repository = std::make_unique<RememberThatVerseRepository>(bible_);
  // The task is started but not run to its end, which leaves it waiting for the Bible while the
  // repository is destroyed.
  auto loading = testing::startTask(repository->load());
  ASSERT_FALSE(loading.done()) << "the Bible is still being read";
  repository.reset();
  ASSERT_TRUE(loading.finish());
  EXPECT_NE(loading.failure(), "") << "the load of a repository that went ended quietly";
  EXPECT_TRUE(bible_.loaded());
}

// The verses are read on a worker once the Bible is there: the main loop goes on meanwhile, and
// a repository that goes before the worker answers is not touched by the answer.
TEST_F(VerseDiscoveryTest, TheVerseListIsReadOffTheMainLoopAndItsAnswerSkipsARepositoryThatWent) {
  provide([](OrderedJson& d) { d["John"]["3"] = {{"16", "For God so loved the world."}}; });
  // The Bible is loaded beforehand, so the wait seen below is for the verse list and not for the
  // Bible's own read.
  ASSERT_EQ(testing::failureOf(bible_.load()), "");
  auto repository = std::make_unique<RememberThatVerseRepository>(bible_);
  auto reading = testing::startTask(repository->load());
  ASSERT_FALSE(reading.done()) << "the verses are read on a worker, not in the step that asked";
  repository.reset();
  ASSERT_TRUE(reading.finish());
  EXPECT_NE(reading.failure(), "");

  // The fixture's repository shares the same Bible and still loads, so the abandoned read has
  // spoiled nothing for others.
  RememberThatVerseRepository& verses = loaded();
  EXPECT_EQ(references(verses.category(VerseDiscoveryCategory::popular)), (std::vector<std::string>{"John 3:16"}));
}

// A chapter the worker cannot decode fails the load with the decoder's sentence, and nothing is
// kept: the list is not half read.
TEST_F(VerseDiscoveryTest, AChapterThatCannotBeDecodedFailsTheLoadAndKeepsNothing) {
  // Genesis can be decoded and comes before the faulty Exodus, so there is a good part that the
  // failed load has to discard.
  provide([](OrderedJson& d) {
    d["Genesis"]["1"] = {{"1", "In the beginning."}};
    d["Exodus"]["2"] = {{"first", "A verse under a key that is no number."}};
  });
  EXPECT_EQ(testing::failureOf(repository_.load()), "Bible verse key is invalid: Exodus 2:first");
  EXPECT_FALSE(repository_.loaded());
  EXPECT_THROW(repository_.category(VerseDiscoveryCategory::popular), StateError);
}

}  // namespace
}  // namespace diro::bible
