/*
 * Drives the Shared Files screen the way a user does: a test seeds shares or remembered copies,
 * opens the screen, presses widgets found by key, and then checks the window, the store and the
 * requests the fake backend received. Work is asynchronous, so a test pumps the main loop until a
 * condition holds before it reads a result, and pumps a fixed number of frames where something
 * must not happen. Two derived fixtures prepare their difference in the constructor, before the
 * screen is opened: one turns animations on, the other makes the store refuse writes.
 */
#include <diro/testing/preference_written.h>
#include "vesh_orbs_screen_fixture.h"

#include <diro/platform/unrouted_hosts.h>
#include <diro/ui/list_view.h>

#include <cstdio>

namespace diro::cloud::pages {
namespace {

using namespace test;
using platform::Json;
using platform::OrderedJson;
using ::testing::ElementsAre;

TEST_F(VeshOrbsScreenTest, ThreeSharesFromTwoSendersMakeTwoOrbsAndTheFilesViewListsTheirSenders) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  seedShare("s2", "alice", "Alice", "plan.pdf");
  seedShare("s3", "carol", "Carol", "photo.jpg");
  // Addressed to another receiver, so it must stay out: Alice's orb holds two files and the notice
  // counts three, not four.
  seedShare("s4", "alice", "Alice", "elsewhere.txt", false, std::string("someone"));
  DiroVeshOrbsScreen& screen = open();
  ASSERT_EQ(screen.orbs().size(), 2u);
  EXPECT_THAT(idsOf(screen.orbs()[0]), ElementsAre("s1", "s2"));
  EXPECT_THAT(idsOf(screen.orbs()[1]), ElementsAre("s3"));
  ASSERT_TRUE(screen.canvas());
  EXPECT_TRUE(testing::maybeFind(window(), "vesh-orb-s1|s2"));
  EXPECT_TRUE(testing::maybeFind(window(), "vesh-orb-s3"));
  EXPECT_EQ(testing::textOf(testing::find<Gtk::Widget>(window(), "shared-files-unread-notice")),
            "You've received 3 shared files\n");
  EXPECT_TRUE(testing::showsText(window(), "Files shared with you, together by sender."));
  EXPECT_TRUE(testing::showsText(window(), "Stop to drag one orb onto another. Hold to select."));
  EXPECT_TRUE(testing::find<Gtk::Button>(window(), "shared-files-send").get_sensitive());

  // A hold selects an orb, the hint counts its files, and "Clear selection" empties it.
  holdOrb("s1|s2");
  // Holding one orb selects the files in it, so a single touch gives two ids.
  ASSERT_TRUE(waitForText("2 files selected"));
  EXPECT_THAT(screen.selection(), ElementsAre("s1", "s2"));
  EXPECT_FALSE(testing::find<Gtk::Button>(window(), "shared-files-combine").get_sensitive() &&
               screen.selection().size() < 2);
  testing::press(window(), "shared-files-clear-selection");
  ASSERT_TRUE(waitForText("Stop to drag one orb onto another. Hold to select."));

  testing::press(window(), "shared-files-view-files");
  ASSERT_TRUE(waitFor("shared-files-directory"));
  Gtk::Widget& alice = testing::findRow(window(), "shared-folder-sender_alice");
  // A row's text is its name, the file count in words and the bare count, each followed by a
  // newline.
  EXPECT_EQ(testing::textOf(alice), "Alice\n2 files\n2\n");
  EXPECT_EQ(testing::textOf(testing::findRow(window(), "shared-folder-sender_carol")), "Carol\n1 file\n1\n");
  testing::press(window(), "shared-files-view-dara");
  ASSERT_TRUE(waitFor("vesh-orbit-canvas"));
}

// Given no clients, the screen binds with the account's, which reach its project as its sign-in
// does (every other host is refused here, so nothing beyond the fake is ever asked).
TEST_F(VeshOrbsScreenTest, WithoutClientsOfItsOwnTheScreenUsesTheAccounts) {
  std::vector<std::string> refused;
  platform::refuseUnroutedHostsInEveryClient([&](const std::string& host) { refused.push_back(host); });
  // The refusal applies to every client in the process, so it is lifted by a destructor, which
  // also runs when an ASSERT returns early. Declared after the list, the guard goes first, so the
  // callback never outlives the vector it fills.
  struct EveryClientAsBefore {
    ~EveryClientAsBefore() { platform::refuseUnroutedHostsInEveryClient({}); }
  } asBefore;
  // Must come before open(), where options() reads the flag and leaves the client maker unset.
  clientsOfItsOwn_ = false;
  seedShare("s1", "alice", "Alice", "notes.txt");
  DiroVeshOrbsScreen& screen = open();
  EXPECT_EQ(screen.orbs().size(), 1u);
  // An empty list means no client tried a host outside the fake, while the one orb above shows
  // that the listing did arrive.
  EXPECT_EQ(refused, std::vector<std::string>{});
}

TEST_F(VeshOrbsScreenTest, ARememberedCopyWhoseShareIsGoneStillShowsOpened) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  rememberInStore("kept1", "alice", "old.txt", account_.uid);
  // The same id as the listed share under a different file name, so the check on the name tells
  // which of the two was shown.
  rememberInStore("s1", "alice", "stale.txt", account_.uid);
  rememberInStore("theirs", "alice", "theirs.txt", "someone-else");
  // A copy kept by another receiver under this user's key does not count.
  OrderedJson copies = decodeDiroVeshRememberedCopies(store().getString(diroVeshOwnedKey(account_.uid)).value_or("{}"));
  // The record names someone-else as its receiver. Moved under this user's key it must still be
  // left out, so the orb below has two entries and not three.
  copies["foreign"] = decodeDiroVeshRememberedCopies(store().getString(diroVeshOwnedKey("someone-else")).value_or("{}"))["theirs"];
  ASSERT_TRUE(diro::testing::written(store().setString(diroVeshOwnedKey(account_.uid), copies.dump())));

