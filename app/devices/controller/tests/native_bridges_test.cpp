// The native-apps channel bridge on an in-process messenger, the media and address policies,
// the media tools' lookup and environment, and the terminal's event record and transcript.

#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/devices/diro_native_browser_policy.h>
#include <diro/devices/diro_native_media_policy.h>
#include <diro/devices/diro_system_media_process.h>
#include <diro/devices/diro_terminal.h>
#include <diro/devices/platform_channel_error.h>

#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace diro::devices {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using platform::runUntilComplete;

EncodableValue mapOf(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
  EncodableMap map;
  for (const auto& [key, value] : entries) map.set(EncodableValue(std::string(key)), value);
  return EncodableValue(std::move(map));
}

// The runner's side of "diro/native_apps": records the calls and answers success, or the
// error set in `refusal`.
class NativeAppsBridgeTest : public ::testing::Test {
 protected:
  NativeAppsBridgeTest() : runner_(engine::MessengerEndpoint(messenger_, engine::MessengerSide::native), "diro/native_apps") {
    DiroMethodChannelNativeAppsBridge::instance().listen(
        engine::MessengerEndpoint(messenger_, engine::MessengerSide::application));
    runner_.setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      calls_.push_back(call.method);
      if (refusal_) {
        result->error(refusal_->first, refusal_->second);
      } else {
        result->success(EncodableValue(std::string("ignored")));
      }
    });
  }

  engine::BinaryMessenger messenger_;
  engine::MethodChannel runner_;
  std::vector<std::string> calls_;
  std::optional<std::pair<std::string, std::string>> refusal_;
};

TEST_F(NativeAppsBridgeTest, LetsThroughOnlyTheNativeSurfaceAndMediaMethods) {
  auto& bridge = DiroMethodChannelNativeAppsBridge::instance();
  for (const char* method : {"close", "resize", "nativeSurfaceSetVisible", "mediaPick", "mediaOpen", "mediaToggle",
                             "mediaStop", "mediaSeek", "mediaFullscreen"}) {
    runUntilComplete(bridge.invoke(method, mapOf({{"owner", "player"}})));
  }
  EXPECT_EQ(calls_.size(), 9u);
  for (const char* method : {"browserOpen", "state", "MediaStop", ""}) {
    try {
      runUntilComplete(bridge.invoke(method));
      FAIL() << method << " went through";
    } catch (const PlatformChannelError& error) {
      EXPECT_EQ(error.code(), "remote_required");
      EXPECT_EQ(error.message(), "Open websites in Dodure with your remote browser session.");
    }
  }
  EXPECT_EQ(calls_.size(), 9u);
  refusal_ = {{"owner", "Media owner unavailable"}};
  try {
    runUntilComplete(bridge.invoke("mediaPick", mapOf({})));
    FAIL() << "the runner's error was swallowed";
  } catch (const PlatformChannelError& error) {
    EXPECT_EQ(error.code(), "owner");
    EXPECT_EQ(error.message(), "Media owner unavailable");
  }
}

TEST_F(NativeAppsBridgeTest, RepublishesTheRunnersStateEventsInOrder) {
  std::vector<DiroNativeAppsState> states;
  platform::Subscription subscription =
      DiroMethodChannelNativeAppsBridge::instance().states().subscribe([&](const DiroNativeAppsState& state) {
        states.push_back(state);
      });
  std::vector<engine::MethodResponse> replies;
  auto send = [&](const char* method, EncodableValue arguments) {
    runner_.invokeMethod(method, arguments, [&](engine::MethodResponse reply) { replies.push_back(reply); });
  };
  send("state", mapOf({{"kind", "media"}, {"value", "playing"}, {"detail", "Media playing."}}));
  send("state", mapOf({{"value", 42}, {"detail", 2.5}}));
  send("state", EncodableValue(std::string("not a map")));
  send("other", mapOf({{"kind", "browser"}}));
  send("state", mapOf({{"kind", "activity"}, {"value", "drag"}, {"detail", EncodableValue()}}));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return replies.size() == 5; }, std::chrono::seconds(5)));
  for (const auto& reply : replies) EXPECT_TRUE(reply.ok());
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].kind, "media");
  EXPECT_EQ(states[0].value, "playing");
  EXPECT_EQ(states[0].detail, "Media playing.");
  EXPECT_EQ(states[1].kind, "");
  EXPECT_EQ(states[1].value, "42");
  EXPECT_EQ(states[1].detail, "2.5");
  EXPECT_EQ(states[2].kind, "activity");
  EXPECT_EQ(states[2].detail, std::nullopt);
}

