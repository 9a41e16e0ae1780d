#include <gtest/gtest.h>

#include "shared_program_marks.h"

namespace diro::testing_screen {
namespace {

// Test suites run in the order of registration, the first file's before this one, so had the
// program run both files in one go the mark would be set here.
TEST(SharedProgramSecondFile, RunsWithoutTheOtherFilesTests) {
  EXPECT_FALSE(firstFileRan()) << "the first file's tests ran in the second file's test";
}

}  // namespace
}  // namespace diro::testing_screen
