#include <diro/testing/screen.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/kept_shadow.h>
#include <diro/ui/own_look.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen_sheet.h"

namespace diro::ui {
namespace {

constexpr int kRoom = 30;  // around the button, inside the row that is read back

// A look by state with shadows both outset and inset, as the GTK theme gives
// its buttons; a lit row's buttons get another; so does a pressed one (none
// outset) and a disabled one.
constexpr const char* kSheet =
    "button.shadow-test { background-image: none; background-color: rgba(200, "
    "220, 240, 0.8); border-radius: 9px; "
    "border: 1px solid rgba(20, 40, 90, 0.4); padding: 4px 10px; "
    "box-shadow: inset 0 1px rgba(255, 255, 255, 0.9), 0 2px 4px rgba(0, 0, 0, "
    "0.45); }\n"
    "button.shadow-test:hover { box-shadow: inset 0 1px white, 0 3px 8px 1px "
    "rgba(10, 20, 160, 0.5); }\n"
    "button.shadow-test:active { box-shadow: inset 0 2px 3px -1px rgba(0, 0, "
    "0, 0.4); }\n"
    "button.shadow-test:disabled { box-shadow: none; }\n";

// A theme's sheet for lit rows, as a page's theme gives (the row carries the
// class throughout).
std::string litSheet(const char* shadow, const char* background) {
  return std::string(".lit button.shadow-test { box-shadow: ") + shadow + "; background-color: " + background + "; }";
}

// A row holding one button with room around it, drawn as into its window and
// read back.
struct Row {
  Gtk::Box box{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button button;
  Gtk::Label text{"Save place"};

  explicit Row(const char* styleClass = "shadow-test") {
    button.add(text);
    if (*styleClass) button.get_style_context()->add_class(styleClass);
    button.set_margin_start(kRoom);
    button.set_margin_end(kRoom);
    button.set_margin_top(kRoom);
    button.set_margin_bottom(kRoom);
    button.set_valign(Gtk::ALIGN_START);
    button.set_halign(Gtk::ALIGN_START);
    box.pack_start(button, Gtk::PACK_SHRINK);
    box.show_all();
  }

  std::vector<std::uint32_t> drawn() { return testing::drawnInItsWindow(box); }
};

// Whether anything is painted just below the button (where an outset shadow
// falls).
bool anyShadowBelow(const Row& row, const std::vector<std::uint32_t>& pixels) {
  const int width = row.box.get_allocated_width();
  const int y = kRoom + row.button.get_allocated_height() + 1;
  for (int x = kRoom + 4; x < kRoom + row.button.get_allocated_width() - 4; ++x)
    if ((pixels[y * width + x] >> 24) != 0) return true;
  return false;
}

class KeptShadowTest : public ::testing::Test {
 protected:
  // The buttons' looks, on the screen as the application theme's sheet is.
  void SetUp() override { sheet_ = std::make_unique<detail::ScreenSheet>(kSheet); }
  void TearDown() override { sheet_.reset(); }

