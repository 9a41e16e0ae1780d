/*
 * Sets the shared mark that the second file's test expects unset.
 */
#include <gtest/gtest.h>

#include "shared_program_marks.h"

namespace diro::testing_screen {
namespace {

TEST(SharedProgramFirstFile, Runs) { firstFileRan() = true; }

}  // namespace
}  // namespace diro::testing_screen
