/*
 * Runs the portal in a real window with real WebKit pages, while the video site's script, the
 * device tree, the cgroups and the clock are replaced through PortalSettings. A PortalTest takes
 * settings(), changes what it needs, registers the portal once, and then acts through the method
 * channels or the keyboard. Results come back as "state" calls on the channels, as key messages,
 * or as the title of the page shown. Pages and timers run on the main loop, so such results are
 * awaited with pumpUntil and not read at once. The tests at the end check the page helpers and the
 * standard settings without a window.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <webkit2/webkit2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include <diro/testing/window_input.h>

#include "fake_cgroup_tree.h"
#include "player_page.h"
#include "portal_settings.h"
#include "surface_test_kit.h"

namespace diro::portal {
namespace {

using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResponse;
using runner::testing::ApplicationChannel;
using runner::testing::argumentsOf;
using runner::testing::MessageLog;
using runner::testing::pumpFor;
using runner::testing::pumpUntil;
using runner::testing::SurfaceWindow;
using runner::testing::TemporaryDirectory;
using runner::testing::writeTextFile;
using namespace std::chrono_literals;

// Stands in for the video site's embedded-player script: a player that becomes ready at
// once, plays, reports one error the site knows and one it does not, and shows each call
// the page makes in the document title.
constexpr char kFakePlayerScript[] =
    "window.YT={Player:function(id,o){var self=this;this.t=12.7;this.d=345.2;"
    "this.playVideo=function(){document.title='play';};this.pauseVideo=function(){document.title='pause';};"
    "this.unMute=function(){};this.setVolume=function(){};"
    "this.getCurrentTime=function(){return self.t;};this.getDuration=function(){return self.d;};"
    "this.seekTo=function(s,a){document.title='seek:'+s+':'+a;};"
    "setTimeout(function(){o.events.onReady({target:self});o.events.onStateChange({data:1});"
    "o.events.onError({data:1500});o.events.onError({data:150});},10);}};"
    "setTimeout(function(){window.onYouTubeIframeAPIReady();},0);";

// Base64 lets the script's quotes and braces stand in an address without escaping, and the page
// can load it with no server. The encoded text belongs to the caller, so it is copied and then
// freed.
std::string dataAddress(const std::string& script) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(script.data()), script.size());
  std::string address = std::string("data:text/javascript;base64,") + encoded;
  g_free(encoded);
  return address;
}

// Reads everything the channel has recorded, in order of arrival. Finding a state in the result
// means that it came at some time, not that it is the latest one.
std::vector<std::string> statesOf(const ApplicationChannel& channel) {
  std::vector<std::string> states;
  for (const MethodCall& call : channel.received()) {
    if (call.method == "state" && call.arguments.is<std::string>()) states.push_back(call.arguments.get<std::string>());
  }
  return states;
}

bool contains(const std::vector<std::string>& states, const std::string& state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

class PortalTest : public ::testing::Test {
 protected:
  PortalTest()
      : youtube_(window_.view(), "diro/youtube_player"),
        zudo_(window_.view(), "diro/zudo_portal"),
        keys_(window_.view(), "diro/media_keys") {
    radioPage_ = directory_.file("radio.html");
    // The page writes into its own title whether it can see the message handler named "portal",
    // which makes the answer readable from the test.
    writeTextFile(radioPage_,
                  "<html><body><script>document.title=(window.webkit&&window.webkit.messageHandlers&&"
                  "window.webkit.messageHandlers.portal)?'handler':'no-handler';</script></body></html>");
    std::filesystem::create_directories(directory_.file("run"));
  }

  // Starts with nothing in the device tree and no memory profile, so neither a power key reader
  // nor a lease comes into play unless a test adds the files. The proc tree is the real one,
  // because the web process is real too.
  PortalSettings settings() {
    PortalSettings settings;
    settings.applicationId = "org.orvonix.test";
    settings.playerScriptAddress = dataAddress(kFakePlayerScript);
    settings.radioAddress = "file://" + radioPage_;
    settings.sysRoot = directory_.file("sys");
    settings.devRoot = directory_.file("dev");
    // Each call takes the next entry, and later calls repeat the last: with {100, 200} the third
    // call gives 200 again. The list must not be empty, since size() - 1 would wrap round. A test
    // that needs other times sets them before registering the portal.
    settings.clock = [this] { return clockTimes_[std::min(clockCalls_++, clockTimes_.size() - 1)]; };
    settings.thermalHoldPath = directory_.file("thermal-hold");
    // Short, so that a test sees several checks of the hold file within a fraction of a second;
    // the standard interval is 2000.
    settings.thermalIntervalMs = 50;
    settings.leasePaths.procRoot = "/proc";
    settings.leasePaths.cgroupRoot = directory_.file("cgroup");
    settings.leasePaths.runtimeDirectory = directory_.file("run");
    settings.leasePaths.profilePath = directory_.file("no-profile.conf");
    settings.cgroups = std::make_shared<testing::FakeCgroupDirectories>();
    return settings;
  }

  void registerPlayer(PortalSettings settings) {
    registerPortal(window_.window(), window_.overlay(), window_.view(), std::move(settings));
  }

  EncodableValue openArguments(const std::string& id, double x = 10, double width = 400) {
    return argumentsOf({{"x", x}, {"y", 20}, {"width", width}, {"height", 300}, {"id", id}});
  }

  // Looks through the overlay anew on each call and takes no reference, so the result must not be
  // kept across a close. It is null when no web view is there.
  WebKitWebView* player() const {
    WebKitWebView* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(window_.overlay()));
    for (GList* child = children; child; child = child->next) {
      if (WEBKIT_IS_WEB_VIEW(child->data)) found = WEBKIT_WEB_VIEW(child->data);
    }
    // The list is a new one that the caller has to free; the widgets in it still belong to the
    // overlay.
    g_list_free(children);
    return found;
  }

  // The player is looked up again in each round, because it may vanish meanwhile, and its title is
  // null until the page has set one.
  bool titleBecomes(const std::string& title) {
    return pumpUntil([&] {
      const char* shown = player() ? webkit_web_view_get_title(player()) : nullptr;
      return shown && title == shown;
    });
  }

  // Waits for "ready" on both channels, so a test that follows can rely on either one.
  bool openReadyVideo() {
    if (!youtube_.call("open", openArguments("abcDEF_12-z")).ok()) return false;
    return pumpUntil([&] { return contains(statesOf(youtube_), "ready") && contains(statesOf(zudo_), "ready"); });
  }

  // A failed ASSERT leaves just this helper, and the calling test goes on. A response without a
  // message is compared as an empty text.
  void expectError(const MethodResponse& response, const char* code, const char* message) {
    ASSERT_EQ(response.kind, MethodResponse::Kind::error);
    EXPECT_EQ(response.code, code);
    EXPECT_EQ(response.message.value_or(""), message);
  }

  // Presses the key through the window system; true when a handler before the window's own
  // took it.
  bool pressKey(guint keyval) {
    // The probe is connected last, so it runs only if the handlers connected to the window earlier
    // let the key pass. One that returns TRUE ends the emission, and the flag stays false.
    bool reachedWindow = false;
    const gulong probe = g_signal_connect(window_.window(), "key-press-event",
                                          G_CALLBACK(+[](GtkWidget*, GdkEventKey*, gpointer reached) -> gboolean {
                                            *static_cast<bool*>(reached) = true;
                                            // The probe only watches: FALSE lets the key go on to
                                            // the window's own handling.
                                            return FALSE;
                                          }),
                                          &reachedWindow);
    diro::testing::input::key(GTK_WIDGET(window_.window()), keyval);
    // The handler holds the address of a local variable, so it has to go before this function
    // returns.
    g_signal_handler_disconnect(window_.window(), probe);
    return !reachedWindow;
  }

  TemporaryDirectory directory_;
  std::string radioPage_;
  std::vector<int64_t> clockTimes_{0};
  std::atomic<std::size_t> clockCalls_{0};
  // The order matters. The channels below are built from this window's view, and the clock
  // callback uses the two members above, which are destroyed after the window.
  SurfaceWindow window_;
  ApplicationChannel youtube_;
  ApplicationChannel zudo_;
  ApplicationChannel keys_;
};

TEST_F(PortalTest, PlayerReportsReachTheirChannels) {
  MessageLog log;
  registerPlayer(settings());
  ASSERT_TRUE(openReadyVideo());
  // The fake player stands at 12.7 of 345.2 seconds, and the report carries whole seconds with the
  // fraction cut off.
  ASSERT_TRUE(pumpUntil([&] { return contains(statesOf(youtube_), "time:12:345"); }));
  // The script raises error 1500 before error 150. Once 150 has arrived, a forwarded 1500 would
  // already be in the list, so its absence can be checked without a further wait.
  ASSERT_TRUE(pumpUntil([&] { return contains(statesOf(zudo_), "error:150"); }));

  for (const ApplicationChannel* channel : {&youtube_, &zudo_}) {
    const auto states = statesOf(*channel);
    EXPECT_TRUE(contains(states, "playing"));
    EXPECT_TRUE(contains(states, "error:150"));
    EXPECT_FALSE(contains(states, "error:1500"));
  }
  // Time reports belong to the video channel alone; rfind with position 0 tests for the prefix.
  for (const std::string& state : statesOf(zudo_)) EXPECT_NE(state.rfind("time:", 0), 0u) << state;

  // What goes to both channels is logged; time reports are not.
  EXPECT_EQ(log.count("DIRO_ZUDO_PLAYER ready"), 1);
  EXPECT_EQ(log.count("DIRO_ZUDO_PLAYER error:150"), 1);
  for (const std::string& message : log.messages()) {
    EXPECT_EQ(message.find("time:"), std::string::npos) << message;
    EXPECT_EQ(message.find("error:1500"), std::string::npos) << message;
  }
}

TEST_F(PortalTest, ControlsReachThePlayerPage) {
  registerPlayer(settings());
  ASSERT_TRUE(openReadyVideo());
  ASSERT_TRUE(youtube_.call("pause").ok());
  // Each call overwrites the same title, so its effect has to be seen before the next call is
  // made.
  EXPECT_TRUE(titleBecomes("pause"));
  ASSERT_TRUE(zudo_.call("seek", argumentsOf({{"seconds", 42.5}})).ok());
  EXPECT_TRUE(titleBecomes("seek:42.5:true"));
  // The fake seekTo changes the title but not the time. The step of ten seconds therefore starts
  // from 12.7 again, not from 42.5, and gives 22.7.
  ASSERT_TRUE(youtube_.call("forward").ok());
  EXPECT_TRUE(titleBecomes("seek:22.7:true"));
  // Just inside the accepted range, which ends below 100000000, so the request reaches the page
  // and the limit to 345.2 is applied there.
  ASSERT_TRUE(youtube_.call("seek", argumentsOf({{"seconds", 99999999.5}})).ok());
  EXPECT_TRUE(titleBecomes("seek:345.2:true"));  // limited to the duration
  ASSERT_TRUE(youtube_.call("play").ok());
  EXPECT_TRUE(titleBecomes("play"));
}

TEST_F(PortalTest, ReportsWithoutThePagesPrefixAreIgnored) {
  registerPlayer(settings());
  ASSERT_TRUE(openReadyVideo());
  // Forgets the states seen so far, so that a "paused" found below can only come from the message
  // posted next.
  youtube_.clearReceived();
  webkit_web_view_evaluate_javascript(player(),
                                      "window.webkit.messageHandlers.portal.postMessage('paused');"
                                      "document.title=String(document.scripts.length);",
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The title is set after the message in the same script, so seeing it proves that the message
  // has been posted.
  ASSERT_TRUE(titleBecomes("1"));  // only the site's script: the page's own is gone
  // The message may still be on its way between the processes. Time is allowed for it to arrive
  // before its absence is taken as the result.
  pumpFor(300ms);
  EXPECT_FALSE(contains(statesOf(youtube_), "paused"));
}

TEST_F(PortalTest, TheThermalHoldClosesThePlayer) {
  registerPlayer(settings());
  writeTextFile(directory_.file("thermal-hold"), "");
  // Three intervals of 50 ms, enough for the hold file to be noticed.
  pumpFor(150ms);  // nothing plays: nothing happens
  EXPECT_TRUE(statesOf(youtube_).empty());
  ::unlink(directory_.file("thermal-hold").c_str());

  // The hold file has been removed by now, so the player can open; what closes it is the file's
  // return during playback.
  ASSERT_TRUE(openReadyVideo());
  writeTextFile(directory_.file("thermal-hold"), "");
  ASSERT_TRUE(pumpUntil([&] { return contains(statesOf(zudo_), "error:thermal"); }));
  EXPECT_TRUE(contains(statesOf(youtube_), "error:thermal"));
  EXPECT_EQ(player(), nullptr);
  expectError(youtube_.call("play"), "player", "Open a video first");
}

TEST_F(PortalTest, RequestsAreCheckedBeforeThePlayerChanges) {
  registerPlayer(settings());
  expectError(youtube_.call("play"), "player", "Open a video first");
  expectError(youtube_.call("seek", argumentsOf({{"seconds", 1}})), "player", "Open a video first");
  // In turn: a width just under 200, an x just over 10000, arguments that are no map, and a width
  // given as text. All four get the same geometry error.
  for (const EncodableValue& arguments :
       {openArguments("abcDEF_12-z", 10, 199.9), openArguments("abcDEF_12-z", 10000.1), EncodableValue("x"),
        argumentsOf({{"x", 0}, {"y", 0}, {"width", "400"}, {"height", 400}, {"id", "abcDEF_12-z"}})}) {
    expectError(youtube_.call("open", arguments), "geometry", "A finite viewport of at least 200 by 200 is required");
  }
  expectError(zudo_.call("resize", argumentsOf({{"x", -1}, {"y", 0}, {"width", 400}, {"height", 400}})), "geometry",
              "A finite viewport of at least 200 by 200 is required");
  // An x and a width of exactly 10000 are still valid, so the geometry check passes and the ID is
  // what is refused. The IDs are one character short, one with a character that is not allowed,
  // and one too long.
  for (const char* id : {"abcDEF_12-", "abcDEF?12-z", "abcDEF_12-zz"}) {
    expectError(youtube_.call("open", openArguments(id, 10000, 10000)), "video", "Invalid video ID");
  }
  expectError(zudo_.call("page", argumentsOf({{"x", 0}, {"y", 0}, {"width", 400}, {"height", 400},
                                              {"uri", "https://example.com/"}})),
              "page", "Unsupported page");
  // None of the refused requests has created a web view.
  EXPECT_EQ(player(), nullptr);
  EXPECT_EQ(youtube_.call("mute").kind, MethodResponse::Kind::notImplemented);

  ASSERT_TRUE(openReadyVideo());
  // The upper end, 100000000, is itself refused. A negative position, a position given as text and
  // a bare number without a map get the same answer.
  for (const EncodableValue& arguments : {argumentsOf({{"seconds", 100000000}}), argumentsOf({{"seconds", -1}}),
                                          argumentsOf({{"seconds", "5"}}), EncodableValue(5)}) {
    expectError(youtube_.call("seek", arguments), "seek", "A finite playback position is required");
  }
  // A refused open still moves the player.
  expectError(youtube_.call("open", argumentsOf({{"x", 30}, {"y", 40}, {"width", 250}, {"height", 260}, {"id", "?"}})),
              "video", "Invalid video ID");
  // The new rectangle shows in the widget's position only after a layout pass, so one is requested
  // and then awaited.
  gtk_widget_queue_resize(GTK_WIDGET(window_.overlay()));
  // Neither value can pass for the expected 30 and 40 before a translation has succeeded.
  int x = -1, y = -1;
  ASSERT_TRUE(pumpUntil([&] {
    return gtk_widget_translate_coordinates(GTK_WIDGET(player()), GTK_WIDGET(window_.overlay()), 0, 0, &x, &y) &&
           x == 30 && y == 40;
  }));
  ASSERT_TRUE(youtube_.call("close").ok());
  EXPECT_EQ(player(), nullptr);
  expectError(youtube_.call("play"), "player", "Open a video first");
  // Unlike "play" and "seek", these two succeed when no player is open.
  EXPECT_TRUE(youtube_.call("stop").ok());
  EXPECT_TRUE(zudo_.call("interrupt").ok());
  // Without a player a valid resize only moves the stored rectangle.
  EXPECT_TRUE(zudo_.call("resize", argumentsOf({{"x", 0}, {"y", 0}, {"width", 200}, {"height", 200}})).ok());
}

TEST_F(PortalTest, TheRadioPageGetsNoMessageHandler) {
  registerPlayer(settings());
  ASSERT_TRUE(zudo_.call("page", argumentsOf({{"x", 0}, {"y", 0}, {"width", 400}, {"height", 400},
                                              {"uri", "file://" + radioPage_}, {"zoom", 1.5}})).ok());
  // The title shows what the page's script found: the handler through which the video page reports
  // is not offered to this page.
  EXPECT_TRUE(titleBecomes("no-handler"));
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(player()), 1.5);
}

TEST_F(PortalTest, AFailedPlayerScriptAndAnEndedWebProcessAreReported) {
  PortalSettings unreachable = settings();
  // A loopback port on which nothing is expected to listen, so the script fails to load without
  // any use of the network.
  unreachable.playerScriptAddress = "http://127.0.0.1:9/iframe_api";
  registerPlayer(unreachable);
  // The call itself succeeds, because the script is loaded only afterwards. Its failure arrives
  // later as the state "error:0".
  ASSERT_TRUE(youtube_.call("open", openArguments("abcDEF_12-z")).ok());
  ASSERT_TRUE(pumpUntil([&] { return contains(statesOf(zudo_), "error:0"); }));

  webkit_web_view_terminate_web_process(player());
  ASSERT_TRUE(pumpUntil([&] { return contains(statesOf(youtube_), "error:process"); }));
  EXPECT_NE(player(), nullptr);  // left in place until it is closed
}

// The web process that the player page runs in is protected while the page plays.
TEST_F(PortalTest, AReadyPlayerTakesThePlaybackLeaseUntilItCloses) {
  PortalSettings leased = settings();
  writeTextFile(leased.leasePaths.profilePath, "memory_low_bytes=33554432\n", 0600);
  // The fake cgroup tree holds the cgroup that this program (and so its web process) runs in.
  std::istringstream lines(testing::readWhole("/proc/self/cgroup"));
  std::string starting;
  for (std::string line; std::getline(lines, line);) {
    // The same form that the lease reads: "0::/a" gives "/a".
    if (line.rfind("0::/", 0) == 0) starting = line.substr(3);
  }
  ASSERT_FALSE(starting.empty());
  const std::string original = leased.leasePaths.cgroupRoot + starting;
  // The fake's mkdir creates a single level, so the starting cgroup has to exist before the lease
  // directory can be made in it.
  std::filesystem::create_directories(original);
  writeTextFile(original + "/cgroup.procs", "");
  const std::string statePath = leased.leasePaths.runtimeDirectory + "/diro-youtube-playback.state";
  registerPlayer(leased);

  ASSERT_TRUE(openReadyVideo());
  // The state file may appear after the "ready" report that openReadyVideo() waits for, so it is
  // awaited separately.
  ASSERT_TRUE(pumpUntil([&] { return ::access(statePath.c_str(), F_OK) == 0; }));
  // The ID of the web process is not known to the test, so just the line with the profile's value
  // is compared.
  EXPECT_NE(testing::readWhole(statePath).find("memory_low_bytes=33554432\n"), std::string::npos);

  ::testing::internal::CaptureStderr();
  // The release is part of the close: the log line, the state file and the lease directory are
  // checked right after the answer, with no wait. The comparison is exact, so a second log line
  // would fail the test.
  ASSERT_TRUE(youtube_.call("close").ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "DIRO_YOUTUBE_LEASE released reason=player-close\n");
  EXPECT_NE(::access(statePath.c_str(), F_OK), 0);
  EXPECT_FALSE(std::filesystem::exists(original + "/diro-youtube-playback"));
}

TEST_F(PortalTest, APageThatFailsToLoadIsReported) {
  PortalSettings missing = settings();
  missing.radioAddress = "file://" + directory_.file("no-such-radio.html");
  registerPlayer(missing);
  // The address equals the configured radio address and is therefore accepted. That the file does
  // not exist is found only when the page loads, so it is reported as a state on both channels.
  ASSERT_TRUE(zudo_.call("page", argumentsOf({{"x", 0}, {"y", 0}, {"width", 400}, {"height", 400},
                                              {"uri", missing.radioAddress}})).ok());
  ASSERT_TRUE(pumpUntil([&] { return contains(statesOf(youtube_), "error:load"); }));
  EXPECT_TRUE(contains(statesOf(zudo_), "error:load"));
}

TEST_F(PortalTest, VolumeKeysGoToTheApplicationOnlyWhileThePlayerHasTheFocus) {
  registerPlayer(settings());
  // There is no player yet, so the key goes through to the window and no message is sent.
  EXPECT_FALSE(pressKey(GDK_KEY_AudioRaiseVolume));
  ASSERT_TRUE(openReadyVideo());
  gtk_widget_grab_focus(GTK_WIDGET(player()));
  EXPECT_TRUE(pressKey(GDK_KEY_AudioRaiseVolume));
  EXPECT_TRUE(pressKey(GDK_KEY_AudioLowerVolume));
  window_.view()->takeFocusBack();
  EXPECT_FALSE(pressKey(GDK_KEY_AudioRaiseVolume));
  ASSERT_TRUE(pumpUntil([&] { return keys_.received().size() >= 2; }));
  // Leaves time for a message too many to arrive. Four presses were made, but only the two during
  // the player's focus may be reported.
  pumpFor(100ms);
  ASSERT_EQ(keys_.received().size(), 2u);
  EXPECT_EQ(keys_.received()[0].method, "volume");
  EXPECT_EQ(keys_.received()[0].arguments.integer(), 5);
  EXPECT_EQ(keys_.received()[1].arguments.integer(), -5);
}

TEST_F(PortalTest, ThePowerKeyReachesTheApplication) {
  const std::string device = directory_.file("sys/class/input/event4/device");
  std::filesystem::create_directories(device);
  writeTextFile(device + "/name", "axp20x-pek\n");
  std::filesystem::create_directories(directory_.file("dev/input"));
  ::mkfifo(directory_.file("dev/input/event4").c_str(), 0600);
  // Opened for reading as well as writing, so that neither this open nor the portal's waits for
  // the other end of the FIFO.
  const int writer = ::open(directory_.file("dev/input/event4").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // One entry for each key event, in microseconds. The first press lasts from 100 to 200 and is
  // short; the second lasts from 1000000 to 2000000, one full second, and counts as long because
  // it exceeds 0.9 seconds.
  clockTimes_ = {100, 200, 1000000, 2000000};
  registerPlayer(settings());

  auto send = [&](int32_t value) {
    // The layout of an input record on a 64-bit system: 16 bytes of time, then the type, the code
    // and the value. The time stays zero, since the length of a press is measured with the clock
    // from the settings. The value is 1 for a press and 0 for a release.
    unsigned char record[24] = {};
    const uint16_t type = 1, code = 116;
    std::memcpy(record + 16, &type, 2);
    std::memcpy(record + 18, &code, 2);
    std::memcpy(record + 20, &value, 4);
    ASSERT_EQ(::write(writer, record, sizeof record), 24);
  };
  send(1);
  send(0);
  send(1);
  send(0);
  ASSERT_TRUE(pumpUntil([&] { return keys_.received().size() >= 2; }));
  EXPECT_EQ(keys_.received()[0].method, "power");
  EXPECT_TRUE(keys_.received()[0].arguments.isNull());
  EXPECT_EQ(keys_.received()[1].method, "powerLongPress");
  window_.destroy();  // joins the reader while it waits for input
  ::close(writer);
}

TEST(PlayerPageTest, SortsThePagesReportsByWhereTheyGo) {
  struct Case {
    const char* text;
    PlayerReport report;
  };
  const PlayerReport both = PlayerReport::bothChannels, video = PlayerReport::videoChannelOnly,
                     none = PlayerReport::ignored;
  // An error code may have up to three digits and each time up to eight, so "error:1500" and a
  // time of nine digits are ignored. The match covers the whole text and minds capitals: a
  // trailing space or "Ready" is enough to fail.
  for (const Case& c : {Case{"ready", both}, Case{"buffering", both}, Case{"playing", both}, Case{"paused", both},
                        Case{"ended", both}, Case{"error:0", both}, Case{"error:150", both},
                        Case{"error:1500", none}, Case{"error:", none}, Case{"error:15a", none},
                        Case{"time:12:345", video}, Case{"time:12345678:87654321", video},
                        Case{"time:123456789:345", none}, Case{"time:12:", none}, Case{"time:-1:5", none},
                        Case{"Ready", none}, Case{"ready ", none}, Case{"", none}}) {
    EXPECT_EQ(classifyPlayerReport(c.text), c.report) << c.text;
  }
}

TEST(PlayerPageTest, AcceptsOnlyElevenCharacterVideoIds) {
  for (const char* id : {"abcDEF_12-z", "___________", "-----------", "0123456789A"}) EXPECT_TRUE(validVideoId(id)) << id;
  // The last entry has eleven characters when its newline is counted, so a length check alone
  // would let it through; the same goes for the ones with "?" and with a space.
  for (const char* id : {"abcDEF_12-", "abcDEF?12-z", "abcDEF_12-zz", "abcDEF 12-z", "", "abcDEF_12-\n"}) {
    EXPECT_FALSE(validVideoId(id)) << id;
  }
}

TEST(PlayerPageTest, ControlCallsWriteTheSecondsWithSeventeenDigits) {
  // Seventeen significant digits are enough to give back any double exactly. Trailing zeros are
  // dropped, so 42.5 stays short, while 0.1 shows the nearest double in full.
  EXPECT_EQ(controlScript("seek", 42.5), "diroControl('seek',42.5)");
  EXPECT_EQ(controlScript("play", 0), "diroControl('play',0)");
  EXPECT_EQ(controlScript("seek", 99999999.5), "diroControl('seek',99999999.5)");
  EXPECT_EQ(controlScript("seek", 0.1), "diroControl('seek',0.10000000000000001)");
}

TEST(PortalSettingsTest, TheThermalHoldLiesUnderTheHomeWhateverTheStateDirectory) {
  ::setenv("XDG_STATE_HOME", "/nonexistent/state", 1);
  // The settings are made while the variable is set, so a path built from it would show up in the
  // comparison below.
  const PortalSettings settings = PortalSettings::standard();
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(settings.thermalHoldPath, std::string(g_get_home_dir()) + "/.local/state/diro/thermal-hold");
  EXPECT_EQ(settings.thermalIntervalMs, 2000u);
  EXPECT_EQ(settings.sysRoot, "/sys");
  EXPECT_EQ(settings.devRoot, "/dev");
  EXPECT_EQ(settings.leasePaths.runtimeDirectory, "/run/user/" + std::to_string(::getuid()));
  EXPECT_EQ(settings.leasePaths.cgroupRoot, "/sys/fs/cgroup");
}

}  // namespace
}  // namespace diro::portal
