/*
 * Drives the journey page with presses and typed keys in a window of its own, then compares what
 * the widgets show with what journey.json holds on disk. A test that needs a journey writes it
 * through the store first and opens the page afterwards, so the page loads it as a saved one. From
 * there control passes by widget key: press, pump the main loop until the expected widget shows,
 * then check. The flush switch of the store's home decides whether a write succeeds, fails or
 * stays pending, which lets tests look at the page in the middle of a save.
 */
#include <diro/bible/pages/living_bible_page.h>

#include "living_bible_fixture.h"

#include <diro/bible/pages/living_bible/bible_campaign_atlas_page.h>
#include <diro/bible/pages/living_bible/living_bible_reader_page.h>
#include <diro/platform/json.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>

namespace diro::bible {
namespace {

using test::FlushSwitch;

// Looked up as shown text, so it must match the page's wording to the letter.
constexpr const char* kRefused = "This response could not be saved. Your previous encounter is intact. Tap the response to retry.";

// A bundle of the packaged Elvar edition and chapter packs with a story of the test's own.
class StoryBundle {
 public:
  // `story` gets the packaged story to change, and gives the text to write.
  explicit StoryBundle(const std::function<std::string(platform::Json)>& story) {
    const std::filesystem::path packaged = test::packagedBundle() / "assets/bible";
    const std::filesystem::path mine = directory_.path() / "assets/bible";
    // Has to come first: neither a symlink nor an output stream creates missing parent
    // directories.
    std::filesystem::create_directories(mine);
    // The story is left out of the linking on purpose. Were it linked too, the stream below would
    // follow the link and overwrite the packaged story itself.
    for (const auto& entry : std::filesystem::directory_iterator(packaged)) {
      if (entry.path().filename() != "living_bible_story.json") {
        std::filesystem::create_symlink(entry.path(), mine / entry.path().filename());
      }
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // file is therefore complete before the next line makes it reachable as an asset.
    std::ofstream(mine / "living_bible_story.json")
        << story(platform::parseJson(*test::fileBytes(packaged / "living_bible_story.json"), "The story"));
    platform::AssetBundle::setRootForTesting(directory_.path());
  }
  // Runs before directory_ is destroyed, so the asset root stops naming the directory before that
  // is removed. It does not put back the root that was set earlier; a test that goes on loading
  // assets has to set one itself.
  ~StoryBundle() { platform::AssetBundle::setRootForTesting({}); }

 private:
  // Owns the links and the changed story, so the bundle object must live as long as a page may
  // still load from it.
  testing::TemporaryDirectory directory_;
};

// The start scene's first own choice says the traveller's name.
std::string namedChoice(platform::Json story) {
  // By reference, so that the edit lands in the story that is dumped below and not in a copy of
  // the scene.
  for (platform::Json& scene : story["scenes"]) {
    // Just the text changes. The choice keeps its id, so its button is still found under
    // "living-bible-choice-onward", and for a traveller named Ada it reads "Walk on with Ada".
    if (scene["id"] == story["startSceneId"]) scene["choices"][0]["text"] = "Walk on with {playerName}";
  }
  return story.dump();
}

// googletest builds a new fixture for each test, so no journey or window carries over. Members are
// destroyed in reverse order: the window with its page first, then the store's home, then the
// bundle.
class StoryPageTest : public ::testing::Test {
 protected:
  // Waits for the begin button because it shows with a saved journey, without one and with an
  // unreadable one, so it marks the end of loading. It does not show when the story fails to load;
  // such a test must open the page itself. The check is an EXPECT since an ASSERT cannot be used
  // in a function that returns a value. The returned page belongs to the window.
  LivingBiblePage& open() {
    LivingBiblePage& page = window_.open(std::make_unique<LivingBiblePage>(home_.store()), "living-bible");
    EXPECT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-begin"); }, "the journey menu shows",
                                   std::chrono::seconds(60)));
    return page;
  }
  // A journey named Ada, written by the store as a first start would.
  BibleJourney startedJourney() {
    // Blocks until the store has finished, so the file exists when this returns. Call it before
    // open() for the page to find the journey.
    return platform::runUntilComplete(home_.store()->start("Ada", *test::packagedStory()));
  }
  // Takes the journey over and gives back the one after the choice. A caller that needs just the
  // saved file may drop the result, as the store has written it by then.
  BibleJourney chosen(BibleJourney journey, const std::string& choice) {
    return platform::runUntilComplete(home_.store()->choose(std::move(journey), *test::packagedStory(), choice));
  }
  // Reads the file afresh on each call, so it tells what was saved and not what the page holds in
  // memory. Gives an empty string when there is no file.
  std::string storedScene() {
    std::optional<std::string> bytes = home_.bytes("journey.json");
    if (!bytes) return "";
    return platform::parseJson(*bytes, "The journey")["sceneId"].get<std::string>();
  }
  // Needs a saved journey, or there is no continue button to press. The scene is expected at once,
  // without waiting. A failed ASSERT here leaves this helper but not the calling test.
  void play(LivingBiblePage& page) {
    testing::press(window_.window(), "living-bible-continue");
    ASSERT_TRUE(page.playing());
    ASSERT_TRUE(window_.shows("living-bible-scene-title"));
  }
  std::string sceneTitle() { return window_.text("living-bible-scene-title"); }
  std::string buttonText(const std::string& key) {
    return test::shownText(window_.window(), key);
  }
  Gtk::Widget& field(const std::string& key) { return testing::find<Gtk::Widget>(window_.window(), key); }
  // Select all, delete, then type, as a user would. An empty text just clears the field, and a
  // newline at the end acts as Enter and submits.
  void replaceText(const std::string& key, const std::string& text) {
    ui::EditableText& typed = testing::find<ui::EditableText>(window_.window(), key);
    testing::pressKey(typed.editingWidget(), GDK_KEY_a, GDK_CONTROL_MASK);
    testing::pressKey(typed.editingWidget(), GDK_KEY_Delete);
    testing::typeInto(typed, text);
  }
  // Relies on the error label being keyed as the field's key plus "-error". No such widget means
  // no error and gives an empty string; the cast requires that the widget found is a label.
  std::string fieldError(const std::string& key) {
    Gtk::Widget* error = testing::maybeFind(window_.window(), key + "-error");
    return error ? static_cast<Gtk::Label*>(error)->get_text() : "";
  }

