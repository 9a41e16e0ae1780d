#include "correction_entry.h"

#include "bundled_dictionary.h"
#include "rule_engine.h"
#include "utf8_validation.h"

namespace diro::wendril {

Result::~Result() = default;

Result CorrectWithBundledDictionary(const std::string& text, Context context) {
  // Only texts that will really be corrected open the dictionary, so a refused or empty text
  // never pays for loading it.
  const bool wantsDictionary = !text.empty() && (context & kNoCorrection) == 0 && IsStrictUtf8(text);
  return Correct(text, context, wantsDictionary ? BundledEnglishDictionary() : nullptr);
}

Result Correct(const std::string& text, Context context) noexcept {
  // No exception crosses the library's boundary: a correction that fails inside counts as a
  // text that was not processed.
  try {
    return CorrectWithBundledDictionary(text, context);
  } catch (...) {
    Result failed;
    failed.ok = false;
    return failed;
  }
}

}  // namespace diro::wendril
