/*
 * Builds the works, books and account changes that the page tests use, and steers the pages in the
 * test window. Works and books are put together as JSON in the form the library serves. The shelf
 * helpers open the shelf again from the preference store, so they report what is stored and not
 * what a page holds in memory. Asynchronous steps are run to their end before a helper returns, so
 * a test reads as a plain sequence.
 */
#include "codex_pages_fixture.h"

#include <diro/codex/codex_settings.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/ui/application_fonts.h>
#include <diro/ui/route.h>

#include <cstdlib>
#include <filesystem>

namespace diro::codex {

ShelfGate::ShelfGate(const std::string& uid) {
  // The task keeps the owner's key busy until the completer ends, so later work under that key
  // waits behind it while other owners' shelves go on.
  platform::spawn(platform::KeyedSerialQueues::shared().run(DiroCodexBookshelf::keyFor(uid), [gate = gate_]() -> platform::Task<void> {
    co_await gate;
  }));
}

void CodexPagesTest::SetUp() {
  if (const char* bundle = std::getenv("DIRO_BUNDLE_DIR")) {
    ui::addApplicationFonts(std::filesystem::path(bundle) / "data/diro_assets/fonts");
  }
}

std::string CodexPagesTest::functionsHost() {
  std::string origin = DiroCodexSettings::functionsOrigin();
  origin = origin.substr(std::string("https://").size());
  return origin.substr(0, origin.find_first_of(":/"));
}

DiroCodexEntry CodexPagesTest::work(const std::string& id, const std::string& title, const std::string& collection,
                                    std::vector<std::string> authors, const std::string& description) {
  platform::OrderedJson object{{"id", id}, {"title", title}, {"description", description}};
  if (!authors.empty()) object["authors"] = authors;
  return DiroCodexEntry::fromJson(object, collection);
}

platform::Json CodexPagesTest::book(const std::string& id,
                                    const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters) {
  platform::Json declared = platform::Json::array();
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    platform::Json blocks = platform::Json::array();
    for (const std::string& text : chapters[i].second) blocks.push_back({{"type", "paragraph"}, {"text", text}});
    // Chapter ids count from 1, so the first is c1. A chapter without texts still gets its blocks,
    // as an empty array.
    declared.push_back({{"id", "c" + std::to_string(i + 1)}, {"title", chapters[i].first}, {"blocks", blocks}});
  }
  return {{"id", id}, {"title", "Book " + id}, {"chapters", declared}};
}

void CodexPagesTest::signInAs(std::string uid) {
  // The owner changes before the restore, because listeners told by it ask the owner callback,
  // which reads this field.
  current = std::move(uid);
  platform::runUntilComplete(account.controller->restore());
  diro::testing::pump();
}

std::vector<std::string> CodexPagesTest::shelved(const std::string& uid) {
  std::vector<std::string> ids;
  for (const DiroCodexEntry& entry : platform::runUntilComplete(DiroCodexBookshelf::open(uid, {&preferences}))->entries()) {
    ids.push_back(entry.collection() + "/" + entry.id());
  }
  return ids;
}

void CodexPagesTest::putOnShelf(const std::string& uid, const DiroCodexEntry& entry) {
  auto shelf = platform::runUntilComplete(DiroCodexBookshelf::open(uid, {&preferences}));
  platform::runUntilComplete(shelf->setFavorite(entry, true));
}

void CodexPagesTest::show(std::unique_ptr<Gtk::Widget> page) {
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(page)));
  window.show(navigator);
}

Gtk::Widget& CodexPagesTest::waitFor(const std::string& key) {
  // ASSERT needs a function returning void, so a timeout is recorded here and the lookup still
  // runs.
  EXPECT_TRUE(diro::testing::pumpUntil([&] { return diro::testing::maybeFind(window.window(), key) != nullptr; }, key));
  return diro::testing::find(window.window(), key);
}

std::string CodexPagesTest::snackBarText() {
  Gtk::Widget* bar = window.host().currentSnackBar();
  return bar ? diro::testing::textOf(*bar) : std::string();
}

}  // namespace diro::codex
