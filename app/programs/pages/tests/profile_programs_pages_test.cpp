// Zozada Vivo, the Temple Team rooms with their notebooks and the health notes as their user
// meets them, opened through the profile program registry: taps, typing and the system back
// gesture go through the window system; nothing is written under HOME.

#include "programs_pages_fixture.h"

#include "canonical_views.h"
#include "profile_collection.h"

#include <diro/programs/pages/canonical_profile_registry.h>
#include <diro/programs/pages/diagnostics_settings.h>
#include <diro/programs/pages/health_notes_page.h>
#include <diro/programs/pages/temple_team_notes_page.h>
#include <diro/programs/pages/temple_team_room.h>
#include <diro/programs/pages/zozada_vivo_page.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/keys.h>

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>

#include <filesystem>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;
using boost::testing::TemporaryHome;

// A profile program opened as the home opens it: its registry builder over a fresh record.
class ProfileScreen : public ProgramScreen {
 public:
  // tempHome is a member, so it is already set up when this body runs and the program is opened.
  // `look` goes to the base class first, because the harness whose root the page is built on comes
  // from there.
  explicit ProfileScreen(const std::string& id, DiroCanonicalProfileAdapters adapters = {}, PageLook look = {})
      : ProgramScreen(look) {
    // The builder is called at once with the harness's root and the two ways out of the program,
    // back and home. An id that the registry does not have makes at() throw, so a mistyped id ends
    // the test here.
    auto builders = DiroCanonicalProfileRegistry::byId(adapters);
    page = &open(builders.at(id)(harness.root(), back(), home()));
  }
  // Waits until the page on top is titled `title`.
  void waitForTitle(const std::string& title) {
    // The title is the whole condition, so the wait ends at once if the page already on top has
    // that title. It distinguishes two pages only when their titles differ. The title is also
    // passed as the wait's description.
    pumpUntil([&] { return text("canonical-page-title") == title; }, title);
    settle();
  }
  // `rowKey` names the list row to bring up and `key` the control to tap. They are the same for a
  // row that is itself the control, such as Send, and differ for a button inside a row, such as a
  // note's delete button.
  void tapRow(const std::string& rowKey, const std::string& key) {
    findRow(screen(), rowKey, 0.3);
    tap(key);
  }
  // This works for multi-line fields, whose Gtk::TextView is keyed with "-input" added. A
  // single-line field such as the map node's title is a Gtk::Entry and has to be looked up with
  // that type instead.
  std::string fieldText(const std::string& key) {
    auto& view = find<Gtk::TextView>(screen(), key + "-input");
    return view.get_buffer()->get_text();
  }
  // Typing adds to what the field already holds, so a test that needs an exact text has to start
  // from an empty field.
  void typeInRow(const std::string& key, const std::string& typed) {
    findRow(screen(), key, 0.3);
    type(key, typed);
  }

  // This is the program's first page, set once in the constructor. It does not follow navigation:
  // with a notebook or an editor on top, it still points to the room or studio below.
  Gtk::Widget* page = nullptr;
  TemporaryHome tempHome;
};

// Finds the page object that holds a widget. Tests need it for pages pushed later, since `page`
// names just the program's first one.
template <class Page>
Page* pageAbove(Gtk::Widget& widget) {
  // The walk starts at the widget itself, so a widget that is a Page is its own answer. With
  // nested pages the nearest one wins.
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent())
    if (auto* page = dynamic_cast<Page*>(at)) return page;
  // No parent was a Page. Callers check for null before they use the result.
  return nullptr;
}

// Four steps up from the notebook file lead from X/a/b/c/file to X, so a file or directory left
// anywhere under X makes this false. The file itself need not exist, but X must, as is_empty
// throws on a missing path.
bool homeIsEmpty(const TemporaryHome& home) {
  return std::filesystem::is_empty(home.notebookFile().parent_path().parent_path().parent_path().parent_path());
}

