// Dirav from the File Manager page as its user meets it, over a signed-in account on the loopback
// backend with the fake Dirav service: a protected file opens only after its verification
// (and says that it stays locked when that is closed), and the Dirav action offers the
// folder's files and takes the chosen one to the vault import.

#include "orb_screens_fixture.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/protection/pages/dirav_setup_dialog.h>
#include <diro/testing/fake_dirav_service.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/read_file.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::files::orbs {
namespace {

using test::OrbScreenWindow;

constexpr const char* kPassword = "correct horse battery";
const std::vector<std::string> kAnswers{"Rex", "Elm Road", "Ms Ada"};

using diro::testing::readFile;


class OrbDirectoryDiravTest : public ::testing::Test {
 protected:
  protection::pages::DiroDiravServices services() {
    protection::pages::DiroDiravServices services;
    services.clock = &window_.clock();
    services.zone = platform::DiroLocalTimeZone("+00:00");
    services.client.config = account_.config;
    services.client.clock = &window_.clock();
    services.client.makeHttpClient = account_.backend.httpClientFactory();
    services.temporaryRoot = temporary_.path();
    return services;
  }
  DiroOrbDirectoryInputs inputs() {
    DiroOrbDirectoryInputs made = window_.inputs();
    made.auth = account_.controller;
    made.dirav = services();
    return made;
  }
  Gtk::Widget& waitFor(const std::string& key) {
    EXPECT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_.window(), key) != nullptr; }, key));
    return testing::find(window_.window(), key);
  }
  bool gone(const std::string& key) {
    return testing::pumpUntil([&] { return testing::maybeFind(window_.window(), key) == nullptr; }, key);
  }
  void typeInto(const std::string& key, const std::string& text) { testing::typeInto(waitFor(key), text); }

  // Protects `file` with its password and three answers, as the Dirav chooser does for a file
  // it is given without a vault import.
  void protect(Gtk::Widget& page, const std::filesystem::path& file) {
    auto chosen = testing::startTask(protection::pages::showDiroDiravFileChooser(
        page, account_.controller, {{.file = file, .name = file.filename().string(), .target = std::nullopt}}, {},
        services()));
    waitFor("dirav-chooser-0");
    testing::press(window_.window(), "dirav-chooser-0");
    typeInto("dirav-setup-password-input", kPassword);
    typeInto("dirav-setup-confirm-input", kPassword);
    for (std::size_t i = 0; i < kAnswers.size(); ++i) {
      typeInto("dirav-setup-answer-" + std::to_string(i + 1) + "-input", kAnswers[i]);
    }
    testing::press(window_.window(), "dirav-setup-save");
    ASSERT_TRUE(chosen.finish());
    window_.nextSnackBar();
  }
  void answer() {
    typeInto("dirav-verify-password-input", kPassword);
    for (std::size_t i = 0; i < kAnswers.size(); ++i) {
      typeInto("dirav-verify-answer-" + std::to_string(i + 1) + "-input", kAnswers[i]);
    }
    testing::press(window_.window(), "dirav-verify-unlock");
  }
  void tapRow(const std::string& path) {
    testing::tap(testing::findRow(window_.window(), "orbs-entry-" + path));
  }

  accounts::testing::SignedInTestAccount account_;
  OrbScreenWindow window_;
  testing::FakeDiravService dirav_{account_.backend, window_.clock()};
  testing::TemporaryDirectory temporary_{"dirav-tmp"};
};

TEST_F(OrbDirectoryDiravTest, AProtectedFileOpensOnlyAfterItsVerification) {
  const std::string notes = window_.path("notes.txt");
  std::ofstream(notes, std::ios::trunc) << "secret notes";
  DiroOrbDirectoryScreen& screen = window_.open(inputs());
  testing::press(window_.window(), "orbs-view-list");
  protect(screen, notes);
  ASSERT_EQ(readFile(notes).rfind("QVHX0001", 0), 0u) << "the file is its envelope now";

  // Closing the verification leaves it locked, and the page says so.
  tapRow(notes);
  waitFor("dirav-verify-password-input");
  testing::press(window_.window(), "dirav-verify-close");
  EXPECT_EQ(window_.nextSnackBar(), "This file remains locked. Sign in and verify Dirav to open it.");
  EXPECT_EQ(testing::maybeFind(window_.window(), "dirav-viewer"), nullptr);

  // Verified, it shows its plain text; going back returns to the folder.
  tapRow(notes);
  answer();
  Gtk::Widget& viewer = waitFor("dirav-viewer");
  EXPECT_TRUE(testing::pumpUntil([&] { return diro::testing::textViewsText(viewer).find("secret notes") != std::string::npos; },
                                 "the notes"));
  window_.navigator().maybePop();
  ASSERT_TRUE(gone("dirav-viewer"));
  EXPECT_TRUE(testing::pumpUntil([&] { return !screen.busy(); }, "the page free again"));
  EXPECT_EQ(readFile(notes).rfind("QVHX0001", 0), 0u) << "the file stays protected";
  EXPECT_TRUE(testing::pumpUntil(
      [&] { return std::filesystem::directory_iterator(temporary_.path()) == std::filesystem::directory_iterator(); },
      "the unlocked copy gone with the viewer"));
}

TEST_F(OrbDirectoryDiravTest, TheDiravActionOffersTheFolderFilesAndTakesTheChosenOneToTheVault) {
  window_.open(inputs());
  testing::press(window_.window(), "orbit-dirav");
  Gtk::Widget& chooser = waitFor("dirav-chooser");
  EXPECT_TRUE(testing::showsText(window_.window(), "Dirav · choose a file"));
  EXPECT_TRUE(testing::showsText(chooser, "notes.txt")) << "the folder's one plain file";
  EXPECT_FALSE(testing::showsText(chooser, "Alpha")) << "folders are not offered";
  waitFor("dirav-chooser-0");
  testing::press(window_.window(), "dirav-chooser-0");
  waitFor("dirav-import-dialog");
  EXPECT_TRUE(testing::showsText(window_.window(), "Lock · notes.txt"));
  waitFor("dirav-import-cancel");
  testing::press(window_.window(), "dirav-import-cancel");
  ASSERT_TRUE(gone("dirav-import-dialog"));
  EXPECT_EQ(readFile(window_.path("notes.txt")), "loose") << "nothing was locked";
}

}  // namespace
}  // namespace diro::files::orbs
