// The Journal page under Xvfb as the user meets it: keypad taps, typing and the window's
// states through the window system, over a journal in a temporary directory (the real bash and
// openssl), on the manual clock.

#include <diro/wellbeing/pages/simple_journal.h>

#include <diro/correction/testing/correction_host_fixture.h>

#include <diro/dashboard/action_finish.h>
#include <diro/page_services/appearance.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/window_state.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_tools.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/color.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>

#include <gtkmm/entry.h>
#include <gtkmm/textview.h>

#include <fstream>

namespace diro::wellbeing {
namespace {

using diro::testing::failureOf;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;

constexpr const char* kUnableToUnlock = "Unable to unlock or save. Check your code and try again.";

// Without a line break find gives npos, and substr then returns the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The page's four icon actions, as the list shows them.
const std::vector<std::string> kActions{"journal-back", "journal-lock-now", "journal-information", "journal-new-note"};

const ui::ButtonFinish& finishOf(Gtk::Widget& root, const std::string& key) {
  return find<ui::FinishedButton>(root, key).finish();
}

// The colour that the style gives the button in its present state, packed as ARGB with alpha in
// the top byte. Adding 0.5 rounds to the nearest step: 0.5 becomes 128, where plain truncation
// would give 127. This lets a colour that went through GTK's floating-point channels be compared
// exactly with a palette value.
ui::Argb iconColourOf(Gtk::Widget& button) {
  const Gdk::RGBA colour = button.get_style_context()->get_color(button.get_state_flags());
  auto channel = [](double value) { return static_cast<ui::Argb>(value * 255 + 0.5); };
  return channel(colour.get_alpha()) << 24 | channel(colour.get_red()) << 16 | channel(colour.get_green()) << 8 |
         channel(colour.get_blue());
}

// The page in a navigator of its own inside a test window, optionally under an appearance
// scope (the refined presentation) and a presentation.
class JournalScreen {
 public:
  // Anything left out takes the plain case: no appearance scope, no presentation, no draft, a
  // phone-sized window and no correction host.
  struct Setup {
    std::optional<page_services::DiroAppearance> appearance;
    std::optional<diro::testing::PresentationCase> look;
    std::optional<DiroJournalDraft> draft;
    int width = 360;
    int height = 720;
    // Under a correction host, so saving waits for the note's text to settle.
    bool underCorrection = false;
  };

  // The surroundings are built before the page: the appearance scope and the presentation are on
  // root before the page is pushed, so the page finds them when it is first shown.
  JournalScreen(DiroJournalStore& store, Setup setup) : window(setup.width, setup.height) {
    if (setup.underCorrection) correction.emplace();
    if (setup.appearance) {
      appearance.emplace(*setup.appearance);
      appearanceScope = page_services::DiroAppearanceScope::attach(root, *appearance);
    }
    if (setup.look) presented.emplace(root, *setup.look);
    root.pack_start(navigator);
    // With a correction host, root goes inside the host and the host is what the window shows; the
    // page must have the host among its parents to be under it.
    if (correction) {
      correction->host.add(root);
      window.show(correction->host);
    } else {
      window.show(root);
    }
    // The callbacks count on this object through its address, so a JournalScreen has to stay where
    // it was built.
    auto owned = std::make_unique<DiroSimpleJournal>(DiroSimpleJournalOptions{
        .onClose = [this] { ++closed; }, .draft = setup.draft, .onSaved = [this] { ++saved; }, .store = &store});
    // Taken before the route receives ownership. The pointer is good for as long as the route
    // stays in the navigator, which is until the destructor.
    page = owned.get();
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(owned), ui::RouteSettings{"journal"}));
    // The page first finds out whether a journal exists and is unlocked. Until then it is not
    // settled whether the keypad or the list will be shown.
    EXPECT_TRUE(pumpUntil([&] { return !page->loading(); }, "the first check"));
    diro::testing::pumpFrame(navigator);
  }
  ~JournalScreen() {
    // A copy of the history, since removing a route changes the navigator's own. The routes go
    // from the top down, while the window and scopes are still alive, and the pump lets delayed
    // clean-up run before the members are destroyed.
    std::vector<std::shared_ptr<ui::Route>> routes = navigator.history();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator.removeRoute(*it);
    diro::testing::pump();
  }

