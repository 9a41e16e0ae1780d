/*
 * Drives the verse memory screen in a test window and checks what it shows, what it stores and
 * which reward claims it sends. The fixture hands each screen a store over a preference file in a
 * temporary directory and a claim that records its calls. Tests put JSON under the store's key
 * before opening a screen, press widgets by name, and read the outcome back through a second
 * store. Much of the screen's work finishes over later turns of the main loop, so checks come
 * after a pump that waits for the expected state.
 */
#include <diro/bible/pages/remember_that_verse_screen.h>

#include "bible_pages_fixture.h"

#include <diro/platform/completer.h>
#include <diro/testing/file_size_limit.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/keys.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/togglebutton.h>

#include <set>

namespace diro::bible {
namespace {

using platform::OrderedJson;
using test::PageWindow;

// The shell's claim as a test sees it: every call is recorded; a level can be made to fail or to
// wait; a milestone paid once is answered with 0 afterwards, as the backend does.
struct FakeClaim {
  struct Call {
    std::string level;
    int repetitions;
    // Lets a test compare whole call lists, so a wrong level, a wrong count or a wrong order each
    // fails the check.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  // Level names such as "novice" whose claim throws, whichever verse it is for.
  std::set<std::string> failing;
  // Keys made of verse id, slash and level name, such as "John:3:16/novice". A test can fill this
  // beforehand to stand for a milestone paid earlier.
  std::set<std::string> paid;
  // While this is set, a claim waits for the completer and takes its value; the failing and paid
  // sets are not consulted.
  std::optional<platform::Completer<long long>> held;

  // The returned function keeps a pointer to this object, so the object must outlive the screen
  // and stay at its address. Assigning a new value over it is fine.
  RememberThatVerseRewardClaim callback() {
    return [this](RememberedVerse verse, VerseMemoryLevel level, int repetitions) {
      return answer(std::move(verse), level, repetitions);
    };
  }
  platform::Task<long long> answer(RememberedVerse verse, VerseMemoryLevel level, int repetitions) {
    const std::string name(memberName(level));
    // Recorded before the claim can wait or throw, so a refused claim still appears among the
    // calls.
    calls.push_back({name, repetitions});
    if (held) {
      // The copy lives in the coroutine's frame for as long as the claim waits. A test completes
      // the claim through the original.
      platform::Completer<long long> waiting = *held;
      co_return co_await waiting;
    }
    // Thrown before the paid set is touched, so a failed claim leaves its milestone unpaid.
    if (failing.contains(name)) throw std::runtime_error("offline");
    // insert returns false in its second member when the key was there already. The first claim
    // for a verse and level therefore earns the ring reward and a repeat earns 0.
    const bool already = !paid.insert(verse.id() + "/" + name).second;
    co_return already ? 0 : ringRewardOf(level);
  }
};

RememberedVerse john316() { return {"John", 3, 16, "For God so loved the world."}; }

// A stored state with John 3:16 active at `repetitions`.
std::string storedAt(int repetitions, OrderedJson claimed = OrderedJson::array()) {
  // The id in the progress entry and in activeVerseId has to match the id of the stored verse, or
  // the count would belong to no listed verse. storedAt(99) gives John 3:16 with 99 repetitions
  // and no claimed levels.
  OrderedJson state = {{"verses", {john316().toJson()}},
                       {"progress", {{{"verseId", "John:3:16"}, {"repetitions", repetitions}, {"claimedLevels", claimed}}}},
                       {"activeVerseId", "John:3:16"}};
  return state.dump();
}

class RememberThatVerseTest : public ::testing::Test {
 protected:
  // Returns a reference to a page the window now owns, so it must not be used after that page is
  // popped. Without an argument the stored state is left as it is, which is empty in a new
  // fixture.
  RememberThatVerseScreen& open(std::optional<std::string> stored = std::nullopt) {
    // Written before the screen is opened, because the screen loads its state on opening.
    if (stored) preferences_.setString(store_.key(), *stored);
    auto& screen = window_.open(std::make_unique<RememberThatVerseScreen>(store_, claim_.callback()), "verses");
    // An EXPECT and not an ASSERT, since an ASSERT returns without a value and cannot stand in a
    // function that returns a reference.
    EXPECT_TRUE(testing::pumpUntil([&] { return window_.shows("remember-discover-list"); }, "the screen loads", std::chrono::milliseconds(20000)));
    testing::pumpFrame(window_.window());
    return screen;
  }
  // Reads through a new store for the same user, so the result is what was written and not what
  // the screen holds in memory. The user name must match the one given to store_.
  RememberThatVerseState saved() { return platform::runUntilComplete(RememberThatVerseStore("user-1", &preferences_).load()); }
  // Gives -1 when the verse has no progress entry, which keeps that case apart from a stored count
  // of 0.
  int savedRepetitions() {
    const RememberThatVerseState state = saved();
    const VerseMemoryProgress* progress = state.progressOf("John:3:16");
    return progress ? progress->repetitions() : -1;
  }
  std::vector<std::string> savedClaims() {
    std::vector<std::string> levels;
    // Kept in a named local because the progress pointer below is used while the loop runs.
    const RememberThatVerseState state = saved();
    if (const VerseMemoryProgress* progress = state.progressOf("John:3:16")) {
      for (VerseMemoryLevel level : progress->claimedLevels()) levels.emplace_back(memberName(level));
    }
    return levels;
  }
  // Saving and claiming run on after the press, so this waits for busy to drop and then draws a
  // frame before the caller reads texts or stored values.
  void tapConfirm(RememberThatVerseScreen& screen) {
    testing::press(window_.window(), "confirm-spoken-verse");
    testing::pumpUntil([&] { return !screen.busy(); }, "the repetition is handled");
    testing::pumpFrame(window_.window());
  }

