/*
 * Checks the key tables and the typing workspace behind them by comparing results with literal
 * expected values. The layout test walks a table of cases, while the workspace tests type keys
 * into a fresh workspace and read back its text, UTF-16 units and caret. The last test pins the
 * exact status sentences for sending and swiping.
 */
#include <diro/boost/vuzuviza_keys.h>

#include <gtest/gtest.h>

namespace diro::boost {
namespace {

TEST(VuzuvizaKeysTest, FiveLayoutsWithTheirChipsAndKeys) {
  struct Case {
    DiroNativeVuzuvizaLayout layout;
    const char* name;
    const char* chip;
    std::size_t keys;
    const char* first;
    const char* last;
  };
  for (const Case& c : {Case{DiroNativeVuzuvizaLayout::alpha, "alpha", "ABC", 26, "Q", "M"},
                        Case{DiroNativeVuzuvizaLayout::numbers, "numbers", "123", 12, "1", ","},
                        Case{DiroNativeVuzuvizaLayout::symbols, "symbols", "#+=", 16, "!", ")"},
                        Case{DiroNativeVuzuvizaLayout::emoji, "emoji", "Emoji", 8, "\U0001F64F", "\U0001F4D6"},
                        Case{DiroNativeVuzuvizaLayout::piano, "piano", "Piano", 12, "C", "A\u266F"}}) {
    const DiroNativeVuzuvizaLayoutInfo& info = diroNativeVuzuvizaLayout(c.layout);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.chip, c.chip);
    // An ASSERT, unlike the EXPECTs around it, leaves the test at once, so front() and back()
    // below are never called on an empty key list.
    ASSERT_EQ(info.keys.size(), c.keys) << c.name;
    EXPECT_EQ(info.keys.front(), c.first);
    EXPECT_EQ(info.keys.back(), c.last);
  }
  EXPECT_EQ(diroNativeVuzuvizaLayouts().size(), 5u);
  EXPECT_EQ(diroNativeVuzuvizaLayouts().front().layout, DiroNativeVuzuvizaLayout::alpha);
}

TEST(VuzuvizaKeysTest, KeysAppendInLowerCaseAndStayUtf16) {
  DiroVuzuvizaWorkspace workspace;
  for (const char* key : {"Q", "W", "E", " ", "1", "C\u266F", "\u2764\uFE0F"}) workspace.type(key);
  // Letters, including the C of the sharp note, come out in lower case; the space, digit, sharp
  // sign and heart pass through unchanged.
  EXPECT_EQ(workspace.text(), "qwe 1c\u266F\u2764\uFE0F");
  EXPECT_EQ(workspace.units(), u"qwe 1c\u266F\u2764\uFE0F");
  // Seven keys give nine units: six for "qwe 1c", one for the sharp sign and two for the heart
  // with its selector.
  EXPECT_EQ(workspace.end(), 9) << "the caret counts UTF-16 units";
}

// One press takes back one whole character with the variation selector after it, so every
// emoji key is undone at one press and no half of a surrogate pair is ever left.
TEST(VuzuvizaKeysTest, BackspaceTakesBackOneWholeCharacter) {
  struct Case {
    const char* before;
    const char* key;
  };
  // The keys take one to three UTF-16 units: the star is one, the heart two, and U+1F54A with its
  // selector three. The last case puts a surrogate pair before the removed key, which must survive
  // whole.
  for (const Case& c : {Case{"ab", "\u2764\uFE0F"}, Case{"ab", "\U0001F64F"}, Case{"a", "\U0001F54A\uFE0F"},
                        Case{"", "\u2B50"}, Case{"x", "z"}, Case{"\U0001F64F", "\u271D\uFE0F"}}) {
    DiroVuzuvizaWorkspace workspace;
    workspace.type(c.before);
    workspace.type(c.key);
    EXPECT_TRUE(workspace.backspace());
    EXPECT_EQ(workspace.text(), c.before) << "after " << c.key;
  }
  DiroVuzuvizaWorkspace empty;
  EXPECT_FALSE(empty.backspace());
  empty.type("\uFE0F");
  EXPECT_TRUE(empty.backspace()) << "a lone selector goes too";
  EXPECT_EQ(empty.text(), "");
}

TEST(VuzuvizaKeysTest, SendingAndSwipingSayWhatDidNotHappen) {
  DiroVuzuvizaWorkspace workspace;
  // Spaces alone count as nothing to send, yet they stay in the workspace: the later text still
  // starts with all three.
  workspace.type("   ");
  EXPECT_EQ(workspace.commitStatus(), "Type something before sending it.");
  workspace.type("a");
  EXPECT_EQ(workspace.commitStatus(), "Host input adapter not connected. Text remains in this Vuzuviza workspace.");
  EXPECT_EQ(workspace.text(), "   a");
  // Two and three are the two sides of the limit: a path of two is too short, three is long enough
  // to reach the decoder message.
  EXPECT_EQ(diroVuzuvizaSwipeStatus(2), "Swipe path too short. No word was decoded.");
  EXPECT_EQ(diroVuzuvizaSwipeStatus(3), "Swipe decoder adapter not connected. The path was not turned into a guessed word.");
}

}  // namespace
}  // namespace diro::boost
