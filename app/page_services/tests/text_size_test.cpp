/*
 * Restores the text scale from files of varied content, a missing file and a directory: a number
 * outside 1.0 to 1.5 is clamped, anything unusable gives 1.0.
 */
#include <diro/page_services/text_size.h>
#include <diro/platform/task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

namespace diro::page_services {
namespace {

TEST(TextSize, RestoresAClampedScaleOrOne) {
  diro::testing::TemporaryDirectory directory;
  const std::pair<const char*, double> cases[] = {
      {"1.25\n", 1.25}, {"  1.4 ", 1.4}, {"letters", 1.0}, {"", 1.0}, {"NaN", 1.0},
      {"Infinity", 1.0}, {"-Infinity", 1.0}, {"1.7", 1.5}, {"0.8", 1.0}, {"2", 1.5}, {"1.2x", 1.0},
  };
  for (const auto& [text, expected] : cases) {
    const auto file = directory / "text-size";
    // The temporary stream closes at the end of this statement, so the text is on file before
    // restore reads it; opening also truncates the previous case's text.
    std::ofstream(file) << text;
    auto controller = platform::runUntilComplete(DiroTextSizeController::restore(file));
    EXPECT_DOUBLE_EQ(controller->value(), expected) << '"' << text << '"';
    EXPECT_EQ(controller->file(), file);
  }
  auto missing = platform::runUntilComplete(DiroTextSizeController::restore(directory / "absent"));
  EXPECT_DOUBLE_EQ(missing->value(), 1.0);
  auto unreadable = platform::runUntilComplete(DiroTextSizeController::restore(directory.path()));
  EXPECT_DOUBLE_EQ(unreadable->value(), 1.0);
}

}  // namespace
}  // namespace diro::page_services