  // Waits for the widget because the page builds its views as its state changes. A failed ASSERT
  // leaves this function alone: the test is marked as failed but goes on after the call.
  void tap(const std::string& key) {
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, key) != nullptr; }, key));
    press(window, key);
    diro::testing::pump();
  }
  // Each digit is a tap on the key named after it, so "24" presses journal-digit-2 and then
  // journal-digit-4.
  void enterCode(const std::string& digits) {
    for (char digit : digits) tap(std::string("journal-digit-") + digit);
  }
  std::string pinShown() { return dynamic_cast<Gtk::Entry&>(find(window, "journal-pin-input")).get_text(); }
  bool waitForText(const std::string& text) {
    return pumpUntil([&] { return showsText(window, text); }, text);
  }
  // Stricter than being found: the widget must also be visible and mapped. A view that is still in
  // the tree but hidden does not count as showing.
  bool showing(const std::string& key) {
    Gtk::Widget* widget = maybeFind(window, key);
    return widget && widget->get_is_drawable();
  }
  bool waitForIdle() { return pumpUntil([&] { return !page->busy(); }, "the page is idle"); }

  // The order matters for destruction, which runs from the bottom up: the navigator and
  // presentation go before root, root before the window and correction host, and the scope before
  // the appearance it refers to.
  std::optional<page_services::DiroAppearanceController> appearance;
  ui::ScopeAttachment appearanceScope;
  std::optional<correction::testing::CorrectionHostFixture> correction;
  diro::testing::TestWindow window;
  Gtk::Box root;
  std::optional<diro::testing::Presented> presented;
  ui::Navigator navigator;
  DiroSimpleJournal* page = nullptr;
  int closed = 0;
  int saved = 0;
};

// Holds one journal store on a manual clock in a temporary directory. Several screens can open
// over the same store in one test, so its locked or unlocked state carries over from one to the
// next.
class SimpleJournalTest : public ::testing::Test {
 protected:
  SimpleJournalTest() : store_(directory_.path() / "journal", clock_) {}

  // A journal holding `notes`, locked.
  void prepare(const std::vector<std::string>& notes) {
    // An empty failure text means the call succeeded, and any other text is printed with the
    // failed assertion. Setting up leaves the journal unlocked, which is why notes can be saved
    // straight after it.
    ASSERT_EQ(failureOf(store_.setup("2468")), "");
    for (const std::string& note : notes) {
      ASSERT_EQ(failureOf(store_.saveNote(std::nullopt, note)), "");
      // A second between notes gives each its own time, so newest first has one possible order.
      clock_.advance(std::chrono::seconds(1));
    }
    store_.lock();
  }

  diro::testing::TemporaryDirectory directory_;
  platform::ManualClock clock_;
  DiroJournalStore store_;
};

TEST_F(SimpleJournalTest, SettingUpAsksForTheCodeAndYesOpensAnEmptyList) {
  JournalScreen screen(store_, {});
  EXPECT_TRUE(showsText(screen.window, "Choose your four-digit code"));
  screen.enterCode("123");
  screen.tap("journal-enter-pin");
  EXPECT_FALSE(maybeFind(screen.window, "journal-setup-dialog")) << "fewer than four digits do nothing";
  EXPECT_FALSE(screen.page->busy());
  // Added to the 123 already there: the 4 completes the code and the 5 is dropped, giving 1234.
  // Delete then takes the 4 away, and the 9 makes it 1239.
  screen.enterCode("45");
  EXPECT_EQ(screen.pinShown(), "1234") << "a fifth digit is ignored";
  screen.tap("journal-pin-delete");
  EXPECT_EQ(screen.pinShown(), "123");
  screen.enterCode("9");

  screen.tap("journal-enter-pin");
  ASSERT_TRUE(screen.waitForText("Use this four-digit code?"));
  screen.tap("journal-setup-no");
  ASSERT_TRUE(screen.waitForIdle());
  EXPECT_EQ(screen.pinShown(), "") << "No clears the digits";
  // The code was complete when No was pressed, so this shows that the journal is created by the
  // answer and not by the enter key.
  EXPECT_FALSE(platform::runUntilComplete(store_.exists())) << "and nothing is created";

  screen.enterCode("1239");
  screen.tap("journal-enter-pin");
  ASSERT_TRUE(screen.waitForText("Use this four-digit code?"));
  screen.tap("journal-setup-yes");
  ASSERT_TRUE(pumpUntil([&] { return screen.showing("journal-new-note"); }, "the list"));
  EXPECT_TRUE(screen.waitForText("No notes yet."));
  EXPECT_TRUE(store_.isUnlocked());
  EXPECT_TRUE(screen.showing("journal-lock-now"));
}

