#include <webkit2/webkit2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "native_apps_bridge.h"
#include "surface_test_kit.h"

namespace {

using diro::engine::EncodableValue;
using diro::engine::MethodCall;
using diro::engine::MethodResponse;
using diro::runner::testing::ApplicationChannel;
using diro::runner::testing::argumentsOf;
using diro::runner::testing::pumpFor;
using diro::runner::testing::pumpUntil;
using diro::runner::testing::SurfaceWindow;
using diro::runner::testing::TemporaryDirectory;
using namespace std::chrono_literals;

// A mono 16-bit PCM file of `seconds` of silence.
void writeWav(const std::string& path, double seconds) {
  const uint32_t rate = 8000;
  const uint32_t dataSize = static_cast<uint32_t>(rate * seconds) * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataSize);
  out.write("WAVEfmt ", 8);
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

class NativeAppsTest : public ::testing::Test {
 protected:
  NativeAppsTest() : app_(window_.view(), "diro/native_apps") {
    diro_native_apps_register(window_.window(), window_.overlay(), window_.view());
    wav_ = directory_.file("tone.wav");
    writeWav(wav_, 1.0);
  }

  EncodableValue openArguments(const std::string& owner, const std::string& path, double width = 320,
                               double height = 200) {
    return argumentsOf({{"owner", owner}, {"x", 10}, {"y", 20.4}, {"width", width}, {"height", height}, {"path", path}});
  }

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

  WebKitWebView* surface() const {
    WebKitWebView* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(window_.overlay()));
    for (GList* child = children; child; child = child->next) {
      if (WEBKIT_IS_WEB_VIEW(child->data)) found = WEBKIT_WEB_VIEW(child->data);
    }
    g_list_free(children);
    return found;
  }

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

  TemporaryDirectory directory_;
  std::string wav_;
  SurfaceWindow window_;
  ApplicationChannel app_;
};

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

  bool playing = false, position = false;
  for (const auto& state : mediaStates()) {
    if (state.value == "playing") playing = state.detail == "Media playing.";
    if (state.value == "position") position = state.detail.find(':') != std::string::npos;
    if (state.value == "ended") EXPECT_EQ(state.detail, "Playback finished.");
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
  for (double width : {119.4, 119.5, 1e12}) {
    expectError(app_.call("mediaOpen", openArguments("player", wav_, width)), "geometry", "Media viewport unavailable");
  }
  expectError(app_.call("mediaOpen", argumentsOf({{"owner", "player"}, {"x", "10"}, {"y", 0}, {"width", 200},
                                                  {"height", 200}, {"path", wav_}})),
              "geometry", "Media viewport unavailable");
  EXPECT_TRUE(mediaStates().empty());

  const std::string mkv = directory_.file("film.mkv");
  diro::runner::testing::writeTextFile(mkv, "x");
  for (const std::string& path : {std::string("tone.wav"), directory_.path() + "/", mkv, directory_.file("none.wav")}) {
    app_.clearReceived();
    expectError(app_.call("mediaOpen", openArguments("player", path)), "media", "Unsupported media file");
    ASSERT_EQ(mediaStates().size(), 1u) << path;
    EXPECT_EQ(mediaStates()[0].value, "error");
    EXPECT_EQ(mediaStates()[0].detail, "Unsupported media file.");
  }

  const std::string upper = directory_.file("LOUD.MP3");
  diro::runner::testing::writeTextFile(upper, "x");
  EXPECT_TRUE(app_.call("mediaOpen", openArguments("player", upper, 120, 120)).ok());
}

TEST_F(NativeAppsTest, EveryOtherMethodNeedsTheRemoteBrowser) {
  for (const char* method : {"browserOpen", "browserBack", "launch", ""}) {
    expectError(app_.call(method, argumentsOf({{"owner", "player"}})), "remote_required",
                "Open websites in Dodure with your remote browser session.");
  }
}

