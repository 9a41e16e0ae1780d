/*
 * Drives the Cloud Orbit sheet as a user would and checks what it shows, what the fake services
 * hold and which files stay on disk. A test seeds its data, opens the sheet through the gateway,
 * taps widgets by key and waits with settled() before it relies on the result of an action. Races
 * are made by holding a request in the fake backend, changing something, and then releasing it.
 * The sheet has its own snack bar, apart from the window's, so messages are looked for in the one
 * that should show them. The last test takes a picture of the sheet in each presentation.
 */
#include <diro/files/orbs/cloud_orbit_screen.h>

#include "cloud_orbits_fixture.h"

#include <diro/files/orbs/cloud_file_picker.h>
#include <diro/testing/fake_firestore.h>
#include <diro/testing/fake_object_storage.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/overlay_host.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/image.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace diro::files::orbs {
namespace {

using diro::testing::FakeFirestore;
using test::CloudOrbitsTest;
using test::MountedCards;

// Seeds an empty loading dock, and a trips folder with one child, rome, and one file of five
// bytes. Tests add their own files before open() when the first read should list them.
class CloudOrbitScreenTest : public CloudOrbitsTest {
 protected:
  // The default look serves the plain tests, whose fixtures are built without arguments; the
  // screenshot fixture below passes its own.
  explicit CloudOrbitScreenTest(const testing::PresentationCase& look = testing::allPresentations().front())
      : CloudOrbitsTest(look) {
    seedFolder("loading_dock", "Loading Dock");
    seedFolder("trips", "Trips");
    seedFolder("rome", "Rome", "trips");
    seedFile("f-notes", "trips", "notes.md", "hello");
  }

  // Opens the Cloud Orbit `id` in its sheet, as the gateway does, and waits for its first read.
  void open(const std::string& id, const std::string& name) {
    // Replaces the gateway and the task of an earlier sheet, so a test that opens twice first
    // waits for the old sheet to close and its screen to go.
    gateway_ = gateway();
    sheet_ = testing::startTask(gateway_->openOrbit(*page_, DiroOrbitRecord(id, name, DiroOrbitLocation::cloud, "")));
    ASSERT_TRUE(waitFor("cloud-orbit-screen"));
    ASSERT_TRUE(settled());
  }
  // True once openOrbit's task is done. The screen can still exist for a while after that, so
  // tests that open another sheet also wait for screen() to be null.
  bool sheetClosed() {
    return testing::pumpUntil([&] { return sheet_ && sheet_->done(); }, "the sheet to close");
  }