TEST(CanonicalProfileRegistryTest, EachIdBuildsItsProgramAndOthersNone) {
  const auto builders = DiroCanonicalProfileRegistry::byId({});
  EXPECT_FALSE(builders.contains("profile"));
  // Both lists must have five entries. A program added to one and not to the other fails one of
  // the two size checks.
  EXPECT_EQ(builders.size(), 5u);
  const auto typed = DiroCanonicalProfileRegistry::typed({});
  // The size is asserted, not just expected, because the next lines index entries 0 and 4.
  ASSERT_EQ(typed.size(), 5u);
  EXPECT_EQ(typed[0].first, DiroCanonicalProfileProgram::zozaziMaps);
  EXPECT_EQ(typed[4].first, DiroCanonicalProfileProgram::diagnosticsSettings);

  ProfileScreen healing("healing");
  auto* room = dynamic_cast<DiroTempleTeamRoom*>(healing.page);
  ASSERT_NE(room, nullptr);
  // The registry id and the persona's name differ here: "healing" opens the room of zovadozuz, and
  // the room's widget keys are built from the persona, as in "temple-team-zovadozuz-notes".
  EXPECT_EQ(room->conversation().persona(), DiroTempleTeamPersona::zovadozuz());
  ProfileScreen zozada("zozada-vivo");
  EXPECT_NE(dynamic_cast<DiroCanonicalZozaziMaps*>(zozada.page), nullptr);
  ProfileScreen diagnostics("diagnostics-settings");
  EXPECT_NE(dynamic_cast<DiroCanonicalDiagnosticsSettings*>(diagnostics.page), nullptr);
}

TEST(TempleTeamRoomTest, TheHealingRoomGreetsUnderZovadozuzAndOffersHealthNotes) {
  ProfileScreen screen("healing");
  EXPECT_EQ(screen.text("canonical-page-title"), "Zovadozuz · The Child Healer");
  EXPECT_TRUE(showsText(find(screen.screen(), "temple-team-zovadozuz-notes"), "Health Notes"));
  EXPECT_EQ(screen.text("temple-team-zovadozuz-message-0-author"), "Zovadozuz");
  EXPECT_EQ(screen.text("temple-team-zovadozuz-message-0-text"),
            "Welcome to my sanctuary. How may I assist you with your healing journey today?");
  // The message's first child carries the alignment: the persona's messages sit at the start side,
  // the user's own at the end side.
  auto& greeting = find(screen.screen(), "temple-team-zovadozuz-message-0");
  EXPECT_EQ(dynamic_cast<Gtk::Box&>(greeting).get_children()[0]->get_halign(), Gtk::ALIGN_START);
}

TEST(TempleTeamRoomTest, AMessageIsKeptTrimmedAndTheRoomSaysNoReplyCame) {
  ProfileScreen screen("counselor");
  EXPECT_TRUE(showsText(find(screen.screen(), "temple-team-counselor-notes"), "Notebook"));
  // Spaces alone change nothing.
  screen.typeInRow("temple-team-counselor-input", "   ");
  screen.tapRow("temple-team-counselor-send", "temple-team-counselor-send");
  // Message 0 is the greeting, so the user's first message would be number 1. A refused send adds
  // neither a message nor the status row.
  EXPECT_FALSE(screen.hasKey("temple-team-counselor-message-1"));
  EXPECT_FALSE(screen.hasKey("temple-team-counselor-status"));

  screen.typeInRow("temple-team-counselor-input", "  I need patience  ");
  screen.tapRow("temple-team-counselor-send", "temple-team-counselor-send");
  findRow(screen.screen(), "temple-team-counselor-message-1");
  // The spaces at both ends are gone, while those between the words stay.
  EXPECT_EQ(screen.text("temple-team-counselor-message-1-text"), "I need patience");
  EXPECT_EQ(screen.text("temple-team-counselor-message-1-author"), "You");
  auto& mine = find(screen.screen(), "temple-team-counselor-message-1");
  EXPECT_EQ(dynamic_cast<Gtk::Box&>(mine).get_children()[0]->get_halign(), Gtk::ALIGN_END);
  // A kept message empties the field, so the next one starts from nothing.
  EXPECT_EQ(screen.fieldText("temple-team-counselor-input"), "");
  findRow(screen.screen(), "temple-team-counselor-status");
  EXPECT_EQ(screen.text("temple-team-counselor-status-text"),
            "Rediz AI is not connected. Your message remains in this session; no reply was invented.");
  // The greeting is 0 and the user's message 1, so an answer would have to appear as number 2.
  EXPECT_FALSE(screen.hasKey("temple-team-counselor-message-2")) << "no reply is made up";
  EXPECT_TRUE(homeIsEmpty(screen.tempHome));
}

