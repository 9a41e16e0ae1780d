// The camera session against stand-in tools in a directory of their own: media-ctl, chmod and
// gst-launch-1.0 record what they were given; the capture child writes a canned JPEG stream,
// error lines and chosen exit codes, and "finalises" a video on SIGINT. One test runs Debian's
// own gst-launch-1.0 with a test picture source in place of the camera, so the preview is cut
// from real JPEG pictures and SIGINT finalises a real MP4 file.

#include "fake_camera_tools.h"

#include <diro/devices/diro_camera.h>
#include <diro/devices/diro_camera_coordination.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/process.h>
#include <diro/platform/timer.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/read_file.h>
#include <diro/testing/required_peer.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/tool_run.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace diro::devices {
namespace {

using platform::pumpMainLoopUntil;
using std::chrono::seconds;
using testing::failureOf;
using testing::startTask;

using diro::testing::readFile;

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

using testing_camera::captureScript;
using testing_camera::fakeJpeg;

class CameraSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::tzset();
    testing_camera::writeCameraTools(tools_, fakeJpeg('a') + fakeJpeg('b') + fakeJpeg('c'));
  }

  std::shared_ptr<DiroLinuxCameraSession> open(DiroLinuxCameraSessionDependencies dependencies = {}) {
    if (!dependencies.home) dependencies.home = home_.path().string();
    dependencies.tools = &resolver_;
    dependencies.clock = &clock_;
    auto session = DiroLinuxCameraSession::create(std::move(dependencies));
    errorsSeen_ = session->errors().subscribe([this](const std::string& sentence) { errors_.push_back(sentence); });
    framesSeen_ = session->frames().subscribe([this](const DiroCameraFrame&) { ++frames_; });
    return session;
  }
  static bool waitFor(const std::function<bool()>& condition) { return pumpMainLoopUntil(condition, seconds(10)); }
  std::string log(const char* name) { return readFile(tools_.directory() / name); }

  testing::ScopedEnvironment timeZone_{"TZ", "UTC"};
  testing::TemporaryDirectory home_;
  testing::FakeToolDirectory tools_;
  platform::ToolResolver resolver_{{tools_.directory()}};
  platform::ManualClock clock_;  // 2026-01-01 00:00:00 UTC
  std::vector<std::string> errors_;
  int frames_ = 0;
  platform::Subscription errorsSeen_;
  platform::Subscription framesSeen_;
};

TEST_F(CameraSessionTest, ThePreviewLinksTheRearSensorThenCutsTheChildsStreamIntoFrames) {
  auto session = open();
  platform::runUntilComplete(session->startPreview());
  ASSERT_TRUE(waitFor([&] { return frames_ == 3; }));
  EXPECT_TRUE(session->hasChild());

  // Three runs, four arguments each; the quoted link texts are single arguments.
  EXPECT_EQ(linesOf(log("media-ctl.log")),
            (std::vector<std::string>{"-d", "/dev/media1", "-l", "\"gc2145 3-003c\":0 -> \"sun6i-csi\":0 [0]", "--",
                                      "-d", "/dev/media1", "-l", "\"ov5640 3-004c\":0 -> \"sun6i-csi\":0 [1]", "--",
                                      "-d", "/dev/media1", "-V",
                                      "\"ov5640 3-004c\":0 [fmt:UYVY8_2X8/640x480@1/10 field:none]", "--"}));
  const std::vector<std::string> arguments = linesOf(log("gst-arguments"));
  ASSERT_EQ(arguments.size(), 19u);
  EXPECT_EQ(arguments[1], "v4l2src");
  EXPECT_EQ(arguments[2], "device=/dev/video2");
  EXPECT_EQ(arguments[11], "video/x-raw,width=480,height=640,framerate=10/1");
  EXPECT_EQ(arguments[18], "sync=false");

  // A second start while the child runs does nothing.
  platform::runUntilComplete(session->startPreview());
  EXPECT_EQ(linesOf(log("media-ctl.log")).size(), 15u);
  platform::runUntilComplete(session->dispose());
  EXPECT_FALSE(session->hasChild());
}

