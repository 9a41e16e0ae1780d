/*
 * Turns a JSON request holding a question and keywords into one JSON text of excerpts from codex
 * books. collect validates the request through keywordsOf, searches the library page by page for
 * each distinct keyword, picks books in rank order under a budget, reads them and cuts a window of
 * text around each match. KeywordState carries what a keyword's search found and the gaps met on
 * the way, and those gaps end up in the coverage list. A malformed request throws, while a failed
 * search or book read is recorded as a gap and the rest goes on.
 */
#include <diro/coordinator/riduzoviv_codex_search.h>

#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::coordinator {

namespace {

using platform::OrderedJson;

constexpr const char* kInvalidTerms = "Invalid Codex search terms.";
// Caps the rank that can be picked for a keyword: rounds 0 to 59 look at indexes 0 to 59, so a
// later entry is read only if another keyword ranks it higher.
constexpr int kRounds = 60;

struct KeywordState {
  // Kept in search order across pages, since the index serves as the rank when books are chosen.
  std::vector<codex::DiroCodexEntry> entries;
  std::vector<std::string> gaps;
};

// Returns the keywords in request order with duplicates kept, so positions match the per-keyword
// counters in collect. A missing "keywords" becomes a JSON null and fails the list check; a single
// blank, overlong or non-string keyword rejects the whole request.
std::vector<std::string> keywordsOf(const OrderedJson& request) {
  if (!request.is_object()) throw FormatError("The Codex search request is not an object.");
  const OrderedJson& keywords = request.contains("keywords") ? request.at("keywords") : OrderedJson();
  if (!keywords.is_array()) throw FormatError("The Codex search keywords are not a list.");
  if (!request.contains("question") || !request.at("question").is_string()) throw FormatError(kInvalidTerms);
  if (keywords.empty() || keywords.size() > RiduzovivCodexSearch::kMaxKeywords) throw FormatError(kInvalidTerms);
  std::vector<std::string> result;
  for (const OrderedJson& keyword : keywords) {
    if (!keyword.is_string()) throw FormatError(kInvalidTerms);
    const std::string& text = keyword.get_ref<const std::string&>();
    if (platform::diroIsBlank(text) || platform::utf16Length(text) > RiduzovivCodexSearch::kMaxKeywordUnits) {
      throw FormatError(kInvalidTerms);
    }
    result.push_back(text);
  }
  return result;
}

// Puts a backslash before regex metacharacters so a keyword matches literally: "a.b" becomes
// "a\.b" and no longer matches "axb".
std::string escapedForPattern(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}/-").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// start and end count UTF-16 units, but std::string is cut by bytes, so both are converted first.
// In UTF-8 "é cat", unit 2 is byte 3 because é takes two bytes. The object reports the unit
// offsets, and "page" is null when the block has no number.
OrderedJson excerptObject(const std::string& id, const codex::DiroCodexEntry& entry,
                          const codex::DiroCodexBook& book, const codex::DiroCodexChapter& chapter,
                          std::size_t blockIndex, const codex::DiroCodexBlock& block, int start,
                          int end, const std::string& keyword) {
  const std::string& text = block.text();
  const std::size_t from = platform::byteOffsetOfUtf16(text, start);
  const std::size_t to = platform::byteOffsetOfUtf16(text, end);
  OrderedJson excerpt = OrderedJson::object();
  excerpt["id"] = id;
  excerpt["bookId"] = entry.id();
  excerpt["title"] = book.title();
  excerpt["authors"] = book.authors();
  excerpt["chapter"] = chapter.title();
  excerpt["block"] = blockIndex;
  excerpt["page"] = block.number() ? OrderedJson(*block.number()) : OrderedJson();
  excerpt["characterStart"] = start;
  excerpt["characterEnd"] = end;
  excerpt["matchedTerm"] = keyword;
  excerpt["text"] = text.substr(from, to - from);
  excerpt["source"] = "Firebase codexSearch/codexRead";
  return excerpt;
}

}  // namespace

RiduzovivCodexSearch::RiduzovivCodexSearch(codex::DiroCodexLibrary library,
                                           RiduzovivAccountCheck accountCheck,
                                           RiduzovivCodexLimits limits)
    : library_(std::move(library)), accountCheck_(std::move(accountCheck)), limits_(limits) {}

