/*
 * Drives the media bridge as the application would, through its method channel, in a real GTK
 * window with a real web view. A typical test opens a file, toggles it to start playback, and then
 * turns the main loop until an expected state arrives or a limit passes. Received calls pile up in
 * app_, so a test that awaits a repeated state clears them first. Stand-alone helpers write a
 * playable file, read numbers from the page by script, and answer the modal file chooser from a
 * timer.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include <diro/testing/window_input.h>

#include "native_apps_bridge.h"
#include "surface_test_kit.h"

namespace {

using diro::engine::EncodableValue;
using diro::engine::MethodCall;
using diro::engine::MethodResponse;
using diro::runner::testing::ApplicationChannel;
using diro::runner::testing::MessageLog;
using diro::runner::testing::argumentsOf;
using diro::runner::testing::pumpFor;
using diro::runner::testing::pumpUntil;
using diro::runner::testing::SurfaceWindow;
using diro::runner::testing::TemporaryDirectory;
using namespace std::chrono_literals;

// A mono 16-bit PCM file of `seconds` of silence.
void writeWav(const std::string& path, double seconds) {
  const uint32_t rate = 8000;
  // Samples are cut to a whole number before doubling to bytes, so the size stays even. One second
  // gives 8000 samples and 16000 bytes.
  const uint32_t dataSize = static_cast<uint32_t>(rate * seconds) * 2;
  std::ofstream out(path, std::ios::binary);
  // Both helpers write the bytes as they lie in memory, which on a little-endian machine is the
  // order WAV files use.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, so 36 of them and
  // the data are counted.
  u32(36 + dataSize);
  out.write("WAVEfmt ", 8);
  // The format block: 16 bytes long, PCM, one channel, the sample rate, the bytes per second (8000
  // × 2 = 16000), 2 bytes per frame and 16 bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataSize);
  out.write(std::string(dataSize, '\0').data(), dataSize);
}

struct MediaState {
  std::string value;
  std::string detail;
};

// Each test gets its own window, channel and one-second file. Helpers that use ASSERT leave just
// themselves on failure; the test that called them goes on.
class NativeAppsTest : public ::testing::Test {
 protected:
  NativeAppsTest() : app_(window_.view(), "diro/native_apps") {
    // The bridge must be registered before the first call, since it is what installs the handler
    // on the channel.
    diro_native_apps_register(window_.window(), window_.overlay(), window_.view());
    wav_ = directory_.file("tone.wav");
    writeWav(wav_, 1.0);
  }

  // The fractional y shows the rounding: 20.4 is expected to end up as 20.
  EncodableValue openArguments(const std::string& owner, const std::string& path, double width = 320,
                               double height = 200) {
    return argumentsOf({{"owner", owner}, {"x", 10}, {"y", 20.4}, {"width", width}, {"height", height}, {"path", path}});
  }

  // Lists the media states since the last clearReceived, oldest first. Other kinds, such as
  // activity, are skipped, and a missing detail reads as empty text.
  std::vector<MediaState> mediaStates() const {
    std::vector<MediaState> states;
    for (const MethodCall& call : app_.received()) {
      const EncodableValue* kind = call.arguments.member("kind");
      if (call.method != "state" || !kind || kind->get<std::string>() != "media") continue;
      const EncodableValue* detail = call.arguments.member("detail");
      states.push_back({call.arguments.member("value")->get<std::string>(),
                        detail ? detail->get<std::string>() : std::string()});
    }
    return states;
  }

  // Looks through everything received so far, not just what comes after the call, so an earlier
  // "playing" would satisfy it at once. A negative expectation has to wait out the whole limit,
  // which is why those tests pass a short one.
  bool sawMedia(const std::string& value, std::chrono::milliseconds limit = 15s) {
    return pumpUntil(
        [&] {
          for (const auto& state : mediaStates()) {
            if (state.value == value) return true;
          }
          return false;
        },
        limit);
  }

  // Null when the overlay holds no web view. The pointer is borrowed from the overlay and goes
  // stale when the surface is closed, so tests ask again instead of keeping it; just the list is
  // freed here.
  WebKitWebView* surface() const {
    WebKitWebView* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(window_.overlay()));
    for (GList* child = children; child; child = child->next) {
      if (WEBKIT_IS_WEB_VIEW(child->data)) found = WEBKIT_WEB_VIEW(child->data);
    }
    g_list_free(children);
    return found;
  }

  // Measures where the widget really lies in the overlay, so the main loop must have laid it out
  // before the call.
  void expectPlacedAt(WebKitWebView* view, int x, int y, int width, int height) {
    int placedX = -1, placedY = -1;
    ASSERT_TRUE(gtk_widget_translate_coordinates(GTK_WIDGET(view), GTK_WIDGET(window_.overlay()), 0, 0, &placedX,
                                                 &placedY));
    EXPECT_EQ(placedX, x);
    EXPECT_EQ(placedY, y);
    EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(view)), width);
    EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(view)), height);
  }

  void expectError(const MethodResponse& response, const char* code, const char* message) {
    ASSERT_EQ(response.kind, MethodResponse::Kind::error);
    EXPECT_EQ(response.code, code);
    EXPECT_EQ(response.message.value_or(""), message);
  }

  // The order of the members matters: app_ is built from the view of window_, and destruction runs
  // backwards, so the window and its player are gone before the directory with the media file.
  TemporaryDirectory directory_;
  std::string wav_;
  SurfaceWindow window_;
  ApplicationChannel app_;
};

// Follows one file from choice to end. Opening yields a single "prepared" state and no web view;
// the toggle reports "loading" during the call, and the rest arrives while the main loop runs.
TEST_F(NativeAppsTest, AChosenWavPlaysThroughToTheEnd) {
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  ASSERT_EQ(mediaStates().size(), 1u);
  EXPECT_EQ(mediaStates()[0].value, "prepared");
  EXPECT_EQ(mediaStates()[0].detail, "Media selected. Press Play to listen or watch.");
  EXPECT_EQ(surface(), nullptr);  // nothing plays before the first toggle

  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_EQ(mediaStates().back().value, "loading");
  EXPECT_EQ(mediaStates().back().detail, "Loading media…");
  ASSERT_TRUE(sawMedia("ended"));

  // Playing and position states may occur several times, and the last one of each decides its
  // flag. An "error" anywhere fails the test, even if playback later reached the end.
  bool playing = false, position = false;
  for (const auto& state : mediaStates()) {
    if (state.value == "playing") playing = state.detail == "Media playing.";
    if (state.value == "position") position = state.detail.find(':') != std::string::npos;
    if (state.value == "ended") {
      EXPECT_EQ(state.detail, "Playback finished.");
    }
    EXPECT_NE(state.value, "error") << state.detail;
  }
  EXPECT_TRUE(playing);
  EXPECT_TRUE(position);

  // The surface sits at the rectangle the application sent, rounded.
  WebKitWebView* view = surface();
  ASSERT_NE(view, nullptr);
  expectPlacedAt(view, 10, 20, 320, 200);
}

TEST_F(NativeAppsTest, OpenRefusesBadOwnersRectanglesAndFiles) {
  expectError(app_.call("mediaOpen", openArguments("", wav_)), "owner", "Media owner unavailable");
  expectError(app_.call("mediaOpen", EncodableValue()), "owner", "Media owner unavailable");
  // The first two are below 120 before rounding, even 119.5. The last is finite and large enough
  // for the minimum, so it shows that the upper side is checked as well.
  for (double width : {119.4, 119.5, 1e12}) {
    expectError(app_.call("mediaOpen", openArguments("player", wav_, width)), "geometry", "Media viewport unavailable");
  }
  // A number sent as text is not converted: "10" for x spoils the whole rectangle.
  expectError(app_.call("mediaOpen", argumentsOf({{"owner", "player"}, {"x", "10"}, {"y", 0}, {"width", 200},
                                                  {"height", 200}, {"path", wav_}})),
              "geometry", "Media viewport unavailable");
  // Owner and rectangle are checked before the file is touched, so these failures send no state.
  EXPECT_TRUE(mediaStates().empty());

  const std::string mkv = directory_.file("film.mkv");
  diro::runner::testing::writeTextFile(mkv, "x");
  const std::string folder = directory_.file("folder.mp3");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // In turn: a relative name, a directory with a fitting name, a wrong extension and a file that
  // does not exist.
  std::vector<std::string> refused = {"tone.wav", folder, mkv, directory_.file("none.wav")};
  if (::geteuid() != 0) {  // the superuser reads every file
    refused.push_back(directory_.file("closed.wav"));
    diro::runner::testing::writeTextFile(refused.back(), "x", 0200);
  }
  for (const std::string& path : refused) {
    // Cleared for each path, so that exactly one state must come from this very request.
    app_.clearReceived();
    expectError(app_.call("mediaOpen", openArguments("player", path)), "media", "Unsupported media file");
    ASSERT_EQ(mediaStates().size(), 1u) << path;
    EXPECT_EQ(mediaStates()[0].value, "error");
    EXPECT_EQ(mediaStates()[0].detail, "Unsupported media file.");
  }

  const std::string upper = directory_.file("LOUD.MP3");
  diro::runner::testing::writeTextFile(upper, "x");
  // Sides of exactly 120 are the smallest accepted. The upper-case extension passes, and the
  // content, a lone "x", is not examined on opening.
  EXPECT_TRUE(app_.call("mediaOpen", openArguments("player", upper, 120, 120)).ok());
}

// No media is open here, and the owner does not help: the name alone decides, the empty one
// included.
TEST_F(NativeAppsTest, EveryOtherMethodNeedsTheRemoteBrowser) {
  for (const char* method : {"browserOpen", "browserBack", "launch", ""}) {
    expectError(app_.call(method, argumentsOf({{"owner", "player"}})), "remote_required",
                "Open websites in Dodure with your remote browser session.");
  }
}

// The phase lines of the log, in order.
std::vector<std::string> phasesOf(const MessageLog& log) {
  std::vector<std::string> phases;
  for (const std::string& message : log.messages()) {
    // The prefix is 18 characters long, so what remains is the bare phase name.
    if (message.rfind("DIRO media: phase=", 0) == 0) phases.push_back(message.substr(18));
  }
  return phases;
}

TEST_F(NativeAppsTest, PhaseLinesOfTogglesStopsAndFullscreenAreWrittenWhoeverAsks) {
  MessageLog log;
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  EXPECT_EQ(phasesOf(log), (std::vector<std::string>{"prepare-requested", "prepared"}));
  log.clear();
  ASSERT_FALSE(app_.call("mediaOpen", openArguments("", wav_)).ok());
  // The first line is written before the owner is checked and the second after success, so a
  // refused request leaves just the first.
  EXPECT_EQ(phasesOf(log), (std::vector<std::string>{"prepare-requested"}));

  struct Case {
    const char* method;
    EncodableValue arguments;
    std::vector<std::string> phases;
  };
  // Neither value carries a rectangle or seconds; the rows test the log, not the effect. The
  // differing owner is what makes the first one foreign.
  const EncodableValue other = argumentsOf({{"owner", "other"}, {"visible", false}});
  const EncodableValue owner = argumentsOf({{"owner", "player"}, {"visible", true}});
  // Toggle, stop and fullscreen log around the owner check, so a stranger's request leaves both
  // lines. Visibility logs behind that check, hence no line for "other" and two for "player".
  const std::vector<Case> cases = {
      {"mediaToggle", other, {"toggle-requested", "toggle-dispatched"}},
      {"mediaStop", other, {"stop-requested", "stop-dispatched"}},
      {"mediaFullscreen", other, {"fullscreen-requested", "fullscreen-dispatched"}},
      {"mediaFullscreen", EncodableValue(), {"fullscreen-requested", "fullscreen-dispatched"}},
      {"nativeSurfaceSetVisible", other, {}},
      {"nativeSurfaceSetVisible", owner, {"visibility-requested", "visibility-dispatched"}},
      {"mediaSeek", other, {}},
      {"resize", other, {}},
      {"close", other, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    EXPECT_TRUE(app_.call(c.method, c.arguments).ok()) << c.method;
    EXPECT_EQ(phasesOf(log), c.phases) << c.method;
  }
}

// The second call of each pair passes a bare text instead of a map, so there is no owner member to
// find even though the text equals the owner. "close" comes first: had it worked, the final toggle
// would report nothing.
TEST_F(NativeAppsTest, RequestsWithoutArgumentsSucceedAndChangeNothing) {
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  for (const char* method :
       {"close", "resize", "nativeSurfaceSetVisible", "mediaToggle", "mediaSeek", "mediaStop", "mediaFullscreen"}) {
    EXPECT_TRUE(app_.call(method).ok()) << method;
    EXPECT_TRUE(app_.call(method, EncodableValue("player")).ok()) << method;
  }
  // The choice is still there: the owner's first toggle starts it.
  app_.clearReceived();
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_EQ(mediaStates().size(), 1u);
  EXPECT_EQ(mediaStates()[0].value, "loading");
}

TEST_F(NativeAppsTest, OnlyTheOwnerMovesClosesOrHidesTheSurface) {
  // The application's control that had the focus before the surface took it, in place of
  // what the view shows once its (missing) application did not start.
  ASSERT_TRUE(pumpUntil([&] { return !window_.view()->startError().empty(); }));
  GtkWidget* control = gtk_button_new_with_label("Play");
  GtkContainer* view = GTK_CONTAINER(window_.view()->widget());
  // The view is a GtkBin and holds one child, so the present one must go before the button can be
  // added.
  if (GtkWidget* shown = gtk_bin_get_child(GTK_BIN(view))) gtk_container_remove(view, shown);
  gtk_container_add(view, control);
  gtk_widget_show(control);
  // The focus has to be on the button before the surface appears, because closing is expected to
  // give it back there.
  gtk_widget_grab_focus(control);
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  // A resize before the surface exists is used when it is made.
  ASSERT_TRUE(app_.call("resize", argumentsOf({{"owner", "player"}, {"x", 5}, {"y", 6}, {"width", 300},
                                               {"height", 240}})).ok());
  // The foreign resize comes last and is larger, so the placement checked below would show it if
  // it were obeyed.
  ASSERT_TRUE(app_.call("resize", argumentsOf({{"owner", "other"}, {"x", 0}, {"y", 0}, {"width", 500},
                                               {"height", 500}})).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(pumpUntil([&] { return surface() != nullptr && gtk_widget_get_mapped(GTK_WIDGET(surface())); }));
  // Being mapped does not mean the final allocation has been made; a short turn of the loop lets
  // the layout settle before it is measured.
  pumpFor(100ms);
  expectPlacedAt(surface(), 5, 6, 300, 240);

  ASSERT_TRUE(app_.call("close", argumentsOf({{"owner", "other"}})).ok());
  ASSERT_NE(surface(), nullptr);
  ASSERT_TRUE(app_.call("nativeSurfaceSetVisible", argumentsOf({{"owner", "player"}, {"visible", false}})).ok());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(surface())));

  ASSERT_TRUE(app_.call("close", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_EQ(surface(), nullptr);
  EXPECT_TRUE(gtk_widget_has_focus(control)) << "the focus goes back to the application";
  // The choice is forgotten: a toggle now does nothing.
  app_.clearReceived();
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_TRUE(mediaStates().empty());
}

// A number the page's script works out, e.g. the element's position.
double pageNumber(WebKitWebView* view, const std::string& expression) {
  struct Read {
    bool done = false;
    double value = -1;
  } read;
  webkit_web_view_evaluate_javascript(
      view, expression.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* read = static_cast<Read*>(data);
        // The finish call hands over a reference, released below, or null when the script failed.
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value) {
          read->value = jsc_value_to_double(value);
          g_object_unref(value);
        }
        read->done = true;
      },
      &read);
  pumpUntil([&] { return read.done; });
  return read.value;
}

// The stop arrives after the start was queued but before the page exists, so it can only change
// the intents. The page must still load, yet stay paused at 0, and the next toggle then plays it
// by script.
TEST_F(NativeAppsTest, StopBeforeThePageIsReadyKeepsItPausedUntilTheNextToggle) {
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(app_.call("mediaStop", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_FALSE(sawMedia("playing", 1500ms));
  // The page loaded at the start, paused.
  ASSERT_NE(surface(), nullptr);
  EXPECT_TRUE(pumpUntil([&] { return pageNumber(surface(), "document.getElementById('m').paused?1:0") == 1; }, 5s));
  EXPECT_EQ(pageNumber(surface(), "document.getElementById('m').currentTime"), 0);

  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_TRUE(sawMedia("playing"));
}

// Losing the web process must withdraw the start: the next toggle has to report "loading" again,
// as a first toggle does, rather than run a script in a dead page.
TEST_F(NativeAppsTest, ASurfaceWhoseWebProcessEndsReportsItAndStartsAgainOnToggle) {
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(sawMedia("playing"));

  webkit_web_view_terminate_web_process(surface());
  ASSERT_TRUE(sawMedia("error"));
  bool reported = false;
  for (const auto& state : mediaStates()) {
    reported = reported || state.detail == "The media player stopped. Press Play to retry.";
  }
  EXPECT_TRUE(reported);

  // Without this, the "playing" and "error" states from before the crash would satisfy the checks
  // that follow.
  app_.clearReceived();
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_FALSE(mediaStates().empty());
  EXPECT_EQ(mediaStates()[0].value, "loading");
  EXPECT_TRUE(sawMedia("playing"));
}

TEST_F(NativeAppsTest, TouchesOnTheSurfaceAreReportedAsActivity) {
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(pumpUntil([&] { return surface() != nullptr && gtk_widget_get_mapped(GTK_WIDGET(surface())); }));
  pumpFor(100ms);

  // A click in the middle of the surface, through the window system.
  GtkAllocation placed;
  gtk_widget_get_allocation(GTK_WIDGET(surface()), &placed);
  int x = 0;
  int y = 0;
  // The click needs window coordinates, while the middle is known in those of the surface. At 320
  // by 200 that is (160, 100), translated here to wherever the surface lies in the window.
  gtk_widget_translate_coordinates(GTK_WIDGET(surface()), GTK_WIDGET(window_.window()), placed.width / 2,
                                   placed.height / 2, &x, &y);
  diro::testing::input::click(GTK_WIDGET(window_.window()), {static_cast<double>(x), static_cast<double>(y)});

  // Activity uses the same "state" method as media reports, and the kind tells them apart.
  ASSERT_TRUE(app_.waitFor([](const MethodCall& call) {
    const EncodableValue* kind = call.arguments.member("kind");
    return kind && kind->get<std::string>() == "activity" && call.arguments.member("value")->get<std::string>() == "input";
  }));
}

// The file has a fitting name and is readable, so opening succeeds; 4096 times "x" is no audio, so
// the failure appears once the page tries to play it.
TEST_F(NativeAppsTest, AFileThatCannotBePlayedIsReportedAndCanBeRetried) {
  const std::string broken = directory_.file("broken.wav");
  diro::runner::testing::writeTextFile(broken, std::string(4096, 'x'));
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", broken)).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(sawMedia("error"));
  EXPECT_EQ(mediaStates().back().detail, "Could not play this file.");

  // The start was withdrawn: the next toggle starts again.
  app_.clearReceived();
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_FALSE(mediaStates().empty());
  EXPECT_EQ(mediaStates()[0].value, "loading");
}

// The first toggle sets the intent to play and the second, sent before the page is ready, flips it
// back. The page may load but must not play within the 1.5 seconds.
TEST_F(NativeAppsTest, TwoTogglesBeforeThePageIsReadyLeaveItPaused) {
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_FALSE(sawMedia("playing", 1500ms));
}

TEST_F(NativeAppsTest, SeekingMovesWithinTheMedia) {
  const std::string longer = directory_.file("long.wav");
  // Long enough for two steps of 10 seconds without reaching the end.
  writeWav(longer, 30);
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", longer)).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(sawMedia("playing"));
  // Pausing holds the position still, so that it can be compared with fixed numbers.
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());  // pause
  ASSERT_TRUE(sawMedia("paused"));

  // Takes seconds as an encoded value rather than a number, so that a text can be sent too. The
  // request itself succeeds even when the seek is ignored.
  auto seek = [&](const EncodableValue& seconds, bool absolute) {
    ASSERT_TRUE(app_.call("mediaSeek", argumentsOf({{"owner", "player"}, {"seconds", seconds}, {"absolute", absolute}}))
                    .ok());
  };
  // Asks the page repeatedly, because a seek takes effect some time after the request was
  // answered. Half a second of tolerance is far smaller than the steps tested.
  auto positionIs = [&](double expected) {
    return pumpUntil([&] { return std::abs(pageNumber(surface(), "document.getElementById('m').currentTime") - expected) < 0.5; }, 5s);
  };
  seek(10, true);
  EXPECT_TRUE(positionIs(10));
  seek(10, false);  // 10 s on from where it is
  EXPECT_TRUE(positionIs(20));
  seek(86400.5, true);  // out of range: nothing
  seek(-1, true);
  // A text is no number and is treated like a negative value, so the position stays at 20 instead
  // of going to 3.
  seek("3", true);
  // Gives a seek that was wrongly passed on the time to show before the position is read.
  pumpFor(200ms);
  EXPECT_TRUE(positionIs(20));
  seek(100, true);  // limited to the duration
  EXPECT_TRUE(positionIs(30));
}

// What the test saw of the file chooser it answered.
struct ChooserAnswer {
  std::string file;  // empty: cancel
  GtkWindow* parent = nullptr;
  // Set when the dialog is first found, so that the notes below are taken once although the timer
  // may fire many times.
  bool seen = false;
  std::string title;
  bool modal = false;
  GtkWindow* transientFor = nullptr;
  std::string cancelLabel;
  std::string openLabel;
  std::vector<std::string> filterNames;
  std::vector<std::string> shownFiles;
};

// The names of `candidates` that the chooser's filter lets through.
std::vector<std::string> filtered(GtkFileFilter* filter, const std::vector<std::string>& candidates) {
  std::vector<std::string> shown;
  for (const std::string& name : candidates) {
    GtkFileFilterInfo info{};
    // Tells GTK which fields of the info are filled in; name patterns are matched against the
    // display name.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name.c_str();
    if (gtk_file_filter_filter(filter, &info)) shown.push_back(name);
  }
  return shown;
}

// Gives an empty text when no button belongs to the response, so a missing button fails the
// comparison of labels instead of crashing.
std::string buttonLabel(GtkDialog* dialog, gint response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
  return button && GTK_IS_BUTTON(button) ? gtk_button_get_label(GTK_BUTTON(button)) : "";
}

// Waits for the chooser, notes what it shows, then picks `answer->file` or cancels.
void answerChooser(std::shared_ptr<ChooserAnswer> answer) {
  // Must be started before the request, because mediaPick does not return until the dialog is
  // answered. The dialog runs its own main loop, and this timer fires inside it every 100 ms.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 100,
      [](gpointer data) -> gboolean {
        // The timer owns a heap-held copy of the shared pointer, which keeps the answer alive
        // until the source is removed; the notify function at the end then frees the copy.
        ChooserAnswer& answer = **static_cast<std::shared_ptr<ChooserAnswer>*>(data);
        GList* windows = gtk_window_list_toplevels();
        GtkWidget* dialog = nullptr;
        for (GList* item = windows; item; item = item->next) {
          if (GTK_IS_FILE_CHOOSER_DIALOG(item->data)) dialog = GTK_WIDGET(item->data);
        }
        g_list_free(windows);
        // The dialog may not have been opened yet, so the timer tries again.
        if (!dialog) return G_SOURCE_CONTINUE;

        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        if (!answer.seen) {
          answer.seen = true;
          answer.title = gtk_window_get_title(GTK_WINDOW(dialog));
          answer.modal = gtk_window_get_modal(GTK_WINDOW(dialog));
          answer.transientFor = gtk_window_get_transient_for(GTK_WINDOW(dialog));
          answer.cancelLabel = buttonLabel(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
          answer.openLabel = buttonLabel(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
          GSList* filters = gtk_file_chooser_list_filters(chooser);
          for (GSList* item = filters; item; item = item->next) {
            answer.filterNames.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(item->data)));
          }
          if (filters) {
            // Judges the names by the first filter in the list; the names of all filters are
            // recorded above, so an extra one would show up there.
            answer.shownFiles = filtered(GTK_FILE_FILTER(filters->data),
                                         {"a.mp3", "a.ogg", "a.flac", "a.wav", "a.WAV", "a.mp4", "a.webm", "a.MP3",
                                          "a.OGG", "a.Wav", "a.MP4", "a.mkv", "a.m4a"});
          }
          g_slist_free(filters);
        }
        if (answer.file.empty()) {
          gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
          return G_SOURCE_REMOVE;
        }
        // Accepting before the file is selected would return no file or another one. So each round
        // compares the current selection, sets it again if it differs, and accepts in a later
        // round once it matches. The returned name is a copy and has to be freed.
        gchar* selected = gtk_file_chooser_get_filename(chooser);
        const bool ready = selected && answer.file == selected;
        g_free(selected);
        if (!ready) {
          // The chooser selects the file once it has read its folder.
          gtk_file_chooser_set_filename(chooser, answer.file.c_str());
          return G_SOURCE_CONTINUE;
        }
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<ChooserAnswer>(std::move(answer)),
      [](gpointer data) { delete static_cast<std::shared_ptr<ChooserAnswer>*>(data); });
}

// The file chooser runs while the request waits; closing it without a file is reported.
TEST_F(NativeAppsTest, PickingReportsTheChoiceOrTheCancel) {
  // Carries an owner and a rectangle but no path, since the path comes from the dialog.
  const EncodableValue pick = argumentsOf({{"owner", "player"}, {"x", 0}, {"y", 0}, {"width", 200}, {"height", 200}});

  auto cancelled = std::make_shared<ChooserAnswer>();
  answerChooser(cancelled);
  // Cancelling is not a failure: the request succeeds and the state alone tells what happened.
  ASSERT_TRUE(app_.call("mediaPick", pick).ok());
  ASSERT_EQ(mediaStates().size(), 1u);
  EXPECT_EQ(mediaStates()[0].value, "cancelled");
  EXPECT_EQ(mediaStates()[0].detail, "Choose an audio or video file.");

  ASSERT_TRUE(cancelled->seen);
  EXPECT_EQ(cancelled->title, "Choose Media");
  EXPECT_TRUE(cancelled->modal);
  EXPECT_EQ(cancelled->transientFor, window_.window());
  EXPECT_EQ(cancelled->cancelLabel, "Cancel");
  EXPECT_EQ(cancelled->openLabel, "Open");
  EXPECT_EQ(cancelled->filterNames, (std::vector<std::string>{"Audio and video"}));
  // "*.WAV" is the one upper-case pattern.
  EXPECT_EQ(cancelled->shownFiles,
            (std::vector<std::string>{"a.mp3", "a.ogg", "a.flac", "a.wav", "a.WAV", "a.mp4", "a.webm"}));

  // The states are not cleared between the three parts, so from here on the last one is the one to
  // look at.
  auto chosen = std::make_shared<ChooserAnswer>();
  chosen->file = wav_;
  answerChooser(chosen);
  ASSERT_TRUE(app_.call("mediaPick", pick).ok());
  EXPECT_EQ(mediaStates().back().value, "prepared");

  // A picked file is checked like an opened one.
  const std::string mkv = directory_.file("film.mkv");
  // The filter hides this name from a user, but a program can still set it, which takes the file
  // past the dialog to the check in prepare_media.
  diro::runner::testing::writeTextFile(mkv, "x");
  auto refused = std::make_shared<ChooserAnswer>();
  refused->file = mkv;
  answerChooser(refused);
  // Unlike mediaOpen, picking a refused file still succeeds as a request; the refusal is visible
  // in the state only.
  ASSERT_TRUE(app_.call("mediaPick", pick).ok());
  EXPECT_EQ(mediaStates().back().value, "error");
  EXPECT_EQ(mediaStates().back().detail, "Unsupported media file.");
}

}  // namespace