TEST_F(CameraSessionTest, AFailingMediaCtlFailsTheStartWithItsErrorAndStopsThere) {
  struct Case {
    const char* what;
    std::string script;
    std::string failure;
  };
  const std::string dir = tools_.directory().string();
  const std::vector<Case> cases = {
      {"with an error line", "echo run >> '" + dir + "/media-ctl.log'\necho '  Unable to parse link  ' >&2\nexit 1",
       "Unable to parse link"},
      {"silently", "echo run >> '" + dir + "/media-ctl.log'\nexit 2", "The rear camera could not be configured."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(tools_.directory() / "media-ctl.log");
    tools_.addShellTool("media-ctl", test.script);
    auto session = open();
    EXPECT_EQ(failureOf(session->startPreview()), test.failure);
    EXPECT_EQ(log("media-ctl.log"), "run\n") << "no later run";
    EXPECT_FALSE(std::filesystem::exists(tools_.directory() / "gst-arguments"));
    EXPECT_EQ(failureOf(session->dispose()), "");
  }
}

TEST_F(CameraSessionTest, PhotosOfOneSecondTakeTheNextFreeNameAndArePrivateFromCreation) {
  auto session = open();
  EXPECT_EQ(failureOf(session->capturePhoto()), "The camera is not ready yet.");
  platform::runUntilComplete(session->startPreview());
  ASSERT_TRUE(waitFor([&] { return frames_ == 3; }));

  const std::string folder = home_.path().string() + "/Pictures/Ostrel Snap/";
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) paths.push_back(platform::runUntilComplete(session->capturePhoto()));
  EXPECT_EQ(paths, (std::vector<std::string>{folder + "ostrel-snap-20260101-000000.jpg",
                                             folder + "ostrel-snap-20260101-000000-1.jpg",
                                             folder + "ostrel-snap-20260101-000000-2.jpg"}));
  for (const std::string& path : paths) {
    EXPECT_EQ(readFile(path), fakeJpeg('c')) << "the newest frame, as it came";
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
  // chmod saw each temporary file already private: it was created so.
  EXPECT_EQ(linesOf(log("chmod.log")), (std::vector<std::string>{"600 600:" + paths[0] + ".tmp",
                                                                  "600 600:" + paths[1] + ".tmp",
                                                                  "600 600:" + paths[2] + ".tmp"}));
  platform::runUntilComplete(session->dispose());
}

TEST_F(CameraSessionTest, APhotoNeverReplacesAFileThatTookItsNameMeanwhile) {
  std::string intruder;
  DiroLinuxCameraSessionDependencies dependencies;
  dependencies.secure = [&](std::string path) -> platform::Task<void> {
    intruder = path.substr(0, path.size() - 4);
    writeText(intruder, "someone else's");
    co_return;
  };
  auto session = open(std::move(dependencies));
  platform::runUntilComplete(session->startPreview());
  ASSERT_TRUE(waitFor([&] { return frames_ == 3; }));
  const std::string path = platform::runUntilComplete(session->capturePhoto());
  EXPECT_EQ(path, home_.path().string() + "/Pictures/Ostrel Snap/ostrel-snap-20260101-000000-1.jpg");
  EXPECT_EQ(readFile(intruder), "someone else's");
  EXPECT_EQ(readFile(path), fakeJpeg('c'));
  platform::runUntilComplete(session->dispose());
}

TEST_F(CameraSessionTest, AFailedSecuringLeavesNoPhotoUnderItsName) {
  tools_.addShellTool("chmod", "exit 1");
  auto session = open();
  platform::runUntilComplete(session->startPreview());
  ASSERT_TRUE(waitFor([&] { return frames_ == 3; }));
  EXPECT_EQ(failureOf(session->capturePhoto()), "Media permissions could not be secured.");
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "Pictures/Ostrel Snap/ostrel-snap-20260101-000000.jpg"));
  platform::runUntilComplete(session->dispose());
}

