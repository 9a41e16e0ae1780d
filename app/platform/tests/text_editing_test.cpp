/*
 * Checks the arithmetic between UTF-8 bytes, UTF-16 units and whole characters, then the editing
 * controller and input formatters whose selections are counted in UTF-16 units. The conversions
 * come first because a caret is only right if its offsets never land inside a character.
 * Formatters take the old and the new value and return the one to keep, with caret, selection and
 * composing range moved to match the text that is left.
 */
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
  // Offsets outside the text are clamped: 9 gives the end, byte 8, and -2 gives the start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(byteOffsetOfUtf16(kMixed, c.units), c.byte);
  }
  // Byte 7 is where "b" starts: 1 + 2 + 4 bytes come before it, which are 1 + 1 + 2 = 4 units.
  EXPECT_EQ(utf16OffsetOfByte(kMixed, 7), 4);
  EXPECT_EQ(utf16OffsetOfByte(kMixed, 5), 2) << "inside the emoji: its start";
  // Characters count the emoji once, so "b" is character 3 but starts at unit 4. Going back, unit
  // 3, the emoji's second half, belongs to character 2.
  EXPECT_EQ(utf16OffsetOfCharacter(kMixed, 3), 4);
  EXPECT_EQ(characterOfUtf16Offset(kMixed, 4), 3);
  EXPECT_EQ(characterOfUtf16Offset(kMixed, 3), 2);
}

TEST(Utf16TextTest, ConversionsKeepPairsWholeAndReplaceBrokenUnits) {
  EXPECT_EQ(toUtf16(kMixed), (std::u16string{u'a', 0xE9, 0xD83D, 0xDE00, u'b'}));
  EXPECT_EQ(fromUtf16(toUtf16(kMixed)), kMixed);
  // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
  EXPECT_EQ(toUtf16("a\xFF" "b"), (std::u16string{u'a', 0xFFFD, u'b'}));
  // These are the first two bytes of a three-byte character, and each becomes its own replacement
  // character.
  EXPECT_EQ(toUtf16("\xE2\x82"), (std::u16string{0xFFFD, 0xFFFD}));
  // EF BF BD is U+FFFD in UTF-8; a lone half of a pair, first or second, turns into one of them.
  EXPECT_EQ(fromUtf16(std::u16string{u'a', 0xD83D}), "a\xEF\xBF\xBD");
  EXPECT_EQ(fromUtf16(std::u16string{0xDE00, u'b'}), "\xEF\xBF\xBD" "b");
  EXPECT_EQ(static_cast<int>(toUtf16(kMixed).size()), utf16Length(kMixed));
}

TEST(Utf16TextTest, OnlyWellFormedSequencesMakeCharacters) {
  // A malformed sequence (an overlong form, an encoded surrogate, a value past U+10FFFF, a cut
  // character) is one U+FFFD per byte, never the character it resembles; the edges of the
  // well-formed ranges stay characters. Lengths and offsets count the same units.
  struct Case {
    const char* name;
    std::string text;
    std::u16string units;
    std::size_t byteAfterFirstUnit;  // inside a surrogate pair: the character's start
  };
  const char16_t r = 0xFFFD;
  // The nul row passes its length, as a plain literal would end at the nul and give an empty
  // string. In the two surrogate-pair rows, unit 1 falls between the halves, so the byte offset
  // goes back to 0.
  const Case cases[] = {
      {"nul", std::string("\0", 1), {0}, 1},
      {"overlong nul", "\xC0\x80", {r, r}, 1},
      {"overlong three bytes", "\xE0\x80\x80", {r, r, r}, 1},
      {"overlong four bytes", "\xF0\x80\x80\x80", {r, r, r, r}, 1},
      {"encoded surrogate", "\xED\xA0\x80", {r, r, r}, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {r, r, r, r}, 1},
      {"lead past F4", "\xF5\x80\x80\x80", {r, r, r, r}, 1},
      {"cut four bytes", "\xF0\x9F\x98" "a", {r, r, r, u'a'}, 1},
      {"U+0800", "\xE0\xA0\x80", {0x0800}, 3},
      {"U+D7FF", "\xED\x9F\xBF", {0xD7FF}, 3},
      {"U+E000", "\xEE\x80\x80", {0xE000}, 3},
      {"U+10000", "\xF0\x90\x80\x80", {0xD800, 0xDC00}, 0},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toUtf16(c.text), c.units);
    EXPECT_EQ(utf16Length(c.text), static_cast<int>(c.units.size()));
    EXPECT_EQ(utf16OffsetOfByte(c.text, c.text.size()), static_cast<int>(c.units.size()));
    EXPECT_EQ(byteOffsetOfUtf16(c.text, 1), c.byteAfterFirstUnit);
  }
}

TEST(TextEditingControllerTest, ListenersHearEveryChangeAndNothingElse) {
  TextEditingController controller("Ada");
  EXPECT_FALSE(controller.selection().isValid());
  std::vector<TextEditingValue> heard;
  Subscription s = controller.listen([&] { heard.push_back(controller.value()); });
  controller.setSelection(TextSelection::collapsed(3));
  controller.setSelection(TextSelection::collapsed(3));  // the same again: not a change
  controller.setValue({"Ada L", TextSelection::collapsed(5), TextRange{4, 5}});
  // Replacing the text alone drops both the selection and the composing range, while clear()
  // leaves a valid caret at 0.
  controller.setText("Grace");
  controller.clear();
  // Five calls but four notices, since the repeated selection is silent.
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
  // The limit counts characters while carets count units: "abc" plus the emoji is 4 characters,
  // yet the caret after it stands at 5.
  const auto limit4 = std::make_shared<LengthLimitingTextInputFormatter>(4);
  // An offset moves back by the units removed before it. In "1a6(3" two go, so caret 5 becomes 3;
  // in "1ab2" both ends of the selection 1 to 3 land on 1 and it collapses.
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
    // Formatters run in list order, each on the result of the one before. With digits first,
    // "1a2b3c4d5" becomes "12345" and then "1234"; with the limit first it would be cut to "1a2b"
    // and end as "12".
    EXPECT_EQ(applyFormatters(c.formatters, c.oldValue, c.newValue), c.expected);
  }
}

}  // namespace
}  // namespace diro::platform
