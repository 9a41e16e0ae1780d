/*
 * Drives the glow page in a test window over a real preference store in a temporary directory,
 * with a manual clock and a light controller made with null collaborators. A test usually fills
 * the store, shows the page and waits for the notebook to load, then types or presses and reads
 * the stored JSON back. Drafts are stored after a wait on the manual clock, while loading and
 * saving finish on the main loop, so tests advance the one and pump the other. Teardown follows
 * the same order: the page goes first, its last draft is waited for, and then the store is
 * flushed.
 */
#include <diro/wellbeing/pages/glow_page.h>

#include <diro/page_services/appearance.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/json.h>
#include <diro/testing/file_size_limit.h>
#include <diro/testing/held_flush.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/window_state.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/textview.h>

#include <cstdlib>

namespace diro::wellbeing {
namespace {

using namespace std::chrono_literals;

class GlowPageTest : public ::testing::Test {
 protected:
  GlowPageTest() {
    // DIRO_BUNDLE_DIR names the built bundle; without it, a directory called bundle under the
    // working directory is used. The destructor sets the root back to an empty path.
    const char* bundle = std::getenv("DIRO_BUNDLE_DIR");
    platform::AssetBundle::setRootForTesting(std::filesystem::path(bundle ? bundle : "bundle") / "data" / "diro_assets");
  }
  ~GlowPageTest() override {
    // A test that stopped early may still be holding file writes; the waits below could not finish
    // while they are held.
    storeWrites_.release();
    // A page that read its notebook keeps its draft as it goes, after this store's writes:
    // the store waits for that last change before it goes.
    bool told = false;
    // Subscribed before the page goes, since the draft's change may be announced while the page is
    // being destroyed and would otherwise be missed.
    platform::Subscription draft = preferences_.changes().subscribe(
        [&told](const std::string& key) { told = told || key == "diro.glow.v1.owner%201"; });
    // Asked before the reset, while there is still a page to ask. A page that did not load its
    // notebook writes no draft, and waiting for one would use up the full five seconds.
    const bool keepsDraft = page_ && page_->loaded();
    page_.reset();
    if (keepsDraft) platform::pumpMainLoopUntil([&told] { return told; }, std::chrono::seconds(5));
    preferences_.flush();
    diro::testing::pump();
    platform::runUntilComplete(glow_.close());
    platform::AssetBundle::setRootForTesting({});
  }
  DiroGlowPageDependencies dependencies() {
    // The store comes from a coroutine, so the page can be on screen before it has its notebook;
    // open() stops at that point and show() waits past it.
    return {.preferences = [this]() -> platform::Task<platform::PreferenceStore*> { co_return &preferences_; },
            .picker = {},
            .clock = &clock_,
            .zone = platform::DiroLocalTimeZone("+01:00")};
  }
  // The page on screen, its notebook not yet read.
  DiroGlowPage& open() {
    // The space in the owner's name is percent-encoded in the preference keys: "owner 1" is stored
    // under owner%201.
    page_ = std::make_unique<DiroGlowPage>("owner 1", glow_, dependencies());
    window_.show(*page_);
    return *page_;
  }
  DiroGlowPage& show() {
    open();
    EXPECT_TRUE(diro::testing::pumpUntil([&] { return page_->loaded(); }, "the notebook"));
    return *page_;
  }
  // Gives "(nothing)" when the key is absent, which keeps a draft that was not written apart from
  // one stored as empty text.
  std::string storedDraft() {
    const std::optional<std::string> stored = preferences_.getString("diro.glow.v1.owner%201");
    return stored ? platform::Json::parse(*stored)["draft"].get<std::string>() : "(nothing)";
  }
  // The page over a notebook whose draft is not text, showing that it could not be read.
  bool openUnreadable() {
    // Stored before the page opens, because the page reads its notebook on opening. The JSON
    // itself is valid; the number 3 in place of a string is what makes the reading fail.
    preferences_.setString("diro.glow.v1.owner%201", R"({"draft":3})");
    open();
    return diro::testing::pumpUntil(
        [&] { return diro::testing::showsText(window_, "Your reflections could not be opened. Please try again."); },
        "the failure");
  }
  // The picker may not exist yet when this is called, so its presence is tested before its loading
  // state.
  bool pickerIdle() {
    return diro::testing::pumpUntil([&] { return page_->picker() && !page_->picker()->loading(); }, "the picker");
  }

