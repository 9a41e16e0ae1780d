// Gaze selection on a manual clock: which samples count, the 700 ms dwell, the edges of a
// target, the preference file; and the worker client against a stand-in python worker in a
// temporary HOME.

#include <diro/devices/diro_camera_coordination.h>
#include <diro/devices/diro_eye_tracking.h>
#include <diro/devices/diro_eye_tracking_linux.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/testing/read_file.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace diro::devices {
namespace {

using std::chrono::milliseconds;

// The stream is a temporary, closed at the end of its statement, so the content is in the file
// before the caller goes on. An existing file is replaced.
void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

using diro::testing::readFile;

class EyeTrackingTest : public ::testing::Test {
 protected:
  std::filesystem::path preference() const { return home_.path() / ".local/share/diro/eye-tracking.json"; }

  // A loaded controller; `preference` is the file's content, none for no file.
  std::unique_ptr<DiroEyeTrackingController> controller(std::optional<std::string> content = R"({"enabled": true})") {
    // No content means nothing is written, not that an old file is removed; a test that makes
    // several controllers must remove the file itself.
    if (content) writeText(preference(), *content);
    // The controller is given a pointer to the fixture's clock, so it must not outlive the
    // fixture.
    auto made = std::make_unique<DiroEyeTrackingController>(
        DiroEyeTrackingOptions{.preferenceFile = preference(), .clock = &clock_});
    platform::runUntilComplete(made->load());
    return made;
  }

  // The time is taken from the manual clock when the sample is made, not when it is ingested. A
  // negative age puts it in the future: -100 ms is captured 100 ms ahead of the clock.
  DiroEyeSample sample(double x, double y, double confidence = 0.9, milliseconds age = milliseconds(0)) const {
    return DiroEyeSample{.point = {x, y}, .confidence = confidence, .capturedAt = clock_.now() - age};
  }