TEST(NativeMediaPolicy, AcceptsAndKindsByExtension) {
  const struct {
    std::string name;
    std::optional<DiroMediaKind> kind;
  } cases[] = {{"SONG.MP3", DiroMediaKind::audio},
               {"clip.webm", DiroMediaKind::video},
               {"C:\\music/album\\track.flac", DiroMediaKind::audio},
               {"/home/user/Movies/trip.MoV", DiroMediaKind::video},
               {"voice.m4a", DiroMediaKind::audio},
               {".mp3", std::nullopt},
               {"song.", std::nullopt},
               {"song", std::nullopt},
               {"movie.mkv", std::nullopt},
               {"dir.mp3/readme", std::nullopt},
               {std::string(252, 'a') + ".mp3", std::nullopt},
               {std::string(251, 'a') + ".mp3", DiroMediaKind::audio},
               {std::string("a\0b.mp3", 7), std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(DiroNativeMediaPolicy::accepts(c.name), c.kind.has_value()) << c.name.size() << " " << c.name;
    if (c.kind) {
      EXPECT_EQ(DiroNativeMediaPolicy::kind(c.name), *c.kind) << c.name;
    } else {
      try {
        DiroNativeMediaPolicy::kind(c.name);
        ADD_FAILURE() << c.name << " has a kind";
      } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "Unsupported media file.");
      }
    }
  }
}

TEST(NativeBrowserPolicy, NormalizesTypedText) {
  const char* search = "https://search.example/results";
  const std::pair<std::string, std::string> addresses[] = {
      {"example.com", "https://example.com/"},
      {"  example.com/path?q=1  ", "https://example.com/path?q=1"},
      {"https://example.org/", "https://example.org/"},
      {"two words", "https://search.example/?q=two+words"},
      {"what is 1+1?", "https://search.example/?q=what+is+1%2B1%3F"},
      {std::string(2048, 'x'), "https://search.example/?q=" + std::string(2048, 'x')}};
  for (const auto& [text, expected] : addresses) {
    EXPECT_EQ(DiroNativeBrowserPolicy::normalize(text, search), expected) << text;
  }
  const std::pair<std::string, const char*> refusals[] = {{"", "Invalid address."},
                                                          {"   ", "Invalid address."},
                                                          {std::string(2049, 'x'), "Invalid address."},
                                                          {"http://example.com/", "Unsupported address."},
                                                          {"https://user:secret@example.com/", "Unsupported address."},
                                                          {"ftp://example.com/file", "Unsupported address."},
                                                          {"user@example.com", "Invalid address."}};
  for (const auto& [text, sentence] : refusals) {
    try {
      DiroNativeBrowserPolicy::normalize(text, search);
      ADD_FAILURE() << text << " was accepted";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), sentence) << text.substr(0, 40);
    }
  }
  EXPECT_TRUE(DiroNativeBrowserPolicy::allows("https://example.com"));
  EXPECT_FALSE(DiroNativeBrowserPolicy::allows("https:///path"));
  EXPECT_FALSE(DiroNativeBrowserPolicy::allows("http://example.com"));
  EXPECT_EQ(DiroNativeBrowserPolicy::normalize("plain words").rfind("https://", 0), 0u);
}

