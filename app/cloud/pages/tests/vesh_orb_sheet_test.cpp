// What the user does with received shares from the orb sheet: opening one (marked opened, shown
// from a private directory that is gone afterwards), saving a permanent copy and opening it
// again once the sender's share is gone, walking into folders and back, and combining and
// initiating orbs through the save dialog.

#include <diro/testing/preference_written.h>
#include "vesh_orbs_screen_fixture.h"

#include <diro/cloud/vesh_arranging.h>
#include <diro/testing/fake_object_storage.h>

#include <gtkmm/textview.h>

namespace diro::cloud::pages {
namespace {

using namespace test;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Returns the names in sorted order, because a directory iterator promises no order and the tests
// compare whole lists. With the error code overload a directory that does not exist gives an end
// iterator and so an empty list, which lets a test ask about the downloads before anything was
// saved there. Names starting with a dot are left out.
std::vector<std::string> namesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.front() != '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Adds the user's steps on the sheet and the save dialog to the screen fixture. The helpers work
// by widget key and settle after acting, so a test can read the window straight after a call. An
// ASSERT inside a helper returns from that helper alone: the test goes on and may report follow-up
// failures, of which the first is the one to look at.
class VeshOrbSheetTest : public VeshOrbsScreenTest {
 protected:
  std::filesystem::path downloads() const { return home_.path() / "Downloads"; }

  // The key is the share ids of the orb joined by a bar, such as "s1|s2|s3", or the bare id for an
  // orb of one share.
  void openSheet(const std::string& orbKey) {
    tapOrb(orbKey);
    ASSERT_TRUE(waitFor("shared-orb-sheet"));
    settle();
  }
  // Presses a button of the sheet, its row (`row`, else the button's own) scrolled into view first.
  void pressInSheet(const std::string& key, const std::string& row = {}) {
    // The sheet's buttons may lie in a row with another key, as "shared-orb-open-s1" does in
    // "shared-orb-card-s1". The row has to be found and settled before the press, so that the
    // button has its final place when it is pressed.
    ASSERT_TRUE(waitFor("shared-orb-sheet-list"));
    testing::findRow(window(), row.empty() ? key : row);
    settle();
    testing::press(window(), key);
    settle();
  }
  std::string sheetText() { return testing::textOf(testing::find(window(), "shared-orb-sheet")); }
  bool sheetShown() { return testing::maybeFind(window(), "shared-orb-sheet") != nullptr; }

