#include <diro/church/pages/lite_altar.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/preferences.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <filesystem>

namespace diro::church {
namespace {

std::string shownText(Gtk::Widget& root, const char* key) {
  return testing::find<Gtk::Label>(root, key).get_text();
}

// The preference file as it stands: whether it exists, and its last change.
std::pair<bool, std::filesystem::file_time_type> preferenceFile() {
  const std::filesystem::path file = platform::PreferenceStore::defaultFile();
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return {false, {}};
  return {true, std::filesystem::last_write_time(file, error)};
}

// The pictures the build drew into the bundle.
class LiteAltarTest : public ::testing::Test {
 protected:
  LiteAltarTest() { platform::AssetBundle::setRootForTesting(DIRO_TEST_ASSET_ROOT); }
  ~LiteAltarTest() override { platform::AssetBundle::setRootForTesting({}); }
};

TEST_F(LiteAltarTest, EveryOpeningStartsWithTheNormalFlame) {
  testing::TestWindow window;
  for (int opening = 0; opening < 2; ++opening) {
    auto altar = std::make_unique<DiroLiteAltar>();
    window.show(*altar);
    EXPECT_EQ(shownText(*altar, "altar-flame-name"), "Normal Flame");
    EXPECT_TRUE(testing::find<Gtk::Image>(*altar, "altar-flame-image").get_pixbuf()) << "the drawn picture";
    EXPECT_EQ(shownText(*altar, "altar-flame-description"), "A quiet flame for prayer, reflection, and first offerings.");
    testing::press(*altar, "altar-flame-god");
    testing::pump();
    EXPECT_EQ(shownText(*altar, "altar-flame-name"), "God Flame");
    EXPECT_TRUE(testing::find<Gtk::Widget>(*altar, "altar-flame-god").get_state_flags() & Gtk::STATE_FLAG_CHECKED);
    EXPECT_FALSE(testing::find<Gtk::Widget>(*altar, "altar-flame-normal").get_state_flags() & Gtk::STATE_FLAG_CHECKED);
    testing::press(*altar, "altar-flame-medium");
    testing::pump();
    EXPECT_EQ(shownText(*altar, "altar-flame-name"), "Medium Flame");
  }
}

TEST_F(LiteAltarTest, APrayerIsHeldOnlyOnThePage) {
  const auto before = preferenceFile();
  testing::TestWindow window;
  DiroLiteAltar altar;
  window.show(altar);
  EXPECT_FALSE(testing::maybeFind(altar, "altar-prayer-status"));

  testing::typeInto(testing::find<Gtk::Widget>(altar, "altar-prayer"), "   ");
  testing::press(altar, "altar-hold");
  testing::pump();
  EXPECT_EQ(shownText(altar, "altar-prayer-status"), DiroLiteAltar::kWriteFirst);
  EXPECT_EQ(shownText(altar, "altar-flame-name"), "Normal Flame") << "nothing else changes";

  testing::typeInto(testing::find<Gtk::Widget>(altar, "altar-prayer"), "Keep us");
  for (int hold = 0; hold < 2; ++hold) {
    testing::press(altar, "altar-hold");
    testing::pump();
    EXPECT_EQ(shownText(altar, "altar-prayer-status"), DiroLiteAltar::kHeld);
  }
  EXPECT_TRUE(testing::showsText(altar, "Account progress protected"));
  testing::saveScreenshot(window.window(), "altar-360x720");
  EXPECT_EQ(preferenceFile(), before) << "the preference file untouched";
}

}  // namespace
}  // namespace diro::church