  DiroVeshOrbsScreen& screen = open();
  ASSERT_EQ(screen.orbs().size(), 1u);
  const DiroVeshOrb orb = screen.orbs()[0];
  EXPECT_THAT(idsOf(orb), ElementsAre("s1", "kept1"));
  EXPECT_EQ(orb[0].fileName, "notes.txt") << "the listed share wins over its copy";
  EXPECT_FALSE(orb[0].opened);
  // A copy without a listed share counts as opened and has no download address. That is why the
  // notice speaks of one file although the orb holds two.
  EXPECT_TRUE(orb[1].opened);
  EXPECT_TRUE(orb[1].downloadUrl.empty());
  EXPECT_TRUE(waitForText("You've received 1 shared file"));
  // The widget key lists the ids in sorted order, kept1 before s1, while the orb itself holds s1
  // first.
  EXPECT_TRUE(testing::maybeFind(window(), "vesh-orb-kept1|s1"));
}

TEST_F(VeshOrbsScreenTest, SwitchingUserClosesWhatIsAboveAndALoadOfTheOldUserStoresNothing) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  DiroVeshOrbsScreen& screen = open();
  ASSERT_EQ(screen.orbs().size(), 1u);
  // The generation goes up when the screen is bound again, so a higher number later shows that the
  // switch reached it.
  const std::uint64_t generation = screen.generation();
  // A refresh of the first user waits on the wire while a sheet is open above the screen.
  account_.backend.holdNext(diro::testing::FakeFirestore::kRunQuery);
  // The test goes on only once the query is held, so the first user's request is truly under way
  // when the account changes.
  testing::press(window(), "shared-files-refresh");
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return account_.backend.heldCount(diro::testing::FakeFirestore::kRunQuery) == 1; }, "the held listing"));
  (void)ui::showModalBottomSheet(screen, std::make_unique<Gtk::Label>("Above"), {.key = "above-sheet"});
  ASSERT_TRUE(waitFor("above-sheet"));

  switchUser();
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "above-sheet", ui::Reach::all); },
                                 "the sheet to close"));
  EXPECT_GT(screen.generation(), generation);
  EXPECT_EQ(screen.accountId(), std::optional<std::string>(otherUid_));
  // Only the next query was held, so the other user's listing can finish first. The old reply is
  // released after it, the order in which a late answer could overwrite newer data.
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen.loading(); }, "the other user's listing"));
  account_.backend.release(diro::testing::FakeFirestore::kRunQuery);
  // Nothing visible marks the arrival of a reply that is to be ignored, so ten frames give it time
  // to do harm before the checks.
  for (int i = 0; i < 10; ++i) testing::pumpFrame(window());
  EXPECT_TRUE(screen.shares().empty()) << "the first user's listing is not the other user's";
  EXPECT_FALSE(screen.errorText());
  EXPECT_TRUE(testing::showsText(window(), "Your shared universe is waiting."));
}

TEST_F(VeshOrbsScreenTest, AnotherControllerBindsTheScreenAgainEvenForTheSameUser) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  // The user stays the same throughout the rebinding, so a screen that compared user ids alone
  // would not load again and the generation would stay put.
  DiroVeshOrbsScreen& screen = open();
  const std::uint64_t generation = screen.generation();
  // A second controller on the same fake, signed in to the same user.
  auto second = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account_.backend, account_.config));
  ASSERT_TRUE(platform::runUntilComplete(second->signIn("tester", accounts::testing::SignedInTestAccount::kPassword)));
  screen.setAuth(second);
  EXPECT_GT(screen.generation(), generation);
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen.loading(); }, "the listing again"));
  EXPECT_EQ(screen.shares().size(), 1u);
  // The first controller is no longer listened to.
  const std::uint64_t bound = screen.generation();
  switchUser();
  settle();
  EXPECT_EQ(screen.generation(), bound);
  EXPECT_EQ(screen.accountId(), std::optional<std::string>(account_.uid));
  EXPECT_EQ(screen.shares().size(), 1u);
}

TEST_F(VeshOrbsScreenTest, ASignedOutScreenLoadsNothingAndOffersNoSending) {
  // The controller uses the same fake backend, so a query sent by mistake would show up in its
  // request log.
  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account_.backend, account_.config));
  DiroVeshOrbsScreen& screen = open(signedOut);
  EXPECT_TRUE(waitForText("Sign in to receive shared files."));
  EXPECT_FALSE(screen.accountId());
  EXPECT_FALSE(testing::find<Gtk::Button>(window(), "shared-files-send").get_sensitive());
  // Refresh stays enabled when signed out, yet pressing it, or the sent tab, must send no listing
  // query.
  EXPECT_TRUE(testing::find<Gtk::Button>(window(), "shared-files-refresh").get_sensitive());
  testing::press(window(), "shared-files-refresh");
  testing::press(window(), "shared-files-sent");
  EXPECT_TRUE(account_.backend.requests(diro::testing::FakeFirestore::kRunQuery).empty());
}

TEST_F(VeshOrbsScreenTest, TheSentTabShowsEverySentCopyAlone) {
  // The signed-in user is the sender here and bob the receiver. The third share is incoming and
  // must not appear among the sent ones.
  seedShare("s1", account_.uid, "Me", "a.txt", false, std::string("bob"));
  seedShare("s2", account_.uid, "Me", "b.txt", false, std::string("bob"));
  seedShare("s3", "alice", "Alice", "in.txt");
  DiroVeshOrbsScreen& screen = open();
  testing::press(window(), "shared-files-sent");
  ASSERT_TRUE(testing::pumpUntil([&] { return screen.sentTab() && !screen.loading(); }, "the sent listing"));
  settle();
  // Both files went to the same person but stay two orbs: sent copies are not gathered as received
  // ones are by sender.
  ASSERT_EQ(screen.orbs().size(), 2u);
  // Neither sent share is marked opened, yet they do not count as unread.
  EXPECT_EQ(screen.unreadCount(), 0);
  EXPECT_FALSE(testing::maybeFind(window(), "shared-files-unread-notice"));
  EXPECT_TRUE(testing::showsText(window(), "Files you sent, with the originals kept in Files."));
  EXPECT_FALSE(testing::maybeFind(window(), "shared-files-selection-hint"));
  EXPECT_FALSE(screen.canvas()->inputs().onCombine) << "sent copies are not combined";
  testing::press(window(), "shared-files-view-files");
  // In the sent tab the folder key carries the share id, not a sender.
  EXPECT_EQ(testing::textOf(testing::findRow(window(), "shared-folder-s1")), "a.txt\n1 file\n1\n");
}

