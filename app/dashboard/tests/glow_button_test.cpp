#include "../src/glow_store.h"

#include <diro/dashboard/dash_glow_button.h>
#include <diro/platform/paths.h>
#include <diro/testing/read_file.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/own_look.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::filesystem::path> keptGlows() {
  std::vector<std::filesystem::path> files;
  const auto directory = platform::diroCacheDirectory() / "glows";
  if (std::filesystem::exists(directory))
    for (const auto& entry : std::filesystem::directory_iterator(directory)) files.push_back(entry.path());
  return files;
}

// One button of the header's kind, as a start of the shell makes it: a new widget that knows
// nothing of earlier ones but what the user's cache holds.
struct HeaderButton {
  DiroDashGlowButton button;
  Row row{button};

  explicit HeaderButton(int width = 96, ui::Argb colour = kGlowColour) {
    ui::setOwnLook(button, lookOf(false));
    button.setGlow({colour, 14, 1, 18});
    button.set_size_request(width, 48);
  }
};

// The glow rendered at one start is kept in the user's cache; the next start's button composites
// it without GTK rendering it again, to the same pixels.
class KeptGlowTest : public GlowButtonTest {
 protected:
  testing::TemporaryDirectory cache_{"diro-glows"};
  testing::ScopedEnvironment cacheHome_{"XDG_CACHE_HOME", cache_.path().c_str()};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};

  void SetUp() override { window_.show(column_); }

  // The pixels of a new header button's row, put in the window below the rows still alive.
  std::vector<std::uint32_t> drawnByANewButton(std::unique_ptr<HeaderButton>& into, int width = 96,
                                               ui::Argb colour = kGlowColour) {
    into = std::make_unique<HeaderButton>(width, colour);
    column_.pack_start(into->row.box, Gtk::PACK_SHRINK);
    return into->row.drawn();
  }
};

TEST_F(KeptGlowTest, ALaterStartCompositesTheKeptRenderingInsteadOfRenderingAgain) {
  std::unique_ptr<HeaderButton> first, second, wider, otherColour;
  const std::vector<std::uint32_t> rendered = drawnByANewButton(first);
  EXPECT_EQ(first->button.glowRendersByGtk(), 1);
  ASSERT_EQ(keptGlows().size(), 1u) << "the rendering is kept";

  const std::vector<std::uint32_t> kept = drawnByANewButton(second);
  EXPECT_EQ(second->button.glowRendersByGtk(), 0) << "the kept rendering is used, not rendered again";
  EXPECT_EQ(testing::largestChannelDifference(kept, rendered), 0) << "the kept glow is the rendered one";
  EXPECT_TRUE(anyGlowBeside(kept, second->row.box.get_allocated_width()));

  // What the rendering depends on is part of what it is kept under.
  drawnByANewButton(wider, 132);
  EXPECT_EQ(wider->button.glowRendersByGtk(), 1) << "another size is rendered anew";
  drawnByANewButton(otherColour, 96, 0x40F0A040);
  EXPECT_EQ(otherColour->button.glowRendersByGtk(), 1) << "another colour is rendered anew";
  EXPECT_EQ(keptGlows().size(), 3u);
}

TEST_F(KeptGlowTest, ABadOrShortKeptFileIsIgnoredRenderedAgainAndMadeWhole) {
  std::unique_ptr<HeaderButton> first;
  const std::vector<std::uint32_t> rendered = drawnByANewButton(first);
  ASSERT_EQ(keptGlows().size(), 1u);
  const std::filesystem::path file = keptGlows().front();
  const std::string whole = diro::testing::readFile(file);
  ASSERT_GT(whole.size(), 1000u);

  const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> spoilt = {
      {"empty", [](std::string) { return std::string(); }},
      {"cut short in its pixels", [](std::string e) { return e.substr(0, e.size() - 100); }},
      {"cut short in its header", [](std::string e) { return e.substr(0, 20); }},
      {"one pixel byte changed", [](std::string e) { e[e.size() - 2000] ^= 0x10; return e; }},
      {"bytes beyond its end", [](std::string e) { return e + "more"; }},
      {"another version", [](std::string e) { e[8] = char(e[8] + 1); return e; }},
      {"another magic", [](std::string e) { e[0] = 'X'; return e; }},
      {"a width that does not add up", [](std::string e) { e[12] = char(e[12] + 1); return e; }},
      {"another key", [](std::string e) { e[40] ^= 0x01; return e; }},
  };
  for (const auto& [what, spoil] : spoilt) {
    SCOPED_TRACE(what);
    writeBytes(file, spoil(whole));
    std::unique_ptr<HeaderButton> next;
    const std::vector<std::uint32_t> drawn = drawnByANewButton(next);
    EXPECT_EQ(next->button.glowRendersByGtk(), 1) << "a bad entry is rendered again";
    EXPECT_EQ(testing::largestChannelDifference(drawn, rendered), 0) << "nothing of the bad entry is drawn";
    EXPECT_TRUE(diro::testing::readFile(file) == whole) << "the entry is made whole again";
  }
}

TEST(GlowStoreTest, KeepsWholeEntriesOfItsKeyAndRefusesPixelsThatDoNotFillTheirSides) {
  testing::TemporaryDirectory directory{"diro-glow-store"};
  const GlowStore store(directory / "glows");
  const std::string key = glowKey("box-shadow: 0 0 14px 1px red;", 96, 48, 29, 1);
  GlowPixels pixels{3, 2, std::vector<std::uint8_t>(3 * 2 * 4)};
  for (std::size_t i = 0; i < pixels.bytes.size(); ++i) pixels.bytes[i] = std::uint8_t(i * 7);

  EXPECT_FALSE(store.find(key)) << "nothing kept yet";
  ASSERT_TRUE(store.store(key, pixels));
  EXPECT_EQ(store.find(key), pixels);
  EXPECT_FALSE(store.find(glowKey("box-shadow: 0 0 14px 1px red;", 96, 48, 29, 2))) << "another scale";
  EXPECT_FALSE(store.find(glowKey("box-shadow: 0 0 14px 2px red;", 96, 48, 29, 1))) << "another sheet";
  EXPECT_FALSE(decodeGlowEntry(encodeGlowEntry(key, pixels), key + " ")) << "a key is compared whole";

  GlowPixels ragged = pixels;
  ragged.bytes.pop_back();
  EXPECT_FALSE(store.store(key, ragged));
  EXPECT_FALSE(store.store(key, GlowPixels{}));
  EXPECT_EQ(store.find(key), pixels) << "a refused store leaves the entry as it was";
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory / "glows")) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left beside the entry";
}

}  // namespace
}  // namespace diro::dashboard
