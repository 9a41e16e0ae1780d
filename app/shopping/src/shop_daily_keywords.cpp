/*
 * Picks a day's shopping keywords from a fixed catalog, giving the same result for the same
 * identity and date. The days since 1 January 2026 are split into a cycle number and a position
 * within that cycle. Identity and cycle seed a shuffle of the whole catalog, and the position
 * selects a slice of it. No state is kept between calls except the catalog, which is built once.
 */
#include <diro/shopping/shop_daily_keywords.h>

#include "shop_text.h"

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>

namespace diro::shopping {
namespace {

// Order matters here and in the nouns: moving an entry shifts catalog positions and so changes
// which phrases a given date receives.
constexpr std::array<const char*, 40> kAdjectives = {
    "luxurious", "refined",   "timeless",    "elegant",     "durable",     "artisan",   "graceful",
    "serene",    "vibrant",   "minimal",     "classic",     "modern",      "natural",   "sustainable",
    "heirloom",  "resilient", "comfortable", "joyful",      "warm",        "cool",      "radiant",
    "dignified", "practical", "beautiful",   "thoughtful",  "generous",    "peaceful",  "adventurous",
    "creative",  "tailored",  "polished",    "wholesome",   "restorative", "efficient", "versatile",
    "intentional", "balanced", "premium",    "understated", "expressive"};

constexpr std::array<const char*, 25> kNouns = {
    "style",       "summer",     "fall",    "winter",  "spring",     "swim",   "home",
    "kitchen",     "garden",     "travel",  "work",    "worship",    "hospitality",
    "wellness",    "fitness",    "celebration", "family", "study",   "organization",
    "outdoor",     "technology", "care",    "gifting", "mobility",   "everyday"};

constexpr std::array<const char*, 5> kLeadingWords = {"luxury", "style", "summer", "fall", "swim"};

std::vector<std::string> build() {
  std::vector<std::string> phrases;
  phrases.reserve(kAdjectives.size() * kNouns.size());
  for (const char* adjective : kAdjectives) {
    for (const char* noun : kNouns) phrases.push_back(std::string(adjective) + " " + noun);
  }
  // The single words replace the first five phrases, "luxurious style" to "luxurious spring", so
  // the total stays at 40 * 25 = 1000.
  for (std::size_t i = 0; i < kLeadingWords.size(); ++i) phrases[i] = kLeadingWords[i];
  const std::set<std::string> distinct(phrases.begin(), phrases.end());
  if (phrases.size() != DiroOstrelShopKeywordCatalog::kSize || distinct.size() != phrases.size()) {
    throw StateError("The Ostrel Shop keyword catalog is invalid.");
  }
  return phrases;
}

// A draw from 0 to `bound` - 1, uniform: values of the engine's top partial block are refused
// and drawn again, so no value is favoured and no library distribution (whose algorithm
// differs between standard libraries) is involved.
std::uint64_t uniformBelow(std::mt19937_64& engine, std::uint64_t bound) {
  // Unsigned wrap-around gives 2^64 - bound, which has the same remainder as 2^64. For a bound of
  // 1000 that is 616, so the top 616 values are redrawn; for a power of two it is 0 and none are.
  const std::uint64_t refused = (std::uint64_t(0) - bound) % bound;  // 2^64 mod bound
  const std::uint64_t limit = std::uint64_t(0) - refused;            // 0 stands for 2^64
  for (;;) {
    const std::uint64_t value = engine();
    if (limit == 0 || value < limit) return value % bound;
  }
}

std::uint64_t seedFor(std::string_view identity, long long cycle) {
  std::string seedText = "shop-keywords-v1";
  // The zero bytes keep the fields apart: without them, identity "u1" with cycle 2 and identity
  // "u" with cycle 12 would both end in "u12".
  seedText += '\0';
  seedText += identity;
  seedText += '\0';
  seedText += std::to_string(cycle);
  const platform::Bytes digest = platform::sha256(platform::asBytes(seedText));
  std::uint64_t seed = 0;
  // The first eight digest bytes, most significant first, so the seed does not depend on the
  // machine's byte order.
  for (int i = 0; i < 8; ++i) seed = (seed << 8) | digest[i];
  return seed & 0x7FFFFFFFFFFFFFFFull;
}

}  // namespace

const std::vector<std::string>& DiroOstrelShopKeywordCatalog::all() {
  static const std::vector<std::string> catalog = build();
  return catalog;
}

std::vector<std::string> DiroOstrelShopDailyKeywords::cycleOrder(std::string_view identity, long long cycle) {
  std::vector<std::string> order = DiroOstrelShopKeywordCatalog::all();
  std::mt19937_64 engine(seedFor(identity, cycle));
  // A Fisher-Yates shuffle from the end. The bound is i + 1 because an entry may stay where it is.
  // An empty list would wrap size() - 1, but build() has already enforced the catalog's size.
  for (std::size_t i = order.size() - 1; i >= 1; --i) {
    const std::size_t j = static_cast<std::size_t>(uniformBelow(engine, i + 1));
    std::swap(order[i], order[j]);
  }
  return order;
}

DiroOstrelShopDailyKeywords DiroOstrelShopDailyKeywords::forDate(const platform::LocalDate& date,
                                                               std::string_view identity) {
  const int length = detail::units(identity);
  if (length < 1 || length > 256) throw ArgumentError(kOstrelShopKeywordIdentityInvalid);
  using namespace std::chrono;
  const year_month_day day{year(date.year), month(static_cast<unsigned>(date.month)),
                           std::chrono::day(static_cast<unsigned>(date.day))};
  if (!day.ok()) throw ArgumentError("Invalid Ostrel Shop keyword date.");
  const long long n = (sys_days(day) - sys_days(year_month_day{year(2026), January, std::chrono::day(1)})).count();
  // Must come before the division: a negative remainder would place the slice before the start of
  // the list.
  if (n < 0) throw ArgumentError(kOstrelShopKeywordDatesBegin);
  const long long cycle = n / kCycleDays;
  const long long position = n % kCycleDays;
  std::vector<std::string> order = cycleOrder(identity, cycle);
  // Days of one cycle take adjacent, non-overlapping slices of one shuffle, so no phrase repeats
  // within a cycle. This needs kCycleDays * kPerDay to stay within the catalog's size.
  const auto first = order.begin() + position * kPerDay;
  return DiroOstrelShopDailyKeywords(std::vector<std::string>(first, first + kPerDay));
}

}  // namespace diro::shopping