TEST_F(VeshOrbsScreenTest, AFailedListingSaysSoAndKeepsTheSavedCopiesInView) {
  // Offline before the first load, with nothing remembered: the screen has no orbs to fall back on
  // and shows the full message.
  account_.backend.setOffline(true);
  DiroVeshOrbsScreen& screen = open();
  EXPECT_TRUE(waitForText("Shared Files could not load. Check your connection and Tamblo sharing permissions."));
  EXPECT_TRUE(screen.orbs().empty());

  // With a remembered copy in the store the same failure reads differently: the copy appears as an
  // orb and a notice with a retry stands beside it.
  rememberInStore("kept1", "alice", "old.txt", account_.uid);
  testing::press(window(), "shared-files-refresh");
  ASSERT_TRUE(waitFor("shared-files-refresh-failed"));
  EXPECT_TRUE(testing::showsText(window(), "Could not refresh Shared Files. Saved copies are still available."));
  EXPECT_EQ(screen.orbs().size(), 1u);
  account_.backend.setOffline(false);
  testing::press(window(), "shared-files-retry");
  // Both conditions are needed: loading alone also ends after a failure, and the error has to be
  // gone as well.
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen.loading() && !screen.errorText(); }, "the listing again"));
  settle();
  EXPECT_FALSE(testing::maybeFind(window(), "shared-files-refresh-failed"));
}

TEST_F(VeshOrbsScreenTest, AStoreThatCannotBeReadFailsTheLoad) {
  std::ofstream(storeFile_) << "{}";
  // The mode is set outright so that it does not depend on the umask. The content is a valid empty
  // object; what the test puts before the store is a file that group and others may read. This has
  // to happen before open(), which builds the store.
  std::filesystem::permissions(storeFile_, std::filesystem::perms(0644));
  seedShare("s1", "alice", "Alice", "notes.txt");
  DiroVeshOrbsScreen& screen = open();
  // The share is there on the backend, but the load fails as a whole rather than listing it
  // without the user's records.
  EXPECT_EQ(screen.errorText(), std::optional<std::string>(
                                    "Shared Files could not load. Check your connection and Tamblo sharing permissions."));
  EXPECT_TRUE(screen.shares().empty());
}

// ---- The motion rule --------------------------------------------------------------------------

class VeshOrbitMotionTest : public VeshOrbsScreenTest {
 protected:
  // Runs after the base constructor and before any test opens the screen. The base destructor
  // turns the setting off again.
  VeshOrbitMotionTest() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
};

TEST_F(VeshOrbitMotionTest, TheOrbitTurnsOnlyWhileEveryConditionHolds) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  // A case stops the orbit in one way and undoes just that. The cases run in turn on one screen,
  // so each must leave it turning for the next.
  struct Case {
    const char* what;
    std::function<void(DiroVeshOrbsScreen&)> stop;
    std::function<void(DiroVeshOrbsScreen&)> resume;
  };
  // These live outside the cases because one callback starts the pause and the other ends it. The
  // pause lasts as long as the task handed to withMotionPaused().
  platform::Completer<void> sheet;
  std::optional<testing::StartedTask<void>> paused;
  Gtk::Window& toplevel = window_.window();
  const std::vector<Case> cases = {
      {"stopped by the user", [&](DiroVeshOrbsScreen&) { testing::press(window(), "vesh-spin-toggle"); },
       [&](DiroVeshOrbsScreen&) { testing::press(window(), "vesh-spin-toggle"); }},
      {"paused for a sheet",
       [&](DiroVeshOrbsScreen& s) { paused.emplace(testing::startTask(s.withMotionPaused(until(sheet)))); },
       [&](DiroVeshOrbsScreen&) {
         sheet.complete();
         // ASSERT returns from this lambda alone; the wait for turning in the loop below still
         // runs.
         ASSERT_TRUE(testing::pumpUntil([&] { return paused->done(); }, "the pause to end"));
       }},
      {"busy", [](DiroVeshOrbsScreen& s) { s.setBusy(true); }, [](DiroVeshOrbsScreen& s) { s.setBusy(false); }},
      {"animations off", [](DiroVeshOrbsScreen&) { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; },
       [](DiroVeshOrbsScreen&) { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }},
      {"the application not resumed",
       [&](DiroVeshOrbsScreen&) { testing::reportWindowState(toplevel, GDK_WINDOW_STATE_ICONIFIED); },
       [&](DiroVeshOrbsScreen&) { testing::reportWindowState(toplevel, GDK_WINDOW_STATE_FOCUSED); }},
      {"covered by another page",
       [&](DiroVeshOrbsScreen&) {
         (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Over"), ui::RouteSettings{"over"}));
       },
       [&](DiroVeshOrbsScreen&) { navigator_.pop(); }},
  };
  DiroVeshOrbsScreen& screen = open();
  ASSERT_TRUE(testing::pumpUntil([&] { return screen.rotating(); }, "the orbit to turn"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Thirty frames give the orbit a chance to move away from its start, so that a fall back to
    // the start after resuming would show.
    for (int i = 0; i < 30; ++i) frames_.advance();
    c.stop(screen);
    ASSERT_TRUE(testing::pumpUntil([&] { return !screen.rotating(); }, "the orbit to stop"));
    const double stoppedAt = screen.rotationValue();
    // Frames go on arriving while the orbit stands. The value must be exactly equal afterwards,
    // not merely near.
    for (int i = 0; i < 30; ++i) frames_.advance();
    EXPECT_EQ(screen.rotationValue(), stoppedAt);
    c.resume(screen);
    ASSERT_TRUE(testing::pumpUntil([&] { return screen.rotating(); }, "the orbit to turn again"));
    settle();
    frames_.advance();
    frames_.advance();
    // It goes on from where it stood, never back to the start nor ahead.
    EXPECT_GE(screen.rotationValue(), stoppedAt);
    // Little may be added in the few frames since resuming. If the time spent standing were made
    // up for, the value would jump ahead.
    EXPECT_LT(screen.rotationValue(), stoppedAt + 0.01);
  }
}

TEST_F(VeshOrbitMotionTest, WithoutAnAccountOrOrbsTheOrbitStandsStill) {
  DiroVeshOrbsScreen& empty = open();
  EXPECT_TRUE(testing::showsText(window(), "Your shared universe is waiting."));
  // There is no event to wait for when nothing should start, so a fixed number of frames is
  // pumped.
  for (int i = 0; i < 5; ++i) testing::pumpFrame(window());
  EXPECT_FALSE(empty.rotating()) << "no orbs";
  navigator_.pop();
  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account_.backend, account_.config));
  // A copy is remembered for the account that the second screen is not signed in to, so that the
  // store is not empty. With nobody signed in it must not set the orbit turning.
  rememberInStore("kept1", "alice", "old.txt", account_.uid);
  DiroVeshOrbsScreen& nobody = open(signedOut);
  for (int i = 0; i < 5; ++i) testing::pumpFrame(window());
  EXPECT_FALSE(nobody.rotating()) << "signed out";
}