TEST(TempleTeamRoomTest, TwoRoomsOfOnePersonaHaveTheirOwnSessionNumbers) {
  std::string first;
  {
    // The inner block closes the first room before the second opens. The number is therefore shown
    // to differ even when the two rooms are not open at the same time.
    ProfileScreen screen("guide");
    first = screen.text("canonical-page-subtitle");
  }
  ProfileScreen again("guide");
  const std::string second = again.text("canonical-page-subtitle");
  // rfind with position 0 can match at the very start only, so this is a starts-with check. The
  // session number after the prefix is left open; the test asks just that the two differ.
  EXPECT_EQ(second.rfind("Canonical Temple Team room · session ", 0), 0u) << second;
  EXPECT_NE(first, second);
}

TEST(TempleTeamRoomTest, TheStoryShowsThePersonasStory) {
  ProfileScreen screen("guide");
  screen.tap("temple-team-guide-story");
  // The story page splits the room's heading: its title is "Deduz" and its subtitle "The Guide",
  // while the room is titled "Deduz · The Guide". That difference lets the two waits tell the
  // pages apart.
  screen.waitForTitle("Deduz");
  EXPECT_EQ(screen.text("canonical-page-subtitle"), "The Guide");
  EXPECT_TRUE(screen.hasKey("temple-team-guide-story-list"));
  EXPECT_TRUE(screen.shows("The Story"));
  screen.systemBack();
  screen.waitForTitle("Deduz · The Guide");
  EXPECT_EQ(screen.backs, 0) << "the story's back pops it, not the room";
}

TEST(TempleTeamNotesTest, TheGuideJournalListsNewestFirstAndIsEmptyWhenReopened) {
  ProfileScreen screen("guide");
  screen.tap("temple-team-guide-notes");
  screen.waitForTitle("Guide Journal");
  EXPECT_EQ(screen.text("canonical-page-subtitle"), "Canonical Deduz notes");
  EXPECT_EQ(screen.text("temple-team-guide-notes-empty"), "No guide notes yet.");
  EXPECT_TRUE(screen.shows("Write what Deduz helped you understand..."));
  EXPECT_EQ(screen.text("temple-team-guide-notes-status-text"),
            "Notebook storage is not connected. Notes remain available for this session only.");

  screen.type("temple-team-guide-note-input", "The first step");
  screen.tap("temple-team-guide-save-note");
  // The test's clock moves by a minute, so the two notes are saved at different times and "newest
  // first" has a clear meaning.
  screen.harness.sounds.clock.advance(std::chrono::milliseconds(60000));
  screen.type("temple-team-guide-note-input", "  The second step ");
  screen.tap("temple-team-guide-save-note");
  EXPECT_FALSE(screen.hasKey("temple-team-guide-notes-empty"));
  EXPECT_EQ(screen.fieldText("temple-team-guide-note-input"), "");
  const std::string listed = textOf(find(screen.screen(), "temple-team-guide-notes-list"));
  const auto second = listed.find("The second step");
  const auto first = listed.find("The first step");
  // Both positions are checked before they are compared. npos is the largest value of its type, so
  // a missing first note would otherwise pass the less-than check below.
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(second, first) << "newest first";
  EXPECT_EQ(screen.text("temple-team-guide-notes-status-text"), "Saved for this session only; storage is not connected.");

  // Deleting the newer note leaves the older one.
  auto* notebook = pageAbove<DiroTempleTeamNotesPage>(find(screen.screen(), "temple-team-guide-notes-list"));
  ASSERT_NE(notebook, nullptr);
  ASSERT_EQ(notebook->notes().notes().size(), 2u);
  // The ids are copied before the delete, because the delete changes the list they are read from.
  // Index 0 is the newer note.
  const std::string newer = notebook->notes().notes()[0].id;
  const std::string older = notebook->notes().notes()[1].id;
  screen.tapRow(profileRowKey(newer), "team-note-" + newer + "-delete");
  EXPECT_FALSE(screen.hasKey("team-note-" + newer));
  findRow(screen.screen(), profileRowKey(older));
  EXPECT_EQ(screen.text("team-note-" + older + "-text"), "The first step");
  // A delete leaves the same status text as a save; there is no separate message for it.
  EXPECT_EQ(screen.text("temple-team-guide-notes-status-text"), "Saved for this session only; storage is not connected.");

  // Back in the room and in again: the notebook starts empty.
  screen.systemBack();
  screen.waitForTitle("Deduz · The Guide");
  screen.tap("temple-team-guide-notes");
  screen.waitForTitle("Guide Journal");
  // Leaving the notebook drops its notes. The older note was still listed before the back gesture,
  // so the empty text shows a new session and not the result of the delete.
  EXPECT_EQ(screen.text("temple-team-guide-notes-empty"), "No guide notes yet.");
  EXPECT_EQ(screen.text("temple-team-guide-notes-status-text"),
            "Notebook storage is not connected. Notes remain available for this session only.");
  EXPECT_TRUE(homeIsEmpty(screen.tempHome));
}