TEST_F(NativeAppsTest, OnlyTheOwnerMovesClosesOrHidesTheSurface) {
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  // A resize before the surface exists is used when it is made.
  ASSERT_TRUE(app_.call("resize", argumentsOf({{"owner", "player"}, {"x", 5}, {"y", 6}, {"width", 300},
                                               {"height", 240}})).ok());
  ASSERT_TRUE(app_.call("resize", argumentsOf({{"owner", "other"}, {"x", 0}, {"y", 0}, {"width", 500},
                                               {"height", 500}})).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(pumpUntil([&] { return surface() != nullptr && gtk_widget_get_mapped(GTK_WIDGET(surface())); }));
  pumpFor(100ms);
  expectPlacedAt(surface(), 5, 6, 300, 240);

  ASSERT_TRUE(app_.call("close", argumentsOf({{"owner", "other"}})).ok());
  ASSERT_NE(surface(), nullptr);
  ASSERT_TRUE(app_.call("nativeSurfaceSetVisible", argumentsOf({{"owner", "player"}, {"visible", false}})).ok());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(surface())));

  ASSERT_TRUE(app_.call("close", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_EQ(surface(), nullptr);
  EXPECT_TRUE(gtk_widget_has_focus(window_.view()->widget()));
  // The choice is forgotten: a toggle now does nothing.
  app_.clearReceived();
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_TRUE(mediaStates().empty());
}

TEST_F(NativeAppsTest, StopBeforeThePageIsReadyKeepsItPausedUntilTheNextToggle) {
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(app_.call("mediaStop", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_FALSE(sawMedia("playing", 1500ms));

  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_TRUE(sawMedia("playing"));
}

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

  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  press->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(surface()))));
  press->button.button = 1;
  gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(GTK_WIDGET(surface()), press);
  gdk_event_free(press);

  ASSERT_TRUE(app_.waitFor([](const MethodCall& call) {
    const EncodableValue* kind = call.arguments.member("kind");
    return kind && kind->get<std::string>() == "activity" && call.arguments.member("value")->get<std::string>() == "input";
  }));
}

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

TEST_F(NativeAppsTest, TwoTogglesBeforeThePageIsReadyLeaveItPaused) {
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", wav_)).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  EXPECT_FALSE(sawMedia("playing", 1500ms));
}

// The page's position, read through a script.
double currentTime(WebKitWebView* view) {
  struct Read {
    bool done = false;
    double value = -1;
  } read;
  webkit_web_view_evaluate_javascript(
      view, "document.getElementById('m').currentTime", -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* read = static_cast<Read*>(data);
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

TEST_F(NativeAppsTest, SeekingMovesWithinTheMedia) {
  const std::string longer = directory_.file("long.wav");
  writeWav(longer, 30);
  ASSERT_TRUE(app_.call("mediaOpen", openArguments("player", longer)).ok());
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());
  ASSERT_TRUE(sawMedia("playing"));
  ASSERT_TRUE(app_.call("mediaToggle", argumentsOf({{"owner", "player"}})).ok());  // pause
  ASSERT_TRUE(sawMedia("paused"));

  auto seek = [&](const EncodableValue& seconds, bool absolute) {
    ASSERT_TRUE(app_.call("mediaSeek", argumentsOf({{"owner", "player"}, {"seconds", seconds}, {"absolute", absolute}}))
                    .ok());
  };
  auto positionIs = [&](double expected) {
    return pumpUntil([&] { return std::abs(currentTime(surface()) - expected) < 0.5; }, 5s);
  };
  seek(20, true);
  EXPECT_TRUE(positionIs(20));
  seek(5, false);
  EXPECT_TRUE(positionIs(25));
  seek(86400.5, true);  // out of range: nothing
  seek(-1, true);
  seek("3", true);
  pumpFor(200ms);
  EXPECT_TRUE(positionIs(25));
  seek(100, true);  // limited to the duration
  EXPECT_TRUE(positionIs(30));
}

// The file chooser runs while the request waits; closing it without a file is reported.
TEST_F(NativeAppsTest, PickingReportsTheChoiceOrTheCancel) {
  auto answerChooser = [](const std::string& file) {
    auto* chosen = new std::string(file);
    g_timeout_add_full(G_PRIORITY_DEFAULT, 100, [](gpointer data) -> gboolean {
      auto* file = static_cast<std::string*>(data);
      GList* windows = gtk_window_list_toplevels();
      for (GList* item = windows; item; item = item->next) {
        if (!GTK_IS_FILE_CHOOSER_DIALOG(item->data)) continue;
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(item->data)), "Choose Media");
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(item->data);
        gchar* selected = gtk_file_chooser_get_filename(chooser);
        const bool ready = selected && *file == selected;
        g_free(selected);
        g_list_free(windows);
        if (file->empty()) {
          gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        } else if (ready) {
          gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        } else {
          // The chooser selects the file once it has read its folder.
          gtk_file_chooser_set_filename(chooser, file->c_str());
          return G_SOURCE_CONTINUE;
        }
        return G_SOURCE_REMOVE;
      }
      g_list_free(windows);
      return G_SOURCE_CONTINUE;
    }, chosen, [](gpointer data) { delete static_cast<std::string*>(data); });
  };
  const EncodableValue pick = argumentsOf({{"owner", "player"}, {"x", 0}, {"y", 0}, {"width", 200}, {"height", 200}});

  answerChooser("");
  ASSERT_TRUE(app_.call("mediaPick", pick).ok());
  ASSERT_EQ(mediaStates().size(), 1u);
  EXPECT_EQ(mediaStates()[0].value, "cancelled");
  EXPECT_EQ(mediaStates()[0].detail, "Choose an audio or video file.");

  answerChooser(wav_);
  ASSERT_TRUE(app_.call("mediaPick", pick).ok());
  EXPECT_EQ(mediaStates().back().value, "prepared");
}

}  // namespace
