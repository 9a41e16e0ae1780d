// The vault as the user meets it: a phone file locked into it with the thirty-question profile
// and a key card, an upload that breaks off and resumes from the page, a ready copy opened in
// the private viewer, the GPS area picker's radius, and a sign-out that hides the vault.

#include "dirav_screen_fixture.h"

#include <diro/platform/main_loop.h>
#include <diro/platform/preferences.h>
#include <diro/protection/dirav_import_steps.h>
#include <diro/protection/pages/dirav_cloud_import.h>
#include <diro/protection/pages/dirav_vault_page.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_watch.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/progressbar.h>

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <fstream>

namespace diro::protection::pages::testing {
namespace {

using diro::testing::FakeDiravVaultImport;
using diro::testing::FakeDiravVaultProfile;
using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pressKey;
using diro::testing::pumpUntil;
using diro::testing::showsText;
using diro::testing::startTask;
using diro::testing::typeInto;

// Sizes in these tests are counted in the vault's own chunk: 3 * kMiB fills exactly chunks 0, 1
// and 2, while kMiB + 1 needs a second chunk for its last byte.
constexpr std::size_t kMiB = kDiravVaultChunkBytes;

// The letter moves on after seven bytes and is shifted once more per chunk, so chunks of one file
// do not look alike. Offsets 0 to 6 give 'a', 7 gives 'b', and 182 is back at 'a' (26 % 26). With
// chunks of 1048576 bytes the second one starts with 'l': (149796 + 1) % 26 = 11. A chunk stored
// in the wrong place would therefore change the contents.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>('a' + (at / 7 + at / kMiB) % 26);
  return bytes;
}

// A newline at the end of the file adds no empty last line, so the count is that of the written
// lines. A file that cannot be opened gives an empty list.
std::vector<std::string> linesOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The vault's preference store and the directory it is kept in. A base of its own, ahead of
// the screen fixture, so that it goes after the window, the pages and their dialogs: work a
// dialog started ends with the dialog, and must never find the store gone before that.
struct DiravVaultStore {
  // Declared before the store, because the store's path is built from it and because members go in
  // reverse order: the store is destroyed while its directory still exists.
  diro::testing::TemporaryDirectory temporary_{"dirav-vault-tmp"};
  platform::PreferenceStore preferences_{temporary_ / "preferences.json"};
};

class DiravVaultScreenTest : protected DiravVaultStore, public DiravScreenTest {
 protected:
  explicit DiravVaultScreenTest(int width = 360, int height = 720) : DiravScreenTest(width, height) {}

  // Hides the base's function of the same name, which is not virtual: code in this class and its
  // tests gets the vault settings, a call made inside DiravScreenTest would not. The store and the
  // clock are passed as plain pointers and stay owned by the fixture. The fixed "+00:00" zone
  // keeps local times independent of the machine running the test.
  DiroDiravServices services() {
    DiroDiravServices services = DiravScreenTest::services();
    services.temporaryRoot = temporary_.path();
    services.vault.preferences = &preferences_;
    services.vault.clock = &clock_;
    services.vault.timeZone = platform::DiroLocalTimeZone("+00:00");
    return services;
  }

  // The stream is a temporary that ends with its statement, so the file is flushed and closed
  // before the path is returned and an import can read all of it at once.
  std::filesystem::path phoneFile(const std::string& name, std::size_t size) {
    const std::filesystem::path file = files_ / name;
    std::ofstream(file, std::ios::binary) << patterned(size);
    return file;
  }

  // Returns while the dialog is still open: the test drives the dialog and then calls finish() to
  // wait for its answer. In these tests the answer is true once the file is locked, whether the
  // phone copy is kept or deleted, and false when the dialog is cancelled, removed or closed by a
  // sign-out.
  diro::testing::StartedTask<bool> startImport(const std::filesystem::path& file,
                                              std::optional<Json> pending = std::nullopt) {
    return startTask(showDiroDiravCloudImport(page(), account_.controller, file, home_.path().string(),
                                              {.pending = std::move(pending)}, services()));
  }

  // Replaces what a field holds, as a user selecting all of it and typing.
  void retype(const std::string& key, const std::string& text) {
    // Without Ctrl+A the new text would join what the field already holds: the refused "eleven
    // char" has to be gone before "twelve chars" is typed.
    Gtk::Widget& field = waitFor(key);
    typeInto(field, "");
    pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
    typeInto(field, text);
  }

