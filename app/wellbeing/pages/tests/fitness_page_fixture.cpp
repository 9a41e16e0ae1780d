/*
 * Runs the Fitness page against a temporary home directory, an asset root of the test's own and
 * hand-driven clocks, pumping the main loop until what a test waits for is there. The environment
 * and the assets go in first; open() then pushes a page on the navigator and returns once it has
 * loaded. A wait that runs out of time ends as a ScreenTestFailure. The writesHeld flag tells the
 * waiting methods not to wait for work that cannot end yet. Pages are removed before the window,
 * the variables and the directories go away.
 */
#include "fitness_page_fixture.h"

#include <diro/dashboard/dash_presentation.h>
#include <diro/platform/asset_bundle.h>
#include <diro/ui/route.h>
#include <diro/wellbeing/food_catalog.h>

#include <gtkmm/label.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace diro::wellbeing::testing {

const char* const kFoodsFixture = R"({"diets": [
  {"id": "everyday", "categories": {
    "Nuts": ["Almonds", "Walnuts", "Roasted peanuts", "Peanut butter"],
    "Dairy and eggs": ["Greek yogurt", "Cheddar cheese", "Boiled egg"],
    "Sea": ["Salmon", "Tuna", "Shrimp"]}},
  {"id": "plant", "categories": {
    "Protein": ["Tofu", "Edamame", "Hummus", "Tahini"],
    "Grains": ["Rye bread", "Spelt pasta"]}}]})";

// Noon UTC is still the same calendar day in a zone up to twelve hours behind or less than twelve
// ahead, so the date holds under most TZ values.
std::chrono::system_clock::time_point noonOn(std::chrono::year_month_day day) {
  return std::chrono::sys_days{day} + std::chrono::hours{12};
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
  // The old value is copied before setenv(), which may invalidate the pointer getenv() returned.
  if (const char* current = std::getenv(name)) saved_ = current;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
  // The C library takes up a changed TZ here; for a variable such as HOME the call changes
  // nothing.
  tzset();
}

ScopedEnvironment::~ScopedEnvironment() {
  // An absent variable is kept apart from an empty one: the first is removed again, the second
  // gets its empty text back.
  if (saved_) {
    setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
  tzset();
}

DiroFitnessState stateWith(std::vector<DiroWorkoutItem> workout) {
  return DiroFitnessState().copyWith({.workout = std::move(workout)});
}

PresentedFitnessPage::PresentedFitnessPage(int width, int height, const diro::testing::PresentationCase* look)
    : window(width, height) {
  if (look) presented.emplace(root, *look);
  root.pack_start(navigator);
  window.show(root);
}

PresentedFitnessPage::~PresentedFitnessPage() {
  // Walks a copy, from the top route down, because removing routes changes the navigator's own
  // history.
  std::vector<std::shared_ptr<ui::Route>> routes = navigator.history();
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator.removeRoute(*it);
  diro::testing::pump();
}

DiroFitnessPage& PresentedFitnessPage::open(const std::string& ready) {
  auto owned = std::make_unique<DiroFitnessPage>();
  // The route takes ownership below, so this pointer is borrowed and ends with the route.
  page = owned.get();
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(owned), ui::RouteSettings{"fitness"}));
  waitFor(ready);
  return *page;
}

void PresentedFitnessPage::waitFor(const std::string& key) {
  // The predicate reads `page` once the key is found, so open() has to come first.
  if (!diro::testing::pumpUntil([&] { return diro::testing::maybeFind(window, key) && !page->workInFlight(); }, key)) {
    throw diro::testing::ScreenTestFailure("Timed out: " + key);
  }
  diro::testing::pumpFrame(navigator);
}

FitnessPageTest::FitnessPageTest(int width, int height, const char* zone)
    : homeVariable("HOME", home.path().string()),
      zoneVariable("TZ", std::string(zone)),
      window(width, height, messageClock) {
  theme.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
  themeScope.emplace(theme.attachTo(root));
  root.pack_start(navigator);
  window.show(root);
}

FitnessPageTest::~FitnessPageTest() {
  // A held write polls until the release file exists, so it is let go first, while the tools
  // directory and HOME are still in place.
  releaseWrites();
  closePage();
}

void FitnessPageTest::closePage() {
  std::vector<std::shared_ptr<ui::Route>> routes = navigator.history();
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator.removeRoute(*it);
  // With a null page, settle() and waitFor() no longer ask about its work.
  page = nullptr;
  diro::testing::pump();
}

std::filesystem::path FitnessPageTest::stateFile() const { return home / ".local/share/diro/fitness/state.json"; }

void FitnessPageTest::writeState(const std::string& text) {
  std::filesystem::create_directories(stateFile().parent_path());
  std::ofstream(stateFile(), std::ios::binary) << text;
}

