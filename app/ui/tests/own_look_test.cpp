#include <diro/testing/screen.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_css.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace diro::ui {
namespace {

Argb inkOf(Gtk::Widget& widget) {
  const Gdk::RGBA ink = widget.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
  return 0xFF000000u | unsigned(ink.get_red_u() / 257) << 16 | unsigned(ink.get_green_u() / 257) << 8 |
         unsigned(ink.get_blue_u() / 257);
}

Argb backgroundOf(Gtk::Widget& widget) {
  GdkRGBA* fill = nullptr;
  gtk_style_context_get(widget.get_style_context()->gobj(), GTK_STATE_FLAG_NORMAL, "background-color", &fill, nullptr);
  const Argb argb = unsigned(fill->alpha * 255 + 0.5) << 24 | unsigned(fill->red * 255 + 0.5) << 16 |
                    unsigned(fill->green * 255 + 0.5) << 8 | unsigned(fill->blue * 255 + 0.5);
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

  const Argb plainFill = backgroundOf(title);
  setOwnLook(title, "color: " + cssColor(0xFFFFEECC) + "; background-color: " + cssColor(0xFF00AA00) + ";");
  EXPECT_EQ(backgroundOf(title), 0xFF00AA00u);
  setOwnLook(title, "color: " + cssColor(0xFF336699) + ";");
  EXPECT_EQ(backgroundOf(title), plainFill) << "nothing of the replaced look stays";
}

}  // namespace
}  // namespace diro::ui