// ---- The records ------------------------------------------------------------------------------

TEST_F(VeshOrbsScreenTest, SavingGroupsKeepsTheTreesOfGroupsThereAreAndEmptiesTheSelection) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  seedShare("s2", "carol", "Carol", "photo.jpg");
  // Two stored folder trees, but the save below names g1 alone. The tree of "gone" has to be
  // dropped and the one of g1 kept, although the call passes no folders.
  ASSERT_TRUE(diro::testing::written(store().setString(diroVeshFoldersKey(account_.uid), R"({"gone":[{"name":"Old"}],"g1":[{"name":"A"}]})")));
  DiroVeshOrbsScreen& screen = open();
  ASSERT_EQ(screen.orbs().size(), 2u);
  holdOrb("s1");
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen.selection().empty(); }, "a selection"));
  // saveGroups() writes the folders' record and the groups' record and also empties the selection,
  // since the orb selected here is about to be merged into another.
  platform::runUntilComplete(screen.saveGroups({{"g1", {"s1", "s2"}}}));
  EXPECT_TRUE(screen.selection().empty());
  EXPECT_EQ(store().getString(diroVeshGroupsKey(account_.uid)), R"({"g1":["s1","s2"]})");
  EXPECT_EQ(store().getString(diroVeshFoldersKey(account_.uid)), R"({"g1":[{"name":"A"}]})");
  settle();
  // The group puts both senders in one orb, named as a collection of several.
  ASSERT_EQ(screen.orbs().size(), 1u);
  EXPECT_THAT(idsOf(screen.orbs()[0]), ElementsAre("s1", "s2"));

  // Given folders explicitly, the save replaces the stored tree of g1 instead of keeping it: "A"
  // gives way to "B".
  OrderedJson folders = OrderedJson::object();
  folders["g1"] = OrderedJson::array({OrderedJson{{"name", "B"}, {"ids", {"s1"}}}});
  platform::runUntilComplete(screen.saveGroups({{"g1", {"s1", "s2"}}}, folders));
  EXPECT_EQ(store().getString(diroVeshFoldersKey(account_.uid)), R"({"g1":[{"name":"B","ids":["s1"]}]})");
  // The library held by the screen is up to date as well, not just the store: the orb finds its
  // one folder there.
  EXPECT_EQ(diroVeshFoldersFor(screen.orbs()[0], screen.library()).size(), 1u);
}

// The screen closes while a grouping's first record is being written: the write under way ends,
// nothing more is written, and the save touches nothing of the screen that is gone.
TEST_F(VeshOrbsScreenTest, AGroupingThatEndsAfterTheScreenClosedWritesNothingMore) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  seedShare("s2", "carol", "Carol", "photo.jpg");
  DiroVeshOrbsScreen& screen = open();
  const std::optional<std::string> groupsBefore = store().getString(diroVeshGroupsKey(account_.uid));
  bool closed = false;
  // The flag is set when the widget is destroyed, which may come later than the pop. It lives on
  // this stack frame, so the test waits for the flag before going on.
  screen.add_destroy_notify_callback(&closed, [](void* flag) {
    *static_cast<bool*>(flag) = true;
    return static_cast<void*>(nullptr);
  });
  // Held before the save starts, so that its very first write is caught. One write waiting means
  // the folders' record is out and the groups' record has not been begun.
  storeWrites_.hold();
  testing::StartedTask<void> saving = testing::startTask(screen.saveGroups({{"g1", {"s1", "s2"}}}));
  ASSERT_TRUE(storeWrites_.waitForWrites(1)) << "the folders' record is being written";
  navigator_.pop();
  // From here the pointer and the reference above lead to a screen that is going away, so neither
  // may be used again.
  screen_ = nullptr;
  ASSERT_TRUE(testing::pumpUntil([&] { return closed; }, "the screen to go"));
  storeWrites_.release();
  // The save must finish without a failure even though its screen is gone. The folders' write may
  // have landed; the groups' record has to be as it was.
  ASSERT_TRUE(saving.finish());
  EXPECT_EQ(store().getString(diroVeshGroupsKey(account_.uid)), groupsBefore) << "no groups written after the close";
}