  // Pushes the vault page; its file picker gives `picked`.
  DiroDiravVaultPage& openVault(std::optional<std::filesystem::path> picked = std::nullopt) {
    // Kept in the fixture because the picker below runs long after this function has returned; it
    // reads the value at the moment the page asks for a file.
    picked_ = std::move(picked);
    DiroDiravVaultPageOptions options{.services = services(),
                                      .share = [this](const Gtk::Widget&, std::shared_ptr<accounts::DiroAuthController>,
                                                      cloud::DiroOrbFile file) -> platform::Task<void> {
                                        // Stands in for the share dialog: it notes the file and
                                        // ends at once, so a test checks shared_ and has nothing
                                        // to close.
                                        shared_.push_back(file);
                                        co_return;
                                      }};
    auto vault = std::make_unique<DiroDiravVaultPage>(
        account_.controller, home_.path().string(),
        [this](Gtk::Widget&) -> platform::Task<std::optional<std::filesystem::path>> {
          // Counted even when no file is given, so that a picker closed without a choice can be
          // told from one that was not opened.
          ++picks_;
          co_return picked_;
        },
        std::move(options));
    // Taken before the move below, which leaves `vault` empty. The route owns the page from then
    // on, so the reference holds just as long as the route keeps its page.
    DiroDiravVaultPage& shown = *vault;
    navigator_.push(std::make_shared<ui::PageRoute>(std::move(vault), ui::RouteSettings{"dirav-vault"}));
    return shown;
  }

  // The row of a vault entry, once the listing has arrived.
  Gtk::Widget& row(const std::string& id) {
    // The listing comes from the service after the page is shown, so looking for the row straight
    // away would be too early.
    waitFor("dirav-vault-list");
    return findRow(window(), "dirav-vault-file-" + id);
  }

  // A missing folder counts as empty, since iterating over it would throw. Directory order is
  // unspecified, which is why a caller checks that there is one file before reading element 0.
  std::vector<std::filesystem::path> downloads() const {
    std::vector<std::filesystem::path> found;
    if (!std::filesystem::exists(home_ / "Downloads")) return found;
    for (const auto& entry : std::filesystem::directory_iterator(home_ / "Downloads")) found.push_back(entry.path());
    return found;
  }
  // Tells whether an entry of the temporary root starts with the prefix of unlocked copies;
  // rfind(prefix, 0) can match at position 0 alone. The preference file may lie in the same
  // directory and does not count.
  bool cloudViewLeft() const {
    for (const auto& entry : std::filesystem::directory_iterator(temporary_.path())) {
      if (entry.path().filename().string().rfind(kDiravCloudViewPrefix, 0) == 0) return true;
    }
    return false;
  }
  // The count is checked with EXPECT because ASSERT can be used only in functions returning void.
  // The import is copied into last_, since `imports` ends with this call. The next call overwrites
  // that copy, so a caller that needs a value for longer copies it out, as the tests do with the
  // id.
  const FakeDiravVaultImport& onlyImport() {
    const auto imports = dirav_.vaultImports(account_.uid);
    EXPECT_EQ(imports.size(), 1u);
    last_ = imports.back();
    return last_;
  }
  // A protected copy of `contents` in the vault, and an import that stopped before its chunks.
  void putReady(const std::string& id, const std::string& name, const std::string& contents, Json layers = {1}) {
    // The whole of `contents` becomes chunk 0, so it has to fit into one chunk. The size and the
    // hash are computed from the same string, which keeps the record consistent with the bytes a
    // download delivers.
    FakeDiravVaultImport ready;
    ready.id = id;
    ready.name = name;
    ready.layers = std::move(layers);
    ready.phase = "ready";
    ready.chunks[0] = contents;
    ready.bytes = contents.size();
    ready.sha256 = platform::sha256Hex(contents);
    // Reads the record's layers, because the parameter was moved from above. A key card is
    // attached for layer 3 alone: {1, 3} gets one, the default {1} does not.
    if (hasLayer3(ready.layers)) {
      ready.keyCard = Json{{"room", {{"sector", 2}, {"wing", 5}, {"hallway", 7}, {"door", 3}}}, {"roomNumber", 92041}};
    }
    dirav_.putVaultImport(account_.uid, ready);
  }
  // Sets neither a phase nor chunks, so the record keeps its defaults for them and stands for an
  // import that was begun and has nothing uploaded. The page lists it with resuming and cancelling
  // as its actions.
  void putUnfinished(const std::string& id, const std::string& name, Json layers = {1}) {
    FakeDiravVaultImport unfinished;
    unfinished.id = id;
    unfinished.name = name;
    unfinished.layers = std::move(layers);
    unfinished.reservationId = "r1";
    dirav_.putVaultImport(account_.uid, unfinished);
  }
  static bool hasLayer3(const Json& layers) {
    return std::find(layers.begin(), layers.end(), Json(3)) != layers.end();
  }
  // Answers the unlock dialog of a vault file with the profile of setUpProfile().
  void unlockWithProfile() {
    // One wait is enough: the answer fields and the button belong to the same dialog as the
    // password field, so they are looked up directly.
    typeInto(waitFor("dirav-verify-password-input"), kPassword);
    // The dialog asks three of the thirty questions. setUpProfile() gives all thirty the same
    // answer, so it does not matter which three are chosen. With distinct answers this helper
    // would have to read the questions first.
    for (int i = 1; i <= 3; ++i) typeInto(find(window(), "dirav-verify-answer-" + std::to_string(i) + "-input"), "answer");
    press(window(), "dirav-verify-unlock");
  }

