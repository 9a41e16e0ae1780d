/*
 * Drives the church screen against a fake Firestore and a shell script that plays the part of
 * ffplay, so that both the widgets and the process behind them can be checked. The fixture seeds
 * the records and opens the screen with a library, a player resolver and a hand-driven frame
 * source, and its fields steer how the resolver answers. Player processes report through files in
 * a scratch directory: a line in "args" for a start, a line in "signals" for a SIGTERM. The tests
 * press a widget, pump the main loop until the widget or the file shows the result, and then
 * assert.
 */
#include <diro/church/pages/church_screen.h>

#include <diro/dashboard/dash_backdrop.h>
#include <diro/devices/diro_system_media_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/read_file.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/widget_tree.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace diro::church {
namespace {

using platform::Json;
using testing::FakeFirebaseBackend;

// Carries the same project id as the fixture's backend_; change both together.
constexpr const char* kRoot = "https://firestore.googleapis.com/v1/projects/demo-project/databases/(default)/documents";

// A stand-in for the media player: once it listens for SIGTERM it writes its arguments to
// "args", and each SIGTERM to "signals", beside itself. It exits at once with the code in
// "exit" when that file exists, else plays until it is stopped or "end" appears (then with the
// code in that file).
constexpr const char* kFakePlayer = R"sh(#!/bin/sh
dir=$(dirname "$0")
trap 'echo TERM >> "$dir/signals"; rm -f "$dir/running.$$"; exit 143' TERM
touch "$dir/running.$$"
echo "$*" >> "$dir/args"
if [ -f "$dir/exit" ]; then code=$(cat "$dir/exit"); rm -f "$dir/running.$$"; exit "$code"; fi
while :; do
  if [ -f "$dir/end" ]; then code=$(cat "$dir/end"); rm -f "$dir/end" "$dir/running.$$"; exit "$code"; fi
  sleep 0.05
done
)sh";

using diro::testing::readFile;

// Owns the backend, the scratch directory, the window and the screen for one test. The screen's
// callbacks capture this fixture and read its fields later, so the fields must outlive the screen
// and the player processes.
class ChurchScreenTest : public ::testing::Test {
 protected:
  ChurchScreenTest() {
    // The token provider given to the library in open() hands out this token, so requests come
    // from a user the backend has issued.
    token_ = backend_.issueTokens("alice").idToken;
    player_ = scratch_ / "ffplay";
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk and no longer open for writing before it is made executable and run.
    std::ofstream(player_) << kFakePlayer;
    ::chmod(player_.c_str(), 0755);
    // Empty arguments leave the field out of the document instead of storing an empty string:
    // typed("Prayers") has a title and nothing else, which is what makes the screen fall back to
    // its own description lines.
    auto typed = [](const std::string& title, const std::string& audio = "", const std::string& description = "") {
      Json fields = {{"title", {{"stringValue", title}}}};
      if (!audio.empty()) fields["audioUrl"] = {{"stringValue", audio}};
      if (!description.empty()) fields["description"] = {{"stringValue", description}};
      return fields;
    };
    db().seedTyped("churchSections/sacraments/items/prayers", typed("Prayers"));
    db().seedTyped("churchSections/sacraments/items/baptism", typed("Baptism", "", "Water and word"));
    db().seedTyped("churchSections/sermons/items/advent", typed("Advent"));
    db().seedTyped("churchSections/sermons/items/advent/subitems/a", typed("Sermon 1", "https://media.example.test/1.mp3"));
    db().seedTyped("churchSections/sermons/items/advent/subitems/b", typed("Sermon 2", "https://media.example.test/2.mp3"));
    // Plain http, unlike its two https neighbours: the tests expect this row to be insensitive and
    // described as having no audio.
    db().seedTyped("churchSections/sermons/items/advent/subitems/c", typed("Sermon 3", "http://media.example.test/3.mp3"));
    db().seedTyped("churchSections/stories/items/long", typed("Long stories"));
    // Thirty rows make the list long enough for the scroll test, which needs row s25 to lie more
    // than 300 pixels down.
    for (int i = 1; i <= 30; ++i) {
      db().seedTyped("churchSections/stories/items/long/subitems/s" + std::to_string(i),
                     typed("Story " + std::to_string(i), "https://media.example.test/s" + std::to_string(i) + ".mp3"));
    }
  }
  // The order matters. The screen goes first so that it ends its player; a resolver still waiting
  // on held_ is then completed so that its coroutine can finish; last comes the wait for the
  // scripts to exit, because they still use files in scratch_, which is destroyed after this body.
  ~ChurchScreenTest() override {
    screen_.reset();
    if (held_) held_->tryComplete(player_.string());
    testing::pumpUntil([this] { return runningPlayers() == 0; }, "every player ended");
    testing::pump();
  }

