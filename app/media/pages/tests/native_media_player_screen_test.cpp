// The native media player in native video mode as a user meets it. The runner's real
// "diro/native_apps" handler plays a WebM clip the test makes and places its surface over the
// page; a scripted native side shows what the runner cannot be made to do on purpose (never
// answer, refuse) and sends the events the page reads.

#include "native_media_player_fixture.h"

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/timer.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/ui/keys.h>

#include "native_apps_bridge.h"
#include "surface_test_kit.h"


#include <gtkmm/label.h>

#include <regex>

namespace diro::media::testing {
namespace {

using namespace std::chrono_literals;
using Answer = ScriptedNativeApps::Answer;

// Matches whole sentences exactly, never parts: "Playing" is not found in a history that holds
// just "Media playing.".
bool contains(const std::vector<std::string>& sentences, const std::string& sentence) {
  return std::find(sentences.begin(), sentences.end(), sentence) != sentences.end();
}

// The runner's handler on an engine view whose messenger the application's bridge uses.
class RealRunner {
 public:
  // The handler is registered on the view first, then the bridge that the pages share is pointed
  // at the application side of that view's messenger, so a page's call travels through the real
  // channel. Build a runner before the harness: locals are destroyed in reverse order, so the page
  // goes while the view it talks to still exists.
  RealRunner() {
    diro_native_apps_register(surface_.window(), surface_.overlay(), surface_.view());
    devices::DiroMethodChannelNativeAppsBridge::instance().listen(
        engine::MessengerEndpoint(surface_.view()->messenger(), engine::MessengerSide::application));
  }
  // The runner's media surface over its view (a web view), when one is open. The test does
  // not link the web engine: the runner binds it when its first surface opens.
  GtkWidget* mediaSurface() const {
    // The list returned by GTK belongs to the caller and is freed below, while the widgets in it
    // stay the overlay's. The type is compared by name because its class is not linked here; the
    // result stays null while no surface is open.
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(surface_.overlay()));
    for (GList* child = children; child; child = child->next) {
      if (std::string_view(G_OBJECT_TYPE_NAME(child->data)) == "WebKitWebView") found = GTK_WIDGET(child->data);
    }
    g_list_free(children);
    return found;
  }

 private:
  // Owns the window, overlay and view that the constructor hands to the handler and the bridge, so
  // it has to live as long as the runner is used.
  runner::testing::SurfaceWindow surface_;
};

class NativeMediaPlayerTest : public ::testing::Test {
 protected:
  // Symbolic links are resolved so that a path built from this can be compared as text with what
  // the page and the picker report, as the MP3 test does with `page.path()` and the row key.
  std::filesystem::path folder() const { return std::filesystem::canonical(directory_.path()); }
  screen::TemporaryDirectory directory_;
  // SDL's dummy driver takes the sound without a device, so playback runs on a machine that has
  // none. It is a member, so the variable is set before a test body creates any player.
  screen::ScopedEnvironment quiet_{"SDL_AUDIODRIVER", "dummy"};
};

// Follows one clip through the real runner: open, automatic start, playing, then a pause by
// button. The harness keeps the sentences in order, so even one that was shown briefly can be
// checked afterwards.
TEST_F(NativeMediaPlayerTest, AWebmClipOpensOnTheRunnersSurfaceAndTheStatusFollowsItsEvents) {
  const std::string clip = writeWebmClip(folder() / "clip.webm");
  RealRunner runner;
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = clip});
  EXPECT_TRUE(std::regex_match(page.ownerId(), std::regex("diro-media-[0-9]+"))) << page.ownerId();

  // Looks in the history rather than at the present status, since "Media playing." may replace
  // this sentence before the next look.
  ASSERT_TRUE(screen::pumpUntil([&] { return contains(harness.statuses(), "Loading media…"); }, "the clip loading", 15s))
      << ::testing::PrintToString(harness.statuses());
  // "mediaOpen" prepared the clip for this page's owner, then "mediaToggle" from the same
  // owner started it: the runner reports each in turn.
  const std::vector<std::string> expected = {"Open media to play audio or video.", "Opening clip.webm…",
                                             "Media selected. Press Play to listen or watch.", "Starting playback…",
                                             "Loading media…"};
  // Further sentences may already have followed, so just the first five are compared.
  EXPECT_EQ(std::vector<std::string>(harness.statuses().begin(), harness.statuses().begin() + 5), expected);
  ASSERT_TRUE(harness.waitForStatus("Media playing.", 20s)) << ::testing::PrintToString(harness.statuses());
  EXPECT_TRUE(page.playing());
  EXPECT_EQ(harness.label("media-play-pause"), "Pause");
  // Asserted, not merely expected: the lines below pass this pointer to GTK.
  ASSERT_NE(runner.mediaSurface(), nullptr);
  const DiroNativeMediaPlayerScreen::Rectangle rect = page.viewportRectangle();
  // GTK allocates whole pixels, so the page's rectangle is rounded before comparing; a width of
  // 327.6 would have to appear as 328.
  EXPECT_EQ(gtk_widget_get_allocated_width(runner.mediaSurface()), static_cast<int>(std::lround(rect.width)));
  EXPECT_EQ(gtk_widget_get_allocated_height(runner.mediaSurface()), static_cast<int>(std::lround(rect.height)));

  screen::press(harness.window(), "media-play-pause");
  ASSERT_TRUE(harness.waitForStatus("Media paused.")) << ::testing::PrintToString(harness.statuses());
  EXPECT_EQ(harness.label("media-play-pause"), "Play");
}

