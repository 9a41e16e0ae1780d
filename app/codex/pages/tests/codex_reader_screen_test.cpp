// The Codex reader as its user meets it, against the loopback public library and a shelf store
// of the test's own: paged reading across chapters and text sizes, the chapter dialog, reflow
// only with a palette and never for artifacts, the artifact's own model, continuous reading in
// a presentation that opens at the chosen chapter, and the bookshelf menu following the account.

#include "codex_pages_fixture.h"

#include <diro/codex/pages/codex_bookshelf_page.h>
#include <diro/codex/pages/codex_reader_screen.h>
#include <diro/page_services/text_size.h>
#include <diro/testing/file_size_limit.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/ui/list_view.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/modelbutton.h>
#include <gtkmm/togglebutton.h>

namespace diro::codex {
namespace {

namespace screen = diro::testing;
using platform::Json;

// Paragraphs enough for several pages of a phone's paper.
std::vector<std::string> longChapter(const std::string& word, int paragraphs = 3) {
  // Each word carries its paragraph and place, as in "road 0.0 road 0.1 ", so a test can tell from
  // the text where a page begins. Three paragraphs give 72 numbered words.
  std::vector<std::string> texts;
  for (int i = 0; i < paragraphs; ++i) {
    std::string text;
    for (int w = 0; w < 24; ++w) text += word + " " + std::to_string(i) + "." + std::to_string(w) + " ";
    texts.push_back(text);
  }
  return texts;
}

// Opens readers on the shared fixture's navigator and drives them by widget key. The helpers that
// contain ASSERT end only themselves on a failure, so the calling test goes on after them.
class CodexReaderTest : public CodexPagesTest {
 protected:
  void SetUp() override {
    CodexPagesTest::SetUp();
    // The attachment is a field so that the scope lasts for the whole test. It is declared after
    // the controller and so is destroyed before it.
    textSizeScope = page_services::DiroTextSizeScope::attach(navigator, textSize);
  }
  // A work of the searchable corpus with `chapters`.
  DiroCodexEntry addWork(const std::string& id,
                         const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters) {
    // The library gets the record and the book, while the returned entry is built separately from
    // the same id and title. The id must agree in all three for the reader to find its book.
    library.addCodexWork({{"id", id}, {"title", "Work " + id}}, book(id, chapters));
    return work(id, "Work " + id);
  }
  // Returns as soon as the screen is in the window, without waiting for the book or the shelf. A
  // test waits for the one it needs.
  DiroCodexReaderScreen& open(const DiroCodexEntry& entry) {
    show(std::make_unique<DiroCodexReaderScreen>(client, entry, owner(), account.controller, pageDependencies()));
    reader = &screen::find<DiroCodexReaderScreen>(window.window(), "codex-reader-screen");
    return *reader;
  }
  // Paged: the chapter's pages are cut for the paper.
  void waitForPages() {
    // Both conditions are needed: a page count alone does not show that the counter label has its
    // text yet.
    ASSERT_TRUE(screen::pumpUntil([&] { return reader->pageCount() > 0 && !screen::textOf(counter()).empty(); },
                                  "the pages"));
  }
  Gtk::Label& counter() { return screen::find<Gtk::Label>(window.window(), "reader-page-counter"); }
  std::string chapterTitle() {
    return screen::find<Gtk::Label>(window.window(), "codex-reader-chapter-title").get_text();
  }
  Gtk::Button& button(const std::string& key) { return screen::find<Gtk::Button>(window.window(), key); }
  // Chapters are numbered from 1 here, while the reader's chapter() counts from 0. The wait for
  // the dialog to go keeps the next lookup or press from meeting it.
  void chooseChapter(int number) {
    screen::press(window.window(), "codex-reader-chapters");
    Gtk::Widget& row = screen::findRow(window.window(), "codex-chapter-" + std::to_string(number));
    screen::press(dynamic_cast<Gtk::Button&>(row));
    ASSERT_TRUE(screen::pumpUntil([&] { return !screen::maybeFind(window.window(), "codex-reader-chapters-dialog"); },
                                  "the dialog closed"));
  }
  // The bookshelf menu's favourite item, the menu opened.
  Gtk::ModelButton& favoriteItem() {
    // The menu button is a toggle, so it is pressed only when the item is not there yet; a press
    // on an open menu would close it.
    if (!screen::maybeFind(window.window(), "codex-reader-favorite")) screen::press(window.window(), "codex-reader-bookshelf");
    return dynamic_cast<Gtk::ModelButton&>(waitFor("codex-reader-favorite"));
  }
  std::string bookmarkIcon() {
    auto& menu = screen::find<Gtk::MenuButton>(window.window(), "codex-reader-bookshelf");
    return dynamic_cast<Gtk::Image*>(menu.get_child())->property_icon_name().get_value();
  }
  // Waits until the item can no longer be found, because favoriteItem() takes a findable item to
  // mean that the menu is open.
  void closeMenu() {
    screen::pressKey(window.window(), GDK_KEY_Escape);
    ASSERT_TRUE(screen::pumpUntil([&] { return !screen::maybeFind(window.window(), "codex-reader-favorite"); }, "the menu closed"));
  }