// Opens the health notes from the healing room.
void openHealthNotes(ProfileScreen& screen) {
  // The healing room must be on top, since the key tapped here belongs to it.
  screen.tap("temple-team-zovadozuz-notes");
  screen.waitForTitle("Health Notes");
}

// An empty argument leaves its field untouched; it does not clear it. The function does not wait
// after the save, so the caller waits for the page it expects next.
void writeHealthNote(ProfileScreen& screen, const std::string& title, const std::string& content) {
  if (!title.empty()) screen.type("health-note-title", title);
  if (!content.empty()) screen.type("health-note-content", content);
  screen.tap("health-note-save");
}

TEST(HealthNotesPageTest, NotesListNewestFirstAndAnEditMovesANoteOnTop) {
  ProfileScreen screen("healing");
  openHealthNotes(screen);
  EXPECT_EQ(screen.text("canonical-page-subtitle"), "Zovadozuz notebook · personal records, not medical diagnosis");
  EXPECT_EQ(screen.text("health-notes-warning-text"), DiroHealthNotesPage::kNotMedicalCare);
  EXPECT_EQ(screen.text("health-notes-empty"), "Your notebook is empty.");
  EXPECT_EQ(screen.text("health-notes-status-text"), "Health-note storage is not connected. Notes remain in this session only.");

  // A new note's editor has no "Delete Note"; a note without title lists as "Untitled".
  screen.tap("health-notes-new");
  screen.waitForTitle("New Health Note");
  EXPECT_FALSE(screen.hasKey("health-note-delete"));
  writeHealthNote(screen, "", "Slept badly");
  screen.waitForTitle("Health Notes");
  auto* page = pageAbove<DiroHealthNotesPage>(find(screen.screen(), "health-notes-list"));
  // The pointer is used again after each editor has closed. That works because editors open above
  // this list page and return to it; after the notebook is reopened from the room it is not used
  // any more.
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->notes().notes().size(), 1u);
  const std::string untitled = page->notes().notes()[0].id;
  EXPECT_EQ(screen.text("health-note-" + untitled + "-title"), "Untitled");
  // The subtitle is several lines long and the note's content starts a new one. The text before
  // the line break is not checked.
  EXPECT_NE(screen.text("health-note-" + untitled + "-subtitle").find("\nSlept badly"), std::string::npos);
  EXPECT_EQ(screen.text("health-notes-status-text"), "Health note saved for this session only; storage is not connected.");

  screen.harness.sounds.clock.advance(std::chrono::milliseconds(60000));
  screen.tap("health-notes-new");
  screen.waitForTitle("New Health Note");
  // A title without content is enough to save, just as content without a title was above.
  writeHealthNote(screen, "Fever", "");
  screen.waitForTitle("Health Notes");
  ASSERT_EQ(page->notes().notes().size(), 2u);
  EXPECT_EQ(page->notes().notes()[0].title, "Fever");

  // Editing the older note moves it on top.
  screen.tapRow(profileRowKey(untitled), "health-note-" + untitled);
  screen.waitForTitle("Edit Health Note");
  EXPECT_TRUE(screen.hasKey("health-note-delete"));
  // The note was saved without a title, so its field starts empty and the typed word becomes the
  // whole title.
  screen.type("health-note-title", "Night");
  screen.tap("health-note-save");
  screen.waitForTitle("Health Notes");
  ASSERT_EQ(page->notes().notes().size(), 2u);
  // The order goes from Fever, untitled to Night, Fever. The same id at index 0 and a count still
  // at 2 show that an edit replaces the note and does not add a second one.
  EXPECT_EQ(page->notes().notes()[0].id, untitled);
  EXPECT_EQ(page->notes().notes()[0].title, "Night");
  const std::string listed = textOf(find(screen.screen(), "health-notes-list"));
  EXPECT_LT(listed.find("Night"), listed.find("Fever"));

  // Deleting removes it and says the same.
  screen.tapRow(profileRowKey(untitled), "health-note-" + untitled);
  screen.waitForTitle("Edit Health Note");
  screen.tapRow("health-note-delete", "health-note-delete");
  screen.waitForTitle("Health Notes");
  ASSERT_EQ(page->notes().notes().size(), 1u);
  EXPECT_FALSE(screen.hasKey("health-note-" + untitled));
  EXPECT_EQ(screen.text("health-notes-status-text"), "Health note saved for this session only; storage is not connected.");

  // Reopened from the room, the notebook is empty.
  screen.systemBack();
  screen.waitForTitle("Zovadozuz · The Child Healer");
  openHealthNotes(screen);
  EXPECT_EQ(screen.text("health-notes-empty"), "Your notebook is empty.");
  EXPECT_TRUE(homeIsEmpty(screen.tempHome));
}

