// The Codex catalogue against the loopback public library, driven by real taps and typing: the
// page bar of the library's search, the previous query kept by the page buttons, a blank field
// searching the default word, the restored catalogue filtered by words, the visionary
// collection showing only models, a newer load winning, a failed load with Retry, works opening
// in the reader, the bookshelf, the awake chips, loading more in a presentation and the tablet.

#include "codex_pages_fixture.h"

#include <diro/codex/codex_settings.h>
#include <diro/codex/pages/codex_bookshelf_page.h>
#include <diro/codex/pages/codex_reader_screen.h>
#include <diro/codex/pages/codex_screen.h>
#include <diro/page_services/appearance.h>
#include <diro/testing/presentations.h>
#include <diro/ui/text_field.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_watch.h>

#include <gtkmm/image.h>

namespace diro::codex {
namespace {

namespace screen = diro::testing;
using diro::testing::FakeFirebaseBackend;
using platform::Json;

class CodexScreenTest : public CodexPagesTest {
 protected:
  void addWorks(int count, const std::string& word) {
    for (int i = 0; i < count; ++i) {
      const std::string id = word + std::to_string(i);
      library.addCodexWork({{"id", id}, {"title", "On " + word + " " + std::to_string(i)}}, {{"id", id}});
    }
  }
  // The queries and offsets of the library's searches so far.
  std::vector<std::string> searches() const {
    std::vector<std::string> seen;
    for (const auto& call : backend.calls("codexSearch")) {
      seen.push_back(call.data.value("query", "") + "@" + std::to_string(call.data.value("offset", 0)));
    }
    return seen;
  }
  std::unique_ptr<DiroCodexScreen> catalogue() {
    return std::make_unique<DiroCodexScreen>(owner(), account.controller,
                                             DiroCodexScreenDependencies{.library = client,
                                                                         .models = {&models, &clock},
                                                                         .bookshelf = {&preferences}});
  }
  void show() {
    CodexPagesTest::show(catalogue());
    codex = &screen::find<DiroCodexScreen>(window.window(), "codex-screen");
    settle();
  }
  void settle() { ASSERT_TRUE(screen::pumpUntil([&] { return !codex->loading(); }, "the catalogue loaded")); }
  Gtk::Button& button(const std::string& key) { return screen::find<Gtk::Button>(window.window(), key); }