  page_services::DiroTextSizeController textSize{1.0, temporary / "text-size"};
  ui::ScopeAttachment textSizeScope;
  // Points at the screen opened last, which its route owns. After a pop it must not be used until
  // open() sets it again.
  DiroCodexReaderScreen* reader = nullptr;
};

TEST_F(CodexReaderTest, PagesTurnAcrossChaptersToTheirFirstPageAndFollowTheTextSize) {
  // The first chapter has no paragraphs at all, and the other two have three long ones each.
  const DiroCodexEntry entry = addWork("w1", {{"Prologue", {}}, {"The Road", longChapter("road")}, {"The Gate", longChapter("gate")}});
  open(entry);
  waitForPages();
  // A chapter without text is one empty page.
  EXPECT_EQ(chapterTitle(), "Prologue");
  EXPECT_EQ(counter().get_text(), "Page 1 of 1");
  EXPECT_FALSE(button("reader-page-previous").get_sensitive());
  EXPECT_EQ(screen::maybeFind(window.window(), "codex-reader-source-lines"), nullptr) << "no palette, no reflow";
  EXPECT_EQ(screen::maybeFind(window.window(), "codex-reader-model"), nullptr) << "a work without a model";
  screen::press(button("reader-page-next"));
  EXPECT_EQ(chapterTitle(), "The Road");
  waitForPages();
  const std::size_t roadPages = reader->pageCount();
  // Three pages at least make page 2 different from the last page, which the text size steps below
  // depend on.
  ASSERT_GE(roadPages, 3u);
  ASSERT_LE(roadPages, 5u) << "a chapter short enough to page through";
  EXPECT_EQ(counter().get_text(), "Page 1 of " + std::to_string(roadPages));
  // rfind with position 0 looks at the start alone, so this is a test for a prefix.
  EXPECT_EQ(screen::textOf(screen::find(window.window(), "codex-reader-paper")).rfind("road 0.0 road 0.1 ", 0), 0u)
      << "the chapter's first words on its first page";

  // From the first page of chapter 3, Previous opens chapter 2 at its first page.
  chooseChapter(3);
  EXPECT_EQ(chapterTitle(), "The Gate");
  waitForPages();
  // page() counts from 0 while the counter shows numbers from 1, so 0 here is "Page 1".
  EXPECT_EQ(reader->page(), 0u);
  screen::press(button("reader-page-previous"));
  waitForPages();
  EXPECT_EQ(chapterTitle(), "The Road");
  EXPECT_EQ(counter().get_text(), "Page 1 of " + std::to_string(roadPages));

  // A larger text size: more pages, and page 2 is still page 2.
  screen::press(button("reader-page-next"));
  EXPECT_EQ(reader->page(), 1u);
  textSize.setValue(1.5);
  // The pages are cut again some time after the value is set, so the count is polled. With 4 pages
  // before, a count of 5 or more shows that the new size has been used.
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->pageCount() > roadPages; }, "the pages cut again"));
  EXPECT_EQ(reader->page(), 1u);
  EXPECT_EQ(counter().get_text(), "Page 2 of " + std::to_string(reader->pageCount()));
  // The last page at the larger size is past the end at the smaller one: the last page it is.
  while (reader->page() < roadPages) screen::press(button("reader-page-next"));
  // With 4 pages at the normal size, the loop above stops at index 4, the fifth page, which exists
  // only at the larger size. Cut back to 4 pages, the reader must move to index 3 and show "Page 4
  // of 4".
  textSize.setValue(1.0);
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->pageCount() == roadPages; }, "the pages cut again"));
  EXPECT_EQ(reader->page(), roadPages - 1);
  EXPECT_EQ(counter().get_text(), "Page " + std::to_string(roadPages) + " of " + std::to_string(roadPages));
  // On the last page of the last chapter there is no Next.
  chooseChapter(3);
  // Without this wait the page count could still be 0, and the loop below would end before turning
  // a page.
  waitForPages();
  while (reader->page() + 1 < reader->pageCount()) screen::press(button("reader-page-next"));
  EXPECT_FALSE(button("reader-page-next").get_sensitive());
}

