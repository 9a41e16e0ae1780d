// A file's way through Dirav as the user meets it: protected from the chooser, opened with
// wrong answers (locked), with the right ones once the lock has passed (shown from a private
// directory that is gone afterwards), and hidden and closed when the account signs out.

#include "dirav_screen_fixture.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/protection/pages/dirav_setup_dialog.h>
#include <diro/protection/pages/dirav_viewer.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <sys/stat.h>


#include <fstream>

namespace diro::protection::pages::testing {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;
using diro::testing::startTask;
using diro::testing::textOf;
using diro::testing::textViewsText;
using diro::testing::typeInto;

using diro::testing::readFile;


// Uses real files: one directory holds the protected notes, another serves as the temporary root,
// so a test can look for unlocked copies there.
class DiravProtectAndOpenTest : public DiravScreenTest {
 protected:
  // Hides the fixture's services() and adds the temporary root; without it viewDirectoryLeft()
  // would search a directory the flow does not use.
  DiroDiravServices services() {
    DiroDiravServices services = DiravScreenTest::services();
    services.temporaryRoot = temporary_.path();
    return services;
  }
  bool viewDirectoryLeft() const {
    for (const auto& entry : std::filesystem::directory_iterator(temporary_.path())) {
      // rfind with position 0 matches only at the start, so this is a prefix test on the entry's
      // name.
      if (entry.path().filename().string().rfind("diro-dirav-view-", 0) == 0) return true;
    }
    return false;
  }
  // Protects notes.txt with Dirav 1 from the chooser.
  void protectNotes() {
    auto chosen = startTask(showDiroDiravFileChooser(page(), account_.controller,
                                                     {{.file = notes_, .name = "notes.txt", .target = std::nullopt}},
                                                     {}, services()));
    tapKey("dirav-chooser-0");
    typeInto(waitFor("dirav-setup-password-input"), kPassword);
    typeInto(find(window(), "dirav-setup-confirm-input"), kPassword);
    // Input keys count from 1 and answers() from 0: answers()[0] goes into
    // dirav-setup-answer-1-input.
    for (std::size_t i = 0; i < 3; ++i) {
      typeInto(find(window(), "dirav-setup-answer-" + std::to_string(i + 1) + "-input"), answers()[i]);
    }
    press(window(), "dirav-setup-save");
    ASSERT_TRUE(chosen.finish());
    ASSERT_TRUE(waitForText("Dirav protection saved."));
  }
  // Fills in the right answers every time, so the password alone decides whether the attempt
  // succeeds.
  void answer(const std::string& password) {
    typeInto(waitFor("dirav-verify-password-input"), password);
    for (std::size_t i = 0; i < 3; ++i) {
      typeInto(find(window(), "dirav-verify-answer-" + std::to_string(i + 1) + "-input"), answers()[i]);
    }
    press(window(), "dirav-verify-unlock");
  }

  diro::testing::TemporaryDirectory files_{"dirav-files"};
  diro::testing::TemporaryDirectory temporary_{"dirav-tmp"};
  // Built from files_, which must therefore be declared above it.
  std::filesystem::path notes_ = files_ / "notes.txt";
};

// Follows one file through a single run, and the order matters: the wrong attempt sets the lock
// that the clock later has to pass, and the open viewer is what the sign-out closes.
TEST_F(DiravProtectAndOpenTest, NotesAreProtectedLockedByWrongAnswersAndShownWithTheRightOnes) {
  show();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is protected.
  std::ofstream(notes_) << "secret notes";
  protectNotes();
  // The file now starts with this marker in place of its plain text, so it was rewritten where it
  // stood.
  EXPECT_EQ(readFile(notes_).rfind("QVHX0001", 0), 0u);
  struct stat info {};
  ASSERT_EQ(::stat(notes_.c_str(), &info), 0);
  // Only the owner may read and write the protected file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::vector<std::string> sent = operations();
  const auto configure = std::find(sent.begin(), sent.end(), "configure");
  ASSERT_NE(configure, sent.end());
  // Compares from the first configure onwards, so requests made before it do not matter, but
  // nothing may come between or after these two.
  EXPECT_EQ(std::vector<std::string>(configure, sent.end()), (std::vector<std::string>{"configure", "finishLocal"}));

  auto wrong = startTask(diroOpenDiravLocal(page(), account_.controller, notes_, services()));
  answer("not the password");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window(), "dirav-verify-locked") != nullptr; }, "the locked view"));
  EXPECT_NE(textOf(window()).find("Verification failed. This file is locked until "), std::string::npos);
  EXPECT_EQ(maybeFind(window(), "dirav-verify-unlock"), nullptr);
  press(window(), "dirav-verify-close");
  ASSERT_TRUE(wrong.finish());
  // Closing the dialog without unlocking reaches the opener as a failure, not as a quiet return.
  EXPECT_EQ(wrong.failure(), "Unlock cancelled");
  EXPECT_FALSE(viewDirectoryLeft());

  // Moves the test clock past the lock without waiting; a real delay would change nothing, since
  // the services read this clock.
  clock_.advance(std::chrono::minutes(11));
  auto right = startTask(diroOpenDiravLocal(page(), account_.controller, notes_, services()));
  answer(kPassword);
  waitFor("dirav-viewer");
  EXPECT_TRUE(pumpUntil([&] { return textViewsText(window()).find("secret notes") != std::string::npos; }, "the notes"));
  // Checked while the viewer is open, which also proves that the later check for no directory
  // looks in the right place.
  EXPECT_TRUE(viewDirectoryLeft()) << "the unlocked copy lives while the viewer is open";

  signOut();
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window(), "dirav-viewer-locked") != nullptr; }, "the locked viewer"));
  EXPECT_EQ(textOf(find(window(), "dirav-viewer")), "This file is locked.\n");
  EXPECT_EQ(textViewsText(find(window(), "dirav-viewer")), "") << "the contents are gone at once";
  // Nobody presses a close button: the task can finish because the viewer closes its own route
  // after the sign-out.
  ASSERT_TRUE(right.finish());
  EXPECT_EQ(right.failure(), "");
  EXPECT_EQ(maybeFind(window(), "dirav-viewer"), nullptr) << "the viewer closed itself";
  EXPECT_FALSE(viewDirectoryLeft());
}

}  // namespace
}  // namespace diro::protection::pages::testing