  DiroCodexScreen* codex = nullptr;
};

TEST_F(CodexScreenTest, ThePageBarShowsFivePagesWithinTheMatchesAndKeepsThePreviousQuery) {
  const std::string word = DiroCodexSettings::defaultQuery();
  addWorks(45, word);
  show();
  // A blank field searched the default word; the field stays blank.
  EXPECT_EQ(searches(), std::vector<std::string>{word + "@0"});
  EXPECT_EQ(screen::find<ui::TextField>(window.window(), "codex-search").controller().text(), "");
  EXPECT_NE(screen::maybeFind(window.window(), "catalog-page-3"), nullptr);
  EXPECT_EQ(screen::maybeFind(window.window(), "catalog-page-4"), nullptr);
  EXPECT_FALSE(button("catalog-next").get_sensitive());
  EXPECT_FALSE(button("catalog-page-1").get_sensitive());  // the current page

  // Editing the field and then choosing a page keeps the search that made the results.
  screen::typeInto(screen::find(window.window(), "codex-search"), "psalms");
  screen::press(button("catalog-page-2"));
  settle();
  EXPECT_EQ(searches().back(), word + "@20");
  EXPECT_EQ(codex->shown().size(), 20u);
}

// A page chosen on the bar builds the bar again from inside its own press: the old bar, the
// pressed page with it, is freed once the press has returned, not kept outside the window.
TEST_F(CodexScreenTest, ThePageBarBuiltAgainByItsOwnPressFreesTheOldOne) {
  addWorks(45, DiroCodexSettings::defaultQuery());
  show();
  ui::WidgetWatch pressed(button("catalog-page-2"));
  ui::WidgetWatch previous(button("catalog-previous"));
  screen::press(button("catalog-page-2"));
  settle();
  ASSERT_TRUE(screen::pumpUntil([&] { return !pressed.get() && !previous.get(); }, "the old bar freed"));
  EXPECT_FALSE(button("catalog-page-2").get_sensitive());  // the new bar's current page
}

TEST_F(CodexScreenTest, ManyMatchesPageOnInFivesAndBack) {
  const std::string word = DiroCodexSettings::defaultQuery();
  addWorks(205, word);
  show();
  screen::press(button("catalog-next"));  // to page 6
  settle();
  screen::press(button("catalog-page-7"));
  settle();
  for (int page = 6; page <= 10; ++page) EXPECT_NE(screen::maybeFind(window.window(), "catalog-page-" + std::to_string(page)), nullptr) << page;
  EXPECT_TRUE(button("catalog-next").get_sensitive());  // 200 < 205
  screen::press(button("catalog-previous"));
  settle();
  EXPECT_EQ(searches().back(), word + "@0");
  EXPECT_FALSE(button("catalog-page-1").get_sensitive());
}

TEST_F(CodexScreenTest, CataloguesFilterByEveryWordAndTheVisionaryCollectionShowsOnlyModels) {
  addWorks(1, DiroCodexSettings::defaultQuery());
  library.putJson("/restored/catalog.json",
                  {{"books", Json::array({{{"id", "r1"}, {"title", "The Holy Land"}, {"description", "Maps"}},
                                          {{"id", "r2"}, {"title", "Holy Days"}}})}});
  library.putJson("/artifacts/catalog.json",
                  {{"artifacts", Json::array({{{"id", "a1"}, {"title", "Lamp"}, {"model", "artifacts/models/lamp.glb"}},
                                              {{"id", "a2"}, {"title", "Coin"}}})}});
  show();
  screen::press(button("codex-collection-1"));
  settle();
  EXPECT_EQ(codex->shown().size(), 2u);
  screen::typeInto(screen::find(window.window(), "codex-search"), "  HOLY    land \n");
  ASSERT_TRUE(screen::pumpUntil([&] { return codex->shown().size() == 1; }, "the filter"));
  EXPECT_EQ(codex->shown()[0].id(), "r1");

  EXPECT_TRUE(screen::showsText(window.window(), "Title, author, or subject"));
  screen::press(button("codex-collection-2"));
  settle();
  EXPECT_EQ(screen::find<ui::TextField>(window.window(), "codex-search").controller().text(), "");
  EXPECT_TRUE(screen::showsText(window.window(), "Artifact"));
  EXPECT_EQ(codex->shown().size(), 2u);
  const std::size_t fetches = library.fileRequests().size();
  screen::press(button("codex-collection-3"));
  settle();
  EXPECT_EQ(library.fileRequests().size(), fetches + 1);  // fetched again
  ASSERT_EQ(codex->shown().size(), 1u);
  EXPECT_EQ(codex->shown()[0].id(), "a1");
  // The collection's information, closed again.
  screen::press(button("codex-information"));
  EXPECT_TRUE(screen::showsText(window.window(), codexCollection(3).info));
  screen::press(window.window(), "codex-information-close");
  ASSERT_TRUE(screen::pumpUntil([&] { return !screen::showsText(window.window(), codexCollection(3).info); },
                                "the dialog closed"));

  // The current chip reloads nothing.
  screen::press(button("codex-collection-3"));
  screen::pump();
  EXPECT_EQ(library.fileRequests().size(), fetches + 1);

  // A reconstruction opens in the 3D model screen with its model and its title.
  screen::press(window.window(), "codex-entry-0-a1");
  auto* model = dynamic_cast<DiroCodexModelScreen*>(
      screen::maybeFind(window.window(), "artifact-model-screen"));
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(screen::showsText(window.window(), "Lamp"));
  // Its model is not on the fake library: the resolve ends (before the test's cache goes).
  ASSERT_TRUE(screen::pumpUntil([&] { return model->status() == DiroCodexModelScreen::kPrepareFailed; }, "the resolve"));
  EXPECT_EQ(library.fileRequests().back().path, "/artifacts/models/lamp.glb");
  EXPECT_EQ(navigator.history().size(), 2u);
}

TEST_F(CodexScreenTest, WorksOpenInTheReaderAndTheBarReachesTheBookshelf) {
  library.addCodexWork({{"id", "w1"}, {"title", "Grace Abounding"}}, book("w1", {{"The Beginning", {"Words."}}}));
  library.putJson("/restored/catalog.json",
                  {{"books", Json::array({{{"id", "r1"}, {"title", "The Holy Land"}, {"storagePath", "restored/books/r1.json"}}})}});
  library.putJson("/restored/books/r1.json", book("r1", {{"Jerusalem", {"A city set on a hill."}}}));
  show();
  // A work of the search opens in the reader, which keeps it on this account's shelf.
  screen::press(window.window(), "codex-entry-0-w1");
  auto* reader = dynamic_cast<DiroCodexReaderScreen*>(&waitFor("codex-reader-screen"));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->entry().id(), "w1");
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->shelfOpen() && screen::showsText(window.window(), "The Beginning"); },
                                "the book and the shelf"));
  screen::press(window.window(), "codex-reader-bookshelf");
  screen::press(dynamic_cast<Gtk::Button&>(waitFor("codex-reader-favorite")));
  ASSERT_TRUE(screen::pumpUntil([&] { return reader->onShelf() && !reader->saving(); }, "the work kept"));
  navigator.pop();

  screen::press(button("codex-bookshelf"));
  auto* shelf = dynamic_cast<CodexBookshelfPage*>(&waitFor("codex-bookshelf-page"));
  ASSERT_NE(shelf, nullptr);
  ASSERT_TRUE(screen::pumpUntil([&] { return shelf->open() && shelf->shown().size() == 1; }, "the shelf"));
  EXPECT_EQ(shelf->shelfOwner(), account.uid);
  EXPECT_EQ(shelf->shown()[0].id(), "w1");
  navigator.pop();

  // A restored work opens in the reader too, read from its stored path.
  screen::press(button("codex-collection-1"));
  settle();
  screen::press(window.window(), "codex-entry-0-r1");
  reader = dynamic_cast<DiroCodexReaderScreen*>(&waitFor("codex-reader-screen"));
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::showsText(window.window(), "Jerusalem"); }, "the restored book"));
  EXPECT_EQ(library.fileRequests().back().path, "/restored/books/r1.json");
}

