// The Sound page with a change callback that the test holds and answers.
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/completer.h>
#include <diro/sound/sound_catalog.h>
#include <diro/sound/sound_settings.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::sound {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;

// The frequencies come from the catalog and the four qualities are fixed. The tests count 15 keys,
// which leaves 11 frequencies; a change to the catalog changes that count.
std::vector<std::string> allKeys() {
  std::vector<std::string> keys;
  for (int frequency : DiroSoundCatalog::kFrequencies) keys.push_back("sound-frequency-" + std::to_string(frequency));
  for (int quality = 0; quality < 4; ++quality) keys.push_back("sound-quality-" + std::to_string(quality));
  return keys;
}

// Reads GTK's checked state from the button, so it tells what the page displays, not what its
// fields hold.
bool selected(Gtk::Widget& root, const std::string& key) {
  return (find<Gtk::Button>(root, key).get_state_flags() & Gtk::STATE_FLAG_CHECKED) != 0;
}

// Walks the widget tree depth first and skips hidden children with all they contain, so a message
// that is built but hidden does not count as shown.
std::vector<std::string> labelsUnder(Gtk::Widget& widget) {
  std::vector<std::string> texts;
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label && label->is_visible()) texts.push_back(label->get_text());
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (!child->is_visible()) continue;
      for (std::string& text : labelsUnder(*child)) texts.push_back(std::move(text));
    }
  }
  return texts;
}