  // Builds the screen and returns once its first list has loaded or failed. A look is applied to
  // root_ before the screen exists, so the screen is built under that presentation from the start.
  void open(DiroChurchSection section = DiroChurchSection::sermons, testing::PresentationCase* look = nullptr) {
    if (look) presented_ = std::make_unique<testing::Presented>(root_, *look);
    DiroChurchLibrary library(
        kRoot, [this]() -> platform::Task<std::string> { co_return token_; }, backend_.httpClientFactory());
    DiroChurchScreen::Options options;
    options.initialSection = section;
    options.frames = &frames_;
    screen_ = std::make_unique<DiroChurchScreen>(
        library,
        [this]() -> platform::Task<std::string> {
          // Counted before the branches below, so a resolve that throws or waits counts as well. A
          // press the screen ignores leaves the number unchanged.
          ++resolves_;
          if (missing_) throw devices::DiroMediaToolMissing("ffplay");
          if (held_) {
            // The copy shares its completion with held_ but lives in the coroutine's frame, so a
            // test may call held_.emplace() for the next request without destroying what this one
            // waits on.
            platform::Completer<std::string> waiting = *held_;
            co_return co_await waiting;
          }
          co_return player_.string();
        },
        options);
    root_.pack_start(*screen_, Gtk::PACK_EXPAND_WIDGET);
    root_.show_all();
    // root_ stays in the window when reopen() replaces the screen, so the window is shown on the
    // first open alone.
    if (!root_.get_parent()) window_.show(root_);
    loaded();
  }
  // Waits for the loading emblem to be gone, which is also the case after a failed load. A test
  // that cares about the outcome has to look for the rows or the failure itself.
  void loaded() {
    // A press that reloads builds the view again at a later turn: until then the old view shows
    // no loading emblem, and the load has not begun.
    testing::pumpFrame(*screen_);
    testing::pumpUntil([this] { return !testing::maybeFind(*screen_, "church-loading"); }, "the list loaded");
    testing::pumpFrame(*screen_);
  }
  // Counts the "running.<pid>" files. The script makes one when it starts and removes it on its
  // exits, both on SIGTERM and with a code, so zero means that no started player is left.
  int runningPlayers() const {
    int running = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
      // rfind from position 0 is a prefix test: "running.4711" adds one, "signals" adds nothing.
      running += entry.path().filename().string().rfind("running.", 0) == 0;
    }
    return running;
  }
  // Gives an empty string while the panel is absent, so a wait for "Playing" can begin before the
  // panel has been built.
  std::string statusText() {
    Gtk::Widget* status = testing::maybeFind(*screen_, "church-now-playing-status");
    if (!status) return "";
    return static_cast<Gtk::Label*>(status)->get_text();
  }
  // Needs the sermons list on show, since it presses the Advent row there. Afterwards rows a, b
  // and c are shown.
  void openAdvent() {
    testing::press(*screen_, "church-record-advent");
    testing::pump();
    loaded();
  }
  // Plays the recording and waits until its player listens for SIGTERM.
  void playAndWait(const char* id) {
    // The number of starts so far, taken before the press. With the line of "a" already in the
    // file this is 1, and the wait for "b" ends when the count reaches 2.
    const std::size_t started = countOf(readFile(scratch_ / "args"), "\n");
    testing::press(*screen_, std::string("church-record-") + id);
    // When another recording was playing, its own "Playing" may satisfy this wait at once; the
    // count below is what proves a new start. It also matters for stopping: a SIGTERM before the
    // script has set its trap would leave no line in "signals".
    testing::pumpUntil([this] { return statusText() == "Playing"; }, "playing");
    testing::pumpUntil([&] { return countOf(readFile(scratch_ / "args"), "\n") > started; }, "the player runs");
  }
  // The search resumes one character after a match, so overlapping matches count too: "aa" is
  // found twice in "aaa". The needles used here, a line break and "TERM", cannot overlap
  // themselves.
  std::size_t countOf(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }
  testing::FakeFirestore& db() { return backend_.firestore(); }
  ui::ListView& list() { return testing::find<ui::ListView>(*screen_, "church-list"); }
  std::size_t terms() { return countOf(readFile(scratch_ / "signals"), "TERM"); }
  // The screen in another presentation: the one before it goes first.
  void reopen(DiroChurchSection section, testing::PresentationCase& look) {
    screen_.reset();
    presented_.reset();
    testing::pump();
    open(section, &look);
  }

  FakeFirebaseBackend backend_{{.functionsHost = "functions.example.test", .projectId = "demo-project"}};
  std::string token_;
  testing::TemporaryDirectory scratch_{"church-player"};
  std::filesystem::path player_;
  // Calls of the player resolver, whatever their outcome.
  int resolves_ = 0;
  // While true, the resolver throws DiroMediaToolMissing, as if there were no ffplay to run.
  bool missing_ = false;
  // Empty, the resolver answers at once. Filled, it waits until the test completes it, which holds
  // the screen in "Opening audio…".
  std::optional<platform::Completer<std::string>> held_;
  // Animation time for the screen: it moves when a test calls advance(), so positions part way
  // through a scroll can be checked without depending on the real clock.
  ui::ManualFrameSource frames_;
  testing::TestWindow window_;
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<testing::Presented> presented_;
  // Declared last and therefore destroyed before the fields its callbacks use, even without the
  // explicit reset in the destructor.
  std::unique_ptr<DiroChurchScreen> screen_;
};

