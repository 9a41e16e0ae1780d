// The embedded video player's page as a user meets it, against a scripted runner side of
// "diro/youtube_player" that checks every call as the runner does (the runner's own handler
// loads the video site, which tests must not reach): real video playback is not exercised.

#include <diro/media/pages/youtube_player_screen.h>

#include <diro/page_services/ring_press_binding.h>
#include <diro/page_services/text_size.h>
#include <diro/testing/scripted_youtube_player.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cmath>
#include <limits>

namespace diro::media {
namespace {

namespace screen = diro::testing;
using screen::ScriptedYoutubePlayer;

// The two ids differ only in letter case, so a mix-up of the two videos shows even where the
// letters are the same.
const DiroYoutubeVideo kVideo{"abcdefghijk", "Evening hymns", "Choir"};
const DiroYoutubeVideo kOtherVideo{"ABCDEFGHIJK", "Morning psalms", "Choir"};

// A missing or non-numeric argument gives NaN, which equals nothing, itself included. An EXPECT_EQ
// on it therefore fails, even when both sides are missing, where a zero could pass unnoticed.
// Whole numbers are accepted too, since the encoding keeps integers and doubles apart.
double number(const engine::MethodCall& call, const char* key) {
  const engine::EncodableValue* value = call.arguments.member(key);
  if (!value) return std::numeric_limits<double>::quiet_NaN();
  return value->isInteger() ? static_cast<double>(value->integer()) : value->is<double>() ? value->get<double>() : NAN;
}

DiroYoutubePlaybackControl& control() { return DiroYoutubePlaybackControl::instance(); }

// The runner's side on an in-process messenger, attached to the process-wide control.
class YoutubePlayerTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the scripted runner already stands on its end of
  // the messenger when the control is attached to the other.
  YoutubePlayerTest() { control().attach(engine::MessengerEndpoint(messenger_, engine::MessengerSide::application)); }
  ~YoutubePlayerTest() override {
    // Calls still under way get their answers while the messenger and the runner exist. The
    // control outlives the test, so it must let go of the messenger before that member is
    // destroyed.
    screen::pump();
    control().attach(std::nullopt);
  }

  // Declared before the runner, which is built on it and must be destroyed first.
  engine::BinaryMessenger messenger_;
  ScriptedYoutubePlayer runner_{engine::MessengerEndpoint(messenger_, engine::MessengerSide::native)};
};

// One player page in a navigator, optionally in a tab host's scope and under a media query.
class PlayerPage {
 public:
  explicit PlayerPage(DiroYoutubeVideo video = kVideo, double textScale = 1.0) : textSize_(textScale, "/nowhere") {
    // The three scopes are attached to the root before the page is pushed, so that its first
    // layout already finds the text scale, the size and the tab's state above it.
    textScope_.emplace(page_services::DiroTextSizeScope::attach(root_, textSize_));
    queryScope_.emplace(query_.attachTo(root_));
    tabScope_.emplace(page_services::DiroRingPressScope::attach(root_, scope_));
    root_.pack_start(navigator_);
    window_.show(root_);
    auto page = std::make_unique<DiroYoutubePlayerScreen>(std::move(video), "YouTube");
    // Taken before the page is moved into its route. The route owns the page from then on, and
    // this pointer is good while the route stays in the navigator.
    page_ = page.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"youtube-player"}));
    screen::pumpFrame(navigator_);
  }
  ~PlayerPage() {
    // Works on a copy of the history, because removing a route changes the navigator's own. The
    // routes go from the top down while the window, the scopes and the navigator still exist, and
    // the pump after that lets work started by their removal finish.
    std::vector<std::shared_ptr<ui::Route>> routes = navigator_.history();
    for (auto route = routes.rbegin(); route != routes.rend(); ++route) navigator_.removeRoute(*route);
    screen::pump();
  }

  const DiroYoutubePlayerSession& session() const { return page_->session(); }
  std::string status() { return screen::find<Gtk::Label>(window_, "youtube-player-status").get_text(); }
  std::string primary() { return screen::find<Gtk::Button>(window_, "youtube-player-primary").get_label(); }
  bool enabled(const char* key) { return screen::find<Gtk::Widget>(window_, key).is_sensitive(); }
  void press(const char* key) { screen::press(window_, key); }
  // Forces a frame with nothing changed, which shows whether a mere repaint makes the page send
  // anything.
  void redraw() {
    window_.window().queue_draw();
    screen::pumpFrame(window_.window());
    screen::pump();
  }
  // Another player page on top of this one, and back.
  void pushPlayer(DiroYoutubeVideo video) {
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroYoutubePlayerScreen>(std::move(video), "YouTube"),
                                                          ui::RouteSettings{"youtube-player"}));
    // page_ is left alone, so session() goes on answering for the first page while the second is
    // on top. The helpers that look up widgets search the window instead.
    screen::pumpFrame(navigator_);
  }
  void pop() {
    navigator_.pop();
    screen::pumpFrame(navigator_);
  }
  void setTabActive(bool active) { scope_.update(&binding_, &hidden_, active); }
  // The size stays 360 by 720 and the top padding is the one change, so the query reports new
  // metrics although the player's place stays the same.
  void changeMetrics() { query_.update({.width = 360, .height = 720, .padding = {.top = 24}}); }
  Gtk::Window& window() { return window_.window(); }

 private:
  screen::TestWindow window_;
  Gtk::Box root_;
  // Blue Linen by day, as the shell shows the page.
  screen::Presented presented_{root_, screen::allPresentations().front()};
  ui::Navigator navigator_;
  page_services::DiroTextSizeController textSize_;
  ui::MediaQuery query_{{.width = 360, .height = 720}};
  page_services::DiroRingPressBinding binding_;
  // The scope takes the addresses of this notifier and of the binding, so both are declared before
  // it.
  platform::ValueNotifier<bool> hidden_{false};
  page_services::DiroRingPressScope scope_{&binding_, &hidden_, true};
  // Declared after the objects they attach, so the attachments are undone before those objects are
  // destroyed.
  std::optional<ui::ScopeAttachment> textScope_, queryScope_, tabScope_;
  DiroYoutubePlayerScreen* page_ = nullptr;
};