TEST_F(CodexScreenTest, InTheAwakeAppearanceTheSelectedChipIsAlwaysChecked) {
  library.putJson("/restored/catalog.json", {{"books", Json::array()}});
  auto checked = [&](int chip) {
    return screen::maybeFind(screen::find(window.window(), "codex-collection-" + std::to_string(chip)), "codex-collection-check") !=
           nullptr;
  };
  // Inside a presentation the dashboard's theme shows no check mark of its own.
  screen::Presented presented(navigator, screen::allPresentations().front());
  show();
  EXPECT_FALSE(checked(0));
  navigator.pop();
  page_services::DiroAppearanceController appearance(page_services::DiroAppearance::awake);
  ui::ScopeAttachment appearanceScope = page_services::DiroAppearanceScope::attach(navigator, appearance);
  show();
  EXPECT_TRUE(checked(0));
  EXPECT_TRUE(screen::showsText(window.window(), "Find a work"));
  screen::press(button("codex-collection-1"));
  settle();
  EXPECT_FALSE(checked(0));
  EXPECT_TRUE(checked(1));
}

TEST_F(CodexScreenTest, ThePhoneCatalogueReads) {
  library.addCodexWork({{"id", "w1"}, {"title", "Confessions"}, {"authors", {"Augustine"}},
                        {"description", "A life told as a prayer, in thirteen books."}},
                       {{"id", "w1"}});
  addWorks(24, DiroCodexSettings::defaultQuery());
  show();
  screen::saveScreenshot(window.window(), "codex-catalog-360x720");
}

TEST_F(CodexScreenTest, AFailedLoadOffersRetryAndANewerLoadWins) {
  backend.scriptNext("codexSearch", FakeFirebaseBackend::callableError("INTERNAL", "down"));
  addWorks(3, DiroCodexSettings::defaultQuery());
  show();
  EXPECT_TRUE(screen::showsText(window.window(), DiroCodexScreen::kLoadFailed));
  screen::press(button("codex-catalog-retry"));
  settle();
  EXPECT_EQ(codex->shown().size(), 3u);

  // Two searches at once: the first one's reply comes last and is dropped.
  addWorks(2, "psalms");
  backend.holdNext("codexSearch");
  Gtk::Widget& field = screen::find(window.window(), "codex-search");
  screen::typeInto(field, "psalms\n");
  ASSERT_TRUE(screen::pumpUntil([&] { return backend.heldCount("codexSearch") == 1; }, "the first search held"));
  screen::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
  screen::typeInto(field, DiroCodexSettings::defaultQuery() + "\n");
  settle();
  EXPECT_EQ(codex->shown().size(), 3u);
  EXPECT_EQ(backend.release("codexSearch"), 1u);
  ASSERT_TRUE(screen::pumpUntil([&] { return searches().size() == 4; }, "both searches answered"));
  for (int i = 0; i < 20; ++i) screen::pump();
  EXPECT_EQ(codex->shown().size(), 3u);
  EXPECT_FALSE(codex->loading());
}

