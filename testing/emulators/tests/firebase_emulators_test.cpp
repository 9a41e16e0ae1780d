/*
 * Checks the text of the error FirebaseEmulators throws when it cannot start. Both tests go
 * through one helper that turns the outcome into a string, so the message can be matched directly.
 */
#include <diro/testing/firebase_emulators.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace diro::testing {
namespace {

using ::testing::HasSubstr;

// Gives "started" when the constructor succeeds; that matches none of the expected messages, so an
// unexpected start fails the test. An exception that is not an EmulatorStartError passes through.
std::string startFailure(FirebaseEmulatorOptions options) {
  try {
    FirebaseEmulators emulators(std::move(options));
  } catch (const EmulatorStartError& error) {
    return error.what();
  }
  return "started";
}

TEST(FirebaseEmulatorsTest, AFailedStartReportsTheEmulatorsOwnMessage) {
  EXPECT_THAT(startFailure({DIRO_EMULATOR_PACKAGES, DIRO_EMULATOR_FUNCTIONS, "demo-bad id"}),
              AllOf(HasSubstr("The backend emulators did not start (they exited)"),
                    HasSubstr("Invalid project id: demo-bad id")));
}

TEST(FirebaseEmulatorsTest, RefusesWhatItCannotStart) {
  TemporaryDirectory empty("diro-no-emulators");
  EXPECT_THAT(startFailure({empty.path(), DIRO_EMULATOR_FUNCTIONS, "demo-orvonix"}),
              HasSubstr("are not installed in " + empty.path().string() +
                        "; run scripts/setup.sh."));
  EXPECT_EQ(startFailure({DIRO_EMULATOR_PACKAGES, DIRO_EMULATOR_FUNCTIONS, "orvonix-os"}),
            "The emulators' project id must begin with \"demo-\".");
}

}  // namespace
}  // namespace diro::testing