  // The order of these members matters. They are built from top to bottom and destroyed in
  // reverse, so the window with its screen goes first, then the claim and store the screen uses,
  // then the preferences, and the directory after them.
  test::PackagedBundle bundle_;
  testing::TemporaryDirectory directory_;
  platform::PreferenceStore preferences_{directory_.path() / "preferences.json"};
  RememberThatVerseStore store_{"user-1", &preferences_};
  FakeClaim claim_;
  PageWindow window_;
};

// Follows a user with nothing stored: the bank and active tabs show their empty messages, then
// choosing a verse activates and saves it at 0 repetitions.
TEST_F(RememberThatVerseTest, ANewAccountChoosesItsFirstVerse) {
  RememberThatVerseScreen& screen = open();
  EXPECT_TRUE(testing::find<Gtk::ToggleButton>(window_.window(), "remember-category-0").get_active())
      << "Most Popular is selected";
  testing::press(window_.window(), "remember-tab-bank");
  EXPECT_TRUE(testing::showsText(window_.window(), "Your Verse Bank is ready"));
  testing::press(window_.window(), "remember-tab-active");
  EXPECT_TRUE(testing::showsText(window_.window(), "Choose a verse to begin"));

  testing::press(window_.window(), "remember-tab-discover");
  // The expected verse comes from the same repository data as the popular category, so the test
  // does not depend on which verse heads it. The lambda is a temporary, but it lives until the end
  // of this statement, and the coroutine has finished by then.
  const RememberedVerse first = platform::runUntilComplete([&]() -> platform::Task<RememberedVerse> {
    DiroBibleRepository bible;
    RememberThatVerseRepository verses(bible);
    co_await verses.load();
    co_return verses.category(VerseDiscoveryCategory::popular).front();
  }());
  testing::tap(testing::findRow(window_.window(), "remember-verse-" + first.id()));
  ASSERT_TRUE(testing::pumpUntil([&] { return screen.currentTab() == "Active Verse" && window_.shows("confirm-spoken-verse"); },
                                 "the chosen verse is active"));
  EXPECT_EQ(window_.text("confirm-spoken-verse-label"), "I SAID IT OUT LOUD\n100 left to Verse Novice");
  EXPECT_EQ(window_.text("remember-active-total"), "0 of 1,000 total repetitions");
  EXPECT_EQ(saved().activeVerseId(), first.id());
  testing::saveScreenshot(window_.window(), "remember-that-verse-active-360x720");
}

// Each row stores a count, taps once and compares the saved count, the claims sent, the levels
// saved as claimed and the notice.
TEST_F(RememberThatVerseTest, ATapCountsAndClaimsTheMilestonesItReaches) {
  struct Case {
    const char* name;
    int stored;
    std::set<std::string> failing, paid;
    int savedCount;
    // Claims carry the count after the tap and go out from the lowest level up. A stored 300
    // becomes 301, and both novice and apprentice are claimed with 301.
    std::vector<FakeClaim::Call> calls;
    // A level is listed once its claim has been answered, even with 0 Rings. If the claim throws,
    // the level stays off the list and the levels above it are not tried.
    std::vector<std::string> claimed;
    // An empty string means that no notice is expected.
    std::string notice;
  } cases[] = {
      {"the hundredth tap", 99, {}, {}, 100, {{"novice", 100}}, {"novice"}, "Verse Novice reached — 100,000 Rings earned!"},
      {"two levels at once, in order", 300, {}, {}, 301, {{"novice", 301}, {"apprentice", 301}}, {"novice", "apprentice"},
       "Verse Apprentice reached — 250,000 Rings earned!"},
      {"a failed first claim stops the second", 300, {"novice"}, {}, 301, {{"novice", 301}}, {},
       "Verse Novice reached. Connect and tap again to collect the Rings."},
      {"a milestone already paid", 99, {}, {"John:3:16/novice"}, 100, {{"novice", 100}}, {"novice"},
       "Verse Novice reward was already collected."},
      {"no milestone", 40, {}, {}, 41, {}, {}, ""},
      {"at the cap the count stays and every level is claimed", 1000, {}, {}, 1000,
       {{"novice", 1000}, {"apprentice", 1000}, {"expert", 1000}, {"master", 1000}},
       {"novice", "apprentice", "expert", "master"}, "Verse Master reached — 1,000,000 Rings earned!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears calls and settings from the previous row while keeping the object in place, so
    // callbacks that point to it still work.
    claim_ = FakeClaim{};
    claim_.failing = c.failing;
    claim_.paid = c.paid;
    RememberThatVerseScreen& screen = open(storedAt(c.stored));
    testing::press(window_.window(), "remember-tab-active");
    if (c.stored == 1000) {
      EXPECT_EQ(window_.text("confirm-spoken-verse-label"), "VERSE MASTER\n1,000 spoken confirmations");
    }
    tapConfirm(screen);
    EXPECT_EQ(savedRepetitions(), c.savedCount);
    EXPECT_EQ(claim_.calls, c.calls);
    EXPECT_EQ(savedClaims(), c.claimed);
    EXPECT_EQ(screen.notice().value_or(""), c.notice);
    if (!c.notice.empty()) EXPECT_EQ(window_.text("remember-active-notice"), c.notice);
    // Takes the page away so that the next row's lookups by name do not meet this one. The screen
    // reference is dead from here on.
    window_.navigator().pop();
    testing::pumpFrame(window_.window());
  }
}

TEST_F(RememberThatVerseTest, TapsWhileATapIsHandledCountOnce) {
  // Makes the claim wait, which keeps the screen busy for as long as the test needs. The stored 99
  // matters too: the tap must reach 100, or no claim would go out.
  claim_.held.emplace();
  RememberThatVerseScreen& screen = open(storedAt(99));
  testing::press(window_.window(), "remember-tab-active");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("confirm-spoken-verse"); }, "the active verse"));
  // Pressed directly and not through tapConfirm, which would wait for a busy state that cannot end
  // until the claim is answered.
  testing::press(window_.window(), "confirm-spoken-verse");
  // The repetition is written first, off the main loop; then the claim goes out and waits.
  ASSERT_TRUE(testing::pumpUntil([&] { return claim_.calls.size() == 1; }, "the claim"));
  ASSERT_TRUE(screen.busy()) << "the claim is still out";
  // The saved repetition redraws the active verse at the next frame, with the button in it.
  testing::pumpFrame(window_.window());
  // The second tap lands where the button is, disabled while the first is handled.
  testing::clickAt(window_.window(), testing::pointOnScreen(testing::find<Gtk::Widget>(window_.window(), "confirm-spoken-verse")));
  testing::pumpFrame(window_.window());
  // The count is already 100 while the claim is out, so the repetition does not wait for the
  // reward. A second tap that counted would give 101.
  EXPECT_EQ(savedRepetitions(), 100);
  EXPECT_EQ(claim_.calls.size(), 1u);
  // Answers the waiting claim, after which the screen can save novice as claimed and stop being
  // busy.
  claim_.held->tryComplete(100000);
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen.busy(); }, "the claim answers"));
  EXPECT_EQ(savedRepetitions(), 100);
  EXPECT_EQ(savedClaims(), (std::vector<std::string>{"novice"}));
}