  // Puts a finished profile on the service, so that locking a file goes past the thirty questions.
  // Call it before the lock button is pressed. unlockWithProfile() relies on both the password and
  // the answers set here.
  void setUpProfile() {
    dirav_.setVaultProfile(account_.uid, FakeDiravVaultProfile{kPassword, std::vector<std::string>(30, "answer")});
  }

  diro::testing::TemporaryDirectory files_{"dirav-vault-files"};
  diro::testing::TemporaryDirectory home_{"dirav-vault-home"};
  std::optional<std::filesystem::path> picked_;
  int picks_ = 0;
  std::vector<cloud::DiroOrbFile> shared_;
  FakeDiravVaultImport last_;
};

// Follows one file through the whole path: layers, questions, password, key card, upload, deletion
// of the phone copy, and the listing. The steps depend on each other; the card's id, for instance,
// is what names the key file, the sent chunks and the row at the end.
TEST_F(DiravVaultScreenTest, AFileLockedWithTheProfileAndAKeyCardLeavesThePhoneAndIsListed) {
  show();
  const std::filesystem::path file = phoneFile("scan.pdf", 3 * kMiB);
  auto locked = startImport(file);
  // Layer 1 is on from the start, so this tap adds to it and the row at the end reads "Dirav 1 +
  // 3".
  tapKey("dirav-import-layer-3");
  ASSERT_TRUE(pumpUntil([&] { return find<Gtk::CheckButton>(window(), "dirav-import-layer-3").get_active(); }, "layer 3"));
  diro::testing::saveScreenshot(window(), "dirav-import-360x720");
  tapKey("dirav-import-lock");

  // The thirty questions: a blank answer does not move on.
  waitFor("dirav-question-0-input");
  EXPECT_TRUE(showsText(window(), "What is your mother’s first name?"));
  typeInto(find(window(), "dirav-question-0-input"), "   ");
  press(window(), "dirav-profile-next");
  ASSERT_TRUE(waitForText("Enter your answer."));
  diro::testing::saveScreenshot(window(), "dirav-profile-setup-360x720");
  retype("dirav-question-0-input", " Ada ");
  press(window(), "dirav-profile-next");
  // Question 0 is answered above, so the loop gives the other 29. Keys count from 0 and answers
  // from 1: step 29 types "answer 30", which is checked below as answers[29].
  for (int step = 1; step < 30; ++step) {
    typeInto(waitFor("dirav-question-" + std::to_string(step) + "-input"), "answer " + std::to_string(step + 1));
    press(window(), "dirav-profile-next");
  }
  // An eleven-character password is refused; twelve pass.
  typeInto(waitFor("dirav-profile-password-input"), "eleven char");
  typeInto(find(window(), "dirav-profile-confirm-input"), "eleven char");
  press(window(), "dirav-profile-next");
  ASSERT_TRUE(waitForText("Use at least 12 characters and confirm your password."));
  EXPECT_EQ(dirav_.vaultProfile(account_.uid), nullptr) << "nothing is sent for a refused password";
  retype("dirav-profile-password-input", "twelve chars");
  retype("dirav-profile-confirm-input", "twelve chars");
  press(window(), "dirav-profile-next");

  // The key card: "Continue" waits until the card is saved.
  Gtk::Widget& next = waitFor("dirav-key-card-continue");
  // The service has the profile by the time the card is shown, so the pointer is taken only after
  // that wait. Taken earlier it would be null, as the check after the refused password shows.
  const FakeDiravVaultProfile* profile = dirav_.vaultProfile(account_.uid);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->password, "twelve chars");
  ASSERT_EQ(profile->answers.size(), 30u);
  // Blank answers are refused, but the spaces around a real one are kept: the answer arrives
  // exactly as typed.
  EXPECT_EQ(profile->answers[0], " Ada ");
  EXPECT_EQ(profile->answers[29], "answer 30");
  EXPECT_FALSE(next.get_sensitive());
  diro::testing::saveScreenshot(window(), "dirav-key-card-360x720");
  tapKey("dirav-key-card-save");
  ASSERT_TRUE(pumpUntil([&] { return find(window(), "dirav-key-card-continue").get_sensitive(); }, "the card saved"));
  const std::string id = onlyImport().id;
  ASSERT_EQ(downloads().size(), 1u);
  const std::filesystem::path card = downloads()[0];
  // The digits after the id vary from run to run, so only their form is checked. The id goes into
  // the pattern unescaped and must hold no characters special to a regular expression.
  EXPECT_THAT(card.filename().string(), ::testing::MatchesRegex("Dirav-key-" + id + "-[0-9]+\\.txt"));
  struct stat info {};
  ASSERT_EQ(::stat(card.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries. What remains must be 0600: the
  // key card is readable and writable by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(linesOf(card).size(), 8u);
  EXPECT_EQ(linesOf(card)[3], "Sector: 2");
  EXPECT_TRUE(showsText(window(), "Saved to " + card.string()));
  press(window(), "dirav-key-card-continue");

  // The upload runs after "Continue", and this alert appears when all three chunks are through,
  // hence the longer bound.
  waitFor("dirav-import-delete", kUploadBound);
  EXPECT_TRUE(showsText(window(), "Locked in Dirav"));
  EXPECT_TRUE(showsText(window(), "scan.pdf is protected in your cloud Dirav orbit. Keep the phone copy, or delete it "
                                  "to free space."));
  // The dialog under the alert shows the last chunk's progress once it is built again.
  EXPECT_TRUE(pumpUntil(
      [&] { return find<Gtk::ProgressBar>(window(), "dirav-import-progress", ui::Reach::all).get_fraction() == 1.0; },
      "the whole upload's progress"));
  EXPECT_EQ(dirav_.vaultChunksSent(id), (std::vector<std::size_t>{0, 1, 2}));
  // Deleting is the choice that removes the phone file; it still ends the import with true, just
  // as keeping it does in other tests.
  press(window(), "dirav-import-delete");
  ASSERT_TRUE(locked.finish());
  EXPECT_EQ(locked.state->value, true);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(onlyImport().phase, "ready");

  openVault();
  Gtk::Widget& entry = row(id);
  EXPECT_NE(diro::testing::textOf(entry).find("Dirav 1 + 3"), std::string::npos);
  EXPECT_NE(diro::testing::textOf(entry).find("scan.pdf"), std::string::npos);
}

// No profile is set up here, so the lock button leads into the questions. Each page is waited for
// before its field is used, because "Next" builds the following page asynchronously.
TEST_F(DiravVaultScreenTest, TheProfileKeepsWhatWasTypedGoingBackAndLeavingItSendsNothing) {
  show();
  auto locked = startImport(phoneFile("notes.txt", 10));
  tapKey("dirav-import-lock");
  for (int step = 0; step < 30; ++step) {
    typeInto(waitFor("dirav-question-" + std::to_string(step) + "-input"), "answer " + std::to_string(step + 1));
    press(window(), "dirav-profile-next");
  }
  EXPECT_EQ(find<Gtk::ProgressBar>(window(), "dirav-profile-progress").get_fraction(), 1.0);
  typeInto(waitFor("dirav-profile-password-input"), "twelve chars");
  // The first entry has the required twelve characters and the second thirteen, so length is not
  // the cause of the refusal. The two are compared exactly, without trimming, and a mismatch gives
  // the same message as a short password.
  typeInto(find(window(), "dirav-profile-confirm-input"), "twelve chars ");
  press(window(), "dirav-profile-next");
  ASSERT_TRUE(waitForText("Use at least 12 characters and confirm your password.")) << "a trailing space differs";
  press(window(), "dirav-profile-back");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window(), "dirav-question-29-input") != nullptr; }, "question 30"));
  EXPECT_EQ(find<Gtk::Entry>(window(), "dirav-question-29-input").get_text(), "answer 30");
  press(window(), "dirav-profile-next");
  waitFor("dirav-profile-password-input");
  EXPECT_EQ(find<Gtk::Entry>(window(), "dirav-profile-password-input").get_text(), "twelve chars");
  EXPECT_EQ(find<Gtk::Entry>(window(), "dirav-profile-confirm-input").get_text(), "twelve chars ");

  // Leaving the page ends the lock step quietly: nothing sent, the dialog idle again.
  press(window(), "diro-app-bar-back");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window(), "dirav-profile-setup") == nullptr; }, "the page left"));
  // An enabled lock button shows that the lock step has ended. Counting the operations before that
  // could miss a request still on its way, and the zeros below would prove little.
  ASSERT_TRUE(pumpUntil([&] { return find(window(), "dirav-import-lock").get_sensitive(); }, "the dialog idle"));
  const std::vector<std::string> sent = operations();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "vaultSetup"), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "vaultBegin"), 0);
  press(window(), "dirav-import-cancel");
  ASSERT_TRUE(locked.finish());
  EXPECT_EQ(locked.state->value, false);
}