TEST(MediaTools, ResolveTheBundledAdapterFirstThenTheToolThenTheSystem) {
  diro::testing::TemporaryDirectory root;
  diro::testing::FixtureTree tree(root.path());
  DiroMediaToolLocations locations;
  locations.executable = root.path() / "bundle/orvonix_os";
  locations.systemDirectory = root.path() / "usr-bin";
  EXPECT_THROW(runUntilComplete(resolveDiroMediaTool("ffmpeg", locations)), ArgumentError);
  try {
    runUntilComplete(resolveDiroMediaTool("ffplay", locations));
    FAIL() << "a missing tool was found";
  } catch (const DiroMediaToolMissing& missing) {
    EXPECT_EQ(missing.message(), "The desktop audio adapter is missing. Reinstall Kaelo Dash.");
    EXPECT_EQ(missing.path1(), "ffplay");
  }
  tree.writeFile("usr-bin/ffplay", "");
  EXPECT_EQ(runUntilComplete(resolveDiroMediaTool("ffplay", locations)), (root.path() / "usr-bin/ffplay").string());
  tree.writeFile("bundle/media-tools/ffprobe", "");
  tree.writeFile("bundle/media-tools/ffplay", "");
  EXPECT_EQ(runUntilComplete(resolveDiroMediaTool("ffprobe", locations)),
            (root.path() / "bundle/media-tools/ffprobe").string());
  tree.writeFile("bundle/media-tools/dash-media", "");
  EXPECT_EQ(runUntilComplete(resolveDiroMediaTool("ffprobe", locations)),
            (root.path() / "bundle/media-tools/dash-media").string());
  // An application bundle looks in its Resources first.
  locations.executable = root.path() / "App/Contents/MacOS/orvonix_os";
  tree.writeFile("App/Contents/Resources/media-tools/ffplay", "");
  tree.writeFile("App/Contents/MacOS/media-tools/dash-media", "");
  EXPECT_EQ(runUntilComplete(resolveDiroMediaTool("ffplay", locations)),
            (root.path() / "App/Contents/MacOS/media-tools/dash-media").string());
  tree.writeFile("App/Contents/Resources/media-tools/dash-media", "");
  EXPECT_EQ(runUntilComplete(resolveDiroMediaTool("ffplay", locations)),
            (root.path() / "App/Contents/Resources/media-tools/dash-media").string());
}

TEST(MediaTools, StartWithoutTheRunnersLibraryVariables) {
  setenv("LD_LIBRARY_PATH", "/opt/runner/lib", 1);
  setenv("LD_PRELOAD", "/opt/runner/lib/hook.so", 1);
  setenv("DIRO_MEDIA_KEPT", "yes", 1);
  const std::map<std::string, std::string> environment = diroSystemMediaEnvironment();
  EXPECT_EQ(environment.count("LD_LIBRARY_PATH"), 0u);
  EXPECT_EQ(environment.count("LD_PRELOAD"), 0u);
  EXPECT_EQ(environment.at("DIRO_MEDIA_KEPT"), "yes");
  std::vector<std::string> lines;
  platform::ChildProcessOptions options;
  options.onOutputLine = [&](std::string line) { lines.push_back(std::move(line)); };
  options.environment = {{"INJECTED", "1"}};
  std::unique_ptr<platform::ChildProcess> child =
      runUntilComplete(startDiroSystemMediaProcess("/usr/bin/env", {}, std::move(options)));
  platform::ChildExit exit = runUntilComplete(child->exited());
  unsetenv("LD_LIBRARY_PATH");
  unsetenv("LD_PRELOAD");
  unsetenv("DIRO_MEDIA_KEPT");
  EXPECT_TRUE(exit.ok());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DIRO_MEDIA_KEPT=yes"), lines.end());
  for (const std::string& line : lines) {
    EXPECT_NE(line.rfind("LD_", 0), 0u) << line;
    EXPECT_NE(line, "INJECTED=1");
  }
}