TEST(HealthNotesPageTest, ABlankNoteIsRefusedWithAPassingMessageAndBackChangesNothing) {
  ProfileScreen screen("healing");
  openHealthNotes(screen);
  screen.tap("health-notes-new");
  screen.waitForTitle("New Health Note");
  // Spaces alone count as blank. With no content either, there is nothing to save.
  screen.type("health-note-title", "   ");
  screen.tap("health-note-save");
  EXPECT_EQ(screen.text("canonical-page-title"), "New Health Note") << "the editor stays";
  EXPECT_TRUE(screen.shows("Write a title or note before saving."));
  screen.systemBack();
  screen.waitForTitle("Health Notes");
  EXPECT_EQ(screen.text("health-notes-empty"), "Your notebook is empty.");
  // The status still has its opening text, so the refused save did not count as a save.
  EXPECT_EQ(screen.text("health-notes-status-text"), "Health-note storage is not connected. Notes remain in this session only.");
}

// The node rows in the order shown, with their indentation.
std::vector<std::pair<std::string, int>> nodeRows(ProfileScreen& screen, const DiroCanonicalZozaziMaps& program) {
  std::vector<std::pair<std::string, int>> rows;
  // The order comes from flattening the stored map, with children listed after their parent. The
  // title and the indentation are read from the widgets, so the result ties the model to what is
  // drawn.
  for (const DiroZozaziDepthNode& entry : flattenZozaziMap(program.studio().currentMap().nodes)) {
    Gtk::Widget& card = findRow(screen.screen(), "zozazi-map-node-" + entry.node.id);
    auto& title = find<Gtk::Label>(card, "zozazi-map-node-" + entry.node.id + "-title-label");
    rows.emplace_back(title.get_text(), card.get_margin_start());
  }
  return rows;
}

