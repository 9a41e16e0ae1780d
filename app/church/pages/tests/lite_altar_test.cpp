/*
 * Exercises the altar page: its choice of flame, the prayer that is held on the page, and its
 * phone and tablet forms. Texts are read through widget names, while sizes, colours and the
 * preference file are compared directly. The fixture points the asset bundle at the test pictures
 * before an altar is built.
 */
#include <diro/church/pages/lite_altar.h>

#include <diro/dashboard/dash_backdrop.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/preferences.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/editable_text.h>

#include <gtest/gtest.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <filesystem>

namespace diro::church {
namespace {

std::string shownText(Gtk::Widget& root, const char* key) {
  return testing::find<Gtk::Label>(root, key).get_text();
}

// Reads the field's controller, so the text is what the user typed, with its spaces kept.
std::string prayerText(Gtk::Widget& root) {
  return testing::find<ui::EditableText>(root, "altar-prayer").controller().text();
}

// The preference file as it stands: whether it exists, and its last change.
std::pair<bool, std::filesystem::file_time_type> preferenceFile() {
  // Both file calls take an error code and so do not throw. A missing file gives {false, {}},
  // which compares equal before and after, while a file created or rewritten in between changes
  // the pair.
  const std::filesystem::path file = platform::PreferenceStore::defaultFile();
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return {false, {}};
  return {true, std::filesystem::last_write_time(file, error)};
}

// The pictures the build drew into the bundle.
class LiteAltarTest : public ::testing::Test {
 protected:
  // The root is a static setting shared by the process, so the destructor clears it again for the
  // tests that follow.
  LiteAltarTest() { platform::AssetBundle::setRootForTesting(DIRO_TEST_ASSET_ROOT); }
  ~LiteAltarTest() override { platform::AssetBundle::setRootForTesting({}); }
};

TEST_F(LiteAltarTest, EveryOpeningStartsWithTheNormalFlame) {
  testing::TestWindow window;
  // The first altar is destroyed with "Medium Flame" chosen. The second must start with "Normal
  // Flame" all the same, which shows that the choice is not carried over.
  for (int opening = 0; opening < 2; ++opening) {
    auto altar = std::make_unique<DiroLiteAltar>();
    window.show(*altar);
    EXPECT_EQ(shownText(*altar, "altar-flame-name"), "Normal Flame");
    EXPECT_TRUE(testing::find<Gtk::Image>(*altar, "altar-flame-image").get_pixbuf()) << "the drawn picture";
    EXPECT_TRUE(testing::find<Gtk::Image>(*altar, "altar-heart").get_pixbuf());
    EXPECT_EQ(shownText(*altar, "altar-flame-description"), "A quiet flame for prayer, reflection, and first offerings.");
    testing::press(*altar, "altar-flame-god");
    testing::pump();
    EXPECT_EQ(shownText(*altar, "altar-flame-name"), "God Flame");
    EXPECT_TRUE(testing::find<Gtk::Widget>(*altar, "altar-flame-god").get_state_flags() & Gtk::STATE_FLAG_CHECKED);
    EXPECT_FALSE(testing::find<Gtk::Widget>(*altar, "altar-flame-normal").get_state_flags() & Gtk::STATE_FLAG_CHECKED);
    testing::press(*altar, "altar-flame-medium");
    testing::pump();
    EXPECT_EQ(shownText(*altar, "altar-flame-name"), "Medium Flame");
    EXPECT_EQ(shownText(*altar, "altar-flame-description"), "A stronger flame representing steady spiritual growth.");
  }
}

TEST_F(LiteAltarTest, APrayerIsHeldOnlyOnThePage) {
  // Taken before the altar is built, so a write during its construction would be noticed too.
  const auto before = preferenceFile();
  testing::TestWindow window;
  DiroLiteAltar altar;
  window.show(altar);
  EXPECT_FALSE(testing::maybeFind(altar, "altar-prayer-status"));

  // Spaces alone count as no prayer: holding them asks the user to write first.
  testing::typeInto(testing::find<Gtk::Widget>(altar, "altar-prayer"), "   ");
  testing::press(altar, "altar-hold");
  testing::pump();
  EXPECT_EQ(shownText(altar, "altar-prayer-status"), DiroLiteAltar::kWriteFirst);
  EXPECT_EQ(shownText(altar, "altar-flame-name"), "Normal Flame") << "nothing else changes";

  testing::typeInto(testing::find<Gtk::Widget>(altar, "altar-prayer"), "Keep us");
  // Holding a second time must give the same status and leave the text alone.
  for (int hold = 0; hold < 2; ++hold) {
    testing::press(altar, "altar-hold");
    testing::pump();
    EXPECT_EQ(shownText(altar, "altar-prayer-status"), DiroLiteAltar::kHeld);
    // typeInto adds to what is there, so the three spaces from before still stand in front of
    // "Keep us".
    EXPECT_EQ(prayerText(altar), "   Keep us") << "the field keeps its text";
  }
  EXPECT_TRUE(testing::showsText(altar, "Account progress protected"));
  testing::saveScreenshot(window.window(), "altar-held-360x720");
  EXPECT_EQ(preferenceFile(), before) << "the preference file untouched";
}

TEST_F(LiteAltarTest, InEveryPresentationAPhoneGlowsAndATabletHoldsTheColumnInGlass) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window;
    Gtk::Box root;
    testing::Presented presented(root, look);
    // Declared after the presentation, so the altar is built under it and destroyed before it.
    DiroLiteAltar altar;
    root.pack_start(altar);
    window.show(root);
    testing::pumpFrame(root);
    EXPECT_FALSE(altar.wide());
    EXPECT_EQ(window.window().get_width(), 360) << "the page fits a phone's width";
    EXPECT_NE(testing::maybeFind(altar, "altar-glow"), nullptr);
    EXPECT_FALSE(testing::maybeFind(altar, "altar-glass"));
    testing::saveScreenshot(window.window(), look.screenshotName("altar-360x720"));

