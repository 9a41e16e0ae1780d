/*
 * Checks that the Bible repository indexes the packaged JSON text strictly, decodes chapters when
 * they are read and handles its loads correctly. The fixture points the asset bundle at a
 * temporary directory, and a test writes the text it needs there before loading. Two builders
 * supply that text: one goes through a JSON document for well-formed input, the other joins raw
 * strings so that broken syntax and repeated keys can be expressed. The final test reads the real
 * packaged text instead.
 */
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
  // The nested braces become objects, so each book reads {"1": {"1": "Genesis begins."}} with its
  // own name in the text.
  for (const std::string& book : DiroBibleRepository::books()) document[book] = {{"1", {{"1", book + " begins."}}}};
  // Calling an empty std::function throws, so the default is tested first.
  if (change) change(document);
  return document.dump();
}

// The bundle directory is a member, so it exists before the constructor body uses its path, and
// the destructor body resets the root before the directory goes.
class BibleRepositoryTest : public ::testing::Test {
 protected:
  BibleRepositoryTest() { platform::AssetBundle::setRootForTesting(bundle_.path()); }
  ~BibleRepositoryTest() override { platform::AssetBundle::setRootForTesting({}); }

  // Replaces the text of an earlier call. Binary mode keeps line ends as written, and the
  // temporary stream closes with the statement, so a load started next sees the complete file. A
  // test that does not call this has no asset at all.
  void provide(const std::string& text) {
    std::filesystem::create_directories(bundle_.path() / "assets/bible");
    std::ofstream(bundle_.path() / "assets/bible/bibledoc.json", std::ios::binary | std::ios::trunc) << text;
  }

  testing::TemporaryDirectory bundle_;
};