  // The sentence shown in the sheet's own snack bar, "" for none.
  std::string sheetSnackBar() {
    // With no sheet open the lookup gives null, the cast keeps it null, and the result is the same
    // "" as for a sheet without a snack bar.
    auto* host = dynamic_cast<ui::OverlayHost*>(testing::maybeFind(window(), "cloud-orbit-sheet-host"));
    Gtk::Widget* bar = host ? host->currentSnackBar() : nullptr;
    std::string text = bar ? testing::textOf(*bar) : "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Returns the sentence and then sees the bar off, so that a second call cannot return the same
  // bar again. If no bar comes, the result is "" and the caller's comparison fails.
  std::string nextSheetSnackBar() {
    testing::pumpUntil([&] { return !sheetSnackBar().empty(); }, "a snack bar in the sheet");
    std::string shown = sheetSnackBar();
    // Moves the window's clock past the bar's time instead of sleeping; the wait below then lets
    // the bar go, or another take its place.
    window_.clock().advance(std::chrono::milliseconds(4100));
    testing::pumpUntil([&] { return sheetSnackBar() != shown || sheetSnackBar().empty(); }, "the snack bar to go");
    return shown;
  }

  // The first tap opens the actions of one file and the second picks one of them, so the file's
  // row must be present and the screen free.
  void fileAction(const std::string& fileId, const std::string& action) {
    tapKey("cloud-orbit-actions-" + fileId);
    tapKey(action);
  }

  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway_;
  std::optional<testing::StartedTask<void>> sheet_;
};

TEST_F(CloudOrbitScreenTest, ChildrenComeFirstAndBackGoesUpBeforeTheSheetCloses) {
  open("trips", "Trips");
  Gtk::Widget& child = testing::findRow(window(), "cloud-orbit-child-rome");
  Gtk::Widget& file = testing::findRow(window(), "cloud-orbit-file-f-notes");
  int childY = 0, fileY = 0, x = 0;
  // The two rows are measured from the window's corner, since positions within their own parents
  // could not be compared.
  child.translate_coordinates(window(), 0, 0, x, childY);
  file.translate_coordinates(window(), 0, 0, x, fileY);
  EXPECT_LT(childY, fileY);
  EXPECT_TRUE(testing::showsText(window(), "5 B"));
  // An octet stream named .md is an article.
  EXPECT_EQ(testing::find<Gtk::Image>(window(), "cloud-orbit-icon-f-notes").property_icon_name().get_value(),
            "text-x-generic-symbolic");

  // Escape goes into the parent, then closes the sheet; the system back does the same.
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "system back");
    tapKey("cloud-orbit-child-rome");
    ASSERT_TRUE(waitFor("cloud-orbit-breadcrumb"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(testing::find<Gtk::Label>(window(), "cloud-orbit-breadcrumb").get_text(), "Trips");
    EXPECT_TRUE(testing::showsText(window(), "This Cloud Orbit is empty."));
    // Inside a child the up button names the parent. At the top the same button closes the sheet,
    // as other tests use it.
    EXPECT_EQ(testing::find<Gtk::Button>(window(), "cloud-orbit-up").get_tooltip_text(), "Parent Cloud Orbit");
    if (escape) {
      testing::pressKey(window(), GDK_KEY_Escape);
    } else {
      window_.navigator().maybePop();
    }
    // The breadcrumb is there only inside a child, so its going marks the return to the top. The
    // sheet's task must still be running then.
    ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "cloud-orbit-breadcrumb"); }, "up"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen()->orbit().id(), "trips");
    EXPECT_FALSE(sheet_->done());
  }
  // Now at the top, the same key has no parent to go to and closes the sheet.
  testing::pressKey(window(), GDK_KEY_Escape);
  EXPECT_TRUE(sheetClosed());
}

TEST_F(CloudOrbitScreenTest, TheLoadingDockCannotGoAndAParentWithChildrenOnlyExplains) {
  open("loading_dock", "Loading Dock");
  EXPECT_FALSE(testing::find<Gtk::Button>(window(), "cloud-orbit-delete").get_sensitive());
  // At the top of the sheet, going up means closing it.
  tapKey("cloud-orbit-up");
  ASSERT_TRUE(sheetClosed());
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen(); }, "the sheet gone"));

  open("trips", "Trips");
  tapKey("cloud-orbit-delete");
  ASSERT_TRUE(waitFor("cloud-orbit-close-delete"));
  EXPECT_TRUE(testing::showsText(window(), "Move or delete the child Cloud Orbits first."));
  // Trips still holds rome, so the dialog has a button to close it but none to confirm, and the
  // folder stays in the store.
  EXPECT_FALSE(testing::maybeFind(window(), "cloud-orbit-confirm-delete"));
  tapKey("cloud-orbit-close-delete");
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "cloud-orbit-close-delete"); }, "closed"));
  EXPECT_TRUE(exists(sphere("trips")));

  // A child deleted from inside goes back to its parent, which no longer lists it.
  tapKey("cloud-orbit-child-rome");
  ASSERT_TRUE(waitFor("cloud-orbit-breadcrumb"));
  ASSERT_TRUE(settled());
  tapKey("cloud-orbit-delete");
  tapKey("cloud-orbit-confirm-delete");
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "cloud-orbit-breadcrumb"); }, "the parent"));
  ASSERT_TRUE(settled());
  // Deleting the open child must leave the sheet on its parent. The store and the parent's list
  // are both checked, as either could lag behind the other.
  EXPECT_EQ(screen()->orbit().id(), "trips");
  EXPECT_FALSE(exists(sphere("rome")));
  EXPECT_FALSE(testing::maybeFind(window(), "cloud-orbit-child-rome"));
  EXPECT_FALSE(sheet_->done());
}

