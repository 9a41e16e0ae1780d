#include <diro/platform/text_editing.h>
#include <diro/platform/utf16_text.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::platform {
namespace {

// "a", "é" (2 bytes), "😀" (4 bytes, a surrogate pair), "b".
const std::string kMixed = "a\xC3\xA9\xF0\x9F\x98\x80" "b";

TEST(Utf16TextTest, OffsetsCountUtf16UnitsAndNeverSplitAPair) {
  EXPECT_EQ(utf16Length(kMixed), 5);
  EXPECT_EQ(utf16Length(""), 0);
  struct Case {
    int units;
    std::size_t byte;
  };
  // Offset 3 lies between the two halves of the emoji: it falls back to the emoji's start.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 7}, {5, 8}, {9, 8}, {-2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(byteOffsetOfUtf16(kMixed, c.units), c.byte);
  }
  EXPECT_EQ(utf16OffsetOfByte(kMixed, 7), 4);
  EXPECT_EQ(utf16OffsetOfByte(kMixed, 5), 2) << "inside the emoji: its start";
  EXPECT_EQ(utf16OffsetOfCharacter(kMixed, 3), 4);
  EXPECT_EQ(characterOfUtf16Offset(kMixed, 4), 3);
  EXPECT_EQ(characterOfUtf16Offset(kMixed, 3), 2);
}

TEST(Utf16TextTest, ConversionsKeepPairsWholeAndReplaceBrokenUnits) {
  EXPECT_EQ(toUtf16(kMixed), (std::u16string{u'a', 0xE9, 0xD83D, 0xDE00, u'b'}));
  EXPECT_EQ(fromUtf16(toUtf16(kMixed)), kMixed);
  EXPECT_EQ(toUtf16("a\xFF" "b"), (std::u16string{u'a', 0xFFFD, u'b'}));
  EXPECT_EQ(toUtf16("\xE2\x82"), (std::u16string{0xFFFD, 0xFFFD}));
  EXPECT_EQ(fromUtf16(std::u16string{u'a', 0xD83D}), "a\xEF\xBF\xBD");
  EXPECT_EQ(fromUtf16(std::u16string{0xDE00, u'b'}), "\xEF\xBF\xBD" "b");
  EXPECT_EQ(static_cast<int>(toUtf16(kMixed).size()), utf16Length(kMixed));
}

TEST(TextEditingControllerTest, ListenersHearEveryChangeAndNothingElse) {
  TextEditingController controller("Ada");
  EXPECT_FALSE(controller.selection().isValid());
  std::vector<TextEditingValue> heard;
  Subscription s = controller.listen([&] { heard.push_back(controller.value()); });
  controller.setSelection(TextSelection::collapsed(3));
  controller.setSelection(TextSelection::collapsed(3));  // the same again: not a change
  controller.setValue({"Ada L", TextSelection::collapsed(5), TextRange{4, 5}});
  controller.setText("Grace");
  controller.clear();
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].selection, TextSelection::collapsed(3));
  EXPECT_TRUE(heard[1].isComposing());
  EXPECT_EQ(heard[2], (TextEditingValue{"Grace", {}, {}}));
  EXPECT_EQ(heard[3], (TextEditingValue{"", TextSelection::collapsed(0), {}}));
}

TEST(TextInputFormatterTest, FiltersAndLimitsKeepTheCaretWithItsCharacters) {
  struct Case {
    const char* name;
    TextInputFormatters formatters;
    TextEditingValue oldValue;
    TextEditingValue newValue;
    TextEditingValue expected;
  };
  const auto digits = FilteringTextInputFormatter::digitsOnly();
  const auto limit4 = std::make_shared<LengthLimitingTextInputFormatter>(4);
  const Case cases[] = {
      {"letters dropped, caret follows", {digits}, {"1", TextSelection::collapsed(1), {}},
       {"1a6(3", TextSelection::collapsed(5), {}}, {"163", TextSelection::collapsed(3), {}}},
      {"selection inside removed text", {digits}, {}, {"1ab2", {1, 3}, {}},
       {"12", TextSelection::collapsed(1), {}}},
      {"no change when all allowed", {digits}, {}, {"42", {0, 2}, {}}, {"42", {0, 2}, {}}},
      {"emoji counts one character, two units", {limit4}, {"abc", TextSelection::collapsed(3), {}},
       {"abc\xF0\x9F\x98\x80" "d", TextSelection::collapsed(6), {}},
       {"abc\xF0\x9F\x98\x80", TextSelection::collapsed(5), {}}},
      {"text at the limit refuses to grow", {limit4}, {"abcd", TextSelection::collapsed(4), {}},
       {"abcde", TextSelection::collapsed(5), {}}, {"abcd", TextSelection::collapsed(4), {}}},
      {"composing range cut at the limit", {limit4}, {"ab", TextSelection::collapsed(2), {}},
       {"abcdef", TextSelection::collapsed(6), {2, 6}}, {"abcd", TextSelection::collapsed(4), {2, 4}}},
      {"in order: filter then limit", {digits, limit4}, {"", {}, {}},
       {"1a2b3c4d5", TextSelection::collapsed(9), {}}, {"1234", TextSelection::collapsed(4), {}}},
      {"single line", {FilteringTextInputFormatter::singleLine()}, {},
       {"a\nb", TextSelection::collapsed(3), {}}, {"ab", TextSelection::collapsed(2), {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(applyFormatters(c.formatters, c.oldValue, c.newValue), c.expected);
  }
}

}  // namespace
}  // namespace diro::platform