TEST_F(RememberThatVerseTest, SearchesKeepTheChipAndSayWhenNothingMatched) {
  RememberThatVerseScreen& screen = open();
  auto& field = testing::find<Gtk::Widget>(window_.window(), "remember-verse-search");
  // A search icon stands before the text, and the hint starts after it.
  Gtk::Entry& entry = testing::find<ui::TextField>(window_.window(), "remember-verse-search").entry();
  EXPECT_EQ(entry.get_icon_name(Gtk::ENTRY_ICON_PRIMARY), "system-search-symbolic");
  const Gdk::Rectangle icon = entry.get_icon_area(Gtk::ENTRY_ICON_PRIMARY);
  EXPECT_GT(icon.get_width(), 0);
  int hintX = 0, hintY = 0;
  // Turns the hint's left edge into the entry's coordinates, so it can be compared with the icon's
  // area. With an icon at 8 that is 16 wide, the hint would have to start at 24 or later.
  testing::find<Gtk::Widget>(window_.window(), "remember-verse-search-hint").translate_coordinates(entry, 0, 0, hintX, hintY);
  EXPECT_GE(hintX, icon.get_x() + icon.get_width());
  // The newline submits the search. Punctuation alone matches no verse, which brings up the
  // notice.
  testing::typeInto(field, "...!?\n");
  EXPECT_EQ(screen.notice().value_or(""), "No verses matched that search.");
  EXPECT_EQ(window_.text("remember-discover-notice"), "No verses matched that search.");
  EXPECT_TRUE(testing::find<Gtk::ToggleButton>(window_.window(), "remember-category-0").get_active());
  // Selects the old query so that the next typing replaces it.
  testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
  testing::typeInto(field, "John 3:16\n");
  EXPECT_FALSE(screen.notice());
  EXPECT_TRUE(window_.shows("remember-verse-John:3:16"));
}