TEST_F(CodexReaderTest, AFailedReadOffersRetryAndABookWithoutChaptersSaysSo) {
  const DiroCodexEntry entry = addWork("w1", {{"One", {"Words."}}});
  // The scripted error answers one read, so the retry below reaches the library and gets the real
  // book.
  backend.scriptNext("codexRead", diro::testing::FakeFirebaseBackend::callableError("INTERNAL", "down"));
  open(entry);
  waitFor("codex-reader-book-retry");
  EXPECT_TRUE(screen::showsText(window.window(), DiroCodexReaderScreen::kLoadFailed));
  screen::press(window.window(), "codex-reader-book-retry");
  waitForPages();
  EXPECT_EQ(chapterTitle(), "One");
  // The failed and reloaded reader leaves first, so the lookups by key below meet the second
  // reader's widgets.
  navigator.pop();

  // The book is served without a chapters member. The read itself succeeds, so the reader must
  // show its message for a missing manuscript and not the one for a failed load.
  library.addCodexWork({{"id", "w2"}, {"title", "Empty"}}, {{"id", "w2"}});
  open(work("w2", "Empty"));
  waitFor("codex-reader-empty");
  EXPECT_TRUE(screen::showsText(window.window(), DiroCodexReaderScreen::kNoManuscript));
  EXPECT_EQ(screen::maybeFind(window.window(), "codex-reader-paper"), nullptr);
}