// Runs the upload twice: the first attempt breaks at the middle chunk, the second starts from the
// vault page with the same phone file. The list of sent chunks, which the fake keeps per import,
// shows what was repeated.
TEST_F(DiravVaultScreenTest, ABrokenUploadIsListedUnfinishedAndResumesWithOnlyTheMissingChunks) {
  show();
  setUpProfile();
  const std::filesystem::path file = phoneFile("video.bin", 3 * kMiB);
  dirav_.failVaultChunk(1);
  auto first = startImport(file);
  tapKey("dirav-import-lock");
  ASSERT_TRUE(waitForText("Transfer could not finish. The phone file is kept. Reopen Dirav to resume.", kUploadBound));
  EXPECT_TRUE(showsText(window(), "Continue upload"));
  const std::string id = onlyImport().id;
  // The failed chunk counts as sent, since the fake notes it before refusing it. That is why 1
  // appears twice in the full list further down.
  EXPECT_EQ(dirav_.vaultChunksSent(id), (std::vector<std::size_t>{0, 1}));
  // Closing the dialog after a failure does not cancel the import on the service: the page below
  // still lists it under the same id.
  press(window(), "dirav-import-cancel");
  ASSERT_TRUE(first.finish());
  EXPECT_EQ(first.state->value, false);

  openVault(file);
  Gtk::Widget& entry = row(id);
  EXPECT_NE(diro::testing::textOf(entry).find("Upload incomplete · tap to resume"), std::string::npos);
  press(window(), "dirav-vault-open-" + id);
  // The dialog continues the import with its own layers, which cannot change.
  Gtk::Widget& layer1 = waitFor("dirav-import-layer-1");
  EXPECT_TRUE(find<Gtk::CheckButton>(window(), "dirav-import-layer-1").get_active());
  EXPECT_FALSE(layer1.get_sensitive());
  // Resuming asks for the phone file once, and that happens before the dialog opens.
  EXPECT_EQ(picks_, 1);
  tapKey("dirav-import-lock");
  tapKey("dirav-import-keep", kUploadBound);
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window(), "dirav-import") == nullptr; }, "the dialog closed"));
  // Chunk 0 was stored by the first attempt and is not sent again. The resumed upload adds the
  // failed 1 and the missing 2 to the earlier 0, 1.
  EXPECT_EQ(dirav_.vaultChunksSent(id), (std::vector<std::size_t>{0, 1, 1, 2}));
  EXPECT_TRUE(std::filesystem::exists(file)) << "the phone copy was kept";
  ASSERT_TRUE(pumpUntil([&] { return diro::testing::textOf(row(id)).find("Dirav 1") != std::string::npos; },
                        "the ready row"));
}

