// The page's standard control and the letter grid.

#include <diro/games/pages/game_controls.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

namespace diro::games {
namespace {

// The side is the available width shared among the 7 columns, kept between a floor set by the text
// scale and a cap of 96; off a tablet only the floor counts.
TEST(GameLetterGridTest, CellsGrowWithTheTextAndOnATabletFillTheWidthUpTo96) {
  struct Case {
    GameLetterGrid::Metrics metrics;
    int side;
  };
  // 490 / 7 gives 70, used as it is. 700 / 7 gives 100 and is cut to 96. A width of 0 falls back
  // to the floor of 56, and at text scale 2.0 the floor of 64 wins over 420 / 7 = 60.
  const Case cases[] = {
      {{1.0, false, 700}, 56}, {{1.5, false, 700}, 56}, {{2.0, false, 700}, 64},
      {{1.0, true, 700}, 96},  {{1.0, true, 490}, 70},  {{1.0, true, 0}, 56},
      {{2.0, true, 420}, 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameLetterGrid::cellSide(c.metrics, 7), c.side)
        << c.metrics.textScale << " " << c.metrics.tablet << " " << c.metrics.availableWidth;
  }
}

TEST(GameLetterGridTest, CellsShowTheirLettersTakeTapsAndHoldsAndNameThemselves) {
  testing::TestWindow window;
  // Two rows of three columns. The prefix and zero-based indices form the widget keys, while
  // accessible names count from one, so "cell-0-1" is read out as "Row 1, column 2".
  GameLetterGrid grid(2, 3, "cell");
  std::vector<std::pair<int, int>> taps, holds;
  GameLetterGrid::Cells cells;
  // A cell without a letter returns nullopt, not an empty string, and is announced as "empty".
  cells.label = [](int row, int column) -> std::optional<std::string> {
    if (row == 0 && column == 1) return "Q";
    return std::nullopt;
  };
  cells.selected = [](int row, int column) { return row == 1 && column == 2; };
  cells.color = [](int row, int column) -> std::optional<ui::Argb> {
    if (row == 1 && column == 0) return 0xFF163742;
    return std::nullopt;
  };
  cells.onTap = [&](int row, int column) { taps.push_back({row, column}); };
  cells.hold = [&](int row, int column) { holds.push_back({row, column}); };
  grid.update(cells, {});
  window.show(grid);

  EXPECT_EQ(testing::find(grid, "cell-0-1").get_accessible()->get_name(), "Row 1, column 2, Q");
  EXPECT_EQ(testing::find(grid, "cell-1-2").get_accessible()->get_name(), "Row 2, column 3, empty");
  EXPECT_EQ(testing::find(grid, "cell-0-0").get_allocated_width(), 56);
  // Drawn on its own, a cell shows its fill (a translucent one as near as premultiplying allows).
  auto near = [](ui::Argb drawn, ui::Argb expected) {
    // Each byte is compared by itself, alpha included, and cast to int first because an unsigned
    // difference would wrap below zero. At alpha 64, a channel of 201 is stored premultiplied as
    // 50 and read back as 199, hence the allowance of 2.
    for (int shift : {0, 8, 16, 24}) {
      if (std::abs(static_cast<int>((drawn >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 2) {
        return false;
      }
    }
    return true;
  };
  // Cell 1-1 is neither coloured nor selected, so it shows the default fill; the next two checks
  // cover a cell with its own colour and the selected one.
  EXPECT_PRED2(near, testing::drawnPixel(testing::find(grid, "cell-1-1"), 10, 10), kGameNavy);
  EXPECT_PRED2(near, testing::drawnPixel(testing::find(grid, "cell-1-0"), 10, 10), 0xFF163742u);
  EXPECT_PRED2(near, testing::drawnPixel(testing::find(grid, "cell-1-2"), 10, 10), ui::withOpacity(kGameGold, 0.25));

  testing::press(grid, "cell-1-2");
  EXPECT_EQ(taps, (std::vector<std::pair<int, int>>{{1, 2}}));

  // A finger held on a cell is a hold, not a tap.
  Gtk::Widget& held = testing::find(grid, "cell-0-1");
  const testing::WindowPoint at = testing::pointOnScreen(held);
  testing::touch(held, testing::TouchPhase::begin, 7, at, 1000);
  // The finger is lifted only after the hold has been reported; an earlier end could make this a
  // tap. Three seconds is the limit of the wait, not the length of the hold.
  ASSERT_TRUE(testing::pumpUntil([&] { return !holds.empty(); }, "the hold", std::chrono::seconds(3)));
  testing::touch(held, testing::TouchPhase::end, 7, at, 2500);
  testing::pump();
  EXPECT_EQ(holds, (std::vector<std::pair<int, int>>{{0, 1}}));
  // The one tap is the earlier press on cell 1-2; lifting the finger after the hold must not add
  // another.
  EXPECT_EQ(taps.size(), 1u);

  // Without a tap action no cell reacts.
  cells.onTap = nullptr;
  // The hold action is still set here, so it alone does not keep a cell sensitive.
  grid.update(cells, {});
  EXPECT_FALSE(testing::find(grid, "cell-0-0").is_sensitive());
}

// Pages restyle their labels at every refresh; a label given its attributes again would lay its
// text out again at every measure after that.
TEST(GameLabelTest, TheSameStyleAgainKeepsTheLayoutAndANewOneIsShown) {
  Gtk::Label label("Guide the caterpillar to the glowing leaf.");
  label.set_line_wrap(true);
  styleGameLabel(label, 18, 400, ui::kWhite);
  // GTK drops a label's layout when its attributes are set, so an unchanged address shows that
  // nothing was set again. The pointer is only compared, never dereferenced.
  PangoLayout* laidOut = label.get_layout()->gobj();
  styleGameLabel(label, 18, 400, ui::kWhite);
  EXPECT_EQ(label.get_layout()->gobj(), laidOut) << "the same size, weight and ink";
  struct Change {
    const char* what;
    int pixels, weight;
    ui::Argb colour;
    const char* family;
  };
  // Each row changes one property of the style before it, starting from 18 pixels, 400 and white.
  // A comparison that overlooked that property would keep the old style and fail on its row.
  const Change changes[] = {{"a size", 20, 400, ui::kWhite, nullptr},
                            {"a weight", 20, 700, ui::kWhite, nullptr},
                            {"an ink", 20, 700, kGameGold, nullptr},
                            {"a family", 20, 700, kGameGold, "Libre Caslon Display"}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    styleGameLabel(label, change.pixels, change.weight, change.colour, change.family);
    PangoAttrIterator* at = pango_attr_list_get_iterator(gtk_label_get_attributes(label.gobj()));
    // Pango returns the common attribute header, or null if the attribute is absent, so each
    // result is cast to the struct that fits its type.
    const auto* size = reinterpret_cast<const PangoAttrInt*>(pango_attr_iterator_get(at, PANGO_ATTR_ABSOLUTE_SIZE));
    const auto* weight = reinterpret_cast<const PangoAttrInt*>(pango_attr_iterator_get(at, PANGO_ATTR_WEIGHT));
    const auto* ink = reinterpret_cast<const PangoAttrColor*>(pango_attr_iterator_get(at, PANGO_ATTR_FOREGROUND));
    const auto* family = reinterpret_cast<const PangoAttrString*>(pango_attr_iterator_get(at, PANGO_ATTR_FAMILY));
    // The family is left out because it is legitimately null until the last row.
    ASSERT_TRUE(size && weight && ink);
    // Absolute sizes are in Pango units, 1024 to the pixel: 20 pixels are stored as 20480.
    EXPECT_EQ(size->value, change.pixels * PANGO_SCALE);
    EXPECT_EQ(weight->value, change.weight);
    // Pango keeps 16 bits a channel. Since 255 * 257 = 65535, dividing by 257 gives back the 8-bit
    // value.
    EXPECT_EQ(ink->color.red / 257, ui::redOf(change.colour));
    EXPECT_EQ(ink->color.blue / 257, ui::blueOf(change.colour));
    EXPECT_EQ(family ? std::string(family->value) : std::string(), change.family ? change.family : "");
    pango_attr_iterator_destroy(at);
  }
}

TEST(GameButtonTest, AButtonWithoutAnActionIsDisabledAndAnIconButtonIsNamedByItsLabel) {
  testing::TestWindow window;
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  GameButton plain("plain");
  GameButton icon("icon", "go-up-symbolic");
  box.pack_start(plain, Gtk::PACK_SHRINK);
  box.pack_start(icon, Gtk::PACK_SHRINK);
  int presses = 0;
  plain.update("Start", [&] { ++presses; }, {});
  // An empty action is what disables a button; the label of an icon button goes to its tooltip and
  // accessible name.
  icon.update("Rotate", {}, {});
  window.show(box);
  EXPECT_GE(plain.get_allocated_width(), 80);
  EXPECT_GE(plain.get_allocated_height(), 64);
  testing::press(plain);
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(icon.is_sensitive());
  EXPECT_EQ(icon.get_tooltip_text(), "Rotate");
  EXPECT_EQ(icon.get_accessible()->get_name(), "Rotate");
  // The action may replace itself while it runs.
  plain.update("Start", [&] { plain.update("Restart", {}, {}); }, {});
  // The running lambda replaces the very action that holds it, so the button must keep that action
  // alive until the call returns.
  testing::press(plain);
  EXPECT_EQ(plain.label(), "Restart");
  EXPECT_FALSE(plain.is_sensitive());
}

// "Next level" and its forward arrow: the arrow stands after the label and takes the label's
// ink, dimmed with it while the button has no action.
TEST(GameButtonTest, ATrailingIconFollowsTheLabelInItsInk) {
  testing::TestWindow window;
  GameButton next("next");
  next.setTrailingIcon("go-next-symbolic");
  next.update("Next level", [] {}, {.fill = kGameNavy, .ink = 0xFFFFFFFF});
  window.show(next);
  const ui::TintedIcon* arrow = next.trailingIcon();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->iconName(), "go-next-symbolic");
  EXPECT_EQ(arrow->colour(), 0xFFFFFFFFu);
  int x = 0;
  int y = 0;
  // Maps the arrow's top left corner into the button's coordinates. The const_cast is needed
  // because the accessor returns a const pointer and the gtkmm method is not const.
  const_cast<ui::TintedIcon*>(arrow)->translate_coordinates(next, 0, 0, x, y);
  EXPECT_GT(x, next.get_allocated_width() / 2) << "after the label";
  next.update("Next level", {}, {.fill = kGameNavy, .ink = 0xFFFFFFFF});
  // The pointer was taken before this update, so an update has to recolour the existing icon
  // rather than build a new one.
  EXPECT_EQ(arrow->colour(), ui::withOpacity(0xFFFFFFFF, 0.7));
}

}  // namespace
}  // namespace diro::games
