// The readable-text check against texts whose colours are known: each drawn on a swatch of its
// own, in colours and sizes set by a style sheet of the test.

#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <gdkmm/screen.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/textview.h>

#include <cstdio>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace diro::testing {
namespace {

std::string hex(ui::Argb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFFu);
  return text;
}

class ReadableTextTest : public ::testing::Test {
 protected:
  ReadableTextTest() { column_.set_spacing(4); }

  // A label with `key` in `ink` on a swatch of `background`, at `pixels` and `weight`.
  Gtk::Label& swatch(const std::string& key, const std::string& text, ui::Argb ink, ui::Argb background,
                     double pixels = 15, int weight = 400) {
    auto box = std::make_unique<Gtk::EventBox>();
    box->get_style_context()->add_class("swatch-" + key);
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    ui::setKey(*label, key);
    box->add(*label);
    css_ += ".swatch-" + key + " { background-color: " + hex(background) + "; padding: 6px; }\n" +
            ".swatch-" + key + " label { color: " + hex(ink) + "; font-size: " + std::to_string(pixels) +
            "px; font-weight: " + std::to_string(weight) + "; }\n";
    style_.load(css_);
    column_.pack_start(*box, Gtk::PACK_SHRINK);
    swatches_.push_back(std::move(box));
    return *label;
  }

  void show() {
    window_.show(column_);
    pumpFrame(window_.window());
  }

  std::vector<TextContrastFault> faults() { return findUnreadableText(window_.window()); }

  TestWindow window_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  std::vector<std::unique_ptr<Gtk::EventBox>> swatches_;
  ScreenStyleSheet style_;
  std::string css_;
};

TEST_F(ReadableTextTest, FailsDarkGreyOnDarkGreyAndPassesBlackOnWhite) {
  swatch("murky", "Morning reading", 0xFF333333, 0xFF2B2B2B);
  swatch("plain", "Morning reading", 0xFF000000, 0xFFFFFFFF);
  show();
  const std::vector<TextContrastFault> found = faults();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "Morning reading");
  EXPECT_EQ(found[0].where, "murky");
  EXPECT_EQ(found[0].ink, 0xFF333333u) << hex(found[0].ink) << ": the colour at a fully covered pixel";
  EXPECT_EQ(found[0].background, 0xFF2B2B2Bu) << hex(found[0].background);
  EXPECT_NEAR(found[0].ratio, ui::contrastRatio(0xFF333333, 0xFF2B2B2B), 0.01);
  EXPECT_EQ(found[0].required, 4.5);
  std::ostringstream told;
  told << found[0];
  EXPECT_EQ(told.str(), "\"Morning reading\" (murky) is drawn #333333 on #2B2B2B: 1.12:1, needs 4.5:1");

  EXPECT_NONFATAL_FAILURE(expectReadableText(window_.window(), "the gallery"),
                          "the gallery: \"Morning reading\" (murky)");
}

// Grey 0xFF8A8A8A on white is 3.45:1: enough for large text only.
TEST_F(ReadableTextTest, LargeTextNeedsThreeToOneAndBoldCountsAsLargeFromAboutNineteenPixels) {
  struct Case {
    const char* key;
    double pixels;
    int weight;
    bool readable;
  };
  const Case cases[] = {
      {"body", 16, 400, false},     {"just-below", 23, 400, false}, {"large", 24, 400, true},
      {"bold-small", 18, 700, false}, {"bold-large", 19, 700, true}, {"regular-19", 19, 400, false},
  };
  for (const Case& c : cases) swatch(c.key, "Psalms", 0xFF8A8A8A, 0xFFFFFFFF, c.pixels, c.weight);
  show();
  std::vector<std::string> unreadable;
  for (const TextContrastFault& fault : faults()) {
    unreadable.push_back(fault.where);
    EXPECT_EQ(fault.required, 4.5) << fault.where;
  }
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (!c.readable) expected.push_back(c.key);
  }
  EXPECT_EQ(unreadable, expected);
}