  // The members below depend on those above and are destroyed in reverse: page, window,
  // controller, clock, store, and last the directory that holds the store's file. Keep that order
  // when adding one.
  diro::testing::TemporaryDirectory directory_;
  // Holds the store's file writes when told (hold(), release()).
  diro::testing::HeldFlush storeWrites_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json", storeWrites_.flush()};
  platform::ManualClock clock_;
  DiroGlowController glow_{nullptr, nullptr, clock_};
  diro::testing::TestWindow window_{360, 720, clock_};
  std::unique_ptr<DiroGlowPage> page_;
};

TEST_F(GlowPageTest, TwoChangesWithinTheWaitKeepOnlyTheSecondAsTheDraft) {
  show();
  // With the LEDs alone the light card is short and the notes come into view.
  diro::testing::press(window_, "glow-output-rgb");
  ASSERT_EQ(glow_.output(), DiroGlowOutput::rgb);
  EXPECT_EQ(diro::testing::maybeFind(window_, "ostrel-surrounding-brightness"), nullptr);
  Gtk::Widget& field = diro::testing::find(window_, "glow-note-input");
  diro::testing::typeInto(field, "a");
  clock_.advance(200ms);
  diro::testing::typeInto(field, "b");
  // 599 ms after the first letter but 399 ms after the second. Had the first wait of 400 ms gone
  // on, a draft would be stored by now.
  clock_.advance(399ms);
  diro::testing::pump();
  EXPECT_EQ(storedDraft(), "(nothing)") << "the first change's wait was restarted";
  // This completes 400 ms since the second letter, and the one draft written holds both letters.
  clock_.advance(1ms);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return storedDraft() == "ab"; }, "the second draft"));
}

TEST_F(GlowPageTest, EachModesPickerBringsBackItsOwnColour) {
  // Colours are kept per owner and per mode as plain integers, so two different values show which
  // key was read.
  preferences_.setInt("diro.glow.color.owner%201.night", 0x112233);
  preferences_.setInt("diro.glow.color.owner%201.calm", 0x445566);
  show();
  // The mode's stored colour arrives with the picker's loading; reading either colour earlier
  // could give a default.
  ASSERT_TRUE(pickerIdle());
  EXPECT_EQ(glow_.ultraRgb(), 0x112233u);
  EXPECT_EQ(page_->picker()->rgb(), 0x112233u);
  diro::testing::press(window_, "glow-mode-calm");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return glow_.mode() == DiroGlowMode::calm; }, "the calm mode"));
  ASSERT_TRUE(pickerIdle());
  EXPECT_EQ(glow_.ultraRgb(), 0x445566u);
  EXPECT_EQ(page_->picker()->rgb(), 0x445566u);
  EXPECT_FALSE(glow_.running()) << "a stopped show only records the mode";
  // Going back to the first mode shows that choosing calm did not overwrite the colour stored for
  // night.
  diro::testing::press(window_, "glow-mode-night");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return glow_.mode() == DiroGlowMode::night; }, "the night mode"));
  ASSERT_TRUE(pickerIdle());
  EXPECT_EQ(glow_.ultraRgb(), 0x112233u);
}

TEST_F(GlowPageTest, AReflectionIsSavedTrimmedAtTheHeadAndABlankOneIsNot) {
  preferences_.setString("diro.glow.v1.owner%201",
                         R"({"draft":"  kept words ","notes":[{"text":"older","at":"2026-03-03T21:40:00.000"}]})");
  show();
  diro::testing::press(window_, "glow-output-rgb");
  Gtk::Widget& field = diro::testing::find(window_, "glow-note-input");
  EXPECT_TRUE(diro::testing::showsText(window_, "Tue, Mar 3 \u00B7 9:40 PM"));
  // The draft came back into the field; saving it keeps it trimmed, first.
  diro::testing::press(window_, "glow-save-note");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return !page_->saving(); }, "the save"));
  // Read from the store, not from the page: the new note stands before the older one, and the
  // draft is emptied so that the same words do not return to the field next time.
  const platform::Json stored = platform::Json::parse(*preferences_.getString("diro.glow.v1.owner%201"));
  ASSERT_EQ(stored["notes"].size(), 2u);
  EXPECT_EQ(stored["notes"][0]["text"], "kept words");
  EXPECT_EQ(stored["notes"][1]["text"], "older");
  EXPECT_EQ(stored["draft"], "");
  EXPECT_TRUE(diro::testing::showsText(window_, "kept words"));
  // Blanks alone: the button does nothing.
  diro::testing::typeInto(field, "   ");
  // The count of two is the same as after the first save, so the blank text added no note.
  diro::testing::press(window_, "glow-save-note");
  diro::testing::pump();
  EXPECT_EQ(platform::Json::parse(*preferences_.getString("diro.glow.v1.owner%201"))["notes"].size(), 2u);
}

