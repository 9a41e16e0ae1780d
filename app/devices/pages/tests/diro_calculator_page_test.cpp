// The calculator as a user meets it: keys tapped through the window system, the display read
// back, the spoken labels, the pad's layout and colours, the tablet card, and silence.

#include <diro/devices/pages/diro_calculator_page.h>

#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/fitted_text.h>
#include <diro/ui/theme_host.h>

#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <map>
#include <optional>
#include <sstream>

namespace diro::devices {
namespace {

using dashboard::DiroDashPresentation;
using dashboard::DiroDashVisualStyle;

// A themed window under a presentation, with the calculator opened in it.
class CalculatorHarness {
 public:
  // The defaults give a phone-sized window in the royal linen style by day with the dream
  // appearance; tests name only what they vary.
  explicit CalculatorHarness(int width = 360, int height = 720,
                             DiroDashVisualStyle style = DiroDashVisualStyle::royalLinen, bool night = false,
                             bool awake = false)
      : window_(width, height), presentation_(DiroDashPresentation::Settings{.visualStyle = style, .night = night}),
        appearance_(awake ? page_services::DiroAppearance::awake : page_services::DiroAppearance::dream) {
    host_.setTheme(DiroDashPresentation::themeFor(style, night));
    // The scopes are attached to the root before any page is made, so a page packed into it finds
    // theme, presentation, appearance and sound engine from its first look-up. The attachments are
    // kept for as long as the harness lives.
    scopes_.push_back(host_.attachTo(root_));
    scopes_.push_back(presentation_.attachTo(root_));
    scopes_.push_back(page_services::DiroAppearanceScope::attach(root_, appearance_));
    scopes_.push_back(sound::DiroOsSoundScope::attach(root_, *sounds_.engine));
    window_.show(root_);
  }

  // The page is created here and not in the constructor, so a test can look at things before one
  // is shown. The second frame gives work put off by the first layout time to run.
  DiroCalculatorPage& open() {
    page_ = std::make_unique<DiroCalculatorPage>();
    root_.pack_start(*page_);
    page_->show();
    testing::pumpFrame(root_);
    testing::pumpFrame(root_);
    return *page_;
  }

  // Taps the keys of `script` (labels separated by blanks) one after another.
  void tap(const std::string& script) {
    // Reading by >> splits at blanks, so "2 + 3" presses calculator-key-2, calculator-key-+ and
    // calculator-key-3 in that order.
    std::istringstream keys(script);
    for (std::string key; keys >> key;) testing::press(window_, "calculator-key-" + key);
  }
  Gtk::Widget& display() { return testing::find(window_, "calculator-display"); }
  std::string expression() { return testing::find<Gtk::Label>(display(), "calculator-expression").get_text(); }
  std::string entry() { return testing::find<ui::FittedText>(display(), "calculator-entry").text(); }
  Gtk::Button& key(const std::string& label) { return testing::find<Gtk::Button>(window_, "calculator-key-" + label); }

  testing::TestWindow& window() { return window_; }
  Gtk::Box& root() { return root_; }
  testing::OsSoundEngineHarness& sounds() { return sounds_; }
  void close() { page_.reset(); }