TEST_F(ReadableTextTest, ReadsColoursFromPixelsAndLeavesOutWhatNobodyCanSeeOrUse) {
  // A colour that only the markup gives, over a style sheet that says black.
  swatch("marked", "", 0xFF000000, 0xFF202020).set_markup("<span foreground='#2A2A2A'>Gospels</span>");
  Gtk::Label& disabled = swatch("disabled", "Not now", 0xFF333333, 0xFF2B2B2B);
  disabled.set_sensitive(false);
  // An entry's placeholder and a text view's text, drawn in the page's grey on its grey.
  css_ += "@define-color placeholder_text_color #454545;\nentry.murky, entry.murky text, textview.murky text { color: #444444; background-color: #3A3A3A; }\n";
  style_.load(css_);
  Gtk::Entry search;
  search.set_placeholder_text("Search the library");
  search.get_style_context()->add_class("murky");
  ui::setKey(search, "search");
  column_.pack_start(search, Gtk::PACK_SHRINK);
  Gtk::Entry name;
  name.set_text("Ruth");
  name.get_style_context()->add_class("murky");
  ui::setKey(name, "name");
  column_.pack_start(name, Gtk::PACK_SHRINK);
  Gtk::TextView notes;
  notes.get_buffer()->set_text("Call back Tuesday");
  notes.get_style_context()->add_class("murky");
  ui::setKey(notes, "notes");
  column_.pack_start(notes, Gtk::PACK_SHRINK);
  // A label scrolled out of its view.
  Gtk::ScrolledWindow scroller;
  scroller.set_size_request(-1, 60);
  Gtk::Box tall(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box spacer;
  spacer.set_size_request(-1, 400);
  tall.pack_start(spacer, Gtk::PACK_SHRINK);
  auto hiddenBox = std::make_unique<Gtk::EventBox>();
  hiddenBox->get_style_context()->add_class("swatch-disabled");  // the same murky colours
  Gtk::Label scrolledAway("Scrolled away");
  ui::setKey(scrolledAway, "scrolled-away");
  hiddenBox->add(scrolledAway);
  tall.pack_start(*hiddenBox, Gtk::PACK_SHRINK);
  scroller.add(tall);
  column_.pack_start(scroller, Gtk::PACK_SHRINK);
  swatches_.push_back(std::move(hiddenBox));
  show();
  // A focused field shows no placeholder: the window's first field must not have the focus.
  window_.window().unset_focus();
  pumpFrame(window_.window());

  std::vector<std::string> where;
  for (const TextContrastFault& fault : faults()) where.push_back(fault.where);
  EXPECT_EQ(where, (std::vector<std::string>{"marked", "search", "name", "notes"}));

  // Under a modal barrier the page is not read; the modal entry is.
  Gtk::EventBox modal;
  modal.get_style_context()->add_class("swatch-marked");
  Gtk::Label question("Keep this plan?");
  ui::setKey(question, "question");
  modal.add(question);
  window_.host().addModal(modal);
  modal.show_all();
  pumpFrame(window_.window());
  where.clear();
  for (const TextContrastFault& fault : faults()) where.push_back(fault.where);
  EXPECT_EQ(where, std::vector<std::string>{"question"});
  window_.host().removeModal(modal);
}

// Of a text at the bottom edge of a scrolled list, the tops of its letters that show are not
// judged (their faint edges would fail); once half of it is in view it is.
TEST_F(ReadableTextTest, ASliverOfTextAtTheEdgeOfAScrolledListIsNotJudged) {
  css_ += ".murky-row { background-color: #2B2B2B; } .murky-row label { color: #333333; font-size: 15px; }\n";
  style_.load(css_);
  Gtk::ScrolledWindow scroller;
  scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller.set_size_request(-1, 100);
  Gtk::Box rows(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box spacer;
  spacer.set_size_request(-1, 95);
  Gtk::EventBox row;
  row.get_style_context()->add_class("murky-row");
  Gtk::Label last("The last row");
  ui::setKey(last, "last");
  row.add(last);
  Gtk::Box below;
  below.set_size_request(-1, 300);
  rows.pack_start(spacer, Gtk::PACK_SHRINK);
  rows.pack_start(row, Gtk::PACK_SHRINK);
  rows.pack_start(below, Gtk::PACK_SHRINK);
  scroller.add(rows);
  column_.pack_start(scroller, Gtk::PACK_SHRINK);
  show();
  EXPECT_TRUE(faults().empty()) << "five pixels of it in view";
  scroller.get_vadjustment()->set_value(40);
  pumpFrame(window_.window());
  const std::vector<TextContrastFault> found = faults();
  ASSERT_EQ(found.size(), 1u) << "all of it in view";
  EXPECT_EQ(found[0].where, "last");
}

// A text under a panel all but opaque is covered, not drawn faint: it is not judged. Under a
// half-clear one it shows as a ghost of itself, and that is judged.
TEST_F(ReadableTextTest, ATextUnderAnAllButOpaquePanelIsNotJudgedButAGhostIs) {
  css_ += ".map-tile { background-color: #202020; } .map-tile label { color: #F0F0F0; font-size: 15px; }\n"
          ".all-but-opaque { background-color: rgba(255, 255, 255, 0.97); }\n"
          ".half-clear { background-color: rgba(255, 255, 255, 0.5); }\n";
  style_.load(css_);
  std::vector<std::unique_ptr<Gtk::Widget>> kept;
  for (const char* panel : {"all-but-opaque", "half-clear"}) {
    auto overlay = std::make_unique<Gtk::Overlay>();
    auto tile = std::make_unique<Gtk::EventBox>();
    tile->get_style_context()->add_class("map-tile");
    auto* status = Gtk::make_managed<Gtk::Label>("Map unavailable");
    ui::setKey(*status, std::string("under-") + panel);
    tile->add(*status);
    overlay->add(*tile);
    auto* layer = Gtk::make_managed<Gtk::EventBox>();
    layer->get_style_context()->add_class(panel);
    overlay->add_overlay(*layer);
    column_.pack_start(*overlay, Gtk::PACK_SHRINK);
    kept.push_back(std::move(tile));
    kept.push_back(std::move(overlay));
  }
  show();
  const std::vector<TextContrastFault> found = faults();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].where, "under-half-clear");
}

