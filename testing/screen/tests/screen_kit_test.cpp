#include <diro/testing/screen.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>

namespace diro::testing {
namespace {

using namespace std::chrono_literals;

class ScreenKitTest : public ::testing::Test {
 protected:
  TestWindow window;
  Gtk::Box content{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button save{"Save"};
  Gtk::Entry name;
  Gtk::Label hint{"Hint"};
  int saves = 0;

  void SetUp() override {
    ui::setKey(save, "save");
    ui::setKey(name, "name");
    ui::setKey(hint, "hint");
    content.pack_start(save);
    content.pack_start(name);
    content.pack_start(hint);
    save.signal_clicked().connect([this] { ++saves; });
    window.show(content);
  }
};

TEST_F(ScreenKitTest, FindNamesTheMissingKeyOrTheWrongType) {
  EXPECT_EQ(&find<Gtk::Button>(window, "save"), &save);
  try {
    find(window, "missing");
    FAIL() << "found a key that is not there";
  } catch (const ScreenTestFailure& failure) {
    EXPECT_STREQ(failure.what(), "No shown widget has the key \"missing\".");
  }
  EXPECT_THROW(find<Gtk::Button>(window, "hint"), ScreenTestFailure);
  hint.hide();
  EXPECT_EQ(maybeFind(window, "hint"), nullptr);
  EXPECT_EQ(maybeFind(window, "hint", ui::Reach::all), &hint);
}

TEST_F(ScreenKitTest, PressRefusesButtonsAUserCouldNotPress) {
  press(window, "save");
  EXPECT_EQ(saves, 1);
  save.set_sensitive(false);
  EXPECT_THROW(press(save), ScreenTestFailure);
  save.set_sensitive(true);
  content.hide();
  EXPECT_THROW(press(save), ScreenTestFailure);
  EXPECT_EQ(saves, 1);
}

TEST_F(ScreenKitTest, TypingInsertsAtTheCursor) {
  typeInto(name, "Ada");
  name.set_position(0);
  typeInto(name, "Lady ");
  EXPECT_EQ(name.get_text(), "Lady Ada");
  name.select_region(5, 8);
  typeInto(name, "Grace");
  EXPECT_EQ(name.get_text(), "Lady Grace");
  name.set_editable(false);
  EXPECT_THROW(typeInto(name, "x"), ScreenTestFailure);
}

TEST(ScreenKitPumpTest, PumpUntilFailsTheTestWithWhatItWaitedFor) {
  EXPECT_NONFATAL_FAILURE(
      EXPECT_FALSE(pumpUntil([] { return false; }, "the impossible", 20ms)),
      "Timed out after 20 ms waiting for the impossible.");
}

TEST(ScreenKitScreenshotTest, WidgetWithoutSizeCannotBePhotographed) {
  Gtk::Label loose("never shown");
  EXPECT_THROW(saveScreenshot(loose, "never"), ScreenTestFailure);
}

}  // namespace
}  // namespace diro::testing