TEST_F(RememberThatVerseTest, WithoutAPaletteTheScreenWearsItsOwnNightTheme) {
  // The false opens this window without a palette. Being local, it is destroyed before the
  // fixture's store and claim, which its screen uses.
  PageWindow plain(360, 720, false);
  preferences_.setString(store_.key(), storedAt(120, {"novice"}));
  plain.open(std::make_unique<RememberThatVerseScreen>(store_, claim_.callback()), "verses");
  ASSERT_TRUE(testing::pumpUntil([&] { return plain.shows("remember-discover-list"); }, "the screen loads",
                                 std::chrono::milliseconds(20000)));
  testing::press(plain.window(), "remember-tab-active");
  testing::pumpFrame(plain.window());
  // The point lies 4 pixels from the left and 8 from the bottom of a window 720 high, so it
  // samples the ground and not a widget's colour.
  EXPECT_EQ(testing::drawnPixel(plain.window(), 4, 712), 0xFF0E1A2Eu) << "the night-blue ground";
  testing::saveScreenshot(plain.window(), "remember-that-verse-night-360x720");
}

TEST_F(RememberThatVerseTest, ATabletShowsTheTabsAndPageOnOneCardAndKeepsThemAcrossForms) {
  struct Case {
    bool palette;
    // Whether the tablet form is expected. Both rows use a window of 1440 by 900, so the palette
    // alone makes the difference.
    bool tablet;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.palette ? "with a palette" : "without a palette");
    PageWindow wide(1440, 900, c.palette);
    preferences_.setString(store_.key(), storedAt(120, {"novice"}));
    wide.open(std::make_unique<RememberThatVerseScreen>(store_, claim_.callback()), "verses");
    ASSERT_TRUE(testing::pumpUntil([&] { return wide.shows("remember-discover-list"); }, "the screen loads",
                                   std::chrono::milliseconds(20000)));
    testing::pumpFrame(wide.window());
    auto& strip = testing::find<Gtk::Widget>(wide.window(), "remember-tab-strip");
    EXPECT_EQ(wide.shows("remember-tablet-card"), c.tablet);
    EXPECT_EQ(wide.shows("remember-title-tablet"), c.tablet) << "the tablet's bar";
    EXPECT_EQ(wide.shows("remember-title"), !c.tablet) << "the phone's bar, with the tabs";
    // The rest concerns the card and the change to the phone form, which the row without a palette
    // does not have.
    if (!c.tablet) continue;
    Gtk::Widget& card = testing::find<Gtk::Widget>(wide.window(), "remember-tablet-card");
    EXPECT_TRUE(strip.is_ancestor(card)) << "the tabs stand on the card";
    EXPECT_LE(card.get_allocated_width(), 1040);
    // Typed without a newline, so the text is not submitted and can survive the change of form
    // only as text in the field.
    testing::typeInto(testing::find<Gtk::Widget>(wide.window(), "remember-verse-search"), "peace");
    testing::press(wide.window(), "remember-tab-active");
    testing::pumpFrame(wide.window());
    testing::saveScreenshot(wide.window(), "remember-that-verse-active-1440x900");

    // Narrowed to a phone: the tabs move under the bar; the tab and the typed text stay.
    wide.window().window().resize(360, 720);
    // (The window keeps the width the phone form needs at least.)
    ASSERT_TRUE(testing::pumpUntil([&] { return wide.window().window().get_allocated_width() < 760 &&
                                                !wide.shows("remember-tablet-card"); },
                                   "the phone form"));
    testing::pumpFrame(wide.window());
    // Looked up again among the shown widgets, because the strip found earlier stood on the tablet
    // card.
    Gtk::Widget& phoneStrip = testing::find<Gtk::Widget>(wide.window(), "remember-tab-strip", ui::Reach::shown);
    EXPECT_TRUE(phoneStrip.is_ancestor(testing::find<Gtk::Widget>(wide.window(), "diro-app-bar", ui::Reach::shown)));
    EXPECT_TRUE(wide.shows("remember-title"));
    EXPECT_TRUE(testing::showsText(wide.window(), "ACTIVE VERSE")) << "still on Active Verse";
    testing::press(wide.window(), "remember-tab-discover");
    EXPECT_EQ(testing::find<ui::TextField>(wide.window(), "remember-verse-search", ui::Reach::shown).entry().get_text(),
              "peace");
  }
}

