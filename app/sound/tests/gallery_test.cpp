/*
 * Drives the gallery widget in a test window against an engine harness and checks what it lists,
 * how its rows behave while a preview plays and what it says when none could be heard. The helpers
 * walk the GTK widget tree: labels give the texts to compare, expanders are found by their
 * heading, and rows are buttons with a certain style class. Rows lie inside expanders, so a test
 * opens the way to a row before it presses it. Previews end asynchronously, so the tests pump the
 * main loop until a condition holds, and the harness's player can hold a sound to keep that moment
 * open.
 */
#include <diro/sound/os_sound_gallery.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::sound {
namespace {

using diro::testing::OsSoundEngineHarness;
using diro::testing::pump;
using diro::testing::pumpUntil;

// Every label text below `widget`, in order, the expanders' label widgets included.
void collectTexts(Gtk::Widget& widget, std::vector<std::string>& texts) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) texts.push_back(label->get_text());
  // The heading is walked ahead of the children, so its texts come before those of the expander's
  // body.
  if (auto* expander = dynamic_cast<Gtk::Expander*>(&widget)) {
    if (Gtk::Widget* heading = expander->get_label_widget()) collectTexts(*heading, texts);
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) collectTexts(*child, texts);
  }
}

// Depth first, `widget` itself included, so matches come in tree order with a parent before what
// it contains.
template <class T>
void collect(Gtk::Widget& widget, std::vector<T*>& found) {
  if (auto* match = dynamic_cast<T*>(&widget)) found.push_back(match);
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) collect(*child, found);
  }
}

// The expander whose heading's first label reads `title`, directly under `within`'s tree.
Gtk::Expander* expanderTitled(Gtk::Widget& within, const std::string& title) {
  std::vector<Gtk::Expander*> expanders;
  collect(within, expanders);
  for (Gtk::Expander* expander : expanders) {
    std::vector<std::string> heading;
    if (Gtk::Widget* label = expander->get_label_widget()) collectTexts(*label, heading);
    // Only the first label is compared, so an event whose heading also carries an explanation is
    // still found by its name. A heading without labels is passed over.
    if (!heading.empty() && heading.front() == title) return expander;
  }
  return nullptr;
}

// The expander must have a label widget; it is dereferenced unchecked.
std::vector<std::string> headingOf(Gtk::Expander& expander) {
  std::vector<std::string> texts;
  collectTexts(*expander.get_label_widget(), texts);
  return texts;
}

std::vector<Gtk::Button*> rowsOf(Gtk::Widget& widget) {
  std::vector<Gtk::Button*> buttons;
  collect(widget, buttons);
  std::vector<Gtk::Button*> rows;
  for (Gtk::Button* button : buttons) {
    // The style class sets the variation rows apart from other buttons in the tree.
    if (button->get_style_context()->has_class("diro-list-tile")) rows.push_back(button);
  }
  return rows;
}

// Opens the theme and the event that `row` is under, as a user taps their headings.
Gtk::Button& openTo(Gtk::Button& row) {
  std::vector<Gtk::Expander*> around;
  for (Gtk::Widget* at = row.get_parent(); at; at = at->get_parent()) {
    // The walk goes from the row outwards, so inserting at the front puts the outermost expander
    // first. A heading inside a closed expander could not be tapped before the outer one is open.
    if (auto* expander = dynamic_cast<Gtk::Expander*>(at)) around.insert(around.begin(), expander);
  }
  for (Gtk::Expander* expander : around) {
    // A tap toggles, so an expander that is already open has to be left alone or it would close.
    if (!expander->get_expanded()) diro::testing::tap(*expander->get_label_widget());
  }
  return row;
}

// Taps `row` with the mouse as it is, even when it takes no taps now.
void tapAnyway(Gtk::Button& row) {
  diro::testing::clickAt(row, diro::testing::pointOnScreen(row));
}

// An event that has exactly three variations in `theme`.
DiroOsSoundEvent eventWithThree(const DiroOsSoundLibrary& library, DiroOsSoundTheme theme) {
  // The event is looked up in the library, not named, so the test follows the package's own
  // variation counts.
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    if (library.assetsFor(theme, fields.event).size() == 3) return fields.event;
  }
  throw std::runtime_error("no event with three variations");
}

// Turns a wire name into the words the gallery shows: "primary_press" becomes "primary press".
std::string spoken(DiroOsSoundEvent event) {
  std::string name(wireName(event));
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

TEST(OsSoundGallery, ListsEveryThemeEventAndVariation) {
  OsSoundEngineHarness h;
  diro::testing::TestWindow window;
  DiroOsSoundGallery gallery(h.engine);
  window.show(gallery);

  std::vector<std::string> texts;
  collectTexts(gallery, texts);
  EXPECT_EQ(texts.front(), "Sound library");
  for (const char* theme : {"Awake", "Lucid", "Dreaming"}) EXPECT_TRUE(expanderTitled(gallery, theme)) << theme;
  // Smooth plays awake's assets and has none of its own, so it gets no section.
  EXPECT_FALSE(expanderTitled(gallery, "Smooth"));

  Gtk::Expander* lucid = expanderTitled(gallery, "Lucid");
  ASSERT_TRUE(lucid);
  const DiroOsSoundEvent three = eventWithThree(h.engine->library(), DiroOsSoundTheme::lucid);
  Gtk::Expander* entry = expanderTitled(*lucid, spoken(three));
  ASSERT_TRUE(entry);
  std::vector<std::string> variations;
  // Only the body is collected, so the event's own heading does not mix with the variation labels.
  collectTexts(*entry->get_child(), variations);
  EXPECT_EQ(variations, (std::vector<std::string>{"Variation 1", "Variation 2", "Variation 3"}));

  EXPECT_EQ(headingOf(*expanderTitled(*lucid, "critical alert")),
            (std::vector<std::string>{"critical alert", "Alarm or urgent attention"}));
  EXPECT_EQ(headingOf(*expanderTitled(*lucid, "primary press")), std::vector<std::string>{"primary press"});
  int marked = 0;
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    // Critical and attention events carry a second heading label; the others show just their name.
    const bool urgent = fields.priority == DiroOsSoundPriority::critical || fields.priority == DiroOsSoundPriority::attention;
    Gtk::Expander* event = expanderTitled(*lucid, spoken(fields.event));
    ASSERT_TRUE(event) << wireName(fields.event);
    EXPECT_EQ(headingOf(*event).size(), urgent ? 2u : 1u) << wireName(fields.event);
    marked += urgent;
  }
  // Without urgent events in the table the loop would pass and never have checked a second label.
  EXPECT_GT(marked, 1);
}

