// The profile programs' records and rules without their screens: Zozada Vivo's studio (the tree
// shown depth first, the session list of saved maps), the Temple Team rooms and notebooks, the
// health notes, and the program ids.

#include <diro/platform/timer.h>
#include <diro/programs/canonical_profile_program.h>
#include <diro/programs/health_notes.h>
#include <diro/programs/temple_team.h>
#include <diro/programs/zozazi_maps.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace diro::programs {
namespace {

using namespace std::chrono_literals;

// Reduces the rows to title and depth, so the tests compare order and nesting without the
// generated ids.
std::vector<std::pair<std::string, int>> shown(const std::vector<DiroZozaziMapNode>& nodes) {
  std::vector<std::pair<std::string, int>> rows;
  for (const DiroZozaziDepthNode& row : flattenZozaziMap(nodes)) rows.emplace_back(row.node.title, row.depth);
  return rows;
}

using Rows = std::vector<std::pair<std::string, int>>;

TEST(ZozaziStudioTest, AFreshMapIsMindMapOverIdeasAndTasks) {
  platform::ManualClock clock;
  DiroZozaziStudio studio(clock);
  const DiroPersonalZozaziMap& map = studio.currentMap();
  EXPECT_EQ(map.title, "Mind Map");
  // `rfind` from position 0 can match just at the start, so this asks whether the id begins with
  // the prefix.
  EXPECT_EQ(map.id.rfind("zozazi-map-", 0), 0u) << map.id;
  EXPECT_EQ(map.nodes.size(), 3u);
  // The node ids grow from the map's id, which keeps them apart from those of a map made at
  // another time.
  EXPECT_EQ(map.nodes[0].id, map.id + "-root");
  EXPECT_TRUE(map.nodes[0].root);
  EXPECT_FALSE(map.nodes[1].root);
  EXPECT_EQ(shown(map.nodes), (Rows{{"Mind Map", 0}, {"Ideas", 1}, {"Tasks", 1}}));
  // No status is set until something has been done in the studio.
  EXPECT_FALSE(studio.status());
}

TEST(ZozaziStudioTest, AChildComesUnderItsParentBeforeTheParentsNextSibling) {
  platform::ManualClock clock;
  DiroZozaziStudio studio(clock);
  // Moves the time past the map's creation, so the check of `updatedAt` below can tell a new stamp
  // from the old one.
  clock.advance(5ms);
  studio.addChild(studio.currentMap().nodes[1]);
  // The new node is last in the stored list but third in the rows, because the walk finishes the
  // children of "Ideas" before it goes on to "Tasks".
  EXPECT_EQ(shown(studio.currentMap().nodes), (Rows{{"Mind Map", 0}, {"Ideas", 1}, {"New Node", 2}, {"Tasks", 1}}));
  EXPECT_EQ(studio.currentMap().nodes.back().parentId, studio.currentMap().nodes[1].id);
  EXPECT_EQ(studio.status(), (DiroZozaziStudio::Status{DiroZozaziStudio::kNodeAdded, true}));
  EXPECT_EQ(studio.currentMap().updatedAt, clock.now());
}

TEST(ZozaziStudioTest, FlatteningFollowsParentsAndRootFlags) {
  struct Case {
    const char* name;
    std::vector<DiroZozaziMapNode> nodes;
    Rows rows;
  };
  // In the second case C comes before A: it is the child of B, and a branch is finished before the
  // next sibling. In the third, X hangs on an id that no node has, so nothing leads to it. In the
  // last, R names a parent, so no node is parentless and the root flag picks the top instead.
  const Case cases[] = {
      {"empty", {}, {}},
      {"children in list order",
       {{"r", std::nullopt, "R", true}, {"b", "r", "B", false}, {"a", "r", "A", false}, {"c", "b", "C", false}},
       {{"R", 0}, {"B", 1}, {"C", 2}, {"A", 1}}},
      {"a node whose parent is gone is left out",
       {{"r", std::nullopt, "R", true}, {"x", "gone", "X", false}},
       {{"R", 0}}},
      {"without a top, the root nodes are the tops",
       {{"r", "elsewhere", "R", true}, {"a", "r", "A", false}},
       {{"R", 0}, {"A", 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.nodes), c.rows) << c.name;
}

TEST(ZozaziStudioTest, IndentationGrowsSixteenAPixelsALevelUpToSixtyFour) {
  // Level 4 reaches the cap exactly, 4 * 16 = 64; level 9 would be 144 and is cut to 64.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 16}, {3, 48}, {4, 64}, {5, 64}, {9, 64}};
  for (auto [depth, pixels] : cases) EXPECT_EQ(zozaziIndent(depth), pixels) << depth;
}

TEST(ZozaziStudioTest, RenamingTheRootRenamesTheMapAndOtherNodesDoNot) {
  platform::ManualClock clock;
  DiroZozaziStudio studio(clock);
  // The child is appended at index 3, so index 2 is still "Tasks" in the next line.
  studio.addChild(studio.currentMap().nodes[0]);
  studio.editNode(studio.currentMap().nodes[2].copyWith("Chores"));
  EXPECT_EQ(studio.currentMap().title, "Mind Map");
  EXPECT_EQ(studio.currentMap().nodes[2].title, "Chores");
  // An edit leaves the status alone, so the message from `addChild` is still there.
  EXPECT_EQ(studio.status(), (DiroZozaziStudio::Status{DiroZozaziStudio::kNodeAdded, true})) << "the status stays";

  // The edited copy keeps its id and root flag, and that flag is what carries the new title over
  // to the map.
  studio.editNode(studio.currentMap().nodes[0].copyWith("Garden"));
  EXPECT_EQ(studio.currentMap().title, "Garden");
  EXPECT_TRUE(studio.currentMap().nodes[0].root);

  // A node that is gone changes nothing.
  const auto nodes = studio.currentMap().nodes;
  // The flag says root, but no stored node has this id, so neither the nodes nor the title take
  // anything from it.
  studio.editNode({"gone", std::nullopt, "Lost", true});
  EXPECT_EQ(studio.currentMap().nodes, nodes);
  EXPECT_EQ(studio.currentMap().title, "Garden");
}

TEST(ZozaziStudioTest, SavingKeepsOneEntryPerMapNewestFirst) {
  platform::ManualClock clock;
  DiroZozaziStudio studio(clock);
  // A copy of the id, since `newMap` below replaces the open map.
  const std::string first = studio.currentMap().id;
  studio.saveMap();
  clock.advance(1000ms);
  studio.saveMap();
  // The second save finds the entry with the same id and overwrites it, so the list does not grow.
  ASSERT_EQ(studio.savedMaps().size(), 1u);
  EXPECT_EQ(studio.savedMaps()[0].updatedAt, clock.now()) << "updated in place";
  EXPECT_EQ(studio.status(), (DiroZozaziStudio::Status{DiroZozaziStudio::kSaved, false}));

  clock.advance(1ms);
  studio.newMap();
  EXPECT_EQ(studio.status(), (DiroZozaziStudio::Status{DiroZozaziStudio::kNewMap, true}));
  ASSERT_NE(studio.currentMap().id, first);
  // This id is not in the list yet, so the map goes in at the front and the first one moves to
  // index 1.
  studio.saveMap();
  ASSERT_EQ(studio.savedMaps().size(), 2u);
  EXPECT_EQ(studio.savedMaps()[0].id, studio.currentMap().id);
  EXPECT_EQ(studio.savedMaps()[1].id, first);

  // The older map saved again stays where it is.
  studio.loadMap(studio.savedMaps()[1]);
  EXPECT_EQ(studio.status(), (DiroZozaziStudio::Status{DiroZozaziStudio::kLoaded, true}));
  // Loading kept the id, so the save finds index 1 and writes there. The order is that of first
  // saving, not of the last change.
  studio.saveMap();
  EXPECT_EQ(studio.savedMaps()[1].id, first);
}

TEST(ZozaziStudioTest, DeletingTheOpenMapKeepsItCurrentAndALaterSavePutsItFirst) {
  platform::ManualClock clock;
  DiroZozaziStudio studio(clock);
  const std::string open = studio.currentMap().id;
  studio.saveMap();
  // Map ids are made from the clock, and a manual clock stands still by itself. Without this step
  // both maps would share an id and the second save would overwrite the first.
  clock.advance(1ms);
  studio.newMap();
  studio.saveMap();
  clock.advance(1ms);
  // Index 1 is the older map, since the later one was put in front.
  studio.loadMap(studio.savedMaps()[1]);
  // Takes away the list entry; the open map is a separate copy and stays.
  studio.deleteSaved(open);
  ASSERT_EQ(studio.savedMaps().size(), 1u);
  EXPECT_EQ(studio.currentMap().id, open);
  studio.saveMap();
  ASSERT_EQ(studio.savedMaps().size(), 2u);
  // The entry is gone, so the save treats the map as new and puts it first, unlike a map that is
  // still listed.
  EXPECT_EQ(studio.savedMaps()[0].id, open);
}

TEST(ZozaziStudioTest, FusionIsNotConnectedAndLeavesTheMap) {
  DiroZozaziStudio studio;
  // A copy by value, so it can be compared with the open map after the call.
  const DiroPersonalZozaziMap before = studio.currentMap();
  studio.fuseMap();
  EXPECT_EQ(studio.currentMap(), before);
  EXPECT_EQ(studio.status(), (DiroZozaziStudio::Status{DiroZozaziStudio::kFusionNotConnected, false}));
}

TEST(TempleTeamTest, TheRoomGreetsKeepsTrimmedMessagesAndSaysNoReplyCame) {
  platform::ManualClock clock;
  DiroTempleTeamConversation room(DiroTempleTeamPersona::counselor(), clock);
  EXPECT_EQ(room.title(), "Rediz · The Counselor");
  // The greeting is an ordinary message at index 0, so what the user sends begins at index 1.
  ASSERT_EQ(room.messages().size(), 1u);
  EXPECT_EQ(room.messages()[0], (DiroTempleTeamMessage{"counselor", DiroTempleTeamPersona::counselor().greeting}));

  // Blank text is refused before anything changes: no message is added and the status stays unset.
  EXPECT_FALSE(room.send("  \n\t "));
  EXPECT_EQ(room.messages().size(), 1u);
  EXPECT_FALSE(room.status());

  EXPECT_TRUE(room.send("  I feel lost \n"));
  ASSERT_EQ(room.messages().size(), 2u);
  // White space at the ends is removed before the message is kept.
  EXPECT_EQ(room.messages()[1], (DiroTempleTeamMessage{"user", "I feel lost"}));
  // Sending counts as done although no reply comes; the status is what tells the user so.
  EXPECT_EQ(room.status(), "Rediz AI is not connected. Your message remains in this session; no reply was invented.");
}

TEST(TempleTeamTest, EachRoomHasItsOwnSessionNumber) {
  platform::ManualClock clock;
  DiroTempleTeamConversation first(DiroTempleTeamPersona::zovadozuz(), clock);
  // The session number is the creation time, so the clock must move for the two rooms to differ.
  clock.advance(1ms);
  DiroTempleTeamConversation second(DiroTempleTeamPersona::zovadozuz(), clock);
  EXPECT_EQ(first.title(), "Zovadozuz · The Child Healer");
  // Rebuilds the number from the clock in microseconds, which still stands at the time the second
  // room was made.
  const std::string micros = std::to_string(
      std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count());
  EXPECT_EQ(second.sessionId(), "zovadozuz-session-" + micros);
  EXPECT_EQ(second.subtitle(), "Canonical Temple Team room · session " + micros);
  EXPECT_NE(first.subtitle(), second.subtitle());
}

TEST(TempleTeamTest, NotebooksListNewestFirstAndSayTheyAreNotStored) {
  EXPECT_EQ(templeTeamNotebookOf(DiroTempleTeamPersona::counselor()), DiroTempleTeamNotebook::counselor);
  EXPECT_EQ(templeTeamNotebookOf(DiroTempleTeamPersona::guide()), DiroTempleTeamNotebook::guide);
  platform::ManualClock clock;
  DiroTempleTeamNotes notes(DiroTempleTeamNotebook::guide, clock);
  EXPECT_EQ(notes.emptyText(), "No guide notes yet.");
  EXPECT_EQ(DiroTempleTeamNotes(DiroTempleTeamNotebook::counselor).emptyText(), "No counselor notes yet.");
  // Loading brings in no notes; it sets the status that says the storage is not connected.
  notes.load();
  EXPECT_EQ(notes.status(), DiroTempleTeamNotes::kStorageNotConnected);

  EXPECT_FALSE(notes.add("   "));
  // A refused note leaves the earlier status in place.
  EXPECT_EQ(notes.status(), DiroTempleTeamNotes::kStorageNotConnected);
  EXPECT_TRUE(notes.add(" first "));
  clock.advance(60000ms);
  EXPECT_TRUE(notes.add("second"));
  ASSERT_EQ(notes.notes().size(), 2u);
  // New notes go in front, so the list needs no sorting by time.
  EXPECT_EQ(notes.notes()[0].text, "second");
  EXPECT_EQ(notes.notes()[1].text, "first");
  // The prefix comes from the notebook, here the guide's.
  EXPECT_EQ(notes.notes()[0].id.rfind("guide-notes-", 0), 0u);
  EXPECT_EQ(notes.status(), DiroTempleTeamNotes::kSavedForSession);

  // Removes by id, and the index of the other note moves from 1 to 0.
  notes.remove(notes.notes()[0].id);
  ASSERT_EQ(notes.notes().size(), 1u);
  EXPECT_EQ(notes.notes()[0].text, "first");
  EXPECT_EQ(notes.status(), DiroTempleTeamNotes::kSavedForSession);
}

TEST(HealthNotesTest, SavingNeedsATitleOrTextAndKeepsTheEditedId) {
  platform::ManualClock clock;
  struct Case {
    const char* title;
    const char* content;
    bool accepted;
  };
  // Either text is enough by itself; a note is refused when both are blank after trimming.
  const Case cases[] = {{"  ", " \n ", false}, {"", "Slept well", true}, {" Fever ", "", true}};
  for (const Case& c : cases) {
    // The result holds either the note or a sentence saying why it was refused, so the type must
    // be known before it is read.
    auto saved = saveHealthNote(std::nullopt, c.title, c.content, clock);
    if (!c.accepted) {
      EXPECT_EQ(std::get<std::string>(saved), "Write a title or note before saving.");
      continue;
    }
    const DiroHealthNote& note = std::get<DiroHealthNote>(saved);
    EXPECT_EQ(note.id.rfind("health-note-", 0), 0u);
    EXPECT_EQ(note.title, trimmedText(c.title));
    EXPECT_EQ(note.content, trimmedText(c.content));
  }
  // "Untitled" is made for display; the stored title stays empty, as the second case above shows.
  EXPECT_EQ(std::get<DiroHealthNote>(saveHealthNote(std::nullopt, "", "x", clock)).shownTitle(), "Untitled");
  const DiroHealthNote edited{"health-note-7", "Old", "", clock.now()};
  clock.advance(5ms);
  // Passing the edited note keeps its id, while the texts and the time come from this call. The
  // empty content is accepted because the title is there.
  const auto again = std::get<DiroHealthNote>(saveHealthNote(edited, "New", "", clock));
  EXPECT_EQ(again.id, "health-note-7");
  EXPECT_EQ(again.updatedAt, clock.now());
}

TEST(HealthNotesTest, AnEditedNoteMovesOnTopAndADeletionRemovesIt) {
  platform::ManualClock clock;
  DiroHealthNotes notes;
  notes.load();
  EXPECT_EQ(notes.status(), DiroHealthNotes::kStorageNotConnected);
  // `saveHealthNote` just builds the note; it enters the list through `apply`.
  const auto older = std::get<DiroHealthNote>(saveHealthNote(std::nullopt, "Older", "", clock));
  // The first argument is the note that was opened for editing, empty for a new one.
  notes.apply(std::nullopt, {.note = older});
  clock.advance(1000ms);
  const auto newer = std::get<DiroHealthNote>(saveHealthNote(std::nullopt, "Newer", "", clock));
  notes.apply(std::nullopt, {.note = newer});
  ASSERT_EQ(notes.notes().size(), 2u);
  EXPECT_EQ(notes.notes()[0].title, "Newer");
  EXPECT_EQ(notes.status(), DiroHealthNotes::kSavedForSession);

  clock.advance(1000ms);
  // The edited note has the id of the old one, so it takes its place instead of standing beside
  // it, and moves to the front. The count therefore stays at 2.
  notes.apply(older, {.note = std::get<DiroHealthNote>(saveHealthNote(older, "Older, edited", "", clock))});
  ASSERT_EQ(notes.notes().size(), 2u);
  EXPECT_EQ(notes.notes()[0].title, "Older, edited");
  EXPECT_EQ(notes.notes()[1].title, "Newer");

  // A deletion carries no note; the first argument says which one goes.
  notes.apply(newer, {.deleted = true});
  ASSERT_EQ(notes.notes().size(), 1u);
  // The note left is the edited one, still under its first id.
  EXPECT_EQ(notes.notes()[0].id, older.id);
  EXPECT_EQ(notes.status(), DiroHealthNotes::kSavedForSession);
}

TEST(CanonicalProfileProgramTest, TheFiveProgramsAndTheirIds) {
  // The ids are fixed texts and cannot be worked out from the enumerators: `zozaziMaps` has
  // "zozada-vivo". The loop checks both directions, so an id added to one and not the other would
  // fail here.
  const std::pair<DiroCanonicalProfileProgram, const char*> cases[] = {
      {DiroCanonicalProfileProgram::zozaziMaps, "zozada-vivo"},
      {DiroCanonicalProfileProgram::counselor, "counselor"},
      {DiroCanonicalProfileProgram::guide, "guide"},
      {DiroCanonicalProfileProgram::healing, "healing"},
      {DiroCanonicalProfileProgram::diagnosticsSettings, "diagnostics-settings"}};
  for (auto [program, id] : cases) {
    EXPECT_EQ(canonicalProfileProgramId(program), id);
    EXPECT_EQ(canonicalProfileProgramOfId(id), program);
  }
  // An id that belongs to none of the programs gives no value, and neither does an empty one.
  EXPECT_FALSE(canonicalProfileProgramOfId("profile"));
  EXPECT_FALSE(canonicalProfileProgramOfId(""));
}

}  // namespace
}  // namespace diro::programs