TEST_F(RememberThatVerseTest, RefusedSavesKeepWhatWasThereAndSaySo) {
  RememberThatVerseScreen& screen = open(storedAt(40));
  // Copied while the file is still writable, to compare with the stored text after both refused
  // saves.
  const std::string before = *preferences_.getString(store_.key());
  {
    // Every rewrite of the preference file fails, as on a full disk.
    testing::FileSizeLimit limit(std::filesystem::file_size(preferences_.file()) - 1);
    // The limit is one byte below the present file size: a file of 500 bytes gets a limit of 499,
    // so a rewrite of the same length cannot fit. It ends with this block.
    testing::press(window_.window(), "remember-tab-active");
    tapConfirm(screen);
    EXPECT_EQ(screen.notice().value_or(""), "That repetition could not be saved. Tap again to retry.");
    // The total goes back to the stored 40 and does not show the 41 that could not be saved.
    EXPECT_EQ(window_.text("remember-active-total"), "40 of 1,000 total repetitions");

    testing::press(window_.window(), "remember-tab-discover");
    testing::typeInto(testing::find<Gtk::Widget>(window_.window(), "remember-verse-search"), "Ruth 1:1\n");
    testing::tap(testing::findRow(window_.window(), "remember-verse-Ruth:1:1"));
    testing::pumpUntil([&] { return !screen.busy(); }, "the choice is handled");
    EXPECT_EQ(screen.notice().value_or(""), "That verse could not be saved. Please try again.");
    EXPECT_EQ(screen.currentTab(), "Discover");
    EXPECT_EQ(screen.state().activeVerseId(), "John:3:16");
  }
  // Reads the file again, so the comparison below is with the disk and not with values held in
  // memory.
  preferences_.reload();
  EXPECT_EQ(preferences_.getString(store_.key()), before);
  EXPECT_TRUE(claim_.calls.empty());
}

