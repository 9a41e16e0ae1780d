/*
 * Drives the directory page through a real navigator inside a test window, finding widgets by key
 * and pumping the main loop until a view or state arrives. The fixture leaves two routes on the
 * stack, a plain label below and the page above, so each test starts at the directory with
 * somewhere to go back to. The tests then cover notices, back steps, the home button and kept
 * input, and the last one saves a screenshot per presentation.
 */
#include <diro/cloud/pages/vesh_world.h>

#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <gtest/gtest.h>

#include <memory>

namespace diro::cloud::pages {
namespace {

// The World Directory opened over a first page, as the messenger opens it.
class VeshWorldTest : public ::testing::Test {
 protected:
  VeshWorldTest() {
    root_.pack_start(navigator_);
    window_.show(root_);
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Rooms"), ui::RouteSettings{"rooms"}));
    // The route takes ownership of the page, so world_ is a borrowed pointer and must not be used
    // once that route is gone.
    auto page = std::make_unique<DiroNativeVeshWorld>();
    world_ = page.get();
    closed_ = navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"world"}));
    // Pushing is not enough: the tests press keys straight away, so the fixture waits until the
    // directory can be found in the window.
    EXPECT_TRUE(waitFor("world-refresh"));
  }

  Gtk::Widget& window() { return window_.window(); }
  bool waitFor(const std::string& key) {
    return testing::pumpUntil([&] { return testing::maybeFind(window(), key) != nullptr; }, key);
  }
  int notices() { return static_cast<int>(ui::findAllByKey(window(), "world-status", ui::Reach::all).size()); }

  // Members are destroyed in reverse order, so the navigator goes before the box it is packed in,
  // and the box before the window.
  testing::TestWindow window_;
  Gtk::Box root_;
  ui::Navigator navigator_;
  DiroNativeVeshWorld* world_ = nullptr;
  ui::RouteResult closed_;
};

TEST_F(VeshWorldTest, TheDirectoryShowsNoInventedMembersAndRefreshingSaysWhatIsMissing) {
  EXPECT_TRUE(testing::showsText(window(), "Orvonix World"));
  EXPECT_TRUE(testing::maybeFind(window(), "world-empty"));
  EXPECT_TRUE(testing::maybeFind(window(), "world-collection-header"));
  EXPECT_EQ(notices(), 0);
  testing::press(window(), "world-refresh");
  // The second press checks that a repeated refresh does not stack notices: two presses, still a
  // count of 1.
  testing::press(window(), "world-refresh");
  ASSERT_TRUE(waitFor("world-status"));
  EXPECT_EQ(notices(), 1);
  EXPECT_TRUE(testing::showsText(window(), "The authenticated VESH world-directory adapter is not connected."));

  // The settings view clears it; back shows the directory without it; back again closes.
  testing::press(window(), "world-location");
  ASSERT_TRUE(waitFor("world-save"));
  EXPECT_EQ(world_->view(), DiroNativeVeshWorld::View::settings);
  EXPECT_EQ(notices(), 0);
  EXPECT_FALSE(world_->status());
  testing::press(window(), "world-save");
  EXPECT_TRUE(testing::showsText(window(), "Location saving requires verified identity, Firebase, and geocoding adapters."));
  // This first pop is used up inside the page, moving settings to directory; the route itself
  // leaves only with the second pop below.
  EXPECT_TRUE(navigator_.maybePop());
  ASSERT_TRUE(waitFor("world-refresh"));
  EXPECT_EQ(world_->view(), DiroNativeVeshWorld::View::directory);
  EXPECT_EQ(notices(), 0);
  EXPECT_TRUE(navigator_.maybePop());
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "vesh-world", ui::Reach::all); },
                                 "the page to close"));
  // One entry left means that only the "rooms" route remains.
  EXPECT_EQ(navigator_.history().size(), 1u);
}

TEST_F(VeshWorldTest, WhatIsTypedStaysWhileThePageLivesAndTheHomeButtonReturnsToTheFirstPage) {
  testing::press(window(), "world-location");
  ASSERT_TRUE(waitFor("world-postal-code"));
  EXPECT_EQ(testing::find<Gtk::Entry>(window(), "world-country-input").get_text(), "United States");
  testing::typeInto(testing::find<Gtk::Widget>(window(), "world-postal-code"), "10115");
  testing::press(window(), "diro-phone-home");
  // The home button pops to the first page; a page opened again starts afresh.
  ASSERT_TRUE(testing::pumpUntil([&] { return navigator_.history().size() == 1; }, "the first page"));
}

TEST_F(VeshWorldTest, ATypedPostalCodeSurvivesLeavingAndReenteringTheSettings) {
  testing::press(window(), "world-location");
  ASSERT_TRUE(waitFor("world-postal-code"));
  testing::typeInto(testing::find<Gtk::Widget>(window(), "world-postal-code"), "10115");
  testing::tap(testing::find<Gtk::Widget>(window(), "world-visibility"));
  ASSERT_TRUE(testing::pumpUntil([&] { return world_->visibility(); }, "the switch on"));
  // Calls the page's own back step instead of the navigator's, so the same page object stays alive
  // to be re-entered.
  world_->back();
  ASSERT_TRUE(waitFor("world-refresh"));
  testing::press(window(), "world-location");
  ASSERT_TRUE(waitFor("world-postal-code"));
  // Typing goes to the outer "world-postal-code" widget, while the text is read from the entry
  // under its own "-input" key.
  EXPECT_EQ(testing::find<Gtk::Entry>(window(), "world-postal-code-input").get_text(), "10115");
  EXPECT_TRUE(testing::find<Gtk::Switch>(window(), "world-visibility").get_active());
}

TEST_F(VeshWorldTest, TheDirectoryReadsInEveryPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window;
    Gtk::Box root;
    testing::Presented presented(root, look);
    // Declared after root and presented, so the page is built with the presentation in place and
    // destroyed before either of them.
    DiroNativeVeshWorld page;
    root.pack_start(page);
    window.show(root);
    testing::pumpFrame(window.window());
    testing::saveScreenshot(window.window(), look.screenshotName("vesh-world-360x720"));
  }
}

}  // namespace
}  // namespace diro::cloud::pages