TEST_F(CloudOrbitScreenTest, SavingTwiceToDownloadsNumbersTheSecondCopy) {
  seedFile("f-report", "loading_dock", "report.pdf", "%PDF-1");
  open("loading_dock", "Loading Dock");
  fileAction("f-report", "cloud-orbit-save-downloads");
  EXPECT_EQ(nextSheetSnackBar(), "Saved report.pdf to Downloads.");
  ASSERT_TRUE(settled());
  // The name is taken now, so a number goes in before the extension: report.pdf becomes report
  // (1).pdf.
  fileAction("f-report", "cloud-orbit-save-downloads");
  EXPECT_EQ(nextSheetSnackBar(), "Saved report (1).pdf to Downloads.");
  // Reading both files back shows that the second save did not replace or cut short the first.
  for (const char* name : {"report.pdf", "report (1).pdf"}) {
    std::ifstream in(window_.path("Downloads/") + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "%PDF-1") << name;
  }
}

TEST_F(CloudOrbitScreenTest, SavingToAnSdCardNeedsACardAndAChoice) {
  seedFile("f-report", "loading_dock", "report.pdf", "%PDF-1");
  MountedCards cards(window_);
  // Set before open(), because that is where the gateway is built.
  sdDependencies_ = cards.dependencies;
  open("loading_dock", "Loading Dock");
  // No card mounted.
  fileAction("f-report", "cloud-orbit-save-sd");
  EXPECT_EQ(nextSheetSnackBar(), "Could not save this file. Check your SD card and try again.");
  ASSERT_TRUE(settled());
  tapKey("cloud-orbit-up");
  ASSERT_TRUE(sheetClosed());
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen(); }, "the sheet gone"));

  // Two cards make the sheet ask which one to use.
  mounts_ = {cards.first, cards.second};
  open("loading_dock", "Loading Dock");
  // Leaving the choice says nothing and ends the busy state.
  fileAction("f-report", "cloud-orbit-save-sd");
  ASSERT_TRUE(waitFor("cloud-orbit-sd-1"));
  EXPECT_TRUE(testing::showsText(window(), "Save to SD Card"));
  window_.navigator().maybePop();
  // Settling shows that the abandoned save has let go of the screen; the next save needs it free.
  ASSERT_TRUE(settled());
  EXPECT_EQ(sheetSnackBar(), "");

  fileAction("f-report", "cloud-orbit-save-sd");
  // The keys count from 0, so 1 is the second card. The checks below look at both cards, since a
  // save to the wrong one would show the same sentence.
  tapKey("cloud-orbit-sd-1");
  EXPECT_EQ(nextSheetSnackBar(), "Saved report.pdf to SD Card.");
  EXPECT_TRUE(std::filesystem::exists(cards.second + "/report.pdf"));
  EXPECT_FALSE(std::filesystem::exists(cards.first + "/report.pdf"));
}

TEST_F(CloudOrbitScreenTest, OpeningAFileShowsAPrivateCopyThatGoesAfterwards) {
  open("trips", "Trips");
  tapKey("cloud-orbit-open-f-notes");
  ASSERT_TRUE(settled());
  // The bytes were recorded when the file was handed over. They cannot be read from the path now,
  // because the copy is already gone.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].bytes, "hello");
  EXPECT_EQ(opened_[0].path.filename(), "notes.md");
  // The copy keeps the file's own name and gets a folder to itself under the open root, so the
  // whole folder has to go, not just the file.
  const std::filesystem::path folder = opened_[0].path.parent_path();
  EXPECT_EQ(folder.parent_path(), openRoot_.path());
  // rfind with position 0 can match only at the start, so a result of 0 means that the name begins
  // with this prefix.
  EXPECT_EQ(folder.filename().string().rfind("diro-cloud-orb-", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(sheetSnackBar(), "");
}

TEST_F(CloudOrbitScreenTest, APickedFileIsAddedAndALinkIsNotChosen) {
  window_.tree().writeFile("upload.txt", "from the phone");
  // The link points at a file that can be uploaded, so only its being a link can be the reason for
  // refusing it.
  std::filesystem::create_symlink(window_.path("upload.txt"), window_.path("shortcut.txt"));
  open("loading_dock", "Loading Dock");
  EXPECT_TRUE(testing::showsText(window(), "This Cloud Orbit is empty."));
  tapKey("cloud-orbit-upload");
  ASSERT_TRUE(waitFor("cloud-picker"));
  ASSERT_TRUE(waitForRow("cloud-picker-entry-" + window_.path("shortcut.txt")));
  tapKey("cloud-picker-entry-" + window_.path("shortcut.txt"));
  // The picker's message appears in the window's snack bar, not the sheet's, and the picker stays
  // open for another choice.
  EXPECT_EQ(window_.nextSnackBar(), kDiroPickerLinkSentence);
  EXPECT_TRUE(testing::maybeFind(window(), "cloud-picker"));
  testing::findRow(window(), "cloud-picker-entry-" + window_.path("upload.txt"));
  tapKey("cloud-picker-entry-" + window_.path("upload.txt"));
  // The name shows as its stem and its extension.
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::showsText(window(), "upload"); }, "the added file"));
  ASSERT_TRUE(settled());
  // "from the phone" is 14 characters of one byte each, spaces included.
  EXPECT_TRUE(testing::showsText(window(), "14 B"));
  EXPECT_EQ(sheetSnackBar(), "");
}

