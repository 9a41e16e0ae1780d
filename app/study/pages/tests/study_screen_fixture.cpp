/*
 * Builds the surroundings the study screen tests run in and drives them with input a user could
 * give. The constructor mounts a themed navigator in a window and fills the repository; makeEntry
 * ties an entry to the fixture's fakes through callbacks, and open pushes it and waits for the
 * Reader. The helpers find widgets by key and pump the main loop until the screen has caught up.
 * Because the entry calls back into the fixture, the destructor closes it and lets queued writes
 * finish before the members are destroyed.
 */
#include "study_screen_fixture.h"

#include "study_fixture.h"

#include <diro/dashboard/dash_presentation.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/window_input.h>
#include <diro/ui/route.h>
#include <diro/ui/list_view.h>

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <cctype>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/togglebutton.h>

namespace diro::study::pages::testing {

using platform::Json;
using study::testing::makeModule;
using study::testing::record;

namespace {

bible::ElvarChapter chapter(std::int64_t book, std::int64_t number, const std::vector<std::string>& texts) {
  bible::ElvarChapter made{number, {}};
  std::int64_t verse = 1;
  // Verses are numbered by position from 1, so the key 3:3:16 means the sixteenth string of that
  // chapter.
  for (const std::string& text : texts) made.verses.emplace_back(bible::ElvarReference(book, number, verse++), text);
  return made;
}

}  // namespace

std::shared_ptr<const bible::ElvarBible> studyBible() {
  std::vector<bible::ElvarBook> books;
  books.emplace_back(1, "Genesis",
                     std::vector<bible::ElvarChapter>{
                         chapter(1, 1, {"In the beginning God created the heaven and the earth.",
                                        "And the earth was without form, and void.",
                                        "And God said, Let there be light: and there was light."}),
                         chapter(1, 2, {"Thus the heavens and the earth were finished.",
                                        "And on the seventh day God ended his work."})});
  std::vector<std::string> songs;
  // The word "grace" stands once in each of these verses and nowhere else in this Bible, so an
  // exact-word search has 57 matches, more than the 40 the concordance lists.
  for (int i = 1; i <= 57; ++i) songs.push_back("Sing of grace, song " + std::to_string(i) + ".");
  books.emplace_back(2, "Exodus", std::vector<bible::ElvarChapter>{chapter(2, 1, songs)});
  std::vector<std::string> third;
  // Fifteen fillers put the next two strings at verses 16 and 17. A string added before them would
  // shift keys such as 3:3:16, on which the tests and the offered commentaries rely.
  for (int i = 1; i <= 15; ++i) third.push_back("Verse " + std::to_string(i) + " of the third chapter.");
  third.push_back("For God so loved the world, that love gave his only Son.");
  third.push_back("Love is patient, and love is kind.");
  books.emplace_back(3, "Leviticus",
                     std::vector<bible::ElvarChapter>{chapter(3, 1, {"And the Lord called unto Moses."}),
                                                      chapter(3, 2, {"And when any will offer."}),
                                                      chapter(3, 3, third)});
  return std::make_shared<const bible::ElvarBible>(std::move(books));
}

std::vector<std::pair<std::string, std::string>> entriesOf(Gtk::ComboBoxText& list) {
  std::vector<std::pair<std::string, std::string>> entries;
  Glib::RefPtr<Gtk::TreeModel> model = list.get_model();
  for (const Gtk::TreeRow& row : model->children()) {
    Glib::ustring text;
    Glib::ustring id;
    // In the model of a ComboBoxText column 0 is the shown text and column 1 the id; the pair
    // returned has them the other way round, id first.
    row.get_value(0, text);
    row.get_value(1, id);
    entries.emplace_back(id, text);
  }
  return entries;
}

void choose(Gtk::Widget& root, const std::string& key, const std::string& text) {
  // The wheel over a drop-down list steps through its entries, one a notch; the list may be
  // built again after each step.
  for (int step = 0; step < 100; ++step) {
    auto& list = diro::testing::find<Gtk::ComboBoxText>(root, key);
    const auto entries = entriesOf(list);
    int index = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The loop runs on after a match, so of two entries with the same text the later one is
      // picked.
      if (entries[i].second == text) index = static_cast<int>(i);
    }
    // A failed ASSERT leaves only this function; the calling test goes on with the old choice
    // still active.
    ASSERT_GE(index, 0) << text << " is not an entry of " << key;
    const int at = list.get_active_row_number();
    // Tested before the wheel turns, so an entry that is already active gets no input at all. An
    // entry three places away takes three notches and a fourth round to notice it.
    if (at == index) return;
    (void)diro::testing::pointOnScreen(list);  // scrolled into view
    // With nothing active the row number is -1, which is below any valid index, so the wheel turns
    // towards the end of the list.
    diro::testing::scroll(list, index > at ? 1 : -1);
    diro::testing::pumpFrame(root);
  }
  FAIL() << "could not choose " << text << " in " << key;
}