    // Written on the phone, still there on the tablet.
    testing::typeInto(testing::find<Gtk::Widget>(altar, "altar-prayer"), "Peace");
    // The same altar object changes its form here, so the prayer has to survive the move from the
    // glow to the glass column.
    window.window().resize(1440, 900);
    testing::pumpUntil([&] { return altar.wide() && testing::maybeFind(altar, "altar-glass"); }, "the tablet form");
    testing::pumpFrame(root);
    EXPECT_FALSE(testing::maybeFind(altar, "altar-glow"));
    Gtk::Widget& glass = testing::find<Gtk::Widget>(altar, "altar-glass");
    EXPECT_EQ(glass.get_allocated_width(), 1040);
    int x = 0, y = 0;
    glass.translate_coordinates(altar, 0, 0, x, y);
    // The column is centred: (1440 - 1040) / 2 = 200 pixels on the left.
    EXPECT_EQ(x, (1440 - 1040) / 2);
    EXPECT_EQ(prayerText(altar), "Peace");
    EXPECT_EQ(testing::find<Gtk::Label>(altar, "altar-title").get_text(), "Altar");
    testing::scroll(testing::find<Gtk::Widget>(altar, "altar-scroller"), -10);
    testing::saveScreenshot(window.window(), look.screenshotName("altar-1440x900"));
  }
}

TEST_F(LiteAltarTest, WithoutAPresentationTheAltarTakesItsOwnColoursForTheAppearance) {
  // The colours for a widget with no appearance attached serve as the baseline: dream must have
  // the same ink, awake a different one.
  const AltarColours night = diroAltarColours(Gtk::Box());
  for (const bool awake : {false, true}) {
    SCOPED_TRACE(awake ? "awake" : "dream");
    testing::TestWindow window;
    Gtk::Box root;
    page_services::DiroAppearanceController appearance(awake ? page_services::DiroAppearance::awake
                                                             : page_services::DiroAppearance::dream);
    // Attached before the altar is created, and kept in a variable so that it lasts until the
    // altar has been destroyed.
    ui::ScopeAttachment scope = page_services::DiroAppearanceScope::attach(root, appearance);
    DiroLiteAltar altar;
    root.pack_start(altar);
    window.window().resize(1440, 900);
    window.show(root);
    testing::pumpFrame(root);
    // The window is 1440 pixels wide, as in the test above, so width alone does not bring the
    // tablet form: it needs a presentation too.
    EXPECT_FALSE(altar.wide()) << "a tablet without a presentation keeps the glow";
    const AltarColours colours = diroAltarColours(altar);
    EXPECT_EQ(colours.ink != night.ink, awake);
    EXPECT_FALSE(colours.action);
    window.window().resize(360, 720);
    testing::pumpFrame(root);
    testing::saveScreenshot(window.window(), awake ? "altar-own-awake-360x720" : "altar-own-360x720");
  }
}

}  // namespace
}  // namespace diro::church
