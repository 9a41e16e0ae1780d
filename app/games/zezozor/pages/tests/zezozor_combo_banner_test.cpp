// The combo banner on screen: it comes in, grows into a milestone, turns icy and goes, each over
// 180 ms of frames, at once without animations, and asks for no frames once it has arrived.

#include <diro/games/zezozor/pages/zezozor_colors.h>
#include <diro/games/zezozor/pages/zezozor_combo_banner.h>
#include <diro/testing/screen.h>
#include <diro/ui/frame_source.h>

#include <gtest/gtest.h>
#include <gtkmm/settings.h>

namespace diro::games {
namespace {

using namespace std::chrono_literals;
namespace C = zezozor_colors;

ZezozorComboBanner hits(int count) {
  return {.shown = true, .text = std::to_string(count) + " HIT COMBO", .semantics = std::to_string(count) + " hit combo"};
}

ZezozorComboBanner milestone(int count) {
  ZezozorComboBanner banner = hits(count);
  banner.text += " \u2022 ZEZOZOR IS HIM";
  banner.fontSize = 15.4;
  banner.milestone = true;
  return banner;
}

class ComboBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
    window.show(banner);
    testing::pump();
  }
  void TearDown() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  void frames(std::chrono::milliseconds time) {
    frames_.advance(time);
    testing::pump();
  }
  // A first frame starts the change; then `time` passes.
  void after(std::chrono::milliseconds time) {
    frames(0ms);
    frames(time);
  }
  std::string shownText() { return testing::find<Gtk::Label>(window.window(), "zezozor-combo-status").get_text(); }

  ui::ManualFrameSource frames_;
  ZezozorComboBannerView banner{frames_};
  testing::TestWindow window{360, 120};
};

TEST_F(ComboBannerTest, EachChangeOfTheBannersLookTakesAHundredAndEightyMilliseconds) {
  EXPECT_FALSE(banner.get_visible()) << "no chain, no banner";
  banner.show(hits(2), 1);
  EXPECT_EQ(shownText(), "2 HIT COMBO") << "the words at once";
  after(90ms);
  EXPECT_NEAR(banner.look().opacity, 0.5, 0.01) << "fading in, halfway";
  EXPECT_EQ(banner.look().fontSize, 10) << "at its own size all the way in";
  frames(90ms);
  EXPECT_EQ(banner.look().opacity, 1);
  EXPECT_NEAR(banner.get_opacity(), 1, 0.01);
  EXPECT_FALSE(banner.changing()) << "arrived: no more frames";

  // A milestone: larger, wider, gold, over the same time; a new count in between changes the
  // words and not the way.
  banner.show(milestone(5), 1);
  after(45ms);
  banner.show(milestone(6), 1);
  EXPECT_EQ(shownText(), "6 HIT COMBO \u2022 ZEZOZOR IS HIM");
  frames(45ms);
  EXPECT_NEAR(banner.look().fontSize, 10 + (15.4 - 10) * 0.5, 0.01);
  EXPECT_NEAR(banner.look().outlineWidth, 1.5, 0.01);
  frames(90ms);
  EXPECT_EQ(banner.look().fontSize, 15.4);
  EXPECT_EQ(banner.look().ink, C::kGold);
  EXPECT_FALSE(banner.changing());

  // The chain breaks: the banner fades with its last words.
  banner.show({}, 1);
  after(90ms);
  EXPECT_TRUE(banner.get_visible());
  EXPECT_EQ(shownText(), "6 HIT COMBO \u2022 ZEZOZOR IS HIM");
  EXPECT_NEAR(banner.look().opacity, 0.5, 0.01);
  frames(90ms);
  EXPECT_FALSE(banner.get_visible());
  EXPECT_FALSE(banner.changing());
}

TEST_F(ComboBannerTest, WithoutAnimationsTheBannerChangesAtOnce) {
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  banner.show(hits(3), 1);
  EXPECT_TRUE(banner.get_visible());
  EXPECT_EQ(banner.look().opacity, 1);
  ZezozorComboBanner snow = hits(3);
  snow.text = "\u2744 SNOW MODE 9.5s \u2022 3 HIT COMBO";
  snow.snow = true;
  banner.show(snow, 1);
  EXPECT_EQ(banner.look().ink, C::kIce);
  EXPECT_FALSE(banner.changing());
  banner.show({}, 1);
  EXPECT_FALSE(banner.get_visible());
}

}  // namespace
}  // namespace diro::games
