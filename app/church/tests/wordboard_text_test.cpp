/*
 * Checks how DiroWordboardText::insert places a tile in a text being edited: the spacing, the
 * closing full stop, the replaced range and the new caret.
 */
#include <diro/church/wordboard_text.h>

#include <gtest/gtest.h>

namespace diro::church {
namespace {

using platform::TextEditingValue;
using platform::TextSelection;

// The tile replaces the selection and the spaces after it, then brings its own spacing. "Hi
// there" with the caret at 2 becomes "Hi", a space, "Love.", a space and "there", with the caret
// at 9. No full stop is added where the tile already ends its sentence, even inside a closing
// quote or bracket.
TEST(DiroWordboardText, InsertsTheTileAsAWordOfTheSentence) {
  struct Case {
    const char* what;
    TextEditingValue before;
    const char* tile;
    const char* text;
    // Counted in UTF-16 units: the emoji takes two, so the caret after "Yes. " is at 8.
    int caret;
  };
  const Case cases[] = {
      {"into an empty message", {"", TextSelection{}}, "Good job", "Good job. ", 10},
      {"after a word, over the spaces that follow",
       {"Hi  there", TextSelection::collapsed(2)}, "Love", "Hi Love. there", 9},
      {"over a selection and its following spaces",
       {"Say hello  world", {4, 9}}, "Thanks", "Say Thanks. world", 12},
      {"a selection made backwards", {"Say hello  world", {9, 4}}, "Thanks",
       "Say Thanks. world", 12},
      {"after a line break, with no leading space", {"Hi\n", TextSelection::collapsed(3)},
       "Love", "Hi\nLove. ", 9},
      {"a closing quote after a question mark", {"", TextSelection{}},
       "  \"Ready?\u201D ", "\"Ready?\u201D ", 9},
      {"a closing bracket after an ellipsis", {"", TextSelection{}}, "Wait\u2026)",
       "Wait\u2026) ", 7},
      {"no selection goes to the end", {"Hi", TextSelection{}}, "What's up?",
       "Hi What's up? ", 14},
      {"a selection beyond the text is clamped", {"Hi", {7, 9}}, "Love", "Hi Love. ", 9},
      {"offsets count UTF-16 units", {"\U0001F600 ok", TextSelection::collapsed(2)}, "Yes",
       "\U0001F600 Yes. ok", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextEditingValue after = DiroWordboardText::insert(c.before, c.tile);
    EXPECT_EQ(after.text, c.text);
    EXPECT_EQ(after.selection, TextSelection::collapsed(c.caret));
    EXPECT_FALSE(after.isComposing());
  }
}

TEST(DiroWordboardText, ABlankTileLeavesTheValueAsItWas) {
  const TextEditingValue before{"Hi  there", {1, 2}};
  // The whole value is compared, so the selected character must also survive and stay selected.
  EXPECT_EQ(DiroWordboardText::insert(before, " \n\t "), before);
}

}  // namespace
}  // namespace diro::church
