// How the set bar and its count move when a set is recorded, on frames the test steps.

#include <diro/ui/frame_source.h>

#include <gtkmm/settings.h>

#include "../src/complete_set_bar.h"
#include "fitness_page_fixture.h"

namespace diro::wellbeing::testing {
namespace {

using diro::testing::find;

// Steps the page's animations by hand: the page takes its frames from manualFrames, so a value
// between two steps depends on the milliseconds given to frame() and not on real time.
class FitnessSetBarTest : public FitnessPageTest {
 protected:
  FitnessSetBarTest() { frames = &manualFrames; }
  // GTK's default settings are shared by the whole process, so a test that turned animations off
  // has to turn them on again for the tests after it.
  ~FitnessSetBarTest() override { animate(true); }

  static void animate(bool enabled) { Gtk::Settings::get_default()->property_gtk_enable_animations() = enabled; }
  // One exercise with two sets, so one recorded set takes the bar from 1 to 0.5.
  void openWithTwoSets() {
    installFoods();
    writeState(stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 2)}));
    open();
    waitFor("fitness-set-bar-push_up");
  }
  SetBarFill& fill() { return find<SetBarFill>(window, "fitness-set-bar-push_up"); }
  // Waits on the target, not on the drawn value: with animations on, shown() still has to be moved
  // by frames.
  void completeOneSet() {
    press("fitness-complete-set-push_up");
    waitUntil([&] { return fill().target() == 0.5; }, "the set recorded");
  }
  void frame(std::chrono::milliseconds step) {
    manualFrames.advance(step);
    diro::testing::pump();
  }

  ui::ManualFrameSource manualFrames;
};

TEST_F(FitnessSetBarTest, TheBarShrinksOver240MillisecondsEasingOut) {
  animate(true);
  openWithTwoSets();
  EXPECT_EQ(fill().shown(), 1);
  completeOneSet();
  frame(std::chrono::milliseconds(0));  // the first frame counts from 0
  frame(std::chrono::milliseconds(120));
  // Half the time, seven eighths of the way (an ease-out cubic curve).
  EXPECT_NEAR(fill().shown(), 1 - 0.5 * 0.875, 1e-9);
  frame(std::chrono::milliseconds(120));
  EXPECT_EQ(fill().shown(), 0.5);
  EXPECT_FALSE(manualFrames.hasRequests()) << "the bar stops asking for frames";
}

TEST_F(FitnessSetBarTest, TheCountFadesInOver180Milliseconds) {
  animate(true);
  openWithTwoSets();
  completeOneSet();
  Gtk::Widget& count = find(window, "fitness-set-count-push_up");
  auto shownLabel = [&]() -> Gtk::Label& { return *dynamic_cast<Gtk::Label*>(dynamic_cast<Gtk::Overlay&>(count).get_child()); };
  EXPECT_EQ(shownLabel().get_text(), "1 / 2 sets complete");
  frame(std::chrono::milliseconds(0));
  frame(std::chrono::milliseconds(90));
  // 90 of 180 ms is half the fade. GTK 3 keeps opacity in 255 steps, so 0.5 reads back as 128/255,
  // about 0.502, hence the tolerance.
  EXPECT_NEAR(shownLabel().get_opacity(), 0.5, 0.01);
  frame(std::chrono::milliseconds(90));
  EXPECT_EQ(shownLabel().get_opacity(), 1);
}

TEST_F(FitnessSetBarTest, WithAnimationsDisabledTheBarMovesAtOnce) {
  animate(false);
  openWithTwoSets();
  completeOneSet();
  EXPECT_EQ(fill().shown(), 0.5);
  EXPECT_FALSE(manualFrames.hasRequests());
}

}  // namespace
}  // namespace diro::wellbeing::testing