  // Declared before the home and the window so that it is in place before them and outlives them.
  test::PackagedBundle bundle_;
  test::StoreHome home_;
  test::PageWindow window_{360, 720, false};
};

TEST_F(StoryPageTest, AFirstStartOffersABeginningAndNothingToContinue) {
  open();
  EXPECT_EQ(buttonText("living-bible-begin"), "Begin journey");
  for (const char* absent : {"living-bible-continue", "living-bible-explore", "living-bible-atlas", "living-bible-notice"}) {
    EXPECT_FALSE(window_.shows(absent)) << absent;
  }
  EXPECT_TRUE(window_.shows("living-bible-read"));
  EXPECT_NE(testing::textOf(window_.window()).find("Every chapter has a personal encounter."), std::string::npos);
  // Opening the page must not create a journey; the file comes with the first accepted name.
  EXPECT_FALSE(home_.bytes("journey.json"));
  testing::saveScreenshot(window_.window(), "living-bible-menu-night-360x720");
}

TEST_F(StoryPageTest, TheNameDialogRefusesABlankNameAndOneOfTwoLines) {
  LivingBiblePage& page = open();
  testing::press(window_.window(), "living-bible-begin");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-name"); }, "the name dialog opens"));
  EXPECT_TRUE(testing::find<ui::EditableText>(window_.window(), "living-bible-name").hasFocus());

  // Spaces alone count as blank, which shows that the name is trimmed before it is checked.
  testing::typeInto(field("living-bible-name"), "   ");
  testing::press(window_.window(), "living-bible-name-submit");
  EXPECT_EQ(fieldError("living-bible-name"), "Enter your character\u2019s name.");

  // Pasted, as a name of two lines reaches a one-line field.
  replaceText("living-bible-name", "");
  Gtk::Clipboard::get()->set_text("Ada\nLovelace");
  testing::pressKey(testing::find<ui::EditableText>(window_.window(), "living-bible-name").editingWidget(), GDK_KEY_v,
                    GDK_CONTROL_MASK);
  // GTK delivers a paste through the main loop, so the text may not be in the field until this has
  // run. Submitting earlier could test an empty name instead.
  testing::pump();
  testing::press(window_.window(), "living-bible-name-submit");
  EXPECT_EQ(fieldError("living-bible-name"), "Use a name on one line.");
  EXPECT_TRUE(window_.shows("living-bible-name"));
  EXPECT_FALSE(home_.bytes("journey.json"));

  // Covers two things: the spaces in front are dropped, giving "Ada", and the newline submits
  // without a press of the button.
  replaceText("living-bible-name", "  Ada\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.playing(); }, "the journey begins"));
  EXPECT_FALSE(window_.shows("living-bible-name"));
  EXPECT_EQ(page.journey()->name(), "Ada");
  EXPECT_EQ(storedScene(), test::packagedStory()->startSceneId());
  EXPECT_EQ(window_.text("living-bible-whose"), "Ada\u2019s journey \u00B7 Genesis 1:1\u20133");
}

TEST_F(StoryPageTest, AChoiceIsWrittenBeforeTheNextSceneShowsAndTheControlsWaitMeanwhile) {
  startedJourney();
  LivingBiblePage& page = open();
  play(page);
  const std::string before = sceneTitle();
  // Set once the scene is playing, so that the choice's write is the one held back.
  home_.flush().set(FlushSwitch::Mode::hold);
  testing::press(window_.window(), "living-bible-choice-welcome-complete-road");
  // Proves that the save has reached its flush. Without this wait, the unchanged title below could
  // merely mean that the press had not been handled yet.
  ASSERT_TRUE(testing::pumpUntil([&] { return home_.flush().held() > 0; }, "the write is under way"));
  testing::pumpFrame(window_.window());
  EXPECT_TRUE(page.busy());
  EXPECT_EQ(sceneTitle(), before);
  EXPECT_TRUE(testing::find<Gtk::Widget>(window_.window(), "living-bible-busy").get_visible());
  // Both the scene's own controls and the ways out of it are locked, so no second step can start
  // from a journey that is still being saved.
  for (const char* control : {"living-bible-choice-welcome-complete-road", "living-bible-read-passage", "living-bible-back",
                              "living-bible-journal", "living-bible-atlas", "living-bible-read"}) {
    EXPECT_FALSE(testing::find<Gtk::Widget>(window_.window(), control).get_sensitive()) << control;
  }
  // The held write must not be visible in the file: until the flush completes, a reader still
  // finds the start scene.
  EXPECT_EQ(storedScene(), test::packagedStory()->startSceneId());

  home_.flush().release();
  ASSERT_TRUE(testing::pumpUntil([&] { return sceneTitle() != before; }, "the next scene shows"));
  EXPECT_EQ(storedScene(), "b01_c001");
  EXPECT_EQ(sceneTitle(), "Genesis 1");
  // The start scene does not count as a chapter encounter, so reaching Genesis 1 makes the count 1
  // and not 2.
  EXPECT_EQ(window_.text("living-bible-explored"), "1 / 1,197 chapter encounters explored");
  EXPECT_TRUE(testing::find<Gtk::Widget>(window_.window(), "living-bible-choice-b01_c001-continue").get_sensitive());
}

TEST_F(StoryPageTest, AChoiceThatCannotBeSavedLeavesTheEncounterToRetry) {
  startedJourney();
  LivingBiblePage& page = open();
  play(page);
  const std::string before = sceneTitle();
  // The whole file is kept for comparison, so a change to any part of it shows, not just one to
  // the scene id.
  const std::optional<std::string> stored = home_.bytes("journey.json");
  home_.flush().set(FlushSwitch::Mode::fail);
  testing::press(window_.window(), "living-bible-choice-welcome-complete-road");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-message"); }, "the refusal shows"));
  EXPECT_TRUE(testing::showsText(window_.window(), kRefused));
  EXPECT_EQ(sceneTitle(), before);
  EXPECT_FALSE(page.busy());
  EXPECT_EQ(home_.bytes("journey.json"), stored);
  testing::saveScreenshot(window_.window(), "living-bible-refused-night-360x720");

  home_.flush().set(FlushSwitch::Mode::succeed);
  window_.window().host().hideCurrentSnackBar();  // as its time runs out
  // The retry is the same button again. It works because the failed save left the scene in place
  // and ended the busy state.
  testing::press(window_.window(), "living-bible-choice-welcome-complete-road");
  ASSERT_TRUE(testing::pumpUntil([&] { return sceneTitle() == "Genesis 1"; }, "the retry goes on"));
  EXPECT_EQ(storedScene(), "b01_c001");
}

TEST_F(StoryPageTest, AnUnreadableJourneyKeepsItsFileAndAsksBeforeANewOne) {
  startedJourney();
  // Serves twice: to repair the file later and as the exact content expected in the archive.
  const std::string good = *home_.bytes("journey.json");
  // Cut off after the key, so it is no valid JSON and cannot be read as a journey.
  home_.write("journey.json", "{\"version\": ");
  LivingBiblePage& page = open();
  EXPECT_EQ(window_.text("living-bible-notice"), "Your saved journey could not be opened. Its file has been preserved.");
  EXPECT_TRUE(window_.shows("living-bible-retry-journey"));
  EXPECT_EQ(buttonText("living-bible-begin"), "Begin journey");
  EXPECT_FALSE(window_.shows("living-bible-continue"));
  EXPECT_EQ(home_.bytes("journey.json"), "{\"version\": ");

  // Asked first; "Cancel" ends it there.
  testing::press(window_.window(), "living-bible-begin");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-new-dialog"); }, "the question shows"));
  EXPECT_TRUE(testing::showsText(window_.window(), "Begin a new journey?"));
  testing::press(window_.window(), "living-bible-new-cancel");
  ASSERT_TRUE(testing::pumpUntil([&] { return !window_.shows("living-bible-new-dialog"); }, "the question closes"));
  // Gives a name dialog that wrongly followed the cancel a frame in which to appear, so that the
  // check below means something.
  testing::pumpFrame(window_.window());
  EXPECT_FALSE(window_.shows("living-bible-name"));

  // The journey read again once its file is whole.
  home_.write("journey.json", good);
  testing::press(window_.window(), "living-bible-retry-journey");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-welcome-back"); }, "the journey is read again",
                                 std::chrono::seconds(60)));
  EXPECT_EQ(window_.text("living-bible-welcome-back"), "Welcome back, Ada.");
  EXPECT_FALSE(page.notice());
  EXPECT_EQ(buttonText("living-bible-begin"), "Begin a new journey");

