/*
 * Claims the reward for a remembered verse through the callable it is given, then turns the
 * receipt into a ring count of zero or more, or throws a FormatError.
 */
#include <diro/shell/home_verse_memory.h>

#include <diro/platform/errors.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace diro::shell {

long long verseRewardOfReceipt(const platform::Json& receipt) {
  if (!receipt.is_object()) throw FormatError(kVerseRewardUnavailable);
  const auto earned = receipt.find("ringsEarned");
  if (earned == receipt.end() || !earned->is_number()) throw FormatError(kVerseRewardInvalid);
  // Unsigned comes first because is_number_integer is true for unsigned values too; read as
  // int64_t, a count above the long long maximum would wrap to a negative one.
  if (earned->is_number_unsigned()) {
    const auto rings = earned->get<std::uint64_t>();
    if (rings > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) throw FormatError(kVerseRewardInvalid);
    return static_cast<long long>(rings);
  }
  if (earned->is_number_integer()) {
    const auto rings = earned->get<std::int64_t>();
    if (rings < 0) throw FormatError(kVerseRewardInvalid);
    return rings;
  }
  const double rings = earned->get<double>();
  // 2^63 and more has no integer to answer; a count that large is no receipt either.
  if (!std::isfinite(rings) || rings < 0 || rings >= 9223372036854775808.0) throw FormatError(kVerseRewardInvalid);
  // The cast drops a fraction toward zero: 12.7 earns 12 and 0.9 earns 0. The range check above
  // has to come first, since casting a double that does not fit is undefined.
  return static_cast<long long>(rings);
}

platform::Task<long long> claimRememberThatVerseReward(DiroCallableCall call, bible::RememberedVerse verse,
                                                      bible::VerseMemoryLevel level, int repetitions) {
  platform::Json data = {{"verseId", verse.id()},
                         {"level", std::string(bible::memberName(level))},
                         {"repetitions", repetitions}};
  platform::Task<platform::Json> claiming = call("claimRememberThatVerseMilestone", std::move(data));
  const platform::Json receipt = co_await std::move(claiming);
  co_return verseRewardOfReceipt(receipt);
}

}  // namespace diro::shell
