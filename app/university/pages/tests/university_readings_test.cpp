// The reading tab as a learner meets it: text readings paged, bookmarked and confirmed, and
// audio lessons over the player with a fake ffplay.

#include "university_page_fixture.h"

#include "fake_audio_tools.h"

#include <diro/testing/window_input.h>
#include <diro/university/zuvo_reading_pages.h>

#include <gtkmm/scale.h>

#include <signal.h>

namespace diro::university::test {
namespace {

using namespace std::chrono_literals;

// The source given to the default audio lesson, and the location the fake tools must have recorded
// once that lesson is opened.
constexpr const char* kLessonUrl = "https://lessons.example.test/pay-slip.mp3";

// The required flag decides how the reader numbers a text: a required one counts towards "1 of 1
// readings", one that is not required is shown at place 0 of the same total.
Json textReading(const std::string& id, const std::string& kind, bool required) {
  Json made = reading(id, kind);
  made["required"] = required;
  return made;
}

// With no source the sourceUrl key is left out altogether, which is how a test makes a lesson that
// cannot be opened.
Json audioReading(const std::string& id, std::optional<std::string> source) {
  Json made = reading(id, "audio");
  made["title"] = "Reading a Pay Slip";
  if (source) made["sourceUrl"] = *source;
  return made;
}

// Runs the page with a ZuvoAudioPlayer over fake tools, and records what the page does beyond its
// own widgets: the players it asks for, the confirmations it sends and the seconds it stores for
// lesson-1.
class UniversityReadingsTest : public LiteUniversityTest {
 protected:
  UniversityReadingsTest() {
    // The page owns the player; player_ only borrows it, so it is good for as long as that page
    // lives and points to the newest player when several pages are made. playersMade_ shows
    // whether a page asks for a second one.
    audioPlayerFactory_ = [this] {
      auto player = std::make_unique<ZuvoAudioPlayer>(tools_.options(nullptr));
      player_ = player.get();
      ++playersMade_;
      return player;
    };
    // The id goes into completed_ before progressReply() is called, so that the reply can report
    // the reading as completed. A reply scripted with scriptNext takes the place of this handler
    // for one call, and that call is then missing from confirmed_.
    account_.backend.function("confirmZuvoUniversityReading", [this](const FakeCallableRequest& call) {
      confirmed_.push_back(call.data);
      completed_.insert(call.data.value("readingId", ""));
      return FakeFirebaseBackend::result(progressReply());
    });
    // Keeps the stored seconds in the order they were written. A change that leaves the key
    // without a number is kept as -1, so it cannot be mistaken for a saved place of 0.
    saves_ = preferences_.changes().subscribe([this](const std::string& key) {
      if (key == zuvoAudioSecondsKey("lesson-1")) savedSeconds_.push_back(preferences_.getInt(key).value_or(-1));
    });
    // Ten minutes, which the tests count on: the duration reads "10:00", the end is saved as 600,
    // and three quarters along the slider is 450 seconds.
    tools_.duration = 600000ms;
  }
  ~UniversityReadingsTest() override {
    // The page and its player go before the fake tools they run.
    if (route_) navigator_.removeRoute(route_);
    // Dropping this reference lets the page be destroyed, and its player with it. That has to
    // happen here in the body, because tools_ is destroyed as soon as the body is done.
    route_.reset();
    // Signal 0 sends nothing and only asks whether the process exists, so a result other than 0
    // means it has gone. Waiting for this keeps a fake player from outliving its test.
    for (pid_t pid : tools_.started) {
      EXPECT_TRUE(testing::pumpUntil([&] { return ::kill(pid, 0) != 0; }, "the fake player ended"));
    }
    testing::pump();
  }