TEST_F(SimpleJournalTest, AWrongCodeShowsOneSentenceAndKeepsTheDigits) {
  prepare({"kept"});
  JournalScreen screen(store_, {.appearance = page_services::DiroAppearance::awake});
  EXPECT_TRUE(showsText(screen.window, "Journal locked"));
  EXPECT_TRUE(showsText(screen.window, "Enter your four-digit code"));
  // Entered in two halves to read the progress text at two digits. The whole, 1357, differs from
  // the 2468 that prepare() set.
  screen.enterCode("13");
  EXPECT_TRUE(showsText(screen.window, "2 of 4 digits entered"));
  screen.enterCode("57");
  screen.tap("journal-enter-pin");
  ASSERT_TRUE(screen.waitForText(kUnableToUnlock));
  ASSERT_TRUE(screen.waitForIdle());
  EXPECT_EQ(screen.pinShown(), "1357");
  EXPECT_TRUE(find(screen.window, "journal-digit-1").get_sensitive());
  EXPECT_FALSE(store_.isUnlocked());

  // The refused digits are still there and a fifth would be ignored, so without clearing them the
  // right code could not be entered.
  screen.tap("journal-pin-clear");
  screen.enterCode("2468");
  screen.tap("journal-enter-pin");
  ASSERT_TRUE(pumpUntil([&] { return screen.page->contentVisible() && showsText(screen.window, "kept"); }, "the card"));
}

TEST_F(SimpleJournalTest, ADraftFromTheChatPaneIsFiledThenTheSavedActionRuns) {
  prepare({});
  {
    // The draft is handed over while the journal is locked, so it has to wait for the code. The
    // block ends this screen before another one opens over the same store.
    JournalScreen screen(store_, {.draft = DiroJournalDraft{"kaelo", "Peace be with you\nand also with you"}});
    screen.enterCode("2468");
    screen.tap("journal-enter-pin");
    ASSERT_TRUE(pumpUntil([&] { return screen.saved == 1; }, "the saved action"));
    ASSERT_EQ(store_.entries()->size(), 1u);
    EXPECT_EQ(store_.entries()->front().source, "kaelo");
    EXPECT_EQ(store_.entries()->front().text, "Peace be with you\nand also with you");
  }
  // Filing the first draft left the journal unlocked; the second screen has to begin at the keypad
  // again.
  store_.lock();
  // A draft that cannot be filed leaves the journal locked with the unlock sentence.
  JournalScreen screen(store_, {.draft = DiroJournalDraft{"diary", "not a conversation"}});
  // The code is the right one, so the refusal below comes from the draft: "diary" is not accepted
  // as a source, while "kaelo" was.
  screen.enterCode("2468");
  screen.tap("journal-enter-pin");
  ASSERT_TRUE(screen.waitForText(kUnableToUnlock));
  EXPECT_FALSE(store_.isUnlocked());
  EXPECT_EQ(screen.saved, 0);
  EXPECT_TRUE(screen.showing("journal-keypad"));
}