std::string FitnessPageTest::readState() const {
  // A missing file gives an empty text, not an error.
  std::ifstream in(stateFile(), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

DiroFitnessState FitnessPageTest::storedState() const {
  if (!std::filesystem::exists(stateFile())) return {};
  return DiroFitnessState::fromJson(platform::OrderedJson::parse(readState()));
}

void FitnessPageTest::installFoods(const std::optional<std::string>& catalogue) { foods.install(catalogue); }

FoodsAsset::FoodsAsset(const std::optional<std::string>& foods) {
  platform::AssetBundle::setRootForTesting(bundle_.path());
  install(foods);
}

// Runs before bundle_ is destroyed, so the root does not point at a deleted directory.
FoodsAsset::~FoodsAsset() { platform::AssetBundle::setRootForTesting({}); }

void FoodsAsset::install(const std::optional<std::string>& foods) {
  const std::filesystem::path asset = bundle_ / DiroFoodCatalog::kAssetName;
  // Removing first lets an empty `foods` take away a catalogue installed earlier.
  std::filesystem::remove(asset);
  if (!foods) return;
  std::filesystem::create_directories(asset.parent_path());
  std::ofstream(asset, std::ios::binary) << *foods;
}

DiroFitnessPage& FitnessPageTest::open(std::chrono::system_clock::time_point now) {
  // The clock, `frames` and storeDependencies are handed over here, so a test sets them up before
  // opening.
  clock = std::make_unique<platform::ManualClock>(now);
  auto owned = std::make_unique<DiroFitnessPage>(*clock, frames ? *frames : ui::frameClockSource(), storeDependencies);
  page = owned.get();
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(owned), ui::RouteSettings{"fitness"}));
  waitUntil([&] { return diro::testing::maybeFind(window, "fitness-loading") == nullptr; }, "the page loaded");
  diro::testing::pumpFrame(navigator);
  return *page;
}

Gtk::Widget& FitnessPageTest::waitFor(const std::string& key) {
  // Work in flight may rebuild the view and replace the widget about to be returned. Held work is
  // not waited for, as it would end in a timeout.
  if (page && !writesHeld && page->workInFlight()) settle();
  waitUntil([&] { return diro::testing::maybeFind(window, key) != nullptr; }, key);
  return diro::testing::find(window, key);
}

void FitnessPageTest::waitUntil(const std::function<bool()>& condition, const std::string& what) {
  if (!diro::testing::pumpUntil(condition, what)) throw diro::testing::ScreenTestFailure("Timed out: " + what);
}

void FitnessPageTest::settle() {
  if (page && !writesHeld) waitUntil([&] { return !page->workInFlight(); }, "the page's work ended");
  diro::testing::pumpFrame(window.window());
}

void FitnessPageTest::press(const std::string& key) {
  settle();
  waitFor(key);
  diro::testing::press(window, key);
}

// A widget that never appears throws instead of counting as disabled. GTK's answer includes the
// parents, so a disabled container makes its controls insensitive too.
bool FitnessPageTest::sensitive(const std::string& key) { return waitFor(key).is_sensitive(); }

void FitnessPageTest::holdWrites() {
  const std::filesystem::path script = tools / "held-chmod";
  // Stands in for chmod: it polls for the release file, then runs the real command with the same
  // arguments, so the write goes on as usual.
  std::ofstream(script) << "#!/bin/sh\nwhile [ ! -e '" << (tools / "release").string()
                        << "' ]; do sleep 0.02; done\nexec /bin/chmod \"$@\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  // Clears an earlier release, so writes can be held a second time on a page already open.
  std::filesystem::remove(tools / "release");
  storeDependencies.chmod = script;
  writesHeld = true;
}

void FitnessPageTest::releaseWrites() {
  // The script tests only that the file exists; its content is not read.
  std::ofstream(tools / "release") << "go";
  writesHeld = false;
}

void FitnessPageTest::endMessage() {
  // Messages have a clock of their own, so ending one leaves the page's time alone.
  messageClock.advance(std::chrono::seconds(5));
  diro::testing::pump();
}

std::string FitnessPageTest::messageText() {
  Gtk::Widget* bar = window.host().currentSnackBar();
  return bar ? textOf(*bar) : "";
}

void FitnessPageTest::waitForMessage(const std::string& text) {
  waitUntil([&] { return messageText() == text + "\n"; }, "the message \"" + text + "\" (shown: \"" + messageText() + "\")");
}

void FitnessPageTest::waitForState(const std::function<bool(const DiroFitnessState&)>& condition, const std::string& what) {
  waitUntil([&] {
    try {
      return condition(storedState());
    } catch (const std::exception&) {
      return false;  // between writes
    }
  }, what);
  // The file can be complete before the page has dealt with the end of the write.
  settle();
}

}  // namespace diro::wellbeing::testing