TEST_F(BibleRepositoryTest, ChaptersAndVersesComeBackInNumberOrder) {
  provide(textWith([](platform::OrderedJson& d) {
    // Keys are stored out of order on purpose. Sorted as text, chapter 10 would come before 2 and
    // verse 10 before 9; the test expects numeric order. Verse 2 holds null and must come back
    // with empty text instead of being left out.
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
  // Reading verses of an unknown chapter or book gives an empty list, but asking for the chapters
  // of an unknown book is an error. The canon's name is "Psalm", so "Psalms" serves as the unknown
  // one.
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
  // The plus turns each lambda into a plain function pointer. Two lambdas have different types,
  // and the list needs a single one.
  for (auto read : {+[](DiroBibleRepository& r) { r.chapters("Genesis"); },
                    +[](DiroBibleRepository& r) { r.verses("Genesis", 1); }}) {
    try {
      read(repository);
      // Reached just when the read did not throw; without it such a read would pass unnoticed.
      ADD_FAILURE() << "read before a load";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "Load the Bible repository before reading it.");
    }
  }
}

// The whole canon as raw text, one verse a chapter: `genesis` is Genesis's value, `extra` stands
// between the last book and the root's closing brace, `after` follows the root.
std::string rawCanon(const std::string& genesis = R"({"1": {"1": "In the beginning."}})", const std::string& extra = "",
                     const std::string& after = "\n") {
  std::string text = "{";
  for (const std::string& book : DiroBibleRepository::books()) {
    // The size is 1 while the text holds nothing but the opening brace, so no comma is put before
    // the first book.
    if (text.size() > 1) text += ",\n";
    text += "\"" + book + "\": " + (book == "Genesis" ? genesis : R"({"1": {"1": "x"}})");
  }
  return text + extra + "}" + after;
}

TEST_F(BibleRepositoryTest, TheScannerTakesOnlyTheStrictShape) {
  struct Case {
    const char* name;
    std::string text, failure;  // an empty failure: the text loads
  } cases[] = {
      {"trailing commas in the root and a book", rawCanon(R"({"1": {"1": "a"}, "2": {"1": "b"},})", ","), ""},
      {"whitespace of all four kinds after the root", rawCanon(R"({"1": {}})", "", " \t\r\n"), ""},
      {"a key spelled with escapes", [] {
         std::string text = rawCanon();
         // The 9 characters are the name with its two quotes. In the raw string the escape for "e"
         // stays unprocessed, so the scanner has to decode it to recognise Genesis.
         return text.replace(text.find("\"Genesis\""), 9, R"("Gen\u0065sis")");
       }(), ""},
      {"data after the root", rawCanon(R"({"1": {}})", "", "\n{}"), "Bible asset has data after its root object."},
      {"a stray character after the root", rawCanon(R"({"1": {}})", "", "x"), "Bible asset has data after its root object."},
      {"Psalms for Psalm", [] {
         std::string text = rawCanon();
         // Renaming a book leaves 66 keys but takes one canonical name away, so the count of keys
         // alone would not reveal it.
         return text.replace(text.find("\"Psalm\""), 7, "\"Psalms\"");
       }(), "Bible integrity check failed: 66 keys, 1 canonical books missing."},
      {"only Genesis", R"({"Genesis": {"1": {"1": "x"}}})", "Bible integrity check failed: 1 keys, 65 canonical books missing."},
      {"a book beyond the canon", rawCanon(R"({"1": {}})", R"(, "Psalms": {"1": {}})"),
       "Bible integrity check failed: 67 keys, 0 canonical books missing."},
      {"a repeated book", rawCanon(R"({"1": {}})", R"(, "Ruth": {"1": {}})"), "Bible JSON key is duplicated: Ruth"},
      {"a repeated book under an escaped spelling", rawCanon(R"({"1": {}})", R"(, "R\u0075th": {"1": {}})"),
       "Bible JSON key is duplicated: Ruth"},
      {"a repeated key made of a surrogate pair", rawCanon(R"({"1": {}})", R"(, "\ud83d\ude00": {"1": {}}, "\uD83D\uDE00": {"1": {}})"),
       "Bible JSON key is duplicated: \xF0\x9F\x98\x80"},
      {"a repeated chapter", rawCanon(R"({"1": {}, "1": {}})"), "Bible JSON key is duplicated: 1"},
      {"backslash x in a verse", rawCanon(R"({"1": {"1": "a\x"}})"), "Bible JSON string escape is invalid."},
      {"G in a unicode escape", rawCanon(R"({"1": {"1": "\u00G1"}})"), "Bible JSON unicode escape is invalid."},
      {"a unicode escape cut by the end", R"({"\u00)", "Bible JSON unicode escape is incomplete."},
      {"a backslash at the very end", R"({"a\)", "Bible JSON string escape is incomplete."},
      {"a string without its closing quote", R"({"Genesis)", "Bible JSON string is incomplete."},
      {"a chapter key of zero", rawCanon(R"({"0": {}})"), "Bible chapter key is invalid: Genesis/0"},
      {"a chapter key of 1a", rawCanon(R"({"1a": {}})"), "Bible chapter key is invalid: Genesis/1a"},
      {"a chapter that is an array", rawCanon(R"({"1": ["a"]})"), "Bible chapter is not an object: Genesis 1"},
      {"a chapter that is a string", rawCanon(R"({"2": "a"})"), "Bible chapter is not an object: Genesis 2"},
      {"an empty book", rawCanon("{ }"), "Bible book has no chapters: Genesis"},
      {"a book that is a list", rawCanon(R"([{"1": {}}])"), "Bible JSON member is not an object."},
      {"brackets crossed inside a chapter", rawCanon(R"({"1": {"1": [}]}})"), "Bible JSON nesting is invalid."},
      {"a root that never closes", R"({"Genesis": {"1": {})", "Bible JSON value is incomplete."},
      {"nothing at all", " \n", "Bible JSON value is missing."},
      {"a member without its value", rawCanon(R"({"1": })"), "Bible JSON value is invalid."},
      {"a key that is not a string", rawCanon(R"({1: {}})"), "Bible JSON key is not a string."},
      {"a member without its colon", rawCanon(R"({"1" {}})"), "Bible JSON member has no colon."},
      {"members without a comma", rawCanon(R"({"1": {} "2": {}})"), "Bible JSON object has an invalid delimiter."},
      {"a root that is a list", "[1]", "Bible JSON member is not an object."},
      {"bytes that are not UTF-8", rawCanon("{\"1\": {\"1\": \"\xff\"}}"), "The Bible text is not valid UTF-8."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    provide(c.text);
    // A new repository for each case, so a successful load cannot carry over into the next.
    DiroBibleRepository repository;
    EXPECT_EQ(testing::failureOf(repository.load()), c.failure);
    // A failed load must leave the repository unloaded, not just report its message.
    EXPECT_EQ(repository.loaded(), c.failure.empty());
  }
}

// The counter grows with each decoding, so it shows whether a read was served from the chapters
// kept. In the first case 5 pushes out 1, the longest unread, and reading 1 again makes the sixth
// decoding. In the second case the repeated read of 1 leaves 2 as the oldest, so 5 pushes out 2
// and the last read of 1 needs no decoding.
TEST_F(BibleRepositoryTest, FourRecentlyReadChaptersStayDecoded) {
  provide(rawCanon(R"({"1": {"1": "a"}, "2": {"1": "b"}, "3": {"1": "c"}, "4": {"1": "d"}, "5": {"1": "e"}})"));
  struct Case {
    const char* name;
    std::vector<int> reads;
    std::size_t decodings;
  } cases[] = {
      {"1 read again after four others is decoded again", {1, 2, 3, 4, 5, 1}, 6},
      {"1 read recently when 5 entered stays decoded", {1, 2, 3, 4, 1, 5, 1}, 5},
      {"the same chapter over and over", {3, 3, 3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiroBibleRepository repository;
    ASSERT_EQ(testing::failureOf(repository.load()), "");
    for (int chapter : c.reads) ASSERT_EQ(repository.verses("Genesis", chapter).size(), 1u);
    EXPECT_EQ(repository.decodedChapterCount(), c.decodings);
  }
}

TEST_F(BibleRepositoryTest, AChapterThatFailsToDecodeIsTriedAgain) {
  // Chapter 1 holds an incomplete literal and chapter 2 a verse key that is not a number. Their
  // brackets match, so the fault shows when the chapter is decoded and not at load.
  provide(rawCanon(R"({"1": {"1": tru}, "2": {"x": "a"}})"));
  DiroBibleRepository repository;
  ASSERT_EQ(testing::failureOf(repository.load()), "") << "a chapter is held only to its brackets when indexed";
  EXPECT_THROW(repository.verses("Genesis", 1), FormatError);
  EXPECT_THROW(repository.verses("Genesis", 1), FormatError);
  // The count includes attempts that fail: two reads gave two decodings, so nothing was kept from
  // the first.
  EXPECT_EQ(repository.decodedChapterCount(), 2u) << "a failed chapter is not cached";
  EXPECT_THROW(repository.verses("Genesis", 2), FormatError) << "a verse key that is not a number";
}

TEST_F(BibleRepositoryTest, ConcurrentLoadsShareOneReadAndAFailedLoadIsReadAgain) {
  // No text has been provided yet, so the first loads are bound to fail.
  DiroBibleRepository repository;
  auto first = testing::startTask(repository.load());
  // Started before the first load is driven to its end, so that the two overlap on one repository.
  auto second = testing::startTask(repository.load());
  ASSERT_TRUE(first.finish() && second.finish());
  EXPECT_NE(first.failure(), "");
  EXPECT_EQ(second.failure(), first.failure()) << "the asset is missing for both";

  provide(textWith());
  // The same repository is loaded again, now that the text exists, to show that the earlier
  // failure does not stick.
  EXPECT_EQ(testing::failureOf(repository.load()), "") << "the failure was forgotten";
  EXPECT_EQ(repository.verses("Revelation", 1), (std::vector<DiroBibleVerse>{{1, "Revelation begins."}}));
}

// A page's own repository may be destroyed while its load reads the text: the load then ends
// without touching it.
TEST_F(BibleRepositoryTest, ARepositoryDestroyedDuringItsLoadIsNotTouchedWhenTheReadEnds) {
  provide(textWith());
  // Held by pointer so that the test can destroy it at a chosen moment.
  auto repository = std::make_unique<DiroBibleRepository>();
  auto loading = testing::startTask(repository->load());
  // Destroyed between the start of the load and its end, while the task is still held by the test.
  repository.reset();
  ASSERT_TRUE(loading.finish());
  // The waiting caller must get a failure, since a quiet end would look like a finished load.
  EXPECT_NE(loading.failure(), "") << "the load of a repository that went ended quietly";
}

TEST(BibleRepositoryAssetTest, ThePackagedTextHoldsTheWholeCanon) {
  // The asset lies at assets/bible/ below the bundle's root, so three steps up from the file give
  // the root.
  platform::AssetBundle::setRootForTesting(std::filesystem::path(DIRO_BIBLEDOC_ASSET).parent_path().parent_path().parent_path());
  DiroBibleRepository repository;
  ASSERT_EQ(testing::failureOf(repository.load()), "");
  // These counts would show chapters or verses lost from the packaged text: 150 psalms, Revelation
  // ending at chapter 22, and the 176 verses of Psalm 119 as the longest chapter.
  EXPECT_EQ(repository.chapters("Psalm").size(), 150u);
  EXPECT_EQ(repository.chapters("Revelation").back(), 22);
  EXPECT_EQ(repository.verses("Psalm", 23).size(), 6u);
  EXPECT_EQ(repository.verses("Psalm", 119).size(), 176u);
  platform::AssetBundle::setRootForTesting({});
}

}  // namespace
}  // namespace diro::bible