  // A new journey archives the old one byte for byte.
  testing::press(window_.window(), "living-bible-begin");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-new-dialog"); }, "the question shows"));
  testing::press(window_.window(), "living-bible-new-confirm");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-name"); }, "the name is asked"));
  testing::typeInto(field("living-bible-name"), "Bea\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.playing(); }, "the new journey begins"));
  EXPECT_EQ(page.journey()->name(), "Bea");
  std::vector<std::string> archived;
  // Exactly one archive is expected. The broken text had been replaced by the good one before the
  // new journey began, so it must not turn up here.
  for (const auto& entry : std::filesystem::directory_iterator(home_.file("archives"))) {
    archived.push_back(*test::fileBytes(entry.path()));
  }
  EXPECT_EQ(archived, std::vector<std::string>{good});
}

TEST_F(StoryPageTest, ReturnIsOfferedOnlyOnHandWrittenScenesAndLeadsToTheirChapter) {
  const BibleStory& story = *test::packagedStory();
  struct Case {
    BibleScene scene;
    bool offered;
  };
  // The same scene as "creation" under another id. It is expected to offer no return, so the
  // scene's content alone does not decide the answer.
  BibleScene invitation = story.scene("creation");
  invitation.id = "invitation";
  const Case cases[] = {{story.scene(story.startSceneId()), false}, {story.scene("creation"), true},
                        {story.scene("noah"), true},                {story.scene("b01_c001"), false},
                        {story.scene("b09_c017_talk"), false},      {story.scene("journey_ending"), false},
                        {invitation, false}};
  for (const Case& c : cases) EXPECT_EQ(LivingBiblePage::offersReturn(story, c.scene), c.offered) << c.scene.id;
  // Built from the story file alone. The same "creation" scene offers no return here, so the
  // answer depends on the story passed in as well as on the scene.
  const BibleStory handWritten = BibleStory::fromJson(
      platform::parseJson(*test::fileBytes(test::packagedBundle() / "assets/bible/living_bible_story.json"), "The story"));
  EXPECT_FALSE(LivingBiblePage::offersReturn(handWritten, handWritten.scene("creation")));

  chosen(startedJourney(), "onward");  // the prologue's road to "creation"
  LivingBiblePage& page = open();
  play(page);
  EXPECT_EQ(sceneTitle(), story.scene("creation").title);
  EXPECT_EQ(buttonText("living-bible-return"), "Return to Genesis 1");
  testing::press(window_.window(), "living-bible-return");
  ASSERT_TRUE(testing::pumpUntil([&] { return sceneTitle() == "Genesis 1"; }, "the chapter's encounter shows"));
  EXPECT_EQ(storedScene(), "b01_c001");
  // A return is recorded in the history as a travel: the prefix "@travel:" followed by the id of
  // the scene reached.
  EXPECT_EQ(page.journey()->history().back().choice, "@travel:b01_c001");
  EXPECT_FALSE(window_.shows("living-bible-return"));
}

TEST_F(StoryPageTest, TheAtlasTravelIsSavedAndPlayed) {
  chosen(startedJourney(), "welcome-complete-road");
  LivingBiblePage& page = open();
  EXPECT_TRUE(window_.shows("living-bible-explore"));
  testing::press(window_.window(), "living-bible-explore");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("campaign-search"); }, "the atlas opens"));
  testing::typeInto(field("campaign-search"), "Exodus 3");
  // Lets the atlas take in the search text, so that the travel button pressed next belongs to the
  // chapter searched for.
  testing::pumpFrame(window_.window());
  testing::press(window_.window(), "campaign-travel");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.playing() && window_.shows("living-bible-scene-title"); },
                                 "the travel is played"));
  EXPECT_EQ(sceneTitle(), "Exodus 3");
  // Scene ids hold the book and chapter numbers: Exodus is book 2, so its chapter 3 is b02_c003.
  EXPECT_EQ(storedScene(), "b02_c003");
  // Genesis 1 from the seeded journey and Exodus 3 from the travel make two.
  EXPECT_EQ(window_.text("living-bible-explored"), "2 / 1,197 chapter encounters explored");

  // The back arrow returns to the menu and saves nothing.
  const std::optional<std::string> stored = home_.bytes("journey.json");
  testing::press(window_.window(), "living-bible-back");
  EXPECT_FALSE(page.playing());
  EXPECT_TRUE(window_.shows("living-bible-continue"));
  EXPECT_EQ(home_.bytes("journey.json"), stored);
}