TEST_F(CodexReaderTest, ProseIsReflowedWithAPaletteButNeverInAnArtifactWhichOpensItsOwnModel) {
  // The theme host is declared before its attachment and so outlives it. The attachment covers the
  // navigator, so the artifact readers opened later in this test have the palette too.
  ui::ThemeHost dashboardTheme;
  dashboardTheme.setTheme(screen::presentedTheme(dashboard::DiroDashVisualStyle::royalLinen, false));
  ui::ScopeAttachment themeScope = dashboardTheme.attachTo(navigator);
  // One line break stands inside a paragraph and a blank line stands between two, so reflow has
  // one break to join and one to keep.
  const std::string verse = "The first line\nthe second line\n\nA new paragraph";
  open(addWork("w1", {{"Psalm", {verse}}}));
  waitForPages();
  Gtk::Widget& paper = screen::find(window.window(), "codex-reader-paper");
  // The single line break has become a space and the blank line is still there. The last line
  // break comes from textOf and is not part of the verse.
  EXPECT_EQ(screen::textOf(paper), "The first line the second line\n\nA new paragraph\n");
  auto& sourceLines = screen::find<Gtk::ToggleButton>(window.window(), "codex-reader-source-lines");
  EXPECT_FALSE(sourceLines.get_active());
  EXPECT_EQ(sourceLines.get_tooltip_text(), "Preserve source lines (poetry or original layout)");
  screen::press(sourceLines);
  // The paper is looked up again on each poll, so the check does not depend on the reference taken
  // before the press.
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::textOf(screen::find(window.window(), "codex-reader-paper")) == verse + "\n"; },
                                "the source lines"));
  EXPECT_FALSE(reader->reflow());
  EXPECT_TRUE(sourceLines.get_active());
  // The tooltip names what the next press will do, not the present state, so it changes together
  // with the toggle.
  EXPECT_EQ(sourceLines.get_tooltip_text(), "Reflow prose across the page");
  navigator.pop();

  // An artifact keeps its lines and has no toggle; its rotating model is its own, not the
  // visionary reconstruction.
  library.putJson("/artifacts/works/lamp.json", book("a1", {{"Inscription", {verse}}}));
  // The entry's paths have no leading slash, while the library is given and reports its paths with
  // one.
  const DiroCodexEntry lamp = DiroCodexEntry::fromJson({{"id", "a1"},
                                                         {"title", "Oil Lamp"},
                                                         {"json", "artifacts/works/lamp.json"},
                                                         {"model", "artifacts/models/lamp.glb"},
                                                         {"visionaryModel", "artifacts/models/lamp-visionary.glb"}},
                                                        kArtifactsCollection);
  open(lamp);
  waitForPages();
  // The palette is still attached here, so the lines are kept because the work is an artifact and
  // not for want of a palette.
  EXPECT_EQ(screen::textOf(screen::find(window.window(), "codex-reader-paper")), verse + "\n");
  EXPECT_EQ(screen::maybeFind(window.window(), "codex-reader-source-lines"), nullptr);
  screen::press(window.window(), "codex-reader-model");
  auto* model = dynamic_cast<DiroCodexModelScreen*>(&waitFor("artifact-model-screen"));
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(screen::showsText(window.window(), "Oil Lamp"));
  // Its model is not on the fake library: the resolve ends (before the test's cache goes).
  ASSERT_TRUE(screen::pumpUntil([&] { return model->status() == DiroCodexModelScreen::kPrepareFailed; }, "the resolve"));
  // The last file asked for is the artifact's own model. A reader that chose the other one would
  // have asked for lamp-visionary.glb. The wait above makes sure that the request has been made.
  EXPECT_EQ(library.fileRequests().back().path, "/artifacts/models/lamp.glb");
  // The first pop closes the model screen and the second closes the reader below it.
  navigator.pop();
  navigator.pop();

  // A reconstruction alone gives the reader no rotating model.
  library.putJson("/artifacts/works/coin.json", book("a2", {{"Obverse", {"A king."}}}));
  open(DiroCodexEntry::fromJson({{"id", "a2"},
                                 {"title", "Coin"},
                                 {"json", "artifacts/works/coin.json"},
                                 {"visionaryModel", "artifacts/models/coin.glb"}},
                                kArtifactsCollection));
  waitForPages();
  EXPECT_EQ(screen::maybeFind(window.window(), "codex-reader-model"), nullptr);
}

TEST_F(CodexReaderTest, TheInformationNamesTheAuthorsAboveTheDescription) {
  // The record given to the library has neither authors nor description, so what the dialog shows
  // of them comes from the entry that the reader was opened with.
  library.addCodexWork({{"id", "w1"}, {"title", "Grace Abounding to the Chief of Sinners"}}, book("w1", {{"One", {"Words."}}}));
  open(work("w1", "Grace Abounding to the Chief of Sinners", kCodexCollection, {"John Bunyan", "An Editor"},
            "A spiritual autobiography."));
  screen::press(window.window(), "codex-reader-information");
  waitFor("codex-reader-information-dialog");
  EXPECT_TRUE(screen::showsText(window.window(), "Grace Abounding to the Chief of Sinners"));
  // The names are joined with a comma, and a blank line parts them from the description within one
  // text.
  EXPECT_TRUE(screen::showsText(window.window(), "John Bunyan, An Editor\n\nA spiritual autobiography."));
  screen::press(window.window(), "codex-reader-information-close");
  EXPECT_TRUE(screen::pumpUntil([&] { return !screen::maybeFind(window.window(), "codex-reader-information-dialog"); },
                                "the dialog closed"));
}