TEST_F(ChurchScreenTest, ARecordingPlaysAndASecondOneEndsTheFirst) {
  open();
  openAdvent();
  EXPECT_EQ(testing::find<Gtk::Label>(*screen_, "church-title").get_text(), "Advent");
  playAndWait("a");
  // The whole file is compared, so this checks the options and the address and also that there was
  // exactly one start.
  EXPECT_EQ(readFile(scratch_ / "args"), "-nodisp -autoexit -loglevel error https://media.example.test/1.mp3\n");
  EXPECT_EQ(testing::find<Gtk::Label>(*screen_, "church-now-playing-title").get_text(), "Sermon 1");
  EXPECT_TRUE(testing::find<Gtk::Widget>(*screen_, "church-record-a").get_state_flags() & Gtk::STATE_FLAG_SELECTED);

  playAndWait("b");
  // The new player may write its arguments before the old one has handled its signal, so the count
  // is waited for, not asserted at once.
  testing::pumpUntil([this] { return countOf(readFile(scratch_ / "signals"), "TERM") == 1; }, "the first player ended");
  EXPECT_EQ(testing::find<Gtk::Label>(*screen_, "church-now-playing-title").get_text(), "Sermon 2");
  EXPECT_FALSE(testing::find<Gtk::Widget>(*screen_, "church-record-c").get_sensitive()) << "no audio, no tap";

  // Stop ends the player and the panel.
  testing::press(*screen_, "church-stop-audio");
  // Two in total: one from the change to "b" and one from the stop.
  testing::pumpUntil([this] { return countOf(readFile(scratch_ / "signals"), "TERM") == 2; }, "stopped");
  testing::pumpUntil([this] { return !testing::maybeFind(*screen_, "church-now-playing"); }, "the panel went");
  EXPECT_FALSE(screen_->playing());
}