// The import dialog goes away in the middle of an upload (its tab closes): the upload stops
// with it, and the phone keeps the record that resumes it. The file is one chunk and a byte,
// so that a second chunk and the finish would follow the first one quickly.
TEST_F(DiravVaultScreenTest, AnUploadStopsWithItsDialogAndStaysResumable) {
  show();
  setUpProfile();
  auto locked = startImport(phoneFile("video.bin", kMiB + 1));
  // The first chunk is taken in and its reply held: decided as the fake serves it, so that the
  // upload cannot run past it first.
  bool chunkHeld = false;
  // Runs after each request the fake has served. Requests before the first chunk return early, and
  // chunkHeld makes the hold happen once.
  account_.backend.afterEach("diroDirav", [&](const diro::testing::RecordedRequest&) {
    const std::vector<std::string> sent = operations();
    if (chunkHeld || sent.empty() || sent.back() != "vaultChunk") return;
    chunkHeld = true;
    account_.backend.holdNext("diroDirav");
  });
  tapKey("dirav-import-lock");
  ASSERT_TRUE(pumpUntil([&] { return account_.backend.heldCount("diroDirav") == 1; }, "the first chunk", kUploadBound));
  // The hook refers to the local chunkHeld and has done its work, so it is taken off before later
  // requests are served.
  account_.backend.afterEach("diroDirav", nullptr);
  ASSERT_EQ(operations().back(), "vaultChunk");
  const std::string id = onlyImport().id;
  // A plain reference could not tell that the widget is gone; the watch turns null when it is
  // destroyed.
  ui::WidgetWatch dialog(find(window(), "dirav-import"));
  navigator_.removeRoute(navigator_.currentRoute());
  ASSERT_TRUE(pumpUntil([&] { return dialog.get() == nullptr; }, "the dialog gone"));
  ASSERT_TRUE(locked.finish());
  EXPECT_EQ(locked.state->value, false);
  // The held reply is let go only now, when there is no dialog left. An upload still alive would
  // take it as the signal to go on with the second chunk.
  account_.backend.release("diroDirav");
  // Waits for something that must not happen, so a passing run takes the full three seconds.
  // Either a second chunk or a finished import would end the wait early and fail the test.
  EXPECT_FALSE(platform::pumpMainLoopUntil(
      [&] { return dirav_.vaultChunksSent(id).size() > 1 || dirav_.vaultImport(account_.uid, id)->phase == "ready"; },
      std::chrono::seconds(3)));
  EXPECT_EQ(dirav_.vaultChunksSent(id), (std::vector<std::size_t>{0}));
  EXPECT_EQ(dirav_.vaultImport(account_.uid, id)->phase, "uploading");
  bool recorded = false;
  for (const std::string& key : preferences_.keys()) recorded = recorded || key.rfind(kDiravImportRecordPrefix, 0) == 0;
  EXPECT_TRUE(recorded) << "the import can be resumed";
}

