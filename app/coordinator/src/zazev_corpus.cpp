/*
 * Finds the passages of a bundled library that best match a query and joins them into one labelled
 * text. fromDecoded() cuts every usable corpus entry into overlapping windows and stores each with
 * a normalized copy for matching. contextFor() normalizes the query by the same rules, weighs its
 * words by rarity, scores the windows and takes the best within a budget. The two sides must share
 * normalize(), or words would stop matching. Window and budget lengths count code points, and a
 * query without a match gives an empty string.
 */
#include <diro/coordinator/zazev_corpus.h>

#include <diro/platform/asset_bundle.h>

#include "riduzoviv_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace diro::coordinator {
namespace {

using platform::Json;
using Passage = ZazevCorpusRetriever::Passage;

// Words of one or two letters need no entry, because tokensOf() drops them by length.
constexpr std::array<std::string_view, 26> kStopWords = {
    "and",  "are",  "but",   "can",   "for",   "from",  "have", "how",   "into",
    "its",  "not",  "that",  "the",   "their", "then",  "this", "was",   "what",
    "when", "where", "which", "who",  "will",  "with",  "would", "you"};

bool isStopWord(std::string_view word) {
  return word == "your" ||
         std::find(kStopWords.begin(), kStopWords.end(), word) != kStopWords.end();
}

// Lower case; every run of characters other than a-z, 0-9 and the apostrophe becomes one space.
std::string normalize(std::string_view text) {
  const std::string lower = platform::diroLowerCased(text);
  std::string normalized;
  bool gap = false;
  for (char c : lower) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'') {
      // The space is written only once another kept character follows, so none stands at either
      // end: "Soup, & Tea!" becomes "soup tea". Accented letters count as gaps too.
      if (gap && !normalized.empty()) normalized += ' ';
      normalized += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return normalized;
}

// Keeps the first occurrence of each useful word, in order: "how to cook the rice rice" gives
// "cook" and "rice".
std::vector<std::string> tokensOf(const std::string& normalized) {
  std::vector<std::string> tokens;
  std::set<std::string> seen;
  for (std::string& word : platform::diroSplitAtSpaceAndMark(normalized)) {
    if (word.size() < 3 || isStopWord(word) || !seen.insert(word).second) continue;
    tokens.push_back(std::move(word));
  }
  return tokens;
}

std::string textOf(const Json& value) {
  if (value.is_null()) return "";
  return value.is_string() ? value.get<std::string>() : value.dump();
}

void addWindows(std::vector<Passage>& passages, const std::string& filename, const std::string& source,
                const std::string& content) {
  const std::u32string text = detail::codePointsOf(platform::diroTrimSpaceAndMark(detail::collapseWhiteSpace(content)));
  if (text.empty()) return;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = std::min(start + ZazevCorpusRetriever::kWindow, text.size());
    if (end < text.size()) {
      // A window that stops inside the text is cut back to the last space so that it does not
      // split a word. This is done only if more than 500 code points remain, which keeps a very
      // long unbroken run from shrinking the window to almost nothing.
      const std::size_t space = text.rfind(U' ', end);
      if (space != std::u32string::npos && space > start + 500) end = space;
    }
    std::string window(platform::diroTrimSpaceAndMark(detail::utf8Of(std::u32string_view(text).substr(start, end - start))));
    if (detail::codePointsOf(window).size() >= ZazevCorpusRetriever::kShortestWindow) {
      std::string normalized = normalize(window);
      const bool royalist = platform::diroLowerCased(filename).find("royalist") != std::string::npos;
      passages.push_back({filename, source, std::move(window), std::move(normalized), royalist});
    }
    // The end of the text must be tested before stepping back, or the overlap would keep yielding
    // windows of the same tail. The start + 1 below makes every step move forward.
    if (end >= text.size()) break;
    start = std::max(start + 1, end - ZazevCorpusRetriever::kOverlap);
  }
}

// Counts without overlap and stops at `most`. Matches are plain substrings, so "rice" is also
// found in "licorice".
int occurrences(const std::string& text, const std::string& token, int most) {
  int count = 0;
  for (std::size_t at = text.find(token); at != std::string::npos && count < most;
       at = text.find(token, at + token.size())) {
    ++count;
  }
  return count;
}

}  // namespace

platform::Task<std::shared_ptr<const ZazevCorpusRetriever>> ZazevCorpusRetriever::loadDefault() {
  const std::string text = co_await platform::AssetBundle::read(kAsset);
  co_return std::make_shared<const ZazevCorpusRetriever>(
      fromDecoded(platform::parseJson(text, "The persona library")));
}

