// Icons of the icon theme drawn in a palette's colour.

#include <diro/ui/tinted_icon.h>

#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/icontheme.h>

#include <cstring>

namespace diro::ui {
namespace {

// The colour of every pixel that is drawn at all, or 0 when pixels differ or none is drawn.
Argb onlyInk(const Glib::RefPtr<Gdk::Pixbuf>& pixbuf) {
  Argb ink = 0;
  const int channels = pixbuf->get_n_channels();
  const guint8* pixels = pixbuf->get_pixels();
  for (int y = 0; y < pixbuf->get_height(); ++y) {
    for (int x = 0; x < pixbuf->get_width(); ++x) {
      const guint8* p = pixels + y * pixbuf->get_rowstride() + x * channels;
      if (channels < 4 || p[3] < 250) continue;  // the anti-aliased rim blends
      const Argb colour = 0xFF000000u | (Argb(p[0]) << 16) | (Argb(p[1]) << 8) | p[2];
      if (ink && colour != ink) return 0;
      ink = colour;
    }
  }
  return ink;
}

TEST(TintedIconTest, ASymbolicIconTakesTheColourAtItsSizeAndTakesANewOne) {
  TintedIcon icon("go-previous-symbolic", 27, 0xFF3366CC);
  Glib::RefPtr<Gdk::Pixbuf> first = icon.get_pixbuf();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->get_width(), 27);
  EXPECT_EQ(first->get_height(), 27);
  EXPECT_EQ(onlyInk(first), 0xFF3366CCu);
  icon.setColour(0xFFE8C58F);
  EXPECT_EQ(onlyInk(icon.get_pixbuf()), 0xFFE8C58Fu);
  EXPECT_EQ(icon.colour(), 0xFFE8C58Fu);

  // Drawn in its colour also inside a disabled container.
  testing::TestWindow window(100, 100);
  Gtk::Box box;
  TintedIcon shown("go-previous-symbolic", 48, 0xFF3366CC);
  box.pack_start(shown, Gtk::PACK_EXPAND_WIDGET);
  box.set_sensitive(false);
  window.show(box);
  testing::pumpFrame(shown);
  bool inked = false;
  for (int x = 0; x < 100 && !inked; ++x) {
    for (int y = 0; y < 100 && !inked; ++y) inked = testing::drawnPixel(window.window(), x, y) == 0xFF3366CCu;
  }
  EXPECT_TRUE(inked) << "not dimmed";

  TintedIcon unknown("no-such-icon-anywhere", 20, 0xFF3366CC);
  ASSERT_TRUE(unknown.get_pixbuf()) << "the theme's missing-image icon stands in";
  EXPECT_EQ(unknown.get_pixbuf()->get_width(), 20);
}

// Drawn again and again onto the window's kind of picture and onto an image, the icon shows the
// same pixels on both and, once given a new colour, the new one: a picture kept from an earlier
// paint must not outlive its colour.
TEST(TintedIconTest, EveryRepaintShowsTheColourItHasNowOnTheWindowAsOnAnImage) {
  testing::TestWindow window(100, 100);
  TintedIcon icon("go-previous-symbolic", 48, 0xFF3366CC);
  window.show(icon);
  testing::pumpFrame(icon);
  const int width = icon.get_allocated_width(), height = icon.get_allocated_height();
  Glib::RefPtr<Gdk::Window> gdkWindow = icon.get_window();
  ASSERT_TRUE(gdkWindow);
  // The second of two paints, each onto a fresh target of the kind: the one that finds a picture.
  auto drawnOnto = [&](bool windowKind) {
    Cairo::RefPtr<Cairo::Surface> target;
    for (int paint = 0; paint < 2; ++paint) {
      target = windowKind ? gdkWindow->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, width, height)
                          : Cairo::RefPtr<Cairo::Surface>(Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height));
      gtk_widget_draw(GTK_WIDGET(icon.gobj()), Cairo::Context::create(target)->cobj());
    }
    return Glib::wrap(gdk_pixbuf_get_from_surface(target->cobj(), 0, 0, width, height));
  };
  for (const Argb colour : {0xFF3366CCu, 0xFFE8C58Fu, 0xFF3366CCu}) {
    SCOPED_TRACE(::testing::Message() << std::hex << colour);
    icon.setColour(colour);
    testing::pumpFrame(icon);
    const Glib::RefPtr<Gdk::Pixbuf> onImage = drawnOnto(false);
    const Glib::RefPtr<Gdk::Pixbuf> onWindow = drawnOnto(true);
    EXPECT_EQ(onlyInk(onImage), colour);
    EXPECT_EQ(onlyInk(onWindow), colour);
    ASSERT_EQ(onImage->get_rowstride(), onWindow->get_rowstride());
    EXPECT_EQ(std::memcmp(onImage->get_pixels(), onWindow->get_pixels(), std::size_t(onImage->get_rowstride()) * height), 0)
        << "the same pixels on the window's kind of picture as on an image";
  }
}

// Under a hold, icons wait for the last hold to end; one that goes meanwhile is skipped, and a
// colour given meanwhile is the one it loads in.
TEST(TintedIconTest, IconsMadeUnderAHoldLoadWhenTheLastHoldEnds) {
  auto outer = std::make_unique<TintedIconHold>();
  auto inner = std::make_unique<TintedIconHold>();
  TintedIcon kept("go-previous-symbolic", 16, 0xFF3366CC);
  auto gone = std::make_unique<TintedIcon>("go-next-symbolic", 16, 0xFF3366CC);
  kept.setColour(0xFFE8C58F);
  EXPECT_FALSE(kept.get_pixbuf());
  gone.reset();
  inner.reset();
  EXPECT_TRUE(TintedIconHold::active());
  EXPECT_FALSE(kept.get_pixbuf()) << "another hold is still there";
  outer.reset();
  EXPECT_FALSE(TintedIconHold::active());
  ASSERT_TRUE(kept.get_pixbuf());
  EXPECT_EQ(onlyInk(kept.get_pixbuf()), 0xFFE8C58Fu);

  TintedIcon later("go-previous-symbolic", 16, 0xFF3366CC);
  EXPECT_TRUE(later.get_pixbuf()) << "made without a hold, it loads at once";
}

// A glyph names its symbolic icon when the theme has one, then its own icon, then one of a like
// meaning, else a generic one.
TEST(TintedIconTest, AGlyphNamesTheThemesSymbolicIconThenItsOwnThenAGenericOne) {
  auto theme = Gtk::IconTheme::get_default();
  ASSERT_TRUE(theme->has_icon("edit-find-symbolic"));
  EXPECT_EQ(iconNameOf({"edit-find", DiroIconStyle::outlined}), "edit-find-symbolic");
  ASSERT_TRUE(theme->has_icon("utilities-terminal-symbolic"));
  EXPECT_EQ(iconNameOf({"terminal", DiroIconStyle::rounded}), "utilities-terminal-symbolic") << "a like icon";
  EXPECT_EQ(iconNameOf({"no-such-glyph-here", DiroIconStyle::rounded}), "applications-system-symbolic");
  EXPECT_EQ(iconNameOf({}), "applications-system-symbolic");
}

}  // namespace
}  // namespace diro::ui