  // Chooses `target` ("local", "sd", "cloud") in the open save dialog.
  void chooseDestination(const std::string& target) {
    ASSERT_TRUE(waitFor("shared-save-destination"));
    testing::find<Gtk::ComboBoxText>(window(), "shared-save-destination").set_active_id(target);
    settle();
  }
  // Expects the save dialog to be open; a caller that cannot be sure of that looks for the button
  // first, as confirmSave does.
  bool confirmable() { return testing::find<Gtk::Button>(window(), "shared-save-confirm").get_sensitive(); }
  void confirmSave() {
    // The dialog may still be on its way, and its button stays insensitive while a destination is
    // being prepared, so both are polled. The presence test comes first in the condition because
    // confirmable needs the button to exist.
    ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window(), "shared-save-confirm") && confirmable(); },
                                   "the confirm button"));
    testing::press(window(), "shared-save-confirm");
    // The import goes on in the main loop after the press. Waiting until the screen is idle is
    // what allows the tests to read the notice and the files directly afterwards.
    ASSERT_TRUE(testing::pumpUntil([&] { return !screen_->busy(); }, "the import"));
    settle();
  }
  // The text the viewer shows, once it shows one.
  bool viewerShows(const std::string& text) {
    // The widget is looked up anew in each round, since it appears some time after the press. A
    // dynamic_cast of a null pointer is null again, so a viewer that is not there yet counts as
    // "not yet" and not as a failure. The whole text must match, not a part of it.
    return testing::pumpUntil([&] {
      auto* view = dynamic_cast<Gtk::TextView*>(testing::maybeFind(window(), "files-viewer-text"));
      return view && view->get_buffer()->get_text() == text;
    }, text);
  }
  void closeViewer() {
    ASSERT_TRUE(waitFor("dirav-viewer"));
    // The search for the back button starts at the viewer, so that a back button elsewhere in the
    // window with the same key is not pressed in its place.
    testing::press(testing::find(window(), "dirav-viewer"), "diro-app-bar-back");
    ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "dirav-viewer"); }, "the viewer closed"));
    // The screen stays busy as long as the viewer is open and ends its work after the viewer is
    // gone. Checks for a removed view directory depend on this second wait.
    ASSERT_TRUE(testing::pumpUntil([&] { return !screen_->busy(); }, "open done"));
  }
  // The document must exist, as the result is dereferenced at once. Its flags are strings, so
  // "opened" is compared with "true" or "false" in quotes.
  Json shareDocument(const std::string& id) { return account_.backend.firestore().document("orb_vesh/" + id)->plain(); }
  std::string preferenceBytes() { return fileText(storeFile_); }
  // What the screen asked of the document database and the object storage so far.
  std::size_t backendRequests() {
    // Sums the counts of the six operations named in the loop. The sum is useful as a difference:
    // take it before an action, again after it, and equal numbers mean none of these operations
    // ran in between.
    std::size_t count = 0;
    for (const char* operation : {testing::FakeFirestore::kGet, testing::FakeFirestore::kList,
                                  testing::FakeFirestore::kRunQuery, testing::FakeFirestore::kCommit,
                                  testing::FakeObjectStorage::kMedia, testing::FakeObjectStorage::kMetadata}) {
      count += account_.backend.requestCount(operation);
    }
    return count;
  }

  // Two orbs of alice and carol in one saved group each, both with a top-level folder Docs.
  void seedTwoOrbsWithDocs() {
    seedShare("a1", "alice", "Alice", "a-notes.txt");
    seedShare("a2", "alice", "Alice", "a-plan.txt");
    seedShare("c1", "carol", "Carol", "c-photo.txt");
    // The ids "group_1" and "group_2" tie the two preferences together: the folder trees below are
    // looked up by the same group ids.
    DiroVeshGroups groups{{"group_1", {"a1", "a2"}}, {"group_2", {"c1"}}};
    ASSERT_TRUE(diro::testing::written(store().setString(diroVeshGroupsKey(account_.uid), encodeDiroVeshGroups(groups))));
    // A tree is a list of folders with the ids of their shares. a1 is named by no folder and
    // therefore stays at the top level, while a2 and c1 lie in a folder. Both folders are called
    // Docs so that merging the orbs has to resolve a clash of names.
    OrderedJson trees = {{"group_1", OrderedJson::array({{{"name", "Docs"}, {"ids", {"a2"}}}})},
                         {"group_2", OrderedJson::array({{{"name", "Docs"}, {"ids", {"c1"}}}})}};
    ASSERT_TRUE(diro::testing::written(store().setString(diroVeshFoldersKey(account_.uid), trees.dump())));
  }
};

TEST_F(VeshOrbSheetTest, OpeningAShareMarksItOpenedShowsItAndLeavesNoViewDirectory) {
  // The share is seeded before the screen opens, so the first listing already has it. The
  // fixture's bytes for a share are its id and a full stop, here "s1.", which gives the 3 B in the
  // sheet and the text in the viewer.
  seedShare("s1", "alice", "Alice", "notes.txt");
  open();
  openSheet("s1");
  const std::string text = sheetText();
  EXPECT_NE(text.find("notes.txt"), std::string::npos) << "one share: its name is the heading";
  EXPECT_NE(text.find("From Alice"), std::string::npos);
  EXPECT_NE(text.find("3 B · Unopened"), std::string::npos);
  // An orb of one share has nothing to separate, so the button is absent and not merely disabled.
  EXPECT_EQ(testing::maybeFind(window(), "shared-orb-separate"), nullptr);
  pressInSheet("shared-orb-open-s1", "shared-orb-card-s1");
  EXPECT_FALSE(sheetShown()) << "the sheet closes before it acts";
  ASSERT_TRUE(waitFor("dirav-viewer"));
  EXPECT_TRUE(viewerShows("s1."));
  EXPECT_EQ(leftOver("diro-vesh-view-"), 1u) << "the copy lives while the viewer is open";
  EXPECT_TRUE(screen_->busy());
  // The mark is in the database while the viewer is still open; it does not wait for the viewer to
  // close.
  EXPECT_EQ(shareDocument("s1")["opened"], "true");
  closeViewer();
  // This can be checked without polling because closeViewer returns after the screen has become
  // idle, and the directory is removed before that.
  EXPECT_EQ(leftOver("diro-vesh-view-"), 0u);
  EXPECT_EQ(snackBar(), "");
}