TEST(ZozadaVivoTest, AFreshStudioGrowsChildrenUnderTheirParentsIndentedUpTo64) {
  ProfileScreen screen("zozada-vivo");
  auto& program = dynamic_cast<DiroCanonicalZozaziMaps&>(*screen.page);
  EXPECT_EQ(screen.text("canonical-page-title"), "Zozada Vivo");
  EXPECT_EQ(screen.text("zozada-vivo-node-count"), "3");
  // A fresh map stores its nodes as Mind Map, Ideas, Tasks, so index 1 is Ideas. The id is copied
  // because the map changes below.
  const std::string ideas = program.studio().currentMap().nodes[1].id;
  // Each level adds 16: the root at depth 0 has 0, its two children at depth 1 have 16.
  std::vector<std::pair<std::string, int>> fresh = {{"Mind Map", 0}, {"Ideas", 16}, {"Tasks", 16}};
  EXPECT_EQ(nodeRows(screen, program), fresh);

  screen.tapRow("zozazi-map-node-" + ideas, "zozazi-map-add-child-" + ideas);
  EXPECT_EQ(screen.text("zozada-vivo-status-text"), "Connected node added. Open it to edit the title.");
  EXPECT_EQ(screen.text("zozada-vivo-node-count"), "4");
  std::vector<std::pair<std::string, int>> grown = {{"Mind Map", 0}, {"Ideas", 16}, {"New Node", 32}, {"Tasks", 16}};
  EXPECT_EQ(nodeRows(screen, program), grown);

  // Four levels further down: depth 5 is indented as depth 4.
  for (int level = 0; level < 3; ++level) {
    // A new node is stored last, even though it is shown before Tasks. Taking back() therefore
    // picks the node just added, and each round grows the chain one level deeper.
    const std::string last = program.studio().currentMap().nodes.back().id;
    screen.harness.sounds.clock.advance(std::chrono::milliseconds(1));
    screen.tapRow("zozazi-map-node-" + last, "zozazi-map-add-child-" + last);
  }
  const auto rows = nodeRows(screen, program);
  // Four nodes and three more make seven. The chain's indents run 0, 16, 32, 48, 64, 64, and
  // Tasks, still a child of the root, comes last with 16.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[3].second, 48);
  EXPECT_EQ(rows[4].second, 64);
  EXPECT_EQ(rows[5].second, 64) << "depth 5";
  EXPECT_EQ(rows[6], (std::pair<std::string, int>{"Tasks", 16}));
}

TEST(ZozadaVivoTest, RenamingTheRootRenamesTheMapAndABlankTitleDoesNothing) {
  ProfileScreen screen("zozada-vivo");
  auto& program = dynamic_cast<DiroCanonicalZozaziMaps&>(*screen.page);
  // Root and tasks are copies taken before any rename, so their ids stay usable after the map has
  // changed.
  const DiroZozaziMapNode root = program.studio().currentMap().nodes[0];
  const DiroZozaziMapNode tasks = program.studio().currentMap().nodes[2];

  screen.tapRow("zozazi-map-node-" + tasks.id, "zozazi-map-node-" + tasks.id + "-title");
  screen.waitForTitle("Connected Node");
  // The editor opens with the current title in the field and typing adds to its end: "Tasks" and "
  // Chores" give "Tasks Chores".
  screen.type("personal-node-title", " Chores");
  screen.tap("personal-node-save");
  screen.waitForTitle("Zozada Vivo");
  EXPECT_EQ(program.studio().currentMap().nodes[2].title, "Tasks Chores");
  // Only the root's title is the map's title, so renaming a child leaves the map's name alone. The
  // root's editor also has its own heading, "Map Title".
  EXPECT_EQ(program.studio().currentMap().title, "Mind Map");

  screen.tapRow("zozazi-map-node-" + root.id, "zozazi-map-node-" + root.id + "-title");
  screen.waitForTitle("Map Title");
  auto& field = find<Gtk::Entry>(screen.screen(), "personal-node-title-input");
  EXPECT_TRUE(field.has_focus()) << "the title is focused on open";
  // The field is emptied directly, because typing would add to "Mind Map". The same is done again
  // below to remove the spaces of the refused try.
  field.set_text("");
  screen.type("personal-node-title", "   ");
  screen.tap("personal-node-save");
  EXPECT_EQ(screen.text("canonical-page-title"), "Map Title") << "a blank title does nothing";
  field.set_text("");
  screen.type("personal-node-title", "Garden");
  screen.tap("personal-node-save");
  screen.waitForTitle("Zozada Vivo");
  EXPECT_EQ(program.studio().currentMap().title, "Garden");
  EXPECT_EQ(screen.text("zozazi-map-node-" + root.id + "-title-label"), "Garden");
}