TEST(TerminalEvents, ComeFromTheRunnersStateCalls) {
  using Kind = DiroTerminalEventKind;
  const struct {
    EncodableValue arguments;
    std::optional<Kind> kind;
    std::string text;
    int exitCode;
  } cases[] = {{mapOf({{"kind", "started"}}), Kind::started, "", -1},
               {mapOf({{"kind", "output"}, {"text", "hi\n"}}), Kind::output, "hi\n", -1},
               {mapOf({{"kind", "output"}}), Kind::output, "", -1},
               {mapOf({{"kind", "exited"}, {"exitCode", 0}}), Kind::exited, "", 0},
               {mapOf({{"kind", "exited"}, {"exitCode", std::int64_t{130}}}), Kind::exited, "", 130},
               {mapOf({{"kind", "exited"}}), Kind::exited, "", -1},
               {mapOf({{"kind", "error"}, {"text", "No pty"}}), Kind::error, "No pty", -1},
               {mapOf({{"kind", "resized"}}), std::nullopt, "", -1},
               {mapOf({}), std::nullopt, "", -1},
               {EncodableValue(std::string("started")), std::nullopt, "", -1}};
  for (const auto& c : cases) {
    std::optional<DiroTerminalEvent> event = DiroMethodChannelTerminalBridge::eventOf(c.arguments);
    ASSERT_EQ(event.has_value(), c.kind.has_value());
    if (!event) continue;
    EXPECT_EQ(event->kind, *c.kind);
    EXPECT_EQ(event->text, c.text);
    if (event->kind == Kind::exited) EXPECT_EQ(event->exitCode, c.exitCode);
  }
}

TEST(TerminalBridge, WithoutTheNativeSideRefusesToStartAndHasNothingToInterruptOrClose) {
  DiroMethodChannelTerminalBridge& bridge = DiroMethodChannelTerminalBridge::instance();
  try {
    runUntilComplete(bridge.start());
    ADD_FAILURE() << "A start without the native side succeeded.";
  } catch (const PlatformChannelError& error) {
    EXPECT_EQ(error.code(), "unavailable");
  }
  EXPECT_NO_THROW(runUntilComplete(bridge.interrupt()));
  EXPECT_NO_THROW(runUntilComplete(bridge.close()));
}

TEST(TerminalTranscript, KeepsTheLastHundredThousandUnitsOnCharacterBoundaries) {
  DiroTerminalTranscript transcript;
  transcript.append(std::string(99'999, 'a'));
  transcript.append("b");
  EXPECT_EQ(transcript.length(), 100'000);
  EXPECT_EQ(transcript.text().front(), 'a');
  transcript.append("cd");  // the oldest go first
  EXPECT_EQ(transcript.text(), std::string(99'997, 'a') + "bcd");
  EXPECT_EQ(transcript.length(), 100'000);

  // A character of two units that the limit would split is dropped whole.
  transcript.clear();
  const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, two UTF-16 units
  transcript.append(clef);
  transcript.append(std::string(99'998, 'y'));
  EXPECT_EQ(transcript.length(), 100'000);
  transcript.append("z");  // one unit too many: the whole clef goes
  EXPECT_EQ(transcript.length(), 99'999);
  EXPECT_EQ(transcript.text(), std::string(99'998, 'y') + "z");
  EXPECT_TRUE(g_utf8_validate(transcript.text().data(), static_cast<gssize>(transcript.text().size()), nullptr));

  // One output larger than the limit keeps only its end, whole characters only.
  std::string large;
  for (int i = 0; i < 60'000; ++i) large += "\xC3\xA9" + clef;  // 3 units each
  transcript.append(large);
  EXPECT_LE(transcript.length(), 100'000);
  EXPECT_GE(transcript.length(), 99'999);
  EXPECT_EQ(transcript.length(), platform::utf16Length(transcript.text()));
  EXPECT_TRUE(g_utf8_validate(transcript.text().data(), static_cast<gssize>(transcript.text().size()), nullptr));

  transcript.append("\xFF\xFE");  // malformed bytes never reach the view
  EXPECT_TRUE(g_utf8_validate(transcript.text().data(), static_cast<gssize>(transcript.text().size()), nullptr));
  transcript.clear();
  EXPECT_TRUE(transcript.empty());
  EXPECT_EQ(transcript.length(), 0);
}

}  // namespace
}  // namespace diro::devices