TEST_F(VeshOrbSheetTest, AShareWhoseBytesCannotBeFetchedSaysSoAndOpensNothing) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  // The sender's copy is gone from the storage.
  account_.backend.storage().remove("orb_vesh/alice/up0/1700000000000_notes.txt");
  // The share's document is still in the database, so the share is listed and its sheet opens as
  // usual. The missing bytes show up when the share is opened.
  open();
  openSheet("s1");
  pressInSheet("shared-orb-open-s1", "shared-orb-card-s1");
  ASSERT_TRUE(testing::pumpUntil([&] { return !snackBar().empty(); }, "the notice"));
  EXPECT_EQ(snackBar(), "Could not save or open this file. Check the destination and your connection, then try again.");
  EXPECT_EQ(testing::maybeFind(window(), "dirav-viewer"), nullptr);
  // The notice can come before the screen has finished its work, so idleness has a wait of its own
  // ahead of the checks on what was left behind.
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen_->busy(); }, "the screen usable again"));
  EXPECT_EQ(shareDocument("s1")["opened"], "false") << "what was not seen stays unopened";
  EXPECT_EQ(leftOver("diro-vesh-view-"), 0u);
}

TEST_F(VeshOrbSheetTest, ASavedCopyOutlivesTheShareAndOpensWithoutARequest) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  open();
  openSheet("s1");
  pressInSheet("shared-orb-save-s1", "shared-orb-card-s1");
  ASSERT_TRUE(waitFor("shared-save-dialog-body"));
  EXPECT_TRUE(testing::showsText(window(), "Save a permanent copy"));
  EXPECT_TRUE(testing::showsText(window(), "1 file · 3 B"));
  // The text of a widget ends with a line break here, which is why one is added to the expected
  // path.
  EXPECT_EQ(testing::textOf(testing::find(window(), "shared-save-downloads")), downloads().string() + "\n");
  confirmSave();
  EXPECT_EQ(snackBar(), "Saved 1 file in " + downloads().string() + ".");
  EXPECT_EQ(fileText(downloads() / "notes.txt"), "s1.");
  // Remembered copies are kept in a preference of the signed-in account, keyed by share id. A copy
  // saved on the phone is recorded with its full path, and that path is what opens the file later.
  const OrderedJson copies = decodeDiroVeshRememberedCopies(store().getString(diroVeshOwnedKey(account_.uid)).value_or(""));
  ASSERT_TRUE(copies.contains("s1"));
  EXPECT_EQ(copies["s1"]["path"], (downloads() / "notes.txt").string());

  // The sender deletes the share: the copy stays listed and opens from the phone.
  account_.backend.firestore().remove("orb_vesh/s1");
  // With the document and the object both gone, neither the listing nor a download could bring the
  // share back. The orb found after the refresh must come from the remembered copy.
  account_.backend.storage().remove("orb_vesh/alice/up0/1700000000000_notes.txt");
  testing::press(window(), "shared-files-refresh");
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen_->loading(); }, "the listing"));
  settle();
  openSheet("s1");
  EXPECT_NE(sheetText().find("Your permanent local copy"), std::string::npos);
  // Counted once the sheet is open, so the requests of the refresh are not included, and compared
  // after the viewer has closed, so a request made late while opening or closing would still be
  // noticed.
  const std::size_t requests = backendRequests();
  pressInSheet("shared-orb-open-s1", "shared-orb-card-s1");
  ASSERT_TRUE(viewerShows("s1."));
  EXPECT_EQ(leftOver("diro-vesh-view-"), 0u) << "the kept file itself is shown";
  closeViewer();
  EXPECT_EQ(backendRequests(), requests);
}

TEST_F(VeshOrbSheetTest, AnAccountChangeWhileTheViewerIsOpenRemovesTheCopyWithoutANotice) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  open();
  openSheet("s1");
  pressInSheet("shared-orb-open-s1", "shared-orb-card-s1");
  ASSERT_TRUE(viewerShows("s1."));
  ASSERT_EQ(leftOver("diro-vesh-view-"), 1u);
  // Nothing closes the viewer by hand in this test. The account change itself has to take it down
  // and end the pending opening, which owns the temporary copy.
  switchUser();
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "dirav-viewer"); }, "the viewer closed"));
  // The copy is removed some time after the viewer disappears, so the count is polled.
  EXPECT_TRUE(testing::pumpUntil([&] { return leftOver("diro-vesh-view-") == 0; }, "the copy removed"));
  // Gives a notice that was still on its way the chance to appear; without it the next check could
  // pass too early.
  settle();
  EXPECT_EQ(snackBar(), "");
  EXPECT_FALSE(screen_->busy()) << "the new binding starts idle";
}