TEST_F(StoryPageTest, ThePassageOpensInTheReader) {
  chosen(startedJourney(), "welcome-complete-road");
  LivingBiblePage& page = open();
  play(page);
  EXPECT_EQ(buttonText("living-bible-read-passage"), "Read Genesis 1:1\u201331 \u00B7 exact Elvar");
  testing::press(window_.window(), "living-bible-read-passage");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-title"); }, "the reader opens"));
  // A second wait, because the reader's title can be on screen before it names the chapter.
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.text("reader-title") == "Genesis 1"; }, "the chapter shows"));
  window_.navigator().pop();
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-scene-title"); }, "the scene is back"));
  EXPECT_EQ(sceneTitle(), "Genesis 1");
}

// The base fixture is built first, so the asset root set by named_ is the one in force when the
// test opens its page. It is also destroyed first, ahead of the base's window and store.
class NamedChoiceTest : public StoryPageTest {
 protected:
  StoryBundle named_{namedChoice};
};

TEST_F(NamedChoiceTest, ChoicesAndTheJournalSayTheTravellersName) {
  LivingBiblePage& page = open();
  testing::press(window_.window(), "living-bible-begin");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-name"); }, "the name dialog opens"));
  testing::typeInto(field("living-bible-name"), "Ada\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.playing(); }, "the journey begins"));
  EXPECT_EQ(buttonText("living-bible-choice-onward"), "Walk on with Ada");
  testing::saveScreenshot(window_.window(), "living-bible-scene-night-360x720");
  testing::press(window_.window(), "living-bible-choice-onward");
  ASSERT_TRUE(testing::pumpUntil([&] { return sceneTitle() == "The first light"; }, "the next scene shows"));
  testing::press(window_.window(), "living-bible-return");
  ASSERT_TRUE(testing::pumpUntil([&] { return sceneTitle() == "Genesis 1"; }, "the return is played"));

  testing::press(window_.window(), "living-bible-journal");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-journal-title"); }, "the journal opens"));
  EXPECT_EQ(window_.text("living-bible-journal-title"), "Ada\u2019s journey");
  // The return counts as a choice too: "onward" and the travel to Genesis 1 make two.
  EXPECT_EQ(window_.text("living-bible-journal-counts"), "2 choices \u00B7 2 encounters visited");
  EXPECT_EQ(window_.text("living-bible-journal-now"), "Now: Genesis 1");
  // Newest first.
  auto& steps = testing::find<ui::ListView>(window_.window(), "living-bible-journal-steps");
  // An ASSERT, since the row lookups below depend on both rows being there.
  ASSERT_EQ(steps.model().count(), 2);
  // Rows are keyed by their place in the history, counted from 0, so the latest of two steps is
  // number 1 and comes first.
  EXPECT_EQ(steps.model().keyAt(0), "living-bible-journal-1");
  // Searches within the row and not the whole window, by the row's key plus "-label".
  auto label = [&](const std::string& row) {
    return testing::find<Gtk::Label>(testing::findRow(window_.window(), row), row + "-label").get_text();
  };
  EXPECT_EQ(label("living-bible-journal-1"), "Travelled to Genesis 1");
  // The journal fills in the name as the button did, instead of showing the placeholder.
  EXPECT_EQ(label("living-bible-journal-0"), "Walk on with Ada");
  testing::saveScreenshot(window_.window(), "living-bible-journal-night-360x720");

  // A choice's row opens the passage of the scene it was taken in.
  testing::tap(testing::findRow(window_.window(), "living-bible-journal-0"));
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-title"); }, "the reader opens"));
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.text("reader-title") == "Genesis 1"; }, "the passage shows"));
  // The title would read "Genesis 1" for more than one scene, so the test goes to the reader's own
  // record for the verse. The start scene's passage is Genesis 1:1–3, hence 1, 1, 1 for its first
  // verse.
  auto route = std::dynamic_pointer_cast<ui::PageRoute>(window_.navigator().currentRoute());
  ASSERT_TRUE(route);
  EXPECT_EQ(dynamic_cast<LivingBibleReaderPage&>(*route->page()).record()->position(), ElvarReference(1, 1, 1));
}

