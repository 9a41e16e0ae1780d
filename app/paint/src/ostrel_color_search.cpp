// Search of the colour catalogue: hex codes, full names, and words matched block by block.

#include <diro/paint/ostrel_color_catalog.h>

#include "catalog_arithmetic.h"

#include <diro/paint/ostrel_color_family.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <charconv>
#include <regex>

namespace diro::paint {
namespace {

using detail::floorMod;

constexpr int kPageSize = 16;
constexpr int kMaxQueryUnits = 160;
constexpr std::size_t kMaxWords = 12;

// The families a colour word stands for.
std::optional<std::set<int>> familyWord(const std::string& word) {
  static const std::map<std::string, std::set<int>> table = {
      {"blue", {8, 9}},  {"purple", {10, 11}}, {"pink", {12}},  {"gray", {0}},
      {"grey", {0}},     {"black", {0}},       {"white", {0}},  {"green", {4, 5, 6}},
  };
  if (auto found = table.find(word); found != table.end()) return found->second;
  const std::vector<std::string>& names = DiroOstrelColorCatalog::familyNames();
  for (int f = 0; f < kOstrelColorFamilies; ++f) {
    if (platform::diroLowerCased(names[f]) == word) return std::set<int>{f};
  }
  return std::nullopt;
}

// Succeeds when the whole text is one number: "12x" stops early and an overflow sets the error, so
// both give nullopt. A minus sign is accepted, which leaves the range check to the caller.
std::optional<std::int64_t> decimal(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

// Gathers the positions of the tokens that begin with the word. Tokens are in order, so those
// sharing a prefix stand together from lower_bound on and the first mismatch ends the walk. An
// empty word would match every token; search never passes one.
std::set<int> DiroOstrelColorCatalog::prefixed(const Words& words, const std::string& word) const {
  std::set<int> positions;
  for (auto token = words.tokens.lower_bound(word); token != words.tokens.end(); ++token) {
    if (token->first.compare(0, word.size(), word) != 0) break;
    positions.insert(token->second.begin(), token->second.end());
  }
  return positions;
}

// Tries a hex code, then an exact name, then the word scan; the first two answer with one colour
// and ignore the cursor. A query with no words sets no filter, so the scan pages through the
// families in order.
platform::Task<DiroOstrelColorPage> DiroOstrelColorCatalog::search(std::string query,
                                                                   std::optional<std::string> cursor) {
  const std::string q = platform::diroTrimmedText(query);
  if (platform::utf16Length(q) > kMaxQueryUnits) throw ArgumentError("Invalid search bounds");
  static const std::regex hex("^#?[0-9a-fA-F]{6}$");
  if (std::regex_match(q, hex)) {
    platform::Task<DiroOstrelColor> looking = color(std::stoll(q.substr(q.size() - 6), nullptr, 16));
    DiroOstrelColor found = co_await std::move(looking);
    co_return DiroOstrelColorPage{{std::move(found)}, std::nullopt};
  }
  platform::Task<std::optional<DiroOstrelColor>> resolving = exact(q);
  if (std::optional<DiroOstrelColor> named = co_await std::move(resolving)) {
    co_return DiroOstrelColorPage{{std::move(*named)}, std::nullopt};
  }

  std::vector<std::string> words;
  const std::string normalised = norm(q);
  for (std::size_t start = 0; start < normalised.size();) {
    std::size_t blank = normalised.find(' ', start);
    if (blank == std::string::npos) blank = normalised.size();
    if (blank > start) words.push_back(normalised.substr(start, blank - start));
    start = blank + 1;
  }
  if (words.size() > kMaxWords) throw ArgumentError("Too many search words");
  // Unset means that any family will do, while an empty set means that none will: "blue green"
  // intersects {8, 9} with {4, 5, 6}, and the scan then skips every family.
  std::optional<std::set<int>> allowed;
  std::vector<NameConstraint> constraints;
  for (const std::string& word : words) {
    if (std::optional<std::set<int>> families = familyWord(word)) {
      if (!allowed) {
        allowed = *families;
      } else {
        std::set<int> both;
        for (int f : *allowed) {
          if (families->contains(f)) both.insert(f);
        }
        allowed = std::move(both);
      }
      continue;
    }
    // A word may match in any of the three lists. If it matches in none, no colour can satisfy the
    // query, and the answer is an empty page without a scan.
    NameConstraint constraint{prefixed(holy_, word), prefixed(playful_, word), prefixed(gems_, word)};
    if (constraint.holy.empty() && constraint.playful.empty() && constraint.gems.empty()) co_return DiroOstrelColorPage{};
    constraints.push_back(std::move(constraint));
  }

  int startFamily = 0;
  std::int64_t startIndex = 0;
  if (cursor) {
    const std::size_t colon = cursor->find(':');
    std::optional<std::int64_t> a;
    std::optional<std::int64_t> s;
    if (colon != std::string::npos && cursor->find(':', colon + 1) == std::string::npos) {
      a = decimal(std::string_view(*cursor).substr(0, colon));
      s = decimal(std::string_view(*cursor).substr(colon + 1));
    }
    // A cursor is family:index, so "3:40" resumes at index 40 of family 3. The family is checked
    // before count uses it. An index equal to the count is accepted and yields nothing from that
    // family.
    if (!a || !s || *a < 0 || *a >= kOstrelColorFamilies || *s < 0 || *s > count(static_cast<int>(*a))) {
      throw FormatError("Invalid search cursor");
    }
    startFamily = static_cast<int>(*a);
    startIndex = *s;
  }

  const std::int64_t holyCount = holy_.size();
  const std::int64_t playfulCount = playful_.size();
  const std::int64_t gemCount = gems_.size();
  DiroOstrelColorPage page;
  std::vector<char> candidates(static_cast<std::size_t>(holyCount));
  std::vector<char> matching(static_cast<std::size_t>(holyCount));
  for (int j = startFamily; j < kOstrelColorFamilies; ++j) {
    if (allowed && !allowed->contains(j)) continue;
    const std::int64_t s = j == startFamily ? startIndex : 0;
    const std::int64_t n = count(j);
    const std::int64_t blocks = (n + holyCount - 1) / holyCount;
    std::shared_ptr<const std::string> file;
    for (std::int64_t k = s / holyCount; k < blocks; ++k) {
      const std::int64_t p = floorMod(j * 37 + k, playfulCount);
      const std::int64_t b2 = k / playfulCount;
      bool restricted = false;
      bool empty = false;
      for (const NameConstraint& constraint : constraints) {
        // A block shares one playful word: when it matches, every colour of the block does.
        if (constraint.playful.contains(static_cast<int>(p))) continue;
        std::fill(matching.begin(), matching.end(), 0);
        for (int x : constraint.holy) matching[static_cast<std::size_t>(x)] = 1;
        for (int m : constraint.gems) {
          // Solves m = (x + 11 * j + b2) mod gemCount for x, then steps by gemCount to the other
          // solutions. With 50 gems, j 2, b2 1 and m 5, the start is -18, wrapped to 32, and 32 +
          // 22 + 1 = 55 gives 5 again.
          for (std::int64_t x = floorMod(m - 11 * j - b2, gemCount); x < holyCount; x += gemCount) {
            matching[static_cast<std::size_t>(x)] = 1;
          }
        }
        // Holy and gem matches of one word are joined, but separate words must all hold, so later
        // marks are intersected with the first.
        if (!restricted) {
          candidates = matching;
          restricted = true;
        } else {
          for (std::size_t x = 0; x < candidates.size(); ++x) candidates[x] = candidates[x] && matching[x];
        }
        if (std::find(candidates.begin(), candidates.end(), 1) == candidates.end()) {
          empty = true;
          break;
        }
      }
      if (empty) continue;
      for (std::int64_t x = 0; x < holyCount; ++x) {
        if (restricted && !candidates[static_cast<std::size_t>(x)]) continue;
        const std::int64_t i = k * holyCount + x;
        if (i < s || i >= n) continue;
        // The page is closed on finding a seventeenth match, so the cursor points at a colour that
        // exists, and exactly sixteen matches leave no cursor.
        if (static_cast<int>(page.colors.size()) == kPageSize) {
          page.cursor = std::to_string(j) + ":" + std::to_string(i);
          co_return page;
        }
        // Read at the family's first match and kept for the rest of it, so a family without
        // matches costs no read.
        if (!file) {
          platform::Task<std::shared_ptr<const std::string>> reading = index(j);
          file = co_await std::move(reading);
        }
        page.colors.push_back(named(j, i, record(*file, i)));
      }
    }
  }
  co_return page;
}

}  // namespace diro::paint