// The page closes while a reflection's draft is being written: the write ends, the reflection
// is still kept, and the save touches nothing of the page that is gone.
TEST_F(GlowPageTest, AReflectionWhoseDraftIsWrittenAfterThePageClosedIsStillKept) {
  show();
  diro::testing::typeInto(diro::testing::find(window_, "glow-note-input"), "late words");
  // Counted before the press, so the wait below is for the write that Save causes and not for one
  // made while the page was opening.
  const int writesBefore = storeWrites_.writes();
  storeWrites_.hold();
  diro::testing::press(window_, "glow-save-note");
  ASSERT_TRUE(storeWrites_.waitForWrites(writesBefore + 1)) << "the draft is being written";
  // The write is still held here, so whatever follows it in the save runs after the page has been
  // destroyed. Releasing first would let the save finish with the page alive and test nothing.
  page_.reset();
  storeWrites_.release();
  // An absent key, a missing list and an empty list all give empty text, so the polling below can
  // go on until the note arrives.
  auto firstNote = [&] {
    const std::optional<std::string> stored = preferences_.getString("diro.glow.v1.owner%201");
    if (!stored) return std::string();
    const platform::Json notes = platform::Json::parse(*stored)["notes"];
    return notes.is_array() && !notes.empty() ? notes[0]["text"].get<std::string>() : std::string();
  };
  EXPECT_TRUE(diro::testing::pumpUntil([&] { return firstNote() == "late words"; }, "the reflection"));
}

// A full disk: the draft and the reflection each say that they were not kept, the words stay
// in the field, and Save can be pressed again, which keeps them once there is room.
TEST_F(GlowPageTest, ASaveThatFailsSaysSoKeepsTheWordsAndCanBeTriedAgain) {
  show();
  diro::testing::press(window_, "glow-output-rgb");
  auto& field = dynamic_cast<Gtk::TextView&>(diro::testing::find(window_, "glow-note-input"));
  auto& save = dynamic_cast<Gtk::Button&>(diro::testing::find(window_, "glow-save-note"));
  const auto words = [&] { return std::string(field.get_buffer()->get_text()); };
  {
    // The limit lasts as long as this block; the second press after it therefore meets a store
    // that can write again.
    diro::testing::FileSizeLimit full(16);
    diro::testing::typeInto(field, "unkept thought");
    // The full wait passes, so the draft is tried and fails on its own before Save is pressed. The
    // two failures have different sentences.
    clock_.advance(400ms);
    ASSERT_TRUE(diro::testing::pumpUntil(
        [&] { return diro::testing::showsText(window_, "Your draft could not be saved. Keep this page open and try again."); },
        "the draft's failure"));
    diro::testing::press(save);
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return !page_->saving(); }, "the save"));
    EXPECT_TRUE(diro::testing::showsText(window_, "Your reflection could not be saved. Your words are still here."));
    EXPECT_EQ(words(), "unkept thought");
    EXPECT_TRUE(save.get_sensitive() && field.get_sensitive()) << "the page is usable again";
    EXPECT_EQ(save.get_label(), "Save reflection");
  }
  diro::testing::press(save);
  // The field is emptied once the note is stored, so waiting for empty text as well keeps a failed
  // save from passing as a finished one.
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return !page_->saving() && words().empty(); }, "the save again"));
  EXPECT_EQ(platform::Json::parse(*preferences_.getString("diro.glow.v1.owner%201"))["notes"][0]["text"], "unkept thought");
  EXPECT_FALSE(diro::testing::showsText(window_, "Your reflection could not be saved. Your words are still here."));
}

TEST_F(GlowPageTest, ANotebookThatCannotBeReadIsOfferedAgainAndNeverOverwritten) {
  ASSERT_TRUE(openUnreadable());
  EXPECT_FALSE(page_->loaded());
  // A GTK widget's own flag stays set when a parent is switched off, so it is enough that either
  // the input or the widget around it is insensitive.
  EXPECT_FALSE(diro::testing::find(window_, "glow-note-input").get_sensitive() &&
               diro::testing::find(window_, "glow-note").get_sensitive());
  EXPECT_FALSE(diro::testing::find(window_, "glow-save-note").get_sensitive());
  // Asking again while the notebook is still broken, and then closing the page, are two moments at
  // which a write could replace it. The stored text must come out unchanged, character for
  // character.
  diro::testing::press(window_, "glow-open-notes");
  diro::testing::pump();
  page_.reset();
  EXPECT_EQ(preferences_.getString("diro.glow.v1.owner%201"), R"({"draft":3})");
}