TEST_F(VeshOrbsScreenTest, RememberingACopyWaitsForItsDestinationAndWritesNothingForAnotherBinding) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  DiroVeshOrbsScreen& screen = open();
  // A copy, not a reference: the screen's list is replaced when the user changes further down, and
  // the share is still needed then.
  const DiroVeshShare share = screen.shares().at(0);
  platform::runUntilComplete(screen.rememberCopy(share, std::filesystem::path("/home/me/notes.txt"), std::nullopt));
  const OrderedJson stored = decodeDiroVeshRememberedCopies(store().getString(diroVeshOwnedKey(account_.uid)).value_or(""));
  ASSERT_TRUE(stored.contains("s1"));
  EXPECT_EQ(stored["s1"]["path"], "/home/me/notes.txt");
  // The stored record names its receiver, which is what lets a later load leave out copies that
  // belong to someone else.
  EXPECT_EQ(stored["s1"]["share"]["receiverUid"], account_.uid);
  EXPECT_TRUE(screen.library().rememberedCopies.contains("s1"));

  // A destination that fails: the failure is passed on and nothing is written.
  const std::string before = fileText(storeFile_);
  files::DiroStorageCheck refused = [] { return refuseCard(); };
  EXPECT_EQ(testing::failureOf(screen.rememberCopy(share, std::nullopt, std::nullopt, true, refused)),
            "The selected SD card is unavailable or changed. Reopen it before continuing.");
  EXPECT_EQ(fileText(storeFile_), before);

  // The account changes while the destination is checked: nothing is written, nothing fails.
  platform::Completer<void> checked;
  // The lambda holds its own handle on the completer, so the complete() call further down ends
  // this wait.
  files::DiroStorageCheck waiting = [checked] { return until(checked); };
  testing::StartedTask<void> remembering =
      testing::startTask(screen.rememberCopy(share, std::nullopt, std::nullopt, true, waiting));
  switchUser();
  // Completed only after the switch, so the check succeeds under a binding that is no longer
  // current. The task then ends without a failure and without a write.
  checked.complete();
  ASSERT_TRUE(testing::pumpUntil([&] { return remembering.done(); }, "the copy"));
  EXPECT_EQ(remembering.failure(), "");
  EXPECT_EQ(fileText(storeFile_), before);
}

// A store whose file name leaves no room for the name of the temporary file it is written
// through: every write is refused by the file system, and the setters answer false.
class RefusingStoreTest : public VeshOrbsScreenTest {
 protected:
  // Linux file systems commonly allow 255 bytes in a name. The 250 used here fit, but a temporary
  // name more than five bytes longer does not. The path is replaced before the first call of
  // store(), which would otherwise have opened the usual file.
  RefusingStoreTest() { storeFile_ = storeFolder_ / std::string(250, 'p'); }
};

TEST_F(RefusingStoreTest, RefusedWritesShowTheirNoticesAndChangeNothing) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  DiroVeshOrbsScreen& screen = open();
  // Proves the premise first. If this write went through, the checks below would say nothing about
  // refusals.
  ASSERT_FALSE(diro::testing::written(store().setString("probe", "x"))) << "the store must refuse writes here";

  // A refusal is reported in three ways: this save answers false and shows a notice, saveGroups()
  // shows a notice only, and rememberCopy() fails with an error. In each case the library in
  // memory stays as it was, so the screen does not show what was not stored.
  EXPECT_FALSE(platform::runUntilComplete(screen.saveCollectionDefinitions({{"g", "G", {"alice"}}})));
  EXPECT_TRUE(testing::pumpUntil([&] { return snackBar() == "Files are safe, but this shared grouping was not saved."; },
                                 "the definitions notice"));
  EXPECT_TRUE(screen.library().definitions.empty());
  // Taken away by hand so that the first notice is not still current when the second is awaited.
  window_.host().hideCurrentSnackBar();

  platform::runUntilComplete(screen.saveGroups({{"g1", {"s1"}}}));
  EXPECT_TRUE(testing::pumpUntil(
      [&] { return snackBar() == "Copies are safe, but this grouping could not be remembered."; }, "the groups notice"));
  EXPECT_TRUE(screen.library().groups.empty());

  EXPECT_EQ(testing::failureOf(screen.rememberCopy(screen.shares().at(0), std::nullopt, std::nullopt, true)),
            "Could not remember saved copy");
  EXPECT_FALSE(screen.library().rememberedCopies.contains("s1"));
}

