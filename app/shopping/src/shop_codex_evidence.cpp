/*
 * Accepts a corpus revision and its passages as evidence only if their counts and sizes are within
 * limits. Each passage's text is recounted and compared with the word range it claims.
 */
#include <diro/shopping/shop_codex_evidence.h>

#include "shop_text.h"

#include <diro/platform/errors.h>

namespace diro::shopping {
namespace {

bool isWordCharacter(char c) {
  // ASCII only, so the bytes of an accented letter end a word: "naïve" counts as two.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The length of a joiner at `at` (’ is three bytes), or 0.
std::size_t joinerAt(std::string_view text, std::size_t at) {
  if (text[at] == '\'' || text[at] == '-') return 1;
  return text.substr(at, 3) == "\u2019" ? 3 : 0;
}

}  // namespace

int ostrelShopWordCount(std::string_view text) {
  int count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!isWordCharacter(text[at])) {
      ++at;
      continue;
    }
    ++count;
    while (true) {
      while (at < text.size() && isWordCharacter(text[at])) ++at;
      const std::size_t joiner = at < text.size() ? joinerAt(text, at) : 0;
      // A joiner extends a word only when a word character follows it directly: "well-made" is one
      // word, "well- made" and "well--made" are two.
      if (joiner == 0 || at + joiner >= text.size() || !isWordCharacter(text[at + joiner])) break;
      at += joiner;
    }
  }
  return count;
}

OstrelShopCodexEvidence::OstrelShopCodexEvidence(
    std::string corpusRevision, std::vector<accounts::OstrelConquerorPassage> passages)
    : corpusRevision_(std::move(corpusRevision)), passages_(std::move(passages)) {
  for (const accounts::OstrelConquerorPassage& passage : passages_) {
    const int words = ostrelShopWordCount(passage.text());
    // The end of the range is exclusive: a passage from 100 to 150 must hold exactly 50 words.
    if (words < 1 || words > kMaxPassageWords || words != passage.wordEnd() - passage.wordStart()) {
      throw FormatError("Invalid Shop Codex passage.");
    }
  }
  const int revision = detail::units(corpusRevision_);
  if (revision < 1 || revision > kMaxRevision || passages_.empty() ||
      passages_.size() > kMaxPassages) {
    throw FormatError("Invalid Shop Codex evidence.");
  }
}

}  // namespace diro::shopping
