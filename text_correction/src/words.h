#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace diro::wendril {

class ProtectedSpans;

// One word of the text: an ASCII letter followed by ASCII letters and apostrophes. Rules
// change only `replacement`; the engine turns changed words into edits.
struct Word {
  uint64_t start = 0;
  uint64_t end = 0;
  std::string text;
  std::string lower;
  std::string replacement;
  bool inProtectedSpan = false;
};

std::vector<Word> SplitWords(const std::string& text, const ProtectedSpans& spans);

// The bytes between two neighbouring words are not empty and are only spaces and tabs.
bool IsPlainGap(const std::string& text, const Word& first, const Word& second);

}  // namespace diro::wendril