// The viewport widget keeps its own width; what shrinks is the rectangle the page reports and the
// runner's surface placed from it. With a viewport allocated 328 wide, the surface is 328 alone
// and 272 in a tab host. The harness is rebuilt for each round while the runner stays, so both
// rounds go through the same engine view.
TEST_F(NativeMediaPlayerTest, InATabHostTheSurfaceIsFiftySixPixelsNarrower) {
  const std::string clip = writeWebmClip(folder() / "clip.webm");
  RealRunner runner;
  for (bool tabHost : {false, true}) {
    SCOPED_TRACE(tabHost ? "in a tab host" : "alone");
    PlayerHarness harness({.tabHost = tabHost});
    DiroNativeMediaPlayerScreen& page = harness.open({.path = clip});
    ASSERT_TRUE(screen::pumpUntil([&] { return runner.mediaSurface() != nullptr; }, "the surface", 15s));
    const int viewport = screen::find<Gtk::Widget>(harness.window(), "media-viewport").get_allocated_width();
    EXPECT_EQ(page.viewportRectangle().width, tabHost ? viewport - 56 : viewport);
    // The surface can exist before it has been given its final place, so its width is waited for
    // instead of read once.
    EXPECT_TRUE(screen::pumpUntil(
        [&] { return gtk_widget_get_allocated_width(runner.mediaSurface()) == (tabHost ? viewport - 56 : viewport); },
        "the surface placed"));
    if (tabHost) EXPECT_TRUE(harness.binding.nativeSurfaceActive().value()) << "the tab host knows of the surface";
  }
}

// Crosses from native video mode to file audio mode through the picker. The name ends in capitals,
// so the choice of mode must not depend on the case of the extension. The surface has to disappear
// as well, or the video would remain over a page that is now playing a song.
TEST_F(NativeMediaPlayerTest, AnMp3ChosenInThePickerClosesTheSurfaceAndPlaysItsAudio) {
  const std::string clip = writeWebmClip(folder() / "clip.webm");
  const std::string song = writeToneFile(folder() / "song.MP3", 3000);
  // Set before the page opens, so that the picker finds the song in the test's folder rather than
  // in the home of whoever runs the test.
  screen::ScopedEnvironment home("HOME", folder().c_str());
  RealRunner runner;
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = clip});
  // Waiting for the open to finish as well as for the surface makes the later disappearance the
  // result of the choice, not of an open still under way.
  ASSERT_TRUE(screen::pumpUntil([&] { return runner.mediaSurface() != nullptr && !page.busy(); }, "the open done", 15s));

  screen::press(harness.window(), "media-choose");
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(harness.window(), "media-list") != nullptr; }, "the picker"));
  screen::tap(screen::findRow(harness.window(), "media-entry-" + song));
  ASSERT_TRUE(screen::pumpUntil([&] { return page.fileAudioMode(); }, "file audio mode"));
  EXPECT_EQ(page.path(), song);
  EXPECT_TRUE(screen::pumpUntil([&] { return runner.mediaSurface() == nullptr; }, "the surface closed"));
  ASSERT_TRUE(harness.waitForStatus("Playing", 30s)) << ::testing::PrintToString(harness.statuses());
  EXPECT_TRUE(contains(harness.statuses(), "Opening song.MP3…"));
  // The file was written with 3000 ms of sound; the tolerance allows a probe that rounds, up to 50
  // ms either way.
  EXPECT_NEAR(page.duration(), 3.0, 0.05) << "the real probe read the length";
  screen::press(harness.window(), "media-stop");
  ASSERT_TRUE(harness.waitForStatus("Stopped", 10s)) << ::testing::PrintToString(harness.statuses());
  EXPECT_FALSE(page.playing());
}

