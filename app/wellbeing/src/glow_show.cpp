/*
 * Picks a color number from the elapsed time, either from a fixed, repeating table or from time
 * and sound level together.
 */
#include <diro/wellbeing/glow_show.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace diro::wellbeing {

namespace {

struct NightRow {
  std::int64_t durationMs;
  int color;
  bool breathes;  // dark from 5 s to 6.5 s into the row
};

// 180 s in all.
constexpr std::array<NightRow, 18> kNight{{
    {24000, 1, false}, {12000, 3, false}, {12000, 2, true},  {12000, 3, false}, {10000, 6, false},
    {4000, 7, false},  {6000, 6, false},  {8000, 2, false},  {8000, 3, false},  {6000, 1, false},
    {8000, 5, true},   {6000, 4, false},  {4000, 5, false},  {12000, 1, false}, {10000, 3, false},
    {10000, 2, true},  {8000, 3, false},  {20000, 1, false},
}};
constexpr std::int64_t kNightCycleMs = 180000;

}  // namespace

int DiroGlowShow::night(std::chrono::microseconds elapsed) {
  const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // The second remainder brings negative times into range: -1 ms becomes 179999, in the last row.
  std::int64_t p = ((ms % kNightCycleMs) + kNightCycleMs) % kNightCycleMs;
  for (const NightRow& row : kNight) {
    // p is now the time within the row. At 41000 ms the first two rows take 36000, leaving 5000 in
    // a breathing row, so the result is 0.
    if (p < row.durationMs) return row.breathes && p >= 5000 && p < 6500 ? 0 : row.color;
    p -= row.durationMs;
  }
  return kNight.back().color;
}

int DiroGlowShow::responsive(std::chrono::microseconds elapsed, double level) {
  if (!std::isfinite(level) || level < 0.04) return 0;
  const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  // Swaps between two colors every 8 s: level 0.3 gives 3 at 7 s and 5 at 9 s.
  const bool second = (seconds / 8) % 2 != 0;
  if (level < 0.25) return second ? 2 : 1;
  if (level < 0.55) return second ? 5 : 3;
  if (level < 0.85) return second ? 4 : 6;
  return 7;
}

}  // namespace diro::wellbeing
