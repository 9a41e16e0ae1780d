/*
 * Puts one widget after another over a button and checks that a click reaches the button once the
 * layer has gone through letPointersThrough. The fixture keeps the button as the overlay's main
 * child and counts its clicks. One test runs a table of layer kinds, each blocked first and then
 * let through; the other makes that call before the layer has any content.
 */
#include <diro/ui/input_pass_through.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::ui {
namespace {

// A button under a layer that covers the whole window, as the shine, glow and dimming layers
// cover the pages.
class PassThroughTest : public ::testing::Test {
 protected:
  testing::TestWindow window;
  Gtk::Overlay overlay;
  Gtk::Button button{"Beneath"};
  int clicks = 0;

  void SetUp() override {
    button.signal_clicked().connect([this] { ++clicks; });
    overlay.add(button);
  }

  void cover(Gtk::Widget& layer) {
    layer.set_hexpand(true);
    layer.set_vexpand(true);
    overlay.add_overlay(layer);
  }
};

struct Layer {
  const char* what;
  // Builds a fresh widget on each call; the caller's pointer owns it, and the overlay only holds
  // it as a child.
  std::function<std::unique_ptr<Gtk::Widget>()> make;
};

std::unique_ptr<Gtk::Widget> paintingArea() {
  auto area = std::make_unique<Gtk::DrawingArea>();
  area->signal_draw().connect([](const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->set_source_rgba(1, 0.8, 0.2, 0.2);
    cr->paint();
    // True ends the draw emission, so no later handler paints over this.
    return true;
  });
  return area;
}

const Layer kLayers[] = {
    {"a drawing area", [] { return paintingArea(); }},
    {"an event box with a visible window",
     [] {
       auto box = std::make_unique<Gtk::EventBox>();
       box->set_visible_window(true);
       box->add(*Gtk::make_managed<Gtk::Label>("Volume 40%"));
       return std::unique_ptr<Gtk::Widget>(std::move(box));
     }},
    {"an event box with an input window only",
     [] {
       auto box = std::make_unique<Gtk::EventBox>();
       box->set_visible_window(false);
       box->add(*Gtk::make_managed<Gtk::Label>("Shown"));
       return std::unique_ptr<Gtk::Widget>(std::move(box));
     }},
    {"a drawing area inside a box",
     [] {
       auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
       // The area passes from its unique_ptr to the column as a managed child, so exactly one of
       // them deletes it.
       column->pack_start(*Gtk::manage(paintingArea().release()), Gtk::PACK_EXPAND_WIDGET);
       return std::unique_ptr<Gtk::Widget>(std::move(column));
     }},
};

TEST_F(PassThroughTest, ALayerThatOnlyPaintsLetsEveryClickThrough) {
  window.show(overlay);
  for (const Layer& layer : kLayers) {
    SCOPED_TRACE(layer.what);
    std::unique_ptr<Gtk::Widget> shown = layer.make();
    cover(*shown);
    shown->show_all();
    // GTK's own pass-through of the overlay child is not enough: the layer's windows still
    // take the click.
    overlay.set_overlay_pass_through(*shown, true);
    // Shows that the layer really blocks the button, so the click counted below is due to
    // letPointersThrough alone.
    EXPECT_THROW(testing::press(button), testing::ScreenTestFailure);
    EXPECT_EQ(clicks, 0);

    letPointersThrough(*shown);
    testing::press(button);
    EXPECT_EQ(clicks, 1);
    // Taken out while the widget still exists, so the next layer is tested alone, with the count
    // back at 0.
    static_cast<Gtk::Container&>(overlay).remove(*shown);
    clicks = 0;
  }
}

TEST_F(PassThroughTest, WindowsMadeLaterAreCoveredToo) {
  // Covered before it is in a window, and filled only once it is shown.
  Gtk::Box layer(Gtk::ORIENTATION_VERTICAL);
  cover(layer);
  letPointersThrough(layer);
  window.show(overlay);
  std::unique_ptr<Gtk::Widget> area = paintingArea();
  // The box has no window of its own; the drawing area brings one, after the call above.
  layer.pack_start(*area, Gtk::PACK_EXPAND_WIDGET);
  layer.show_all();
  testing::press(button);
  EXPECT_EQ(clicks, 1);

  // Realised again after it left the window.
  static_cast<Gtk::Container&>(overlay).remove(layer);
  // letPointersThrough is not called again: the first call must also hold for the windows made
  // anew, and the count goes from 1 to 2.
  cover(layer);
  layer.show_all();
  testing::press(button);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace diro::ui
