/*
 * Checks how the lion chamber page is left, using a real navigator in a test window. The tests
 * push pages, go back or press the home button, and then compare the names left in the navigator's
 * history.
 */
#include <diro/church/pages/lion_chamber.h>

#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

namespace diro::church {
namespace {

// The name is both the label's text and the route's name, which namesOf() reads back.
std::shared_ptr<ui::PageRoute> plainPage(const std::string& name) {
  return std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>(name), ui::RouteSettings{name});
}

// Lists the pages from the first one opened to the one on top.
std::vector<std::string> namesOf(const ui::Navigator& navigator) {
  std::vector<std::string> names;
  for (const auto& route : navigator.history()) names.push_back(route->settings().name);
  return names;
}

class LionChamberTest : public ::testing::Test {
 protected:
  void SetUp() override { window_.show(navigator_); }
  // Pushes the chamber on top of whatever is open and lets a frame pass, so its widgets can be
  // found and pressed.
  void openChamber() {
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroNativeLionChamber>(),
                                                          ui::RouteSettings{"chamber"}));
    testing::pumpFrame(navigator_);
  }
  testing::TestWindow window_;
  ui::Navigator navigator_;
};

TEST_F(LionChamberTest, BackReturnsToTheThroneRoomAndHomeToTheFirstPage) {
  (void)navigator_.push(plainPage("home"));
  (void)navigator_.push(plainPage("throne"));
  openChamber();
  EXPECT_EQ(testing::find<Gtk::Label>(navigator_, "lion-chamber-title").get_text(), "LION CHAMBER");
  EXPECT_EQ(testing::find<Gtk::Label>(navigator_, "lion-chamber-status").get_text(), "COMING SOON.");

  // The system's back request goes to the chamber's own back step.
  EXPECT_TRUE(navigator_.maybePop());
  testing::pump();
  EXPECT_EQ(namesOf(navigator_), (std::vector<std::string>{"home", "throne"}));

  openChamber();
  testing::press(navigator_, "diro-phone-home");
  testing::pump();
  // Home removes the chamber and the throne page together, where back removed one page.
  EXPECT_EQ(namesOf(navigator_), (std::vector<std::string>{"home"}));
}

TEST_F(LionChamberTest, AsTheOnlyPageNeitherWayLeavesIt) {
  openChamber();
  // The result is ignored on purpose: what counts is the history, compared after both ways out
  // were tried.
  navigator_.maybePop();
  testing::pump();
  testing::press(navigator_, "diro-phone-home");
  testing::pump();
  EXPECT_EQ(namesOf(navigator_), (std::vector<std::string>{"chamber"}));
  EXPECT_NE(testing::maybeFind(navigator_, "diro-native-lion-chamber"), nullptr);
}

}  // namespace
}  // namespace diro::church