TEST_F(VeshOrbSheetTest, ARememberedCopyWhoseFileIsGoneFetchesNothingFromTheSender) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  // The remembered path is what makes this a kept copy, and the sender's document and bytes stay
  // in place. A download would therefore succeed, and the unchanged media count below is what
  // proves that none was tried.
  rememberInStore("s1", "alice", "notes.txt", account_.uid);  // kept at a path that does not exist
  open();
  openSheet("s1");
  const std::size_t media = account_.backend.requestCount(testing::FakeObjectStorage::kMedia);
  pressInSheet("shared-orb-open-s1", "shared-orb-card-s1");
  // rfind with position 0 is a prefix test, so the rest of the notice may differ.
  EXPECT_TRUE(testing::pumpUntil([&] { return snackBar().rfind("Could not save or open this file.", 0) == 0; },
                                 "the notice"));
  EXPECT_FALSE(screen_->busy());
  EXPECT_EQ(testing::maybeFind(window(), "dirav-viewer"), nullptr);
  EXPECT_EQ(account_.backend.requestCount(testing::FakeObjectStorage::kMedia), media);
  EXPECT_EQ(leftOver("diro-vesh-view-"), 0u);
}

TEST_F(VeshOrbSheetTest, FoldersOpenWithABackActionAndNeverOfferSeparating) {
  seedShare("s1", "alice", "Alice", "top.txt");
  seedShare("s2", "alice", "Alice", "inner.txt");
  seedShare("s3", "alice", "Alice", "deep.txt");
  // The three shares are put in one saved group, because folders belong to a group id. The orb
  // then has the key "s1|s2|s3".
  ASSERT_TRUE(diro::testing::written(store().setString(diroVeshGroupsKey(account_.uid), encodeDiroVeshGroups({{"group_1", {"s1", "s2", "s3"}}}))));
  // A folder's ids include those of its subfolders: s3 is listed in Docs and again in Deep. So the
  // row of Docs counts 2 files, but inside Docs s2 alone has a card and s3 is reached through
  // Deep. s1 is in no folder and has its card at the top.
  const OrderedJson trees = {{"group_1", OrderedJson::array({{{"name", "Docs"}, {"ids", {"s2", "s3"}},
                                                               {"folders", OrderedJson::array({{{"name", "Deep"},
                                                                                               {"ids", {"s3"}}}})}}})}};
  ASSERT_TRUE(diro::testing::written(store().setString(diroVeshFoldersKey(account_.uid), trees.dump())));
  open();
  openSheet("s1|s2|s3");
  EXPECT_NE(sheetText().find("3 shared files"), std::string::npos);
  EXPECT_NE(testing::maybeFind(window(), "shared-orb-separate"), nullptr);
  EXPECT_NE(sheetText().find("2 files"), std::string::npos) << "the folder row";
  EXPECT_EQ(testing::maybeFind(window(), "shared-orb-card-s2"), nullptr) << "shares in folders have no card";
  EXPECT_FALSE(screen_->rotating()) << "the orbit stands still under the sheet";
  // Folder rows are numbered from 0 within the level on show. This press opens Docs; the same key
  // pressed again inside Docs opens Deep.
  pressInSheet("shared-orb-folder-0");
  ASSERT_TRUE(waitFor("shared-orb-back"));
  settle();
  EXPECT_EQ(testing::maybeFind(window(), "shared-orb-separate"), nullptr);
  EXPECT_NE(testing::maybeFind(window(), "shared-orb-card-s2"), nullptr);
  EXPECT_EQ(testing::maybeFind(window(), "shared-orb-card-s3"), nullptr);
  pressInSheet("shared-orb-folder-0");
  ASSERT_TRUE(waitFor("shared-orb-card-s3"));
  settle();
  EXPECT_NE(sheetText().find("deep.txt"), std::string::npos);
  // Back goes up one level at a time: first from Deep to Docs, where s2 has its card, then to the
  // top, where s1 has its card and separating is offered again.
  pressInSheet("shared-orb-back", "shared-orb-row-back");
  ASSERT_TRUE(waitFor("shared-orb-card-s2"));
  pressInSheet("shared-orb-back", "shared-orb-row-back");
  ASSERT_TRUE(waitFor("shared-orb-separate"));
  EXPECT_NE(testing::maybeFind(window(), "shared-orb-card-s1"), nullptr);
  pressInSheet("shared-orb-separate", "shared-orb-row-separate");
  ASSERT_TRUE(testing::pumpUntil([&] { return screen_->library().groups.empty(); }, "the group separated"));
  // Separating drops the folder tree along with the group. A tree left behind would belong to a
  // group id that no longer exists.
  EXPECT_EQ(store().getString(diroVeshFoldersKey(account_.uid)), "{}");
}

