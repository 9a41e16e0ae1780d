#pragma once

// The shop's twenty lifestyle keywords of a day. A fixed catalogue of 1000 phrases is walked in
// cycles of 50 days, twenty new phrases a day and none repeated within a cycle, in an order of
// each identity's own that changes with every cycle. The choice is a pure function of the
// calendar date and the identity; nothing is stored, and the order is the same on every
// machine (one fixed 64-bit engine, bounded draws by rejection, no library distribution).
//
//   auto today = DiroOstrelShopDailyKeywords::forDate({2026, 3, 14}, "signed-out-local");
//   for (const std::string& keyword : today.keywords()) ...

#include <diro/platform/local_time_zone.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::shopping {

class DiroOstrelShopKeywordCatalog {
 public:
  static constexpr std::size_t kSize = 1000;
  // The 1000 distinct phrases, built on first use; StateError "The Ostrel Shop keyword
  // catalog is invalid." if they are not 1000 distinct texts.
  static const std::vector<std::string>& all();
};

inline constexpr const char* kOstrelShopKeywordIdentityInvalid = "Invalid Ostrel Shop keyword identity.";
inline constexpr const char* kOstrelShopKeywordDatesBegin = "Ostrel Shop keyword dates begin in 2026.";

class DiroOstrelShopDailyKeywords {
 public:
  static constexpr int kPerDay = 20;
  static constexpr int kCycleDays = 50;

  // The keywords of the calendar day `date` (its year, month and day; the weekday is not read)
  // for `identity` (1 to 256 UTF-16 units). ArgumentError kOstrelShopKeywordIdentityInvalid,
  // or kOstrelShopKeywordDatesBegin for a day before 1 January 2026.
  static DiroOstrelShopDailyKeywords forDate(const platform::LocalDate& date, std::string_view identity);

  // The whole order of one cycle for `identity`: day p of the cycle takes entries 20p..20p+19.
  static std::vector<std::string> cycleOrder(std::string_view identity, long long cycle);

  const std::vector<std::string>& keywords() const { return keywords_; }

 private:
  explicit DiroOstrelShopDailyKeywords(std::vector<std::string> keywords) : keywords_(std::move(keywords)) {}
  std::vector<std::string> keywords_;
};

}  // namespace diro::shopping
