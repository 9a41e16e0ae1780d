#pragma once

// The light show's colour rules: from the time a show has run (and, for the sound shows, the
// smoothed sound level) to an LED colour code, whose bits are red 4, green 2 and blue 1.

#include <chrono>

namespace diro::wellbeing {

struct DiroGlowShow {
  // The night table: a three-minute cycle of colours with three short dark breaks.
  static int night(std::chrono::microseconds elapsed);
  // Colours that follow the level, swapping their palette every 8 s; dark below 0.04.
  static int responsive(std::chrono::microseconds elapsed, double level);
};

}  // namespace diro::wellbeing