TEST_F(CloudOrbitScreenTest, AnUploadDuringARefreshReadsAgainAndTheOlderReadIsNotShown) {
  window_.tree().writeFile("upload.txt", "from the phone");
  open("loading_dock", "Loading Dock");
  // One refresh sends two queries, for the child folders and for the files, so it takes two holds
  // to stop it. Both are used up by the refresh, and the read after the upload goes through.
  account_.backend.holdNext(FakeFirestore::kRunQuery);
  account_.backend.holdNext(FakeFirestore::kRunQuery);
  tapKey("cloud-orbit-refresh");
  ASSERT_TRUE(testing::pumpUntil([&] { return account_.backend.heldCount(FakeFirestore::kRunQuery) == 2; },
                                 "the older read"));
  tapKey("cloud-orbit-upload");
  tapKey("cloud-picker-entry-" + window_.path("upload.txt"));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::showsText(window(), "upload"); }, "the added file"));
  ASSERT_TRUE(settled());
  // The older read, made before the upload, ends last and changes nothing.
  account_.backend.release(FakeFirestore::kRunQuery);
  // There is no change to wait for here, so a fixed number of frames gives the late answer time to
  // do harm if it could.
  for (int i = 0; i < 20; ++i) testing::pumpFrame(window());
  EXPECT_TRUE(testing::showsText(window(), "upload"));
  EXPECT_FALSE(testing::showsText(window(), "This Cloud Orbit is empty."));
  // The overtaken read must not leave the screen marked as loading either.
  EXPECT_FALSE(screen()->loading());
}

TEST_F(CloudOrbitScreenTest, ASwitchOfUserShowsTheAccountChangeAtOnceAndALateReadChangesNothing) {
  open("trips", "Trips");
  // Added after the first read, so this name could reach the screen only through the read that is
  // held below.
  seedFile("f-late", "trips", "late.txt", "late");
  account_.backend.holdNext(FakeFirestore::kRunQuery);
  account_.backend.holdNext(FakeFirestore::kRunQuery);
  tapKey("cloud-orbit-refresh");
  ASSERT_TRUE(testing::pumpUntil([&] { return account_.backend.heldCount(FakeFirestore::kRunQuery) == 2; },
                                 "both lists asked for at once"));
  EXPECT_TRUE(waitFor("cloud-orbit-refreshing"));
  switchUser();
  // Checked before the release: the message must not wait for the old user's read to end.
  EXPECT_TRUE(waitForText("Tamblo account changed."));
  account_.backend.release(FakeFirestore::kRunQuery);
  for (int i = 0; i < 20; ++i) testing::pumpFrame(window());
  EXPECT_TRUE(testing::showsText(window(), "Tamblo account changed."));
  // The previous user's rows must be gone from the screen, not merely covered by the message.
  EXPECT_FALSE(testing::maybeFind(window(), "cloud-orbit-list", ui::Reach::all));
  EXPECT_FALSE(testing::showsText(window(), "late.txt"));
  tapKey("cloud-orbit-close");
  EXPECT_TRUE(sheetClosed());
}