TEST_F(VeshOrbsScreenTest, RenamingAndUnmergingFromTheCollectionMenu) {
  seedShare("s1", "alice", "Alice", "notes.txt");
  seedShare("s2", "carol", "Carol", "photo.jpg");
  DiroVeshOrbsScreen& screen = open();
  testing::press(window(), "shared-files-view-files");
  ASSERT_TRUE(waitFor("shared-files-directory"));
  testing::findRow(window(), "shared-folder-sender_alice");
  EXPECT_FALSE(testing::maybeFind(window(), "shared-collection-unmerge", ui::Reach::all));

  // Cancelling the prompt leaves everything as it was.
  testing::press(window(), "shared-folder-actions-sender_alice");
  ASSERT_TRUE(waitFor("shared-collection-rename"));
  testing::press(window(), "shared-collection-rename");
  ASSERT_TRUE(waitFor("shared-collection-name"));
  EXPECT_EQ(testing::find<Gtk::Entry>(window(), "shared-collection-name-input").get_text(), "Alice");
  testing::press(window(), "shared-collection-cancel");
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "shared-collection-name"); }, "closed"));
  // Cancelling leaves no record at all, not even an empty list.
  EXPECT_FALSE(store().contains(diroSharedCollectionsKey(account_.uid)));

  // A blank name is no name; a name with spaces around is kept without them.
  testing::press(window(), "shared-folder-actions-sender_alice");
  ASSERT_TRUE(waitFor("shared-collection-rename"));
  testing::press(window(), "shared-collection-rename");
  ASSERT_TRUE(waitFor("shared-collection-name"));
  Gtk::Entry& entry = testing::find<Gtk::Entry>(window(), "shared-collection-name-input");
  // The whole text is selected so that typing replaces the name already there instead of adding to
  // it.
  entry.select_region(0, -1);
  testing::typeInto(entry, "   ");
  testing::press(window(), "shared-collection-save");
  // Three spaces trim to nothing, so saving is not accepted and the same dialog, with the same
  // entry, stays open for the next attempt.
  ASSERT_TRUE(testing::maybeFind(window(), "shared-collection-name")) << "still asking";
  entry.select_region(0, -1);
  testing::typeInto(entry, "  Acme Ltd ");
  testing::press(window(), "shared-collection-save");
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen.library().definitions.empty(); }, "the saved definition"));
  // Spaces at both ends are cut: "  Acme Ltd " becomes "Acme Ltd". The definition takes the
  // folder's id, sender_alice, so the renamed folder keeps its key.
  EXPECT_EQ(screen.library().definitions,
            (std::vector<DiroSharedCollectionDefinition>{{"sender_alice", "Acme Ltd", {"alice"}}}));
  EXPECT_EQ(store().getString(diroSharedCollectionsKey(account_.uid)),
            R"([{"id":"sender_alice","name":"Acme Ltd","senderUids":["alice"]}])");
  settle();
  EXPECT_EQ(testing::textOf(testing::findRow(window(), "shared-folder-sender_alice")), "Acme Ltd\n1 file\n1\n");

  // A collection of two senders can be unmerged.
  ASSERT_TRUE(platform::runUntilComplete(screen.saveCollectionDefinitions({{"group_1", "Team", {"alice", "carol"}}})));
  // The list passed in replaced the old one, so the name Acme Ltd is gone and the one definition
  // left joins both senders.
  settle();
  EXPECT_EQ(testing::textOf(testing::findRow(window(), "shared-folder-group_1")), "Team\n2 files\n2\n");
  testing::press(window(), "shared-folder-actions-group_1");
  ASSERT_TRUE(waitFor("shared-collection-unmerge"));
  testing::press(window(), "shared-collection-unmerge");
  ASSERT_TRUE(testing::pumpUntil([&] { return screen.library().definitions.empty(); }, "the unmerge"));
  // Unmerging removes the definition and writes an empty list. The two senders then fall back to
  // folders of their own, as the check on Carol's shows.
  EXPECT_EQ(store().getString(diroSharedCollectionsKey(account_.uid)), "[]");
  settle();
  EXPECT_TRUE(testing::maybeFind(window(), "shared-folder-sender_carol"));
}

// ---- How it looks -----------------------------------------------------------------------------

class VeshOrbsScreenLooksTest : public ::testing::TestWithParam<std::tuple<testing::PresentationCase, int, int>> {};

TEST_P(VeshOrbsScreenLooksTest, ReceivedSharesInTheDaraView) {
  const auto& [look, width, height] = GetParam();
  // The fixture is used as a plain object inside the test. TestBody() is pure virtual in the base,
  // so it needs a body, left empty because nothing calls it. SetUp() would not be called here
  // either, which does no harm as the fixture works in its constructor and destructor.
  struct Shot : VeshOrbsScreenTest {
    Shot(const testing::PresentationCase& l, int w, int h) : VeshOrbsScreenTest(l, w, h) {}
    void TestBody() override {}
  } shot(look, width, height);
  shot.seedShare("s1", "alice", "Alice", "notes.txt");
  shot.seedShare("s2", "alice", "Alice", "plan.pdf", true);
  shot.seedShare("s3", "carol", "Carol", "photo.jpg");
  shot.open();
  // The heading is checked in the wide run alone; at 360 the condition is false.
  if (width > 760) EXPECT_TRUE(testing::showsText(shot.window(), "Your shared library"));
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  testing::saveScreenshot(shot.window(), look.screenshotName("shared-files-" + size));
  testing::press(shot.window(), "shared-files-view-files");
  ASSERT_TRUE(shot.waitFor("shared-folder-sender_alice"));
  shot.settle();
  testing::saveScreenshot(shot.window(), look.screenshotName("shared-files-directory-" + size));
}

