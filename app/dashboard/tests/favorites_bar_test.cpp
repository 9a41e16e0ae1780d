/*
 * Runs the favourites bar, its dialog and its picker in a test window over a real preference file
 * in a temporary directory. Slots travel from the file through the store into the bar, and an
 * assignment travels back the same way, so tests compare both the widgets and the reread file.
 * Preset slots have to be stored before the bar is shown, because it loads them as it comes up.
 * Loading, saving and opening are asynchronous, so most steps pump the main loop until a condition
 * holds.
 */
#include <diro/testing/preference_written.h>
#include <diro/dashboard/dash_favorites_bar.h>
#include <diro/dashboard/dash_favorites_store.h>

#include <diro/platform/completer.h>
#include <diro/platform/preferences.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/screen.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro_engine/errors.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <fstream>
#include <iterator>

namespace diro::dashboard {
namespace {

using page_services::DiroRingPressDestination;

// The defaults give an enabled Faith entry without description or keywords, so each caller spells
// out only what filtering or searching depends on.
DiroRingPressDestination destination(std::string id, std::string title, std::string section = "Faith",
                                     std::string description = {}, std::vector<std::string> keywords = {},
                                     bool enabled = true) {
  return {.id = std::move(id), .title = std::move(title), .section = std::move(section),
          .tone = page_services::DiroRingTone::ivoryGold, .icon = {"star"}, .description = std::move(description),
          .keywords = std::move(keywords), .enabled = enabled};
}

// Ten entries, eight of them offered: faith/deze is disabled and social/section/more is left out
// as well. The Bible has to stay first, because one test removes it with begin().
std::vector<DiroRingPressDestination> catalogue() {
  return {destination("faith/bible", "Bible", "Faith", "", {"Bible study"}),
          destination("faith/church", "Church"),
          destination("faith/aleph", "Aleph", "Faith", "", {"letters"}),
          destination("utility/voice-recorder", "Voice Recorder", "Utilities"),
          destination("tools/paint", "Paint", "Tools"),
          destination("media/radio", "Orvonix Radio", "Media"),
          destination("media/video", "Video", "Media"),
          destination("home/files", "Files", "System"),
          destination("faith/deze", "Deze", "Faith", "", {}, false),
          destination("social/section/more", "More", "Social")};
}

// Returns the raw bytes, so a comparison notices any rewrite of the file, even one that keeps the
// same values.
std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The real store over a preference file of the test's own; a load can be made to fail and a
// write to wait for the test.
class TestStore final : public DiroDashFavoritesStore {
 public:
  explicit TestStore(platform::PreferenceStore& preferences) : DiroDashFavoritesStore(&preferences) {}
  // This is a coroutine, so the exception goes into the task and not straight to the caller. The
  // counter drops before the throw: with failingLoads at 2, two loads fail and the third reads the
  // file. Failed loads are counted too.
  platform::Task<DiroDashFavoriteSlots> load(std::set<std::string> validIds) const override {
    ++loads;
    if (failingLoads > 0) {
      --failingLoads;
      throw platform::FileSystemError("The preference file could not be read.");
    }
    co_return co_await DiroDashFavoritesStore::load(std::move(validIds));
  }
  // Counted before the gate, so a test can see a write that is still waiting. The coroutine awaits
  // its own copy of the completer, which completing the original releases.
  platform::Task<void> save(std::vector<std::optional<std::string>> slots) const override {
    ++saves;
    if (gate) {
      platform::Completer<void> waiting = *gate;
      co_await waiting;
    }
    co_await DiroDashFavoritesStore::save(std::move(slots));
  }
  // Mutable because load and save are const in the base class and still have to count.
  mutable int failingLoads = 0;
  mutable int loads = 0;
  mutable int saves = 0;
  std::optional<platform::Completer<void>> gate;
};

class FavoritesTest : public ::testing::Test {
 protected:
  FavoritesTest() : preferences_(home_.path() / ".local/share/diro/preferences.json"), store_(preferences_) {}
  // A test that ends early, say on a failed assertion, may leave a write waiting at the gate. It
  // is released here, before the members go, and the check avoids completing the gate twice.
  ~FavoritesTest() override {
    if (store_.gate && !store_.gate->isCompleted()) store_.gate->complete();
  }