TEST_F(ChurchScreenTest, ATapWhileOpeningDoesNothingAndLeavingEndsThePlayer) {
  open();
  openAdvent();
  // Armed before the press, so that the resolver cannot answer and the opening state lasts for as
  // long as the test needs it.
  held_.emplace();
  testing::press(*screen_, "church-record-a");
  testing::pumpUntil([this] { return statusText() == "Opening audio\u2026"; }, "opening");
  testing::press(*screen_, "church-record-b");
  testing::pump();
  // Still 1: the press on "b" during opening never reached the resolver, and the title below stays
  // with "a".
  EXPECT_EQ(resolves_, 1);
  EXPECT_EQ(testing::find<Gtk::Label>(*screen_, "church-now-playing-title").get_text(), "Sermon 1");
  held_->tryComplete(player_.string());
  testing::pumpUntil([this] { return statusText() == "Playing"; }, "playing");
  // "Playing" can be shown before the script has set its trap. Without this wait, the stop below
  // could end the player without a line in "signals".
  testing::pumpUntil([this] { return countOf(readFile(scratch_ / "args"), "\n") == 1; }, "one player runs");

  // A request stopped while the player is found starts no player.
  testing::press(*screen_, "church-stop-audio");
  testing::pumpUntil([this] { return countOf(readFile(scratch_ / "signals"), "TERM") == 1; }, "stopped");
  // The former completer has already been completed and would answer at once, so holding a second
  // request needs a new one.
  held_.emplace();
  testing::press(*screen_, "church-record-b");
  testing::pumpUntil([this] { return statusText() == "Opening audio\u2026"; }, "opening again");
  testing::press(*screen_, "church-stop-audio");
  testing::pump();
  // The path arrives after the stop. The argument count below must stay at 1, which shows that the
  // late answer started nothing.
  held_->tryComplete(player_.string());
  testing::pump();
  testing::pumpFrame(*screen_);
  EXPECT_EQ(countOf(readFile(scratch_ / "args"), "\n"), 1u);
  EXPECT_FALSE(testing::maybeFind(*screen_, "church-now-playing"));
  EXPECT_FALSE(screen_->playing());

  // held_ is still set but already completed, so the resolver gets its path without waiting.
  playAndWait("a");
  screen_.reset();
  // The count is 2, from the first stop and from leaving. The request stopped during opening had
  // no process to signal.
  testing::pumpUntil([this] { return countOf(readFile(scratch_ / "signals"), "TERM") == 2; }, "leaving ended the player");
}

TEST_F(ChurchScreenTest, ChangingTheViewStopsAudioAndClearsItsMessageButARetryKeepsIt) {
  open();
  openAdvent();
  // Makes the script exit with code 1 as soon as it starts, which the screen must report as a
  // recording it could not play.
  std::ofstream(scratch_ / "exit") << "1";
  testing::press(*screen_, "church-record-a");
  testing::pumpUntil([this] { return testing::maybeFind(*screen_, "church-audio-message"); }, "the message");
  EXPECT_EQ(testing::find<Gtk::Label>(*screen_, "church-audio-message").get_text(), DiroChurchScreen::kCouldNotPlay);
  EXPECT_FALSE(testing::maybeFind(*screen_, "church-now-playing"));

  // A failing list keeps the header usable.
  backend_.scriptNext(testing::FakeFirestore::kList, testing::ScriptedResponse::text("{}", 403, "application/json"));
  // The first failure came from the player's exit code. This one comes from the resolver, before a
  // process exists, and has a different message.
  std::filesystem::remove(scratch_ / "exit");
  missing_ = true;
  testing::press(*screen_, "church-record-b");
  testing::pumpUntil(
      [this] {
        auto* message = testing::maybeFind(*screen_, "church-audio-message");
        return message && static_cast<Gtk::Label*>(message)->get_text() == DiroChurchScreen::kCouldNotOpen;
      },
      "the open failure");
  // Leaving Advent reads a list again, and that request takes the 403 scripted above.
  testing::press(*screen_, "church-categories");
  // The list's load may not have shown its emblem yet: wait for the failure itself.
  ASSERT_TRUE(testing::pumpUntil([this] { return testing::maybeFind(*screen_, "church-load-failure") != nullptr; },
                                 "the failed list"));
  loaded();
  EXPECT_FALSE(testing::maybeFind(*screen_, "church-audio-message")) << "a change of view clears it";
  EXPECT_EQ(testing::find<Gtk::Label>(*screen_, "church-load-failure").get_text(), DiroChurchScreen::kLoadFailed);
  // The title is back to "Church", not "Advent": the view changed even though its list failed.
  EXPECT_EQ(testing::find<Gtk::Label>(*screen_, "church-title").get_text(), "Church");

  // A retry reads the same view again.
  const std::size_t lists = backend_.requestCount(testing::FakeFirestore::kList);
  testing::press(*screen_, "church-retry");
  testing::pump();
  loaded();
  EXPECT_EQ(backend_.requestCount(testing::FakeFirestore::kList), lists + 1);
  EXPECT_EQ(screen_->section(), DiroChurchSection::sermons);
  EXPECT_NE(testing::maybeFind(*screen_, "church-record-advent"), nullptr);
  EXPECT_FALSE(testing::maybeFind(*screen_, "church-load-failure"));

  missing_ = false;
  testing::press(*screen_, "church-section-sacraments");
  testing::pump();
  loaded();
  EXPECT_EQ(testing::find<Gtk::Label>(*screen_, "church-title").get_text(), "Church");
  EXPECT_NE(testing::maybeFind(*screen_, "church-record-prayers"), nullptr);
}