TEST_F(SimpleJournalTest, TheBackgroundHidesTheListAndALockWhileEditingReturnsToTheKeypad) {
  prepare({"older", "newer"});
  // Unlocked before the page opens, so the page begins on the list without asking for a code.
  ASSERT_EQ(failureOf(store_.unlock("2468")), "");
  JournalScreen screen(store_, {.appearance = page_services::DiroAppearance::dream});
  ASSERT_TRUE(screen.page->contentVisible());
  // The store lists its entries in the order they were first saved, the reverse of what the page
  // shows.
  const std::string older = store_.entries()->at(0).id;
  const std::string newer = store_.entries()->at(1).id;
  EXPECT_EQ(firstLine(diro::testing::textOf(find(screen.window, "journal-list"))), "newer") << "newest first";

  diro::testing::reportWindowState(screen.window.window(), GDK_WINDOW_STATE_ICONIFIED);
  ASSERT_TRUE(pumpUntil([&] { return screen.showing("journal-keypad"); }, "the keypad"));
  EXPECT_FALSE(showsText(screen.window, "older")) << "the entries leave the screen at once";
  // No time passed on the manual clock while the window was away, so the unlock still holds and
  // the list returns without the code.
  diro::testing::reportWindowState(screen.window.window(), GDK_WINDOW_STATE_FOCUSED);
  ASSERT_TRUE(pumpUntil([&] { return screen.showing("journal-entry-open-" + older); }, "the list again"));
  EXPECT_FALSE(screen.showing("journal-title-icon")) << "no icon outside the awake appearance";

  // Editing the older note moves it to the top.
  screen.tap("journal-entry-open-" + older);
  EXPECT_TRUE(showsText(screen.window, "Edit note"));
  Gtk::Widget& field = find(screen.window, "journal-note-text-input");
  // The typing goes after the text already in the field, giving "older and edited". The manual
  // clock puts this edit at 2 s, after the saves at 0 s and 1 s, so the note becomes the newest.
  diro::testing::typeInto(field, " and edited");
  screen.tap("journal-save-note");
  ASSERT_TRUE(pumpUntil([&] { return screen.showing("journal-entry-open-" + older); }, "the list after saving"));
  EXPECT_EQ(firstLine(diro::testing::textOf(find(screen.window, "journal-list"))), "older and edited");

  screen.tap("journal-new-note");
  EXPECT_TRUE(showsText(screen.window, "New note"));
  diro::testing::typeInto(find(screen.window, "journal-note-text-input"), "never saved");
  screen.tap("journal-lock-now");
  ASSERT_TRUE(pumpUntil([&] { return screen.showing("journal-keypad"); }, "the keypad after the lock"));
  EXPECT_FALSE(store_.isUnlocked());
  EXPECT_FALSE(screen.page->editing());
  // Locking took the entries out of reach, so the store is unlocked directly to look at what was
  // kept.
  ASSERT_EQ(failureOf(store_.unlock("2468")), "");
  EXPECT_EQ(store_.entries()->size(), 2u) << "the unsaved text is gone";
  // Editing moved the older note up on the page but not in the store, where the newer one is still
  // second.
  EXPECT_EQ(store_.entries()->at(1).id, newer);
}

TEST_F(SimpleJournalTest, ResumingAfterTheUnlockPeriodShowsTheLockedKeypad) {
  prepare({"private"});
  ASSERT_EQ(failureOf(store_.unlock("2468")), "");
  JournalScreen screen(store_, {.appearance = page_services::DiroAppearance::dream});
  ASSERT_TRUE(pumpUntil([&] { return showsText(screen.window, "private"); }, "the list"));
  diro::testing::reportWindowState(screen.window.window(), GDK_WINDOW_STATE_ICONIFIED);
  ASSERT_TRUE(pumpUntil([&] { return screen.showing("journal-keypad"); }, "the keypad"));
  // The time passes while the window is minimised, so the page has to notice on its return that
  // the unlock has run out. It must not simply show the list again, as it does after a short
  // absence.
  clock_.advance(std::chrono::minutes(10));
  diro::testing::reportWindowState(screen.window.window(), GDK_WINDOW_STATE_FOCUSED);
  ASSERT_TRUE(pumpUntil([&] { return !screen.page->loading() && showsText(screen.window, "Journal locked"); },
                        "the locked keypad"));
  EXPECT_FALSE(store_.isUnlocked());
  EXPECT_FALSE(showsText(screen.window, "private"));
}