  // Writes any list as given, without asking for eight entries, so tests can also store lists of a
  // wrong length.
  void storeSlots(std::vector<std::string> entries) {
    ASSERT_TRUE(diro::testing::written(preferences_.setStringList(DiroDashFavoritesStore::kPreferenceKey, entries)));
  }
  // Reloads first, so the answer comes from the file and not from values held in memory. A missing
  // list reads as an empty one.
  std::vector<std::string> stored() {
    preferences_.reload();
    return preferences_.getStringList(DiroDashFavoritesStore::kPreferenceKey).value_or(std::vector<std::string>{});
  }

  // Shows a bar at the bottom of a page, in a window `width` wide.
  DiroDashFavoritesBar& showBar(int width = 760, DiroDashFavoriteOpener opener = {},
                                std::vector<DiroRingPressDestination> destinations = catalogue()) {
    window_ = std::make_unique<testing::TestWindow>(width, 500);
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // Without an opener of its own, a test gets one that finishes at once and does nothing.
    auto bar = std::make_unique<DiroDashFavoritesBar>(
        std::move(destinations),
        opener ? opener : [](std::string) -> platform::Task<void> { co_return; }, store_);
    // Only an observer: ownership passes through Gtk::manage to the page, and the page goes to the
    // pushed route. Once that route is gone the pointer is stale until showBar sets it again.
    bar_ = bar.get();
    page->pack_end(*Gtk::manage(bar.release()), Gtk::PACK_SHRINK);
    page->show_all();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page)));
    window_->show(navigator_);
    // loaded() turns true after a failed load as well, which the failed-load test relies on.
    EXPECT_TRUE(testing::pumpUntil([&] { return bar_->loaded(); }, "the favourites loaded"));
    testing::pumpFrame(*bar_);
    return *bar_;
  }
  // An empty slot has no widget in the bar, so the result lists the filled slots, each under its
  // own number.
  std::vector<std::string> shownSlotKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 8; ++i) {
      if (ui::findByKey(*bar_, "dash-favorite-slot-" + std::to_string(i))) keys.push_back("dash-favorite-slot-" + std::to_string(i));
    }
    return keys;
  }
  // Searches the whole window, since the dialog and the picker lie outside the bar. It throws on a
  // missing key, so where a widget may be absent the tests call ui::findByKey and check for null.
  Gtk::Widget& find(const std::string& key) {
    Gtk::Widget* widget = ui::findByKey(window_->window(), key);
    if (!widget) throw std::runtime_error("nothing keyed " + key);
    return *widget;
  }
  bool snackBarSays(const std::string& text) {
    return testing::pumpUntil([&] {
      Gtk::Widget* bar = window_->host().currentSnackBar();
      return bar && testing::showsText(*bar, text);
    }, text);
  }

  // Members are destroyed from the bottom up: the window and the navigator with its pages go
  // before the store, then the preferences, and the directory last.
  testing::TemporaryDirectory home_;
  platform::PreferenceStore preferences_;
  TestStore store_;
  ui::Navigator navigator_;
  std::unique_ptr<testing::TestWindow> window_;
  DiroDashFavoritesBar* bar_ = nullptr;
};