// Where the row with `key` stands in the continuous list (its top, from the list's top), or
// none when it is not built.
std::optional<int> topInList(Gtk::Widget& window, const std::string& key) {
  Gtk::Widget* row = screen::maybeFind(window, key, ui::Reach::all);
  // Reach::all also finds rows that are not showing, and the position of an unmapped row means
  // nothing.
  if (!row || !row->get_mapped()) return std::nullopt;
  int x = 0, y = 0;
  if (!row->translate_coordinates(screen::find(window, "codex-reader-continuous"), 0, 0, x, y)) return std::nullopt;
  // A negative value means that the row's top has been scrolled above the top of the list.
  return y;
}

TEST_F(CodexReaderTest, InAPresentationTheWholeBookScrollsFromTheChosenChapter) {
  // The presentation is in place before the reader opens, which makes it continuous and leaves out
  // the page counter.
  screen::Presented presented(navigator, screen::allPresentations().front());
  std::vector<std::string> gate = longChapter("gate", 6);
  // This paragraph opens the second chapter, so its line break shows beside the heading whether
  // reflow is on.
  gate.insert(gate.begin(), "Gate line one\ngate line two");
  open(addWork("w1", {{"The Road", longChapter("road", 6)}, {"The Gate", gate}, {"The City", longChapter("city", 6)}}));
  waitFor("codex-reader-continuous");
  EXPECT_TRUE(reader->continuous());
  EXPECT_EQ(screen::maybeFind(window.window(), "reader-page-counter"), nullptr) << "no page bar";
  ASSERT_TRUE(screen::pumpUntil([&] { return topInList(window.window(), "codex-reader-chapter-anchor") == 0; }, "the first heading"));

  // The chosen chapter's heading opens at the top, the chapter before it just above.
  chooseChapter(2);
  ASSERT_TRUE(screen::pumpUntil([&] { return topInList(window.window(), "codex-reader-chapter-anchor") == 0; }, "the chapter's heading"));
  EXPECT_EQ(chapterTitle(), "The Gate");
  EXPECT_TRUE(screen::showsText(window.window(), "Gate line one gate line two"));
  EXPECT_FALSE(screen::showsText(window.window(), "The Road")) << "the current chapter's heading draws no title";

  // Reflow switched off: a fresh list, at the chapter's heading again.
  Gtk::Widget& list = screen::find(window.window(), "codex-reader-continuous");
  screen::scroll(list, 3);
  screen::pumpFrame(list);
  // The heading must have left the top first, or the wait for 0 below would pass without a fresh
  // list. A heading that is no longer built counts as -1 and so as scrolled away.
  ASSERT_LT(topInList(window.window(), "codex-reader-chapter-anchor").value_or(-1), 0);
  screen::press(window.window(), "codex-reader-source-lines");
  ASSERT_TRUE(screen::pumpUntil([&] { return topInList(window.window(), "codex-reader-chapter-anchor") == 0; }, "a fresh position"));
  EXPECT_FALSE(reader->reflow());
  EXPECT_TRUE(screen::showsText(window.window(), "Gate line one\ngate line two"));

  // Scrolling up into the chapter before shows its heading and leaves the header's chapter.
  Gtk::Widget& fresh = screen::find(window.window(), "codex-reader-continuous");
  // Each poll scrolls up a little further and then looks. A heading not yet built counts as -1, so
  // the scrolling goes on until the heading's top is inside the list.
  ASSERT_TRUE(screen::pumpUntil([&] {
    screen::scroll(fresh, -3);
    return topInList(window.window(), "codex-reader-heading-1").value_or(-1) >= 0;
  }, "the first chapter's heading"));
  EXPECT_TRUE(screen::showsText(window.window(), "The Road"));
  // Index 1 is the second chapter, "The Gate", while the heading keys count from 1, so heading 1
  // belongs to "The Road".
  EXPECT_EQ(reader->chapter(), 1u);
  EXPECT_EQ(chapterTitle(), "The Gate");

  // A new text size draws the items again where the reader is, in the same list.
  const int headingTop = topInList(window.window(), "codex-reader-heading-1").value_or(-1);
  textSize.setValue(1.25);
  screen::pumpFrame(fresh);
  // The addresses are compared, so a new list with the same key would fail here. The equal heading
  // position below shows that the scroll was kept as well.
  EXPECT_EQ(&screen::find(window.window(), "codex-reader-continuous"), &fresh);
  EXPECT_EQ(topInList(window.window(), "codex-reader-heading-1"), headingTop);
}