TEST_F(SimpleJournalTest, TypingOnDuringASaveKeepsTheEditorWithTheNewerText) {
  // The tool waits for the test while the note is enciphered.
  diro::testing::FakeToolDirectory tools;
  const std::filesystem::path started = directory_.path() / "started";
  const std::filesystem::path release = directory_.path() / "release";
  const std::filesystem::path armed = directory_.path() / "armed";
  DiroJournalTools held;
  held.openssl = tools.addTool(
      "openssl", "#!/bin/bash\nif [ -e '" + armed.string() + "' ]; then : > '" + started.string() +
                     "'; while [ ! -e '" + release.string() + "' ]; do sleep 0.02; done; fi\nexec /usr/bin/openssl \"$@\"\n");
  DiroJournalStore store(directory_.path() / "held-journal", clock_, held);
  ASSERT_EQ(failureOf(store.setup("2468")), "");
  JournalScreen screen(store, {});
  screen.tap("journal-new-note");
  Gtk::Widget& field = find(screen.window, "journal-note-text-input");
  diro::testing::typeInto(field, "First");
  // Opening the stream creates the file. This comes after the setup, which uses the same tool and
  // would otherwise wait for a release that nobody gives.
  std::ofstream(armed.string()) << "";
  screen.tap("journal-save-note");
  // Once the started file is there, the tool is already at work on the note, so the words typed
  // next come too late for this save.
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(started); }, "the save under way"));
  diro::testing::typeInto(field, " and more");
  std::ofstream(release.string()) << "";
  // The save is complete when the store has its entry and the page is idle; reading the text or
  // the editor's state sooner would race with it.
  ASSERT_TRUE(pumpUntil([&] { return store.entries()->size() == 1 && !screen.page->busy(); }, "the save"));
  EXPECT_TRUE(screen.page->editing()) << "the newer text stays in the editor";
  // The stored note is the text as it was when Save was pressed; " and more" is in the editor
  // alone and needs another save.
  EXPECT_EQ(store.entries()->front().text, "First");
  EXPECT_TRUE(showsText(screen.window, "Journal"));
}

TEST_F(SimpleJournalTest, ANoteThatCannotBeSavedSaysSoAndStaysInTheEditorToBeSavedAgain) {
  // The tool fails while the test says so.
  diro::testing::FakeToolDirectory tools;
  const std::filesystem::path failing = directory_.path() / "failing";
  DiroJournalTools breaking;
  // While the failing file exists the tool ends with status 1, as a real failure would; without it
  // the call goes on to the real openssl.
  breaking.openssl = tools.addTool(
      "openssl", "#!/bin/bash\nif [ -e '" + failing.string() + "' ]; then exit 1; fi\nexec /usr/bin/openssl \"$@\"\n");
  DiroJournalStore store(directory_.path() / "breaking-journal", clock_, breaking);
  ASSERT_EQ(failureOf(store.setup("2468")), "");
  JournalScreen screen(store, {});
  screen.tap("journal-new-note");
  Gtk::Widget& field = find(screen.window, "journal-note-text-input");
  diro::testing::typeInto(field, "Kept for later");
  // Created after the setup, which needs a working tool, and after the typing, so the save is the
  // step that fails.
  std::ofstream(failing.string()) << "";
  screen.tap("journal-save-note");
  ASSERT_TRUE(screen.waitForText("Your note could not be saved. Please try again."));
  EXPECT_TRUE(screen.page->editing()) << "the note stays in the editor";
  EXPECT_FALSE(screen.page->busy()) << "the page is usable again";
  EXPECT_TRUE(find(screen.window, "journal-save-note").get_sensitive());
  EXPECT_TRUE(store.entries()->empty());

  // The tool works again and nothing is retyped, so the second save shows that the editor still
  // held the whole note.
  std::filesystem::remove(failing);
  screen.tap("journal-save-note");
  ASSERT_TRUE(pumpUntil([&] { return store.entries()->size() == 1 && !screen.page->editing(); }, "the save again"));
  EXPECT_EQ(store.entries()->front().text, "Kept for later");
  EXPECT_FALSE(showsText(screen.window, "Your note could not be saved. Please try again."));
}