TEST_F(VeshOrbSheetTest, CombiningTwoWholeOrbsSavesOneGroupFolderAndTheNamedCollection) {
  seedTwoOrbsWithDocs();
  open();
  // The whole preference file is compared byte for byte later, so a write to any key in it during
  // a cancelled merge would be found, not just one to the groups.
  const std::string before = preferenceBytes();
  // Both orbs dropped together, as "Merge" on the canvas does; the selection is theirs.
  const std::vector<DiroVeshOrb> orbs = screen_->orbs();
  ASSERT_EQ(orbs.size(), 2u);
  // The combine runs as a task that stops at the name prompt, so it is started here and finished
  // after the prompt has been answered. Awaiting it at once would leave nobody to press the
  // button.
  auto merging = testing::startTask(screen_->canvas()->inputs().onCombine(orbs[0], orbs[1]));
  ASSERT_TRUE(waitFor("shared-collection-cancel"));
  EXPECT_THAT(screen_->selection(), ElementsAre("a1", "a2", "c1"));

  // Cancelling the name prompt, then the save dialog, changes nothing.
  testing::press(window(), "shared-collection-cancel");
  ASSERT_TRUE(merging.finish());
  settle();
  EXPECT_FALSE(screen_->busy());
  // The selection made by the drop outlives the cancelled prompt, and the combine button works
  // from it. That is why the same merge can be started again here without selecting anything.
  testing::press(window(), "shared-files-combine");
  ASSERT_TRUE(waitFor("shared-collection-save"));
  // No name is typed, so the prompt's own suggestion is accepted. It comes back as "Shared
  // collection" in the definition at the end of the test.
  testing::press(window(), "shared-collection-save");
  ASSERT_TRUE(waitFor("shared-save-cancel"));
  EXPECT_TRUE(testing::showsText(window(), "Merge and keep your own copies"));
  testing::press(window(), "shared-save-cancel");
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen_->busy(); }, "the cancelled import"));
  EXPECT_EQ(preferenceBytes(), before);
  // A downloads directory that was never made and an empty one both give an empty list, so either
  // passes.
  EXPECT_EQ(namesIn(downloads()), std::vector<std::string>{});

  testing::press(window(), "shared-files-combine");
  ASSERT_TRUE(waitFor("shared-collection-save"));
  testing::press(window(), "shared-collection-save");
  ASSERT_TRUE(waitFor("shared-save-confirm"));
  EXPECT_EQ(testing::find<Gtk::Button>(window(), "shared-save-confirm").get_label(), "Save copies and merge");
  confirmSave();
  EXPECT_EQ(snackBar(), "Saved 3 files in " + downloads().string() + ".");
  const std::vector<std::string> made = namesIn(downloads());
  ASSERT_EQ(made.size(), 1u);
  // The folder's name is a fixed beginning and a further part. The test asks that this part is not
  // empty and leaves its content open.
  EXPECT_EQ(made[0].rfind("Shared files ", 0), 0u);
  EXPECT_GT(made[0].size(), std::string("Shared files ").size());
  const std::filesystem::path root = downloads() / made[0];
  // The tree's "Docs (2)" made a safe folder name.
  EXPECT_THAT(namesIn(root), ElementsAre("Docs", "Docs _2_", "a-notes.txt"));
  // Each orb keeps its own Docs folder. The files of the two are not mixed: a-plan.txt came from
  // alice's folder and c-photo.txt from carol's.
  EXPECT_THAT(namesIn(root / "Docs"), ElementsAre("a-plan.txt"));
  EXPECT_THAT(namesIn(root / "Docs _2_"), ElementsAre("c-photo.txt"));

  // The notice comes with the copies; the group and its collection are remembered after them.
  ASSERT_TRUE(testing::pumpUntil(
      [&] {
        // The group and its definition may become visible at different moments, so both are part
        // of the condition. The order of the tests matters: the sizes are checked before back()
        // and groups[0] are used.
        const DiroVeshLibrary& now = screen_->library();
        return now.groups.size() == 1 && !now.definitions.empty() && now.definitions.back().id == now.groups[0].id;
      },
      "the group and its collection"));
  const DiroVeshLibrary& library = screen_->library();
  ASSERT_EQ(library.groups.size(), 1u);
  EXPECT_EQ(library.groups[0].id.rfind("group_", 0), 0u);
  EXPECT_THAT(library.groups[0].shareIds, ElementsAre("a1", "a2", "c1"));
  // The library is const here, so indexing cannot add a missing entry. The presence of the id is
  // asserted before the tree is read.
  ASSERT_TRUE(library.folderTrees.contains(library.groups[0].id));
  const OrderedJson& tree = library.folderTrees[library.groups[0].id];
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0]["name"], "Docs");
  EXPECT_EQ(tree[1]["name"], "Docs (2)");
  ASSERT_FALSE(library.definitions.empty());
  EXPECT_EQ(library.definitions.back().id, library.groups[0].id);
  EXPECT_EQ(library.definitions.back().name, "Shared collection");
  // Senders are listed once, however many shares they have: a1 and a2 both come from alice, yet
  // she appears a single time.
  EXPECT_THAT(library.definitions.back().senderUids, ElementsAre("alice", "carol"));
  // A completed merge clears the selection, whereas a cancelled one keeps it.
  EXPECT_TRUE(screen_->selection().empty());
  EXPECT_EQ(decodeDiroVeshRememberedCopies(store().getString(diroVeshOwnedKey(account_.uid)).value_or("")).size(), 3u);
}