  // A degree with a course of two texts (the first required, the second not) and an audio course.
  DiroLiteUniversity& openDegreeWith(Json lesson = audioReading("lesson-1", kLessonUrl)) {
    // The order of the courses matters: the text course is first and the audio course last, and
    // the screenshot test takes the last one as its lesson. The texts themselves are not in the
    // catalog; seedText() stores them separately.
    seedCatalog(Json::array({degree(
        "zuvo-financial", "Financial Foundations",
        Json::array({course("texts1", Json::array({textReading("r-long", "core", true), textReading("r-short", "supplemental", false)}),
                            false),
                     course("audio1", Json::array({std::move(lesson)}), false)}))}));
    // The catalog and the active degree must both be seeded before the page is opened, since it
    // reads them while it loads. The degree is then waited for by itself, because the helpers that
    // follow tap rows that belong to it.
    seedActive("zuvo-financial");
    DiroLiteUniversity& page = openSettled();
    EXPECT_TRUE(testing::pumpUntil([&] { return page.currentDegree().has_value(); }, "the degree"));
    testing::pumpFrame(page);
    return page;
  }
  // The text lies in a document of its own under the reading's id. Without this call the catalog
  // still lists the reading, but opening it fails, which the retry test uses.
  void seedText(const std::string& id, const std::string& text) { db().seed("zuvo_university_readings/" + id, {{"text", text}}); }
  // Taps the course's row in the browser and waits for its first reading.
  void openCourseRow(DiroLiteUniversity& page, const std::string& courseId) {
    // The row must be on screen, so a test that has a course open closes it before it calls this
    // for another one.
    tapRow("university-course-" + courseId);
    settle(page);
  }
  void settle(DiroLiteUniversity& page) {
    // This waits on busy() alone, so it belongs straight after the tap or press that starts the
    // work. A failed ASSERT here leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the reading opened"));
    testing::pump();
    testing::pumpFrame(page);
  }
  std::string shownText() { return testing::find<Gtk::Label>(window_, "university-reader-text").get_text(); }
  std::string label(const char* key) { return testing::find<Gtk::Label>(window_, key).get_text(); }
  // The message over the reader, "" while none shows.
  std::string message() {
    // The label may be missing from the window or be there without being mapped, and both count as
    // no message. That is why this uses maybeFind instead of the find of the other helpers.
    auto* shown = dynamic_cast<Gtk::Label*>(testing::maybeFind(window_, "university-reading-message"));
    return shown && shown->get_mapped() ? std::string(shown->get_text()) : "";
  }
  Gtk::Button& button(const char* key) { return testing::find<Gtk::Button>(window_, key); }
  void pressAndPump(const char* key) {
    testing::press(window_, key);
    testing::pump();
  }
  // Five pages, at the form feeds.
  static std::string fivePages() { return "Page one text\fPage two text\fPage three text\fPage four text\fPage five text"; }

  test::FakeAudioTools tools_;
  // Null until the page first asks the factory for a player, so the audio test checks it before
  // using it.
  ZuvoAudioPlayer* player_ = nullptr;
  int playersMade_ = 0;
  // The data of the calls that reached the handler, in order. A scripted error does not add to it.
  std::vector<Json> confirmed_;
  platform::Subscription saves_;
  std::vector<std::int64_t> savedSeconds_;
};

// Stored pages count from 0. The saved 12 is past the five pages and is brought back to index 4,
// "Page five text". Of the bookmarks, "x" is no number, "9" is outside 0 to 4 and the second "1"
// is a duplicate, which leaves just 1.
TEST_F(UniversityReadingsTest, ATextOpensOnItsSavedPageWithItsValidBookmarksAndTurnsPages) {
  seedText("r-long", fivePages());
  preferences_.setInt(zuvoReaderPageKey("r-long"), 12);
  preferences_.setStringList(zuvoBookmarksKey("r-long"), {"x", "9", "1", "1"});
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "texts1");
  EXPECT_EQ(shownText(), "Page five text") << "a saved page past the end opens the last";
  EXPECT_EQ(label("university-reader-place"), "1 of 1 readings in this course \u00b7 Page 5 of 5");
  EXPECT_EQ(page.bookmarks(), std::vector<int>{1});
  EXPECT_TRUE(button("university-reader-confirm").get_sensitive());
  EXPECT_FALSE(button("university-reader-next").get_sensitive());
  // The corrected page is used for the view but not written back, so the stored 12 stays until the
  // learner turns a page.
  EXPECT_EQ(preferences_.getInt(zuvoReaderPageKey("r-long")), 12) << "opening writes no place";

