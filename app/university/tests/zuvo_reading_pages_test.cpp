/*
 * Checks how zuvoPaginate turns a text into pages and how the saved reader state is read back.
 * Form feeds decide the pages when they separate at least two parts that are not blank; otherwise
 * a page holds at most 6,500 UTF-16 code units and is cut at a blank line or line end in its
 * second half if there is one.
 */
#include <diro/university/zuvo_reading_pages.h>

#include <diro/platform/utf16_text.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::university {
namespace {

std::string repeat(std::size_t count, const std::string& piece) {
  std::string text;
  for (std::size_t index = 0; index < count; ++index) text += piece;
  return text;
}

// Measures in UTF-16 code units, the unit of the page limit; size() would count the emoji as its
// four UTF-8 bytes.
std::vector<int> lengths(const std::vector<std::string>& pages) {
  std::vector<int> sizes;
  for (const std::string& page : pages) sizes.push_back(platform::utf16Length(page));
  return sizes;
}

TEST(ZuvoPaginateTest, PagesAreCutByFormFeedsOrByLength) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> pages;
  };
  const std::string emoji = "\U0001F4D6";  // two UTF-16 code units
  // In the pair case a cut at 6,500 would fall inside the emoji at 6,499, so it moves back and
  // leaves 2 + 1 = 3 units. A break at 3,000 is before the half (3,250), so the first page takes
  // 3,000 + 2 + 3,498 units and leaves 1,502.
  const Case cases[] = {
      {"6,500 characters are one page", repeat(6500, "a"), {6500}},
      {"6,501 are two", repeat(6501, "a"), {6500, 1}},
      {"6,500 units of pairs are one page", repeat(3250, emoji), {6500}},
      {"a cut never splits a pair", repeat(6499, "a") + emoji + "b", {6499, 3}},
      {"no line feed: cut at exactly 6,500", repeat(9000, "a"), {6500, 2500}},
      {"a blank line in the second half", repeat(4000, "a") + "\n\n" + repeat(4000, "b"), {4000, 4000}},
      {"a line end in the second half", repeat(5000, "a") + "\n" + repeat(3000, "b"), {5000, 3000}},
      {"a blank line at the half is used", repeat(3250, "a") + "\n\n" + repeat(5000, "b"), {3250, 5000}},
      {"a blank line before the half is not used", repeat(3000, "a") + "\n\n" + repeat(5000, "b"), {6500, 1502}},
      {"long parts around a form feed", repeat(9000, "a") + "\f" + repeat(7000, "b"), {9000, 7000}},
      {"short parts around form feeds", "one\f\n\f two \f", {3, 3}},
      {"one form feed with an empty side goes by length", "\f" + repeat(6501, "a"), {6500, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lengths(zuvoPaginate(c.text)), c.pages);
  }
}

TEST(ZuvoPaginateTest, TextIsTrimmedAndLineEndsAreMadeOne) {
  // Blank text still gives one page, so a reader has something to show.
  EXPECT_EQ(zuvoPaginate(""), std::vector<std::string>{"Material is empty."});
  EXPECT_EQ(zuvoPaginate(" \r\n\t\f "), std::vector<std::string>{"Material is empty."});
  EXPECT_EQ(zuvoPaginate("\r\n  Line one\r\nLine two  \n"), std::vector<std::string>{"Line one\nLine two"});
  // The next page starts after the white space at the cut.
  const std::vector<std::string> pages = zuvoPaginate(std::string(4000, 'a') + "\n\n   \n" + std::string(4000, 'b'));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1], std::string(4000, 'b'));
}

TEST(ZuvoPaginateTest, SavedIndicesAreReadBackWithinTheCount) {
  // With 5 pages the valid indices are 0 to 4: 9, -1 and "x" are dropped, the second 3 is merged,
  // " 2 " is accepted, and the result is sorted.
  EXPECT_EQ(zuvoSavedIndices({"3", "x", "9", "1", "3", "-1", " 2 ", "4"}, 5), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(zuvoReaderPageKey("r1"), "zuvo_reader_page_r1");
  EXPECT_EQ(zuvoBookmarksKey("r1"), "zuvo_bookmarks_r1");
  EXPECT_EQ(zuvoAudioSecondsKey("r1"), "zuvo_audio_seconds_r1");
}

}  // namespace
}  // namespace diro::university