TEST_F(CodexReaderTest, SigningOutShowsTheSignedOutShelfOnceItIsOpen) {
  const DiroCodexEntry entry = addWork("w1", {{"One", {"Words."}}});
  // The empty uid is the signed-out owner. The work is on that shelf and not on the account's, so
  // the icon and the item's text tell which of the two the reader shows.
  putOnShelf("", entry);
  open(entry);
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->shelfOpen(); }, "the account's shelf"));
  EXPECT_FALSE(reader->onShelf());
  EXPECT_EQ(bookmarkIcon(), "bookmark-new-symbolic");
  EXPECT_EQ(favoriteItem().property_text().get_value(), "Add to bookshelf");
  EXPECT_TRUE(favoriteItem().get_sensitive());
  closeMenu();

  // The gate must be in the queue before the owner changes, so that the opening of the signed-out
  // shelf waits behind it. The optional lets the test release it midway.
  std::optional<ShelfGate> gate(std::in_place, "");
  signInAs("");
  // The previous account's shelf is given up at once, not when the next one arrives.
  EXPECT_FALSE(reader->shelfOpen());
  EXPECT_FALSE(favoriteItem().get_sensitive()) << "until the signed-out shelf is open";
  closeMenu();
  gate.reset();
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->shelfOpen(); }, "the signed-out shelf"));
  EXPECT_TRUE(reader->onShelf());
  EXPECT_EQ(bookmarkIcon(), "user-bookmarks-symbolic");
  EXPECT_EQ(favoriteItem().property_text().get_value(), "Remove from bookshelf");
}

TEST_F(CodexReaderTest, AShelfOpenedForAnotherOwnerIsNeverShownAndADamagedOneOffersNoFavourite) {
  const DiroCodexEntry entry = addWork("w1", {{"One", {"Words."}}});
  putOnShelf(account.uid, entry);
  // The text is valid JSON, but books is a number where a list belongs, so opening this shelf
  // fails.
  preferences.setString(DiroCodexBookshelf::keyFor(""), "{\"schema\": 1, \"books\": 3}");
  // Holds the opening of the account's shelf, so that the owner can change while the reader is
  // still waiting for it.
  std::optional<ShelfGate> gate(std::in_place, account.uid);
  open(entry);
  waitForPages();
  // The owner changes before the account's shelf is open, and before anyone is told.
  current = "";
  gate.reset();
  // Nothing happens that could be waited for, so a fixed number of rounds gives a late result time
  // to arrive.
  for (int i = 0; i < 20; ++i) screen::pump();
  EXPECT_FALSE(reader->shelfOpen()) << "the shelf opened for the previous owner";
  // Told now: the signed-out shelf cannot be read, so there is nothing to add to.
  signInAs("");
  for (int i = 0; i < 20; ++i) screen::pump();
  EXPECT_FALSE(reader->shelfOpen());
  EXPECT_FALSE(favoriteItem().get_sensitive());
  // Only the favourite depends on an open shelf; the way to the bookshelf page stays usable.
  EXPECT_TRUE(screen::find<Gtk::ModelButton>(window.window(), "codex-reader-open-bookshelf").get_sensitive());
}

