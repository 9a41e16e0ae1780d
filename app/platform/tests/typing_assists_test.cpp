/*
 * Feeds old and proposed field values to applyTypingAssists and checks the text and caret it
 * returns. The first test goes through typeKeys, which applies the assists after each key and
 * passes the result on as the old value for the next, so a later key meets text that is already
 * changed. The second test calls the function directly with single edits, to separate a typed
 * character from pastes, deletions, pre-edits and selection changes. Text is UTF-8 while
 * selections count UTF-16 units, so offsets are converted before the string is cut.
 */
#include <diro/platform/typing_assists.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace diro::platform {
namespace {

// Types `keys` one character at a time at the caret of `start`, as a field hands each key to
// the assists, and returns the value the field ends with.
TextEditingValue typeKeys(const TypingAssists& assists, TextEditingValue value, std::u32string_view keys) {
  for (char32_t key : keys) {
    // The extent offset can't index the string directly: after "four…" the caret is at 5 units but
    // byte 7, because the ellipsis is one unit and three bytes.
    const std::size_t caret = byteOffsetOfUtf16(value.text, value.selection.extentOffset);
    char bytes[6];
    // g_unichar_to_utf8 writes no terminating zero, so the string is built from the byte count it
    // returns; 6 is the most it can write.
    const std::string typed(bytes, static_cast<std::size_t>(g_unichar_to_utf8(key, bytes)));
    // The key is inserted and nothing is removed, so the starting value needs a collapsed caret;
    // selected text would stay.
    TextEditingValue proposed{value.text.substr(0, caret) + typed + value.text.substr(caret), {}, {}};
    proposed.selection = TextSelection::collapsed(utf16Length(value.text.substr(0, caret) + typed));
    value = applyTypingAssists(assists, value, proposed);
  }
  return value;
}

TextEditingValue atEnd(std::string text) {
  // Measured before the move below, which leaves `text` with unspecified content.
  const int end = utf16Length(text);
  return {std::move(text), TextSelection::collapsed(end), {}};
}

TEST(TypingAssistsTest, EachAssistChangesOnlyTheCharacterItIsAbout) {
  const TypingAssists capitals{.capitalizeSentences = true};
  const TypingAssists quotes{.smartQuotes = true};
  const TypingAssists dashes{.smartDashes = true};
  const TypingAssists all{.capitalizeSentences = true, .smartQuotes = true, .smartDashes = true};
  struct Case {
    const char* name;
    TypingAssists assists;
    std::string before;
    std::u32string keys;
    std::string after;
  };
  // The outcome can depend on earlier replacements. In "a---b" the second hyphen turns the pair
  // into a dash, so the third follows a dash rather than a hyphen and stays.
  const Case cases[] = {
      {"a first letter", capitals, "", U"peace be", "Peace be"},
      {"after each kind of end", capitals, "", U"one. two! three? four\u2026 five", "One. Two! Three? Four\u2026 Five"},
      {"after a quote closing a sentence", capitals, "He said \"Go.\"", U" now", "He said \"Go.\" Now"},
      {"on a new line", capitals, "Dear friend,", U"\nthank you", "Dear friend,\nThank you"},
      {"not inside a number or a word", capitals, "", U"pi is 3.14 each.x", "Pi is 3.14 each.x"},
      {"not after a comma", capitals, "Yes,", U" and", "Yes, and"},
      {"a capital typed stays", capitals, "", U"Ok. OK", "Ok. OK"},
      {"a letter without a capital", capitals, "", U"\u00DF", "\u00DF"},
      {"a letter of another script", capitals, "", U"\u00E9t\u00E9", "\u00C9t\u00E9"},
      {"double quotes", quotes, "", U"\"Be still\" (\"and know\")", "\u201CBe still\u201D (\u201Cand know\u201D)"},
      {"an apostrophe and single quotes", quotes, "", U"it's 'here'", "it\u2019s \u2018here\u2019"},
      {"a quote after a dash opens", quotes, "wait\u2014", U"\"now\"", "wait\u2014\u201Cnow\u201D"},
      {"two hyphens", dashes, "", U"yes--no", "yes\u2014no"},
      {"a third hyphen stays one", dashes, "", U"a---b", "a\u2014-b"},
      {"one hyphen stays", dashes, "", U"well-known", "well-known"},
      {"quotes are left alone without their assist", dashes, "", U"\"x\" - y", "\"x\" - y"},
      {"together", all, "", U"he said, \"it's--fine.\" so", "He said, \u201Cit\u2019s\u2014fine.\u201D So"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextEditingValue typed = typeKeys(c.assists, atEnd(c.before), c.keys);
    EXPECT_EQ(typed.text, c.after);
    // The caret is counted in the changed text: "yes--no" takes seven keys but ends at offset 6.
    EXPECT_EQ(typed.selection, TextSelection::collapsed(utf16Length(c.after))) << "the caret after what was typed";
  }
}

TEST(TypingAssistsTest, OnlyOneCharacterTypedAtTheCaretIsChanged) {
  const TypingAssists all{.capitalizeSentences = true, .smartQuotes = true, .smartDashes = true};
  // Typed in the middle: the text after the caret stays, the caret follows the dash.
  TextEditingValue middle{"yes- no", TextSelection::collapsed(4), {}};
  // The proposed caret is 5, after both hyphens; one dash replaces the two, so it must come back
  // as 4.
  TextEditingValue dashed = applyTypingAssists(all, middle, {"yes-- no", TextSelection::collapsed(5), {}});
  EXPECT_EQ(dashed.text, "yes\u2014 no");
  EXPECT_EQ(dashed.selection, TextSelection::collapsed(4));

  struct Case {
    const char* name;
    TextEditingValue oldValue;
    TextEditingValue newValue;
  };
  // Each case differs from a single typed character in one way: the paste adds 13 characters at
  // once, for instance, and the grown selection leaves the text as it was.
  const Case unchanged[] = {
      {"a paste", atEnd(""), atEnd("hello \"there\"")},
      {"a word committed whole", atEnd("Amen. "), atEnd("Amen. peace")},
      {"a pre-edit", atEnd(""), {"h", TextSelection::collapsed(1), {0, 1}}},
      {"a deletion", atEnd("Amen. pe"), atEnd("Amen. p")},
      {"a selection grown", {"a\"", TextSelection::collapsed(2), {}}, {"a\"", {0, 2}, {}}},
      {"no caret", atEnd(""), {"\"", TextSelection{}, {}}},
  };
  for (const Case& c : unchanged) {
    SCOPED_TRACE(c.name);
    // Compares the whole value, so a moved selection or a lost pre-edit range fails too.
    EXPECT_EQ(applyTypingAssists(all, c.oldValue, c.newValue), c.newValue);
  }

  // A letter typed over a selection is typed; at a sentence's start it is a capital.
  TextEditingValue selected{"Amen. word", {6, 10}, {}};
  // The range 6 to 10 covers "word", so the new text is shorter than the old and length alone
  // can't show that a key was typed.
  EXPECT_EQ(applyTypingAssists(all, selected, atEnd("Amen. w")).text, "Amen. W");
  // Without a selection in the old value, only an insertion counts as typing.
  EXPECT_EQ(applyTypingAssists(all, {"Amen. ab", {}, {}}, atEnd("Amen. a")).text, "Amen. a");
  EXPECT_EQ(applyTypingAssists(all, {"Amen. ", {}, {}}, atEnd("Amen. a")).text, "Amen. A");
}

}  // namespace
}  // namespace diro::platform