// On a canvas the user pans (a map's tiles), a text is judged as its tile draws it, whatever
// floating panel lies over that part of the canvas now.
TEST_F(ReadableTextTest, ATextOnAPannedCanvasIsJudgedOnItsTile) {
  css_ += ".tile { background-color: #202020; } .tile label { font-size: 15px; }\n"
          ".tile .clear { color: #F0F0F0; } .tile .murky { color: #303030; }\n"
          ".floating { background-color: rgba(255, 255, 255, 0.9); }\n";
  style_.load(css_);
  Gtk::Overlay map;
  Gtk::Layout canvas;
  canvas.set_size_request(300, 120);
  std::vector<std::unique_ptr<Gtk::Widget>> kept;
  int y = 0;
  for (const char* ink : {"clear", "murky"}) {
    auto tile = std::make_unique<Gtk::EventBox>();
    tile->get_style_context()->add_class("tile");
    tile->set_size_request(300, 50);
    auto* status = Gtk::make_managed<Gtk::Label>("Map unavailable");
    status->get_style_context()->add_class(ink);
    ui::setKey(*status, ink);
    tile->add(*status);
    canvas.put(*tile, 0, y);
    y += 60;
    kept.push_back(std::move(tile));
  }
  map.add(canvas);
  Gtk::EventBox panel;
  panel.get_style_context()->add_class("floating");
  map.add_overlay(panel);
  column_.pack_start(map, Gtk::PACK_SHRINK);
  show();
  const std::vector<TextContrastFault> found = faults();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].where, "murky");
  EXPECT_EQ(hex(found[0].background), "#202020") << "the tile, not the panel over it";
}

TEST_F(ReadableTextTest, NamesAWidgetWithoutAKeyByItsPathFromTheNearestKeyedAncestor) {
  Gtk::Label& label = swatch("outer", "Amen", 0xFF333333, 0xFF2B2B2B);
  label.set_name(G_OBJECT_TYPE_NAME(label.gobj()));  // the default name: no key of its own
  ui::setKey(column_, "column");
  show();
  const std::vector<TextContrastFault> found = faults();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].where, "column/GtkEventBox/GtkLabel");
}

// With animations on, a theme that eases colour changes would let the text being hidden fade
// out over the next frames: the drawing without it must still be without it.
TEST_F(ReadableTextTest, AnEasedColourChangeDoesNotKeepTheHiddenTextOnScreen) {
  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_enable_animations() = true;
  css_ += "entry.eased, entry.eased text { color: #000000; background-color: #FFFFFF; transition: all 10s linear; }\n";
  style_.load(css_);
  Gtk::Entry name;
  name.set_text("Ruth");
  name.get_style_context()->add_class("eased");
  column_.pack_start(name, Gtk::PACK_SHRINK);
  show();
  name.select_region(4, 4);  // focused, it selected its text
  pumpFrame(window_.window());
  const std::optional<DrawnTextColours> colours = drawnTextColours(name);
  settings->property_gtk_enable_animations() = false;
  ASSERT_TRUE(colours) << "the text was not seen to go";
  EXPECT_EQ(hex(colours->ink), "#000000");
  EXPECT_EQ(hex(colours->background), "#FFFFFF");
}

TEST(ReadableTextOffScreen, RefusesAWidgetThatIsNotShown) {
  Gtk::Label loose("Loose");
  EXPECT_THROW(findUnreadableText(loose), ScreenTestFailure);
}

}  // namespace
}  // namespace diro::testing