TEST(ZozadaVivoTest, SavedMapsKeepOneEntryPerMapAndTheOpenMapSurvivesItsDeletion) {
  ProfileScreen screen("zozada-vivo");
  auto& program = dynamic_cast<DiroCanonicalZozaziMaps&>(*screen.page);
  // An empty session list.
  screen.tap("zozada-vivo-saved");
  screen.waitForTitle("Saved Mind Maps");
  EXPECT_EQ(screen.text("saved-zozada-vivo-status-text"), "Personal-map storage is not connected.");
  EXPECT_EQ(screen.text("saved-zozada-vivo-empty"), "No saved maps yet");
  screen.systemBack();
  screen.waitForTitle("Zozada Vivo");

  const std::string first = program.studio().currentMap().id;
  screen.tap("zozada-vivo-save");
  screen.tap("zozada-vivo-save");
  // The second save replaces the entry with the same map id, so the list does not grow.
  EXPECT_EQ(program.studio().savedMaps().size(), 1u);
  EXPECT_EQ(screen.text("zozada-vivo-status-text"),
            "Mind Map saved for this session only; personal-map storage is not connected.");
  // The clock moves on before the new map is made, so the two maps are not created at the same
  // clock reading.
  screen.harness.sounds.clock.advance(std::chrono::milliseconds(1));
  screen.tap("zozada-vivo-new");
  EXPECT_EQ(screen.text("zozada-vivo-status-text"), "New personal Zozazi Map opened.");
  screen.tap("zozada-vivo-save");
  ASSERT_EQ(program.studio().savedMaps().size(), 2u);
  const std::string second = program.studio().currentMap().id;
  // The map saved last is at index 0, so the list now reads second, first.
  EXPECT_EQ(program.studio().savedMaps()[0].id, second);

  // Load the first, then delete it on the saved page: it stays open, and saving puts it first.
  screen.tap("zozada-vivo-saved");
  screen.waitForTitle("Saved Mind Maps");
  EXPECT_EQ(screen.text("saved-zozada-vivo-status-text"), "Showing maps saved during this session.");
  screen.tapRow("saved-zozazi-map-" + first + "-row", "saved-zozazi-map-" + first);
  screen.waitForTitle("Zozada Vivo");
  EXPECT_EQ(program.studio().currentMap().id, first);
  EXPECT_EQ(screen.text("zozada-vivo-status-text"), "Mind Map loaded.");

  screen.tap("zozada-vivo-saved");
  screen.waitForTitle("Saved Mind Maps");
  screen.tapRow("saved-zozazi-map-" + first + "-row", "saved-zozazi-map-" + first + "-delete");
  EXPECT_EQ(screen.text("saved-zozada-vivo-status-text"), "Map removed from this session list.");
  EXPECT_FALSE(screen.hasKey("saved-zozazi-map-" + first));
  EXPECT_EQ(program.studio().savedMaps().size(), 1u);
  screen.systemBack();
  screen.waitForTitle("Zozada Vivo");
  // The open map is held apart from the saved list. Removing the entry leaves just the second map
  // in the list, while the first stays open in the studio.
  EXPECT_EQ(program.studio().currentMap().id, first);
  screen.tap("zozada-vivo-save");
  ASSERT_EQ(program.studio().savedMaps().size(), 2u);
  // Saving the open map adds it again in front, so the list goes from second to first, second.
  EXPECT_EQ(program.studio().savedMaps()[0].id, first);
  EXPECT_TRUE(homeIsEmpty(screen.tempHome));
}