// Opens with default options, so no path is set. The page still announces its owner to the native
// side as visible, and that call is checked along with the disabled controls.
TEST_F(NativeMediaPlayerTest, WithoutAFileOnlyOpenMediaIsOffered) {
  ScriptedNativeApps native;
  PlayerHarness harness;
  harness.open({});
  screen::pump();
  EXPECT_EQ(harness.status(), "Open media to play audio or video.");
  EXPECT_TRUE(harness.enabled("media-choose"));
  for (const char* key : {"media-play-pause", "media-stop", "media-forward", "media-seek"}) {
    EXPECT_FALSE(harness.enabled(key)) << key;
  }
  std::optional<engine::MethodCall> shown = native.last("nativeSurfaceSetVisible");
  // Stops the test when no such call was recorded, since the optional is dereferenced next.
  ASSERT_TRUE(shown);
  EXPECT_EQ(textOf(*shown, "owner"), harness.page().ownerId());
  EXPECT_EQ(shown->arguments.member("visible")->get<bool>(), true);
}

// Details have the form "position:length" in seconds. `sendMedia` delivers the event before it
// returns, so the page can be read straight after it without pumping.
TEST_F(NativeMediaPlayerTest, PositionEventsSetThePlaceOnlyWhenWellFormed) {
  ScriptedNativeApps native;
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = "/media/clip.webm"});
  // One "mediaToggle" means that the open was answered and the page went on to start playback
  // itself; `busy()` turning false means that the answer to the start has arrived too.
  ASSERT_TRUE(screen::pumpUntil([&] { return native.count("mediaToggle") == 1 && !page.busy(); }, "the open done"));
  struct Case {
    const char* detail;
    double position, length;
  };
  // The rows run in order on one page and build on each other. The first sets 12.5 of 240; the
  // second asks for 300 of 240 and is held to the length, giving 240. The rest are malformed
  // (three parts, zero length, no number, infinite length) and must leave 240 and 240 standing, so
  // moving a row changes what the later ones should expect.
  const Case cases[] = {{"12.50:240.00", 12.5, 240}, {"300:240", 240, 240}, {"1:2:3", 240, 240},
                        {"5:0", 240, 240},           {"abc:10", 240, 240},  {"7:inf", 240, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    native.sendMedia("position", c.detail);
    EXPECT_EQ(page.position(), c.position);
    EXPECT_EQ(page.duration(), c.length);
  }
  native.sendMedia("playing", "Media playing.");
  EXPECT_EQ(harness.status(), "Media playing.");
  EXPECT_EQ(harness.label("media-play-pause"), "Pause");
  // Sent without a detail, so the event's value itself becomes the status.
  native.sendMedia("ready");
  EXPECT_EQ(harness.status(), "ready");
  EXPECT_EQ(harness.label("media-play-pause"), "Pause") << "\"ready\" leaves playing as it was";
  native.sendMedia("ended", "Playback finished.");
  EXPECT_EQ(harness.label("media-play-pause"), "Play");
}

// Time is moved by hand, so eight seconds cost none and the limit can be tested to the
// millisecond. The clock is declared before the harness because the page holds a pointer to it and
// must be destroyed first.
TEST_F(NativeMediaPlayerTest, ARunnerThatNeverAnswersTakesTooLongAfterEightSeconds) {
  ScriptedNativeApps native;
  native.answer("mediaOpen", Answer::never);
  platform::ManualClock clock;
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = "/media/clip.webm", .clock = &clock});
  ASSERT_TRUE(screen::pumpUntil([&] { return native.count("mediaOpen") == 1; }, "the open sent"));
  EXPECT_EQ(harness.status(), "Opening clip.webm…");
  EXPECT_TRUE(page.busy());
  // One millisecond short of the limit; the next advance makes exactly 8000.
  clock.advance(7999ms);
  screen::pump();
  EXPECT_TRUE(page.busy()) << "still within the limit";
  clock.advance(1ms);
  ASSERT_TRUE(harness.waitForStatus("Media playback took too long. Please try again."));
  EXPECT_FALSE(page.busy());
  EXPECT_TRUE(harness.enabled("media-play-pause"));
  // An open that timed out must not go on to start playback.
  EXPECT_EQ(native.count("mediaToggle"), 0);

  // Play/Pause goes through the same limit.
  native.answer("mediaToggle", Answer::never);
  screen::press(harness.window(), "media-play-pause");
  EXPECT_EQ(harness.status(), "Starting playback…");
  // The limit counts from the press, not from the opening of the page: the clock already stands at
  // 8000 and now reaches 16000.
  clock.advance(8000ms);
  ASSERT_TRUE(harness.waitForStatus("Media playback took too long. Please try again."));
  EXPECT_FALSE(page.playing());
}