TEST_F(YoutubePlayerTest, TheZoomIsTheTextScaleHeldWithinOneAndTwo) {
  struct Case {
    double scale, zoom;
  };
  // Within the range the scale passes unchanged (1.5); above and below, it is held at the nearer
  // end, so 2.5 gives 2.0 and 0.8 gives 1.0. These results are exact in binary, so comparing
  // doubles with EXPECT_EQ is sound.
  for (const Case& c : {Case{1.0, 1.0}, Case{1.5, 1.5}, Case{2.5, 2.0}, Case{0.8, 1.0}}) {
    SCOPED_TRACE(c.scale);
    // The runner is shared by all the cases. Without this the count of opens would go on from the
    // case before and the wait for exactly one would fail.
    runner_.clear();
    DiroYoutubePlayerSession session(kVideo);
    session.place(DiroYoutubeViewport{16, 200, 328, 240}, c.scale);
    ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 1; }, "the open"));
    EXPECT_EQ(number(*runner_.last("open"), "zoom"), c.zoom);
  }
  // The page takes the scale from the text-size scope above it.
  runner_.clear();
  PlayerPage page(kVideo, 1.5);
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 1; }, "the page's open"));
  const engine::MethodCall open = *runner_.last("open");
  EXPECT_EQ(number(open, "zoom"), 1.5);
  EXPECT_EQ(screen::find<Gtk::Label>(page.window(), "youtube-player-title").get_text(), "Evening hymns");
  EXPECT_EQ(open.arguments.member("id")->get<std::string>(), kVideo.id);
  EXPECT_EQ(number(open, "height"), 240);
  // The page is 360 wide, so a player of 328 leaves 32 for the space at its sides.
  EXPECT_EQ(number(open, "width"), 328);
  EXPECT_TRUE(runner_.playerOpen()) << "the runner accepted the place and the id";
  EXPECT_EQ(page.status(), "Loading video…");
}

TEST_F(YoutubePlayerTest, AnUnchangedLayoutSendsNothingAndAMetricsChangeSendsAResize) {
  PlayerPage page;
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 1; }, "the open"));
  for (int frame = 0; frame < 3; ++frame) page.redraw();
  // Comparing the whole list of calls, not just the resizes, shows that the three frames sent
  // nothing of any kind.
  EXPECT_EQ(runner_.methods(), std::vector<std::string>{"open"});
  page.changeMetrics();
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("resize") == 1; }, "the resize"));
  EXPECT_EQ(number(*runner_.last("resize"), "y"), number(*runner_.last("open"), "y")) << "the same place is sent again";
  page.redraw();
  // The metrics change is used up by one resize; the next frame is an unchanged layout again.
  EXPECT_EQ(runner_.count("resize"), 1);
}