TEST_F(RememberThatVerseTest, ThePickerChoosesByBookChapterAndVerse) {
  RememberThatVerseScreen& screen = open();
  testing::press(window_.window(), "choose-a-verse");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("remember-picker-sheet"); }, "the picker opens"));
  auto& books = testing::find<Gtk::ComboBoxText>(window_.window(), "remember-picker-book");
  auto& chapters = testing::find<Gtk::ComboBoxText>(window_.window(), "remember-picker-chapter");
  // Moves the chapter from 1 to 3 first, since otherwise the return to chapter 1 on a new book
  // could not be seen.
  testing::scroll(chapters, 2);
  ASSERT_EQ(chapters.get_active_id(), "3");
  testing::scroll(books, 18);  // the wheel steps one book a notch, to Psalm
  ASSERT_EQ(books.get_active_id(), "Psalm");
  EXPECT_EQ(chapters.get_active_id(), "1") << "a new book starts at its first chapter";
  testing::tap(testing::findRow(window_.window(), "remember-picker-verse-Psalm:1:2"));
  ASSERT_TRUE(testing::pumpUntil([&] { return screen.currentTab() == "Active Verse" && window_.shows("remember-active-reference"); },
                                 "the picked verse is active"));
  EXPECT_FALSE(window_.shows("remember-picker-sheet"));
  EXPECT_EQ(window_.text("remember-active-reference"), "Psalm 1:2");
  EXPECT_EQ(saved().activeVerseId(), "Psalm:1:2");
}

TEST_F(RememberThatVerseTest, TheVerseBankGroupsVersesByTheHighestLevelReached) {
  // John has 260 repetitions but no claimed levels and still belongs under apprentice, so the
  // groups follow the count and not the claims. Jude sits exactly on 100 for novice, and Ruth has
  // no progress entry and counts as learning.
  OrderedJson state = {{"verses", {john316().toJson(), RememberedVerse{"Ruth", 1, 1, "In the days."}.toJson(),
                                   RememberedVerse{"Jude", 1, 2, "Mercy unto you."}.toJson()}},
                       {"progress", {{{"verseId", "John:3:16"}, {"repetitions", 260}, {"claimedLevels", OrderedJson::array()}},
                                     {{"verseId", "Jude:1:2"}, {"repetitions", 100}, {"claimedLevels", {"novice"}}}}},
                       {"activeVerseId", nullptr}};
  open(state.dump());
  testing::press(window_.window(), "remember-tab-bank");
  testing::pumpFrame(window_.window());
  auto& bank = testing::find<Gtk::Widget>(window_.window(), "remember-bank-list");
  const std::string shown = testing::textOf(bank);
  const std::vector<std::string> order = {"VERSE APPRENTICE", "John 3:16", "VERSE NOVICE", "Jude 1:2", "LEARNING", "Ruth 1:1"};
  std::size_t at = 0;
  for (const std::string& part : order) {
    SCOPED_TRACE(part);
    std::size_t found = shown.find(part, at);
    ASSERT_NE(found, std::string::npos) << shown;
    // The next search starts from this match, so the headings and verses must appear in the listed
    // order and not merely somewhere in the text.
    at = found;
  }
  EXPECT_EQ(shown.find("VERSE EXPERT"), std::string::npos) << "empty groups are left out";
}

TEST_F(RememberThatVerseTest, AFailedOpeningSaysSoAndShowsNoPages) {
  platform::OrderedJson document = platform::OrderedJson::object();
  // Renaming one key keeps the number of books at 66, so counting alone would not notice the
  // damage; a check by name has to find Ruth missing.
  for (const std::string& book : DiroBibleRepository::books()) document[book == "Ruth" ? "Rut" : book] = {{"1", {{"1", "x"}}}};
  test::TextBundle damaged(document.dump());
  // Opened without the fixture's helper, which would wait for a discover list that does not appear
  // here.
  window_.open(std::make_unique<RememberThatVerseScreen>(store_, claim_.callback()), "verses");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("remember-failure"); }, "the failure"));
  EXPECT_EQ(window_.text("remember-failure"),
            "The Elvar Bible could not be opened.\nBible integrity check failed: 66 keys, 1 canonical books missing.");
  EXPECT_TRUE(window_.shows("remember-tab-discover"));
  EXPECT_FALSE(window_.shows("remember-discover-list"));
}

}  // namespace
}  // namespace diro::bible