TEST_F(CameraSessionTest, StoppingARecordingInterruptsTheChildAndReturnsTheSecuredFile) {
  auto session = open();
  EXPECT_EQ(platform::runUntilComplete(session->stopRecording()), std::nullopt) << "no recording, nothing started";
  EXPECT_FALSE(std::filesystem::exists(tools_.directory() / "gst-arguments"));

  const std::string expected = home_.path().string() + "/Videos/Ostrel Video/ostrel-video-20260101-000000.mp4";
  EXPECT_EQ(platform::runUntilComplete(session->startRecording()), expected);
  EXPECT_TRUE(session->isRecording());
  EXPECT_EQ(platform::runUntilComplete(session->startRecording()), expected) << "the same recording";
  ASSERT_TRUE(waitFor([&] { return frames_ == 3; }));
  const std::vector<std::string> arguments = linesOf(log("gst-arguments"));
  ASSERT_EQ(arguments.size(), 47u);
  EXPECT_EQ(arguments[1], "-e");
  EXPECT_EQ(arguments.back(), "location=" + expected);

  EXPECT_EQ(platform::runUntilComplete(session->stopRecording()), expected);
  EXPECT_FALSE(session->isRecording());
  EXPECT_FALSE(session->hasChild());
  EXPECT_EQ(readFile(expected), "fake mp4") << "written by the child on SIGINT";
  EXPECT_EQ(modeOf(expected), 0600u) << "umask 077";
  EXPECT_EQ(linesOf(log("chmod.log")), (std::vector<std::string>{"600 600:" + expected}));
  EXPECT_TRUE(session->hasLatestFrame()) << "an explicit stop keeps the newest frame";
  platform::runUntilComplete(session->dispose());
}

TEST_F(CameraSessionTest, AChildThatEndsByItselfClearsItsFrameAndReportsOnlyBadEnds) {
  struct Case {
    const char* what;
    bool recording;
    std::string ending;
    std::vector<std::string> errors;
    bool stillRecording;
  };
  const std::vector<Case> cases = {
      {"preview, exit 1 with errors", false, "printf 'warming up\\nboom\\n' >&2; exit 1", {"Camera stopped unexpectedly. boom"}, false},
      {"recording, killed", true, "kill -9 $$", {"Camera stopped unexpectedly. Setting pipeline to PLAYING"}, false},
      {"preview, exit 0", false, "exit 0", {}, false},
      {"recording, exit 130", true, "exit 130", {}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    errors_.clear();
    frames_ = 0;
    tools_.addShellTool("gst-launch-1.0", captureScript(tools_.directory(), test.ending));
    auto session = open();
    if (test.recording) {
      platform::runUntilComplete(session->startRecording());
    } else {
      platform::runUntilComplete(session->startPreview());
    }
    ASSERT_TRUE(waitFor([&] { return !session->hasChild(); }));
    platform::drainMainLoop();
    EXPECT_EQ(frames_, 3);
    EXPECT_FALSE(session->hasLatestFrame());
    EXPECT_EQ(errors_, test.errors);
    EXPECT_EQ(session->isRecording(), test.stillRecording);
    if (test.stillRecording) {
      EXPECT_TRUE(platform::runUntilComplete(session->stopRecording()).has_value());
    }
    platform::runUntilComplete(session->dispose());
  }
}

TEST_F(CameraSessionTest, AClosedSessionOrAMissingHomeRefusesEverything) {
  auto closed = open();
  platform::runUntilComplete(closed->dispose());
  platform::runUntilComplete(closed->dispose());
  DiroLinuxCameraSessionDependencies homeless;
  homeless.home = "";
  auto withoutHome = open(std::move(homeless));
  for (const auto& [session, sentence] : {std::pair{closed, "The camera session is closed."},
                                          std::pair{withoutHome, "Media storage is unavailable."}}) {
    SCOPED_TRACE(sentence);
    EXPECT_EQ(failureOf(session->startPreview()), sentence);
    EXPECT_EQ(failureOf(session->startRecording()), sentence);
    EXPECT_EQ(failureOf(session->capturePhoto()), sentence);
  }
  EXPECT_FALSE(std::filesystem::exists(tools_.directory() / "media-ctl.log"));
}

TEST_F(CameraSessionTest, DisposingDuringAStartStopsTheChildOnceItIsUp) {
  const std::string dir = tools_.directory().string();
  tools_.addShellTool("media-ctl", "echo run >> '" + dir + "/media-ctl.log'\n"
                                   "while [ ! -e '" + dir + "/go' ]; do sleep 0.02; done\n");
  std::optional<platform::Completer<int>> started;
  DiroLinuxCameraSessionDependencies dependencies;
  dependencies.start = [&](const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           DiroCameraChildEnding ending) -> std::unique_ptr<DiroCameraChild> {
    auto child = DiroProcessCameraChild::start(program, arguments, ending, &clock_);
    started = child->exitCode();
    return child;
  };
  auto session = open(std::move(dependencies));
  auto start = startTask(session->startPreview());
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(tools_.directory() / "media-ctl.log"); }));
  auto dispose = startTask(session->dispose());
  writeText(tools_.directory() / "go", "");
  ASSERT_TRUE(start.finish() && dispose.finish());
  EXPECT_EQ(start.failure(), "");
  ASSERT_TRUE(started.has_value()) << "the child was started";
  ASSERT_TRUE(waitFor([&] { return started->isCompleted(); }));
  EXPECT_EQ(started->value(), 128 + SIGTERM);
  EXPECT_FALSE(session->hasChild());
}

