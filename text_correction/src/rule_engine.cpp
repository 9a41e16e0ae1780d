/*
 * Applies the correction rules to one text and returns the changes as byte-range edits. The text
 * is split into words outside and inside protected spans, and the word rules write into each
 * word's replacement, where later rules build on earlier ones. Words whose replacement differs
 * from their text then become edits, joined by edits for spacing that work on the raw text.
 * Sorting, an overlap check and joining finish the answer.
 */
#include "rule_engine.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "agreement.h"
#include "diro_wendril/plain_interface.h"
#include "edit_order.h"
#include "protected_spans.h"
#include "spellings.h"
#include "text_bytes.h"
#include "utf8_validation.h"
#include "word_dictionary.h"
#include "words.h"

namespace diro::wendril {
namespace {

// Dictionary work is the only costly step, so one call spends at most this many repairs.
constexpr unsigned kRepairBudget = 12;
// These bounds match the ones in IsLexicalCandidate, so words that Repair would refuse for their
// length cost no dictionary look-up.
constexpr std::size_t kShortestRepairWord = 5;
constexpr std::size_t kLongestRepairWord = 24;

bool IsSentenceMark(char c) { return c == '.' || c == '!' || c == '?'; }

// The first matching branch wins, so a word in the spelling table never reaches the dictionary or
// spends budget.
void CorrectWord(Word& word, const WordDictionary* dictionary, unsigned& budget, Result& result) {
  const auto& spellings = Spellings();
  if (const auto found = spellings.find(word.lower); found != spellings.end()) {
    word.replacement = found->second;
    // The table holds lowercase keys; a capital in the text is carried over, so "Teh" becomes
    // "The".
    if (IsAsciiUpper(word.text[0]) && !word.replacement.empty()) {
      word.replacement[0] = AsciiToUpper(word.replacement[0]);
    }
  } else if (word.lower == "i") {
    word.replacement = "I";
  } else if (word.lower == "i'm" || word.lower == "i'll" || word.lower == "i've" ||
             word.lower == "i'd") {
    // Only the first letter changes; the rest keeps the writer's form.
    word.replacement = word.text;
    word.replacement[0] = 'I';
  } else if (dictionary != nullptr && word.text.size() >= kShortestRepairWord &&
             word.text.size() <= kLongestRepairWord && word.text == word.lower &&
             !dictionary->Contains(word.text)) {
    bool pending = false;
    std::string repair = dictionary->Repair(word.text, &budget, &pending);
    // Pending describes this word alone, while the flag in the result is only ever set here. One
    // word left over after the budget is spent is therefore enough to mark the whole result.
    if (pending) result.hasPendingWork = true;
    if (!repair.empty()) word.replacement = std::move(repair);
  }
}

// "could of" and "your welcome"; left alone in conversational writing.
void ApplyPhraseRules(const std::string& text, std::vector<Word>& words) {
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    Word& first = words[i];
    Word& second = words[i + 1];
    if (first.inProtectedSpan || second.inProtectedSpan || !IsPlainGap(text, first, second)) continue;
    if (first.lower == "could" && second.lower == "of") second.replacement = "have";
    // The replacement is lowercase even for "Your welcome"; at the start of a sentence
    // CapitaliseSentenceStarts later makes it "You're".
    if (first.lower == "your" && second.lower == "welcome") first.replacement = "you're";
  }
}

// "I love you, come for dinner" is two sentences.
void ApplyDinnerRule(const std::string& text, std::vector<Word>& words, Result& result) {
  static constexpr std::string_view kRun[] = {"i", "love", "you", "come", "for", "dinner"};
  constexpr std::size_t kRunLength = std::size(kRun);
  // The sum on the left avoids a subtraction that would wrap around for texts of fewer than six
  // words.
  for (std::size_t i = 0; i + kRunLength <= words.size(); ++i) {
    bool matches = true;
    for (std::size_t k = 0; k < kRunLength && matches; ++k) matches = words[i + k].lower == kRun[k];
    if (!matches) continue;
    Word& you = words[i + 2];
    Word& come = words[i + 3];
    if (you.inProtectedSpan || come.inProtectedSpan) continue;
    if (std::string_view(text).substr(you.end, come.start - you.end) != ", ") continue;
    result.edits.push_back({you.end, come.start, ". "});
    come.replacement = "Come";
  }
}

bool IsAbbreviation(std::string_view lowerLetters) {
  static constexpr std::string_view kAbbreviations[] = {"mr", "mrs", "ms", "dr", "st",
                                                        "jr", "sr",  "e",  "g",  "etc"};
  // The search needs lowercase input without the full stop. With no letters before the mark the
  // input is empty and matches nothing.
  return std::find(std::begin(kAbbreviations), std::end(kAbbreviations), lowerLetters) !=
         std::end(kAbbreviations);
}

// The ASCII letters directly before `p` form one of the abbreviations above ("Mr.", "e.g").
bool FollowsAbbreviation(const std::string& text, std::size_t p) {
  std::size_t letters = p;
  while (letters > 0 && IsAsciiLetter(text[letters - 1])) --letters;
  return IsAbbreviation(AsciiLowercase(std::string_view(text).substr(letters, p - letters)));
}

// A digit on both sides: the mark is part of a number such as 3.14.
bool IsInsideNumber(const std::string& text, std::size_t p) {
  return p > 0 && p + 1 < text.size() && IsAsciiDigit(text[p - 1]) && IsAsciiDigit(text[p + 1]);
}

// Line breaks alone do not end a sentence; an unprotected ".", "!" or "?" in the gap does.
bool StartsSentence(const std::string& text, const std::vector<Word>& words, std::size_t index,
                    const ProtectedSpans& spans) {
  if (index == 0) return true;
  // Only the gap between the previous word and this one is searched.
  for (uint64_t p = words[index - 1].end; p < words[index].start; ++p) {
    if (!IsSentenceMark(text[p]) || spans.Covers(p)) continue;
    // A decimal point or the full stop of an abbreviation does not end a sentence either;
    // capitalising after them would turn "3.14 each" into "3.14 Each". An exclamation or
    // question mark always does ("Plan e? Yes").
    if (text[p] == '.' && (IsInsideNumber(text, p) || FollowsAbbreviation(text, p))) continue;
    return true;
  }
  return false;
}

void CapitaliseSentenceStarts(const std::string& text, std::vector<Word>& words,
                              const ProtectedSpans& spans) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    Word& word = words[i];
    // The test looks at the replacement, not at the text, so a word that an earlier rule rewrote
    // is capitalised as well: "alot" at the start of a text ends as "A lot".
    if (!word.inProtectedSpan && !word.replacement.empty() && IsAsciiLower(word.replacement[0]) &&
        StartsSentence(text, words, i, spans)) {
      word.replacement[0] = AsciiToUpper(word.replacement[0]);
    }
  }
}