  pressAndPump("university-reader-previous");
  EXPECT_EQ(shownText(), "Page four text");
  // Page four has index 3. Turning a page is what stores the place, and here it also replaces the
  // 12 that was out of range.
  EXPECT_EQ(preferences_.getInt(zuvoReaderPageKey("r-long")), 3);
  EXPECT_FALSE(button("university-reader-confirm").get_sensitive()) << "confirming waits for the last page";
  EXPECT_TRUE(button("university-reader-next").get_sensitive());

  // A reading that is not required is in place 0; a one-page reading has no page buttons.
  seedText("r-short", "");
  testing::press(window_, "university-book-tab");
  testing::pump();
  tapRow("university-reading-r-short");
  settle(page);
  // An empty text still makes one page, with a sentence in place of the text. That page is also
  // the last one, so the reading can be confirmed at once.
  EXPECT_EQ(shownText(), "Material is empty.");
  // The total counts required readings only: the course has two texts, yet it says "of 1".
  EXPECT_EQ(label("university-reader-place"), "0 of 1 readings in this course \u00b7 Page 1 of 1");
  EXPECT_FALSE(testing::maybeFind(window_, "university-reader-previous"));
  EXPECT_FALSE(testing::maybeFind(window_, "university-reader-next"));
  EXPECT_TRUE(button("university-reader-confirm").get_sensitive());
}

// From 20, two presses give 18 and 16, the lower bound. From there seven steps of two lead to 30,
// the upper bound, and at each bound the button that would go further is insensitive.
TEST_F(UniversityReadingsTest, TheTextSizeStepsByTwoBetween16And30ForEveryReading) {
  seedText("r-long", fivePages());
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "texts1");
  EXPECT_EQ(page.fontSize(), 20);
  pressAndPump("university-reader-smaller");
  pressAndPump("university-reader-smaller");
  EXPECT_EQ(page.fontSize(), 16);
  EXPECT_FALSE(button("university-reader-smaller").get_sensitive());
  for (int step = 0; step < 7; ++step) {
    // The check keeps the loop from pressing a button that is already insensitive, so a bound
    // reached too early shows up as a wrong size below and not as a failed press.
    if (button("university-reader-larger").get_sensitive()) pressAndPump("university-reader-larger");
  }
  EXPECT_EQ(page.fontSize(), 30);
  EXPECT_FALSE(button("university-reader-larger").get_sensitive());
  EXPECT_TRUE(button("university-reader-smaller").get_sensitive());
}

// The reader opens on page 0 with 4 as its one valid bookmark, "junk" having been dropped.
// Toggling page 0 therefore has to give {0, 4}, in page order and not in the order of saving.
TEST_F(UniversityReadingsTest, BookmarksAreToggledListedRemovedAndFollowed) {
  seedText("r-long", fivePages());
  preferences_.setStringList(zuvoBookmarksKey("r-long"), {"junk", "4"});
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "texts1");
  EXPECT_EQ(button("university-reader-bookmark").get_tooltip_text(), "Save bookmark");
  pressAndPump("university-reader-bookmark");
  EXPECT_EQ(page.bookmarks(), (std::vector<int>{0, 4}));
  EXPECT_EQ(button("university-reader-bookmark").get_tooltip_text(), "Remove bookmark");
  pressAndPump("university-reader-bookmark");
  pressAndPump("university-reader-bookmark");
  // The first press added page 0, the second removed it and the third added it again. The stored
  // list is rewritten from the valid bookmarks, so "junk" has gone from the preferences as well.
  EXPECT_EQ(preferences_.getStringList(zuvoBookmarksKey("r-long")), (std::vector<std::string>{"0", "4"}))
      << "toggled twice: as before, and only the valid ones stored";

  pressAndPump("university-reader-bookmarks");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-bookmark-4") != nullptr; }, "the list"));
  // Widget keys and stored bookmarks use the index from 0, while labels count from 1, so bookmark
  // 4 reads "Page 5".
  EXPECT_EQ(testing::find<Gtk::Button>(window_, "university-bookmark-4").get_label(), "Page 5");
  pressAndPump("university-bookmark-remove-0");
  // The dialog stays open and loses the row, so the next press can still use the other bookmark in
  // the same list.
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-bookmark-0") == nullptr; }, "refreshed"));
  EXPECT_EQ(page.bookmarks(), std::vector<int>{4});
  // Following a bookmark closes the dialog, shows the page and stores it as the place, just as
  // turning to that page would.
  pressAndPump("university-bookmark-4");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-bookmarks-dialog") == nullptr; }, "closed"));
  testing::pump();
  EXPECT_EQ(shownText(), "Page five text");
  EXPECT_EQ(preferences_.getInt(zuvoReaderPageKey("r-long")), 4);

  // With none left, the dialog says how to make one.
  pressAndPump("university-reader-bookmark");
  // The page shown is index 4, which was the one bookmark left, so the press before this removed
  // it and the list now opens empty.
  pressAndPump("university-reader-bookmarks");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-no-bookmarks") != nullptr; }, "empty"));
  EXPECT_EQ(label("university-no-bookmarks"), "No bookmarks yet. Use Save bookmark on a page.");
  pressAndPump("university-bookmarks-close");
}