TEST_F(FavoritesTest, AStoredListOfAnotherShapeGivesEmptySlotsAndIsLeftAsItIs) {
  // One entry of each kind: offered, empty, disabled, not offered, unknown, and a repeat. Loading
  // keeps slots 0, 5, 6 and 7 and empties 1 to 4; the repeated Bible is not dropped.
  const std::vector<std::string> eight = {"faith/bible", "", "faith/deze", "social/section/more",
                                          "gone/away", "tools/paint", "faith/bible", "media/radio"};
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    DiroDashFavoriteSlots expected;
  } cases[] = {
      {"seven", std::vector<std::string>(eight.begin(), eight.begin() + 7), {}},
      {"nine", [&] { auto e = eight; e.push_back("faith/church"); return e; }(), {}},
      {"eight, some not offered",
       eight,
       {"faith/bible", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "tools/paint", "faith/bible", "media/radio"}},
  };
  std::set<std::string> offered;
  for (const auto& d : diroDashOfferedDestinations(catalogue())) offered.insert(d.id);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeSlots(c.entries);
    // Taken after storing and before loading, so equal bytes afterwards show that a load does not
    // write a repaired list back.
    const std::string before = contentOf(preferences_.file());
    DiroDashFavoritesStore plain(&preferences_);
    EXPECT_EQ(platform::runUntilComplete(plain.load(offered)), c.expected);
    EXPECT_EQ(contentOf(preferences_.file()), before);
  }
  // Now the key holds a plain string instead of a list; this too reads as empty slots, without an
  // error.
  ASSERT_TRUE(diro::testing::written(preferences_.setString(DiroDashFavoritesStore::kPreferenceKey, "faith/bible")));
  EXPECT_EQ(platform::runUntilComplete(DiroDashFavoritesStore(&preferences_).load(offered)), DiroDashFavoriteSlots{});

  try {
    // Seven empty slots are refused by their number alone, and the error carries that count as
    // text.
    platform::runUntilComplete(DiroDashFavoritesStore(&preferences_).save(std::vector<std::optional<std::string>>(7)));
    ADD_FAILURE() << "seven slots were saved";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.name(), "slots");
    EXPECT_EQ(error.invalidValue(), "7");
    EXPECT_EQ(error.message(), "Requires eight slots");
  }
}

TEST_F(FavoritesTest, FilledSlotsStandSideBySideAndClearingOneWritesAnEmptyString) {
  storeSlots({"", "faith/bible", "", "faith/church", "", "", "faith/bible", ""});
  showBar();
  EXPECT_EQ(shownSlotKeys(), (std::vector<std::string>{"dash-favorite-slot-1", "dash-favorite-slot-3", "dash-favorite-slot-6"}));
  auto* church = dynamic_cast<Gtk::Button*>(&find("dash-favorite-slot-3"));
  ASSERT_NE(church, nullptr);
  EXPECT_EQ(church->get_tooltip_text(), "Church");
  EXPECT_EQ(dynamic_cast<Gtk::Button&>(find("dash-favorite-slot-6")).get_tooltip_text(), "Bible") << "one destination, two slots";

  testing::press(window_->window(), "dash-faves");
  ASSERT_TRUE(testing::pumpUntil([&] { return ui::findByKey(window_->window(), "dash-favorite-clear-3"); }, "the dialog"));
  EXPECT_TRUE(testing::showsText(find("dash-favorite-edit-0"), "Empty — choose a module"));
  EXPECT_TRUE(testing::showsText(find("dash-favorite-edit-3"), "Church"));
  testing::press(window_->window(), "dash-favorite-clear-3");
  // Only a filled slot has a clear button, so its disappearance shows that the dialog has caught
  // up.
  ASSERT_TRUE(testing::pumpUntil([&] { return !ui::findByKey(window_->window(), "dash-favorite-clear-3"); },
                                 "the dialog shows the cleared slot"));
  // Only slot 3 turned into an empty string; the slots behind it did not move up.
  EXPECT_EQ(stored(), (std::vector<std::string>{"", "faith/bible", "", "", "", "", "faith/bible", ""}));
  EXPECT_EQ(shownSlotKeys(), (std::vector<std::string>{"dash-favorite-slot-1", "dash-favorite-slot-6"}));
  testing::press(window_->window(), "dash-favorites-done");
  EXPECT_TRUE(testing::pumpUntil([&] { return !ui::findByKey(window_->window(), "dash-favorites-dialog"); }, "closed"));

  // A destination the home no longer offers leaves its slots empty; the store keeps them.
  std::vector<DiroRingPressDestination> fewer = catalogue();
  fewer.erase(fewer.begin());  // the Bible
  bar_->setDestinations(fewer);
  EXPECT_TRUE(testing::pumpUntil([&] { return shownSlotKeys().empty(); }, "the Bible's slots empty"));
  // Offering the Bible again does not bring slots 1 and 6 back, although the file still names it
  // in both.
  bar_->setDestinations(catalogue());
  testing::pumpFrame(*bar_);
  EXPECT_TRUE(shownSlotKeys().empty()) << "emptied in memory, not only hidden";
  EXPECT_EQ(stored(), (std::vector<std::string>{"", "faith/bible", "", "", "", "", "faith/bible", ""}));
}

