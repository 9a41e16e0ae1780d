/*
 * Tests the two frame widgets that finance pages share: the coloured wordmark and the body that
 * changes between a phone and a tablet form. Both look up a dashboard presentation attached to an
 * ancestor, so the tests run them with and without one. The wordmark is checked through the colour
 * attributes of its text, and the body through its backdrop, margins and scroll position as the
 * window is resized.
 */
#include <diro/finance/pages/finance_frame.h>

#include <diro/dashboard/dash_presentation.h>
#include <diro/testing/screen.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/scrolledwindow.h>

#include <pango/pango.h>

#include <vector>

namespace diro::finance {
namespace {

using diro::testing::maybeFind;
using diro::testing::pumpUntil;

// The foreground colour of each coloured run of `label`, with its byte range.
struct ColorRun {
  // Byte offsets into the label's UTF-8 text, with the end excluded. In "wi-financial" the run 0
  // to 5 covers "wi-fi" and 5 to 12 covers the rest.
  int start, end;
  ui::Argb color;
  bool operator==(const ColorRun&) const = default;
};

std::vector<ColorRun> colorRuns(Gtk::Label& label) {
  std::vector<ColorRun> runs;
  // This list still belongs to the label and is not freed here. It is null when no attributes were
  // set.
  PangoAttrList* list = gtk_label_get_attributes(label.gobj());
  if (!list) return runs;
  // Unlike the list above, these are copies owned by the caller, so each attribute is destroyed in
  // the loop and the list itself is freed after it.
  GSList* attributes = pango_attr_list_get_attributes(list);
  for (GSList* item = attributes; item; item = item->next) {
    auto* attribute = static_cast<PangoAttribute*>(item->data);
    // The cast to a colour attribute is valid only for colour types, so the type is checked first.
    if (attribute->klass->type == PANGO_ATTR_FOREGROUND) {
      const PangoColor& c = reinterpret_cast<PangoAttrColor*>(attribute)->color;
      // Pango stores 16 bits per channel. The high byte is kept, so 0x6464 becomes 0x64, and full
      // alpha is added to match ui::Argb.
      runs.push_back({int(attribute->start_index), int(attribute->end_index),
                      0xFF000000u | (ui::Argb(c.red >> 8) << 16) | (ui::Argb(c.green >> 8) << 8) | ui::Argb(c.blue >> 8)});
    }
    pango_attribute_destroy(attribute);
  }
  g_slist_free(attributes);
  return runs;
}

TEST(ZuVaderezuzWordmarkTest, TakesThePaletteColoursAndFallsBackToItsOwn) {
  diro::testing::TestWindow window;
  Gtk::Box root;
  ZuVaderezuzWordmark wordmark;
  root.pack_start(wordmark);
  window.show(root);
  EXPECT_EQ(wordmark.get_text(), "wi-financial");
  EXPECT_EQ(wordmark.get_accessible()->get_name(), "zu-vaderezuz");
  EXPECT_EQ(colorRuns(wordmark), (std::vector<ColorRun>{{0, 5, 0xFFFF6464}, {5, 12, 0xFFF4C95D}}));

  dashboard::DiroDashPresentation presentation;
  ui::ScopeAttachment scope = presentation.attachTo(root);
  root.remove(wordmark);  // a move makes it look up what is above it again
  root.pack_start(wordmark);
  const dashboard::DiroDashPalette& palette = presentation.palette();
  EXPECT_EQ(colorRuns(wordmark), (std::vector<ColorRun>{{0, 5, palette.action | 0xFF000000u}, {5, 12, palette.ink | 0xFF000000u}}));
  // No move follows this update, so the label has to recolour itself in response to the
  // presentation.
  presentation.update({.visualStyle = dashboard::DiroDashVisualStyle::cloudWhite, .night = true});
  const dashboard::DiroDashPalette& night = presentation.palette();
  EXPECT_EQ(colorRuns(wordmark).at(0).color, night.action | 0xFF000000u) << "it follows the presentation";
}

TEST(FinancialTabletBodyTest, OnAWideScreenUnderAPresentationTheChildSitsOnTheBackdropAndKeepsItsScroll) {
  diro::testing::TestWindow window(1024, 720);
  ui::ThemeHost theme;
  theme.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
  dashboard::DiroDashPresentation presentation;
  Gtk::Box root;
  ui::ScopeAttachment themeScope = theme.attachTo(root);
  ui::ScopeAttachment presentationScope = presentation.attachTo(root);
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  auto* tall = Gtk::make_managed<Gtk::Box>();
  // The content is far taller than the window, which leaves room for the scroll offset of 400 used
  // below.
  tall->set_size_request(-1, 3000);
  scroller->add(*tall);
  // The reference is taken before the move and serves to check that the same widget survives both
  // forms.
  Gtk::ScrolledWindow& child = *scroller;
  FinancialTabletBody body(std::move(scroller));
  body.set_vexpand(true);
  root.pack_start(body);
  window.show(root);

  ASSERT_TRUE(pumpUntil([&] { return body.tabletForm(); }, "the tablet form"));
  diro::testing::pumpFrame(window);
  ASSERT_NE(maybeFind(window, "zu-vaderezuz-backdrop"), nullptr);
  EXPECT_EQ(child.get_parent()->get_margin_start(), 12);
  EXPECT_EQ(child.get_parent()->get_margin_end(), 12);
  int left = 0, top = 0;
  child.translate_coordinates(window.window(), 0, 0, left, top);
  EXPECT_EQ(left, 12);
  EXPECT_EQ(ui::Theme::of(child).card.color, presentation.palette().panel) << "cards take the panel colour";

  // The offset is set in the tablet form and read again in the phone form. A body that rebuilt its
  // child or reset its adjustment would lose it.
  child.get_vadjustment()->set_value(400);
  window.window().resize(500, 720);
  ASSERT_TRUE(pumpUntil([&] { return !body.tabletForm(); }, "the phone form"));
  diro::testing::pumpFrame(window);
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-backdrop"), nullptr);
  EXPECT_EQ(child.get_vadjustment()->get_value(), 400) << "the same child, scrolled as it was";
}

TEST(FinancialTabletBodyTest, WithoutAPresentationTheChildShowsAlone) {
  diro::testing::TestWindow window(1024, 720);
  auto child = std::make_unique<Gtk::Box>();
  Gtk::Widget& shown = *child;
  FinancialTabletBody body(std::move(child));
  window.show(body);
  diro::testing::pumpFrame(window);
  EXPECT_FALSE(body.tabletForm());
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-backdrop"), nullptr);
  EXPECT_TRUE(shown.get_mapped());
}

}  // namespace
}  // namespace diro::finance