TEST_F(StoryPageTest, AStoryThatCannotBeBuiltShowsTheLoadErrorAndRetryLoadsAgain) {
  // Held by pointer so that it can be dropped halfway through the test. The start id names no
  // scene, so the story parses as JSON but cannot be built.
  auto broken = std::make_unique<StoryBundle>([](platform::Json story) {
    story["startSceneId"] = "nowhere";
    return story.dump();
  });
  // Opened by hand, as open() waits for a begin button that must not show here.
  window_.open(std::make_unique<LivingBiblePage>(home_.store()), "living-bible");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-load-error-message"); }, "the load fails",
                                 std::chrono::seconds(60)));
  EXPECT_EQ(window_.text("living-bible-load-error-message"), "The Bible journey could not be loaded. Please try again.");
  EXPECT_EQ(buttonText("living-bible-load-retry"), "Retry");
  // The Bible itself was read: it can be read without the story.
  EXPECT_TRUE(window_.shows("living-bible-read"));
  EXPECT_FALSE(window_.shows("living-bible-begin"));
  broken.reset();
  // Dropping the broken bundle also gave up the fixture's root, so it is set again before the
  // retry reads the assets.
  platform::AssetBundle::setRootForTesting(test::packagedBundle());
  testing::press(window_.window(), "living-bible-load-retry");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-begin"); }, "the story loads",
                                 std::chrono::seconds(60)));
}

