#include <diro/bible/bible_repository.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/json.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro_engine/errors.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::bible {
namespace {

// A whole text of the 66 books, one verse each, with `change` applied to the document.
std::string textWith(const std::function<void(platform::OrderedJson&)>& change = {}) {
  platform::OrderedJson document = platform::OrderedJson::object();
  for (const std::string& book : DiroBibleRepository::books()) document[book] = {{"1", {{"1", book + " begins."}}}};
  if (change) change(document);
  return document.dump();
}

class BibleRepositoryTest : public ::testing::Test {
 protected:
  BibleRepositoryTest() { platform::AssetBundle::setRootForTesting(bundle_.path()); }
  ~BibleRepositoryTest() override { platform::AssetBundle::setRootForTesting({}); }

  void provide(const std::string& text) {
    std::filesystem::create_directories(bundle_.path() / "assets/bible");
    std::ofstream(bundle_.path() / "assets/bible/bibledoc.json", std::ios::binary | std::ios::trunc) << text;
  }

  testing::TemporaryDirectory bundle_;
};

TEST_F(BibleRepositoryTest, ChaptersAndVersesComeBackInNumberOrder) {
  provide(textWith([](platform::OrderedJson& d) {
    d["Genesis"] = {{"10", {{"1", "ten"}}}, {"2", {{"1", "two"}}}, {"1", {{"10", "tenth"}, {"9", "ninth"}, {"2", nullptr}}}};
  }));
  DiroBibleRepository repository;
  ASSERT_EQ(testing::failureOf(repository.load()), "");
  EXPECT_EQ(repository.chapters("Genesis"), (std::vector<int>{1, 2, 10}));
  EXPECT_EQ(repository.verses("Genesis", 1),
            (std::vector<DiroBibleVerse>{{2, ""}, {9, "ninth"}, {10, "tenth"}}));
  for (int chapter : {2, 10, 1, 2}) {  // read again from the decoded chapters and past them
    SCOPED_TRACE(chapter);
    EXPECT_FALSE(repository.verses("Genesis", chapter).empty());
  }
  EXPECT_EQ(repository.verses("Genesis", 1).front(), (DiroBibleVerse{2, ""}));
  EXPECT_TRUE(repository.verses("Genesis", 999).empty());
  EXPECT_TRUE(repository.verses("Psalms", 1).empty());
  EXPECT_THROW(repository.chapters("Psalms"), FormatError);
  try {
    repository.chapters("Psalms");
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Bible book is unavailable: Psalms");
  }
}

TEST_F(BibleRepositoryTest, ReadingBeforeALoadIsRefused) {
  DiroBibleRepository repository;
  for (auto read : {+[](DiroBibleRepository& r) { r.chapters("Genesis"); },
                    +[](DiroBibleRepository& r) { r.verses("Genesis", 1); }}) {
    try {
      read(repository);
      ADD_FAILURE() << "read before a load";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "Load the Bible repository before reading it.");
    }
  }
}

TEST_F(BibleRepositoryTest, ATextThatIsNotTheWholeCanonIsRefused) {
  struct Case {
    const char* name;
    std::string text, failure;
  } cases[] = {
      {"one book misspelled",
       textWith([](platform::OrderedJson& d) {
         d.erase("Psalm");
         d["Psalms"] = {{"1", {{"1", "x"}}}};
       }),
       "Bible integrity check failed: 66 keys, 1 canonical books missing."},
      {"a book beyond the canon", textWith([](platform::OrderedJson& d) { d["Psalms"] = {{"1", {{"1", "x"}}}}; }),
       "Bible integrity check failed: 67 keys, 0 canonical books missing."},
      {"only Genesis", R"({"Genesis": {"1": {"1": "x"}}})",
       "Bible integrity check failed: 1 keys, 65 canonical books missing."},
      {"a chapter key of zero", textWith([](platform::OrderedJson& d) { d["Genesis"]["0"] = {{"1", "x"}}; }),
       "Bible chapter key is invalid: Genesis/0"},
      {"a chapter key of 1a", textWith([](platform::OrderedJson& d) { d["Genesis"]["1a"] = {{"1", "x"}}; }),
       "Bible chapter key is invalid: Genesis/1a"},
      {"a chapter that is a list", textWith([](platform::OrderedJson& d) { d["Genesis"]["1"] = {1, 2}; }),
       "Bible chapter is not an object: Genesis 1"},
      {"a book without chapters", textWith([](platform::OrderedJson& d) { d["Ruth"] = platform::OrderedJson::object(); }),
       "Bible book has no chapters: Ruth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    provide(c.text);
    DiroBibleRepository repository;
    EXPECT_EQ(testing::failureOf(repository.load()), c.failure);
    EXPECT_FALSE(repository.loaded());
  }
}

TEST_F(BibleRepositoryTest, ConcurrentLoadsShareOneReadAndAFailedLoadIsReadAgain) {
  DiroBibleRepository repository;
  auto first = testing::startTask(repository.load());
  auto second = testing::startTask(repository.load());
  ASSERT_TRUE(first.finish() && second.finish());
  EXPECT_NE(first.failure(), "");
  EXPECT_EQ(second.failure(), first.failure()) << "the asset is missing for both";

  provide(textWith());
  EXPECT_EQ(testing::failureOf(repository.load()), "") << "the failure was forgotten";
  EXPECT_EQ(repository.verses("Revelation", 1), (std::vector<DiroBibleVerse>{{1, "Revelation begins."}}));
}

TEST(BibleRepositoryAssetTest, ThePackagedTextHoldsTheWholeCanon) {
  platform::AssetBundle::setRootForTesting(std::filesystem::path(DIRO_BIBLEDOC_ASSET).parent_path().parent_path().parent_path());
  DiroBibleRepository repository;
  ASSERT_EQ(testing::failureOf(repository.load()), "");
  EXPECT_EQ(repository.chapters("Psalm").size(), 150u);
  EXPECT_EQ(repository.chapters("Revelation").back(), 22);
  EXPECT_EQ(repository.verses("Psalm", 23).size(), 6u);
  platform::AssetBundle::setRootForTesting({});
}

}  // namespace
}  // namespace diro::bible