// Compares whole label texts: a label that merely contains `text` does not match.
bool shows(Gtk::Widget& root, const std::string& text) {
  const std::vector<std::string> texts = labelsUnder(root);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A change callback that records each call and waits for the test to answer it.
struct HeldChange {
  std::vector<std::pair<int, int>> calls;
  // The answer the latest call waits for; each new call replaces it.
  std::optional<platform::Completer<bool>> pending;

  // The callback keeps a pointer to this object, so the HeldChange must outlive the page. The
  // tests declare it first for that reason to hold.
  DiroSoundSettings::Change callback() {
    return [this](int frequency, int quality) -> platform::Task<void> {
      calls.push_back({frequency, quality});
      pending.emplace();
      // The coroutine waits on its own copy, so a later call that replaces `pending` does not take
      // away what this one is waiting for.
      platform::Completer<bool> answer = *pending;
      const bool succeeded = co_await answer;
      // The page receives a refusal as a failed task, not as a value.
      if (!succeeded) throw StateError("Wait until call finishes");
    };
  }
  // Valid only after the page has made a call; before that `pending` is empty. The page may take
  // the answer up later, so tests pump until `applying()` is false.
  void answer(bool succeeded) { pending->complete(succeeded); }
};

TEST(SoundSettingsPage, TheCurrentValueCallsNothingAndAnApplyDisablesEveryChoice) {
  HeldChange change;
  diro::testing::TestWindow window;
  DiroSoundSettings page(change.callback(), 528, 2);
  window.show(page);
  EXPECT_TRUE(selected(page, "sound-frequency-528"));
  EXPECT_TRUE(selected(page, "sound-quality-2"));
  EXPECT_FALSE(selected(page, "sound-frequency-0"));

  press(page, "sound-frequency-528");
  press(page, "sound-quality-2");
  EXPECT_TRUE(change.calls.empty());

  press(page, "sound-frequency-174");
  // An ASSERT, because answering below needs a pending call. Pressing a frequency sends the
  // current quality with it: 174 goes out with 2.
  ASSERT_EQ(change.calls, (std::vector<std::pair<int, int>>{{174, 2}}));
  EXPECT_TRUE(page.applying());
  EXPECT_TRUE(find(page, "sound-settings-applying").is_visible());
  int disabled = 0;
  for (const std::string& key : allKeys()) disabled += !find(page, key).is_sensitive();
  EXPECT_EQ(disabled, 15);
  // Calls the page directly, since its buttons are disabled by now; the page itself has to ignore
  // the second choice.
  page.change(963, 3);
  EXPECT_EQ(change.calls.size(), 1u) << "a second choice while applying is ignored";

  change.answer(true);
  ASSERT_TRUE(pumpUntil([&] { return !page.applying(); }, "the apply ended"));
  EXPECT_TRUE(selected(page, "sound-frequency-174"));
  EXPECT_FALSE(selected(page, "sound-frequency-528"));
  EXPECT_TRUE(find(page, "sound-quality-3").is_sensitive());
  EXPECT_FALSE(maybeFind(page, "sound-settings-applying"));

  press(page, "sound-quality-0");
  EXPECT_EQ(change.calls.back(), (std::pair<int, int>{174, 0})) << "a quality keeps the current frequency";
  change.answer(true);
  ASSERT_TRUE(pumpUntil([&] { return !page.applying(); }, "the apply ended"));
  EXPECT_EQ(page.quality(), 0);
}

TEST(SoundSettingsPage, AFailureKeepsTheActiveSettingAndTheNextSuccessClearsIt) {
  HeldChange change;
  page_services::DiroAppearanceController appearance;
  page_services::DiroTextSizeController textSize(1.5, {});
  diro::testing::TestWindow window;
  Gtk::Box host;
  // With the appearance scope on the host, the page takes its refined presentation, which adds a
  // second line to the error. Both scopes are attached before the page enters the window, where
  // its parts are made.
  auto attachedAppearance = page_services::DiroAppearanceScope::attach(host, appearance);
  auto attachedTextSize = page_services::DiroTextSizeScope::attach(host, textSize);
  DiroSoundSettings page(change.callback(), 0, 0);
  host.pack_start(page);
  window.show(host);

  press(page, "sound-frequency-639");
  change.answer(false);
  ASSERT_TRUE(pumpUntil([&] { return !page.applying(); }, "the apply ended"));
  EXPECT_TRUE(shows(page, DiroSoundSettings::kFailureMessage));
  EXPECT_TRUE(shows(page, "Your previous sound setting is still active.")) << "refined presentation";
  // The selection follows the applied setting, so a refused 639 leaves 0 selected.
  EXPECT_TRUE(selected(page, "sound-frequency-0"));
  EXPECT_FALSE(selected(page, "sound-frequency-639"));
  int width = 0, height = 0;
  find(page, "sound-frequency-639").get_size_request(width, height);
  // 174 is a width in pixels here, at the text scale of 1.5; it has nothing to do with the
  // frequency of the same number.
  EXPECT_EQ(width, 174) << "the refined presentation widens with the text scale";

  // The same button works again because 639 never became the current value; pressing the current
  // one would call nothing.
  press(page, "sound-frequency-639");
  EXPECT_FALSE(shows(page, DiroSoundSettings::kFailureMessage)) << "cleared as the next apply starts";
  change.answer(true);
  ASSERT_TRUE(pumpUntil([&] { return !page.applying(); }, "the apply ended"));
  EXPECT_FALSE(shows(page, DiroSoundSettings::kFailureMessage));
  EXPECT_TRUE(selected(page, "sound-frequency-639"));
}

// The page's parts are made in its window, in the presentation of the scopes above it there: a
// choice made before that shows there as it is applied, and a page moved into a place of
// another presentation is made again in it.
TEST(SoundSettingsPage, ThePartsAreMadeInTheWindowAndShowAChoiceMadeBefore) {
  HeldChange change;
  page_services::DiroAppearanceController appearance;
  diro::testing::TestWindow window;
  Gtk::Box host;
  auto attachedAppearance = page_services::DiroAppearanceScope::attach(host, appearance);
  DiroSoundSettings page(change.callback(), 0, 0);
  EXPECT_TRUE(page.get_children().empty()) << "nothing is made outside a window";
  // No button exists yet, so the choice goes through `change()`. The call is checked only after
  // the window is shown, which leaves open when the page makes it.
  page.change(174, 1);
  host.pack_start(page);
  window.show(host);
  ASSERT_EQ(change.calls, (std::vector<std::pair<int, int>>{{174, 1}}));
  EXPECT_TRUE(find(page, "sound-settings-applying").is_visible());
  int disabled = 0;
  for (const std::string& key : allKeys()) disabled += !find(page, key).is_sensitive();
  EXPECT_EQ(disabled, 15) << "every choice waits for the apply";
  EXPECT_TRUE(selected(page, "sound-frequency-0"));
  EXPECT_TRUE(maybeFind(page, "sound-settings-signal-path")) << "the refined presentation of the window's scope";

  change.answer(true);
  ASSERT_TRUE(pumpUntil([&] { return !page.applying(); }, "the apply ended"));
  EXPECT_TRUE(selected(page, "sound-frequency-174"));
  EXPECT_TRUE(selected(page, "sound-quality-1"));

  // The page is a local object, not managed by its container, so it survives the removal and can
  // be shown elsewhere with its setting.
  host.remove(page);
  diro::testing::TestWindow plain;
  plain.show(page);
  // The new window has no appearance scope, so the signal path becomes one line of text in place
  // of the refined widget.
  EXPECT_TRUE(shows(page, "Frequency emphasis → Sound quality → Speaker")) << "made again in a plain place";
  EXPECT_FALSE(maybeFind(page, "sound-settings-signal-path"));
  EXPECT_TRUE(selected(page, "sound-frequency-174")) << "the applied choice stays";
}

// No appearance scope is attached in any of these looks, so the page stays plain whatever the
// theme; the missing second error line is what sets it apart from the refined page.
TEST(SoundSettingsPage, PlainPresentationShowsTheErrorAloneAndTheSignalPathAsText) {
  // The page takes its colours from the theme of the presentation the root installs.
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    HeldChange change;
    diro::testing::TestWindow window;
    ui::ThemeHost theme;
    theme.setTheme(diro::testing::presentedTheme(look.style, look.night));
    theme.makeApplicationTheme();
    DiroSoundSettings page(change.callback(), 0, 0);
    window.show(page);
    EXPECT_TRUE(shows(page, "Frequency emphasis → Sound quality → Speaker"));
    press(page, "sound-quality-1");
    change.answer(false);
    ASSERT_TRUE(pumpUntil([&] { return !page.applying(); }, "the apply ended"));
    EXPECT_TRUE(shows(page, DiroSoundSettings::kFailureMessage));
    EXPECT_FALSE(shows(page, "Your previous sound setting is still active."));
    EXPECT_TRUE(selected(page, "sound-quality-0"));
    // Lets the page draw the error before the picture is taken.
    diro::testing::pumpFrame(page);
    diro::testing::saveScreenshot(window.window(), look.screenshotName("sound-settings-360x720"));
  }
}