TEST_F(CodexReaderTest, ASaveOfThePreviousAccountLeavesTheNewShelfsSaveRunning) {
  const DiroCodexEntry entry = addWork("w1", {{"One", {"Words."}}});
  open(entry);
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->shelfOpen(); }, "the shelf"));
  // The gate comes after the shelf is open, so it holds the save and not the opening.
  std::optional<ShelfGate> first(std::in_place, account.uid);
  screen::press(favoriteItem());
  EXPECT_TRUE(reader->saving());
  signInAs("reader-2");
  // The other account has a queue of its own, so its shelf opens while the first save is still
  // held.
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->shelfOpen(); }, "the other account's shelf"));
  EXPECT_FALSE(reader->saving()) << "a new shelf, nothing being saved to it";
  ShelfGate second("reader-2");
  screen::press(favoriteItem());
  EXPECT_TRUE(reader->saving());
  first.reset();
  // shelved() opens the shelf through the same queue and so runs behind the released save.
  ASSERT_TRUE(screen::pumpUntil([&] { return shelved(account.uid) == std::vector<std::string>{"codex/w1"}; }, "the first save"));
  for (int i = 0; i < 20; ++i) screen::pump();
  // The end of the first save must not clear the mark of the second one, or the item could be
  // pressed again while that save is running.
  EXPECT_TRUE(reader->saving()) << "the other account's save still runs";
  EXPECT_FALSE(favoriteItem().get_sensitive());
  closeMenu();
  second.release();
  ASSERT_TRUE(screen::pumpUntil([&] { return !reader->saving() && reader->onShelf(); }, "the second save"));
  EXPECT_EQ(shelved("reader-2"), std::vector<std::string>{"codex/w1"});
}

TEST_F(CodexReaderTest, TwoQuickPressesSaveOnceAndAFailedSaveSaysSo) {
  const DiroCodexEntry entry = addWork("w1", {{"One", {"Words."}}});
  open(entry);
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->shelfOpen(); }, "the shelf"));
  {
    // The first save waits in the shelf's queue while the second press comes.
    ShelfGate gate(account.uid);
    screen::press(favoriteItem());
    EXPECT_TRUE(reader->saving());
    Gtk::ModelButton& again = favoriteItem();
    EXPECT_FALSE(again.get_sensitive());
    // The click goes to the item's place on the screen, as a user's would, and not straight to the
    // widget, so the disabled item has to refuse it.
    screen::clickAt(window.window(), screen::pointOnScreen(again));
    closeMenu();
  }
  // The gate was released at the end of the block above, so the held save can finish now.
  ASSERT_TRUE(screen::pumpUntil([&] { return !reader->saving(); }, "the save"));
  EXPECT_EQ(snackBarText(), "Added to bookshelf.\n");
  // The work is there once. A second press taken as a removal would have left the shelf empty.
  EXPECT_EQ(shelved(account.uid), std::vector<std::string>{"codex/w1"});
  EXPECT_TRUE(reader->onShelf());
  EXPECT_EQ(bookmarkIcon(), "user-bookmarks-symbolic");

  // The store refuses the next write: the shelf stays as it was.
  window.host().clearSnackBars();
  {
    // The limit lasts for this block alone, so the removal further down can be written again.
    diro::testing::FileSizeLimit full(16);
    screen::press(favoriteItem());
    ASSERT_TRUE(screen::pumpUntil([&] { return !reader->saving(); }, "the failed save"));
  }
  EXPECT_EQ(snackBarText(), std::string(DiroCodexReaderScreen::kSaveFailed) + "\n");
  // This press asked for a removal. Since the write failed, both the reader and the stored shelf
  // must still have the work.
  EXPECT_TRUE(reader->onShelf());
  EXPECT_EQ(shelved(account.uid), std::vector<std::string>{"codex/w1"});
  EXPECT_TRUE(favoriteItem().get_sensitive());
  // The failure message is cleared so that the text read below can only come from the removal.
  window.host().clearSnackBars();
  screen::press(favoriteItem());
  ASSERT_TRUE(screen::pumpUntil([&] { return !reader->onShelf() && !reader->saving(); }, "the removal"));
  EXPECT_EQ(snackBarText(), "Removed from bookshelf.\n");
  EXPECT_TRUE(shelved(account.uid).empty());
}