TEST_F(CloudOrbitScreenTest, ALongNameKeepsAShortExtensionInViewAndNamesItselfWhole) {
  seedFile("f-photo", "loading_dock", "A very long holiday photograph from the summer.jpeg", "x");
  seedFile("f-odd", "loading_dock", "archive.verylongext", "x", "application/pdf");
  open("loading_dock", "Loading Dock");
  Gtk::Widget& photo = testing::findRow(window(), "cloud-orbit-file-f-photo");
  // A short extension has a label of its own, so shortening the stem cannot hide it. The 11
  // letters of verylongext are too many for that, and the second name stays in one piece.
  EXPECT_TRUE(testing::showsText(photo, ".jpeg"));
  EXPECT_TRUE(testing::showsText(photo, "A very long holiday photograph from the summer"));
  Gtk::Widget& odd = testing::findRow(window(), "cloud-orbit-file-f-odd");
  EXPECT_TRUE(testing::showsText(odd, "archive.verylongext"));
  // The extension says nothing about the kind of file, so the icon follows the stored content
  // type, application/pdf.
  EXPECT_EQ(testing::find<Gtk::Image>(window(), "cloud-orbit-icon-f-odd").property_icon_name().get_value(),
            "document-print-preview-symbolic");
}

TEST_F(CloudOrbitScreenTest, AFailedFirstReadOffersARetryAndALaterOneKeepsWhatWasShown) {
  account_.backend.setOffline(true);
  // Started by hand instead of through open(), since the first read is meant to fail and the retry
  // is what to wait for.
  gateway_ = gateway();
  sheet_ = testing::startTask(gateway_->openOrbit(*page_, DiroOrbitRecord("trips", "Trips", DiroOrbitLocation::cloud, "")));
  ASSERT_TRUE(waitFor("cloud-orbit-retry"));
  EXPECT_TRUE(testing::showsText(window(), "Cloud Orbit unavailable. Retry"));
  account_.backend.setOffline(false);
  tapKey("cloud-orbit-retry");
  ASSERT_TRUE(waitFor("cloud-orbit-child-rome"));
  ASSERT_TRUE(settled());

  // From here on there are rows to keep. A failed first read replaces the whole list with a retry,
  // while a failed refresh only adds a notice to it.
  account_.backend.setOffline(true);
  tapKey("cloud-orbit-refresh");
  ASSERT_TRUE(waitFor("cloud-orbit-refresh-failed"));
  EXPECT_TRUE(testing::showsText(window(), "Refresh failed. Retry"));
  // The notice's row comes first; the list builds the rows below it on its next frame.
  EXPECT_TRUE(waitFor("cloud-orbit-child-rome"));
  EXPECT_TRUE(waitFor("cloud-orbit-file-f-notes"));
}

TEST_F(CloudOrbitScreenTest, ARefusedUploadSaysWhyInTheServicesWords) {
  window_.tree().writeFile("upload.txt", "from the phone");
  // The body carries only a code and no message, so the sentence expected below is not taken from
  // it. The answer serves one upload.
  account_.backend.scriptNext(diro::testing::FakeObjectStorage::kUpload,
                              diro::testing::ScriptedResponse::json({{"error", {{"code", 403}}}}, 403));
  open("loading_dock", "Loading Dock");
  tapKey("cloud-orbit-upload");
  tapKey("cloud-picker-entry-" + window_.path("upload.txt"));
  EXPECT_EQ(nextSheetSnackBar(),
            "Cloud Dara refused access for this account. Check the signed-in account and its storage access.");
  ASSERT_TRUE(settled());
  EXPECT_TRUE(testing::showsText(window(), "This Cloud Orbit is empty."));
}