 private:
  // Members are destroyed from the bottom up: the page first, then the scope attachments, then the
  // root they hang on, and the window last. Moving page_ or scopes_ above root_ would turn that
  // round.
  testing::TestWindow window_;
  ui::ThemeHost host_;
  DiroDashPresentation presentation_;
  page_services::DiroAppearanceController appearance_;
  testing::OsSoundEngineHarness sounds_;
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  std::vector<ui::ScopeAttachment> scopes_;
  std::unique_ptr<DiroCalculatorPage> page_;
};

// The pad uses the real minus sign, U+2212. Widget keys are made from these labels, so an ASCII
// hyphen would not find the key.
const std::string kMinus = "\u2212";
const std::string kTimes = "\u00D7";
const std::string kDivide = "\u00F7";

TEST(DiroCalculatorPageTest, KeysTappedOnThePadShowInTheDisplay) {
  CalculatorHarness harness;
  DiroCalculatorPage& page = harness.open();
  EXPECT_EQ(harness.expression(), "Ready");
  EXPECT_EQ(harness.entry(), "0");

  // Evaluated from left to right: 2 + 3 becomes 5 when the multiply key is pressed, and 5 times 4
  // gives 20. Operator precedence would give 14.
  harness.tap("2 + 3 " + kTimes + " 4 =");
  EXPECT_EQ(harness.entry(), "20");
  EXPECT_EQ(harness.expression(), "5 " + kTimes + " 4 =");
  // A digit after a result starts a new entry, so this is 7 divided by 0 and the 20 plays no part.
  harness.tap("7 " + kDivide + " 0 =");
  EXPECT_EQ(harness.entry(), "Cannot divide by zero");
  // A digit also leaves the error state: the entry starts afresh and the expression line goes back
  // to its resting text.
  harness.tap("5");
  EXPECT_EQ(harness.entry(), "5");
  EXPECT_EQ(harness.expression(), "Ready");
  // Goes on from the 5 above: the 3 makes 53, backspace brings back 5, and the sign key makes it
  // negative.
  harness.tap("3 \u232B +/" + kMinus);
  EXPECT_EQ(harness.entry(), kMinus + "5");
  harness.tap("AC");
  EXPECT_EQ(harness.entry(), "0");
  EXPECT_EQ(page.model()->entry(), "0");

  harness.tap("1 " + kDivide + " 3 =");
  // A repeating fraction is cut to ten decimal places.
  EXPECT_EQ(harness.entry(), "0.3333333333");
  testing::pumpFrame(harness.root());
  testing::saveScreenshot(harness.window().window(), "calculator-360x720");
}

// Every text of the page (the expression line, the entry, every key's label) can be read in the
// four presentations, on a phone and in the tablet card, in both appearances.
TEST(DiroCalculatorPageTest, EveryTextIsReadableInEveryPresentation) {
  struct Form {
    int width, height;
  };
  // Two sizes, two styles, day or night and both appearances make 16 rounds, each with a harness
  // of its own so that no state carries over.
  for (const Form form : {Form{360, 720}, Form{1440, 900}}) {
    for (const DiroDashVisualStyle style : {DiroDashVisualStyle::royalLinen, DiroDashVisualStyle::cloudWhite}) {
      for (const bool night : {false, true}) {
        for (const bool awake : {false, true}) {
          const std::string what = dashboard::diroDashVisualStyleLabel(style) + (night ? " by night" : " by day") +
                                   (awake ? ", awake, " : ", dream, ") + std::to_string(form.width) + " wide";
          SCOPED_TRACE(what);
          CalculatorHarness harness(form.width, form.height, style, night, awake);
          DiroCalculatorPage& page = harness.open();
          // Of the two widths only 1440 gets here. The wait is needed because the text has to be
          // read in the card and not in the phone form shown before it.
          if (form.width >= 760) ASSERT_TRUE(testing::pumpUntil([&] { return page.tabletForm(); }, "the tablet form"));
          // Left without an equals sign, so both the expression line and the entry hold text to be
          // read.
          harness.tap("1 2 " + kTimes + " 3");
          testing::pumpFrame(harness.root());
          EXPECT_TRUE(testing::expectReadableText(harness.window().window(), what));
        }
      }
    }
  }
}

TEST(DiroCalculatorPageTest, KeysAreAnnouncedAsButtonsWithTheirSpokenLabels) {
  CalculatorHarness harness;
  harness.open();
  // Holds all 20 keys of the pad. Signs get words, since a screen reader may skip or misread a
  // bare symbol, while digits are spoken as they are.
  const std::map<std::string, std::string> spoken = {
      {"AC", "Clear"},     {"+/" + kMinus, "Change sign"}, {"%", "Percent"},  {kDivide, "Divide"},
      {kTimes, "Multiply"}, {kMinus, "Subtract"},          {"+", "Add"},      {"\u232B", "Backspace"},
      {"=", "Equals"},     {".", "Decimal point"},         {"0", "0"},        {"1", "1"},
      {"2", "2"},          {"3", "3"},                     {"4", "4"},        {"5", "5"},
      {"6", "6"},          {"7", "7"},                     {"8", "8"},        {"9", "9"},
  };
  for (const auto& [label, words] : spoken) {
    SCOPED_TRACE(label);
    Glib::RefPtr<Atk::Object> accessible = harness.key(label).get_accessible();
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->get_name(), words);
    EXPECT_EQ(accessible->get_role(), Atk::ROLE_PUSH_BUTTON);
  }
}

TEST(DiroCalculatorPageTest, ThePadFillsItsPartOfThePageInFiveEqualRows) {
  CalculatorHarness harness;
  harness.open();
  Gtk::Widget& pad = testing::find(harness.window(), "calculator-pad");
  Gtk::Widget& display = harness.display();
  // Display and pad share the height 3 : 5 around the 14-pixel gap.
  const int shared = display.get_allocated_height() + pad.get_allocated_height();
  // Display 3 parts, pad 5, so the display takes 3/8: of 640 shared pixels it gets 240 and the pad
  // 400. One pixel is allowed for rounding.
  EXPECT_NEAR(display.get_allocated_height(), shared * 3 / 8.0, 1);
  EXPECT_EQ(pad.get_allocation().get_y() - (display.get_allocation().get_y() + display.get_allocated_height()), 14);
  // Five rows have four gaps of 9 pixels between them, 36 in all; a pad 400 high leaves (400 - 36)
  // / 5 = 72.8 for each key.
  const double keyHeight = (pad.get_allocated_height() - 36) / 5.0;
  const std::vector<std::string>& keys = DiroCalculatorPage::keys();
  // Stops the test here on a wrong count, as the row and column sums below rest on four keys in
  // each of five rows.
  ASSERT_EQ(keys.size(), 20u);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const Gtk::Allocation place = harness.key(keys[i]).get_allocation();
    EXPECT_NEAR(place.get_height(), keyHeight, 1);
    // The whole-number division is intended: key 6 is in row 6 / 4 = 1, so it starts one key
    // height and one gap down.
    EXPECT_NEAR(place.get_y() - pad.get_allocation().get_y(), (i / 4) * (keyHeight + 9), 2) << "row " << i / 4;
    // Four columns have three gaps, 27 pixels. In a pad 330 wide a key is 75.75 wide, so key 6, in
    // column 6 % 4 = 2, starts at 169.5.
    EXPECT_NEAR(place.get_x() - pad.get_allocation().get_x(), (i % 4) * ((pad.get_allocated_width() - 27) / 4.0 + 9), 2);
  }
  // Labels of one or two characters in 28-pixel type, longer ones in 20.
  EXPECT_GT(dynamic_cast<ui::FittedText*>(harness.key("AC").get_child())->fullHeight(),
            dynamic_cast<ui::FittedText*>(harness.key("+/" + kMinus).get_child())->fullHeight());
}