TEST_F(DiravVaultScreenTest, AReadyCopyOpensFromAPrivateDirectoryThatIsGoneOnceTheViewerCloses) {
  show();
  setUpProfile();
  putReady("v1_1", "notes/today\\draft.txt", "the vault's notes");
  openVault();
  press(row("v1_1"), "dirav-vault-open-v1_1");
  unlockWithProfile();
  waitFor("dirav-viewer");
  ASSERT_TRUE(cloudViewLeft()) << "the unlocked copy lives while the viewer is open";
  bool named = false;
  // Looks one level down from every entry of the temporary root. An entry that is a plain file,
  // such as the preference file, simply has no such child, and exists() answers false.
  for (const auto& directory : std::filesystem::directory_iterator(temporary_.path())) {
    named = named || std::filesystem::exists(directory.path() / "notes_today_draft.txt");
  }
  EXPECT_TRUE(named) << "slashes and backslashes become underscores, inside the private directory";
  tapKey("diro-app-bar-back");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window(), "dirav-viewer") == nullptr; }, "the viewer closed"));
  // The viewer's closing and the removal of the directory are waited for separately, because the
  // removal may follow a little later.
  ASSERT_TRUE(pumpUntil([&] { return !cloudViewLeft(); }, "the private directory removed"));

  // Sending a copy hands the share dialog the vault file's record.
  tapKey("dirav-vault-menu-v1_1");
  tapKey("dirav-vault-action-share");
  ASSERT_TRUE(pumpUntil([&] { return shared_.size() == 1; }, "the share dialog"));
  EXPECT_EQ(shared_[0].sphereId, "dirav");
  EXPECT_TRUE(shared_[0].dirav);
  EXPECT_EQ(shared_[0].sizeBytes, static_cast<std::int64_t>(std::string("the vault's notes").size()));
}

TEST_F(DiravVaultScreenTest, ASignOutHidesTheListAndTheAddButton) {
  show();
  putUnfinished("v2_2", "draft.txt");
  openVault();
  // Makes sure the list is there before the sign-out; otherwise its absence afterwards would show
  // nothing.
  row("v2_2");
  EXPECT_TRUE(waitFor("dirav-vault-add").get_visible());
  signOut();
  waitFor("dirav-vault-signed-out");
  EXPECT_TRUE(showsText(window(), "Sign in to your account to open Dirav."));
  EXPECT_EQ(maybeFind(window(), "dirav-vault-list"), nullptr);
  EXPECT_EQ(maybeFind(window(), "dirav-vault-add"), nullptr);
}

TEST_F(DiravVaultScreenTest, TheAreaPickerTakesARadiusFromTwentyFiveToTenThousandMetres) {
  show();
  // The fix is stamped with the manual clock, the same one the services use, so it counts as taken
  // just now whatever the real time is.
  gpsFix_ = maps::DiroLocationFix{.latitude = 52.52, .longitude = 13.40, .accuracyMeters = 8.0,
                                  .timestamp = std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now())};
  for (const char* accepted : {"25", "10000"}) {
    SCOPED_TRACE(accepted);
    auto locked = startImport(phoneFile(std::string("map-") + accepted + ".txt", 10));
    // Layer 1 is turned off before layer 2 is turned on, which leaves the area as the sole lock.
    // No profile is set up in this test, and without layer 1 none is asked for.
    tapKey("dirav-import-layer-1");
    ASSERT_TRUE(pumpUntil([&] { return !find<Gtk::CheckButton>(window(), "dirav-import-layer-1").get_active(); }, "no layer 1"));
    tapKey("dirav-import-layer-2");
    ASSERT_TRUE(pumpUntil([&] { return find<Gtk::CheckButton>(window(), "dirav-import-layer-2").get_active(); }, "layer 2"));
    tapKey("dirav-import-lock");
    tapKey("dirav-area-here");
    tapKey("dirav-gps-use");
    ASSERT_TRUE(waitForText("Current GPS area selected."));
    // 24.9 and 10000.5 lie just outside the limits that the outer loop accepts, 25 and 10000. A
    // refusal leaves the picker open, so the next value goes into the same field.
    for (const char* refused : {"24.9", "10000.5", "ten", ""}) {
      SCOPED_TRACE(refused);
      retype("dirav-area-radius-input", refused);
      press(window(), "dirav-area-use");
      ASSERT_TRUE(waitForText(kDiravAreaRefused));
      EXPECT_NE(maybeFind(window(), "dirav-area"), nullptr);
    }
    retype("dirav-area-radius-input", accepted);
    press(window(), "dirav-area-use");
    tapKey("dirav-import-keep");
    ASSERT_TRUE(locked.finish());
    EXPECT_EQ(locked.state->value, true);
    // The second pass finds two imports on the service, so onlyImport() would fail here; the last
    // one belongs to this pass.
    const auto imports = dirav_.vaultImports(account_.uid);
    ASSERT_FALSE(imports.empty());
    // No name was typed, so the area carries the picker's default one.
    EXPECT_EQ(imports.back().place.value("name", ""), "My place");
    EXPECT_EQ(imports.back().place.value("radius", 0.0), std::stod(accepted));
  }
}

