// A started spinner that nobody can see keeps no frames coming; seen, it turns.

#include <diro/ui/unseen_spinners.h>

#include <diro/platform/main_loop.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

namespace diro::ui {
namespace {

using namespace std::chrono_literals;

// A loading state over the data it loads, as pages keep them: a stack of the two.
class LoadingPage : public Gtk::Box {
 public:
  LoadingPage() {
    states.add(spinner, "loading");
    states.add(data, "ready");
    pack_start(states);
    show_all();
  }
  Gtk::Stack states;
  Gtk::Spinner spinner;
  Gtk::Label data{"Verses"};
};

// The test main disables animations for every screen test; a spinner turns only with them on.
class UnseenSpinnersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    holdSpinnersWhileUnseen();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
    window.show(navigator);
    auto made = std::make_unique<LoadingPage>();
    page = made.get();
    (void)navigator.push(std::make_shared<PageRoute>(std::move(made), RouteSettings{"loading"}));
    testing::pumpFrame(navigator);
  }
  void TearDown() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }

  // Frames the window paints in half a second of the main loop running by itself.
  int framesWhileStill() {
    testing::pumpFrame(window.window());
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.window().gobj()));
    int frames = 0;
    const gulong painted = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &frames);
    platform::pumpMainLoopUntil([] { return false; }, 500ms);
    g_signal_handler_disconnect(clock, painted);
    return frames;
  }

  testing::TestWindow window;
  Navigator navigator;
  LoadingPage* page = nullptr;
};

TEST_F(UnseenSpinnersTest, ASpinnerTurnsOnlyWhileItIsSeen) {
  page->spinner.start();
  page->states.set_visible_child("loading");
  EXPECT_GT(framesWhileStill(), 5) << "a spinner in view turns";

  // The data came: the loading state stays in the stack, started, under it.
  page->states.set_visible_child("ready");
  EXPECT_LE(framesWhileStill(), 1);
  EXPECT_TRUE(page->spinner.property_active().get_value()) << "the page's own state is left alone";

  page->states.set_visible_child("loading");
  EXPECT_GT(framesWhileStill(), 5) << "seen again, it turns again";

  // A page pushed over it hides the whole page.
  (void)navigator.push(std::make_shared<PageRoute>(std::make_unique<Gtk::Label>("Over"), RouteSettings{"over"}));
  EXPECT_LE(framesWhileStill(), 1);
  navigator.pop();
  EXPECT_GT(framesWhileStill(), 5) << "the page below comes back turning";
}

TEST_F(UnseenSpinnersTest, ASpinnerStartedOrStoppedWhileUnseenIsShownAsThePageLeftIt) {
  // Started before it was ever on screen.
  page->states.set_visible_child("ready");
  testing::pumpFrame(navigator);
  page->spinner.start();
  EXPECT_LE(framesWhileStill(), 1);
  page->states.set_visible_child("loading");
  EXPECT_GT(framesWhileStill(), 5);

  // Stopped while hidden: shown again, it stands still.
  page->states.set_visible_child("ready");
  testing::pumpFrame(navigator);
  page->spinner.stop();
  page->states.set_visible_child("loading");
  EXPECT_LE(framesWhileStill(), 1);
  EXPECT_FALSE(page->spinner.property_active().get_value());

  // Started while in view.
  page->spinner.start();
  EXPECT_GT(framesWhileStill(), 5);
}

}  // namespace
}  // namespace diro::ui