TEST_F(VeshOrbSheetTest, InitiatingAnOrbOfOnePhotoSavesItsSubfolderInsideTheTarget) {
  seedShare("p1", "alice", "Alice", "photo.jpg");
  seedShare("c1", "carol", "Carol", "c-notes.txt");
  open();
  const std::vector<DiroVeshOrb> orbs = screen_->orbs();
  ASSERT_EQ(orbs.size(), 2u);
  // The test does not depend on the order of the orbs. An orb is a list of shares, so the first
  // share of the first orb tells which of the two holds the photo.
  const DiroVeshOrb& dragged = orbs[0][0].shareId == "p1" ? orbs[0] : orbs[1];
  const DiroVeshOrb& target = orbs[0][0].shareId == "p1" ? orbs[1] : orbs[0];
  auto initiating = testing::startTask(screen_->canvas()->inputs().onInitiate(dragged, target));
  ASSERT_TRUE(waitFor("shared-save-confirm"));
  EXPECT_TRUE(testing::showsText(window(), "Initiate as a subfolder"));
  EXPECT_EQ(testing::find<Gtk::Button>(window(), "shared-save-confirm").get_label(), "Save copies and initiate");
  confirmSave();
  // The task covers the whole initiation, so the library can be read as soon as it has finished
  // and needs no polling.
  ASSERT_TRUE(initiating.finish());
  const std::vector<std::string> made = namesIn(downloads());
  ASSERT_EQ(made.size(), 1u);
  // The target's share lies directly in the new folder, and the dragged orb becomes a subfolder of
  // it. For an orb of one share the subfolder is named "Orb " and the share's name.
  EXPECT_THAT(namesIn(downloads() / made[0]), ElementsAre("Orb photo.jpg", "c-notes.txt"));
  EXPECT_THAT(namesIn(downloads() / made[0] / "Orb photo.jpg"), ElementsAre("photo.jpg"));
  const DiroVeshLibrary& library = screen_->library();
  ASSERT_EQ(library.groups.size(), 1u);
  // The target's shares come first and the dragged ones after them, which is the reverse of the
  // order in which the shares were seeded.
  EXPECT_THAT(library.groups[0].shareIds, ElementsAre("c1", "p1"));
  EXPECT_TRUE(library.definitions.empty()) << "initiating names no collection";
}

TEST_F(VeshOrbSheetTest, ACardPulledAfterTwoOfFiveCopiesEndsTheImportAndKeepsTheGroups) {
  for (const char* id : {"a1", "a2", "a3", "a4", "a5"}) seedShare(id, "alice", "Alice", std::string(id) + ".txt");
  open();
  const std::string groupsBefore = store().getString(diroVeshGroupsKey(account_.uid)).value_or("");
  // Starts the import directly, without going through the sheet. The task then waits on the save
  // dialog, which the following steps answer.
  auto saving = testing::startTask(screen_->importShares(screen_->orbs()[0], false, false, {}));
  chooseDestination("sd");
  ASSERT_TRUE(testing::pumpUntil([&] { return confirmable(); }, "the captured card"));
  // Set after the card has been captured, so that choosing the card succeeds and the copying is
  // what fails. With 2 the first two copies arrive and the third finds no card.
  cardOutAfter_ = 2;
  confirmSave();
  ASSERT_TRUE(saving.finish());
  EXPECT_EQ(snackBar(), "2 copies were saved before the transfer stopped. Original shares are intact; the group was "
                        "not changed.");
  // The finished copies stay on the card; stopping does not undo them. The notice counts exactly
  // these two.
  EXPECT_THAT(namesIn(card_), ElementsAre("a1.txt", "a2.txt"));
  EXPECT_EQ(store().getString(diroVeshGroupsKey(account_.uid)).value_or(""), groupsBefore);
}