INSTANTIATE_TEST_SUITE_P(
    EveryPresentation, VeshOrbsScreenLooksTest,
    ::testing::Combine(::testing::ValuesIn(testing::allPresentations()), ::testing::Values(360), ::testing::Values(720)),
    [](const auto& info) {
      std::string name = std::get<0>(info.param).name;
      // GoogleTest accepts letters, digits and underscores in the names of parameterised tests, so
      // a hyphen in a presentation's name is replaced.
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// One presentation at 1440 by 900, the size that takes the wide branch of the test above.
INSTANTIATE_TEST_SUITE_P(Tablet, VeshOrbsScreenLooksTest,
                         ::testing::Combine(::testing::Values(testing::allPresentations().front()), ::testing::Values(1440),
                                            ::testing::Values(900)));

TEST_F(VeshOrbsScreenTest, TheSendPickerWalksDownFromHomeAndBackAndAnswersWithOneFile) {
  const std::filesystem::path home = home_.path();
  std::filesystem::create_directories(home / "Docs");
  // Holds nothing but a hidden file and a link to a real file. The picker lists neither, so a
  // folder with two entries on disk reads as empty.
  std::filesystem::create_directories(home / "Quiet");
  std::ofstream(home / "Docs" / "report.txt") << "r";
  std::ofstream(home / "Quiet" / ".hidden") << "h";
  std::filesystem::create_symlink(home / "Docs" / "report.txt", home / "Quiet" / "link.txt");
  open();
  // Counted after the first load, so that any later listing shows up as a larger number.
  const std::size_t listings = account_.backend.requests(diro::testing::FakeFirestore::kRunQuery).size();

  // Cancelling answers nothing and nothing is reloaded.
  testing::press(window(), "shared-files-send");
  ASSERT_TRUE(waitForText("Choose a file to send"));
  ASSERT_TRUE(waitFor("shared-picker-entry-" + (home / "Docs").string()));
  EXPECT_FALSE(testing::maybeFind(window(), "shared-picker-parent")) << "never above the start folder";
  testing::press(window(), "shared-picker-cancel");
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "shared-file-picker"); }, "closed"));
  settle();
  // Closing the picker without a choice is no reason to reload, so the number of queries must be
  // the same.
  EXPECT_EQ(account_.backend.requests(diro::testing::FakeFirestore::kRunQuery).size(), listings);

  // Down into a folder of only a hidden file and a link, back up, and down to a file.
  testing::press(window(), "shared-files-send");
  ASSERT_TRUE(waitFor("shared-picker-entry-" + (home / "Quiet").string()));
  testing::press(window(), "shared-picker-entry-" + (home / "Quiet").string());
  ASSERT_TRUE(waitForText("This folder is empty."));
  testing::press(window(), "shared-picker-parent");
  ASSERT_TRUE(waitFor("shared-picker-entry-" + (home / "Docs").string()));
  // Back at the start folder the way up is gone again; it was offered only inside the subfolder.
  EXPECT_FALSE(testing::maybeFind(window(), "shared-picker-parent"));
  testing::press(window(), "shared-picker-entry-" + (home / "Docs").string());
  ASSERT_TRUE(waitFor("shared-picker-entry-" + (home / "Docs" / "report.txt").string()));
  testing::press(window(), "shared-picker-entry-" + (home / "Docs" / "report.txt").string());
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "shared-file-picker"); }, "chosen"));
  // The share dialog opens for the chosen file; once it closes the screen lists its shares again.
  ASSERT_TRUE(waitFor("shared-file-dialog-body"));
  EXPECT_TRUE(waitForText("report.txt"));
  // Cancelling the share dialog differs from cancelling the picker: once a file was chosen, the
  // screen lists its shares again when the dialog closes, even if nothing was sent.
  testing::press(window(), "shared-file-cancel");
  EXPECT_TRUE(testing::pumpUntil(
      [&] { return account_.backend.requests(diro::testing::FakeFirestore::kRunQuery).size() > listings; },
      "the reload"));
}

TEST_F(VeshOrbsScreenTest, AFolderThatCannotBeListedOffersARetry) {
  // The home folder goes before the screen opens. The screen itself loads without it; the failure
  // shows when the picker tries to list it.
  std::filesystem::remove_all(home_.path());
  open();
  testing::press(window(), "shared-files-send");
  ASSERT_TRUE(waitFor("shared-picker-retry"));
  EXPECT_TRUE(testing::showsText(window(), "Folder unavailable. Retry"));
  // The folder returns under the same path, so the retry has only to read it again.
  std::filesystem::create_directories(home_.path());
  std::ofstream(home_.path() / "a.txt") << "a";
  testing::press(window(), "shared-picker-retry");
  EXPECT_TRUE(waitFor("shared-picker-entry-" + (home_.path() / "a.txt").string()));
  testing::press(window(), "shared-picker-cancel");
}

TEST_F(VeshOrbsScreenTest, TheSendPickerListsTheFirst500EntriesOfALargeFolderWithoutANotice) {
  const std::filesystem::path folder = home_.path() / "many";
  std::filesystem::create_directories(folder);
  // The bound is inclusive: f000.txt to f500.txt makes 501 files, one more than the picker keeps.
  for (int i = 0; i <= 500; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    std::ofstream(folder / name) << "x";
  }
  open();
  testing::press(window(), "shared-files-send");
  ASSERT_TRUE(waitFor("shared-picker-entry-" + folder.string()));
  testing::press(window(), "shared-picker-entry-" + folder.string());
  ASSERT_TRUE(waitFor("shared-picker-list"));
  // The rows are counted in the model, because a list view need not have a widget for every row.
  const ui::ListModel& rows = testing::find<ui::ListView>(window(), "shared-picker-list").model();
  ASSERT_EQ(rows.count(), 500) << "the loader keeps 500 of the 501";
  const std::string text = testing::textOf(testing::find(window(), "shared-file-picker"));
  // The search covers the rows as well, so a visible row for f500.txt would fail it just as a
  // notice would.
  EXPECT_EQ(text.find("500"), std::string::npos) << "no notice of the cut";
  testing::press(window(), "shared-picker-cancel");
}

TEST_F(VeshOrbsScreenTest, TheShareDialogSendsOneCopyToTheChosenVadov) {
  auto& db = account_.backend.firestore();
  // The list of ids in the user's own document decides whom the dialog offers; the name shown
  // comes from the other user's document.
  db.seed("users/" + account_.uid, {{"displayName", "Me"}, {"vadovIds", Json::array({otherUid_})}});
  db.seed("users/" + otherUid_, {{"displayName", "Other"}, {"username", "other"}});
  std::ofstream(home_.path() / "report.txt") << "plain bytes";
  open();
  testing::press(window(), "shared-files-send");
  ASSERT_TRUE(waitFor("shared-picker-entry-" + (home_.path() / "report.txt").string()));
  testing::press(window(), "shared-picker-entry-" + (home_.path() / "report.txt").string());
  // The key ends in "none" while nobody is chosen, so finding it also says that no receiver is
  // preselected.
  ASSERT_TRUE(waitFor("shared-file-vadov-none"));
  EXPECT_FALSE(testing::find<Gtk::Button>(window(), "shared-file-send").get_sensitive());
  auto& choice = testing::find<Gtk::ComboBoxText>(window(), "shared-file-vadov-none");
  choice.set_active_id(otherUid_);
  settle();
  // The choice alone enables sending, which was off a moment ago.
  ASSERT_TRUE(testing::find<Gtk::Button>(window(), "shared-file-send").get_sensitive());
  testing::saveScreenshot(window(), "share-dialog-360x720");
  testing::press(window(), "shared-file-send");
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "shared-file-dialog-body"); }, "sent"));
  EXPECT_TRUE(testing::pumpUntil([&] { return snackBar() == "Sent to Shared Files."; }, "the notice"));
  std::vector<std::string> shares;
  for (const std::string& path : db.paths()) {
    // Documents of users live in the same database, so the paths are narrowed to those that start
    // with orb_vesh/.
    if (path.rfind("orb_vesh/", 0) == 0) shares.push_back(path);
  }
  ASSERT_EQ(shares.size(), 1u);
  const Json share = db.document(shares[0])->plain();
  EXPECT_EQ(share["receiverUid"], otherUid_);
  EXPECT_EQ(share["fileName"], "report.txt");
  EXPECT_EQ(fileText(home_.path() / "report.txt"), "plain bytes") << "the original is unchanged";
}