TEST_F(SimpleJournalTest, TypingWhileTheNoteSettlesSavesNothingUntilSaveIsPressedAgain) {
  ASSERT_EQ(failureOf(store_.setup("2468")), "");
  JournalScreen screen(store_, {.underCorrection = true});
  // The fixture's runner does the correction work; holding it keeps the note unsettled for as long
  // as the test needs.
  auto& runner = screen.correction->adaptive.runner;
  screen.tap("journal-new-note");
  Gtk::Widget& field = find(screen.window, "journal-note-text-input");
  diro::testing::typeInto(field, "First");
  // Set before Save is pressed, or the settling could finish before the test has typed anything.
  runner.hold = true;
  screen.tap("journal-save-note");
  // A held task shows that Save has begun waiting for the text. Typing before this point would
  // just be part of the note being saved.
  ASSERT_TRUE(pumpUntil([&] { return !runner.held.empty(); }, "the note settling"));
  // Save took the focus from the note (a tap outside it); clicking back on the spot of the
  // first click so soon counts as a double click, which selects the last word: the caret goes
  // to the end first.
  diro::testing::typeInto(field, "");
  diro::testing::pressKey(field, GDK_KEY_End, GDK_CONTROL_MASK);
  diro::testing::typeInto(field, " and more");
  // The settling can now end, but the text is no longer the one that Save was pressed on, so the
  // page gives up this save and asks for another.
  runner.releaseHeld();
  ASSERT_TRUE(screen.waitForText("Your note is still changing. Try saving again when ready."));
  EXPECT_TRUE(screen.page->editing());
  EXPECT_FALSE(screen.page->busy());
  EXPECT_TRUE(store_.entries()->empty()) << "nothing is filed while the note changes";
  EXPECT_EQ(std::string(dynamic_cast<Gtk::TextView&>(field).get_buffer()->get_text()), "First and more");

  // No typing comes in between this time, so the save goes through with the full text and the
  // earlier message disappears.
  screen.tap("journal-save-note");
  ASSERT_TRUE(pumpUntil([&] { return store_.entries()->size() == 1 && !screen.page->editing(); }, "the second save"));
  EXPECT_EQ(store_.entries()->front().text, "First and more");
  EXPECT_FALSE(showsText(screen.window, "Your note is still changing. Try saving again when ready."));
}

TEST_F(SimpleJournalTest, AConversationOpensReadOnlyUnderItsSourceLabel) {
  ASSERT_EQ(failureOf(store_.setup("2468")), "");
  // "bible" is the stored source; the card and the title show it as "Bible".
  ASSERT_EQ(failureOf(store_.saveConversation("bible", "In the beginning")), "");
  JournalScreen screen(store_, {.appearance = page_services::DiroAppearance::awake});
  const std::string id = store_.entries()->front().id;
  EXPECT_NE(diro::testing::textOf(screen.window).find("Bible \u00B7 "), std::string::npos) << "the card's subtitle";
  screen.tap("journal-entry-open-" + id);
  EXPECT_TRUE(showsText(screen.window, "Saved conversation \u00B7 read only"));
  EXPECT_TRUE(screen.showing("journal-title-icon")) << "the padlock before the awake title";
  EXPECT_TRUE(screen.showing("journal-title"));
  EXPECT_EQ(dynamic_cast<Gtk::Label&>(find(screen.window, "journal-title")).get_text(), "Bible");
  EXPECT_FALSE(screen.showing("journal-save-note"));
  // Back has two meanings: from an open entry it returns to the list, and from the list it closes
  // the page. The count of exactly 1 at the end shows that this first press did not close
  // anything.
  screen.tap("journal-back");
  ASSERT_TRUE(pumpUntil([&] { return screen.showing("journal-entry-open-" + id); }, "back to the list"));
  screen.tap("journal-back");
  EXPECT_EQ(screen.closed, 1) << "back on the list closes the page";
}

TEST_F(SimpleJournalTest, TheKeypadAndTheListInEveryPresentation) {
  prepare({"Morning prayer\nThanks for the rest", "A long walk by the river with friends and a picnic at noon"});
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // The store outlives each screen, and the round before left it unlocked; without this lock the
    // next look would open on the list and have no keypad to picture.
    store_.lock();
    JournalScreen screen(store_, {.appearance = page_services::DiroAppearance::awake, .look = look});
    // Two digits are entered before the picture, so it shows the keypad with the code half filled;
    // the other two then complete 2468.
    screen.enterCode("24");
    diro::testing::saveScreenshot(screen.window.window(), look.screenshotName("journal-keypad-360x720"));
    screen.enterCode("68");
    screen.tap("journal-enter-pin");
    ASSERT_TRUE(pumpUntil([&] { return screen.page->contentVisible() && !screen.page->busy(); }, "the list"));
    diro::testing::pumpFrame(screen.navigator);
    diro::testing::saveScreenshot(screen.window.window(), look.screenshotName("journal-list-360x720"));
  }
}