TEST_F(CodexScreenTest, InAPresentationScrollingNearTheEndLoadsMoreAndAFailedLoadOffersItsOwnRetry) {
  const std::string word = DiroCodexSettings::defaultQuery();
  addWorks(45, word);
  screen::Presented presented(navigator, screen::allPresentations().front());
  show();
  EXPECT_EQ(codex->shown().size(), 20u);
  EXPECT_EQ(screen::maybeFind(window.window(), "catalog-page-1"), nullptr);  // no page bar here
  Gtk::Widget& list = screen::find(window.window(), "codex-catalog-scroll");
  ASSERT_TRUE(screen::pumpUntil([&] { return list.get_allocated_height() > 100; }, "the results laid out"));
  auto scrollToTheEnd = [&](std::size_t until) {
    return screen::pumpUntil([&] {
      if (codex->shown().size() < until && !codex->loading()) screen::scroll(list, 10);
      return codex->shown().size() >= until && !codex->loading();
    }, "more works");
  };
  ASSERT_TRUE(scrollToTheEnd(40));
  EXPECT_EQ(searches().back(), word + "@20");

  // The next append fails: the works stay, the footer offers its retry, nothing more loads by itself.
  backend.scriptNext("codexSearch", FakeFirebaseBackend::callableError("INTERNAL", "down"));
  ASSERT_TRUE(screen::pumpUntil([&] {
    screen::scroll(list, 10);
    return screen::maybeFind(window.window(), "codex-catalog-retry-more") != nullptr;
  }, "the retry of more"));
  EXPECT_EQ(codex->shown().size(), 40u);
  EXPECT_FALSE(screen::showsText(window.window(), DiroCodexScreen::kLoadFailed));
  const std::size_t asked = searches().size();
  screen::scroll(list, 10);
  screen::pump();
  EXPECT_EQ(searches().size(), asked);
  screen::press(window.window(), "codex-catalog-retry-more");
  ASSERT_TRUE(screen::pumpUntil([&] { return codex->shown().size() == 45u && !codex->loading(); }, "the last works"));
  EXPECT_EQ(searches().back(), word + "@40");
  // No more reported: scrolling on loads nothing.
  screen::scroll(list, 10);
  screen::pump();
  EXPECT_EQ(searches().size(), asked + 1);
}

TEST_F(CodexScreenTest, OnATabletTheWorksAreCardsUnderTheHeadingInEveryPresentation) {
  library.addCodexWork({{"id", "w1"}, {"title", "Grace Abounding"}, {"authors", {"John Bunyan"}},
                        {"description", "A spiritual autobiography, told plainly."}},
                       {{"id", "w1"}});
  // One row of cards: no text stands across the window's bottom edge in the screenshot.
  addWorks(2, DiroCodexSettings::defaultQuery());
  library.putJson("/artifacts/catalog.json",
                  {{"artifacts", Json::array({{{"id", "a1"}, {"title", "Lamp"}, {"model", "artifacts/models/lamp.glb"}},
                                              {{"id", "a2"}, {"title", "Coin"}}})}});
  for (const screen::PresentationCase& look : screen::allPresentations()) {
    SCOPED_TRACE(look.name);
    screen::TestWindow tablet(1440, 900);
    ui::Navigator pages;
    screen::Presented presented(pages, look);
    (void)pages.push(std::make_shared<ui::PageRoute>(catalogue()));
    tablet.show(pages);
    auto& shown = screen::find<DiroCodexScreen>(tablet.window(), "codex-screen");
    ASSERT_TRUE(screen::pumpUntil([&] { return !shown.loading() && screen::maybeFind(tablet.window(), "codex-book-card-w1"); },
                                  "the cards"));
    EXPECT_TRUE(screen::showsText(tablet.window(), "The preserved library"));
    EXPECT_EQ(screen::maybeFind(tablet.window(), "catalog-page-1"), nullptr);  // no page bar in a presentation
    screen::saveScreenshot(tablet.window(), look.screenshotName("codex-catalog-1440x900"));

    screen::press(tablet.window(), "codex-collection-3");
    ASSERT_TRUE(screen::pumpUntil([&] { return !shown.loading() && screen::maybeFind(tablet.window(), "codex-book-card-a1"); },
                                  "the reconstructions"));
    EXPECT_TRUE(screen::showsText(tablet.window(), codexCollection(3).description));
    EXPECT_TRUE(screen::showsText(tablet.window(), "View artifact"));
    EXPECT_TRUE(screen::showsText(tablet.window(), "Codex Visionary"));
    EXPECT_TRUE(screen::showsText(tablet.window(), "Artifact")) << "the field names what the collection holds";
    EXPECT_EQ(screen::find<ui::TextField>(tablet.window(), "codex-search").entry().get_icon_name(Gtk::ENTRY_ICON_PRIMARY),
              "system-search-symbolic");
    EXPECT_EQ(screen::maybeFind(tablet.window(), "codex-book-card-a2"), nullptr);
  }
}

}  // namespace
}  // namespace diro::codex
