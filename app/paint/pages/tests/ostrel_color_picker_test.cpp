/*
 * Drives the colour picker in a small window over a real preferences file and a manual clock. Each
 * test calls show(), waits in idle() for the loading to end, then acts on widgets found by key and
 * compares the colour, the texts, the reported changes and the count of finished choices. The
 * picker's timers move only with `clock_.advance`, which lets the tests stop at 249 ms, just short
 * of the quarter second. A gate can hold the preferences back, and a catalogue that throws stands
 * in for a broken one.
 */
#include <diro/paint/pages/ostrel_color_picker.h>

#include <diro/testing/file_size_limit.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>

#include <cstdlib>

namespace diro::paint {
namespace {

using namespace std::chrono_literals;

// Where the picker stores the choice for config()'s scope "a/b" and profile "paint"; the slash is
// written as %2F.
constexpr const char* kKey = "diro.glow.color.a%2Fb.paint";

class ColorPickerTest : public ::testing::Test {
 protected:
  ColorPickerTest() {
    const char* bundle = std::getenv("DIRO_BUNDLE_DIR");
    // Without the variable, the bundle is looked for below the working directory.
    platform::AssetBundle::setRootForTesting(std::filesystem::path(bundle ? bundle : "bundle") / "data" / "diro_assets");
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  }
  // The asset root is global, so it is put back for the tests that follow.
  ~ColorPickerTest() override { platform::AssetBundle::setRootForTesting({}); }

  // `scroller_` takes one child, so a second show() needs a close() before it.
  DiroOstrelColorPicker& show(std::optional<std::uint32_t> value = std::nullopt, bool brokenCatalog = false) {
    DiroOstrelColorPickerDependencies dependencies{
        .preferences = [this]() -> platform::Task<platform::PreferenceStore*> {
          if (gate_) {
            // The coroutine waits on its own copy, so it does not depend on `gate_` staying set.
            platform::Completer<void> gate = *gate_;
            co_await gate;
          }
          co_return &preferences_;
        },
        .clock = &clock_};
    if (brokenCatalog) {
      dependencies.catalog = []() -> platform::Task<std::shared_ptr<DiroOstrelColorCatalog>> {
        throw FormatError("Incomplete Ostrel color catalog");
        // Not reached, but it makes the lambda a coroutine: the error then arrives through the
        // task instead of at the call.
        co_return nullptr;
      };
    }
    picker_ = std::make_unique<DiroOstrelColorPicker>(config(value), std::move(dependencies));
    scroller_.add(*picker_);
    window_.show(scroller_);
    return *picker_;
  }
  DiroOstrelColorPickerConfig config(std::optional<std::uint32_t> value) {
    return {.scope = "a/b",
            .profile = "paint",
            .title = "16,777,216 colors",
            .value = value,
            .onChanged = [this](std::optional<std::uint32_t> rgb) { changes_.push_back(rgb); },
            .onDone = [this] { ++done_; }};
  }
  // The picker leaves the scroller before it is destroyed; the window stays for the next show().
  void close() {
    scroller_.remove();
    picker_.reset();
  }
  bool idle() {
    return diro::testing::pumpUntil([&] { return picker_ && !picker_->loading(); }, "the colours");
  }
  std::string chosen() { return diro::testing::find<Gtk::Label>(window_, "ostrel-color-chosen").get_text(); }
  std::string message() {
    // The message label exists only while there is something to say, so its absence reads as an
    // empty text.
    Gtk::Widget* shown = diro::testing::maybeFind(window_, "ostrel-color-message");
    return shown ? static_cast<Gtk::Label*>(shown)->get_text() : "";
  }
  // Focuses the red slider with a tap, puts it at 0 and moves it up in steps of 10.
  void redTo(int tens) {
    Gtk::Scale& red = diro::testing::find<Gtk::Scale>(window_, "ostrel-color-red");
    // The tap alone may already move the value, so Home sets a known start. Page Down raises it:
    // redTo(20) ends at 200, which is 0xC8.
    diro::testing::tap(red);
    diro::testing::pressKey(red, GDK_KEY_Home);
    for (int i = 0; i < tens; ++i) diro::testing::pressKey(red, GDK_KEY_Page_Down);
  }