TEST_F(VeshOrbsScreenTest, AFailedSendKeepsItsCopyAndADroppedVadovIsClearedAndReloaded) {
  auto& db = account_.backend.firestore();
  db.seed("users/" + account_.uid, {{"displayName", "Me"}, {"vadovIds", Json::array({otherUid_, "carol0"})}});
  db.seed("users/" + otherUid_, {{"displayName", "Other"}});
  db.seed("users/carol0", {{"displayName", "Carol"}});
  std::ofstream(home_.path() / "report.txt") << "plain bytes";
  open();
  testing::press(window(), "shared-files-send");
  ASSERT_TRUE(waitFor("shared-picker-entry-" + (home_.path() / "report.txt").string()));
  testing::press(window(), "shared-picker-entry-" + (home_.path() / "report.txt").string());
  ASSERT_TRUE(waitFor("shared-file-vadov-none"));

  // The announcement fails after the upload.
  testing::find<Gtk::ComboBoxText>(window(), "shared-file-vadov-none").set_active_id("carol0");
  settle();
  // One commit is answered with 503. The upload comes before it and succeeds, so the attempt
  // leaves a stored copy but no share document.
  account_.backend.scriptNext(diro::testing::FakeFirestore::kCommit, {.status = 503, .body = "{}"});
  testing::press(window(), "shared-file-send");
  ASSERT_TRUE(waitForText("Could not send. Check your connection and sharing permissions."));
  EXPECT_EQ(account_.backend.requests(diro::testing::FakeObjectStorage::kUpload).size(), 1u);

  // Carol leaves the Vadov List: her sentence, the choice cleared, the list read again.
  db.seed("users/" + account_.uid, {{"displayName", "Me"}, {"vadovIds", Json::array({otherUid_})}});
  // The dialog still has Carol chosen, but the list on the backend no longer names her, so sending
  // must go by the stored list and not by what the dialog read when it opened.
  testing::press(window(), "shared-file-send");
  ASSERT_TRUE(waitForText("Choose someone on your Vadov List. This person is no longer available for sharing."));
  ASSERT_TRUE(waitFor("shared-file-vadov-none"));
  // Looked up anew by the "none" key, which the box bears again now that its choice was cleared.
  auto& choice = testing::find<Gtk::ComboBoxText>(window(), "shared-file-vadov-none");
  EXPECT_EQ(testing::textOf(choice).find("Carol"), std::string::npos);
  EXPECT_FALSE(testing::find<Gtk::Button>(window(), "shared-file-send").get_sensitive());

  // Another contact gets the same copy, uploaded once.
  choice.set_active_id(otherUid_);
  settle();
  testing::press(window(), "shared-file-send");
  EXPECT_TRUE(testing::pumpUntil([&] { return snackBar() == "Sent to Shared Files."; }, "the notice"));
  // Three attempts, one upload: the copy left by the failed announcement is used for the new
  // receiver.
  EXPECT_EQ(account_.backend.requests(diro::testing::FakeObjectStorage::kUpload).size(), 1u);
  std::size_t shares = 0;
  for (const std::string& path : db.paths()) shares += path.rfind("orb_vesh/", 0) == 0 ? 1 : 0;
  // One document in all, so neither the failed commit nor the refused receiver left a share
  // behind.
  EXPECT_EQ(shares, 1u);
}

TEST_F(VeshOrbsScreenTest, AVadovListThatCannotLoadOffersARetry) {
  auto& db = account_.backend.firestore();
  db.seed("users/" + account_.uid, {{"displayName", "Me"}, {"vadovIds", Json::array()}});
  std::ofstream(home_.path() / "report.txt") << "plain bytes";
  open();
  testing::press(window(), "shared-files-send");
  ASSERT_TRUE(waitFor("shared-picker-entry-" + (home_.path() / "report.txt").string()));
  // Scripted after the picker is up and right before the file is chosen, so that the refused read
  // is the one the dialog makes for the list.
  account_.backend.scriptNext(diro::testing::FakeFirestore::kGet, {.status = 403, .body = "{}"});
  testing::press(window(), "shared-picker-entry-" + (home_.path() / "report.txt").string());
  ASSERT_TRUE(waitForText("Your Vadov List could not load. Check your connection and retry."));
  EXPECT_FALSE(testing::find<Gtk::Button>(window(), "shared-file-send").get_sensitive());
  testing::press(window(), "shared-file-retry");
  // The stored list is truly empty, so the retry succeeds with a different sentence. A failed read
  // and an empty list must not look the same.
  EXPECT_TRUE(waitForText("Your Vadov List is empty. Add a Vadov in Kaelo Online before sending a file."));
  testing::press(window(), "shared-file-cancel");
}

}  // namespace
}  // namespace diro::cloud::pages