ZazevCorpusRetriever ZazevCorpusRetriever::fromDecoded(const Json& decoded) {
  ZazevCorpusRetriever retriever;
  // A library without a corpus list gives a retriever with no passages, for which contextFor()
  // returns an empty string.
  if (!decoded.is_object() || !decoded.value("corpus", Json()).is_array()) return retriever;
  for (const Json& entry : decoded["corpus"]) {
    if (!entry.is_object()) continue;
    std::string filename(platform::diroTrimSpaceAndMark(textOf(entry.value("filename", Json()))));
    if (!entry.contains("filename") || entry["filename"].is_null()) filename = "Fusion source";
    const std::string source(platform::diroTrimSpaceAndMark(textOf(entry.value("source", Json()))));
    addWindows(retriever.passages_, filename, source, textOf(entry.value("content", Json())));
  }
  return retriever;
}

std::string ZazevCorpusRetriever::contextFor(std::string_view query) const {
  const std::string q = normalize(query);
  const std::vector<std::string> tokens = tokensOf(q);
  if (q.empty() || tokens.empty() || passages_.empty()) return "";

  const double count = static_cast<double>(passages_.size());
  std::vector<double> weights;
  for (const std::string& token : tokens) {
    const auto df = std::count_if(passages_.begin(), passages_.end(), [&](const Passage& passage) {
      return passage.normalized.find(token) != std::string::npos;
    });
    // With 99 passages, a word found in 9 of them gets ln(100 / 10) + 1, about 3.3, and one found
    // in all gets 1. Adding one to both counts avoids a division by zero for a word found nowhere.
    // Words of seven or more characters weigh 5 times their rarity, shorter ones 3 times.
    const double rarity = std::log((count + 1) / (static_cast<double>(df) + 1)) + 1;
    weights.push_back(rarity * (token.size() < 7 ? 3 : 5));
  }
  // Seven words need ceil(3.15) = 4 matches to be kept and ceil(4.2) = 5 for the bonus below. One
  // or two words need a single match.
  const std::size_t required =
      tokens.size() <= 2 ? 1
                         : std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(0.45 * tokens.size())));
  const std::size_t most = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(0.6 * tokens.size())));

  struct Scored {
    const Passage* passage;
    double score;
  };
  std::vector<Scored> kept;
  for (const Passage& passage : passages_) {
    double score = passage.normalized.find(q) != std::string::npos ? 90 : 0;
    std::size_t matched = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const int found = occurrences(passage.normalized, tokens[i], 5);
      if (found == 0) continue;
      ++matched;
      // At most four occurrences of a word count, so repetition alone cannot outweigh a passage
      // that matches more of the query.
      score += std::min(found, 4) * weights[i];
    }
    if (matched < required) continue;
    if (matched == tokens.size()) score += 28;
    if (matched >= most) score += 12;
    if (passage.royalist) score += 18;
    if (score > 0) kept.push_back({&passage, score});
  }
  // The stable sort keeps passages of equal score in library order, so the same query gives the
  // same context.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });

  std::vector<const Passage*> selected;
  std::set<std::string> openings;
  std::size_t used = 0;
  for (const Scored& entry : kept) {
    if (selected.size() == kMostPassages || used >= kContextBudget) break;
    const std::u32string normalized = detail::codePointsOf(entry.passage->normalized);
    // Passages with the same first 120 normalized code points count as duplicates, and the best
    // scored one stands for them. The opening is recorded before the length test, so a passage
    // skipped for its length still bars later ones like it.
    if (!openings.insert(detail::utf8Of(std::u32string_view(normalized).substr(0, 120))).second) continue;
    const std::size_t length = detail::codePointsOf(entry.passage->text).size();
    // The first passage is taken even if it alone exceeds the budget. Later ones that do not fit
    // are skipped, not ended on, since a shorter one may still fit. The label lines are not
    // counted.
    if (!selected.empty() && used + length > kContextBudget) continue;
    selected.push_back(entry.passage);
    used += length;
  }
  std::string context;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (i > 0) context += "\n\n";
    context += "[Fusion passage " + std::to_string(i + 1) + ": " + selected[i]->filename;
    if (!selected[i]->source.empty()) context += " — " + selected[i]->source;
    context += "]\n" + selected[i]->text;
  }
  return context;
}

}  // namespace diro::coordinator
