/*
 * Cuts a text into ASCII words with half-open byte offsets and tests what lies between two of
 * them. SplitWords fixes each word's protection once, from the given spans, and IsPlainGap relies
 * on the offsets it stored.
 */
#include "words.h"

#include "protected_spans.h"
#include "text_bytes.h"

namespace diro::wendril {

std::vector<Word> SplitWords(const std::string& text, const ProtectedSpans& spans) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsAsciiLetter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && (IsAsciiLetter(text[end]) || text[end] == '\'')) ++end;
    Word word;
    word.start = i;
    word.end = end;
    word.text = text.substr(i, end - i);
    word.lower = AsciiLowercase(word.text);
    // Starts equal to the text, so a word counts as changed only when a rule gives it something
    // different.
    word.replacement = word.text;
    word.inProtectedSpan = spans.MeetsRange(i, end);
    words.push_back(std::move(word));
    i = end;
  }
  return words;
}

bool IsPlainGap(const std::string& text, const Word& first, const Word& second) {
  // An empty gap and words passed in the wrong order both give false.
  if (second.start <= first.end) return false;
  for (uint64_t i = first.end; i < second.start; ++i) {
    if (text[i] != ' ' && text[i] != '\t') return false;
  }
  return true;
}

}  // namespace diro::wendril