TEST_F(FavoritesTest, SlotButtonsShareTheAreaBetween94And160PixelsAndScrollWhenTheyDoNotFit) {
  struct Case {
    const char* name;
    int areaWidth;
    std::vector<std::string> entries;
    int expectedWidth;
  } cases[] = {
      {"one on 1000 px", 1000, {"faith/bible", "", "", "", "", "", "", ""}, 160},
      {"eight on 600 px", 600,
       {"faith/bible", "faith/church", "faith/aleph", "utility/voice-recorder", "tools/paint", "media/radio",
        "media/video", "home/files"},
       94},
  };
  // Eight slots on 600 pixels would get 75 each, below the minimum, so they stay at 94 and need at
  // least 752, which scrolls. One slot on 1000 pixels stops at the maximum of 160.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeSlots(c.entries);
    // The predicate accepts no route, so every page of the previous case is popped and its slot 0
    // cannot be found in place of the new one.
    navigator_.popUntil([](const ui::Route&) { return false; });
    // The bar's own parts: 76 (Faves) + 4 + 80 at the end + 2 x 8 padding.
    showBar(c.areaWidth + 76 + 4 + 80 + 16);
    Gtk::Widget& first = find("dash-favorite-slot-0");
    ASSERT_TRUE(testing::pumpUntil([&] { return first.get_allocated_width() == c.expectedWidth; },
                                   "slot width " + std::to_string(c.expectedWidth)))
        << first.get_allocated_width();
    // The scrolled area is three parents above the button. Another container between them makes
    // the cast give null, and the assertion then stops the test.
    auto* area = dynamic_cast<Gtk::ScrolledWindow*>(first.get_parent()->get_parent()->get_parent());
    ASSERT_NE(area, nullptr);
    // The content is scrollable when its upper bound exceeds the visible page, which is expected
    // only in the 94 pixel case.
    EXPECT_EQ(area->get_hadjustment()->get_upper() > area->get_hadjustment()->get_page_size(), c.expectedWidth == 94);
  }
}

TEST_F(FavoritesTest, ASecondAssignmentDuringAWriteAnswersFalseAndAFailedOpeningReEnablesTheSlots) {
  storeSlots({"faith/bible", "", "", "", "", "", "", ""});
  platform::Completer<void> opened;
  int opens = 0;
  // This opener waits until the test completes opened and then always throws, so the test can look
  // at the bar both during the opening and after its failure.
  showBar(760, [&](std::string id) -> platform::Task<void> {
    ++opens;
    platform::Completer<void> waiting = opened;
    co_await waiting;
    throw StateError("Ring Press destination \"" + id + "\" has no Linux route.");
  });
  // Set only now, with the bar loaded; from here on each write waits until the gate is completed.
  store_.gate.emplace();
  auto first = testing::startTask(bar_->assign(2, std::string("faith/church")));
  ASSERT_TRUE(testing::pumpUntil([&] { return bar_->saving(); }, "the first write waits"));
  EXPECT_TRUE(testing::pumpUntil([&] { return !find("dash-favorite-slot-0").get_sensitive(); }, "slots disabled"));
  auto second = testing::startTask(bar_->assign(3, std::string("faith/aleph")));
  ASSERT_TRUE(second.finish());
  // Asked again to read the answer, as the started task above only showed that it ends while the
  // first write waits. The save count of 1 below proves that neither attempt reached the store.
  EXPECT_FALSE(platform::runUntilComplete(bar_->assign(3, std::string("faith/aleph"))));
  EXPECT_EQ(store_.saves, 1);
  EXPECT_EQ(window_->host().currentSnackBar(), nullptr) << "refused without a message";
  store_.gate->complete();
  ASSERT_TRUE(first.finish());
  EXPECT_EQ(stored(), (std::vector<std::string>{"faith/bible", "", "faith/church", "", "", "", "", ""}));
  EXPECT_FALSE(platform::runUntilComplete(bar_->assign(4, std::string("faith/deze")))) << "not offered";

  testing::press(window_->window(), "dash-favorite-slot-0");
  ASSERT_TRUE(testing::pumpUntil([&] { return bar_->opening(); }, "opening"));
  EXPECT_TRUE(testing::pumpUntil([&] { return !find("dash-favorite-slot-2").get_sensitive(); }, "disabled while opening"));
  // Lets the opener go on to its throw. The message names the destination by its title and leaves
  // out the error's own text.
  opened.complete();
  EXPECT_TRUE(snackBarSays("Bible could not be opened. Please try again."));
  ASSERT_TRUE(testing::pumpUntil([&] { return find("dash-favorite-slot-0").get_sensitive(); }, "re-enabled"));
  EXPECT_EQ(opens, 1);
}