TEST(DiroCalculatorPageTest, AnEntryTooWideForTheDisplayIsScaledDownToFit) {
  CalculatorHarness harness;
  harness.open();
  // Keys that alternate are not kept apart by the double-click time.
  std::string digits;
  // Twelve rounds of two keys make an entry of 24 digits.
  for (int i = 0; i < 12; ++i) harness.tap("9 8");
  for (int i = 0; i < 12; ++i) digits += "98";
  testing::pumpFrame(harness.root());
  auto& entry = testing::find<ui::FittedText>(harness.display(), "calculator-entry");
  EXPECT_EQ(entry.text(), digits);
  EXPECT_LT(entry.scale(), 1);
  // The scaled text must fit the width the entry was given; half a pixel is allowed for rounding.
  EXPECT_LE(entry.fullWidth() * entry.scale(), entry.get_allocated_width() + 0.5);
  EXPECT_LE(entry.get_allocation().get_x() + entry.get_allocated_width(),
            harness.display().get_allocation().get_x() + harness.display().get_allocated_width());
}

TEST(DiroCalculatorPageTest, KeyColoursComeFromThePaletteByClass) {
  struct Case {
    bool awake;
    double radius;
  };
  // Corners are part of the appearance and not of the palette: radius 22 in dream, 10 when awake,
  // with the same colours expected in both.
  for (const Case c : {Case{false, 22}, Case{true, 10}}) {
    SCOPED_TRACE(c.awake ? "awake" : "dream");
    CalculatorHarness harness(360, 720, DiroDashVisualStyle::cloudWhite, true, c.awake);
    harness.open();
    testing::hover(harness.window(), {2, 2});  // the pointer off the keys: no hover wash
    const dashboard::DiroDashPalette& p = dashboard::diroDashPaletteOf(DiroDashVisualStyle::cloudWhite, true);
    // Pairs of fill and label colour. Each class of key has at least one member here: equals,
    // operators, the editing keys and the plain digits with the point.
    const std::vector<std::pair<std::string, std::pair<ui::Argb, ui::Argb>>> expected = {
        {"=", {p.primary, p.onPrimary}},  {"+", {p.softAccent, p.ink}}, {kDivide, {p.softAccent, p.ink}},
        {"AC", {p.panel, p.ink}},         {"%", {p.panel, p.ink}},      {"\u232B", {p.panel, p.ink}},
        {"7", {p.surface, p.ink}},        {".", {p.surface, p.ink}},
    };
    for (const auto& [label, colours] : expected) {
      SCOPED_TRACE(label);
      Gtk::Button& key = harness.key(label);
      const auto& finish = dynamic_cast<ui::FinishedButton&>(key).finish();
      EXPECT_EQ(finish.shape.radius, c.radius);
      // Sampled 3 pixels in from the left at half height, clear of the rounded corners and of the
      // label, so the pixel is the key's fill.
      EXPECT_EQ(testing::drawnPixel(key, 3, key.get_allocated_height() / 2), colours.first);
      EXPECT_EQ(dynamic_cast<ui::FittedText*>(key.get_child())->color(), colours.second);
    }
    // The display: the entry in ink and the expression line in the muted colour, on the panel.
    harness.tap("4 +");
    // The frame has to be drawn before the colours are read, or the samples would show the display
    // as it was before the taps.
    testing::pumpFrame(harness.root());
    const std::optional<testing::DrawnTextColours> entry =
        testing::drawnTextColours(testing::find(harness.display(), "calculator-entry"));
    ASSERT_TRUE(entry) << "the entry is drawn";
    EXPECT_EQ(entry->ink, p.ink);
    EXPECT_EQ(entry->background, p.panel);
    const std::optional<testing::DrawnTextColours> expression =
        testing::drawnTextColours(testing::find(harness.display(), "calculator-expression"));
    ASSERT_TRUE(expression) << "the expression line is drawn";
    // Compared channel by channel with a tolerance of 24, because thin anti-aliased strokes may
    // nowhere reach the full text colour.
    for (auto channel : {ui::redOf, ui::greenOf, ui::blueOf}) {
      EXPECT_NEAR(channel(expression->ink), channel(p.muted), 24);
    }
  }
}