// On a tablet the page's list sits on a card that fills the page below the bar, its choices on
// it: a card only as tall as the scrolled list asked for showed one cut line.
TEST(SoundSettingsPage, OnATabletTheListsCardFillsThePage) {
  const diro::testing::PresentationCase& look = diro::testing::allPresentations().front();
  HeldChange change;
  diro::testing::TestWindow window(1440, 900);
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  diro::testing::Presented presented(root, look);
  DiroSoundSettings page(change.callback(), 0, 0);
  // Expanding hands the page the window's spare height. Packed without it, the page would get only
  // the height it asks for, and the card could not fill the window.
  root.pack_start(page, Gtk::PACK_EXPAND_WIDGET);
  window.show(root);
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(page, "dash-module-card") != nullptr; }, "the tablet card"));
  // Allocations are read below, so a frame has to pass after the card appears.
  diro::testing::pumpFrame(page);
  Gtk::Widget& card = find<Gtk::Widget>(page, "dash-module-card");
  // A card shrunk to its content would stay far below this bound, while 600 of 900 leaves room for
  // the bar above it.
  EXPECT_GT(card.get_allocated_height(), 600) << "the page is 900 high";
  Gtk::Widget& first = find<Gtk::Widget>(page, "sound-frequency-" + std::to_string(DiroSoundCatalog::kFrequencies[0]));
  int x = 0, y = 0;
  // Gives the button's top left corner in the card's coordinates. With its height added, the lower
  // edge must not pass the card's: a button at y 20 and 50 high needs a card of at least 70.
  ASSERT_TRUE(first.translate_coordinates(card, 0, 0, x, y));
  EXPECT_LE(y + first.get_allocated_height(), card.get_allocated_height()) << "the first choice lies on the card";
  diro::testing::saveScreenshot(window.window(), "sound-settings-1440x900");
}

}  // namespace
}  // namespace diro::sound