// A refusal differs from silence: it has its own sentence and needs no clock. As after a timeout,
// no start may follow the failed open.
TEST_F(NativeMediaPlayerTest, ARefusalMakesPlaybackUnavailable) {
  ScriptedNativeApps native;
  native.answer("mediaOpen", Answer::error);
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = "/media/clip.webm"});
  ASSERT_TRUE(harness.waitForStatus("Media playback is unavailable. Please try again."));
  EXPECT_FALSE(page.busy());
  EXPECT_EQ(native.count("mediaToggle"), 0);
  std::optional<engine::MethodCall> open = native.last("mediaOpen");
  ASSERT_TRUE(open);
  // The order of the arguments is part of the check: "owner" has to be the first entry, not merely
  // present.
  EXPECT_EQ(open->arguments.get<engine::EncodableMap>().entries().front().first.get<std::string>(), "owner");
  EXPECT_EQ(textOf(*open, "path"), "/media/clip.webm");
  EXPECT_GT(numberOf(*open, "width"), 0);
}

// A refused command shows its sentence in the same step that gives the controls back: the page
// is never left busy under "unavailable", nor playing.
TEST_F(NativeMediaPlayerTest, ARefusedPlayOrSeekShowsUnavailableWithTheControlsBack) {
  const char* const kUnavailable = "Media playback is unavailable. Please try again.";
  struct Case {
    const char* name;
    const char* refused;
    const char* pressed;  // null: refused within the open, which starts playback itself
  };
  const Case cases[] = {{"the start after the open", "mediaToggle", nullptr},
                        {"Play/Pause", "mediaToggle", "media-play-pause"},
                        {"a skip forward", "mediaSeek", "media-forward"}};
  // Each row gets its own native side and page, so neither counts nor scripted answers carry over
  // to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedNativeApps native;
    // The open sends its own "mediaToggle", so a refusal meant for that start must be scripted
    // before the page opens. For the pressed rows it is set after the open, or the preparation
    // itself would be refused.
    if (!c.pressed) native.answer(c.refused, Answer::error);
    PlayerHarness harness;
    DiroNativeMediaPlayerScreen& page = harness.open({.path = "/media/clip.webm"});
    if (c.pressed) {
      ASSERT_TRUE(screen::pumpUntil([&] { return native.count("mediaToggle") == 1 && !page.busy(); }, "the open done"));
      // Gives the page a place and a length, so the skip forward starts at 10 with 230 seconds
      // still ahead.
      native.sendMedia("position", "10:240");
      native.answer(c.refused, Answer::error);
      screen::press(harness.window(), c.pressed);
    }
    ASSERT_TRUE(harness.waitForStatus(kUnavailable)) << ::testing::PrintToString(harness.statuses());
    EXPECT_FALSE(page.busy());
    EXPECT_FALSE(page.playing());
    EXPECT_EQ(harness.label("media-play-pause"), "Play");
    EXPECT_TRUE(harness.enabled("media-play-pause"));
    // At least one, not exactly one: in the Play/Pause row the open already sent a successful
    // "mediaToggle", and the refused press adds a second.
    EXPECT_GE(native.count(c.refused), 1);
  }
}

// The page is bound to the account that was signed in when it opened. A sign-in as someone else
// must stop playback, disable the controls and make the page deaf to later events.
TEST_F(NativeMediaPlayerTest, AnotherAccountStopsEverything) {
  accounts::testing::SignedInTestAccount account;
  account.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"), accounts::testing::SignedInTestAccount::kPassword);
  ScriptedNativeApps native;
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = "/media/clip.webm", .auth = account.controller.get()});
  ASSERT_TRUE(screen::pumpUntil([&] { return native.count("mediaToggle") == 1 && !page.busy(); }, "the open done"));
  native.sendMedia("playing", "Media playing.");
  // Runs the main loop until the sign-in is done; the page's reaction is waited for separately
  // below.
  ASSERT_TRUE(platform::runUntilComplete(account.controller->signIn("other", accounts::testing::SignedInTestAccount::kPassword)));
  ASSERT_TRUE(harness.waitForStatus("The listening account changed. Reopen the player."));
  // The stop may be sent more than once during the change, so the count has a lower bound only.
  EXPECT_TRUE(screen::pumpUntil([&] { return native.count("mediaStop") >= 1; }, "the stop sent"));
  EXPECT_FALSE(harness.enabled("media-play-pause"));
  native.sendMedia("playing", "Media playing.");
  EXPECT_EQ(harness.status(), "The listening account changed. Reopen the player.") << "events of the old account are ignored";
}

