/*
 * Sets CSS declarations on single labels through setOwnLook and checks the colours GTK then
 * resolves for them. inkOf and backgroundOf turn those colours back into Argb values, so the tests
 * can compare them with the numbers handed to cssColor. The first test sets a theme's rule against
 * the look on two labels of one class; the second attaches no theme and follows one look string
 * through widgets that take it, drop it or are destroyed. Steps within a test build on each other,
 * so their order matters.
 */
#include <diro/testing/screen.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_css.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

namespace diro::ui {
namespace {

Argb inkOf(Gtk::Widget& widget) {
  const Gdk::RGBA ink = widget.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
  // A 16-bit channel divided by 257 gives 8 bits: 0xEEEE becomes 0xEE. Alpha is fixed at 0xFF, so
  // a see-through ink would read as opaque.
  return 0xFF000000u | unsigned(ink.get_red_u() / 257) << 16 | unsigned(ink.get_green_u() / 257) << 8 |
         unsigned(ink.get_blue_u() / 257);
}

Argb backgroundOf(Gtk::Widget& widget) {
  GdkRGBA* fill = nullptr;
  gtk_style_context_get(widget.get_style_context()->gobj(), GTK_STATE_FLAG_NORMAL, "background-color", &fill, nullptr);
  // Adding 0.5 rounds instead of cutting off, so 169.9999 still gives 170 (0xAA). Unlike in inkOf,
  // the real alpha is kept.
  const Argb argb = unsigned(fill->alpha * 255 + 0.5) << 24 | unsigned(fill->red * 255 + 0.5) << 16 |
                    unsigned(fill->green * 255 + 0.5) << 8 | unsigned(fill->blue * 255 + 0.5);
  // gtk_style_context_get hands back a copy the caller has to free, so the channels are packed
  // before this.
  gdk_rgba_free(fill);
  return argb;
}

// A widget's own look outranks the theme's rule for its class, a second look replaces the first
// (a state that changes back shows its colour again), and the look is the widget's alone.
TEST(OwnLookTest, OutranksTheThemeAndReplacesItself) {
  testing::TestWindow window;
  ThemeHost host;
  ThemeData theme;
  theme.appBar.background = 0xFF173F99;
  theme.appBar.foreground = 0xFF102030;
  theme.appBar.titleTextStyle.color = 0xFF102030;
  host.setTheme(theme);
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  ScopeAttachment themed = host.attachTo(page);
  page.get_style_context()->add_class("diro-app-bar");
  Gtk::Label title("Title");
  Gtk::Label other("Other");
  title.get_style_context()->add_class("diro-app-bar-title");
  other.get_style_context()->add_class("diro-app-bar-title");
  page.pack_start(title, Gtk::PACK_SHRINK);
  page.pack_start(other, Gtk::PACK_SHRINK);
  window.show(page);
  const Argb themeInk = inkOf(other);

  setOwnLook(title, "color: " + cssColor(0xFFFFEECC) + ";");
  EXPECT_EQ(inkOf(title), 0xFFFFEECCu);
  setOwnLook(title, "color: " + cssColor(0xFF336699) + ";");
  EXPECT_EQ(inkOf(title), 0xFF336699u) << "the second look replaces the first";
  setOwnLook(title, "color: " + cssColor(0xFFFFEECC) + ";");
  EXPECT_EQ(inkOf(title), 0xFFFFEECCu) << "and the first comes back when asked again";
  EXPECT_EQ(inkOf(other), themeInk) << "the look is the widget's alone";

  // Taken while the look sets only the ink, so this is the fill the title has without a background
  // of its own.
  const Argb plainFill = backgroundOf(title);
  setOwnLook(title, "color: " + cssColor(0xFFFFEECC) + "; background-color: " + cssColor(0xFF00AA00) + ";");
  EXPECT_EQ(backgroundOf(title), 0xFF00AA00u);
  setOwnLook(title, "color: " + cssColor(0xFF336699) + ";");
  EXPECT_EQ(backgroundOf(title), plainFill) << "nothing of the replaced look stays";
}

// Widgets given the same look show it each, whichever of them goes first, and a widget given that
// look after every earlier holder is gone still shows it.
TEST(OwnLookTest, ALookSharedByWidgetsOutlivesEachOfThem) {
  testing::TestWindow window;
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  const std::string look = "color: " + cssColor(0xFF7A1F3D) + ";";
  auto first = std::make_unique<Gtk::Label>("First");
  auto second = std::make_unique<Gtk::Label>("Second");
  page.pack_start(*first, Gtk::PACK_SHRINK);
  page.pack_start(*second, Gtk::PACK_SHRINK);
  window.show(page);

  setOwnLook(*first, look);
  setOwnLook(*second, look);
  // Asking twice must leave the look in place on the second label, also after the first label is
  // destroyed below.
  setOwnLook(*second, look);
  EXPECT_EQ(inkOf(*first), 0xFF7A1F3Du);
  EXPECT_EQ(inkOf(*second), 0xFF7A1F3Du) << "the same look asked for twice";

  first.reset();
  EXPECT_EQ(inkOf(*second), 0xFF7A1F3Du) << "the other holder's going leaves it";
  Gtk::Label third("Third");
  page.pack_start(third, Gtk::PACK_SHRINK);
  third.show();
  setOwnLook(third, look);
  EXPECT_EQ(inkOf(third), 0xFF7A1F3Du);

  second.reset();
  // The third label is the last holder here; once it changes, no widget has the look when the
  // fourth asks for it.
  setOwnLook(third, "color: " + cssColor(0xFF112233) + ";");
  Gtk::Label fourth("Fourth");
  page.pack_start(fourth, Gtk::PACK_SHRINK);
  fourth.show();
  setOwnLook(fourth, look);
  EXPECT_EQ(inkOf(fourth), 0xFF7A1F3Du) << "a look no widget held any longer, asked for again";
  EXPECT_EQ(inkOf(third), 0xFF112233u);
}

}  // namespace
}  // namespace diro::ui