TEST_F(StoryPageTest, EachStepThatCannotBeSavedSaysSoAndKeepsTheJourney) {
  LivingBiblePage& page = open();
  // From here the switch alternates, so that the name, the return and the atlas travel each meet a
  // failing write with a journey state of their own.
  home_.flush().set(FlushSwitch::Mode::fail);
  testing::press(window_.window(), "living-bible-begin");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-name"); }, "the name dialog opens"));
  testing::typeInto(field("living-bible-name"), "Ada\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-message"); }, "the failure shows"));
  EXPECT_TRUE(testing::showsText(window_.window(), "Your journey could not be saved. Please try again."));
  // The journey that could not be saved must not stay in memory either, or the page would offer
  // one that has no file.
  EXPECT_FALSE(page.journey());
  EXPECT_FALSE(page.playing());
  // All three failures show under the same message key. A bar left open would satisfy the next
  // wait before the next failure had happened.
  window_.window().host().hideCurrentSnackBar();

  home_.flush().set(FlushSwitch::Mode::succeed);
  testing::press(window_.window(), "living-bible-begin");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-name"); }, "the name dialog opens again"));
  testing::typeInto(field("living-bible-name"), "Ada\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.playing(); }, "the journey begins"));
  testing::press(window_.window(), "living-bible-choice-onward");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-return"); }, "a hand-written scene shows"));
  const std::string scene = sceneTitle();
  home_.flush().set(FlushSwitch::Mode::fail);
  testing::press(window_.window(), "living-bible-return");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-message"); }, "the failure shows"));
  EXPECT_TRUE(testing::showsText(window_.window(), "Your return could not be saved. Please try again."));
  EXPECT_EQ(sceneTitle(), scene);
  window_.window().host().hideCurrentSnackBar();

  testing::press(window_.window(), "living-bible-atlas");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("campaign-search"); }, "the atlas opens"));
  // The newline travels straight to the match, without a press of the travel button.
  testing::typeInto(field("campaign-search"), "Ruth 2\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("living-bible-message"); }, "the failure shows"));
  EXPECT_TRUE(testing::showsText(window_.window(),
                                 "Your travel could not be saved. Your previous encounter is intact. Please try again."));
  EXPECT_EQ(sceneTitle(), scene);
  // The "onward" choice was the last step saved; neither the failed return nor the failed travel
  // reached the file.
  EXPECT_EQ(storedScene(), "creation");
}