TEST_F(SimpleJournalTest, OnThePhoneTheActionsWearTheAppearancesFinishAndNewNoteAMixedOne) {
  prepare({"Morning prayer"});
  ui::ButtonFinish mixed = dashboard::diroAwakeActionFinish();
  // New note in the awake appearance keeps the awake finish except for its background, which is
  // the Italian one.
  mixed.background = dashboard::diroItalianActionFinish().background;
  struct Case {
    const char* name;
    page_services::DiroAppearance appearance;
    // The cases refer to the finishes and do not copy them, so mixed has to be complete before the
    // table is made and must not change while it is in use.
    const ui::ButtonFinish& bar;
    const ui::ButtonFinish& newNote;
  };
  const Case cases[] = {
      {"awake", page_services::DiroAppearance::awake, dashboard::diroAwakeActionFinish(), mixed},
      {"dream", page_services::DiroAppearance::dream, dashboard::diroItalianActionFinish(),
       dashboard::diroItalianActionFinish()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(failureOf(store_.unlock("2468")), "");
    // Under a presentation, whose dark action colour the theme gives icons.
    JournalScreen screen(store_, {.appearance = c.appearance, .look = diro::testing::allPresentations().front()});
    // With the store unlocked there is no code to enter, but the list still has to be drawn before
    // its buttons have a style and pixels to read.
    ASSERT_TRUE(pumpUntil([&] { return screen.showing("journal-new-note"); }, "the list"));
    for (const std::string& key : {"journal-back", "journal-lock-now", "journal-information"}) {
      EXPECT_EQ(finishOf(screen.window, key), c.bar) << key;
    }
    EXPECT_EQ(finishOf(screen.window, "journal-new-note"), c.newNote);
    // As drawn: the fill at the middle of the leading edge, inside the edge line.
    for (const std::string& key : {"journal-back", "journal-new-note"}) {
      Gtk::Widget& button = find(screen.window, key);
      // The background as it is with no state such as hover or pressed, which is how the untouched
      // buttons are drawn.
      const ui::Argb fill = (key == "journal-back" ? c.bar : c.newNote).background.resolve({});
      EXPECT_EQ(diro::testing::drawnPixel(button, 5, button.get_allocated_height() / 2), fill) << key;
      EXPECT_GE(ui::contrastRatio(iconColourOf(button), fill), 3.0) << key << ": the icon reads on the fill";
    }
    // Each round starts by unlocking, so the journal is locked again at its end.
    store_.lock();
  }
}

TEST_F(SimpleJournalTest, OnATabletThePageSitsOnACardAndKeepsItsState) {
  prepare({"Morning prayer", "Evening walk"});
  ASSERT_EQ(failureOf(store_.unlock("2468")), "");
  const diro::testing::PresentationCase look = diro::testing::allPresentations().front();
  // A window of 1440 by 900 is large enough for the tablet form; the other tests keep the default
  // of 360 by 720 and so get the phone form.
  JournalScreen screen(store_, {.appearance = page_services::DiroAppearance::awake, .look = look, .width = 1440,
                                .height = 900});
  ASSERT_TRUE(pumpUntil([&] { return screen.page->tabletForm() && screen.showing("journal-tablet-card"); },
                        "the tablet card"));
  // The store was unlocked before the page opened, so the card must show the notes and not the
  // keypad.
  ASSERT_TRUE(pumpUntil([&] { return showsText(screen.window, "Evening walk"); }, "the list on the card"));
  // Taken from the presentation in use, so the expected finish and icon colour follow whichever
  // look comes first in the list.
  const dashboard::DiroDashPalette& palette = screen.presented->presentation().palette();
  // All four actions are held to one finish here, unlike on the phone, where New note differs from
  // the others in the awake appearance.
  for (const std::string& key : kActions) {
    SCOPED_TRACE(key);
    EXPECT_EQ(finishOf(screen.window, key), dashboard::diroPaletteActionFinish(palette)) << "the palette's, also for New note";
    EXPECT_EQ(iconColourOf(find(screen.window, key)), palette.action);
  }
  diro::testing::saveScreenshot(screen.window.window(), look.screenshotName("journal-list-1440x900"));
}

}  // namespace
}  // namespace diro::wellbeing