TEST_F(VeshOrbSheetTest, TheSaveDialogOffersNoCardWhenNoneIsMountedAndLoadsTheCloudSpheres) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  // With 0 the card is absent from the beginning, so already the choice of the destination fails
  // and not a later copy.
  cardOutAfter_ = 0;
  open();
  auto saving = testing::startTask(screen_->importShares(screen_->orbs()[0], false, false, {}));
  chooseDestination("sd");
  EXPECT_TRUE(waitForText("No SD card is mounted. Insert or mount a card first."));
  EXPECT_FALSE(confirmable());
  // Choosing another destination recovers from the missing card within the same dialog. The text
  // about the dock is awaited because the cloud spheres are loaded after the choice.
  chooseDestination("cloud");
  ASSERT_TRUE(waitForText("A Loading Dock will be created in your cloud Dara."));
  confirmSave();
  ASSERT_TRUE(saving.finish());
  EXPECT_EQ(snackBar(), "Saved 1 file to your cloud sphere.");
  const OrderedJson copies = decodeDiroVeshRememberedCopies(store().getString(diroVeshOwnedKey(account_.uid)).value_or(""));
  ASSERT_TRUE(copies.contains("s1"));
  // A copy saved in the cloud is remembered by the sphere that holds it, where a copy on the phone
  // has a path. The dock announced in the dialog is that sphere.
  EXPECT_EQ(copies["s1"]["cloud"]["sphereId"], "loading_dock");
  EXPECT_EQ(leftOver("diro-vesh-import-"), 0u);
}

TEST_F(VeshOrbSheetTest, OnlyTheLastCardCaptureCounts) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  open();
  auto saving = testing::startTask(screen_->importShares(screen_->orbs()[0], false, false, {}));
  // Holds the first read of the mounts and lets later ones through, so the capture started second
  // can finish while the first is still waiting.
  mountReadsToHold_ = 1;
  chooseDestination("sd");
  ASSERT_TRUE(waitFor("shared-save-loading"));
  EXPECT_FALSE(confirmable()) << "while the card is captured";
  // Going to another destination and back starts a new capture of the card and makes the first one
  // outdated.
  chooseDestination("local");
  chooseDestination("sd");
  ASSERT_TRUE(testing::pumpUntil([&] { return confirmable(); }, "the second capture"));
  // The first capture ends late, with the card gone: its failure is void.
  cardOutAfter_ = 0;
  heldMountReads_.front().complete();
  // There is nothing to wait for when the right outcome is that nothing happens. Several rounds
  // give a wrongly accepted failure the time to reach the dialog.
  for (int i = 0; i < 5; ++i) settle();
  EXPECT_EQ(testing::maybeFind(window(), "shared-save-card-error"), nullptr);
  EXPECT_TRUE(confirmable());
  // The import task still waits for the dialog, so the dialog is cancelled and the task finished
  // before the test ends.
  testing::press(window(), "shared-save-cancel");
  ASSERT_TRUE(saving.finish());
  EXPECT_FALSE(screen_->busy());
}

// A replaced capture that fails while the newer one still runs sets no card error either: the
// dialog drawn when the newer one ends would show it.
TEST_F(VeshOrbSheetTest, AReplacedCaptureFailingBeforeTheNewerOneEndsShowsNoCardError) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  open();
  auto saving = testing::startTask(screen_->importShares(screen_->orbs()[0], false, false, {}));
  // Both reads are held this time, so the test decides the order in which the two captures end.
  mountReadsToHold_ = 2;
  chooseDestination("sd");
  ASSERT_TRUE(waitFor("shared-save-loading"));
  chooseDestination("local");
  chooseDestination("sd");
  ASSERT_TRUE(testing::pumpUntil([&] { return heldMountReads_.size() == 2; }, "both captures reading"));
  // The first capture fails with the card gone; then the card is back for the second.
  cardOutAfter_ = 0;
  // The front read belongs to the older capture. It ends while the card is out and therefore
  // fails.
  heldMountReads_.front().complete();
  for (int i = 0; i < 5; ++i) settle();
  EXPECT_FALSE(confirmable()) << "the second capture still runs";
  // The card must be back before the second read is completed, or the newer capture would fail as
  // well and show an error of its own.
  cardOutAfter_.reset();
  heldMountReads_.back().complete();
  ASSERT_TRUE(testing::pumpUntil([&] { return confirmable(); }, "the second capture"));
  for (int i = 0; i < 5; ++i) settle();
  // Checked after the second capture has ended, because that is when the dialog is drawn again and
  // an error kept from the first would come to light.
  EXPECT_EQ(testing::maybeFind(window(), "shared-save-card-error"), nullptr);
  EXPECT_FALSE(testing::showsText(window(), "This SD card is unavailable or changed. Choose it again after mounting."));
  testing::press(window(), "shared-save-cancel");
  ASSERT_TRUE(saving.finish());
}