TEST_F(StoryPageTest, TheEndingSaysHowMuchOfTheRoadWasWalked) {
  BibleJourney journey = startedJourney();
  // Travels straight to the last chapter, book 66 chapter 22, so the ending is one choice away and
  // no other chapter has been explored.
  journey = platform::runUntilComplete(home_.store()->travel(std::move(journey), *test::packagedStory(), "b66_c022"));
  chosen(std::move(journey), "b66_c022-continue");
  LivingBiblePage& page = open();
  play(page);
  EXPECT_EQ(window_.text("living-bible-ending"),
            "You have reached the Bible\u2019s final page. The atlas holds the other roads you can still explore.");
  // Just that last chapter counts; the start scene and the ending add nothing.
  EXPECT_EQ(window_.text("living-bible-explored"), "1 / 1,197 chapter encounters explored");
  EXPECT_FALSE(window_.shows("living-bible-return"));
  EXPECT_TRUE(window_.shows("living-bible-choice-ending-beginning"));
}

// The screenshots docs/ keeps, and the readable-text check in every presentation.
TEST_F(StoryPageTest, TheMenuAndASceneReadInEveryPresentation) {
  chosen(startedJourney(), "welcome-complete-road");
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    // Names the presentation in each failure message, since all of them run through the same
    // lines.
    SCOPED_TRACE(look.name);
    // Each presentation gets a window and navigator of its own in place of the fixture's.
    // Everything is local to the loop body, so it is gone before the next look is applied.
    testing::TestWindow window;
    Gtk::Box root;
    testing::Presented presented(root, look);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<LivingBiblePage>(home_.store()),
                                                         ui::RouteSettings{"living-bible"}));
    // Searches this window directly, because the fixture's helpers look in window_, where no page
    // was opened.
    ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "living-bible-continue"); },
                                   "the menu shows", std::chrono::seconds(60)));
    testing::pumpFrame(window.window());
    testing::saveScreenshot(window.window(), look.screenshotName("living-bible-menu-360x720"));
    testing::press(window.window(), "living-bible-continue");
    testing::pumpFrame(window.window());
    testing::saveScreenshot(window.window(), look.screenshotName("living-bible-scene-360x720"));
    while (navigator.canPop()) navigator.pop();
    // Runs what the pops left pending while the navigator and window still exist; both are
    // destroyed at the end of this block.
    testing::pump();
  }
}

TEST_F(StoryPageTest, TheTabletFormSitsOnADashboardSurface) {
  chosen(startedJourney(), "welcome-complete-road");
  // Wide enough for the tablet form, which the fixture's 360 pixel window would not show.
  testing::TestWindow window(1440, 900);
  Gtk::Box root;
  // One presentation is enough here, as the test is about the layout and not the look.
  testing::Presented presented(root, testing::allPresentations().front());
  ui::Navigator navigator;
  root.pack_start(navigator);
  window.show(root);
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<LivingBiblePage>(home_.store()),
                                                       ui::RouteSettings{"living-bible"}));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "living-bible-continue"); },
                                 "the menu shows", std::chrono::seconds(60)));
  // Waited for separately: the continue button exists in the narrow form too, so finding it does
  // not prove which form is shown.
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "living-bible-tablet-surface"); },
                                 "the tablet form shows"));
  testing::press(window.window(), "living-bible-continue");
  testing::pumpFrame(window.window());
  testing::saveScreenshot(window.window(), "living-bible-scene-1440x900");
  while (navigator.canPop()) navigator.pop();
  testing::pump();
}

}  // namespace
}  // namespace diro::bible