TEST_F(CloudOrbitScreenTest, DiravOffersTheListedFilesAndProtectedFilesOpenUnlocked) {
  std::vector<protection::pages::DiroDiravChoice> offered;
  // Starts empty, so the first unlock gives no bytes. The test fills it later, and the same
  // handoff then succeeds.
  std::optional<platform::Bytes> unlocked;
  int unlocks = 0;
  auto dependencies = this->dependencies();
  dependencies.screen.handoffs.chooseDirav = [&](const Gtk::Widget&, DiroAuth,
                                                 std::vector<protection::pages::DiroDiravChoice> choices)
      -> platform::Task<std::optional<protection::DiroDiravTarget>> {
    offered = std::move(choices);
    // Leaves the chooser without picking anything; the sheet must read its list again even so.
    co_return std::nullopt;
  };
  dependencies.screen.handoffs.protectedBytes = [&](const Gtk::Widget&, DiroAuth, protection::DiroDiravTarget target)
      -> platform::Task<std::optional<platform::Bytes>> {
    ++unlocks;
    EXPECT_EQ(target.kind, "cloud");
    EXPECT_EQ(target.id, "f-notes");
    co_return unlocked;
  };
  // Copies the seeded record and changes two fields, so that the file keeps its name, folder and
  // stored object. This comes before the sheet opens, so the first read already sees the file as
  // protected.
  platform::Json notes = account_.backend.firestore().document("orb_files/" + uid() + "_f-notes")->plain();
  notes["dirav"] = "true";
  notes["sizeBytes"] = "61";  // the envelope's
  account_.backend.firestore().seed("orb_files/" + uid() + "_f-notes", notes);
  gateway_ = DiroTambloCloudOrbitGateway::create(account_.controller, window_.home(), std::move(dependencies));
  sheet_ = testing::startTask(gateway_->openOrbit(*page_, DiroOrbitRecord("trips", "Trips", DiroOrbitLocation::cloud, "")));
  ASSERT_TRUE(waitFor("cloud-orbit-file-f-notes"));
  ASSERT_TRUE(settled());

  // Counted just before the tap, since opening the sheet has sent queries too. One more read of
  // the sheet is two queries, hence reads + 2 below.
  const std::size_t reads = account_.backend.requestCount(diro::testing::FakeFirestore::kRunQuery);
  tapKey("cloud-orbit-dirav");
  ASSERT_TRUE(testing::pumpUntil([&] { return !offered.empty(); }, "the chooser"));
  ASSERT_EQ(offered.size(), 1u);
  // A listed cloud file is offered by its target alone; the local file is left unset.
  EXPECT_FALSE(offered[0].file);
  EXPECT_EQ(offered[0].name, "notes.md");
  ASSERT_TRUE(offered[0].target);
  EXPECT_EQ(offered[0].target->id, "f-notes");
  // The list is read again after the chooser, whatever it did.
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return account_.backend.requestCount(diro::testing::FakeFirestore::kRunQuery) >= reads + 2; }, "a new read"));
  ASSERT_TRUE(settled());

  // A protected file that is not protected after all cannot be opened; one that unlocks opens,
  // its plain bytes fewer than the stored envelope's.
  tapKey("cloud-orbit-open-f-notes");
  EXPECT_EQ(nextSheetSnackBar(), "This cloud file could not be opened.");
  ASSERT_TRUE(settled());
  unlocked = platform::Bytes{'p', 'l', 'a', 'i', 'n'};
  tapKey("cloud-orbit-open-f-notes");
  ASSERT_TRUE(settled());
  // Each open asks for the bytes anew, so the failed try and the good one make two.
  EXPECT_EQ(unlocks, 2);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].bytes, "plain");
}