TEST_F(YoutubePlayerTest, TimeReportsSetThePlaceAndStatesTheStatus) {
  PlayerPage page;
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 1; }, "the open"));
  runner_.sendState("ready");
  EXPECT_EQ(page.status(), "Ready");
  EXPECT_FALSE(page.enabled("youtube-player-forward")) << "no length is known yet";
  // The report is position, then length. A position past the end is held at the length, so 300 of
  // 200 reads as 200.
  runner_.sendState("time:300:200");
  EXPECT_EQ(page.session().position(), 200);
  EXPECT_EQ(page.session().duration(), 200);
  EXPECT_TRUE(page.enabled("youtube-player-forward"));
  // A length of zero, a nine-digit number on either side, a third number and an unknown word are
  // each dropped whole. Neither value may change, not even the one whose half of the report is in
  // range.
  for (const char* ignored : {"time:30:0", "time:123456789:5", "time:5:123456789", "time:1:2:3", "hello"}) {
    runner_.sendState(ignored);
    EXPECT_EQ(page.session().position(), 200) << ignored;
    EXPECT_EQ(page.session().duration(), 200) << ignored;
  }
  runner_.sendState("buffering");
  EXPECT_EQ(page.status(), "Buffering…");
  EXPECT_EQ(page.primary(), "Play");
  // Sent twice on purpose: a state is set, not toggled, so the repeat must leave the status at
  // "Playing" and the button at "Pause".
  runner_.sendState("playing");
  runner_.sendState("playing");
  EXPECT_EQ(page.status(), "Playing");
  EXPECT_EQ(page.primary(), "Pause");
  page.press("youtube-player-primary");
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("pause") == 1; }, "the pause"));
  page.press("youtube-player-forward");
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("forward") == 1; }, "the forward"));
  runner_.sendState("time:95:200");
  page.redraw();
  screen::saveScreenshot(page.window(), "youtube-player-360x720");
  runner_.sendState("ended");
  EXPECT_EQ(page.status(), "Finished");
  // A video that ran to its end still has its player, so the button says "Play"; "Play again"
  // belongs to a stopped page, which has to open a new one.
  EXPECT_EQ(page.primary(), "Play");
}

TEST_F(YoutubePlayerTest, AnErrorLeavesOnlyStopAndThenPlayAgainOpensAnew) {
  PlayerPage page;
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 1; }, "the open"));
  runner_.sendState("playing");
  runner_.sendState("error:150");
  // The code after "error:" is shown as it came.
  EXPECT_EQ(page.status(), "Video unavailable (150).");
  EXPECT_FALSE(page.enabled("youtube-player-primary"));
  EXPECT_FALSE(page.enabled("youtube-player-forward"));
  EXPECT_FALSE(page.enabled("youtube-player-seek"));
  EXPECT_TRUE(page.enabled("youtube-player-stop"));
  page.press("youtube-player-stop");
  ASSERT_TRUE(screen::pumpUntil([&] { return page.status() == "Stopped"; }, "the stop"));
  EXPECT_EQ(runner_.count("stop"), 1);
  EXPECT_EQ(page.primary(), "Play again");
  EXPECT_TRUE(page.enabled("youtube-player-primary"));
  EXPECT_FALSE(page.enabled("youtube-player-stop"));
  // This open comes from the button, with no change of layout to cause it.
  page.press("youtube-player-primary");
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 2; }, "the second open"));
  EXPECT_EQ(page.status(), "Loading video…");
}

