/*
 * Checks that a WidgetWatch gives back its widget until that widget is destroyed, reports it as
 * mounted only once a window holds it, and may itself end first.
 */
#include <diro/ui/widget_watch.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>

namespace diro::ui {
namespace {

TEST(WidgetWatchTest, ForgetsADestroyedWidgetAndSaysWhetherItSitsInAWindow) {
  Gtk::Window window;
  Gtk::Box holder;
  auto label = std::make_unique<Gtk::Label>("watched");
  WidgetWatch watch(*label);
  EXPECT_EQ(watch.get(), label.get());
  EXPECT_EQ(watch.mounted(), nullptr) << "in no window yet";
  holder.add(*label);
  EXPECT_EQ(watch.mounted(), nullptr) << "in a box outside a window";
  // The label's direct parent is still the box, so mounted() has to look further up to find the
  // window.
  window.add(holder);
  EXPECT_EQ(watch.mounted(), label.get());
  label.reset();
  EXPECT_EQ(watch.get(), nullptr);
  EXPECT_EQ(watch.mounted(), nullptr);
}

TEST(WidgetWatchTest, AWatchThatEndsFirstLeavesTheWidgetAlone) {
  auto label = std::make_unique<Gtk::Label>("watched");
  // The optional lets this watch end mid-test, while the label and the second watch live on.
  std::optional<WidgetWatch> first(std::in_place, *label);
  WidgetWatch second(*label);
  first.reset();
  label.reset();  // would write into the ended watch if it were still registered
  // Ending one watch must not unregister the other on the same widget.
  EXPECT_EQ(second.get(), nullptr);
}

}  // namespace
}  // namespace diro::ui