TEST_F(CloudOrbitScreenTest, WhileBusyEscapeAndBackStayInsideAChild) {
  seedFile("f-big", "rome", "big.bin", "rome bytes");
  open("trips", "Trips");
  tapKey("cloud-orbit-child-rome");
  ASSERT_TRUE(waitFor("cloud-orbit-file-f-big"));
  ASSERT_TRUE(settled());
  // Holding the download keeps the screen busy for as long as the test needs.
  account_.backend.holdNext(diro::testing::FakeObjectStorage::kMedia);
  tapKey("cloud-orbit-open-f-big");
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return account_.backend.heldCount(diro::testing::FakeObjectStorage::kMedia) == 1; }, "the download"));
  ASSERT_TRUE(screen()->busy());
  EXPECT_TRUE(testing::maybeFind(window(), "cloud-orbit-busy"));
  // Both ways back are tried during the download. Neither may leave the child or close the sheet,
  // since the open that is under way belongs to this screen.
  testing::pressKey(window(), GDK_KEY_Escape);
  window_.navigator().maybePop();
  for (int i = 0; i < 5; ++i) testing::pumpFrame(window());
  ASSERT_TRUE(screen());
  EXPECT_EQ(screen()->orbit().id(), "rome");
  EXPECT_FALSE(sheet_->done());
  // The refused steps back must not have disturbed the open, which still ends with the right
  // bytes.
  account_.backend.release(diro::testing::FakeObjectStorage::kMedia);
  ASSERT_TRUE(settled());
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].bytes, "rome bytes");
}

TEST_F(CloudOrbitScreenTest, ASheetClosedDuringAnOpenLeavesNoCopyAndShowsNothing) {
  // The download answers once the screen has gone, or while its sheet is still leaving.
  for (const bool afterTheScreen : {true, false}) {
    SCOPED_TRACE(afterTheScreen ? "answered after the screen went" : "answered while it goes");
    open("trips", "Trips");
    bool destroyed = false;
    // GTK calls this when the screen is destroyed, which can be later than the end of the sheet's
    // task. The flag is a local of this round, and the round waits for it before ending, so the
    // callback does not write to a variable that has gone.
    screen()->add_destroy_notify_callback(&destroyed, [](void* flag) -> void* {
      *static_cast<bool*>(flag) = true;
      return nullptr;
    });
    account_.backend.holdNext(diro::testing::FakeObjectStorage::kMedia);
    tapKey("cloud-orbit-open-f-notes");
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return account_.backend.heldCount(diro::testing::FakeObjectStorage::kMedia) == 1; }, "the download"));
    // At the top the system back still closes the sheet, busy or not.
    window_.navigator().maybePop();
    // The sheet's task ends although the download is still held, so closing does not wait for it.
    ASSERT_TRUE(sheetClosed());
    // Only the first round waits here. The second releases the download straight after the close,
    // when the screen may still exist.
    if (afterTheScreen) ASSERT_TRUE(testing::pumpUntil([&] { return destroyed; }, "the screen gone"));
    account_.backend.release(diro::testing::FakeObjectStorage::kMedia);
    ASSERT_TRUE(testing::pumpUntil([&] { return destroyed; }, "the screen gone"));
    for (int i = 0; i < 20; ++i) testing::pumpFrame(window());
    // The late bytes must be neither opened nor left in a folder under the open root. Nothing may
    // be said either, and that is asked of the window, as the sheet's own bar went with it.
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(std::filesystem::is_empty(openRoot_.path()));
    EXPECT_EQ(window_.snackBar(), "");
  }
}

// Adds only the parameter interface, because the base fixture already is a test; TestWithParam
// would bring in a second Test base.
class CloudOrbitSheetLookTest : public CloudOrbitScreenTest,
                                public ::testing::WithParamInterface<testing::PresentationCase> {
 protected:
  // GoogleTest sets the parameter before it builds the fixture, so it can be passed on to the base
  // here.
  CloudOrbitSheetLookTest() : CloudOrbitScreenTest(GetParam()) {}
};

TEST_P(CloudOrbitSheetLookTest, TheSheetAt360By720) {
  // The name is long and 1536 bytes is one and a half times 1024, so the picture covers a crowded
  // name and a size that is not a whole number of kilobytes.
  seedFile("f-report", "trips", "Quarterly report with the figures.pdf", std::string(1536, 'x'), "application/pdf");
  open("trips", "Trips");
  // Saves the picture without comparing it; the test itself fails only if the sheet does not open.
  testing::saveScreenshot(window(), GetParam().screenshotName("files-cloud-orbit-360x720"));
}

INSTANTIATE_TEST_SUITE_P(Presentations, CloudOrbitSheetLookTest, ::testing::ValuesIn(testing::allPresentations()),
                         [](const ::testing::TestParamInfo<testing::PresentationCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so a hyphen has to be replaced: a-b becomes a_b.
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace diro::files::orbs
