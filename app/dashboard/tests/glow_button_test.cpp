#include <diro/dashboard/dash_glow_button.h>
#include <diro/testing/screen.h>
#include <diro/ui/own_look.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace diro::dashboard {
namespace {

constexpr ui::Argb kGlowColour = 0x2E4A6CF0;
constexpr int kMargin = 40;  // room for the glow inside the row that is read back

// The look both buttons share; only the reference keeps GTK's own shadow in it.
std::string lookOf(bool withShadow) {
  return std::string("background-image: none; background-color: rgba(240, 232, 210, 0.7); border-radius: 18px; "
                     "border: 1px solid rgba(74, 108, 240, 0.26); padding: 2px 10px; min-height: 44px; ") +
         (withShadow ? "box-shadow: 0 0 14px 1px " + ui::cssColor(kGlowColour) + ";" : "box-shadow: none;");
}

// A row holding one button with room around it, drawn as into its window and read back.
struct Row {
  Gtk::Box box{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label text{"Temple"};

  explicit Row(Gtk::Button& button) {
    button.add(text);
    button.set_margin_start(kMargin);
    button.set_margin_end(kMargin);
    button.set_margin_top(kMargin);
    button.set_margin_bottom(kMargin);
    button.set_valign(Gtk::ALIGN_START);
    button.set_halign(Gtk::ALIGN_START);
    box.pack_start(button, Gtk::PACK_SHRINK);
    box.show_all();
  }

  std::vector<std::uint32_t> drawn() { return testing::drawnInItsWindow(box); }
};

bool anyGlowBeside(const std::vector<std::uint32_t>& pixels, int width) {
  // The pixels a few past the button's left edge, halfway down its height.
  for (int x = kMargin - 8; x < kMargin - 1; ++x)
    if ((pixels[(kMargin + 20) * width + x] >> 24) != 0) return true;
  return false;
}

class GlowButtonTest : public ::testing::Test {
 protected:
  testing::TestWindow window_;
};

// The kept glow is the glow GTK paints for the same shadow, at every size the button takes, and
// it is drawn again only when the size or the glow changes.
TEST_F(GlowButtonTest, ItsGlowIsTheShadowGtkPaintsAndIsDrawnOncePerSize) {
  Gtk::Box both{Gtk::ORIENTATION_VERTICAL};
  DiroDashGlowButton glowing;
  ui::setOwnLook(glowing, lookOf(false));
  glowing.setGlow({kGlowColour, 14, 1, 18});
  Row kept(glowing);
  // A button of a class of its own: its box is painted by GTK at each paint, not kept.
  struct PaintedByGtk : Gtk::Button {};
  PaintedByGtk reference;
  ui::setOwnLook(reference, lookOf(true));
  Row painted(reference);
  both.pack_start(kept.box, Gtk::PACK_SHRINK);
  both.pack_start(painted.box, Gtk::PACK_SHRINK);
  window_.show(both);

  for (const auto [width, height] : {std::pair{80, 48}, std::pair{80, 48}, std::pair{132, 48}, std::pair{132, 60}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    glowing.set_size_request(width, height);
    reference.set_size_request(width, height);
    const int rendersBefore = glowing.glowRenders();
    const std::vector<std::uint32_t> ours = kept.drawn();
    const std::vector<std::uint32_t> gtks = painted.drawn();
    ASSERT_EQ(ours.size(), gtks.size());
    ASSERT_EQ(kept.box.get_allocated_width(), painted.box.get_allocated_width());
    EXPECT_TRUE(anyGlowBeside(gtks, painted.box.get_allocated_width())) << "the reference has a glow to match";
    EXPECT_LE(testing::largestChannelDifference(ours, gtks), 2) << "the same pixels as GTK's own shadow, glow and box";
    kept.drawn();
    EXPECT_LE(glowing.glowRenders() - rendersBefore, 1) << "a repaint at the same size composites the kept glow";
  }

  // A changed glow is drawn anew; none leaves nothing beside the box.
  glowing.setGlow({});
  const std::vector<std::uint32_t> plain = kept.drawn();
  EXPECT_FALSE(anyGlowBeside(plain, kept.box.get_allocated_width())) << "no glow after it was taken away";
}

}  // namespace
}  // namespace diro::dashboard