// The coroutine frame owns input but reaches the members through this, so the object must outlive
// the returned task.
platform::Task<std::string> RiduzovivCodexSearch::collect(std::string input) const {
  const OrderedJson request = platform::parseOrderedJson(input, "The Codex search request");
  const std::vector<std::string> keywords = keywordsOf(request);

  // Searched once per distinct keyword; a keyword listed twice shares its state.
  std::map<std::string, KeywordState> states;
  for (const std::string& keyword : keywords) {
    if (states.count(keyword)) continue;
    KeywordState& state = states[keyword];
    std::int64_t offset = 0;
    bool more = true;
    for (int page = 0; page < limits_.pagesPerKeyword && more; ++page) {
      // Called outside the try, so an exception from it ends the whole collection instead of
      // turning into a search gap.
      accountCheck_();
      bool failed = false;
      codex::DiroCodexSearchPage found;
      try {
        auto searching = library_.search(keyword, offset);
        found = co_await std::move(searching);
      } catch (const std::exception&) {
        failed = true;
      }
      if (failed) {
        accountCheck_();
        state.gaps.push_back("Catalog search did not finish.");
        // Clearing more keeps a failed search from also reporting that pages remain. Entries from
        // earlier pages stay usable.
        more = false;
        break;
      }
      state.entries.insert(state.entries.end(), found.results.begin(), found.results.end());
      offset = found.nextOffset;
      more = found.hasMore;
    }
    // Still true here when the page limit ran out while the last page announced more.
    if (more) state.gaps.push_back("Additional search pages remain.");
  }

  // Rank 1 of every keyword before rank 2 of any.
  std::vector<codex::DiroCodexEntry> chosen;
  std::set<std::string> chosenIds;
  // Example with a budget of two books: A found x, y and B found x, z. Round 0 takes x once, round
  // 1 takes y, and z no longer fits, so B gets the "not inspected" gap below.
  for (int round = 0; round < kRounds; ++round) {
    for (const std::string& keyword : keywords) {
      const auto& entries = states[keyword].entries;
      if (round >= static_cast<int>(entries.size())) continue;
      // Must come before the insert into chosenIds; otherwise a book over budget would count as
      // chosen and its gap would be lost.
      if (static_cast<int>(chosen.size()) >= limits_.booksPerCall) continue;
      const codex::DiroCodexEntry& entry = entries[round];
      if (chosenIds.insert(entry.id()).second) chosen.push_back(entry);
    }
  }
  for (auto& [keyword, state] : states) {
    const bool skipped = std::any_of(state.entries.begin(), state.entries.end(),
                                     [&](const auto& entry) { return !chosenIds.count(entry.id()); });
    if (skipped) state.gaps.push_back("Some candidate books were not inspected within this report read budget.");
  }

  // One counter per list position, running across all chosen books, so higher-ranked books use up
  // a keyword's excerpts first.
  std::vector<int> excerptCounts(keywords.size(), 0);
  std::vector<OrderedJson> passages;
  std::set<std::string> passageIds;
  for (const codex::DiroCodexEntry& entry : chosen) {
    accountCheck_();
    std::optional<codex::DiroCodexBook> book;
    try {
      auto reading = library_.read(entry);
      book = co_await std::move(reading);
    } catch (const std::exception&) {
    }
    // An empty book means the read threw or gave nothing. The gap goes to each keyword whose
    // search returned this entry, not just the one that got it chosen.
    if (!book) {
      accountCheck_();
      for (auto& [keyword, state] : states) {
        const bool found = std::any_of(state.entries.begin(), state.entries.end(),
                                       [&](const auto& candidate) { return candidate.id() == entry.id(); });
        if (found) state.gaps.push_back("Could not read " + entry.title() + ".");
      }
      continue;
    }
    // Every keyword is tried in every book read, including books that its own search did not
    // return.
    for (std::size_t k = 0; k < keywords.size(); ++k) {
      const std::regex& pattern =
          platform::diroPattern("\\b" + escapedForPattern(keywords[k]) + "\\b", false);
      int& count = excerptCounts[k];
      for (const codex::DiroCodexChapter& chapter : book->chapters()) {
        for (std::size_t b = 0; b < chapter.blocks().size() && count < limits_.excerptsPerKeyword; ++b) {
          const codex::DiroCodexBlock& block = chapter.blocks()[b];
          const std::string& text = block.text();
          const int length = platform::utf16Length(text);
          // Reset for each block; -1 lets the first match through, as offsets start at 0.
          int windowEnd = -1;
          for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
               it != std::sregex_iterator() && count < limits_.excerptsPerKeyword; ++it) {
            const auto startByte = static_cast<std::size_t>(it->position());
            const int matchStart = platform::utf16OffsetOfByte(text, startByte);
            // A match starting inside the previous window is already covered by that excerpt, so
            // it neither adds a passage nor uses up the count.
            if (matchStart < windowEnd) continue;
            const int matchEnd = platform::utf16OffsetOfByte(text, startByte + it->length());
            // Clamped to the block: a match at unit 0 gets no leading context, and one at the end
            // stops at length.
            const int start = std::max(0, matchStart - kUnitsBeforeMatch);
            const int end = std::min(length, matchEnd + kUnitsAfterMatch);
            windowEnd = end;
            const std::string id = entry.id() + "/" + chapter.id() + "/" + std::to_string(b) + "/" +
                                   std::to_string(start) + "/" + std::to_string(end);
            // Two keywords can yield the same window. The passage is stored once under the first
            // keyword's matchedTerm, yet the count rises for both, so selectedChunks can add up to
            // more than the number of passages.
            if (passageIds.insert(id).second) {
              passages.push_back(excerptObject(id, entry, *book, chapter, b, block, start, end, keywords[k]));
            }
            ++count;
          }
        }
      }
    }
  }

  accountCheck_();
  OrderedJson coverage = OrderedJson::array();
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    // A copy, because a keyword listed twice shares one state and the note about the excerpt limit
    // belongs to this position alone.
    std::vector<std::string> gaps = states[keywords[k]].gaps;
    if (excerptCounts[k] >= limits_.excerptsPerKeyword) gaps.push_back("Additional matching passages may remain.");
    OrderedJson item = OrderedJson::object();
    item["keyword"] = keywords[k];
    item["selectedChunks"] = excerptCounts[k];
    item["gaps"] = gaps;
    coverage.push_back(std::move(item));
  }
  OrderedJson result = OrderedJson::object();
  result["kind"] = "codex_fusion_evidence";
  result["question"] = request.at("question");
  result["keywords"] = request.at("keywords");
  result["coverage"] = std::move(coverage);
  result["passages"] = std::move(passages);
  result["discipline"] =
      "Exact excerpts with source spans. Synthesize relevant guidance only. Missing or partial "
      "evidence must remain explicit.";
  // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw and
  // lose the whole result.
  co_return result.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace diro::coordinator
