#pragma once

// What the Fitness screen tests share: a home directory of the test's own (HOME points at it,
// so the page keeps its state file there), a small food catalogue installed as the packaged
// asset, TZ set for the test, a manual clock at a chosen moment, and a themed window with a
// navigator in which the page opens.

#include <diro/platform/json.h>
#include <diro/platform/timer.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/wellbeing/fitness_store.h>
#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>
#include <diro/wellbeing/pages/fitness_page.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::wellbeing::testing {

// Sixteen foods in two diets, each carrying at least one allergen of the diet view's chips.
extern const char* const kFoodsFixture;

// 12:00 UTC on a day.
std::chrono::system_clock::time_point noonOn(std::chrono::year_month_day day);

using diro::testing::showsText;
using diro::testing::textOf;

// Sets an environment variable for a test's length.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value);
  ~ScopedEnvironment();

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// The food catalogue as the packaged asset, for as long as this lives (nothing: no asset).
class FoodsAsset {
 public:
  explicit FoodsAsset(const std::optional<std::string>& foods = std::string(kFoodsFixture));
  ~FoodsAsset();
  void install(const std::optional<std::string>& foods);

 private:
  diro::testing::TemporaryDirectory bundle_{"fitness-assets"};
};

class FitnessPageTest : public ::testing::Test {
 protected:
  explicit FitnessPageTest(int width = 360, int height = 720, const char* zone = "UTC");
  ~FitnessPageTest() override;

  std::filesystem::path stateFile() const;
  void writeState(const std::string& text);
  void writeState(const DiroFitnessState& state) { writeState(state.toJson().dump()); }
  // The file's bytes, and the state they hold.
  std::string readState() const;
  DiroFitnessState storedState() const;
  // Installs `foods` as the packaged catalogue (nothing: no asset at all).
  void installFoods(const std::optional<std::string>& foods = std::string(kFoodsFixture));

  // Holds every write of the state file before its rename until releaseWrites().
  void holdWrites();
  void releaseWrites();
  // Lets the message shown go, as its time runs out.
  void endMessage();

  // Opens the page with its clock at `now` and waits until its load has ended.
  DiroFitnessPage& open(std::chrono::system_clock::time_point now = noonOn(std::chrono::year{2026} / 3 / 7));
  Gtk::Widget& waitFor(const std::string& key);
  void waitUntil(const std::function<bool()>& condition, const std::string& what);
  // Waits until the page has no work in flight (unless writes are held) and is drawn, then
  // presses: a control is never pressed while the view around it is about to be built again.
  void press(const std::string& key);
  void settle();
  bool sensitive(const std::string& key);
  // The text of the message bar shown now, or an empty text.
  std::string messageText();
  void waitForMessage(const std::string& text);
  // Waits until the stored state satisfies `condition`.
  void waitForState(const std::function<bool(const DiroFitnessState&)>& condition, const std::string& what);
  // Closes every page and lets their steps end.
  void closePage();

  diro::testing::TemporaryDirectory home{"fitness-home"};
  FoodsAsset foods{std::nullopt};
  ScopedEnvironment homeVariable;
  ScopedEnvironment zoneVariable;
  std::unique_ptr<platform::ManualClock> clock;
  platform::ManualClock messageClock;
  diro::testing::TemporaryDirectory tools{"fitness-tools"};
  DiroFitnessStoreDependencies storeDependencies;
  // Where the set bars and counts take their frames; null: the window's frame clock.
  ui::FrameSource* frames = nullptr;
  bool writesHeld = false;
  diro::testing::TestWindow window;
  ui::ThemeHost theme;
  Gtk::Box root;
  std::optional<ui::ScopeAttachment> themeScope;
  ui::Navigator navigator;
  DiroFitnessPage* page = nullptr;
};

// A page of its own in a window of the given size, under a presentation (none: without one),
// opened on a navigator: for the layout and the screenshots.
class PresentedFitnessPage {
 public:
  PresentedFitnessPage(int width, int height, const diro::testing::PresentationCase* look);
  ~PresentedFitnessPage();
  // Opens the page and waits until a widget keyed `ready` is shown and drawn.
  DiroFitnessPage& open(const std::string& ready);
  void waitFor(const std::string& key);

  diro::testing::TestWindow window;
  Gtk::Box root;
  std::optional<diro::testing::Presented> presented;
  ui::Navigator navigator;
  DiroFitnessPage* page = nullptr;
};

// A state holding this workout.
DiroFitnessState stateWith(std::vector<DiroWorkoutItem> workout);

}  // namespace diro::wellbeing::testing