TEST(ZozadaVivoTest, ThePublicLibraryAndFusionSayTheyAreNotConnected) {
  ProfileScreen screen("zozada-vivo");
  auto& program = dynamic_cast<DiroCanonicalZozaziMaps&>(*screen.page);
  // This is a full copy, compared as a whole later on, so a change to any compared part of the map
  // would show.
  const DiroPersonalZozaziMap before = program.studio().currentMap();
  screen.tap("zozada-vivo-fuse");
  EXPECT_EQ(screen.text("zozada-vivo-status-text"),
            "Zozazi Mind fusion is not connected. The personal map was not changed and no blessing was invented.");
  EXPECT_EQ(program.studio().currentMap(), before);

  screen.tap("zozada-vivo-public");
  // The public view belongs to the same program page, so the wait asks the program which view it
  // shows and also for the list's key, which must exist before its texts are read.
  pumpUntil([&] { return program.showsPublic() && screen.hasKey("public-zozada-vivo-list"); }, "the public view");
  screen.settle();
  EXPECT_EQ(screen.text("canonical-page-title"), "Public Zozada Vivo");
  EXPECT_EQ(screen.text("canonical-page-subtitle"), "Living project threads shared through Vesh");
  EXPECT_EQ(screen.text("public-zozada-vivo-status-text"),
            "Public Zozada Vivo require the Firebase/Vesh adapter. No public maps are being simulated.");
  EXPECT_EQ(screen.text("public-zozada-vivo-empty"), "No public maps yet");
  screen.tap("public-zozada-vivo-new");
  EXPECT_EQ(screen.text("public-zozada-vivo-status-text"), "Public-map creation adapter is not connected.");

  // Back to the studio: the map stays, and the library reads again when shown again.
  screen.tap("zozada-vivo-personal");
  pumpUntil([&] { return !program.showsPublic(); }, "the personal view");
  screen.settle();
  EXPECT_EQ(screen.text("canonical-page-title"), "Zozada Vivo");
  EXPECT_EQ(program.studio().currentMap(), before);
  screen.tap("zozada-vivo-public");
  pumpUntil([&] { return program.showsPublic() && screen.hasKey("public-zozada-vivo-list"); }, "the public view");
  screen.settle();
  // The text left by the New button is gone and the library's own message is back, which shows
  // that the status is set again on each showing.
  EXPECT_EQ(screen.text("public-zozada-vivo-status-text"),
            "Public Zozada Vivo require the Firebase/Vesh adapter. No public maps are being simulated.");
}

TEST(ProfileProgramsPagesTest, Screenshots) {
  struct Case {
    std::string name;
    std::string id;
    PageLook look;
  };
  std::vector<Case> cases;
  for (const PresentationCase& presentation : allPresentations()) {
    // The case keeps a pointer to the presentation, so the elements of allPresentations() have to
    // live until the second loop is done. No size is given here; the 360x720 in the name relies on
    // PageLook's defaults.
    cases.push_back({presentation.screenshotName("zozada-vivo-360x720"), "zozada-vivo", {.presentation = &presentation}});
    cases.push_back({presentation.screenshotName("zozada-vivo-1440x900"), "zozada-vivo",
                     {.width = 1440, .height = 900, .presentation = &presentation}});
    cases.push_back(
        {presentation.screenshotName("temple-team-counselor-360x720"), "counselor", {.presentation = &presentation}});
    cases.push_back({presentation.screenshotName("temple-team-counselor-1440x900"), "counselor",
                     {.width = 1440, .height = 900, .presentation = &presentation}});
  }
  cases.push_back({"zozada-vivo-awake-360x720", "zozada-vivo", {.appearance = page_services::DiroAppearance::awake}});
  cases.push_back({"temple-team-counselor-dream-360x720", "counselor",
                   {.appearance = page_services::DiroAppearance::dream}});
  for (const Case& c : cases) {
    // Names the case in the report of a failure, since all the pictures share one test.
    SCOPED_TRACE(c.name);
    // Each case opens its own program, so no message or map carries over from one picture to the
    // next.
    ProfileScreen screen(c.id, {}, c.look);
    if (c.id == "counselor") {
      screen.typeInRow("temple-team-counselor-input", "Help me be patient with my brother.");
      screen.tapRow("temple-team-counselor-send", "temple-team-counselor-send");
      // The greeting's row is looked up last, after the send has added the message and the status
      // below it, so the room is not left where the send put it.
      findRow(screen.screen(), "temple-team-counselor-message-0");
    }
    saveScreenshot(screen.harness.window().window(), c.name);
  }
}

}  // namespace
}  // namespace diro::programs