TEST_F(CameraSessionTest, TheBackgroundCameraUserLetsGoBeforeEveryStart) {
  std::vector<std::string> order;
  const auto registration = DiroCameraCoordination::registerBackgroundRelease([&]() -> platform::Task<void> {
    order.push_back("released");
    co_return;
  });
  DiroLinuxCameraSessionDependencies dependencies;
  dependencies.configure = [&]() -> platform::Task<void> {
    order.push_back("configured");
    co_return;
  };
  auto session = open(std::move(dependencies));
  platform::runUntilComplete(session->startPreview());
  EXPECT_EQ(order, (std::vector<std::string>{"released", "configured"}));
  DiroCameraCoordination::clearBackgroundRelease(registration);
  EXPECT_FALSE(DiroCameraCoordination::hasBackgroundRelease());
  platform::runUntilComplete(session->dispose());
}

// Debian's gst-launch-1.0 with videotestsrc in place of the camera: the same pipelines, real
// JPEG pictures and a real MP4 file.
TEST_F(CameraSessionTest, TheRealPipelinesGiveJpegFramesAndAFinalisedMp4) {
  const auto real = platform::ToolResolver().find("gst-launch-1.0");
  const auto ffprobe = platform::ToolResolver().find("ffprobe");
  DIRO_REQUIRE_PEER(real && ffprobe) << "gst-launch-1.0 and ffprobe are needed (scripts/setup.sh)";
  tools_.addShellTool("gst-launch-1.0",
                      "for a do\n"
                      "  shift\n"
                      "  case \"$a\" in\n"
                      "    v4l2src) set -- \"$@\" videotestsrc is-live=true ;;\n"
                      "    device=/dev/video2) ;;\n"
                      "    *) set -- \"$@\" \"$a\" ;;\n"
                      "  esac\n"
                      "done\n"
                      "exec '" + real->string() + "' \"$@\"\n");
  std::optional<DiroCameraFrame> last;
  auto session = open();
  platform::Subscription keep = session->frames().subscribe([&](const DiroCameraFrame& frame) { last = frame; });
  platform::runUntilComplete(session->startPreview());
  ASSERT_TRUE(waitFor([&] { return frames_ >= 3; })) << errors_.size();
  ASSERT_TRUE(last.has_value());
  const std::vector<std::uint8_t>& bytes = last->bytes;
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
  EXPECT_EQ(bytes.back(), 0xD9);
  // The baseline frame header gives the picture's size: 480 wide, 640 high.
  for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      EXPECT_EQ(bytes[i + 5] * 256 + bytes[i + 6], 640);
      EXPECT_EQ(bytes[i + 7] * 256 + bytes[i + 8], 480);
      break;
    }
  }

  const std::string path = platform::runUntilComplete(session->startRecording());
  const int before = frames_;
  ASSERT_TRUE(waitFor([&] { return frames_ >= before + 10; })) << "the preview goes on while recording";
  EXPECT_EQ(platform::runUntilComplete(session->stopRecording(), seconds(20)), path);
  EXPECT_EQ(modeOf(path), 0600u);
  const testing::ToolRun probe = testing::runTool({ffprobe->string(), "-v", "error", "-select_streams", "v:0", "-show_entries",
                                                            "stream=codec_name,width,height", "-of", "csv=p=0", path});
  EXPECT_EQ(probe.output, "h264,480,640\n") << probe.errors;
  platform::runUntilComplete(session->dispose());
}

}  // namespace
}  // namespace diro::devices