TEST_F(FavoritesTest, AfterAFailedLoadAnAssignmentKeepsTheOtherStoredSlots) {
  storeSlots({"faith/bible", "faith/church", "", "", "", "media/radio", "", ""});
  store_.failingLoads = 2;  // the first load and the first assignment's read
  showBar();
  EXPECT_TRUE(snackBarSays("Favorites could not be loaded. Try again later."));
  EXPECT_TRUE(shownSlotKeys().empty());
  // The same message is expected again below, so the first one has to go or it would satisfy that
  // check.
  window_->host().clearSnackBars();

  // The bar holds no slots after the failed load, so an assignment reads the file first. This read
  // fails too, and writing regardless would have wiped the Bible, the church and the radio.
  EXPECT_FALSE(platform::runUntilComplete(bar_->assign(2, std::string("tools/paint"))));
  EXPECT_EQ(store_.saves, 0) << "nothing is written over what could not be read";
  EXPECT_TRUE(snackBarSays("Favorites could not be loaded. Try again later."));
  EXPECT_EQ(stored(), (std::vector<std::string>{"faith/bible", "faith/church", "", "", "", "media/radio", "", ""}));

  // The third load succeeds, so slot 2 is set among the stored entries, and slots 0, 1, 2 and 5
  // are shown.
  EXPECT_TRUE(platform::runUntilComplete(bar_->assign(2, std::string("tools/paint"))));
  EXPECT_EQ(stored(), (std::vector<std::string>{"faith/bible", "faith/church", "tools/paint", "", "", "media/radio", "", ""}));
  EXPECT_TRUE(testing::pumpUntil([&] { return shownSlotKeys().size() == 4; }, "four slots shown"));
  // Counted after the successful read, so the next assignment must leave it unchanged.
  const int loads = store_.loads;
  EXPECT_TRUE(platform::runUntilComplete(bar_->assign(7, std::string("faith/aleph"))));
  EXPECT_EQ(store_.loads, loads) << "once read, the slots held are the stored ones";
}

// On a phone the dialog and the picker fit the screen (their Done and Cancel are on it), and the
// picker shows its matches without the line for no match.
TEST_F(FavoritesTest, OnAPhoneTheDialogAndThePickerFitTheScreen) {
  showBar(360);
  // Checks the left and right edges in window coordinates; the height is not part of it.
  auto fits = [&](const char* key) {
    Gtk::Widget& widget = find(key);
    int x = 0, y = 0;
    widget.translate_coordinates(window_->window(), 0, 0, x, y);
    EXPECT_GE(x, 0) << key;
    EXPECT_LE(x + widget.get_allocated_width(), window_->window().get_allocated_width()) << key;
  };
  testing::press(window_->window(), "dash-faves");
  ASSERT_TRUE(testing::pumpUntil([&] { return ui::findByKey(window_->window(), "dash-favorites-done"); }, "the dialog"));
  // A frame has to pass before the new widgets have the positions and widths that fits reads.
  testing::pumpFrame(window_->window());
  fits("dash-favorites-dialog");
  fits("dash-favorites-done");
  testing::press(window_->window(), "dash-favorite-edit-0");
  ASSERT_TRUE(testing::pumpUntil([&] { return ui::findByKey(window_->window(), "dash-favorite-cancel"); }, "the picker"));
  testing::pumpFrame(window_->window());
  fits("dash-favorite-picker");
  fits("dash-favorite-cancel");
  EXPECT_EQ(ui::findByKey(window_->window(), "dash-favorite-no-match"), nullptr) << "shown over the matches";
  // findRow throws when no row has the key, so not throwing proves that the match is listed.
  EXPECT_NO_THROW(testing::findRow(window_->window(), "dash-favorite-choice-faith/bible"));
}

