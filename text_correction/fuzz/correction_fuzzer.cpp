// Feeds arbitrary bytes to the correction engine and checks what every caller relies on:
// invalid UTF-8 is refused, and accepted texts get sorted, non-overlapping edits that lie on
// character boundaries inside the text.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "rule_engine.h"
#include "utf8_validation.h"
#include "word_dictionary.h"

namespace {

class SmallDictionary : public diro::wendril::WordDictionary {
 public:
  bool Contains(const std::string& word) const override {
    static const std::set<std::string> known = {"hello", "stop", "call", "me", "get", "home",
                                                "good", "morning", "dinner", "later"};
    return known.count(word) != 0;
  }
};

bool OnBoundary(const std::string& text, uint64_t offset) {
  return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0u) != 0x80u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t context = data[0] & 0x0Fu;
  const bool withDictionary = (data[0] & 0x10u) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  static const SmallDictionary dictionary;

  const diro::wendril::Result result =
      diro::wendril::Correct(text, context, withDictionary ? &dictionary : nullptr);
  if (!diro::wendril::IsStrictUtf8(text) && result.ok) __builtin_trap();
  if (!result.ok && !result.edits.empty()) __builtin_trap();
  uint64_t previousEnd = 0;
  for (const diro::wendril::Edit& edit : result.edits) {
    if (edit.start > edit.end || edit.end > text.size() || edit.start < previousEnd) __builtin_trap();
    if (!OnBoundary(text, edit.start) || !OnBoundary(text, edit.end)) __builtin_trap();
    if (!diro::wendril::IsStrictUtf8(edit.replacement)) __builtin_trap();
    previousEnd = edit.end;
  }
  return 0;
}
