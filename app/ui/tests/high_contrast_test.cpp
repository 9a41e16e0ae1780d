// The high-contrast request as the desktop makes it: GTK's theme name set to one of its
// high-contrast themes, read at once and reported to listeners on each real change.

#include <diro/ui/high_contrast.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/settings.h>

#include <vector>

namespace diro::ui {
namespace {

void setTheme(const char* name) { Gtk::Settings::get_default()->property_gtk_theme_name() = name; }

TEST(HighContrastTest, TheHighContrastThemesTurnItOnAndListenersHearEachChangeOnce) {
  const Glib::ustring original = Gtk::Settings::get_default()->property_gtk_theme_name().get_value();
  setTheme("Adwaita");
  EXPECT_FALSE(highContrast());
  std::vector<bool> heard;
  {
    platform::Subscription listening = listenToHighContrast([&](bool on) { heard.push_back(on); });
    setTheme("HighContrast");
    EXPECT_TRUE(highContrast());
    setTheme("HighContrastInverse");  // still high contrast: nothing to report
    EXPECT_TRUE(highContrast());
    setTheme("Adwaita-dark");
    EXPECT_FALSE(highContrast());
    testing::pump();
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  }
  setTheme("HighContrast");
  EXPECT_EQ(heard.size(), 2u) << "an ended subscription hears nothing";
  // Only GTK's own names count; a theme that merely mentions contrast does not.
  EXPECT_FALSE(isHighContrastTheme("MyHighContrastish"));
  EXPECT_FALSE(isHighContrastTheme("highcontrast"));
  setTheme(original.c_str());
}

}  // namespace
}  // namespace diro::ui
