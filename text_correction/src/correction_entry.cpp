#include "bundled_dictionary.h"
#include "diro_wendril/correction.h"
#include "rule_engine.h"
#include "utf8_validation.h"

namespace diro::wendril {

Result::~Result() = default;

Result Correct(const std::string& text, Context context) {
  // Only texts that will really be corrected open the dictionary, so a refused or empty text
  // never pays for loading it.
  const bool wantsDictionary = !text.empty() && (context & kNoCorrection) == 0 && IsStrictUtf8(text);
  return Correct(text, context, wantsDictionary ? BundledEnglishDictionary() : nullptr);
}

}  // namespace diro::wendril