bool NextToLineFeed(const std::string& text, std::size_t s, std::size_t e) {
  return (s > 0 && text[s - 1] == '\n') || (e < text.size() && text[e] == '\n');
}

void AddSpaceEdits(const std::string& text, const ProtectedSpans& spans, Result& result) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != ' ') {
      ++i;
      continue;
    }
    const std::size_t s = i;
    std::size_t e = s;
    while (e < text.size() && text[e] == ' ') ++e;
    i = e;
    // Spaces at the very start or end of the text stay. Leaving early at the end also guarantees
    // that text[e] below exists.
    if (e == text.size() || s == 0) continue;

    const char next = text[e];
    // Even a single space before a mark is removed: "Hi !" gives the edit [2, 3) with an empty
    // replacement.
    if ((next == ',' || IsSentenceMark(next)) && !spans.MeetsRunBeforeMark(s, e)) {
      result.edits.push_back({s, e, ""});
      continue;
    }
    // One space is enough between words, but indentation and spaces before a line end stay.
    if (e - s >= 2 && !NextToLineFeed(text, s, e) && !spans.MeetsRange(s, e)) {
      result.edits.push_back({s, e, " "});
    }
  }
}

void AddMissingSpacesAfterMarks(const std::string& text, const ProtectedSpans& spans, Result& result) {
  if (text.size() < 2) return;
  // The bound keeps text[p + 1] inside the text; a mark in the last position needs no space after
  // it.
  for (std::size_t p = 0; p + 2 <= text.size(); ++p) {
    const char mark = text[p];
    if (!IsSentenceMark(mark)) continue;
    const char next = text[p + 1];
    if (IsCSpace(next) || spans.Covers(p)) continue;
    // Runs of the same mark are left alone: in "Wait!!no" the first mark has a twin after it and
    // the second has one before it.
    if (next == mark || (p > 0 && text[p - 1] == mark)) continue;
    if (IsInsideNumber(text, p) || FollowsAbbreviation(text, p)) continue;
    if (!IsAsciiLetter(next)) continue;
    // An empty range is an insertion: for "Hi.there" it is [3, 3), directly before the "t".
    result.edits.push_back({p + 1, p + 1, " "});
  }
}

}  // namespace

Result Correct(const std::string& text, Context context, const WordDictionary* dictionary) {
  Result result;
  if (!IsStrictUtf8(text)) {
    result.ok = false;
    return result;
  }
  if ((context & kNoCorrection) != 0) return result;

  const ProtectedSpans spans = ProtectedSpans::Find(text);
  std::vector<Word> words = SplitWords(text, spans);

  // The budget is shared by all words of the call, so earlier words use it up first.
  unsigned budget = kRepairBudget;
  for (Word& word : words) {
    if (!word.inProtectedSpan) CorrectWord(word, dictionary, budget, result);
  }
  AddAgreement(text, &words);
  if ((context & kConversationalWriting) == 0) ApplyPhraseRules(text, words);
  ApplyDinnerRule(text, words, result);
  // Has to follow the rules that set replacements; a lowercase phrase written after this step
  // would keep its small letter at the start of a sentence.
  CapitaliseSentenceStarts(text, words, spans);

  for (const Word& word : words) {
    if (!word.inProtectedSpan && word.replacement != word.text) {
      result.edits.push_back({word.start, word.end, word.replacement});
    }
  }
  AddSpaceEdits(text, spans, result);
  AddMissingSpacesAfterMarks(text, spans, result);

  // Sorting puts an insertion before a word edit that starts at the same offset, because its end
  // is smaller; the joining step relies on that order.
  SortAndCheckEdits(result);
  // The limit is the replacement size CorrectIntoRecords accepts, so joining does not create an
  // edit too long for a record.
  JoinInsertionsWithFollowingEdits(result, DIRO_WENDRIL_REPLACEMENT_CAPACITY);
  return result;
}

}  // namespace diro::wendril
