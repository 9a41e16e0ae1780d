// Pieces that size what a page shows: a column shared out by flex, the navigator's page stack, a
// box with a largest size,
// a line of text scaled down to fit, a width limit for wrapping text, and the time of day in the
// user's format.

#include <diro/ui/fitted_text.h>
#include <diro/ui/flex_column.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/fitting_scroller.h>
#include <diro/ui/time_of_day_format.h>
#include <diro/ui/width_limit.h>

#include "page_stack.h"

#include <diro/testing/screen.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cmath>

namespace diro::ui {
namespace {

// A widget that asks for a fixed size.
class Block : public Gtk::Label {
 public:
  // The size request is a minimum, so a Block of height 1 can still be stretched, which shows the
  // share a container gives it.
  explicit Block(int height) { set_size_request(10, height); }
};

TEST(FlexColumnTest, SharesTheHeightLeftByFlexAfterTheGapsAndTheFixedChildren) {
  testing::TestWindow window(360, 720);
  FlexColumn column(14);
  Block display(1), pad(1), header(40), hidden(50);
  column.append(header, 0);
  column.append(display, 3);
  column.append(hidden, 2);
  column.append(pad, 5);
  window.show(column);
  hidden.hide();  // a hidden child takes no share and no gap
  testing::pumpFrame(column);
  // Three visible children leave two gaps: 720 - 40 - 28 = 652. Flex 3 of 8 gives `display` 244
  // (244.5 rounded down) and `pad` takes the remaining 408, so rounding loses no pixel and the
  // column ends exactly at 54 + 244 + 14 + 408 = 720.
  const int left = 720 - 40 - 2 * 14;
  EXPECT_EQ(header.get_allocated_height(), 40);
  EXPECT_EQ(display.get_allocated_height(), left * 3 / 8);
  EXPECT_EQ(pad.get_allocated_height(), left - left * 3 / 8);
  EXPECT_EQ(display.get_allocation().get_y(), 40 + 14);
  EXPECT_EQ(pad.get_allocation().get_y(), 40 + 14 + left * 3 / 8 + 14);
  EXPECT_EQ(pad.get_allocated_width(), 360);
}

TEST(FlexColumnTest, AChildTakenOutGivesItsShareAndItsGapToTheOthersAndGoesBackToNoParent) {
  testing::TestWindow window(360, 720);
  FlexColumn column(14);
  Block display(1), pad(1);
  column.append(display, 1);
  column.append(pad, 1);
  window.show(column);
  testing::pumpFrame(column);
  // Two equal shares around one gap: 353 + 14 + 353 = 720. Once `display` is removed the gap must
  // go too, or `pad` would stop at 706.
  ASSERT_EQ(pad.get_allocated_height(), (720 - 14) / 2);
  column.remove(display);
  testing::pumpFrame(column);
  EXPECT_EQ(display.get_parent(), nullptr);
  EXPECT_EQ(pad.get_allocated_height(), 720);
  EXPECT_EQ(pad.get_allocation().get_y(), 0);
}

TEST(PageStackTest, APageTakenOutWhileFadedIsWholeAgainAndTheStackNoLongerHoldsIt) {
  testing::TestWindow window(360, 720);
  detail::PageStack stack;
  Block below(1), fading(1);
  stack.addPage(below);
  stack.addPage(fading);
  stack.setShown(below, true);
  stack.setShown(fading, true);
  window.show(stack);
  stack.present(fading, {.opacity = 0.25, .offsetFraction = 0.5});
  testing::pumpFrame(stack);
  // GTK stores a widget's opacity in 8 bits, so 0.25 comes back as 64/255, about 0.251. Full
  // opacity is exact, which is why the check after the removal needs no such tolerance.
  ASSERT_NEAR(fading.get_opacity(), 0.25, 0.01);
  stack.remove(fading);
  EXPECT_DOUBLE_EQ(fading.get_opacity(), 1);
  EXPECT_EQ(fading.get_parent(), nullptr);
  std::vector<Gtk::Widget*> held;
  // Walks the stack's own children, since a page without a parent does not yet prove that the
  // stack dropped its entry for it.
  stack.foreach([&held](Gtk::Widget& page) { held.push_back(&page); });
  EXPECT_EQ(held, std::vector<Gtk::Widget*>{&below});
}

TEST(MaxSizeBoxTest, TakesItsLargestSizeWhenThereIsRoomAndTheWholeRoomWhenNot) {
  struct Case {
    int width, height;
    int boxWidth, boxHeight;
  };
  // The cases cap the width alone, then both sides, then neither. Centred, the box starts at (1440
  // - 680) / 2 = 380 in the wide windows and at 0 in the narrow one.
  for (const Case c : {Case{1440, 900, 680, 900}, Case{1440, 1000, 680, 900}, Case{500, 600, 500, 600}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    testing::TestWindow window(c.width, c.height);
    MaxSizeBox box(680, 900);
    // With GTK's default fill alignment the box would be handed the whole window; centring lets
    // the size it asks for decide.
    box.set_halign(Gtk::ALIGN_CENTER);
    box.set_valign(Gtk::ALIGN_CENTER);
    Gtk::Label inside("a card whose text wraps, so its height is asked for its width");
    inside.set_line_wrap(true);
    box.add(inside);
    window.show(box);
    testing::pumpFrame(box);
    EXPECT_EQ(box.get_allocated_width(), c.boxWidth);
    EXPECT_EQ(box.get_allocated_height(), c.boxHeight);
    EXPECT_EQ(box.get_allocation().get_x(), (c.width - c.boxWidth) / 2);
  }
}

TEST(FittingScrollerTest, AScrolledAreaThatFollowsItsContentHoldsEveryWrappedLineUpToItsLimit) {
  for (const int limit : {700, 120}) {
    SCOPED_TRACE(limit);
    testing::TestWindow window(360, 720);
    Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
    FittingScroller scroller;
    // No horizontal scrolling, so the paragraphs have to wrap at the scroller's width and their
    // height depends on it.
    scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller.set_propagate_natural_height(true);
    scroller.set_max_content_height(limit);
    Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 4);
    for (int i = 0; i < 3; ++i) {
      auto* paragraph = Gtk::make_managed<Gtk::Label>(std::string(400, 'w'));
      paragraph->set_line_wrap(true);
      // The text is a single 400-letter word, so wrapping between words alone would find no place
      // to break it.
      paragraph->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      column.pack_start(*paragraph, Gtk::PACK_SHRINK);
    }
    scroller.add(column);
    page.pack_start(scroller, Gtk::PACK_SHRINK);
    window.show(page);
    testing::pumpFrame(page);
    int minimum = 0;
    int natural = 0;
    // Asks the column for its height at the width it really got, so the expected value holds for
    // whatever font is installed. The minimum of that and the limit covers content that fits as
    // well as content that must scroll.
    column.get_preferred_height_for_width(column.get_allocated_width(), minimum, natural);
    EXPECT_EQ(scroller.get_allocated_height(), std::min(natural, limit)) << "the scrolled area cuts the last lines";
  }
}

TEST(FittedTextTest, ScalesDownAsAWholeToFitAndNeverUp) {
  testing::TestWindow window(360, 200);
  Gtk::Box row(Gtk::ORIENTATION_VERTICAL);
  FittedText text({.pixelSize = 52, .weight = 600, .xalign = 1});
  text.setText("12");
  text.setColor(0xFF112233);
  row.pack_start(text, Gtk::PACK_EXPAND_WIDGET);
  window.show(row);
  testing::pumpFrame(text);
  // Makes sure there is spare height first; otherwise a scale of 1 would not show that the text is
  // never enlarged.
  ASSERT_GT(text.get_allocated_height(), text.fullHeight());
  EXPECT_EQ(text.scale(), 1) << "room in both directions: the text keeps its size";
  int minimum = 0, natural = 0;
  text.get_preferred_height(minimum, natural);
  EXPECT_EQ(natural, static_cast<int>(std::ceil(text.fullHeight())));
  // A minimum of 0 lets a parent squeeze the text, which then shrinks instead of forcing the page
  // taller.
  EXPECT_EQ(minimum, 0);

  text.setText(std::string(60, '9'));
  testing::pumpFrame(text);
  EXPECT_GT(text.fullWidth(), 360);
  EXPECT_EQ(text.get_allocated_width(), 360) << "the text does not widen the page";
  // The width decides here: a full width of 1440, for example, would give a scale of 0.25.
  EXPECT_NEAR(text.scale(), 360 / text.fullWidth(), 1e-9);
  EXPECT_EQ(text.get_accessible()->get_name(), std::string(60, '9'));
  // Drawn at the end, inside its box: the last columns are inked.
  bool inkedAtEnd = false;
  // Where the digits sit vertically depends on the font, so column 355, near the right edge of
  // 360, is searched from the top until a pixel has ink.
  for (int y = 0; y < text.get_allocated_height() && !inkedAtEnd; ++y) {
    inkedAtEnd = alphaOf(testing::drawnPixel(text, 355, y)) > 0;
  }
  EXPECT_TRUE(inkedAtEnd);
}

TEST(TimeOfDayFormatTest, WritesTheHourAndMinuteInEitherClock) {
  struct Case {
    int hour, minute;
    bool use24;
    const char* text;
  };
  // Midnight and noon are the edge cases of the 12-hour clock: hour 0 is written as 12 AM and hour
  // 12 stays 12 PM, while 13 becomes 1. Minutes are padded to two digits in both clocks, but the
  // hour only in the 24-hour one.
  for (const Case c : {Case{13, 5, true, "13:05"}, Case{0, 0, true, "00:00"}, Case{13, 5, false, "1:05 PM"},
                       Case{0, 7, false, "12:07 AM"}, Case{12, 30, false, "12:30 PM"}, Case{11, 59, false, "11:59 AM"}}) {
    EXPECT_EQ(formatTimeOfDay(c.hour, c.minute, c.use24), c.text);
  }
}

TEST(TimeOfDayFormatTest, FollowsTheDesktopsClockSetting) {
  // Screen tests keep settings in memory, so this changes nothing outside the test.
  GSettings* settings = g_settings_new("org.gnome.desktop.interface");
  g_settings_set_string(settings, "clock-format", "12h");
  EXPECT_FALSE(use24HourFormat());
  g_settings_set_string(settings, "clock-format", "24h");
  EXPECT_TRUE(use24HourFormat());
  // Puts the default back, so that later tests in this process do not inherit "24h".
  g_settings_reset(settings, "clock-format");
  g_object_unref(settings);
}

TEST(WidthLimitTest, LongTextWrapsAtTheLimitAndShortTextKeepsItsWidth) {
  testing::TestWindow window(360, 720);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  WidthLimit longLimit(200), shortLimit(200);
  Gtk::Label longText("A question long enough to need several lines at two hundred pixels of width, surely");
  Gtk::Label shortText("Hi");
  for (Gtk::Label* label : {&longText, &shortText}) label->set_line_wrap(true);
  longLimit.add(longText);
  shortLimit.add(shortText);
  for (WidthLimit* limit : {&longLimit, &shortLimit}) {
    // Without an end alignment the column would stretch each limit to its full 360 pixels, and the
    // short text's own width could not be seen.
    limit->set_halign(Gtk::ALIGN_END);
    column.pack_start(*limit, Gtk::PACK_SHRINK);
  }
  window.show(column);
  testing::pumpFrame(column);
  EXPECT_EQ(longLimit.get_allocated_width(), 200);
  EXPECT_GT(longText.get_layout()->get_line_count(), 1);
  EXPECT_LT(shortLimit.get_allocated_width(), 60) << "short content keeps its own width";
  int x = 0, y = 0;
  // Maps the limit's left edge into the column; a limit 20 pixels wide, for example, would have to
  // start at 340.
  shortLimit.translate_coordinates(column, 0, 0, x, y);
  EXPECT_EQ(x + shortLimit.get_allocated_width(), 360) << "placed at the end";
}

}  // namespace
}  // namespace diro::ui