TEST_F(DiravVaultScreenTest, AnEmptyVaultOffersAddFileAndAClosedPickerDoesNothing) {
  show();
  openVault(std::nullopt);
  waitFor("dirav-vault-list");
  EXPECT_TRUE(waitForText("Your Dirav orbit is empty. Add a file to lock it in the cloud."));
  EXPECT_TRUE(showsText(window(), "Your protected cloud files"));
  tapKey("dirav-vault-add");
  ASSERT_TRUE(pumpUntil([&] { return picks_ == 1; }, "the picker"));
  // Gives a dialog a frame in which to appear; checking its absence right after the pick could
  // pass too early.
  diro::testing::pumpFrame(window());
  EXPECT_EQ(maybeFind(window(), "dirav-import"), nullptr);

  // Pulling the list down lists what arrived meanwhile.
  putUnfinished("v3_3", "later.txt");
  // A finger drags the list down from its top.
  diro::testing::swipe(waitFor("dirav-vault-empty"), 3, {180, 150}, {180, 450}, 1000, 300, 8);
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window(), "dirav-vault-open-v3_3") != nullptr; }, "the pulled listing"));
  EXPECT_FALSE(showsText(window(), "Your Dirav orbit is empty. Add a file to lock it in the cloud."));
}

TEST_F(DiravVaultScreenTest, ACopyIsSavedToDownloadsAndAnUploadIsCancelledOnlyWhenConfirmed) {
  show();
  setUpProfile();
  putReady("v1_1", "report.txt", "the report");
  putUnfinished("v2_2", "draft.txt");
  openVault();

  // Downloads cannot take the copy (a file stands where the folder goes): that is said, and the
  // page takes the next action (the save below).
  std::ofstream(home_ / "Downloads") << "in the way";
  press(row("v1_1"), "dirav-vault-menu-v1_1");
  tapKey("dirav-vault-action-save");
  unlockWithProfile();
  ASSERT_TRUE(waitForText("The phone copy could not be saved. Your protected cloud file remains."));
  EXPECT_FALSE(showsText(window(), "Saved an unlocked phone copy"));
  // With the plain file out of the way the same action can create the folder, so the second save
  // differs from the first in nothing else.
  std::filesystem::remove(home_ / "Downloads");

  press(row("v1_1"), "dirav-vault-menu-v1_1");
  tapKey("dirav-vault-action-save");
  // The password and answers are asked for again: an earlier unlock of the same file is not
  // carried over to the next action.
  unlockWithProfile();
  const std::filesystem::path saved = home_ / "Downloads" / "report.txt";
  ASSERT_TRUE(waitForText("Saved an unlocked phone copy to " + saved.string() + "."));
  EXPECT_EQ(linesOf(saved), (std::vector<std::string>{"the report"}));

  // An unfinished import offers only resuming and cancelling; keeping it sends nothing.
  press(row("v2_2"), "dirav-vault-menu-v2_2");
  waitFor("dirav-vault-action-cancel");
  EXPECT_EQ(maybeFind(window(), "dirav-vault-action-save"), nullptr);
  EXPECT_NE(maybeFind(window(), "dirav-vault-action-open"), nullptr);
  press(window(), "dirav-vault-action-cancel");
  // The first round declines the confirmation and checks that no vaultCancel was sent; the second
  // confirms it. Both start from the row's menu, because the first leaves the upload listed.
  tapKey("dirav-vault-keep-upload");
  diro::testing::pumpFrame(window());
  const std::vector<std::string> sent = operations();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "vaultCancel"), 0);
  press(row("v2_2"), "dirav-vault-menu-v2_2");
  tapKey("dirav-vault-action-cancel");
  tapKey("dirav-vault-cancel-upload");
  // The import is fetched anew at each poll, so the wait sees the phase change on the service. The
  // row leaves the list only after the page has listed again, which is waited for separately.
  ASSERT_TRUE(pumpUntil([&] { return dirav_.vaultImport(account_.uid, "v2_2")->phase == "cancelled"; }, "cancelled"));
  waitFor("dirav-vault-list");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window(), "dirav-vault-open-v2_2") == nullptr; }, "the row gone"));
}

// The sign-out comes while the key card lies over the import dialog, so both have to close, and
// the import ends with false without a button being pressed.
TEST_F(DiravVaultScreenTest, ASignOutAtTheKeyCardClosesItAndTheImport) {
  show();
  setUpProfile();
  auto locked = startImport(phoneFile("card.txt", 10));
  tapKey("dirav-import-layer-3");
  ASSERT_TRUE(pumpUntil([&] { return find<Gtk::CheckButton>(window(), "dirav-import-layer-3").get_active(); }, "layer 3"));
  tapKey("dirav-import-lock");
  waitFor("dirav-key-card");
  signOut();
  ASSERT_TRUE(locked.finish());
  EXPECT_EQ(locked.state->value, false);
  EXPECT_EQ(maybeFind(window(), "dirav-key-card"), nullptr);
  EXPECT_EQ(maybeFind(window(), "dirav-import"), nullptr);
  // The import already exists on the service when the card is shown, so onlyImport() finds it, but
  // no chunk goes out before "Continue" is pressed.
  EXPECT_TRUE(dirav_.vaultChunksSent(onlyImport().id).empty());
}