TEST(OsSoundGallery, RowsAreDisabledWhileAPreviewPlays) {
  OsSoundEngineHarness h;
  // The player keeps each sound unfinished until releaseOne, which leaves time to look at the
  // gallery during a preview.
  h.player.holding = true;
  diro::testing::TestWindow window;
  DiroOsSoundGallery gallery(h.engine);
  window.show(gallery);
  std::vector<Gtk::Button*> rows = rowsOf(gallery);
  ASSERT_FALSE(rows.empty());

  // The first row is opened before the preview starts, so that it is on screen for the later tap.
  openTo(*rows.front());
  diro::testing::press(openTo(*rows.back()));
  ASSERT_TRUE(pumpUntil([&] { return h.player.heldCount() == 1; }, "the preview plays"));
  EXPECT_TRUE(gallery.playing());
  for (Gtk::Button* row : rows) EXPECT_FALSE(row->get_sensitive());
  tapAnyway(*rows.front());
  // The count is still the one call from the last row, so the tap on the first row reached no
  // player.
  EXPECT_EQ(h.player.calls.size(), 1u) << "a second tap does nothing until the engine answered";

  h.player.releaseOne();
  ASSERT_TRUE(pumpUntil([&] { return !gallery.playing(); }, "the preview ends"));
  for (Gtk::Button* row : rows) EXPECT_TRUE(row->get_sensitive());
  EXPECT_EQ(gallery.message(), std::nullopt);
}

TEST(OsSoundGallery, PreviewThatDidNotPlaySaysWhy) {
  OsSoundEngineHarness::Options options;
  // With effects off the engine still answers, but nothing is played, which the gallery has to
  // explain.
  options.settings.effectsEnabled = false;
  OsSoundEngineHarness h(options);
  diro::testing::TestWindow window;
  DiroOsSoundGallery gallery(h.engine);
  window.show(gallery);
  diro::testing::press(openTo(*rowsOf(gallery).front()));
  ASSERT_TRUE(pumpUntil([&] { return !gallery.playing(); }, "the engine answers"));
  EXPECT_EQ(gallery.message(), "Sound is muted, suppressed, or unavailable.");
  std::vector<std::string> texts;
  collectTexts(gallery, texts);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Sound is muted, suppressed, or unavailable."), texts.end());

  platform::runUntilComplete(h.engine->dispose());
  // The row's expanders are still open from the first press, so it is pressed directly. A disposed
  // engine fails instead of answering, and that has its own message.
  diro::testing::press(*rowsOf(gallery).front());
  ASSERT_TRUE(pumpUntil([&] { return !gallery.playing(); }, "the engine fails"));
  EXPECT_EQ(gallery.message(), "This sound could not play.");
}

TEST(OsSoundGallery, LeavingDuringAPreviewSetsNothing) {
  OsSoundEngineHarness h;
  h.player.holding = true;
  diro::testing::TestWindow window;
  auto gallery = std::make_unique<DiroOsSoundGallery>(h.engine);
  window.show(*gallery);
  diro::testing::press(openTo(*rowsOf(*gallery).front()));
  ASSERT_TRUE(pumpUntil([&] { return h.player.heldCount() == 1; }, "the preview plays"));
  // The gallery goes while its preview is still held. Releasing the sound and pumping then runs
  // whatever was waiting for it, which must not touch the destroyed widget; the test has no
  // expectation beyond getting through this.
  gallery.reset();
  h.player.releaseOne();
  pump();
}

TEST(OsSoundGallery, Screenshot) {
  // The gallery takes its colours from the theme of the presentation the root installs.
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    OsSoundEngineHarness h;
    diro::testing::TestWindow window(360, 720);
    ui::ThemeHost theme;
    theme.setTheme(diro::testing::presentedTheme(look.style, look.night));
    theme.makeApplicationTheme();
    DiroOsSoundGallery gallery(h.engine);
    window.show(gallery);
    Gtk::Expander* awake = expanderTitled(gallery, "Awake");
    // Set directly instead of tapped, as only the picture matters here; the frame pumped
    // afterwards lays out the opened sections before the screenshot.
    awake->set_expanded(true);
    expanderTitled(*awake, "boot ready")->set_expanded(true);
    diro::testing::pumpFrame(gallery);
    diro::testing::saveScreenshot(window.window(), look.screenshotName("os-sound-gallery-360x720"));
  }
}

}  // namespace
}  // namespace diro::sound