TEST_F(UniversityReadingsTest, GoToPageTakesANumberWithinThePages) {
  seedText("r-long", fivePages());
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "texts1");
  pressAndPump("university-reader-go-to-page");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-page-field") != nullptr; }, "the dialog"));
  auto& entry = testing::find<Gtk::Entry>(window_, "university-page-field-input");
  EXPECT_EQ(std::string(entry.get_text()), "1");
  EXPECT_TRUE(testing::showsText(window_, "Page (1\u20135)"));
  // One entry is a number past the end and the other is no number at all. Both get the same
  // message, and the dialog stays open so that the learner can correct the entry.
  for (const char* typed : {"9", "two"}) {
    SCOPED_TRACE(typed);
    // Selecting the whole entry makes the typing replace what is there; otherwise "9" would be
    // added to the "1" the dialog starts with.
    entry.select_region(0, -1);
    testing::typeInto(entry, typed);
    pressAndPump("university-page-go");
    EXPECT_TRUE(testing::showsText(window_, "Enter a page from 1 to 5."));
    EXPECT_TRUE(testing::maybeFind(window_, "university-page-dialog"));
  }
  entry.select_region(0, -1);
  // Spaces around the number are accepted. The typed 3 is a page counted from 1, so it is stored
  // as index 2.
  testing::typeInto(entry, " 3 ");
  pressAndPump("university-page-go");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-page-dialog") == nullptr; }, "closed"));
  testing::pump();
  EXPECT_EQ(shownText(), "Page three text");
  EXPECT_EQ(preferences_.getInt(zuvoReaderPageKey("r-long")), 2);

  pressAndPump("university-reader-go-to-page");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-page-cancel") != nullptr; }, "again"));
  pressAndPump("university-page-cancel");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-page-dialog") == nullptr; }, "cancelled"));
  // Cancelling leaves the page at index 2, where the accepted entry had put it.
  EXPECT_EQ(page.readingPage(), 2);
}

