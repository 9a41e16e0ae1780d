/*
 * Drives the whole correction engine through Correct and checks the text it yields, the exact
 * edits and its use of the dictionary. Table rows pass no dictionary, which isolates the built-in
 * rules, and compare the text after ApplyEdits. Many rows are near misses that must stay
 * unchanged, so loosening a rule shows up here. The EditOrder tests call the sorting and joining
 * steps directly with hand-made edits. FakeDictionary then shows which words are looked up and
 * when the repair budget runs out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_application.h"
#include "edit_order.h"
#include "fake_dictionary.h"
#include "rule_engine.h"

namespace diro::wendril {
namespace {

using testing::ApplyEdits;
using testing::FakeDictionary;

struct Case {
  const char* input;
  const char* expected;
  Context context = 0;
};

// Names a failing row by its input and context.
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << '"' << c.input << "\" context " << c.context;
}

class CorrectionTable : public ::testing::TestWithParam<Case> {};

TEST_P(CorrectionTable, GivesTheCorrectedText) {
  const Case& c = GetParam();
  const Result result = Correct(c.input, c.context, nullptr);
  ASSERT_TRUE(result.ok);
  // Without a dictionary no repair can be postponed, so nothing may be pending.
  EXPECT_FALSE(result.hasPendingWork);
  EXPECT_EQ(ApplyEdits(c.input, result), c.expected);
}

// A digit splits words: "ab1teh" holds "ab", which gets the sentence capital, and "teh", which is
// corrected but stays lowercase. "ALOT" becomes "A lot", so just the first capital survives a
// listed correction.
INSTANTIATE_TEST_SUITE_P(Misspellings, CorrectionTable, ::testing::Values(
    Case{"I saw teh cat", "I saw the cat"},
    Case{"I saw Teh cat", "I saw The cat"},
    Case{"teh cat", "The cat"},
    Case{"We have alot", "We have a lot"},
    Case{"ALOT", "A lot"},
    Case{"I recieve it untill tommorow", "I receive it until tomorrow"},
    Case{"imissyou so", "I miss you so"},
    Case{"Thankyou", "Thank you"},
    Case{"i think so", "I think so"},
    Case{"i'm here and i'll stay, i've said i'd", "I'm here and I'll stay, I've said I'd"},
    Case{"ab1teh", "Ab1the"},
    Case{"", ""},
    Case{"Nothing to do here", "Nothing to do here"}));

// A line break alone starts no sentence and an ellipsis ends none, but "!!" does. In "Score 3!4
// go" the exclamation mark ends the sentence and the digit is no word, so the capital lands on
// "go". The last row's full stop is inside a quotation and has no effect.
INSTANTIATE_TEST_SUITE_P(SentenceCapitals, CorrectionTable, ::testing::Values(
    Case{"hello world. this is it", "Hello world. This is it"},
    Case{"Really? yes! sure", "Really? Yes! Sure"},
    Case{"First line\nsecond line", "First line\nsecond line"},
    Case{"Wait...what", "Wait...what"},
    Case{"Wait!! what", "Wait!! What"},
    Case{"It costs 3.50 each", "It costs 3.50 each"},
    Case{"See e.g this and etc.and more", "See e.g this and etc.and more"},
    // Only a full stop can be a decimal point or close an abbreviation.
    Case{"Plan e? yes", "Plan e? Yes"},
    Case{"Call Dr! now", "Call Dr! Now"},
    Case{"Score 3!4 go", "Score 3!4 Go"},
    Case{"Call Dr. now", "Call Dr. now"},
    Case{"Ask \"him. now\" ok", "Ask \"him. now\" ok"}));

INSTANTIATE_TEST_SUITE_P(Spacing, CorrectionTable, ::testing::Values(
    Case{"Hello , world", "Hello, world"},
    Case{"Hello   . Bye !", "Hello. Bye!"},
    Case{"Is it ?", "Is it?"},
    Case{"Hello  world", "Hello world"},
    Case{"Hello\t\tworld", "Hello\t\tworld"},
    Case{"Line one\n    indented", "Line one\n    indented"},
    Case{"Line one    \nNext", "Line one    \nNext"},
    Case{"  Leading and trailing  ", "  Leading and trailing  "},
    Case{"Hello.World", "Hello. World"},
    Case{"Stop!Go?Yes", "Stop! Go? Yes"},
    Case{"Pi is 3.14 and 2.5", "Pi is 3.14 and 2.5"},
    Case{"Ask Mr.Smith or Dr.Who", "Ask Mr.Smith or Dr.Who"},
    Case{"Version 2.0 is out", "Version 2.0 is out"},
    Case{"Hmm...Ok", "Hmm...Ok"},
    Case{"Use ~/a  , then", "Use ~/a, then"},
    Case{"Hello  ,x@y.z", "Hello ,x@y.z"},
    Case{"Use ~/a  and go", "Use ~/a and go"},
    Case{"Try \"x  y\" now", "Try \"x  y\" now"},
    Case{"See www.example.com.Next", "See www.example.com.Next"},
    Case{"End.Next is fine", "End. Next is fine"},
    Case{"end.next is fine", "End. Next is fine"},
    Case{"end.Next is fine", "end.Next is fine"}));

// Conversational writing switches off phrase rules but not misspellings or capitals. A phrase
// needs a plain gap, so "could,of" stays. The contexts 2 and 8 leave the phrase rules on.
INSTANTIATE_TEST_SUITE_P(Phrases, CorrectionTable, ::testing::Values(
    Case{"He could of gone", "He could have gone"},
    Case{"He could of gone", "He could of gone", kConversationalWriting},
    Case{"your welcome", "You're welcome"},
    Case{"your welcome", "Your welcome", kConversationalWriting},
    Case{"teh end", "The end", kConversationalWriting},
    Case{"He could,of", "He could,of"},
    Case{"I love you, come for dinner", "I love you. Come for dinner"},
    Case{"i love you, come for dinner", "I love you. Come for dinner"},
    Case{"I love you,  come for dinner", "I love you, come for dinner"},
    Case{"teh could of", "teh could of", kNoCorrection},
    Case{"He could of", "He could have", 2},
    Case{"He could of", "He could have", 8}));

// At most two adverbs may stand between pronoun and verb, so "he usually really often go" is left
// alone. A preceding "can", "suggest" or "and" blocks the change, as do a comma and protected text
// on either side. Nouns are matched with "is" and "are" but not with other verbs, hence "the
// report need work". A changed verb keeps just its first capital, so "GO" gives "Goes".
INSTANTIATE_TEST_SUITE_P(Agreement, CorrectionTable, ::testing::Values(
    Case{"he go home", "He goes home"},
    Case{"She always go", "She always goes"},
    Case{"he really often go", "He really often goes"},
    Case{"he usually really often go", "He usually really often go"},
    Case{"they goes", "They go"},
    Case{"I has", "I have"},
    Case{"you does", "You do"},
    Case{"I is", "I am"},
    Case{"he am", "He is"},
    Case{"we is", "We are"},
    Case{"you am", "You are"},
    Case{"The reports is ready", "The reports are ready"},
    Case{"the report are", "The report is"},
    Case{"the report need work", "The report need work"},
    Case{"Can he go", "Can he go"},
    Case{"I suggest he go", "I suggest he go"},
    Case{"I suggest that he go", "I suggest that he go"},
    Case{"it is important that he go", "It is important that he go"},
    Case{"I know it work", "I know it works"},
    Case{"I love it go", "I love it go"},
    Case{"Tom and he go", "Tom and he go"},
    Case{"he, go", "He, go"},
    Case{"He Go", "He Goes"},
    Case{"HE GO", "HE Goes"},
    Case{"she try hard but they studies", "She tries hard but they study"},
    Case{"\"he go\"", "\"he go\""},
    Case{"He `go`", "He `go`"},
    Case{"`he` go", "`he` go"},
    Case{"`the report` are", "`the report` are"},
    Case{"It works. he run", "It works. He runs"}));

// Protection covers the marked bytes and not their surroundings: "teh" after a fence or a
// code-like name is still corrected, and the space between a web address and a comma is removed.
// The "they be" row stays unchanged as a whole, including its spacing, while "teh y'all" is
// corrected before the dialect word.
INSTANTIATE_TEST_SUITE_P(ProtectedText, CorrectionTable, ::testing::Values(
    Case{"Say \"teh\" now", "Say \"teh\" now"},
    Case{"Use `teh` here", "Use `teh` here"},
    Case{"```\nteh  ,\n``` teh", "```\nteh  ,\n``` the"},
    Case{"y'all seen teh news", "y'all seen teh news"},
    Case{"they be working , teh", "they be working , teh"},
    Case{"teh y'all", "The y'all"},
    Case{"teh_var and teh", "teh_var and the"},
    Case{"Sooo teh", "Sooo the"},
    Case{"Visit http://teh.example , now", "Visit http://teh.example, now"},
    Case{"Run --teh now", "Run --teh now"},
    Case{"caf\xC3\xA9teh teh", "caf\xC3\xA9teh the"},
    Case{"don\xE2\x80\x99t teh", "don\xE2\x80\x99t the"}));

// Offsets refer to the original text, not to the text after earlier edits: "cat" occupies [5, 8),
// the surplus space [8, 9) and "i" [11, 12).
TEST(RuleEngine, EditsAreExactByteRanges) {
  const Result result = Correct("teh  cat , i", 0, nullptr);
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.edits.size(), 4u);
  EXPECT_EQ(result.edits[0].start, 0u);
  EXPECT_EQ(result.edits[0].end, 3u);
  EXPECT_EQ(result.edits[0].replacement, "The");
  EXPECT_EQ(result.edits[1].start, 3u);
  EXPECT_EQ(result.edits[1].end, 5u);
  EXPECT_EQ(result.edits[1].replacement, " ");
  EXPECT_EQ(result.edits[2].start, 8u);
  EXPECT_EQ(result.edits[2].end, 9u);
  EXPECT_EQ(result.edits[2].replacement, "");
  EXPECT_EQ(result.edits[3].start, 11u);
  EXPECT_EQ(result.edits[3].end, 12u);
  EXPECT_EQ(result.edits[3].replacement, "I");
}

// A space after a sentence mark and the capital of the word behind it start at the same
// offset; the answer carries them as one edit, since consumers take one edit per offset.
TEST(RuleEngine, InsertionAndEditAtTheSameOffsetBecomeOneEdit) {
  struct Expected {
    const char* text;
    uint64_t start;
    uint64_t end;
    const char* replacement;
  };
  // In "Go.teh" three rules meet at offset 3: the missing space, the misspelling and the sentence
  // capital. They must arrive as the single edit [3, 6) with " The".
  for (const Expected& c : {Expected{"Go.teh", 3, 6, " The"}, Expected{"Home early.we could", 11, 13, " We"},
                            Expected{"Stop!go", 5, 7, " Go"}}) {
    const Result result = Correct(c.text, 0, nullptr);
    ASSERT_TRUE(result.ok) << c.text;
    ASSERT_EQ(result.edits.size(), 1u) << c.text;
    EXPECT_EQ(result.edits[0].start, c.start) << c.text;
    EXPECT_EQ(result.edits[0].end, c.end) << c.text;
    EXPECT_EQ(result.edits[0].replacement, c.replacement) << c.text;
  }
}

// Joined, a 64-byte capitalised word would not fit one edit record: the two edits stay apart.
TEST(RuleEngine, JoinedReplacementBeyondTheRecordCapacityStaysTwoEdits) {
  std::string word;
  while (word.size() < 64) word += static_cast<char>('a' + word.size() % 26);
  const Result result = Correct("x." + word, 0, nullptr);
  ASSERT_TRUE(result.ok);
  // The edits are "X" at [0, 1), the inserted space at [2, 2) and the capitalised word from 2.
  // Space and word together would need 65 bytes.
  ASSERT_EQ(result.edits.size(), 3u);
  EXPECT_EQ(result.edits[1].start, 2u);
  EXPECT_EQ(result.edits[1].end, 2u);
  EXPECT_EQ(result.edits[1].replacement, " ");
  EXPECT_EQ(result.edits[2].start, 2u);
  EXPECT_EQ(result.edits[2].replacement, "A" + word.substr(1));
}

TEST(EditOrder, JoinsOnlyAnInsertionWithTheEditAtItsOffset) {
  Result result;
  // Both insertions at 0 flow into the edit [0, 2) in order, giving "<(a". The space at 2 stays
  // alone because the next edit starts at 3, and the insertion at 4 has nothing after it, so six
  // edits become four.
  result.edits = {{0, 0, "<"}, {0, 0, "("}, {0, 2, "a"}, {2, 2, " "}, {3, 4, "b"}, {4, 4, "!"}};
  JoinInsertionsWithFollowingEdits(result, 64);
  ASSERT_EQ(result.edits.size(), 4u);
  EXPECT_EQ(result.edits[0].start, 0u);
  EXPECT_EQ(result.edits[0].end, 2u);
  EXPECT_EQ(result.edits[0].replacement, "<(a");
  EXPECT_EQ(result.edits[1].replacement, " ");
  EXPECT_EQ(result.edits[2].replacement, "b");
  EXPECT_EQ(result.edits[3].replacement, "!");
}

TEST(EditOrder, SortsByStartThenEndAndKeepsTouchingEdits) {
  Result result;
  // The insertion at 3 has the smaller end and must precede [3, 6). Edits that meet at 3 or at 6
  // do not overlap.
  result.edits = {{6, 8, "c"}, {3, 6, "b"}, {3, 3, " "}, {0, 2, "a"}};
  SortAndCheckEdits(result);
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.edits.size(), 4u);
  EXPECT_EQ(result.edits[0].replacement, "a");
  EXPECT_EQ(result.edits[1].replacement, " ");
  EXPECT_EQ(result.edits[2].replacement, "b");
  EXPECT_EQ(result.edits[3].replacement, "c");
}

TEST(EditOrder, OverlappingEditsAreAllDiscarded) {
  Result result;
  result.hasPendingWork = true;
  // After sorting, [4, 6) and [5, 9) share byte 5. The harmless edit at [0, 2) is dropped with
  // them, because a partial answer is not given, but the pending flag is kept.
  result.edits = {{0, 2, "a"}, {5, 9, "c"}, {4, 6, "b"}};
  SortAndCheckEdits(result);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.edits.empty());
  EXPECT_TRUE(result.hasPendingWork);
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

class Utf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Table, StrictUtf8IsRequired) {
  const Utf8Case& c = GetParam();
  for (Context context : {0u, kNoCorrection}) {
    // The leading "teh " would normally give an edit, so an empty list shows that the bad bytes
    // stopped the whole text. The check applies under the no-correction flag too.
    const Result result = Correct("teh " + c.bytes, context, nullptr);
    EXPECT_EQ(result.ok, c.valid) << c.name << " context " << context;
    if (!c.valid) {
      EXPECT_TRUE(result.edits.empty()) << c.name;
    }
  }
}

// Several rows sit on either side of a limit: E0 9F BF is overlong while E0 A0 80 is U+0800, ED 9F
// BF is the last value before the surrogates that begin at ED A0 80, and F4 8F BF BF is the
// highest code point with F4 90 80 80 just above it.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Table, ::testing::Values(
    Utf8Case{"overlong NUL", "\xC0\x80", false},
    Utf8Case{"C1 lead", "\xC1\xBF", false},
    Utf8Case{"encoded surrogate", "\xED\xA0\x80", false},
    Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", false},
    Utf8Case{"F5 lead", "\xF5\x80\x80\x80", false},
    Utf8Case{"lone continuation", "\x80", false},
    Utf8Case{"cut short", "\xE2\x82", false},
    Utf8Case{"bad continuation", "\xE2\x28\xA1", false},
    Utf8Case{"overlong three bytes", "\xE0\x9F\xBF", false},
    Utf8Case{"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
    Utf8Case{"FF", "\xFF", false},
    Utf8Case{"U+0800", "\xE0\xA0\x80", true},
    Utf8Case{"U+D7FF", "\xED\x9F\xBF", true},
    Utf8Case{"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
    Utf8Case{"emoji", "\xF0\x9F\x98\x80", true},
    Utf8Case{"euro", "\xE2\x82\xAC", true}),
    [](const auto& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "above U+10FFFF" becomes
      // "above_U_10FFFF". The cast is needed because std::isalnum does not accept negative char
      // values.
      for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(RuleEngine, NoCorrectionFlagReturnsNothingForAnyValidText) {
  FakeDictionary dictionary({});
  // An extra context bit beside the flag must not weaken it, and the dictionary must not be asked
  // even once.
  const Result result = Correct("teh  alot , he go.could of", kNoCorrection | 1, &dictionary);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.edits.empty());
  EXPECT_EQ(dictionary.TotalAsked(), 0);
}

TEST(RuleEngine, OnlyLowercaseWordsOfFiveToTwentyFourBytesReachTheDictionary) {
  FakeDictionary dictionary({});
  // The 25 letters from a to y are one byte too long; the 24 from a to x below are the longest
  // word still looked up.
  const std::string longWord = "abcdefghijklmnopqrstuvwxy";
  const std::string longestWord = "abcdefghijklmnopqrstuvwx";
  // The digit cuts "qwe1rty" into two words of three letters, both too short. "Qwerty" fails for
  // its capital and "inside" because it is code.
  Correct("abcd Qwerty qwe1rty " + longWord + " " + longestWord + " xqzvk `inside`", 0, &dictionary);
  EXPECT_EQ(dictionary.TimesAsked("abcd"), 0);
  EXPECT_EQ(dictionary.TimesAsked("Qwerty"), 0);
  EXPECT_EQ(dictionary.TimesAsked("qwe"), 0);
  EXPECT_EQ(dictionary.TimesAsked(longWord), 0);
  EXPECT_EQ(dictionary.TimesAsked("inside"), 0);
  // Just a lower bound, since a repair search may ask for the same word again.
  EXPECT_GT(dictionary.TimesAsked("xqzvk"), 0);
  EXPECT_GT(dictionary.TimesAsked(longestWord), 0);
}

TEST(RuleEngine, DictionaryRepairBecomesAnEditAndSpentBudgetIsPending) {
  // Thirteen unknown candidates: the first twelve use the budget, the thirteenth is pending.
  FakeDictionary dictionary({"hello"});
  std::string text = "hlelo";
  // Adds the twelve words from "zzaqqx" to "zzlqqx", which with "hlelo" makes thirteen.
  for (char c = 'a'; c < 'a' + 12; ++c) text += std::string(" zz") + c + "qqx";
  const Result result = Correct(text, 0, &dictionary);
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.hasPendingWork);
  ASSERT_EQ(result.edits.size(), 1u);
  // Swapping two letters gives the known word "hello", and its place at the start of the text adds
  // the capital.
  EXPECT_EQ(result.edits[0].replacement, "Hello");
  // The last word was never searched: only its own look-up happened.
  EXPECT_EQ(dictionary.TimesAsked("zzlqqx"), 1);
  // "zlzqqx" swaps two neighbouring letters of the last word, a candidate a repair search would
  // have tried.
  EXPECT_EQ(dictionary.TimesAsked("zlzqqx"), 0);
}

}  // namespace
}  // namespace diro::wendril