TEST_F(DiravVaultScreenTest, AFoundPlaceNamesTheArea) {
  show();
  gpsFix_ = maps::DiroLocationFix{.latitude = 52.52, .longitude = 13.40, .accuracyMeters = 8.0,
                                  .timestamp = std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now())};
  dirav_.addPlace({.name = "City Library", .address = "1 Book Street", .latitude = 52.5, .longitude = 13.38});
  auto locked = startImport(phoneFile("library.txt", 10));
  tapKey("dirav-import-layer-1");
  ASSERT_TRUE(pumpUntil([&] { return !find<Gtk::CheckButton>(window(), "dirav-import-layer-1").get_active(); }, "no layer 1"));
  tapKey("dirav-import-layer-2");
  ASSERT_TRUE(pumpUntil([&] { return find<Gtk::CheckButton>(window(), "dirav-import-layer-2").get_active(); }, "layer 2"));
  tapKey("dirav-import-lock");
  // A name is typed first, so that the check below shows the chosen place replacing it and not
  // merely filling an empty field.
  typeInto(waitFor("dirav-area-name-input"), "Somewhere");
  typeInto(find(window(), "dirav-area-search-input"), "  library ");
  press(window(), "dirav-area-search-gps");
  tapKey("dirav-gps-use");
  tapKey("dirav-area-result-0");
  ASSERT_TRUE(pumpUntil([&] { return find<Gtk::Entry>(window(), "dirav-area-name-input").get_text() == "City Library"; },
                        "the place's name"));
  Json search;
  // Keeps the data of the last search. Without any call `search` would stay null, and value() on a
  // null Json throws, which fails the test.
  for (const auto& call : account_.backend.calls("searchDiroPlaces")) search = call.data;
  // The spaces typed around the word are trimmed from a search, unlike those around a profile
  // answer.
  EXPECT_EQ(search.value("searchQuery", ""), "library");
  EXPECT_EQ(search.value("radiusMeters", 0), 25000);
  press(window(), "dirav-area-use");
  tapKey("dirav-import-keep");
  ASSERT_TRUE(locked.finish());
  const Json place = onlyImport().place;
  EXPECT_EQ(place.value("name", ""), "City Library");
  // This is the latitude of the chosen place, 52.5, not that of the GPS fix, 52.52, which only
  // centred the search. The radius was left alone and keeps its default of 125.
  EXPECT_EQ(place.value("latitude", 0.0), 52.5);
  EXPECT_EQ(place.value("radius", 0.0), 125.0);
}

// Ready copies and unfinished imports as dashboard cards on a tablet, and plain rows below its
// width: docs/dirav-vault-1440x900.png.
class DiravVaultTabletTest : public DiravVaultScreenTest {
 protected:
  DiravVaultTabletTest() : DiravVaultScreenTest(1440, 900) {}

  bool showsCards() { return maybeFind(window(), "dirav-vault-card") != nullptr; }
  void resizeTo(int width) {
    // window() is typed as a plain widget, but the test window behind it is a Gtk::Window, and
    // that type is needed to resize it.
    static_cast<Gtk::Window&>(window()).resize(width, 900);
    // A resize is a request that takes effect in the main loop, so the new width is waited for. A
    // failed ASSERT here leaves this helper, not the test that called it.
    ASSERT_TRUE(pumpUntil([&] { return window().get_allocated_width() == width; }, "the new width"));
  }
};

TEST_F(DiravVaultTabletTest, RowsAreCardsFromSevenHundredSixtyPixelsOn) {
  show();
  putUnfinished("v2_2", "Tax return 2026.pdf", {2});
  openVault();
  row("v2_2");
  ASSERT_TRUE(pumpUntil([&] { return showsCards(); }, "cards"));
  diro::testing::pumpFrame(window());
  diro::testing::saveScreenshot(window(), "dirav-vault-1440x900");
  // 759 and 760 lie on either side of the switch between rows and cards. Going down and up again
  // shows that the layout follows the width in both directions while the page stays open.
  resizeTo(759);
  ASSERT_TRUE(pumpUntil([&] { return !showsCards(); }, "plain rows"));
  row("v2_2");
  resizeTo(760);
  ASSERT_TRUE(pumpUntil([&] { return showsCards(); }, "cards again"));
}

// docs/dirav-vault-360x720.png is the first of these screenshots.
class DiravVaultScreenshot : public DiravVaultScreenTest,
                             public ::testing::WithParamInterface<diro::testing::PresentationCase> {};

// Runs once per presentation. The two entries cover both kinds of row: a ready copy with layers 1
// and 3, which also gets a key card, and an unfinished import with layer 2.
TEST_P(DiravVaultScreenshot, ShowsReadyCopiesAndAnUnfinishedImport) {
  show(&GetParam());
  setUpProfile();
  putReady("v1_1", "Family photos.zip", "zip", {1, 3});
  putUnfinished("v2_2", "Tax return 2026.pdf", {2});
  openVault();
  row("v2_2");
  diro::testing::pumpFrame(window());
  diro::testing::saveScreenshot(window(), GetParam().screenshotName("dirav-vault-360x720"));
}

// Each run is named after its presentation, with dashes turned into underscores, because
// GoogleTest allows only letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Presentations, DiravVaultScreenshot, ::testing::ValuesIn(diro::testing::allPresentations()),
                         presentationTestName);

}  // namespace
}  // namespace diro::protection::pages::testing