void tapWord(Gtk::Label& label, const std::string& word) {
  // The word alone, not inside a longer one.
  const std::string text = " " + std::string(label.get_text()) + " ";
  std::size_t at = std::string::npos;
  for (std::size_t from = 0; (from = text.find(word, from)) != std::string::npos; ++from) {
    // The spaces added around the text give a word at either end a neighbour to test. For "love"
    // in "For God so loved the world, that love gave", the hit inside "loved" is followed by a "d"
    // and skipped; the next one stands between spaces and is taken.
    if (!std::isalpha(static_cast<unsigned char>(text[from - 1])) &&
        !std::isalpha(static_cast<unsigned char>(text[from + word.size()]))) {
      // Taking one off removes the added leading space, which leaves a byte index into the label's
      // own text, as Pango expects.
      at = from - 1;
      break;
    }
  }
  ASSERT_NE(at, std::string::npos) << word;
  const diro::testing::WindowPoint middle = diro::testing::pointOnScreen(label);
  const Gtk::Allocation area = label.get_allocation();
  int offsetX = 0;
  int offsetY = 0;
  label.get_layout_offsets(offsetX, offsetY);
  // Aims at the middle of the word rather than its edge: for the four letters of "love" this is
  // the cell of the "v".
  const Pango::Rectangle glyph = label.get_layout()->index_to_pos(static_cast<int>(at + word.size() / 2));
  // Half the size taken from the middle gives the label's top left corner on screen. The layout
  // offsets are counted from the same origin as the allocation, so the allocation's own position
  // is subtracted. Pango's units are divided by PANGO_SCALE to get pixels, and the extra pixel
  // moves the click inside the glyph's left edge.
  const double x = middle.x - area.get_width() / 2.0 + (offsetX - area.get_x()) + glyph.get_x() / PANGO_SCALE + 1;
  const double y =
      middle.y - area.get_height() / 2.0 + (offsetY - area.get_y()) + (glyph.get_y() + glyph.get_height() / 2) / PANGO_SCALE;
  diro::testing::clickAt(label, {x, y});
  diro::testing::pump();
}

StudyScreenTest::StudyScreenTest(int width, int height) : window(width, height) {
  theme.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
  themeScope.emplace(theme.attachTo(root));
  root.pack_start(navigator);
  window.show(root);
  // Only a lexicon and a concordance are resident; commentaries and the dictionary reach a test
  // through offerLibrary. The "#2" in the first lexicon record lets a test check that the entry is
  // shown as plain G0026.
  repository = std::make_shared<StudyRepository>(
      studyBible(),
      std::vector<StudyModule>{
          makeModule("greek-lexicon", StudyModuleType::lexicon,
                     Json::array({record("G0026#2", {{"original", "agape"}, {"gloss", "love"}}),
                                  record("G40", {{"original", "hagios"}, {"gloss", "holy"}})})),
          makeModule("topical-concordance", StudyModuleType::concordance,
                     Json::array({record("faith", {{"gloss", "Faith"}, {"text", "Hebrews 11:1"}})}), "standard")});
}

StudyScreenTest::~StudyScreenTest() {
  // The entry goes first, while the services it calls still exist. Replies a test left held are
  // released after that, so that they do not stay pending.
  closeEntry();
  fake.backend().release("dizododavLibrary");
  // Study time is written through the process-wide keyed queues, and their steps write to this
  // fixture's preference store: they end before the store goes with the fixture, or a write
  // queued behind another would run into the next test and a freed store.
  const bool settled = platform::pumpMainLoopUntil(
      [] { return platform::KeyedSerialQueues::shared().pendingKeys() == 0; }, std::chrono::seconds(20));
  // After twenty seconds the wait gives up and the test fails here, for instance when a gate that
  // holds a queue was never completed.
  EXPECT_TRUE(settled) << "A queued study write was still pending when the test ended.";
  platform::drainMainLoop();
}

