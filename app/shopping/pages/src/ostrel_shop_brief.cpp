/*
 * Scans the brief's text for words with a pattern and reads a typed quantity strictly; both
 * functions keep nothing between calls except their compiled patterns.
 */
#include "ostrel_shop_brief.h"

#include <diro/platform/text_helpers.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <set>

namespace diro::shopping {

std::vector<std::string> ostrelShopMeaningKeywords(std::string_view brief) {
  // Letters outside ASCII end a word, so "café" gives "caf", while "oat" passes and "ox" is too
  // short.
  static const std::regex kWord("[A-Za-z][A-Za-z'-]{2,}");
  static const std::set<std::string> kDropped = {"the", "and", "for", "with", "that", "this", "from", "want", "need"};
  std::string lower(brief);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::vector<std::string> keywords;
  std::set<std::string> seen;
  for (auto match = std::sregex_iterator(lower.begin(), lower.end(), kWord); match != std::sregex_iterator(); ++match) {
    const std::string word = match->str();
    if (kDropped.count(word) || !seen.insert(word).second) continue;
    keywords.push_back(word);
    if (keywords.size() == 20) break;
  }
  return keywords;
}

std::optional<long long> ostrelShopWholeNumber(std::string_view text) {
  // At most 18 digits always fit a long long, so std::stoll below cannot overflow; "1.5", an empty
  // text and 19 digits give none.
  static const std::regex kWhole("[+-]?[0-9]{1,18}");
  const std::string trimmed = platform::diroTrimmedText(std::string(text));
  if (!std::regex_match(trimmed, kWhole)) return std::nullopt;
  return std::stoll(trimmed);
}

}  // namespace diro::shopping