  std::unique_ptr<detail::ScreenSheet> sheet_;
  testing::TestWindow window_;
};

// After every change of size, state or look, the kept shadow is the shadow GTK
// paints for the same button (a picture kept across the change would show the
// previous one), and a repaint with nothing changed composites the picture
// without drawing it again.
TEST_F(KeptShadowTest, ItIsTheShadowGtkPaintsAfterEveryChange) {
  Gtk::Box both{Gtk::ORIENTATION_VERTICAL};
  Row kept, painted;
  keepShadow(kept.button);
  kept.box.get_style_context()->add_class("lit");
  painted.box.get_style_context()->add_class("lit");
  both.pack_start(kept.box, Gtk::PACK_SHRINK);
  both.pack_start(painted.box, Gtk::PACK_SHRINK);
  window_.show(both);
  std::optional<detail::ScreenSheet> sheet;

  const auto onBoth = [&](const std::function<void(Row&)>& change) {
    change(kept);
    change(painted);
  };
  const auto state = [](Gtk::StateFlags flags, bool on) {
    return
        [flags, on](Row& row) { on ? row.button.set_state_flags(flags, false) : row.button.unset_state_flags(flags); };
  };
  struct Step {
    const char* what;
    std::function<void(Row&)> change;
    bool shadowBelow;
  };
  const std::vector<Step> steps = {
      {"as laid out", [](Row&) {}, true},
      {"wider", [](Row& row) { row.button.set_size_request(150, -1); }, true},
      {"taller", [](Row& row) { row.button.set_size_request(150, 60); }, true},
      {"hovered", state(Gtk::STATE_FLAG_PRELIGHT, true), true},
      {"pressed", state(Gtk::STATE_FLAG_ACTIVE, true), false},
      {"released", state(Gtk::STATE_FLAG_ACTIVE, false), true},
      {"left", state(Gtk::STATE_FLAG_PRELIGHT, false), true},
      {"disabled", [](Row& row) { row.button.set_sensitive(false); }, false},
      {"enabled", [](Row& row) { row.button.set_sensitive(true); }, true},
      {"a sheet for lit rows",
       [&](Row& row) {
         if (&row == &kept) sheet.emplace(litSheet("0 0 12px 2px rgba(240, 160, 20, 0.7)", "#204060"));
       },
       true},
      {"the sheet changed",
       [&](Row& row) {
         if (&row == &kept) sheet->reload(litSheet("0 1px 3px rgba(0, 90, 0, 0.8)", "#204060"));
       },
       true},
      {"only its background changed",
       [&](Row& row) {
         if (&row == &kept) sheet->reload(litSheet("0 1px 3px rgba(0, 90, 0, 0.8)", "#e0a040"));
       },
       true},
      {"its own look", [](Row& row) { setOwnLook(row.button, "box-shadow: 0 4px 6px rgba(120, 0, 0, 0.6);"); }, true},
      {"its own look changed", [](Row& row) { setOwnLook(row.button, "border-color: rgb(200, 0, 200);"); }, true},
      {"the sheet gone",
       [&](Row& row) {
         if (&row == &kept) sheet.reset();
       },
       true},
      {"narrower", [](Row& row) { row.button.set_size_request(90, 40); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    onBoth(step.change);
    testing::pumpFrame(both);
    const std::vector<std::uint32_t> ours = kept.drawn();
    const std::vector<std::uint32_t> gtks = painted.drawn();
    ASSERT_EQ(ours.size(), gtks.size());
    ASSERT_EQ(kept.box.get_allocated_width(), painted.box.get_allocated_width());
    EXPECT_EQ(anyShadowBelow(painted, gtks), step.shadowBelow) << "the reference shows the shadow to match";
    // The box composited once from its picture rounds once where GTK's layers
    // (shadow, background, border) rounded each: a few levels on its
    // anti-aliased edge.
    EXPECT_LE(testing::largestChannelDifference(ours, gtks), 4) << "the same pixels as GTK's own shadow and button";
    const int renders = keptShadowRenders(kept.button);
    kept.drawn();
    EXPECT_EQ(keptShadowRenders(kept.button), renders) << "a repaint with nothing changed draws no picture";
  }
}

// A page's plain button in the GTK theme's raised look (a gradient, a border,
// an inset highlight and a blurred shadow) looks the same kept, in each of its
// states.
TEST_F(KeptShadowTest, APlainButtonLooksAsTheGtkThemeDrawsIt) {
  Gtk::Box both{Gtk::ORIENTATION_VERTICAL};
  Row kept(""), painted("");
  keepShadow(kept.button);
  both.pack_start(kept.box, Gtk::PACK_SHRINK);
  both.pack_start(painted.box, Gtk::PACK_SHRINK);
  window_.show(both);
  for (const auto [what, flags] :
       {std::pair{"normal", Gtk::STATE_FLAG_NORMAL}, std::pair{"hovered", Gtk::STATE_FLAG_PRELIGHT},
        std::pair{"pressed", Gtk::STATE_FLAG_ACTIVE}, std::pair{"disabled", Gtk::STATE_FLAG_INSENSITIVE}}) {
    SCOPED_TRACE(what);
    for (Row* row : {&kept, &painted}) row->button.set_state_flags(flags, true);
    testing::pumpFrame(both);
    const std::vector<std::uint32_t> ours = kept.drawn();
    const std::vector<std::uint32_t> gtks = painted.drawn();
    ASSERT_EQ(ours.size(), gtks.size());
    EXPECT_LE(testing::largestChannelDifference(ours, gtks), 4);
  }
}

// Its parent paints and invalidates the shadow beyond the button's box, as it
// did GTK's.
TEST_F(KeptShadowTest, ItsClipReachesAsFarAsItsShadow) {
  Row kept, painted;
  keepShadow(kept.button);
  Gtk::Box both{Gtk::ORIENTATION_VERTICAL};
  both.pack_start(kept.box, Gtk::PACK_SHRINK);
  both.pack_start(painted.box, Gtk::PACK_SHRINK);
  window_.show(both);
  testing::pumpFrame(both);
  const Gtk::Allocation clip = kept.button.get_clip(), box = kept.button.get_allocation();
  EXPECT_GT(clip.get_y() + clip.get_height(), box.get_y() + box.get_height() + 2) << "the clip takes in the shadow";
  // A repaint of the button alone (as the light's) repaints the shadow below it
  // too.
  kept.button.queue_draw();
  const std::vector<std::uint32_t> ours = kept.drawn();
  EXPECT_TRUE(anyShadowBelow(kept, ours));
}

// The theme's shadowed classes are put in the care of the kept shadows as they
// are placed; a finished button (its own finish, no GTK background) and a plain
// widget are not.
TEST_F(KeptShadowTest, TheThemesShadowedWidgetsAreKeptAsTheyArePlaced) {
  keepShadows();
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button filled("Save"), plain("Plain"), flat("Flat"), later("Later");
  flat.get_style_context()->add_class("flat");
  struct OwnPainting : Gtk::Button {
    bool on_draw(const Cairo::RefPtr<Cairo::Context>&) override { return true; }
  } ownPainting;
  filled.get_style_context()->add_class("diro-filled");
  Gtk::Box card;
  card.get_style_context()->add_class("diro-card");
  FinishedButton finished{ButtonFinish{}};
  finished.get_style_context()->add_class("diro-filled");
  Gtk::Label text("Not a button");
  later.get_style_context()->add_class("flat");
  for (Gtk::Widget* widget :
       std::vector<Gtk::Widget*>{&filled, &plain, &flat, &card, &finished, &ownPainting, &text, &later})
    column.pack_start(*widget, Gtk::PACK_SHRINK);
  EXPECT_TRUE(hasKeptShadow(filled));
  EXPECT_TRUE(hasKeptShadow(card));
  EXPECT_TRUE(hasKeptShadow(plain)) << "the GTK theme's raised button";
  EXPECT_FALSE(hasKeptShadow(flat));
  EXPECT_FALSE(hasKeptShadow(finished));
  EXPECT_FALSE(hasKeptShadow(ownPainting));
  EXPECT_FALSE(hasKeptShadow(text));
  // Flat when it was placed, raised since: taken in when it is realized.
  EXPECT_FALSE(hasKeptShadow(later));
  later.get_style_context()->remove_class("flat");
  window_.show(column);
  EXPECT_TRUE(hasKeptShadow(later));
}

}  // namespace
}  // namespace diro::ui
