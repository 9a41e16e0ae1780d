#pragma once

// A shown label with animations allowed and frames run by hand: what the motions' tests share.
// (The screen tests' main disallows animations; this puts them back for the test's length.)

#include <diro/testing/screen.h>
#include <diro/ui/frame_source.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

namespace diro::ui {

class MotionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
    window.show(label);
  }
  void TearDown() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  // One frame, `step` after the last.
  void frame(FrameTime step) {
    frames.advance(step);
    testing::pump();
  }

  testing::TestWindow window;
  Gtk::Label label{"motion"};
  ManualFrameSource frames;
};

}  // namespace diro::ui