// The shell takes its tab host apart (the binding with it) while a closed page still waits to
// be destroyed: the page's going must not reach for the binding that went first.
TEST_F(NativeMediaPlayerTest, APageDestroyedAfterItsTabHostLeavesTheGoneBindingAlone) {
  // The unanswered open keeps a call pending while the page is destroyed, which is the harder case
  // for its teardown.
  ScriptedNativeApps native;
  native.answer("mediaOpen", Answer::never);
  screen::TestWindow window;
  Gtk::Box root;
  auto binding = std::make_unique<page_services::DiroRingPressBinding>();
  platform::ValueNotifier<bool> hides{false};
  auto scope = std::make_unique<page_services::DiroRingPressScope>(binding.get(), &hides, true);
  std::optional<ui::ScopeAttachment> attached = page_services::DiroRingPressScope::attach(root, *scope);
  // Built by hand rather than with the harness, whose binding is a member and could not be
  // destroyed ahead of the page. The page is held here by its own pointer, so leaving the box does
  // not destroy it.
  auto page = std::make_unique<DiroNativeMediaPlayerScreen>(devices::DiroMethodChannelNativeAppsBridge::instance(),
                                                            DiroNativeMediaPlayerOptions{.path = "/media/clip.webm"});
  root.pack_start(*page);
  window.show(root);
  ASSERT_TRUE(screen::pumpUntil([&] { return native.count("mediaOpen") == 1; }, "the open sent"));
  root.remove(*page);
  screen::pump();
  // Taken apart from the outside in: the attachment refers to the scope and the scope to the
  // binding, so each goes before what it points to. Only then does the page go.
  attached.reset();
  scope.reset();
  binding.reset();
  page.reset();  // under the address sanitizer, any use of the gone binding fails here
  screen::pump();
}

// The open is never answered, so the page is busy when it is covered. Covering has to send the
// stop, withdraw the claim on the tab host and end the wait; otherwise the controls would still be
// disabled on return.
TEST_F(NativeMediaPlayerTest, HidingStopsTheSurfaceAndLeavesThePageUsableWhenShownAgain) {
  ScriptedNativeApps native;
  native.answer("mediaOpen", Answer::never);
  PlayerHarness harness({.tabHost = true});
  DiroNativeMediaPlayerScreen& page = harness.open({.path = "/media/clip.webm"});
  ASSERT_TRUE(screen::pumpUntil([&] { return native.count("mediaOpen") == 1; }, "the open sent"));
  ASSERT_TRUE(page.busy());
  screen::pump();
  EXPECT_TRUE(harness.binding.nativeSurfaceActive().value());

  harness.cover();
  EXPECT_FALSE(page.visibleNow());
  EXPECT_TRUE(screen::pumpUntil([&] { return native.count("mediaStop") == 1; }, "the stop sent"));
  EXPECT_TRUE(screen::pumpUntil([&] { return !harness.binding.nativeSurfaceActive().value(); }, "no surface shown"));
  harness.uncover();
  EXPECT_TRUE(page.visibleNow());
  EXPECT_FALSE(page.busy());
  for (const char* key : {"media-choose", "media-play-pause", "media-stop", "media-forward"}) {
    EXPECT_TRUE(harness.enabled(key)) << key;
  }
  EXPECT_EQ(native.count("mediaToggle"), 0) << "showing again starts nothing";
}