TEST_F(UniversityReadingsTest, ConfirmingAReadingForgetsItsPlaceAndKeepsItsBookmarks) {
  seedText("r-long", fivePages());
  preferences_.setInt(zuvoReaderPageKey("r-long"), 4);
  preferences_.setStringList(zuvoBookmarksKey("r-long"), {"2"});
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "texts1");

  // The error answers the next call only, so the first press fails and the second reaches the
  // handler. The place is saved on the last page beforehand, as confirming is not possible earlier
  // in the text.
  account_.backend.scriptNext("confirmZuvoUniversityReading", FakeFirebaseBackend::callableError("INTERNAL", "no", 500));
  pressAndPump("university-reader-confirm");
  settle(page);
  EXPECT_EQ(message(), "Reading confirmation was not saved. Please try again.");
  // The place may be forgotten only after the backend has accepted the confirmation. Removing it
  // sooner would lose the learner's page whenever the call fails.
  EXPECT_EQ(preferences_.getInt(zuvoReaderPageKey("r-long")), 4) << "nothing is removed";

  pressAndPump("university-reader-confirm");
  settle(page);
  // Two presses but one recorded call: the failed one was answered by the scripted error.
  ASSERT_EQ(confirmed_.size(), 1u);
  EXPECT_EQ(confirmed_[0], (Json{{"catalogVersion", 7}, {"readingId", "r-long"}}));
  EXPECT_EQ(message(), "Reading complete. You can keep browsing.");
  EXPECT_TRUE(page.progress().completedReadingIds.count("r-long"));
  EXPECT_FALSE(preferences_.contains(zuvoReaderPageKey("r-long")));
  EXPECT_EQ(preferences_.getStringList(zuvoBookmarksKey("r-long")), std::vector<std::string>{"2"});

  // Reopened, it starts on its first page with its bookmarks.
  testing::press(window_, "university-book-tab");
  testing::pump();
  tapRow("university-reading-r-long");
  settle(page);
  // With its stored place gone, the reading opens at page 0 although it was left on the last page,
  // while bookmark 2 is still there.
  EXPECT_EQ(shownText(), "Page one text");
  EXPECT_EQ(page.bookmarks(), std::vector<int>{2});
}

// Two reads overlap here and finish in the opposite order to the taps. The page must keep the
// reading chosen last, whichever text arrives last.
TEST_F(UniversityReadingsTest, AReadingThatArrivesAfterAnotherWasChosenIsDropped) {
  seedText("r-long", fivePages());
  seedText("r-short", "The short one.");
  DiroLiteUniversity& page = openDegreeWith();
  account_.backend.holdNext(FakeFirestore::kGet);
  tapRow("university-course-texts1");
  // The first read has to be held before the second reading is tapped; otherwise the hold could
  // catch the read of the short text instead.
  ASSERT_TRUE(testing::pumpUntil([&] { return account_.backend.heldCount(FakeFirestore::kGet) == 1; }, "the held read"));
  testing::press(window_, "university-book-tab");
  testing::pump();
  tapRow("university-reading-r-short");
  settle(page);
  EXPECT_EQ(shownText(), "The short one.");
  account_.backend.release(FakeFirestore::kGet);
  // Nothing can be waited for when the right outcome is that nothing changes. The condition is
  // never met, so the loop runs for the full 300 ms and the late text has time to arrive.
  platform::pumpMainLoopUntil([] { return false; }, 300ms);
  testing::pump();
  EXPECT_EQ(shownText(), "The short one.");
  // The long text has five pages and the short one has one, so this also catches a late text that
  // replaced the pages without being shown yet.
  EXPECT_EQ(page.readingPages().size(), 1u);
}

// No text is seeded for r-long at first, so opening it fails. Once the text is there, Retry loads
// the same reading without going back to the list.
TEST_F(UniversityReadingsTest, AReadingThatCannotBeOpenedOffersRetry) {
  DiroLiteUniversity& page = openDegreeWith(audioReading("lesson-1", std::nullopt));
  openCourseRow(page, "texts1");
  EXPECT_EQ(message(), "This reading could not be opened. Tap Retry.");
  seedText("r-long", "Now it is there.");
  pressAndPump("university-retry");
  settle(page);
  EXPECT_EQ(shownText(), "Now it is there.");

  // An audio reading without a source.
  testing::press(window_, "university-close-course");
  testing::pump();
  openCourseRow(page, "audio1");
  EXPECT_EQ(message(), "This audio could not be opened. Tap Retry.");
  // The missing source is noticed before the tools are asked for a duration, so no probe is made.
  EXPECT_TRUE(tools_.probed.empty());
}