TEST_F(ChurchScreenTest, TheCurrentChipReloadsAndStopsTheAudio) {
  open();
  openAdvent();
  playAndWait("a");
  const std::size_t lists = backend_.requestCount(testing::FakeFirestore::kList);
  // Sermons is already the current section, but the press still leaves Advent, ends the audio and
  // reads the section's list once more.
  testing::press(*screen_, "church-section-sermons");
  testing::pumpUntil([this] { return countOf(readFile(scratch_ / "signals"), "TERM") == 1; }, "the player ended");
  loaded();
  EXPECT_FALSE(testing::maybeFind(*screen_, "church-now-playing"));
  EXPECT_EQ(backend_.requestCount(testing::FakeFirestore::kList), lists + 1);
  EXPECT_NE(testing::maybeFind(*screen_, "church-record-advent"), nullptr);
}

// recordDescription is called without an object, so no screen is opened here. The cases fix the
// order in which a record's line is chosen.
TEST_F(ChurchScreenTest, DescriptionsFollowTheRecordAndTheView) {
  struct Case {
    DiroChurchSection section;
    bool collectionOpen;
    // Filled in the order id, title, description, audio address.
    DiroChurchRecord record;
    bool asCollection;
    const char* line;
  };
  // A prayer title matches whatever its case and outer spaces, so " PRAYER " gets the prayer line.
  // A description of the record's own is trimmed and used: "  Hope  " becomes "Hope". Inside an
  // open collection the line depends on the audio address, unless asCollection is set: "Ruth" then
  // gets the story collection's line, while "Sermon 1" gets an audio line.
  const Case cases[] = {
      {DiroChurchSection::sacraments, false, {"p", "Prayers", "", {}}, false, "Prayers for worship and personal reflection."},
      {DiroChurchSection::sermons, false, {"p", " PRAYER ", "", {}}, false, "Prayers for worship and personal reflection."},
      {DiroChurchSection::sermons, false, {"x", "Advent", "  Hope  ", {}}, false, "Hope"},
      {DiroChurchSection::sermons, false, {"x", "Advent", "", {}}, false, "Browse the recordings in this sermon collection."},
      {DiroChurchSection::stories, true, {"x", "Ruth", "", {}}, true, "Browse the recordings in this story collection."},
      {DiroChurchSection::sacraments, false, {"x", "Mass", "", {}}, false, "Explore this collection for worship and reflection."},
      {DiroChurchSection::sermons, true, {"x", "Sermon 1", "", {}}, false, "Audio is not available for this recording."},
      {DiroChurchSection::sermons, true, {"x", "Sermon 1", "", "https://a.test/1.mp3"}, false, "Listen to this recording."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiroChurchScreen::recordDescription(c.section, c.collectionOpen, c.record, c.asCollection), c.line)
        << c.record.title;
  }
}

// The test programs run with animations off; the scroll to the panel is watched with them on.
struct Animations {
  // The setting belongs to the whole process. The destructor turns it off again at the end of the
  // scope, so the rest of this test and the tests after it run without animations.
  Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
  ~Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
};