// The page compares its viewport at each frame with the place it last sent, so drawing alone costs
// no call to the runner. The counts of "resize" go 0, 1, 2, 3: unchanged frames, a move, a refused
// move, and the same move repeated.
TEST_F(NativeMediaPlayerTest, TheSurfaceIsPlacedAgainOnlyWhenTheViewportMoved) {
  ScriptedNativeApps native;
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = "/media/clip.webm"});
  ASSERT_TRUE(screen::pumpUntil([&] { return native.count("mediaToggle") == 1 && !page.busy(); }, "the open done"));
  for (int frame = 0; frame < 3; ++frame) {
    // Forces real frames at an unchanged size; without the request there might be nothing to draw
    // and the check would prove little.
    harness.window().queue_draw();
    screen::pumpFrame(harness.window());
  }
  EXPECT_EQ(native.count("resize"), 0) << "the rectangle has not changed";
  harness.window().resize(360, 640);
  ASSERT_TRUE(screen::pumpUntil([&] { return native.count("resize") == 1; }, "the new place sent"));
  EXPECT_EQ(numberOf(*native.last("resize"), "height"), page.viewportRectangle().height);
  screen::pumpFrame(harness.window());
  EXPECT_EQ(native.count("resize"), 1);

  // A move the runner refused is sent again at the next frame, and changes nothing else.
  native.answer("resize", Answer::error);
  harness.window().resize(360, 600);
  ASSERT_TRUE(screen::pumpUntil([&] { return native.count("resize") == 2; }, "the refused place"));
  // Lets the refusal reach the page, which must learn that this place was not taken before it can
  // send it again.
  screen::pump();
  native.answer("resize", Answer::success);
  // The window keeps its size here, so a third call can come only from the place that is still
  // owed.
  harness.window().queue_draw();
  ASSERT_TRUE(screen::pumpUntil([&] { return native.count("resize") == 3; }, "the place sent again"));
  EXPECT_EQ(numberOf(*native.last("resize"), "height"), page.viewportRectangle().height);
  EXPECT_EQ(harness.status(), "Starting playback…") << "a refused move is no failure of playback";
}

TEST_F(NativeMediaPlayerTest, TwoPagesHaveTwoOwners) {
  ScriptedNativeApps native;
  PlayerHarness first;
  PlayerHarness second;
  const std::string a = first.open({}).ownerId();
  const std::string b = second.open({}).ownerId();
  EXPECT_NE(a, b);
  // The prefix "diro-media-" is 11 characters long, so the rest is the number. Pages are numbered
  // in the order they are made: if the first is 7, the second must be 8. Both harnesses stay
  // alive, so the owners coexist.
  EXPECT_EQ(std::stoi(b.substr(11)), std::stoi(a.substr(11)) + 1);
}

TEST_F(NativeMediaPlayerTest, ThePageReadsInEveryPresentationAndHasATabletForm) {
  // One native side serves all rounds and its counts keep adding up, so readiness is read from the
  // page's status below and not from the number of calls.
  ScriptedNativeApps native;
  for (const screen::PresentationCase& look : screen::allPresentations()) {
    SCOPED_TRACE(look.name);
    for (auto [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
      screen::TestWindow window(width, height);
      Gtk::Box root;
      screen::Presented presented(root, look);
      page_services::DiroAppearanceController appearance;
      ui::ScopeAttachment refined = page_services::DiroAppearanceScope::attach(root, appearance);
      ui::Navigator navigator;
      root.pack_start(navigator);
      window.show(root);
      auto owned = std::make_unique<DiroNativeMediaPlayerScreen>(devices::DiroMethodChannelNativeAppsBridge::instance(),
                                                                 DiroNativeMediaPlayerOptions{.path = "/media/clip.webm"});
      (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(owned), ui::RouteSettings{"media-player"}));
      // The route owns the page after the push, so it is looked up again by its key.
      auto& page = screen::find<DiroNativeMediaPlayerScreen>(window, "media-player");
      // The open's calls wait on the main loop behind the wide window's first textured
      // backdrop, seconds of per-pixel work in a sanitized build on a loaded machine.
      ASSERT_TRUE(screen::pumpUntil([&] { return page.status() == "Starting playback…" && !page.busy(); },
                                    "the open done", 20s))
          << page.status();
      native.sendMedia("playing", "Media playing.");
      screen::pumpFrame(window.window());
      EXPECT_TRUE(screen::showsText(window, "Playback status"));
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      screen::saveScreenshot(window.window(), look.screenshotName("native-media-player-" + size));
      // Removal changes the navigator's history, so the loop walks this copy, topmost route first.
      // The pump that follows lets the pages finish going before the window and the scopes around
      // them are destroyed.
      std::vector<std::shared_ptr<ui::Route>> routes = navigator.history();
      for (auto route = routes.rbegin(); route != routes.rend(); ++route) navigator.removeRoute(*route);
      screen::pump();
    }
  }
}

}  // namespace
}  // namespace diro::media::testing