TEST_F(CodexReaderTest, TheShelfOpenedFromTheReaderIsReadAgainWhenItCloses) {
  const DiroCodexEntry entry = addWork("w1", {{"One", {"Words."}}});
  putOnShelf(account.uid, entry);
  open(entry);
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->onShelf(); }, "the shelf"));
  (void)favoriteItem();  // the menu open
  screen::press(window.window(), "codex-reader-open-bookshelf");
  auto& page = dynamic_cast<CodexBookshelfPage&>(waitFor("codex-bookshelf-page"));
  ASSERT_TRUE(screen::pumpUntil([&] { return page.shown().size() == 1; }, "the shelf page"));
  // The remove button is searched for inside the row, as its key does not name the work.
  screen::press(screen::findRow(window.window(), "codex-shelf-codex-w1"), "codex-shelf-remove");
  ASSERT_TRUE(screen::pumpUntil([&] { return page.shown().empty(); }, "the removal"));
  // The page changed the stored shelf through a shelf of its own, and the reader does not notice
  // while the page lies above it.
  EXPECT_TRUE(reader->onShelf()) << "the reader's shelf is the one it opened";
  navigator.pop();
  // shelfOpen() is asked as well, so the answer comes from a shelf that is open and not from the
  // time before it is read again.
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->shelfOpen() && !reader->onShelf(); }, "the shelf read again"));
}

TEST_F(CodexReaderTest, TheReaderReadsWithAndWithoutAPresentation) {
  const DiroCodexEntry entry = addWork("w1", {{"Of Grace Abounding to the Chief of Sinners", longChapter("grace", 3)},
                                              {"The Second Part", longChapter("part", 3)}});
  open(entry);
  waitForPages();
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->shelfOpen(); }, "the shelf"));
  screen::saveScreenshot(window.window(), "codex-reader-own-look-360x720");
  (void)favoriteItem();
  // The menu is open in this picture, and closeMenu() then leaves the reader as it was.
  screen::saveScreenshot(window.window(), "codex-reader-menu-own-look-360x720");
  closeMenu();

  for (const screen::PresentationCase& look : screen::allPresentations()) {
    SCOPED_TRACE(look.name);
    for (const auto& [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
      // Each size has a window and navigator of its own. The navigator is declared after the
      // window and the presentation after both, so they go in the reverse order.
      screen::TestWindow shown(width, height);
      ui::Navigator pages;
      screen::Presented presented(pages, look);
      (void)pages.push(std::make_shared<ui::PageRoute>(
          std::make_unique<DiroCodexReaderScreen>(client, entry, owner(), account.controller, pageDependencies())));
      shown.show(pages);
      // The anchor belongs to the continuous list, so its presence shows that the book has loaded.
      // The reader field still points at the screen in the fixture's window and cannot be asked
      // here.
      ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(shown.window(), "codex-reader-chapter-anchor") != nullptr; },
                                    "the book"));
      screen::pumpFrame(shown.window());
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      screen::saveScreenshot(shown.window(), look.screenshotName("codex-reader-" + size));
      // favoriteItem() searches the fixture's window, so the menu of this window is opened by
      // hand.
      screen::press(shown.window(), "codex-reader-bookshelf");
      ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(shown.window(), "codex-reader-favorite") != nullptr; }, "the menu"));
      screen::saveScreenshot(shown.window(), look.screenshotName("codex-reader-menu-" + size));
    }
  }
}

}  // namespace
}  // namespace diro::codex