TEST_F(ChurchScreenTest, ThePanelScrollsIntoViewAndTheListKeepsItsPlaceWhenPlaybackEnds) {
  open(DiroChurchSection::stories);
  testing::press(*screen_, "church-record-long");
  testing::pump();
  loaded();
  testing::findRow(*screen_, "church-record-s25");
  const double far = list().scrollOffset();
  // An assertion that ends the test: from a small offset, the halfway check below would say
  // nothing about the easing.
  ASSERT_GT(far, 300);
  {
    Animations animations;
    testing::press(*screen_, "church-record-s25");
    testing::pumpUntil([this] { return list().isAnimating(); }, "the scroll to the panel");
    // A frame with no time passed comes first, then one of 100 ms, so the offset read next belongs
    // to 100 ms of the scroll.
    frames_.advance(std::chrono::milliseconds(0));
    frames_.advance(std::chrono::milliseconds(100));
    testing::pumpFrame(*screen_);
    const double halfway = list().scrollOffset();
    EXPECT_GT(halfway, 0);
    // A linear scroll would still have 60 percent of the way to go, 1 - 100/250, and would fail
    // this bound.
    EXPECT_LT(halfway, far * 0.5) << "eased out: most of the way after 100 of 250 ms";
    // Brings the total to 260 ms, just past the 250 ms of the scroll, so it must have finished.
    frames_.advance(std::chrono::milliseconds(160));
    testing::pumpFrame(*screen_);
    EXPECT_FALSE(list().isAnimating());
  }
  EXPECT_EQ(list().scrollOffset(), 0);
  EXPECT_NE(testing::maybeFind(*screen_, "church-now-playing"), nullptr);
  testing::pumpUntil([this] { return countOf(readFile(scratch_ / "args"), "\n") == 1; }, "the player runs");
  EXPECT_EQ(readFile(scratch_ / "args"), "-nodisp -autoexit -loglevel error https://media.example.test/s25.mp3\n");

  // The player ends while the user reads further down: the rows stay where they are.
  auto rowTop = [this] {
    int x = 0, y = 0;
    testing::find<Gtk::Widget>(*screen_, "church-record-s20").translate_coordinates(list(), 0, 0, x, y);
    return y;
  };
  testing::findRow(*screen_, "church-record-s20", 0.5);
  const int reading = rowTop();
  ASSERT_GT(list().scrollOffset(), 300);
  // The script sees this file on its next round and exits with code 0, like a recording that has
  // reached its end.
  std::ofstream(scratch_ / "end") << "0";
  testing::pumpUntil([this] { return !screen_->playing(); }, "the player ended");
  testing::pumpFrame(*screen_);
  EXPECT_EQ(rowTop(), reading);
  // No SIGTERM was sent: the player ended by itself and the screen did not stop it as well.
  EXPECT_EQ(terms(), 0u);
}

