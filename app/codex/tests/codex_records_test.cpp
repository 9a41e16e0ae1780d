// Entry, book, chapter and block records: defaults, authors, artifact media, and the four ways
// a book's chapters are found.

#include <diro/codex/codex_records.h>
#include <diro/codex/codex_settings.h>

#include <gtest/gtest.h>

namespace diro::codex {
namespace {

using platform::OrderedJson;

// Returns the message of what build threw, or "" when it threw nothing, so an empty failure in a
// table means that the record is accepted.
std::string failureOf(const std::function<void()>& build) {
  try {
    build();
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// A flat copy of a chapter with value equality, so that whole books are compared in one step,
// including the order of the chapters and where their text was split.
struct ChapterSummary {
  std::string id;
  std::string title;
  std::vector<std::string> texts;  // each block's text
  bool operator==(const ChapterSummary&) const = default;
};

// GoogleTest finds this operator by argument type and prints readable chapters when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const ChapterSummary& chapter) {
  out << chapter.id << " \"" << chapter.title << "\" [";
  for (const auto& text : chapter.texts) out << "\"" << text << "\" ";
  return out << "]";
}

std::vector<ChapterSummary> summary(const DiroCodexBook& book) {
  std::vector<ChapterSummary> chapters;
  for (const DiroCodexChapter& chapter : book.chapters()) {
    ChapterSummary summary{chapter.id(), chapter.title(), {}};
    for (const DiroCodexBlock& block : chapter.blocks()) {
      // The block type is checked here and not stored, so this helper suits books built from
      // pages; a book made from content has "paragraph" blocks and would fail.
      EXPECT_EQ(block.type(), "page") << chapter.id();
      summary.texts.push_back(block.text());
    }
    chapters.push_back(summary);
  }
  return chapters;
}

// Appending the pages one by one makes the value an array for certain. Nested braces can be read
// by the JSON type as an object when the elements look like key and value pairs.
OrderedJson pages(std::vector<OrderedJson> list) {
  OrderedJson array = OrderedJson::array();
  for (auto& page : list) array.push_back(std::move(page));
  return OrderedJson{{"pages", array}};
}

TEST(CodexEntry, DefaultsAuthorsAndMedia) {
  DiroCodexEntry empty = DiroCodexEntry::fromJson(OrderedJson::object(), "restored");
  EXPECT_EQ(empty.id(), "");
  EXPECT_EQ(empty.title(), "Untitled");
  EXPECT_EQ(empty.description(), "");
  EXPECT_TRUE(empty.authors().empty());
  EXPECT_FALSE(empty.modelUri());
  EXPECT_EQ(empty.displayTitle(), "Untitled");
  // Without a second argument the collection is "codex".
  EXPECT_EQ(DiroCodexEntry::fromJson(OrderedJson::object()).collection(), "codex");

  struct AuthorCase {
    const char* name;
    OrderedJson object;
    std::vector<std::string> authors;
  };
  // The single author is used when the authors list is empty. Members of the wrong kind are
  // skipped without an error, unlike the media paths below.
  const std::vector<AuthorCase> authorCases = {
      {"strings kept, others skipped", {{"authors", {"A", 3, "B"}}}, {"A", "B"}},
      {"empty list falls back to author", {{"authors", OrderedJson::array()}, {"author", "C"}}, {"C"}},
      {"authors as a string", {{"authors", "A"}}, {}},
      {"author not a string", {{"author", 7}}, {}},
  };
  for (const AuthorCase& c : authorCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiroCodexEntry::fromJson(c.object).authors(), c.authors);
  }

  // Built from the setting, so the expected addresses follow the configured host.
  const std::string library = "https://" + DiroCodexSettings::libraryHost();
  struct MediaCase {
    OrderedJson object;
    std::string failure;
  };
  // A bad media path fails the whole record while it is being read, not later when the address is
  // used. Relative values and full addresses fail with different messages.
  const std::vector<MediaCase> mediaCases = {
      {{{"image", "x.jpeg"}}, "Unsafe catalog asset path."},
      {{{"image", "artifacts/images/x.jpeg"}}, "Unsafe catalog asset path."},  // taken as .webp
      {{{"image", "artifacts/images/x.jpg"}}, ""},
      {{{"image", "artifacts/images/x.png"}}, ""},
      {{{"image", "artifacts/images/x.webp"}}, ""},
      {{{"model", "artifacts/models/x.gltf"}}, "Unsafe catalog asset path."},
      {{{"visionaryModel", "http://elsewhere/artifacts/models/x.glb"}}, "Unsafe catalog asset URL."},
  };
  for (const MediaCase& c : mediaCases) {
    SCOPED_TRACE(c.object.dump());
    EXPECT_EQ(failureOf([&] { DiroCodexEntry::fromJson(c.object, "artifacts"); }), c.failure);
    // Only artifacts carry media.
    EXPECT_EQ(failureOf([&] { DiroCodexEntry::fromJson(c.object, "restored"); }), "");
  }
  // A relative path gets the library's host put before it, while a full address already on that
  // host is kept as it is.
  DiroCodexEntry artifact = DiroCodexEntry::fromJson(
      {{"model", "artifacts/models/m.glb"}, {"visionaryModel", library + "/artifacts/models/v.glb"}},
      "artifacts");
  EXPECT_EQ(artifact.modelUri(), library + "/artifacts/models/m.glb");
  EXPECT_EQ(artifact.visionaryModelUri(), library + "/artifacts/models/v.glb");
  // The path is well formed, so it is the collection alone that leaves the address empty.
  EXPECT_FALSE(DiroCodexEntry::fromJson({{"model", "artifacts/models/m.glb"}}, "codex").modelUri());
}

TEST(CodexEntry, DisplayTitleIsWorkedOutOnceAndSharedByCopies) {
  DiroCodexEntry entry = DiroCodexEntry::fromJson({{"title", "the great journey , made by a traveller"}});
  // The copy is made before the title is first asked for. A cache held by value would still be
  // empty at this point, and the two entries would work out separate strings; equal addresses show
  // that they share one.
  DiroCodexEntry copy = entry;
  EXPECT_EQ(&entry.displayTitle(), &copy.displayTitle());
  // Words get capitals except small ones such as "by" and "a" inside the title, and the space
  // before the comma is dropped.
  EXPECT_EQ(copy.displayTitle(), "The Great Journey, Made by a Traveller");
}

TEST(CodexBook, BlocksAndDeclaredChapters) {
  // A type that isn't a string becomes "paragraph" and such a text becomes empty, while a number
  // written as a string is parsed.
  DiroCodexBlock block = DiroCodexBlock::fromJson({{"type", 4}, {"text", 5}, {"number", "7"}});
  EXPECT_EQ(block.type(), "paragraph");
  EXPECT_EQ(block.text(), "");
  EXPECT_EQ(block.number(), 7);
  // A string has to be an integer from end to end: the trailing space in "7 " is enough to refuse
  // it. Fractions and booleans give no number either, and none of these throws.
  for (const OrderedJson& number : {OrderedJson(7.5), OrderedJson("seven"), OrderedJson(true),
                                    OrderedJson("7 "), OrderedJson(nullptr)}) {
    EXPECT_FALSE(DiroCodexBlock::fromJson({{"number", number}}).number()) << number.dump();
  }
  EXPECT_EQ(DiroCodexBlock::fromJson({{"number", "-12"}}).number(), -12);

  // Missing ids and titles are filled from the position counted from 1, each on its own. The
  // second chapter therefore keeps its id "b" but is titled "chapter-2", not "b".
  DiroCodexBook book = DiroCodexBook::fromJson(
      {{"chapters", {{{"blocks", OrderedJson::array()}}, {{"id", "b"}}}}, {"title", 3}});
  EXPECT_EQ(book.title(), "Untitled");
  ASSERT_EQ(book.chapters().size(), 2u);
  EXPECT_EQ(book.chapters()[0].id(), "chapter-1");
  EXPECT_EQ(book.chapters()[0].title(), "chapter-1");
  EXPECT_EQ(book.chapters()[1].id(), "b");
  EXPECT_EQ(book.chapters()[1].title(), "chapter-2");

  // A missing blocks member was accepted above, but one of the wrong kind throws. The same goes
  // for a chapter that isn't an object and for pages that aren't an array.
  EXPECT_EQ(failureOf([] { DiroCodexBook::fromJson({{"chapters", {{{"blocks", "x"}}}}}); }),
            "Expected a JSON array.");
  EXPECT_EQ(failureOf([] { DiroCodexBook::fromJson({{"chapters", {1}}}); }), "Expected a JSON object.");
  EXPECT_EQ(failureOf([] { DiroCodexBook::fromJson({{"pages", "x"}}); }), "Expected a JSON array.");
}

// Pages become chapters in one of two ways. Headings are used when no page has a chapterId and at
// least two different labels are found; otherwise neighbouring pages with the same chapterId are
// grouped, and a page without one stands alone under its number.
TEST(CodexBook, ChaptersFromPages) {
  // The labels are "CHAPTER I" and "CHAPTER II", so these two texts together are just enough for
  // the headings to be used.
  const std::string first = "CHAPTER I. THE BEGINNING\nText one";
  const std::string second = "CHAPTER II\nText two";
  struct Case {
    const char* name;
    OrderedJson book;
    std::vector<ChapterSummary> chapters;
  };
  // Chapter ids can repeat: c1, c1, c2, c1 gives three chapters, and the last is titled "C1"
  // because the title "One" stood on the first group's page. A page counts as a heading page with
  // exactly one heading line and no contents line. "CHAPTER I. THE BEGINNING" and "CHAPTER I"
  // share a label, so they can't reach two labels, and a repeated label doesn't open a new
  // chapter. Text above a heading goes to the chapter before: "Coda\n" ends chapter-i, and the
  // heading keeps its indent.
  const std::vector<Case> cases = {
      {"numbered pages",
       pages({{{"number", 1}, {"text", "a"}}, {{"number", 2}, {"text", "b"}}}),
       {{"page-1", "Page 1", {"a"}}, {"page-2", "Page 2", {"b"}}}},
      {"page numbers from pageNumber and position",
       pages({{{"pageNumber", "iv"}, {"text", "a"}}, {{"text", "b"}}}),
       {{"page-iv", "Page Iv", {"a"}}, {"page-2", "Page 2", {"b"}}}},
      {"only consecutive pages group",
       pages({{{"chapterId", "c1"}, {"chapterTitle", "One"}, {"text", "1"}},
              {{"chapterId", "c1"}, {"text", "2"}},
              {{"chapterId", "c2"}, {"text", "3"}},
              {{"chapterId", "c1"}, {"text", "4"}}}),
       {{"c1", "One", {"1", "2"}}, {"c2", "C2", {"3"}}, {"c1", "C1", {"4"}}}},
      {"a page title names the group",
       pages({{{"chapterId", "front-matter"}, {"text", "x"}}, {{"chapterId", "c-9"}, {"title", "Nine"}, {"text", "y"}}}),
       {{"front-matter", "Front Matter", {"x"}}, {"c-9", "Nine", {"y"}}}},
      {"headings with front matter",
       pages({{{"text", "Preface"}}, {{"text", first}}, {{"text", "more"}}, {{"text", second}}}),
       {{"front-matter", "Front Matter", {"Preface"}},
        {"chapter-i", "Chapter I. the Beginning", {first, "more"}},
        {"chapter-ii", "Chapter II", {second}}}},
      {"text before a heading on its page stays behind",
       pages({{{"text", "Intro\n" + first}}, {{"text", "Coda\n  Chapter 2: Onward"}}}),
       {{"front-matter", "Front Matter", {"Intro\n"}},
        {"chapter-i", "Chapter I. the Beginning", {first, "Coda\n"}},
        {"chapter-2", "Chapter 2: Onward", {"  Chapter 2: Onward"}}}},
      {"a repeated running head stays in its chapter",
       pages({{{"text", first}}, {{"text", "CHAPTER I\nagain"}}, {{"text", second}}}),
       {{"chapter-i", "Chapter I. the Beginning", {first, "CHAPTER I\nagain"}},
        {"chapter-ii", "Chapter II", {second}}}},
      {"one label only falls back to page grouping",
       pages({{{"text", "Preface"}}, {{"text", "CHAPTER I. THE BEGINNING"}}, {{"text", "CHAPTER I"}}}),
       {{"page-1", "Page 1", {"Preface"}}, {"page-2", "Page 2", {"CHAPTER I. THE BEGINNING"}},
        {"page-3", "Page 3", {"CHAPTER I"}}}},
      {"a contents page is no heading page",
       pages({{{"text", "Contents\nCHAPTER I"}}, {{"text", second}}, {{"text", "CHAPTER III"}}}),
       {{"front-matter", "Front Matter", {"Contents\nCHAPTER I"}},
        {"chapter-ii", "Chapter II", {second}},
        {"chapter-iii", "Chapter III", {"CHAPTER III"}}}},
      {"two headings on a page do not count",
       pages({{{"text", "CHAPTER I\nCHAPTER II"}}, {{"text", second}}, {{"text", "CHAPTER III"}}}),
       {{"front-matter", "Front Matter", {"CHAPTER I\nCHAPTER II"}},
        {"chapter-ii", "Chapter II", {second}},
        {"chapter-iii", "Chapter III", {"CHAPTER III"}}}},
      {"a chapter id anywhere turns the headings off",
       pages({{{"text", first}}, {{"chapterId", " x "}, {"text", second}}}),
       {{"page-1", "Page 1", {first}}, {" x ", " x ", {second}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summary(DiroCodexBook::fromJson(c.book)), c.chapters);
  }
}

// The whole content becomes one chapter named after the book. Without a usable title that chapter
// is called "Book", whereas the book itself falls back to "Untitled".
TEST(CodexBook, WholeContentOrNothing) {
  DiroCodexBook titled = DiroCodexBook::fromJson({{"title", "Psalms"}, {"content", "Sing"}});
  ASSERT_EQ(titled.chapters().size(), 1u);
  EXPECT_EQ(titled.chapters()[0].id(), "content");
  EXPECT_EQ(titled.chapters()[0].title(), "Psalms");
  EXPECT_EQ(titled.chapters()[0].blocks().at(0).type(), "paragraph");
  EXPECT_EQ(titled.chapters()[0].blocks().at(0).text(), "Sing");
  EXPECT_EQ(DiroCodexBook::fromJson({{"title", 1}, {"content", "Sing"}}).chapters().at(0).title(), "Book");
  // Content that isn't a string gives no chapters and no error, in contrast to pages of the wrong
  // kind; an empty pages array ends the same way.
  EXPECT_TRUE(DiroCodexBook::fromJson({{"content", 3}}).chapters().empty());
  EXPECT_TRUE(DiroCodexBook::fromJson({{"pages", OrderedJson::array()}}).chapters().empty());
}

}  // namespace
}  // namespace diro::codex