TEST_F(FavoritesTest, ThePickerMatchesEveryWordOfTheQueryAndAnswersWithTheChosenDestination) {
  std::vector<DiroRingPressDestination> offered = catalogue();
  // The first extra entry has "bible" in its title and "study" only in its description. The second
  // has "Study" but no "Bible", so a search that accepted either word would wrongly list it.
  offered.push_back(destination("study/notes", "bible notes", "Study", "Daily study plans"));
  offered.push_back(destination("study/only", "Study hall", "Study"));
  showBar(760, {}, offered);
  testing::press(window_->window(), "dash-faves");
  ASSERT_TRUE(testing::pumpUntil([&] { return ui::findByKey(window_->window(), "dash-favorite-edit-4"); }, "the dialog"));
  testing::press(window_->window(), "dash-favorite-edit-4");
  ASSERT_TRUE(testing::pumpUntil([&] { return ui::findByKey(window_->window(), "dash-favorite-search-input"); }, "the picker"));
  // Tries each offered destination in turn and takes a throw from findRow as filtered out. The ids
  // therefore come in the offered order, not in the order on screen.
  auto choices = [&] {
    std::vector<std::string> ids;
    for (const auto& d : diroDashOfferedDestinations(offered)) {
      try {
        testing::findRow(window_->window(), "dash-favorite-choice-" + d.id);
        ids.push_back(d.id);
      } catch (const std::exception&) {
      }
    }
    return ids;
  };
  EXPECT_EQ(choices().size(), 10u) << "every offered destination (not the disabled one, not More)";
  // Capitals and extra blanks make no difference: the query comes down to two words, and both have
  // to match.
  testing::typeInto(find("dash-favorite-search-input"), "  Bible   Study ");
  ASSERT_TRUE(testing::pumpUntil([&] { return choices().size() == 2; }, "two matches"));
  EXPECT_EQ(choices(), (std::vector<std::string>{"faith/bible", "study/notes"}))
      << "by keyword, and by title with description";
  // Selects the old query, so the next typing replaces it instead of adding to it.
  testing::pressKey(find("dash-favorite-search-input"), GDK_KEY_a, GDK_CONTROL_MASK);
  testing::typeInto(find("dash-favorite-search-input"), "zzz\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return ui::findByKey(window_->window(), "dash-favorite-no-match"); }, "no match"));
  EXPECT_TRUE(testing::showsText(window_->window(), "No matching modules or pages"));
  EXPECT_NE(ui::findByKey(window_->window(), "dash-favorite-picker"), nullptr) << "a submit without a match keeps it open";
  testing::pressKey(find("dash-favorite-search-input"), GDK_KEY_a, GDK_CONTROL_MASK);
  // The line break submits the query, and the one destination left, media/radio, is taken without
  // pressing its row.
  testing::typeInto(find("dash-favorite-search-input"), "radio\n");
  // Nothing was stored beforehand, so the list can still be empty here; the size is checked before
  // slot 4 is read.
  ASSERT_TRUE(testing::pumpUntil([&] { return stored().size() == 8 && stored()[4] == "media/radio"; }, "the choice written"));
  EXPECT_TRUE(testing::pumpUntil([&] { return ui::findByKey(window_->window(), "dash-favorite-picker") == nullptr; }, "closed"));
  EXPECT_TRUE(testing::pumpUntil([&] { return testing::showsText(find("dash-favorite-edit-4"), "Orvonix Radio"); },
                                 "the dialog shows the new favourite"));
  EXPECT_NE(ui::findByKey(*bar_, "dash-favorite-slot-4"), nullptr);
}

}  // namespace
}  // namespace diro::dashboard