  // Members go in reverse order, so the picker is destroyed before the window, the clock and the
  // preferences it uses.
  diro::testing::TemporaryDirectory directory_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json"};
  platform::ManualClock clock_;
  std::optional<platform::Completer<void>> gate_;
  std::vector<std::optional<std::uint32_t>> changes_;
  int done_ = 0;
  diro::testing::TestWindow window_{360, 720, clock_};
  Gtk::ScrolledWindow scroller_;
  std::unique_ptr<DiroOstrelColorPicker> picker_;
};

TEST_F(ColorPickerTest, StartsFromTheStoredChoiceAndListsTheFeaturedColours) {
  DiroOstrelColorPicker& picker = show();
  ASSERT_TRUE(idle());
  // Nothing stored and no value: purple, and nothing reported.
  EXPECT_EQ(picker.rgb(), 0x800080u);
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(chosen(), "#800080");
  EXPECT_TRUE(diro::testing::maybeFind(window_, "ostrel-color-16738740"));  // 0xFF69B4
  EXPECT_FALSE(diro::testing::maybeFind(window_, "ostrel-color-more"));
  close();

  struct Case {
    std::int64_t stored;
    std::vector<std::optional<std::uint32_t>> reported;
  };
  // The picker is given 0x00FF00 each time. A stored -1 means cleared and is reported as no
  // colour; 0x1000000 is one above the highest 24-bit colour and is ignored; a valid colour is
  // reported in place of the given one.
  const Case cases[] = {{-1, {std::nullopt}}, {0x1000000, {}}, {0x123456, {0x123456}}};
  for (const Case& c : cases) {
    changes_.clear();
    preferences_.setInt(kKey, c.stored);
    show(0x00FF00);
    ASSERT_TRUE(idle());
    EXPECT_EQ(changes_, c.reported) << c.stored;
    close();
  }
}

TEST_F(ColorPickerTest, TypingWaitsForAQuarterSecondAndMoreColoursAppend) {
  show();
  ASSERT_TRUE(idle());
  Gtk::Entry& field = diro::testing::find<Gtk::Entry>(window_, "ostrel-color-query-input");
  // Each letter restarts the wait rather than adding one, hence a single timer.
  diro::testing::typeInto(field, "grace");
  // One wait for the five letters, and nothing searched yet.
  EXPECT_EQ(clock_.pendingTimers(), 1u);
  EXPECT_TRUE(diro::testing::maybeFind(window_, "ostrel-color-16738740"));
  // The featured tile must still be there at 249 ms; the last millisecond starts the search.
  clock_.advance(249ms);
  EXPECT_TRUE(diro::testing::maybeFind(window_, "ostrel-color-16738740"));
  clock_.advance(1ms);
  ASSERT_TRUE(idle());
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return diro::testing::maybeFind(window_, "ostrel-color-more"); },
                                       "more colours"));
  EXPECT_FALSE(diro::testing::maybeFind(window_, "ostrel-color-16738740"));
  // A page holds 16 tiles. The next one is added below, so 32 are expected, not 16 new ones.
  const std::size_t first = diro::testing::find<Gtk::Grid>(*picker_, "ostrel-color-tiles").get_children().size();
  EXPECT_EQ(first, 16u);
  diro::testing::press(window_, "ostrel-color-more");
  ASSERT_TRUE(diro::testing::pumpUntil(
      [&] { return diro::testing::find<Gtk::Grid>(*picker_, "ostrel-color-tiles").get_children().size() == 32; },
      "the next page appended"));
  // A search the catalogue refuses keeps what was listed.
  diro::testing::typeInto(field, " a b c d e f g h i j k l m");
  clock_.advance(250ms);
  ASSERT_TRUE(idle());
  EXPECT_EQ(message(), "Try a color name, gemstone, or six-digit hex code.");
  EXPECT_EQ(diro::testing::find<Gtk::Grid>(*picker_, "ostrel-color-tiles").get_children().size(), 32u);
  // Selects the whole text, so that "zzzz" replaces it.
  diro::testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
  diro::testing::typeInto(field, "zzzz");
  clock_.advance(250ms);
  ASSERT_TRUE(idle());
  EXPECT_TRUE(diro::testing::maybeFind(window_, "ostrel-color-none"));
}