TEST_F(YoutubePlayerTest, ASecondPageTakesThePlayerAndTheFirstShowsStopped) {
  PlayerPage first;
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 1; }, "the first open"));
  runner_.sendState("playing");
  first.pushPlayer(kOtherVideo);
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 2; }, "the second open"));
  EXPECT_EQ(runner_.last("open")->arguments.member("id")->get<std::string>(), kOtherVideo.id);
  // The runner reports states without naming a page, so this one must reach the page that holds
  // the player, here the second.
  runner_.sendState("paused");
  first.pop();
  first.redraw();
  EXPECT_EQ(first.status(), "Stopped");
  EXPECT_EQ(first.primary(), "Play again");
  // The first session keeps its last reported state. Its "Stopped" comes from having lost the
  // player, not from a state report.
  EXPECT_TRUE(first.session().playing()) << "the second page's \"paused\" never reached it";
  // The second page closed the player it owned; the first sent nothing meanwhile.
  EXPECT_EQ(runner_.methods(), (std::vector<std::string>{"open", "open", "close"}));
}

TEST_F(YoutubePlayerTest, AnInterruptShowsTheActivePageStoppedWithoutSendingStop) {
  PlayerPage page;
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 1; }, "the open"));
  runner_.sendState("playing");
  // The interrupt goes through the shared control, not through the page, so the page has to learn
  // from the control that its player is gone.
  platform::runUntilComplete(control().interrupt());
  screen::pump();
  EXPECT_EQ(page.status(), "Stopped");
  EXPECT_EQ(page.primary(), "Play again");
  EXPECT_FALSE(page.enabled("youtube-player-stop"));
  EXPECT_EQ(runner_.count("interrupt"), 1);
  EXPECT_EQ(runner_.count("stop"), 0);
  EXPECT_FALSE(runner_.playerOpen());
  page.press("youtube-player-primary");
  EXPECT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 2; }, "the player opened again"));
}

TEST_F(YoutubePlayerTest, LeavingTheTabStopsThePlayerAndComingBackStartsNothing) {
  PlayerPage page;
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 1; }, "the open"));
  runner_.sendState("playing");
  page.setTabActive(false);
  ASSERT_TRUE(screen::pumpUntil([&] { return page.status() == "Stopped"; }, "the stop"));
  EXPECT_EQ(runner_.count("stop"), 1);
  page.setTabActive(true);
  page.redraw();
  EXPECT_EQ(page.primary(), "Play again");
  // The list ends with the stop: the tab's return sends no second open, and playing again is left
  // to the user.
  EXPECT_EQ(runner_.methods(), (std::vector<std::string>{"open", "stop"}));
}

TEST_F(YoutubePlayerTest, FailuresOfThePlayerAreOneSentenceEach) {
  {
    // Set before the page is made, because the page sends its open with the first layout.
    runner_.refuse("open");
    PlayerPage page;
    EXPECT_TRUE(screen::pumpUntil([&] { return page.status() == "Could not open the video player."; }, "the refusal"));
    page.redraw();
    EXPECT_EQ(runner_.count("open"), 1) << "the same place is not sent again";
  }
  // The first page is already gone here, so the detached control is met by the second page alone.
  // The fixture detaches once more at the end.
  control().attach(std::nullopt);
  {
    PlayerPage page;
    EXPECT_TRUE(screen::pumpUntil([&] { return page.status() == "Video player is unavailable on this device."; },
                                  "no player on this device"));
  }
  EXPECT_NO_THROW(platform::runUntilComplete(control().interrupt())) << "an interrupt without a player";
}

TEST_F(YoutubePlayerTest, ControlsThatFailSaySo) {
  PlayerPage page;
  ASSERT_TRUE(screen::pumpUntil([&] { return runner_.count("open") == 1; }, "the open"));
  runner_.sendState("ready");
  runner_.refuse("play");
  page.press("youtube-player-primary");
  EXPECT_TRUE(screen::pumpUntil([&] { return page.status() == "Could not change video playback."; }, "the refusal"));
  runner_.sendState("paused");
  // A runner that lost its player's channel answers nothing at all.
  engine::MethodChannel(engine::MessengerEndpoint(messenger_, engine::MessengerSide::native), "diro/youtube_player")
      .setMethodCallHandler({});
  // The empty handler has taken the place of the scripted one, so this press meets no answer
  // rather than a refusal. The page keeps the two apart: a refusal means playback could not be
  // changed, no handler means the controls are unavailable.
  page.press("youtube-player-primary");
  EXPECT_TRUE(screen::pumpUntil([&] { return page.status() == "Video controls are unavailable."; }, "no handler"));
}

}  // namespace
}  // namespace diro::media