// The saved place is in whole seconds and the player works in milliseconds: 125 becomes 125000 ms
// and is shown as "2:05". The lesson is probed and moved there, but no process is launched until
// Listen is pressed.
TEST_F(UniversityReadingsTest, AnAudioLessonOpensAtItsSavedPlace) {
  preferences_.setInt(zuvoAudioSecondsKey("lesson-1"), 125);
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "audio1");
  ASSERT_TRUE(player_);
  EXPECT_EQ(tools_.probed, (std::vector<ZuvoAudioSource>{{.isFile = false, .location = kLessonUrl}}));
  EXPECT_EQ(label("university-audio-position"), "2:05");
  EXPECT_EQ(label("university-audio-duration"), "10:00");
  EXPECT_EQ(player_->position(), 125000ms) << "the player was moved there";
  EXPECT_EQ(label("university-audio-title"), "Reading a Pay Slip");
  EXPECT_EQ(button("university-audio-play").get_label(), "Listen");
  EXPECT_FALSE(button("university-audio-complete").get_sensitive());
  EXPECT_EQ(button("university-audio-complete").get_label(), "Listen to the end to mark it complete");
  EXPECT_TRUE(tools_.launches.empty()) << "nothing plays before Listen";

  // A saved 0 does not seek.
  testing::press(window_, "university-close-course");
  testing::pump();
  EXPECT_EQ(preferences_.getInt(zuvoAudioSecondsKey("lesson-1")), 125) << "closing keeps the place";
  preferences_.setInt(zuvoAudioSecondsKey("lesson-1"), 0);
  std::vector<std::int64_t> moves;
  // The subscription starts after the course is closed and before it is opened again, so a seek
  // made while opening would show up in moves. It can be made on player_ because the page keeps
  // its player when a course is closed.
  platform::Subscription seen = player_->positionStream().subscribe([&](std::chrono::milliseconds at) { moves.push_back(at.count()); });
  openCourseRow(page, "audio1");
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(label("university-audio-position"), "0:00");
  EXPECT_EQ(playersMade_, 1) << "one player for the page";
}

// Seeking stands in for listening, as it sends positions through the same stream. 4 s saves
// nothing, 5 s saves 5, 5.4 s is still second 5 and is not saved twice, and 10 s saves 10.
TEST_F(UniversityReadingsTest, ThePlaceIsSavedEveryFiveSecondsOfListening) {
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "audio1");
  // Anything stored while the lesson was opening is left out of the count.
  savedSeconds_.clear();
  // Each seek is completed before the next begins, so the page gets the four places one at a time
  // and in order.
  for (auto at : {4000ms, 5000ms, 5400ms, 10000ms}) platform::runUntilComplete(player_->seek(at));
  testing::pump();
  EXPECT_EQ(savedSeconds_, (std::vector<std::int64_t>{5, 10}));
  EXPECT_EQ(label("university-audio-position"), "0:10");
  (void)page;
}