TEST_F(GlowPageTest, GoingToTheBackgroundKeepsTheDraftAtOnce) {
  show();
  diro::testing::press(window_, "glow-output-rgb");
  Gtk::Widget& field = diro::testing::find(window_, "glow-note-input");
  diro::testing::typeInto(field, "first");
  // The clock does not move until the end of this test, so a draft stored before then comes from
  // the window's state and not from the wait.
  diro::testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_FOCUSED);
  diro::testing::pump();
  EXPECT_EQ(storedDraft(), "(nothing)") << "a focused window is not the background";
  // A window without the focus: the draft is kept without the wait.
  diro::testing::reportWindowState(window_.window(), 0);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return storedDraft() == "first"; }, "the draft on losing the focus"));
  diro::testing::typeInto(field, " and second");
  diro::testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_ICONIFIED);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return storedDraft() == "first and second"; }, "the draft on minimising"));
  // The wait of the last change was called off: nothing older comes after.
  clock_.advance(400ms);
  // The 400 ms would have set off the wait begun by the second typing, had it still been pending.
  diro::testing::pump();
  EXPECT_EQ(storedDraft(), "first and second");
}

TEST_F(GlowPageTest, OpenReflectionsReadsTheNotebookAgain) {
  ASSERT_TRUE(openUnreadable());
  // The notebook is readable again; the user asks for it.
  preferences_.setString("diro.glow.v1.owner%201",
                         R"({"draft":"came back","notes":[{"text":"an older thought","at":"2026-03-03T21:40:00.000"}]})");
  // The page does not watch the store for repairs here; this press is what starts the second
  // reading.
  diro::testing::press(window_, "glow-open-notes");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return page_->loaded(); }, "the notebook read again"));
  EXPECT_TRUE(diro::testing::showsText(window_, "an older thought"));
  EXPECT_EQ(diro::testing::maybeFind(window_, "glow-open-notes"), nullptr) << "offered once read";
  EXPECT_TRUE(diro::testing::find(window_, "glow-save-note").get_sensitive());
  // The stored draft is in the field: saving it makes it the newest note.
  diro::testing::press(window_, "glow-output-rgb");
  diro::testing::press(window_, "glow-save-note");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return !page_->saving(); }, "the save"));
  const platform::Json stored = platform::Json::parse(*preferences_.getString("diro.glow.v1.owner%201"));
  ASSERT_EQ(stored["notes"].size(), 2u);
  EXPECT_EQ(stored["notes"][0]["text"], "came back");
}

TEST_F(GlowPageTest, TheCardsFollowTheAppearanceAndTheTheme) {
  // The expected corner radius and outline width for one appearance; the outline's colour comes
  // from the theme instead.
  struct Case {
    page_services::DiroAppearance appearance;
    double radius, outline;
  };
  const Case cases[] = {{page_services::DiroAppearance::awake, 12, 0.8},
                        {page_services::DiroAppearance::dream, 20, 0.5}};
  Gtk::Box root;
  window_.show(root);
  for (const Case& c : cases) {
    // The scope is declared after the controller it refers to, so it is detached first at the end
    // of each round.
    page_services::DiroAppearanceController appearance(c.appearance);
    ui::ScopeAttachment scope = page_services::DiroAppearanceScope::attach(root, appearance);
    for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
      SCOPED_TRACE(look.name + (c.appearance == page_services::DiroAppearance::awake ? " awake" : " dream"));
      diro::testing::Presented presented(root, look);
      // A new page is built for every look, under the scope and presentation already on root, so
      // nothing carries over from the look before.
      page_ = std::make_unique<DiroGlowPage>("owner 1", glow_, dependencies());
      root.pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
      page_->show();
      ASSERT_TRUE(pickerIdle());
      const ui::ColorScheme& colours = presented.theme().theme().colorScheme;
      for (const char* key : {"glow-light-card", "glow-notes-card"}) {
        auto& card = dynamic_cast<ui::DecoratedBox&>(diro::testing::find(window_, key));
        EXPECT_EQ(card.decoration().borderRadius, c.radius) << key;
        EXPECT_EQ(card.decoration().borderWidth, c.outline) << key;
        EXPECT_EQ(card.decoration().borderColor, colours.outline) << key;
        // A card with no colour set counts as 0, so a missing fill and a fully clear black one
        // both fail.
        EXPECT_NE(card.decoration().color.value_or(0), 0u) << key << " has no fill";
      }
      // Taken out of the box before it is destroyed, and while the presentation it was built under
      // still stands.
      root.remove(*page_);
      page_.reset();
    }
  }
}

TEST_F(GlowPageTest, TheLightShowCardInEachPresentation) {
  Gtk::Box root;
  window_.show(root);
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    diro::testing::Presented presented(root, look);
    page_ = std::make_unique<DiroGlowPage>("owner 1", glow_, dependencies());
    root.pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
    page_->show();
    // Without this wait the picture could show the picker still loading.
    ASSERT_TRUE(pickerIdle());
    diro::testing::saveScreenshot(window_.window(), look.screenshotName("deze-360x720"));
    root.remove(*page_);
    page_.reset();
  }
}

}  // namespace
}  // namespace diro::wellbeing
