// What the two files of the shared-program test tell each other: which of them ran in this
// process.
#pragma once

namespace diro::testing_screen {

inline bool& firstFileRan() {
  static bool ran = false;
  return ran;
}

}  // namespace diro::testing_screen