TEST_F(UniversityReadingsTest, ListeningPausingAndListeningToTheEnd) {
  preferences_.setInt(zuvoAudioSecondsKey("lesson-1"), 125);
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "audio1");
  pressAndPump("university-audio-play");
  ASSERT_TRUE(testing::pumpUntil([&] { return player_->playing(); }, "playing"));
  testing::pump();
  ASSERT_EQ(tools_.launches.size(), 1u);
  // The player is started at the saved place, given in seconds with three decimals.
  EXPECT_EQ(tools_.startOf(0), "125.000");
  EXPECT_EQ(button("university-audio-play").get_label(), "Pause");
  // The clock in the fake output counts from where this run started, not from the start of the
  // lesson: 125 s plus 2.40 s is 127.4 s, shown as "2:07".
  tools_.say("   0.00 M-A: 0\\r   2.40 M-A: 0\\r");
  ASSERT_TRUE(testing::pumpUntil([&] { return label("university-audio-position") == "2:07"; }, "the place moves"));

  savedSeconds_.clear();
  pressAndPump("university-audio-play");
  ASSERT_TRUE(testing::pumpUntil([&] { return !player_->playing(); }, "paused"));
  ASSERT_TRUE(testing::pumpUntil([&] { return !savedSeconds_.empty(); }, "saved on pause"));
  // The stored place is cut to whole seconds, so 127.4 becomes 127.
  EXPECT_EQ(savedSeconds_.back(), 127);
  testing::pump();
  EXPECT_EQ(button("university-audio-play").get_label(), "Listen");

  // Played to the end, the lesson can be completed.
  pressAndPump("university-audio-play");
  ASSERT_TRUE(testing::pumpUntil([&] { return tools_.launches.size() == 2 && player_->playing(); }, "playing again"));
  // Going on after a pause uses the player's own position with its milliseconds, not the stored
  // 127.
  EXPECT_EQ(tools_.startOf(1), "127.400");
  tools_.say("   0.00 M-A: 0\\r   0.50 M-A: 0\\r");
  // An exit with 0 is what counts as the end of the lesson. The last clock gave only 127.9 s, yet
  // the place goes to the full 10:00 and 600 is saved, because the end comes from the exit and not
  // from the clock.
  tools_.say("exit 0");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.audioCompleted(); }, "completed"));
  testing::pump();
  EXPECT_EQ(label("university-audio-position"), "10:00");
  EXPECT_EQ(savedSeconds_.back(), 600);
  EXPECT_TRUE(button("university-audio-complete").get_sensitive());
  EXPECT_EQ(button("university-audio-complete").get_label(), "Complete this audio");
  pressAndPump("university-audio-complete");
  settle(page);
  ASSERT_EQ(confirmed_.size(), 1u);
  EXPECT_EQ(confirmed_[0]["readingId"], "lesson-1");
  // As with a text, confirming removes the saved place. The 600 saved at the end would otherwise
  // open the lesson at its end the next time.
  EXPECT_FALSE(preferences_.contains(zuvoAudioSecondsKey("lesson-1")));
  EXPECT_EQ(message(), "Reading complete. You can keep browsing.");

  // Opened again from its details, it starts at zero and must be listened to the end again.
  testing::press(window_, "university-book-tab");
  testing::pump();
  tapRow("university-reading-lesson-1");
  settle(page);
  // Having listened to the end belongs to the lesson as it was opened and is not remembered, even
  // though the reading itself is already confirmed.
  EXPECT_FALSE(page.audioCompleted());
  EXPECT_EQ(label("university-audio-position"), "0:00");
}

// Playing can fail in two ways that look the same to the learner: the process cannot be launched,
// or it starts and then exits with a code other than 0. Listen is the way to try again.
TEST_F(UniversityReadingsTest, APlayerThatFailsAsksToListenAgain) {
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "audio1");
  tools_.failLaunch = true;
  pressAndPump("university-audio-play");
  ASSERT_TRUE(testing::pumpUntil([&] { return message() == "Audio could not play. Tap Listen to retry."; }, "the failure"));
  tools_.failLaunch = false;
  pressAndPump("university-audio-play");
  ASSERT_TRUE(testing::pumpUntil([&] { return player_->playing(); }, "playing"));
  testing::pump();
  EXPECT_EQ(message(), "") << "Listen clears the message";
  // A code other than 0 must not be taken for the end of the lesson, which is reported by exit 0.
  tools_.say("exit 3");
  ASSERT_TRUE(testing::pumpUntil([&] { return message() == "Audio could not play. Tap Listen to retry."; }, "a failed run"));
  (void)page;
}

TEST_F(UniversityReadingsTest, DraggingTheSliderMovesThePlaceWhereTheDragEnds) {
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "audio1");
  auto& slider = testing::find<Gtk::Scale>(window_, "university-audio-slider");
  // Only the height of this point is used; where the drag starts and ends along the slider is
  // worked out below from its width.
  const testing::WindowPoint middle = testing::pointOnScreen(slider);
  const Gtk::Allocation area = slider.get_allocation();
  int originX = 0;
  int originY = 0;
  // The pointer is moved in coordinates of the window, so the slider's own left edge is first
  // translated to those of its toplevel.
  slider.translate_coordinates(*slider.get_toplevel(), 0, 0, originX, originY);
  GtkWidget* window = GTK_WIDGET(window_.window().gobj());
  savedSeconds_.clear();
  // The pointer moves in two steps with the button held, from a quarter to three quarters of the
  // width. The loop runs after each step so that the page sees a drag and not a single click.
  testing::input::movePointer(window, {originX + area.get_width() * 0.25, middle.y});
  testing::input::buttonDown(window);
  testing::pump();
  testing::input::movePointer(window, {originX + area.get_width() * 0.75, middle.y});
  testing::pump();
  EXPECT_TRUE(savedSeconds_.empty()) << "nothing is saved while the thumb moves";
  EXPECT_NE(label("university-audio-position"), "0:00") << "the place shown follows the thumb";
  testing::input::buttonUp(window);
  ASSERT_TRUE(testing::pumpUntil([&] { return !savedSeconds_.empty(); }, "saved where the drag ended"));
  // Three quarters of 600 s is 450 s. The margin of 40 s allows for the slider's track not filling
  // its whole width.
  EXPECT_NEAR(static_cast<double>(savedSeconds_.back()), 450, 40);
  EXPECT_NEAR(static_cast<double>(player_->position().count()), 450000, 40000);
  EXPECT_TRUE(tools_.launches.empty()) << "a paused lesson stays paused";
  (void)page;
}