TEST_F(VeshOrbSheetTest, AShareItsSenderProtectedOpensWithThePlainBytesOfTheDiravService) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  Json document = shareDocument("s1");
  Json typed = Json::object();
  // The typed form wraps each value in its kind, so an "opened" of "false" becomes a stringValue
  // of "false". The document is written again whole, with the fields it had and the sender's mark
  // added.
  for (const auto& [key, value] : document.items()) typed[key] = {{"stringValue", value}};
  typed["senderDirav"] = {{"stringValue", "true"}};
  account_.backend.firestore().seedTyped("orb_vesh/s1", typed);
  // The plain bytes have the share's size; the sender's object holds others.
  dirav_.putCloudFile(account_.uid, {"shared", "s1"}, "xyz");
  // The protected copy lies in the receiver's own cloud files, under "shared" and the share's id,
  // and not with the sender.
  dirav_.protect(account_.uid, {"shared", "s1"}, diravPolicy());
  open();
  openSheet("s1");
  const std::size_t media = account_.backend.requestCount(testing::FakeObjectStorage::kMedia);
  pressInSheet("shared-orb-open-s1", "shared-orb-card-s1");
  // Opening pauses until the protection has been answered; the viewer appears after that.
  answerDirav();
  ASSERT_TRUE(viewerShows("xyz"));
  EXPECT_EQ(account_.backend.requestCount(testing::FakeObjectStorage::kMedia), media)
      << "the sender's envelope is not fetched in its place";
  closeViewer();
  EXPECT_EQ(leftOver("diro-vesh-view-"), 0u);
}

TEST_F(VeshOrbSheetTest, TheDiravActionRemembersTheProtectedCopyAndReloads) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  dirav_.putCloudFile(account_.uid, {"shared", "s1"}, "s1.");
  open();
  openSheet("s1");
  pressInSheet("shared-orb-dirav", "shared-orb-row-dirav");
  ASSERT_TRUE(waitFor("dirav-chooser-0"));
  EXPECT_TRUE(testing::showsText(window(), "notes.txt"));
  testing::press(window(), "dirav-chooser-0");
  // The set-up dialog opens a step after the choice, not at once.
  ASSERT_TRUE(waitFor("dirav-setup-password-input"));
  testing::typeInto(testing::find(window(), "dirav-setup-password-input"), kDiravPassword);
  testing::typeInto(testing::find(window(), "dirav-setup-confirm-input"), kDiravPassword);
  // Three answers are needed to save. Their input fields are numbered from 1, so answers[0] goes
  // into "dirav-setup-answer-1-input".
  const std::vector<std::string> answers{"Rex", "Elm Road", "Ms Ada"};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    testing::typeInto(testing::find(window(), "dirav-setup-answer-" + std::to_string(i + 1) + "-input"), answers[i]);
  }
  // Taken just before saving, so that growth of the count can come from the reload and not from
  // the first listing.
  const std::size_t listings = account_.backend.requestCount(testing::FakeFirestore::kRunQuery);
  testing::press(window(), "dirav-setup-save");
  ASSERT_TRUE(testing::pumpUntil([&] { return account_.backend.requestCount(testing::FakeFirestore::kRunQuery) > listings; },
                                 "the reload"));
  const OrderedJson copies = decodeDiroVeshRememberedCopies(store().getString(diroVeshOwnedKey(account_.uid)).value_or(""));
  ASSERT_TRUE(copies.contains("s1"));
  // The record has neither a path nor a sphere, unlike one made by saving on the phone or in the
  // cloud. The share is known as kept, with no location of its own.
  EXPECT_FALSE(copies["s1"].contains("path"));
  EXPECT_FALSE(copies["s1"].contains("cloud"));
}

}  // namespace
}  // namespace diro::cloud::pages