  testing::TemporaryDirectory home_;
  platform::ManualClock clock_;
};

TEST_F(EyeTrackingTest, ThePreferenceTurnsTrackingOnOnlyWhenEnabledIsExactlyTrue) {
  struct Case {
    const char* what;
    std::optional<std::string> content;
    bool enabled;
    const char* status;
  };
  // A missing file and a wrong type both count as a plain "Off"; only content that cannot be
  // parsed gets a status of its own.
  const std::vector<Case> cases = {
      {"on", R"({"enabled": true})", true, "Waiting for Rorade Zizer"},
      {"the text true", R"({"enabled": "true"})", false, "Off"},
      {"not an object", "[true]", false, "Off"},
      {"no file", std::nullopt, false, "Off"},
      {"unreadable JSON", "{enabled", false, "Preference unavailable; tracking off"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Without this, the "no file" case would load what the case before it wrote.
    std::filesystem::remove(preference());
    auto made = controller(test.content);
    EXPECT_EQ(made->enabled(), test.enabled);
    EXPECT_EQ(made->status(), test.status);
  }
}

TEST_F(EyeTrackingTest, OnlyFreshConfidentSamplesCount) {
  struct Case {
    const char* what;
    DiroEyeSample sample;
    bool accepted;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The samples are stamped here, before the loop. Their ages stay true because this test never
  // advances the clock. The pairs sit on both sides of each edge: 0.8 counts and 0.79 does not,
  // 499 ms counts and 500 ms does not, 100 ms ahead counts and 101 ms does not.
  const std::vector<Case> cases = {
      {"confidence 0.8", sample(0.2, 0.2, 0.8), true},
      {"confidence 1.0", sample(0.2, 0.2, 1.0), true},
      {"confidence 0.79", sample(0.2, 0.2, 0.79), false},
      {"confidence 1.01", sample(0.2, 0.2, 1.01), false},
      {"499 ms old", sample(0.2, 0.2, 0.9, milliseconds(499)), true},
      {"500 ms old", sample(0.2, 0.2, 0.9, milliseconds(500)), false},
      {"100 ms ahead", sample(0.2, 0.2, 0.9, milliseconds(-100)), true},
      {"101 ms ahead", sample(0.2, 0.2, 0.9, milliseconds(-101)), false},
      {"a point that is not a number", sample(nan, 0.2), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // A new controller for each case, so no candidate or sample time carries over from the last
    // one.
    auto made = controller();
    made->updateTargets({{"a", {0, 0, 0.5, 0.5}}});
    made->ingest(sample(0.2, 0.2, 0.9, milliseconds(600)));  // refused, clears nothing yet
    made->ingest(test.sample);
    EXPECT_EQ(made->candidate().has_value(), test.accepted);
    if (test.accepted) continue;
    // A refused sample also clears a candidate found before.
    made->ingest(sample(0.2, 0.2));
    ASSERT_EQ(made->candidate(), "a");
    made->ingest(test.sample);
    EXPECT_EQ(made->candidate(), std::nullopt);
  }
}

TEST_F(EyeTrackingTest, SevenHundredMillisecondsOfDwellActivateATargetOnce) {
  auto made = controller();
  made->updateTargets({{"top", {0, 0, 1, 0.5}}, {"bottom", {0, 0.5, 1, 1}}});
  int activations = 0;
  std::optional<std::string> last;
  platform::Subscription changes = made->listen([&] {
    // This counts every change of the active target, a release included, so the count is checked
    // before the target is first let go.
    if (made->activeTarget() != last) ++activations;
    last = made->activeTarget();
  });
  // Samples at 0, 100 and so on to 600 ms must not activate. The last advance brings the clock to
  // 700 ms, where the next sample completes the dwell.
  for (int at = 0; at < 700; at += 100) {
    made->ingest(sample(0.5, 0.25));
    EXPECT_EQ(made->activeTarget(), std::nullopt) << at << " ms";
    clock_.advance(milliseconds(100));
  }
  made->ingest(sample(0.5, 0.25));
  EXPECT_EQ(made->activeTarget(), "top");
  // A sample at 800 ms, still on the target, must not activate it a second time.
  clock_.advance(milliseconds(100));
  made->ingest(sample(0.5, 0.25));
  EXPECT_EQ(activations, 1);

  // The same targets keep it; a moved one clears it.
  made->updateTargets({{"top", {0, 0, 1, 0.5}}, {"bottom", {0, 0.5, 1, 1}}});
  EXPECT_EQ(made->activeTarget(), "top");
  // The gaze at y = 0.25 is inside the new rectangle too, so it is the changed edge, 0.5 to 0.4,
  // that clears the target and not the gaze leaving it.
  made->updateTargets({{"top", {0, 0, 1, 0.4}}, {"bottom", {0, 0.5, 1, 1}}});
  EXPECT_EQ(made->activeTarget(), std::nullopt);

  // 500 ms without an accepted sample lets it go.
  for (int i = 0; i <= 7; ++i) {
    made->ingest(sample(0.5, 0.25));
    clock_.advance(milliseconds(100));
  }
  ASSERT_EQ(made->activeTarget(), "top");
  // The loop had already moved the clock 100 ms past its last sample, so 400 more make exactly
  // 500. No sample arrives to bring this about; expire() does the check.
  clock_.advance(milliseconds(400));
  made->expire();
  EXPECT_EQ(made->activeTarget(), std::nullopt);
}

TEST_F(EyeTrackingTest, APointOnTheRightOrBottomEdgeIsOutsideAndOlderSamplesAreRefused) {
  auto made = controller();
  made->updateTargets({{"a", {0.2, 0.2, 0.6, 0.6}}});
  // Each point lies on one far edge and well within the other axis, so each edge is tested alone.
  for (const DiroEyePoint point : {DiroEyePoint{0.6, 0.3}, DiroEyePoint{0.3, 0.6}}) {
    made->ingest(sample(point.x, point.y));
    EXPECT_EQ(made->candidate(), std::nullopt) << point.x << "," << point.y;
  }
  made->ingest(sample(0.2, 0.2));
  EXPECT_EQ(made->candidate(), "a") << "the left and top edges are inside";
  // This point is inside the target and confident, and 1 ms of age is far below the limit; only
  // its order after the sample above can refuse it.
  made->ingest(sample(0.3, 0.3, 0.9, milliseconds(1)));
  EXPECT_EQ(made->candidate(), std::nullopt) << "earlier than the last accepted sample";
}

// ---- The worker client

class EyeWorkerTest : public EyeTrackingTest {
 protected:
  // The client looks for its files under the temporary HOME, so the interpreter is linked into the
  // virtual environment's place there. PYTHON3_PATH has to be defined by the build.
  void SetUp() override {
    made_ = controller();
    const std::filesystem::path venv = home_.path() / ".local/share/diro/eye-tracking-venv/bin";
    std::filesystem::create_directories(venv);
    std::filesystem::create_symlink(PYTHON3_PATH, venv / "python");
  }
  void TearDown() override {
    // Disposal is a task and needs the main loop, so it is run here, while the controller and the
    // clock still exist. A test that has reset the client skips it.
    if (client_) platform::runUntilComplete(client_->dispose(), milliseconds(20000));
  }

  // Writes the worker script: `body` runs after the start is logged.
  void writeWorker(const std::string& body) {
    // Every run appends its arguments as one line, so a plain start logs an empty line and a
    // learning run logs "--learn". The learning run saves its standard input beside the log and
    // exits before `body`, which therefore only runs in the long-lived worker. The log is closed
    // before `body` starts, so it is complete once the worker prints anything.
    writeText(home_.path() / ".local/share/diro/eye-tracking-worker.py",
              "import sys, os, time, json, signal\n"
              "log = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'worker.log')\n"
              "with open(log, 'a') as f: f.write(' '.join(sys.argv[1:]) + '\\n')\n"
              "if '--learn' in sys.argv:\n"
              "    open(log + '.record', 'w').write(sys.stdin.read())\n"
              "    sys.exit(0)\n" +
                  body);
  }
  std::string workerLog() { return readFile(home_.path() / ".local/share/diro/worker.log"); }
  // Made on first use and again after a reset, so a test that has dropped the client must not call
  // this if it wants none.
  DiroEyeTrackingLinux& client() {
    if (!client_) {
      client_ = std::make_unique<DiroEyeTrackingLinux>(
          *made_, DiroEyeTrackingLinuxOptions{.home = home_.path().string(), .clock = &clock_});
    }
    return *client_;
  }
  // The worker is a real process, so this waits in real time, up to 10 s, while the manual clock
  // stands still.
  static bool waitFor(const std::function<bool()>& condition) {
    return platform::pumpMainLoopUntil(condition, milliseconds(10000));
  }

  // The client holds a reference to the controller; declared after it, it is destroyed first.
  std::unique_ptr<DiroEyeTrackingController> made_;
  std::unique_ptr<DiroEyeTrackingLinux> client_;
};

TEST_F(EyeWorkerTest, SamplesOfTheWorkerReachTheControllerAndTwoStartsRunOneWorker) {
  // The worker has to stamp its sample with the manual clock's time. Real time would make the
  // sample look stale or ahead, and it would be refused.
  const long long now = std::chrono::duration_cast<milliseconds>(clock_.now().time_since_epoch()).count();
  // The line on standard error becomes the status. The line that is not JSON must be skipped
  // without losing the sample after it, and the sleep keeps the worker alive.
  writeWorker("print('calibrating', file=sys.stderr, flush=True)\n"
              "print('not json', flush=True)\n"
              "print(json.dumps({'x': 0.25, 'y': 0.25, 'confidence': 0.95, 'captured_at': " + std::to_string(now) +
              ", 'eye': [1, 2], 'head': [3]}), flush=True)\n"
              "time.sleep(60)\n");
  made_->updateTargets({{"left", {0, 0, 0.5, 1}}});
  auto first = testing::startTask(client().start());
  // The second start begins before the first has been waited for, so the two overlap.
  auto second = testing::startTask(client().start());
  ASSERT_TRUE(first.finish() && second.finish());
  const std::optional<pid_t> worker = client().workerPid();
  ASSERT_TRUE(worker.has_value());
  platform::runUntilComplete(client().start());
  EXPECT_EQ(client().workerPid(), worker) << "a running worker is kept";
  EXPECT_TRUE(DiroCameraCoordination::hasBackgroundRelease());
  ASSERT_TRUE(waitFor([&] { return made_->candidate() == "left"; }));
  EXPECT_EQ(made_->status(), "calibrating");
  EXPECT_EQ(workerLog(), "\n") << "one worker, started with the script alone";

  // A calibration tap with a fresh features sample runs the worker once with "--learn".
  platform::runUntilComplete(client().learnFromTap("psalms", {0.3, 0.4}));
  EXPECT_EQ(workerLog(), "\n--learn\n");
  // The worker printed one sample only, so advancing the clock ages the features the client holds
  // from 0 to 300 ms.
  clock_.advance(milliseconds(300));
  platform::runUntilComplete(client().learnFromTap("psalms", {0.3, 0.4}));
  EXPECT_EQ(workerLog(), "\n--learn\n") << "300 ms after the features sample nothing is sent";

  // The camera's foreground start stops the worker through the slot.
  platform::runUntilComplete(DiroCameraCoordination::prepareForegroundCapture());
  EXPECT_FALSE(client().running());
  EXPECT_EQ(made_->candidate(), std::nullopt);
  platform::runUntilComplete(client().dispose());
  // The slot is static and outlives this client; one left filled would reach into later tests.
  EXPECT_FALSE(DiroCameraCoordination::hasBackgroundRelease());
}

TEST_F(EyeWorkerTest, TheCalibrationRecordGoesToTheLearningRunsInput) {
  const long long now = std::chrono::duration_cast<milliseconds>(clock_.now().time_since_epoch()).count();
  writeWorker("print(json.dumps({'x': 0.5, 'y': 0.5, 'confidence': 0.9, 'captured_at': " + std::to_string(now) +
              ", 'eye': [0.1], 'head': [0.2, 0.3]}), flush=True)\n"
              "time.sleep(60)\n");
  made_->updateTargets({{"all", {0, 0, 1, 1}}});
  platform::runUntilComplete(client().start());
  ASSERT_TRUE(waitFor([&] { return made_->candidate() == "all"; }));
  // The tap differs from the gaze at 0.5, 0.5, so the record shows that its target is the tap.
  platform::runUntilComplete(client().learnFromTap("psalms", {0.25, 0.75}));
  // The script reads its input to the end and then writes this file, so the record is there only
  // if learnFromTap closes that input and waits for the run.
  const platform::Json record = platform::parseJson(readFile(home_.path() / ".local/share/diro/worker.log.record"));
  EXPECT_EQ(record, platform::parseJson(R"({"eye": [0.1], "head": [0.2, 0.3], "captured_at": )" + std::to_string(now) +
                                        R"(, "target": [0.25, 0.75], "subject": "psalms"})"));
}

TEST_F(EyeWorkerTest, AStopWhileStartingWaitsForTheStartThenStopsTheWorker) {
  writeWorker("time.sleep(60)\n");
  std::vector<std::string> statuses;
  platform::Subscription changes = made_->listen([&] {
    // Listeners may be called without a new status, so repeats in a row are dropped.
    if (statuses.empty() || statuses.back() != made_->status()) statuses.push_back(made_->status());
  });
  auto start = testing::startTask(client().start());
  auto stop = testing::startTask(client().stop());
  ASSERT_TRUE(start.finish() && stop.finish());
  EXPECT_FALSE(client().running());
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), "Starting experimental eye tracking") << "the worker was started, then stopped";
}

TEST_F(EyeWorkerTest, TheWorkersEndAndAMissingWorkerAreToldInTheStatus) {
  // No script has been written yet, which is the missing worker. The same client must then start
  // once the script is there.
  platform::runUntilComplete(client().start());
  EXPECT_EQ(made_->status(), "Eye tracking service is not installed");
  EXPECT_FALSE(client().running());

  writeWorker("print('ready', file=sys.stderr, flush=True)\nsys.exit(3)\n");
  platform::runUntilComplete(client().start());
  ASSERT_TRUE(waitFor([&] { return made_->status() == "Eye tracking stopped; reopen Rorade Zizer to retry"; }));
  EXPECT_FALSE(client().running());
}

TEST_F(EyeWorkerTest, AWorkerThatIgnoresTheStopIsKilledTenSecondsLater) {
  // The signal is ignored before the line is printed, so seeing that status proves the worker can
  // no longer be ended by SIGTERM. The stop must not be sent earlier.
  writeWorker("signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
              "print('holding the camera', file=sys.stderr, flush=True)\n"
              "time.sleep(60)\n");
  platform::runUntilComplete(client().start());
  ASSERT_TRUE(waitFor([&] { return made_->status() == "holding the camera"; }));
  auto stopping = testing::startTask(client().stop());
  // A condition that is never true simply runs the loop for 200 ms of real time, so the stop can
  // signal the worker and begin its wait before the manual clock moves.
  platform::pumpMainLoopUntil([] { return false; }, milliseconds(200));
  clock_.advance(milliseconds(9990));
  platform::pumpMainLoopUntil([] { return false; }, milliseconds(100));
  EXPECT_FALSE(stopping.done()) << "still within its 10 s";
  // 9990 + 10 ms makes exactly the 10 s.
  clock_.advance(milliseconds(10));
  ASSERT_TRUE(stopping.finish());
  EXPECT_EQ(made_->status(), "Camera cleanup timed out");
  EXPECT_FALSE(client().running());
}

// The client going while its stop still waits for a worker that ignores it (a page closed with
// tracking on): the worker is killed with it, and the start queued behind the stop touches
// nothing of the client when its turn comes.
TEST_F(EyeWorkerTest, AWorkerEndsWithItsClientAndAStartQueuedBehindItsStopDoesNothing) {
  writeWorker("signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
              "print('holding the camera', file=sys.stderr, flush=True)\n"
              "time.sleep(60)\n");
  platform::runUntilComplete(client().start());
  ASSERT_TRUE(waitFor([&] { return made_->status() == "holding the camera"; }));
  // Copied now, because there is no client to ask once it is reset.
  const pid_t worker = *client().workerPid();
  auto stopping = testing::startTask(client().stop());
  auto starting = testing::startTask(client().start());
  // Destroyed without dispose(), with both tasks still pending.
  client_.reset();
  // The clock is not advanced in this test, so neither task can have ended by the 10 s running
  // out.
  ASSERT_TRUE(stopping.finish() && starting.finish()) << "both end without the grace period";
  // Signal 0 only asks whether the process exists. An ended child that has not been reaped still
  // does, so this also waits for the reaping.
  EXPECT_TRUE(waitFor([&] { return ::kill(worker, 0) != 0; })) << "the worker is gone with its client";
  EXPECT_EQ(made_->status(), "holding the camera") << "nothing reached the controller afterwards";
}

}  // namespace
}  // namespace diro::devices