void StudyScreenTest::offerLibrary() {
  // The endings -gen and -lev mark the book: the elvar-notes commentary covers both books, the
  // classic one Leviticus alone. Both have a record for 3:3:16, so a test can switch commentary
  // without changing the verse.
  for (const auto& [id, reference, text] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"elvar-notes-lev", "3:3:16", "Notes on the gift of the Son."},
           {"elvar-notes-gen", "1:1:3", "Notes on the light."},
           {"classic-commentary-lev", "3:3:16", "Classic words on the gift."},
       }) {
    const std::string bytes =
        study::testing::recordsFile(Json::array({record("c-" + id, {{"reference", reference}, {"text", text}})}));
    fake.offer(study::testing::manifestJson(id, StudyModuleType::commentary, bytes, 1), bytes);
  }
  const std::string dictionary =
      study::testing::recordsFile(Json::array({record("love", {{"gloss", "Love"}, {"text", "Dictionary: love."}})}));
  Json manifest = study::testing::manifestJson("bible-dictionary", StudyModuleType::dictionary, dictionary, 1);
  // The dictionary is looked up by word and its record has no verse reference. The manifest has to
  // be changed before it is offered.
  manifest["referenceSystem"] = "none";
  fake.offer(manifest, dictionary);
}

// The entry keeps callbacks into this fixture and pointers to its preferences and clock, so it
// must be gone before they are. The owner is read from `current` at the time of the call, which
// lets signInAs change the account under an open entry; signed out, the owner id is empty.
std::unique_ptr<DizododavEntry> StudyScreenTest::makeEntry() {
  return std::make_unique<DizododavEntry>(DizododavEntrySetup{
      .ownerIdProvider = [this] { return current.value_or(""); },
      .idTokenProvider = [this] { return signedIn.controller->requireIdToken(); },
      .authController = signedIn.controller,
      .localContextSelector = [](std::string) -> platform::Task<Json> { co_return Json::object(); },
      .livingChatOpener = [this](const std::string& persona, const std::string& text) { chats.emplace_back(persona, text); },
      .progressCallback = [this](std::shared_ptr<DizododavProgress> tracker) { reported.push_back(std::move(tracker)); },
      .library = fake.setup(directory.path() / "support"),
      .repository = [this]() -> platform::Task<std::shared_ptr<StudyRepository>> {
        // Counted before the check, so failed attempts count too. A test makes loading fail by
        // clearing `repository`, and lets a later attempt succeed by setting it again.
        ++repositoryLoads;
        if (!repository) throw StateError("The study library could not load.");
        co_return repository;
      },
      .preferences = &preferences,
      .clock = &clock});
}

void StudyScreenTest::open() {
  std::unique_ptr<DizododavEntry> made = makeEntry();
  // The plain pointer is taken before ownership moves into the route. It is valid only until
  // closeEntry, which sets it back to null.
  entry = made.get();
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"dizododav"}));
  diro::testing::pumpFrame(navigator);
  waitFor("verse-1:1:1");
}

// May be called more than once: a test can close the entry itself, and the destructor's call then
// finds an empty history.
void StudyScreenTest::closeEntry() {
  std::vector<std::shared_ptr<ui::Route>> routes = navigator.history();
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator.removeRoute(*it);
  entry = nullptr;
  diro::testing::pump();
}

void StudyScreenTest::signInAs(std::optional<std::string> uid) {
  // Only `current` changes. signedIn.uid keeps the first account's id, so a test can still look
  // into that account's storage after the switch.
  current = std::move(uid);
  platform::runUntilComplete(signedIn.controller->restore());
  diro::testing::pump();
}

Gtk::Widget& StudyScreenTest::waitFor(const std::string& key) {
  EXPECT_TRUE(diro::testing::pumpUntil([&] { return diro::testing::maybeFind(window, key) != nullptr; }, key));
  return diro::testing::find(window, key);
}

std::string StudyScreenTest::snackBarText() {
  Gtk::Widget* bar = window.host().currentSnackBar();
  return bar ? textOf(*bar) : "";
}

Gtk::Widget* StudyScreenTest::sheet() { return diro::testing::maybeFind(window, "study-sheet"); }

void StudyScreenTest::showLeviticus3() {
  choose(window, "reader-book-list", "Leviticus");
  // The wait makes sure the chapter list belongs to Leviticus before "3" is chosen; Genesis, shown
  // at the start, has two chapters and no such entry.
  waitFor("verse-3:1:1");
  choose(window, "reader-chapter-list", "3");
  waitFor("verse-3:3:1");
}

Gtk::Label& StudyScreenTest::verseText(const std::string& key) {
  Gtk::Widget& card = diro::testing::findRow(window, "verse-" + key);
  auto& box = diro::testing::find<Gtk::EventBox>(card, "verse-text-" + key);
  return *dynamic_cast<Gtk::Label*>(box.get_child());
}

void StudyScreenTest::studyVerseLabel(const std::string& key) {
  Gtk::Widget& card = diro::testing::findRow(window, "verse-" + key);
  diro::testing::press(card, "study-" + key);
  waitFor("study-sheet");
}

}  // namespace diro::study::pages::testing