TEST(DiroCalculatorPageTest, TheModelLivesFromTheFirstShowingAndKeysMakeNoSound) {
  CalculatorHarness harness;
  // Constructed but not shown, and apart from the harness, so its missing model proves that
  // construction alone does not make one.
  DiroCalculatorPage unshown;
  EXPECT_EQ(unshown.model(), nullptr) << "made when the page is first shown";

  DiroCalculatorPage& page = harness.open();
  ASSERT_NE(page.model(), nullptr);
  harness.tap("1 2 + 3 =");
  // Lets queued work run first, so a sound on its way would have been recorded before the list is
  // checked for being empty.
  testing::pump();
  EXPECT_TRUE(harness.sounds().playedEvents().empty());
  // The same harness hears a button that asks for the press sound.
  auto* loud = Gtk::make_managed<Gtk::Button>("Loud");
  ui::setKey(*loud, "loud");
  loud->signal_clicked().connect(sound::DiroOsSoundControls::press(*loud, [] {}));
  // The button has to sit under the root, where the sound scope is attached, for its press to
  // reach this harness's engine.
  harness.root().pack_start(*loud, Gtk::PACK_SHRINK);
  loud->show();
  testing::pumpFrame(harness.root());
  testing::press(harness.window(), "loud");
  // Without this counter-check the silence above would prove little: the recorder might simply
  // hear nothing. The sound may come a little later, hence the wait.
  ASSERT_TRUE(testing::pumpUntil([&] { return !harness.sounds().playedEvents().empty(); }, "the press sound"));
  harness.close();
}

TEST(DiroCalculatorPageTest, OnATabletThePageIsACardOfAtMost680By900OnTheBackdrop) {
  CalculatorHarness harness(1440, 900);
  DiroCalculatorPage& page = harness.open();
  // The page opens in its phone form and changes after a layout, so the card cannot be looked up
  // straight away.
  ASSERT_TRUE(testing::pumpUntil([&] { return page.tabletForm(); }, "the tablet form"));
  testing::pumpFrame(harness.root());
  Gtk::Widget& card = testing::find(harness.window(), "calculator-card");
  EXPECT_EQ(card.get_allocated_width(), 680);
  // The limit of 900 is also the window's height, so the card fills it from top to bottom; only
  // the width shows the limit at work.
  EXPECT_EQ(card.get_allocated_height(), 900);
  // The rest of the width is halved: (1440 - 680) / 2 = 380 pixels on each side.
  EXPECT_NEAR(card.get_allocation().get_x(), (1440 - 680) / 2, 1);
  EXPECT_NE(testing::maybeFind(harness.window(), "diro-dash-backdrop"), nullptr);
  // The keys must still reach the display after the page has moved into the card.
  harness.tap("4 2");
  EXPECT_EQ(harness.entry(), "42");
  testing::saveScreenshot(harness.window().window(), "calculator-1440x900");
}

}  // namespace
}  // namespace diro::devices
