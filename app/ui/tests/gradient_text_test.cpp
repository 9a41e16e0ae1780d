// Text filled with a gradient, drawn scaled and moved without a new layout.

#include <diro/ui/gradient_text.h>

#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>
#include <diro/ui/own_look.h>

#include <cairomm/surface.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <optional>

namespace diro::ui {
namespace {

// Where the label's opaque glyph pixels lie, drawn on its own: the leftmost and rightmost
// columns with one, and the colours there.
struct Inked {
  int left = -1, right = -1;
  Argb leftColour = 0, rightColour = 0;
};

Inked inked(Gtk::Widget& widget) {
  testing::pumpFrame(widget);
  const int width = widget.get_allocated_width();
  const int height = widget.get_allocated_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  gtk_widget_draw(widget.gobj(), Cairo::Context::create(surface)->cobj());
  surface->flush();
  Inked found;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const auto* p = reinterpret_cast<const std::uint32_t*>(surface->get_data() + y * surface->get_stride()) + x;
      if (alphaOf(*p) < 250) continue;  // the antialiased rims blend
      if (found.left < 0) {
        found.left = x;
        found.leftColour = *p;
      }
      found.right = x;
      found.rightColour = *p;
      break;
    }
  }
  return found;
}

TEST(GradientTextTest, TheGlyphsTakeTheGradientAndTheTransformMovesOnlyThePaint) {
  testing::TestWindow window(420, 140);
  Gtk::Box root;
  ui::setOwnLook(root, "background-color: #000000;");
  GradientText text({0xFFFF0000, 0xFF0000FF});
  text.set_text("MMMMMMMMMMMM");
  ui::setOwnLook(text, "color: #FFFFFF; font-size: 30px; font-weight: bold;");
  root.pack_start(text, Gtk::PACK_EXPAND_WIDGET);
  window.show(root);

  const Inked full = inked(text);
  ASSERT_GE(full.left, 0) << "the text is drawn";
  EXPECT_GT(redOf(full.leftColour), 3 * blueOf(full.leftColour)) << "red at the left";
  EXPECT_GT(blueOf(full.rightColour), 3 * redOf(full.rightColour)) << "blue at the right";
  EXPECT_TRUE(testing::drawnTextColours(text).has_value()) << "the readable-text check reads it as a label";

  int naturalWidth = 0, minimumWidth = 0;
  text.get_preferred_width(minimumWidth, naturalWidth);
  text.setPaintTransform(0.5, 0);
  const Inked half = inked(text);
  const double middle = text.get_allocated_width() / 2.0;
  EXPECT_NEAR(half.right - half.left, (full.right - full.left) / 2.0, 3) << "half as wide";
  EXPECT_NEAR((half.left + half.right) / 2.0, middle, 3) << "about the middle";
  int naturalAfter = 0;
  text.get_preferred_width(minimumWidth, naturalAfter);
  EXPECT_EQ(naturalAfter, naturalWidth) << "the layout stays";

  // Lowered by its own height, nothing of it is left in its box.
  text.setPaintTransform(1, text.get_allocated_height());
  EXPECT_LT(inked(text).left, 0);

  // Without colours it is a plain label.
  text.setPaintTransform(1, 0);
  text.setColours({});
  const Inked plain = inked(text);
  EXPECT_EQ(plain.leftColour, 0xFFFFFFFFu);
  EXPECT_EQ(plain.rightColour, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace diro::ui