TEST_F(ColorPickerTest, ATileIsAFinishedChoiceWithItsNameSavedAQuarterSecondLater) {
  show();
  ASSERT_TRUE(idle());
  diro::testing::press(window_, "ostrel-color-16738740");
  // One report, without alpha, and one finished choice: a tile does both in a single press.
  ASSERT_EQ(changes_, (std::vector<std::optional<std::uint32_t>>{0xFF69B4}));
  EXPECT_EQ(done_, 1);
  EXPECT_NE(chosen().find("Rose"), std::string::npos);
  // The choice is reported at once but stored only after the wait.
  EXPECT_FALSE(preferences_.getInt(kKey));
  clock_.advance(250ms);
  EXPECT_EQ(preferences_.getInt(kKey), 0xFF69B4);
}

TEST_F(ColorPickerTest, ASliderChangesItsOwnChannelAndWinsOverALateStoredChoice) {
  preferences_.setInt(kKey, 0x123456);
  // Holds the stored 0x123456 back until the slider has moved.
  gate_ = platform::Completer<void>();
  DiroOstrelColorPicker& picker = show();
  redTo(20);
  // From purple, 0x800080, red goes to 0xC8 while green and blue keep their values.
  EXPECT_EQ(picker.rgb(), 0xC80080u);
  EXPECT_EQ(chosen(), "#C80080");
  EXPECT_EQ(changes_.back(), 0xC80080u);
  EXPECT_GT(done_, 0) << "letting go of the slider finishes the choice";
  // Counted before the gate opens: the late stored colour must add no report.
  const std::size_t reported = changes_.size();
  gate_->complete();
  ASSERT_TRUE(idle());
  EXPECT_EQ(picker.rgb(), 0xC80080u);
  EXPECT_EQ(changes_.size(), reported) << "the stored choice came too late";
  // The quick series wrote once, at its end.
  clock_.advance(250ms);
  EXPECT_EQ(preferences_.getInt(kKey), 0xC80080);
}

TEST_F(ColorPickerTest, LeavingWithinTheWaitStillWritesAndAClearedValueIsStored) {
  show(0x00FF00);
  ASSERT_TRUE(idle());
  // Red at 10 is 0x0A, which turns 0x00FF00 into 0x0AFF00.
  redTo(1);
  // The clock has not moved, so the write has to come from the picker's going.
  close();
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return preferences_.getInt(kKey) == 0x0AFF00; }, "the last choice"));
  DiroOstrelColorPicker& again = show(0x00FF00);
  ASSERT_TRUE(idle());
  // Clearing the value from outside is saved after the same wait, as -1.
  again.update(config(std::nullopt));
  clock_.advance(249ms);
  EXPECT_EQ(preferences_.getInt(kKey), 0x0AFF00);
  clock_.advance(1ms);
  EXPECT_EQ(preferences_.getInt(kKey), -1);
  // A new value shows without being reported or saved.
  changes_.clear();
  again.update(config(0x0000FF));
  EXPECT_EQ(again.rgb(), 0x0000FFu);
  EXPECT_TRUE(changes_.empty());
  // Twice the wait, and the stored -1 still stands: showing a new colour started no save.
  clock_.advance(500ms);
  EXPECT_EQ(preferences_.getInt(kKey), -1);
}

TEST_F(ColorPickerTest, FailuresSayWhatStillWorks) {
  DiroOstrelColorPicker& picker = show(0x00FF00, true);
  ASSERT_TRUE(idle());
  EXPECT_EQ(message(), "Colors could not be opened. Your light controls still work.");
  // With the catalogue broken the sliders must go on changing the colour.
  redTo(1);
  EXPECT_EQ(picker.rgb(), 0x0AFF00u);
  {
    // The write happens on a worker, while the limit holds.
    diro::testing::FileSizeLimit full(16);
    clock_.advance(250ms);
    EXPECT_TRUE(diro::testing::pumpUntil(
        [&] { return message() == "This color could not be saved. You can still use it now."; }, "the failure"));
  }
  // The failed write takes back nothing: the picker keeps the chosen colour.
  EXPECT_EQ(picker.rgb(), 0x0AFF00u);
}

}  // namespace
}  // namespace diro::paint
