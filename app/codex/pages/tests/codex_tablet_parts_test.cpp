// The Codex tablet form: the inset, columns and card sizes it follows, the labels of its
// cards, and the grid under its heading as the user meets it on a tablet in each
// presentation: cards that open with a tap, a remove button only where the grid removes, no
// author line for a work without authors.

#include <diro/codex/pages/codex_tablet_parts.h>
#include <diro/dashboard/community_colors.h>
#include <diro/page_services/text_size.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/application_fonts.h>

#include <gtest/gtest.h>
#include <gtkmm/entry.h>

#include <cstdlib>
#include <filesystem>

namespace diro::codex {
namespace {

namespace screen = diro::testing;
using platform::OrderedJson;

// Builds a work through the same fromJson that parses library data. An empty author list leaves
// the "authors" key out altogether, so the entry stands for a record that never named an author,
// while an empty description is still written as "".
DiroCodexEntry entry(const std::string& id, const std::string& title, std::vector<std::string> authors,
                     const std::string& collection = kCodexCollection, const std::string& description = "") {
  OrderedJson object{{"id", id}, {"title", title}, {"description", description}};
  if (!authors.empty()) object["authors"] = authors;
  return DiroCodexEntry::fromJson(object, collection);
}

// The expected numbers are exact, since the sizes decide where cards wrap: each table sets values
// just on either side of a threshold.
TEST(CodexTabletRules, InsetColumnsAndCardSizesFollowTheScreenAndTheTextScale) {
  struct InsetCase {
    double width, inset;
  };
  // The cases fit max(32, (width - 1240) / 2), so the content stops growing at 1240 wide. At 1304
  // the centred margin is exactly 32, at 1306 it takes over with 33, and at 1600 it is (1600 -
  // 1240) / 2 = 180.
  for (const InsetCase& c : {InsetCase{760, 32}, {1000, 32}, {1304, 32}, {1306, 33}, {1600, 180}, {2440, 600}}) {
    EXPECT_DOUBLE_EQ(codexTabletInset(c.width), c.inset) << c.width;
  }
  struct ColumnCase {
    double available, card;
    int columns;
  };
  // The cases fit a gap of 20 between cards: four cards of 350 need 4 * 350 + 3 * 20 = 1460, so
  // 1459 still gives three. The count stays between 1 and 4, whether there is no room at all (0)
  // or room for ten (4000).
  for (const ColumnCase& c : {ColumnCase{1176, 350, 3}, {1480, 350, 4}, {1459, 350, 3}, {1460, 350, 4},
                              {4000, 350, 4}, {200, 350, 1}, {0, 350, 1}, {1240, 420, 2}}) {
    EXPECT_EQ(codexTabletColumns(c.available, c.card), c.columns) << c.available << " " << c.card;
  }
  struct SizeCase {
    double scale;
    CodexTabletCardSize size;
  };
  // Height grows in step with the text, by 190 for each whole unit of scale: 370 + 0.25 * 190 =
  // 417.5. Width does not: it is still 350 at 1.25 and has become 420 at 1.5.
  for (const SizeCase& c : {SizeCase{1.0, {350, 370}}, {1.25, {350, 417.5}}, {1.5, {420, 465}}}) {
    EXPECT_EQ(codexTabletCardSize(c.scale), c.size) << c.scale;
  }
}

// A label given by the grid wins even over a restored work. Without one the entry's collection
// decides, and a collection the function does not know falls back to plain "Codex".
TEST(CodexTabletRules, ACardIsLabelledByTheGridElseByItsCollection) {
  const DiroCodexEntry restored = entry("r1", "Grace", {}, kRestoredCollection);
  EXPECT_EQ(codexTabletCardLabel(std::nullopt, restored), "Codex Restored");
  EXPECT_EQ(codexTabletCardLabel(std::string("Codex"), restored), "Codex");
  EXPECT_EQ(codexTabletCardLabel(std::nullopt, entry("a1", "Lamp", {}, kArtifactsCollection)), "Codex Artifact");
  EXPECT_EQ(codexTabletCardLabel(std::nullopt, entry("c1", "Grace", {})), "Codex");
  EXPECT_EQ(codexTabletCardLabel(std::nullopt, entry("x1", "Grace", {}, "elsewhere")), "Codex");
}

class CodexTabletGridTest : public ::testing::Test {
 protected:
  // The application's faces (the display face of titles), where the bundle is built.
  void SetUp() override {
    // Without the variable the tests still run, with whatever faces the system offers.
    if (const char* bundle = std::getenv("DIRO_BUNDLE_DIR")) {
      ui::addApplicationFonts(std::filesystem::path(bundle) / "data/diro_assets/fonts");
    }
  }
  std::vector<DiroCodexEntry> entries() {
    std::vector<DiroCodexEntry> shown;
    // The two works the checks look at: this one has two authors and comes from the restored
    // collection, so its own label differs from the "Codex" a grid may impose.
    shown.push_back(entry("w1", "The Confessions of a Pilgrim", {"Augustine", "A. Translator"}, kRestoredCollection,
                          "A reader edition that keeps the original writing and chapter order."));
    // No authors and no description, for the card that must leave its author line out.
    shown.push_back(entry("w2", "Letters", {}, kCodexCollection, ""));
    // Five more, w3 to w7, so that the grid has more than one row to lay out at two or three
    // columns.
    for (int i = 3; i <= 7; ++i) {
      shown.push_back(entry("w" + std::to_string(i), "Collected Sermons, Volume " + std::to_string(i), {"A Preacher"},
                            kCodexCollection, "Sermons preached over one year, in the order they were given."));
    }
    return shown;
  }
};

TEST_F(CodexTabletGridTest, CardsOpenWithATapAndRemoveOnlyWhereTheGridRemoves) {
  screen::TestWindow window(1440, 900);
  const screen::PresentationCase& look = screen::allPresentations().front();
  Gtk::Box root;
  screen::Presented presented(root, look);
  // The scale is 1.5 so that the wider 420 card is in play. The controller and the attachment are
  // declared after root and so go before it.
  page_services::DiroTextSizeController textSize(1.5, "/nonexistent/text-size");
  ui::ScopeAttachment textScope = page_services::DiroTextSizeScope::attach(root, textSize);
  window.show(root);
  EXPECT_DOUBLE_EQ(codexTextScale(root), 1.5);

  // Both lists gather over the two passes and are compared once, after the loop.
  std::vector<std::string> opened, removed;
  for (bool removes : {false, true}) {
    SCOPED_TRACE(removes);
    CodexTabletGridActions actions{.open = [&](const DiroCodexEntry& e) { opened.push_back(e.id()); }};
    // Whether this callback is set is the only thing that tells the grid to offer removal.
    if (removes) actions.remove = [&](const DiroCodexEntry& e) { removed.push_back(e.id()); };
    // The label changes with the pass too: "Codex" overrides the collection in the first, and none
    // is given in the second, so w1 then reads "Codex Restored".
    CodexTabletBookGrid grid(entries(), actions,
                             {.label = removes ? std::nullopt : std::optional<std::string>("Codex"),
                              .screenWidth = 1440,
                              .textScale = codexTextScale(root)});
    root.pack_start(grid, Gtk::PACK_EXPAND_WIDGET);
    grid.show();
    Gtk::Widget& first = screen::findRow(window.window(), "codex-book-card-w1");
    screen::pumpFrame(first);
    // Inset 100 on each side leaves 1240: two cards of 420 and more, each 465 high.
    EXPECT_EQ(grid.grid().columns(), 2);
    EXPECT_EQ(first.get_allocated_height(), 465);
    EXPECT_EQ(screen::textOf(first).find("Codex Restored") != std::string::npos, removes);
    EXPECT_TRUE(screen::showsText(first, "Augustine \u00B7 A. Translator"));
    Gtk::Widget& second = screen::findRow(window.window(), "codex-book-card-w2");
    // The author widget is absent, not merely blank.
    EXPECT_EQ(screen::maybeFind(second, "codex-book-card-authors"), nullptr);
    EXPECT_TRUE(screen::showsText(second, "Open book"));

    // The tap lands on the title inside the card, and must still open the work.
    screen::tap(screen::find(second, "codex-book-card-title"));
    EXPECT_EQ(screen::maybeFind(first, "codex-book-card-remove") != nullptr, removes);
    if (removes) screen::press(first, "codex-book-card-remove");
    // The same root serves both passes, so this grid leaves before the next is packed and lookups
    // by name meet one set of cards.
    root.remove(grid);
  }
  // One tap on w2 in each pass. That w1 is missing here also shows that pressing its remove button
  // does not open the work.
  EXPECT_EQ(opened, (std::vector<std::string>{"w2", "w2"}));
  EXPECT_EQ(removed, std::vector<std::string>{"w1"});
}

TEST_F(CodexTabletGridTest, TheHeadingAndTheGridReadInEveryPresentation) {
  for (const screen::PresentationCase& look : screen::allPresentations()) {
    SCOPED_TRACE(look.name);
    screen::TestWindow window(1440, 900);
    Gtk::Box root;
    screen::Presented presented(root, look);
    window.show(root);
    Gtk::Entry search;
    search.set_placeholder_text("Title, author, or subject");
    // The heading is given the search field by reference, so the field is declared first and
    // outlives both the heading and the grid that takes ownership of it.
    auto heading = std::make_unique<CodexTabletHeading>(
        dashboard::diroCommunityPaletteOrLinen(root), "The preserved library",
        "Explore original works, authors and subjects.", search, std::vector<Gtk::Widget*>{}, 0);
    CodexTabletBookGrid grid(entries(), {.open = [](const DiroCodexEntry&) {}},
                             {.label = std::string("Codex"), .screenWidth = 1440, .header = std::move(heading)});
    root.pack_start(grid, Gtk::PACK_EXPAND_WIDGET);
    grid.show();
    // Tiles are not assumed to exist as soon as the grid is shown, so the first is awaited before
    // anything is measured or captured.
    ASSERT_TRUE(screen::pumpUntil([&] { return grid.grid().builtTile(0) != nullptr; }, "the first card"));
    screen::pumpFrame(grid);
    // No text scale is given here. Within the same 1240 three cards of 350 fit (3 * 350 + 2 * 20 =
    // 1090), where cards of 420 would leave two.
    EXPECT_EQ(grid.grid().columns(), 3);
    EXPECT_TRUE(screen::showsText(window.window(), "The preserved library"));
    screen::saveScreenshot(window.window(), look.screenshotName("codex-tablet-grid-1440x900"));
    root.remove(grid);
  }
}

}  // namespace
}  // namespace diro::codex