TEST_F(ChurchScreenTest, TheWideLayoutCentresTheListOnTheBackdropAndKeepsPlaybackAcrossAResize) {
  // Sized before the screen opens, so that the wide layout is what the first checks meet.
  window_.window().resize(1440, 900);
  testing::PresentationCase look = testing::allPresentations().front();
  open(DiroChurchSection::sermons, &look);
  testing::pumpUntil([this] { return screen_->wide(); }, "the wide layout");
  testing::pumpFrame(*screen_);
  Gtk::Widget& column = testing::find<Gtk::Widget>(*screen_, "church-wide-column");
  EXPECT_EQ(column.get_allocated_width(), 1120);
  int x = 0, y = 0;
  column.translate_coordinates(*screen_, 0, 0, x, y);
  // Equal margins: (1440 - 1120) / 2 = 160 pixels on the left.
  EXPECT_EQ(x, (1440 - 1120) / 2);
  EXPECT_NE(ui::findAncestor(column, [](Gtk::Widget& w) { return dynamic_cast<dashboard::DiroDashBackdrop*>(&w) != nullptr; }),
            nullptr);
  EXPECT_NE(dynamic_cast<dashboard::DiroDashSurface*>(testing::find<Gtk::Button>(*screen_, "church-record-advent").get_child()),
            nullptr) << "an entry on a dashboard surface";
  EXPECT_TRUE(testing::showsText(*screen_, "Browse the recordings in this sermon collection."));

  openAdvent();
  EXPECT_TRUE(testing::showsText(*screen_, "Browse the recordings in this sermon collection."))
      << "the open collection's line";
  EXPECT_TRUE(testing::showsText(*screen_, "Listen to this recording."));
  EXPECT_TRUE(testing::showsText(*screen_, "Audio is not available for this recording."));
  EXPECT_FALSE(testing::find<Gtk::Widget>(*screen_, "church-record-c").get_sensitive());
  playAndWait("a");
  testing::saveScreenshot(window_.window(), "church-playing-1440x900");

  // Turned to a phone and back: the same player plays on and its row stays selected.
  window_.window().resize(360, 720);
  testing::pumpUntil([this] { return !screen_->wide(); }, "the phone layout");
  testing::pumpFrame(*screen_);
  EXPECT_FALSE(testing::maybeFind(*screen_, "church-wide-column"));
  // The phone layout leaves out this line under the recordings, although the same record is shown
  // and still selected.
  EXPECT_FALSE(testing::showsText(*screen_, "Listen to this recording."));
  EXPECT_TRUE(screen_->playing());
  EXPECT_EQ(testing::find<Gtk::Label>(*screen_, "church-now-playing-title").get_text(), "Sermon 1");
  EXPECT_TRUE(testing::find<Gtk::Widget>(*screen_, "church-record-a").get_state_flags() & Gtk::STATE_FLAG_SELECTED);
  // Wide from 760 logical pixels on.
  window_.window().resize(759, 900);
  // The screen is already narrow, so there is no change to wait for. A frame and a pump give a
  // wrong switch to the wide layout the chance to happen before the check.
  testing::pumpFrame(*screen_);
  testing::pump();
  EXPECT_FALSE(screen_->wide());
  window_.window().resize(760, 900);
  testing::pumpUntil([this] { return screen_->wide(); }, "wide again");
  testing::pumpFrame(*screen_);
  EXPECT_TRUE(screen_->playing());
  EXPECT_EQ(terms(), 0u);
  // One start and no signal across the three changes of layout: the process was kept, not
  // restarted.
  EXPECT_EQ(countOf(readFile(scratch_ / "args"), "\n"), 1u);
}

TEST_F(ChurchScreenTest, TheCollectionsInEveryPresentation) {
  for (testing::PresentationCase look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // The pass before left the window at 1440 pixels, so it has to shrink before the next screen
    // is opened.
    window_.window().resize(360, 720);
    // On the first pass root_ is not in the window yet and there is no width to wait for.
    if (root_.get_parent()) {
      testing::pumpUntil([this] { return window_.window().get_width() == 360; }, "a phone's width");
    }
    reopen(DiroChurchSection::sacraments, look);
    testing::pumpUntil([this] { return testing::showsText(*screen_, "Water and word"); }, "the collections");
    EXPECT_FALSE(screen_->wide());
    EXPECT_FALSE(testing::maybeFind(*screen_, "church-collections-heading"));
    EXPECT_TRUE(testing::showsText(*screen_, "Water and word"));
    // On a phone, Baptism shows its own description, but Prayers, which has none, gets no
    // substitute line. The wide layout below shows both.
    EXPECT_FALSE(testing::showsText(*screen_, "Prayers for worship and personal reflection."));
    testing::saveScreenshot(window_.window(), look.screenshotName("church-collections-360x720"));

    window_.window().resize(1440, 900);
    testing::pumpUntil([this] { return screen_->wide() && testing::maybeFind(*screen_, "church-collections-heading"); },
                       "the wide layout");
    testing::pumpFrame(*screen_);
    EXPECT_TRUE(testing::showsText(*screen_, "Prayers for worship and personal reflection."));
    EXPECT_TRUE(testing::showsText(*screen_, "Water and word"));
    testing::saveScreenshot(window_.window(), look.screenshotName("church-collections-1440x900"));
  }
}

}  // namespace
}  // namespace diro::church