TEST_F(UniversityReadingsTest, ClosingTheCourseKeepsThePlaceAndStopsThePlayer) {
  DiroLiteUniversity& page = openDegreeWith();
  openCourseRow(page, "audio1");
  pressAndPump("university-audio-play");
  ASSERT_TRUE(testing::pumpUntil([&] { return player_->playing(); }, "playing"));
  tools_.say("   0.00 M-A: 0\\r   7.30 M-A: 0\\r");
  ASSERT_TRUE(testing::pumpUntil([&] { return player_->position() == 7300ms; }, "the place"));
  // The pid is copied while the player runs, since closing the course stops the process that it
  // belongs to.
  const pid_t pid = tools_.process->pid();
  savedSeconds_.clear();
  testing::press(window_, "university-close-course");
  testing::pump();
  // No pause comes first: closing by itself saves the place, with 7.3 s cut to 7, and then stops
  // the process.
  EXPECT_EQ(savedSeconds_, std::vector<std::int64_t>{7});
  ASSERT_TRUE(testing::pumpUntil([&] { return ::kill(pid, 0) != 0; }, "the player stopped"));
  EXPECT_TRUE(testing::maybeFind(window_, "university-browser"));
  (void)page;
}

// docs/university-audio-lesson-360x720.png is the first of these screenshots.
TEST_F(UniversityReadingsTest, TheAudioLessonInEachPresentation) {
  // Set once for the whole loop, since the pages made below share these preferences and each
  // picture should show the lesson at the same place.
  preferences_.setInt(zuvoAudioSecondsKey("lesson-1"), 125);
  openDegreeWith();
  // The page is opened only for what is seeded along with it. It is removed before the loop, and
  // route_ is cleared so that the destructor does not remove it a second time.
  navigator_.removeRoute(route_);
  route_.reset();
  testing::pump();
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window(360, 720);
    Gtk::Box root;
    testing::Presented presented(root, look);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    auto made = std::make_unique<DiroLiteUniversity>(
        service(), nullptr, DiroLiteUniversityOptions{.preferences = &preferences_, .audioPlayerFactory = audioPlayerFactory_});
    // The reference is taken before the pointer is moved into the route. The page itself stays
    // where it is, so the reference holds until the route is removed.
    DiroLiteUniversity& page = *made;
    auto route = std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"university"});
    (void)navigator.push(route);
    ASSERT_TRUE(testing::pumpUntil([&] { return page.currentDegree().has_value() && !page.loading(); }, "the browser"));
    // The audio course is the last one in the seeded degree. It is opened by a direct call, so the
    // pictures do not depend on tapping a row.
    page.openCourse(page.currentDegree()->courses.back());
    ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window, "university-audio-slider") != nullptr; }, "the lesson"));
    testing::pumpFrame(page);
    testing::pumpFrame(page);
    testing::saveScreenshot(window.window(), look.screenshotName("university-audio-lesson-360x720"));
    // The page has to go before the navigator and the window of this turn, which are destroyed
    // when the turn ends.
    navigator.removeRoute(route);
    testing::pump();
  }
}

}  // namespace
}  // namespace diro::university::test
