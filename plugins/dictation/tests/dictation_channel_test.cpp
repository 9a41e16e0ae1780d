// The "dictavox" channel as the application drives it, with the stand-in recogniser and no
// working sound server (a missing one, or one that never answers).
#include <gtest/gtest.h>

#include <glib.h>

#include <diro/testing/captured_log.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "dictation_harness.h"
#include "pulse_api.h"
#include "silent_sound_server.h"
#include "sound_test_files.h"
#include "stt_engine.h"

namespace {

using namespace dictavox_test;
using diro::engine::EncodableList;
using diro::sound_test::TempDir;

const char kMissingPath[] = "A Vosk model path must be supplied via the 'modelPath' option";

EncodableValue modelArguments(const std::filesystem::path& model, bool debugLogging = false) {
  return EncodableMap{{"modelPath", model.string()}, {"debugLogging", debugLogging}};
}

bool isBool(const std::optional<MethodResponse>& reply, bool expected) {
  return reply && reply->ok() && reply->value == EncodableValue(expected);
}

bool isNull(const std::optional<MethodResponse>& reply) { return reply && reply->ok() && reply->value.isNull(); }

class DictationChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No sound server at this address: capture can only fail to open.
    setenv("PULSE_SERVER", ("unix:" + (dir.path() / "no-server").string()).c_str(), 1);
    model = writeStandInModel(dir.path() / "model", {"hello world"});
  }

  bool waitForStatus(const std::string& word) {
    return harness.pumpUntil([&] { return harness.has("notifyStatus", word); });
  }

  TempDir dir;
  std::filesystem::path model;
  DictationHarness harness;
};

TEST_F(DictationChannelTest, QuickMethodsAnswerWithoutAModel) {
  EXPECT_TRUE(isBool(harness.call("hasPermission"), true));
  const auto locales = harness.call("locales");
  ASSERT_TRUE(locales && locales->ok());
  EXPECT_EQ(locales->value, EncodableValue(EncodableList{"en_US:English (United States)"}));
  const auto unknown = harness.call("frobnicate");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->kind, MethodResponse::Kind::notImplemented);
  EXPECT_TRUE(isNull(harness.call("stop")));
  EXPECT_TRUE(isNull(harness.call("cancel")));
  harness.pumpFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(harness.events().empty());
}

TEST_F(DictationChannelTest, InitializeWithoutAModelPathFailsWithAPermanentError) {
  const EncodableValue arguments[] = {
      EncodableValue(),
      EncodableValue("not a map"),
      EncodableMap{{"modelPath", 5}},
      EncodableMap{{"modelPath", ""}, {"debugLogging", true}},
  };
  std::size_t expectedEvents = 0;
  for (const EncodableValue& args : arguments) {
    EXPECT_TRUE(isBool(harness.call("initialize", args), false));
    ASSERT_TRUE(harness.pumpUntil([&] { return harness.events().size() > expectedEvents; }));
    const Event& event = harness.events()[expectedEvents++];
    EXPECT_EQ(event.method, "notifyError");
    EXPECT_EQ(event.text(), errorJson(kMissingPath, true));
  }
}

TEST_F(DictationChannelTest, AModelThatDoesNotLoadFailsWithAPermanentError) {
  EXPECT_TRUE(isBool(harness.call("initialize", modelArguments(dir.path() / "absent")), false));
  ASSERT_TRUE(harness.pumpUntil([&] { return !harness.events().empty(); }));
  EXPECT_EQ(harness.events()[0].method, "notifyError");
  EXPECT_EQ(harness.events()[0].text(), errorJson("Failed to load Vosk model", true));
}

const dictavox::VoskApi* ThrowingVoskLoader() { throw std::runtime_error("the recogniser library broke"); }

TEST(DictationFrameTest, AnEngineOperationThatThrowsRepliesFalse) {
  TempDir dir;
  const auto model = writeStandInModel(dir.path() / "model", {"hello"});
  DictationHarness harness(ThrowingVoskLoader);
  EXPECT_TRUE(isBool(harness.call("initialize", modelArguments(model)), false));
  // The frame is intact: the next calls are answered as usual.
  EXPECT_TRUE(isBool(harness.call("listen"), false));
  EXPECT_TRUE(isNull(harness.call("stop")));
  EXPECT_TRUE(isBool(harness.call("hasPermission"), true));
  harness.pumpFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(harness.events().empty());
}

TEST_F(DictationChannelTest, ListenBeforeAModelIsLoadedIsRefusedSilently) {
  EXPECT_TRUE(isBool(harness.call("listen"), false));
  harness.pumpFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(harness.events().empty());
}

TEST_F(DictationChannelTest, InitializeLoadsEachPathOnceAndSetsTheLogLevel) {
  const int loads = standInModelLoads();
  EXPECT_TRUE(isBool(harness.call("initialize", modelArguments(model, true)), true));
  EXPECT_EQ(standInModelLoads(), loads + 1);
  EXPECT_EQ(standInLogLevel(), 0);
  EXPECT_TRUE(isBool(harness.call("initialize", modelArguments(model)), true));
  EXPECT_EQ(standInModelLoads(), loads + 1);
  EXPECT_EQ(standInLogLevel(), -1);

  const auto other = writeStandInModel(dir.path() / "other", {"other words"});
  EXPECT_TRUE(isBool(harness.call("initialize", modelArguments(other)), true));
  EXPECT_EQ(standInModelLoads(), loads + 2);
  // A failed load keeps the loaded model: listening still starts.
  EXPECT_TRUE(isBool(harness.call("initialize", modelArguments(dir.path() / "absent")), false));
  EXPECT_TRUE(isBool(harness.call("listen"), true));
  EXPECT_TRUE(waitForStatus("doneNoResult"));
}

TEST_F(DictationChannelTest, CaptureThatCannotOpenReportsItAndEndsTheRun) {
  ASSERT_TRUE(isBool(harness.call("initialize", modelArguments(model)), true));
  EXPECT_TRUE(isBool(harness.call("listen"), true));
  ASSERT_TRUE(waitForStatus("doneNoResult"));
  harness.pumpFor(std::chrono::milliseconds(50));
  ASSERT_EQ(harness.events().size(), 3u);
  EXPECT_EQ(harness.events()[0].method, "notifyError");
  EXPECT_EQ(harness.events()[0].text(), errorJson("Unable to open microphone", true));
  EXPECT_EQ(harness.statuses(), (std::vector<std::string>{"notListening", "doneNoResult"}));
  // The run is over: another one may start.
  EXPECT_TRUE(isBool(harness.call("listen"), true));
  EXPECT_TRUE(harness.pumpUntil([&] { return harness.statuses().size() == 4; }));
}

TEST_F(DictationChannelTest, ARecognizerThatCannotBeMadeEndsTheRun) {
  const auto broken = writeStandInModel(dir.path() / "broken", {"!no-recognizer"});
  ASSERT_TRUE(isBool(harness.call("initialize", modelArguments(broken)), true));
  EXPECT_TRUE(isBool(harness.call("listen"), true));
  ASSERT_TRUE(waitForStatus("doneNoResult"));
  ASSERT_EQ(harness.events().size(), 3u);
  EXPECT_EQ(harness.events()[0].text(), errorJson("Failed to create Vosk recognizer", true));
  EXPECT_EQ(harness.statuses(), (std::vector<std::string>{"notListening", "doneNoResult"}));
}

TEST_F(DictationChannelTest, StopWhileCaptureIsStillOpeningEndsWithoutAnError) {
  SilentSoundServer hanging(dir.path() / "hanging");
  setenv("PULSE_SERVER", hanging.address().c_str(), 1);
  ASSERT_TRUE(isBool(harness.call("initialize", modelArguments(model)), true));
  const int finals = standInFinalResults();
  EXPECT_TRUE(isBool(harness.call("listen"), true));
  harness.pumpFor(std::chrono::milliseconds(200));

  // While a run is active, neither a new model nor a second run is accepted.
  EXPECT_TRUE(isBool(harness.call("initialize", modelArguments(model)), false));
  EXPECT_TRUE(isBool(harness.call("listen"), false));

  EXPECT_TRUE(isNull(harness.call("stop")));
  harness.pumpFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(harness.has("notifyError"));
  EXPECT_EQ(harness.statuses(), (std::vector<std::string>{"notListening", "doneNoResult"}));
  EXPECT_EQ(standInFinalResults(), finals + 1);
  // Once the stop has been answered, nothing refuses a new run.
  EXPECT_TRUE(isBool(harness.call("listen"), true));
  EXPECT_TRUE(isNull(harness.call("cancel")));
}

TEST_F(DictationChannelTest, CancelWhileOpeningDropsTheRunsClosingEvents) {
  SilentSoundServer hanging(dir.path() / "hanging");
  setenv("PULSE_SERVER", hanging.address().c_str(), 1);
  ASSERT_TRUE(isBool(harness.call("initialize", modelArguments(model)), true));
  EXPECT_TRUE(isBool(harness.call("listen"), true));
  harness.pumpFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(isNull(harness.call("cancel")));
  harness.pumpFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(harness.events().empty());
}

TEST_F(DictationChannelTest, DisposingDuringARunEndsItAndSendsNothing) {
  SilentSoundServer hanging(dir.path() / "hanging");
  setenv("PULSE_SERVER", hanging.address().c_str(), 1);
  ASSERT_TRUE(isBool(harness.call("initialize", modelArguments(model)), true));
  auto reply = harness.send("listen");
  harness.dispose();
  harness.pumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(harness.events().empty());
}

TEST(SttEngineTest, AListenOvertakenByAStopIsRefused) {
  TempDir dir;
  const auto model = writeStandInModel(dir.path() / "model", {"hello"});
  SilentSoundServer hanging(dir.path() / "hanging");
  setenv("PULSE_SERVER", hanging.address().c_str(), 1);
  dictavox::SttEngine engine(nullptr, dictavox::LoadVoskApi);
  ASSERT_TRUE(engine.Initialize(model.string(), false, dictavox::SttEngine::kNoTicket));

  const uint64_t listenTicket = engine.CurrentTicket();
  engine.RequestStop(false);
  EXPECT_FALSE(engine.Listen(true, listenTicket));  // stop requested
  engine.FinishStop(true, engine.CurrentTicket());
  EXPECT_FALSE(engine.Listen(true, listenTicket));  // overtaken by the stop
  EXPECT_TRUE(engine.Listen(true, engine.CurrentTicket()));

  // A stop whose ticket is older than the run does not wait for it, and leaves the stop
  // request standing for the later operation.
  const uint64_t staleTicket = engine.CurrentTicket() - 1;
  engine.RequestStop(false);
  engine.FinishStop(true, staleTicket);
  EXPECT_FALSE(engine.Initialize(model.string(), false, dictavox::SttEngine::kNoTicket));
  engine.FinishStop(true, engine.CurrentTicket());
  EXPECT_TRUE(engine.Initialize(model.string(), false, dictavox::SttEngine::kNoTicket));
}

TEST(SttEngineTest, AnInitializeIsRefusedWhileAStopIsPendingAndWhenOvertaken) {
  TempDir dir;
  const auto model = writeStandInModel(dir.path() / "model", {"hello"}).string();
  dictavox::SttEngine engine(nullptr, dictavox::LoadVoskApi);
  constexpr uint64_t kNoTicket = dictavox::SttEngine::kNoTicket;

  engine.RequestStop(true);
  EXPECT_EQ(engine.TakeInitializeTicket(), kNoTicket);  // answered false without the engine
  engine.FinishStop(false, engine.CurrentTicket());
  // Once the stop has been answered, an initialise is accepted again.
  const uint64_t first = engine.TakeInitializeTicket();
  ASSERT_NE(first, kNoTicket);
  const uint64_t second = engine.TakeInitializeTicket();
  EXPECT_FALSE(engine.Initialize(model, false, first));  // a later initialise overtook it
  EXPECT_TRUE(engine.Initialize(model, false, second));

  // A stop that arrives while an initialise waits for the engine overtakes it as well.
  const uint64_t third = engine.TakeInitializeTicket();
  engine.RequestStop(false);
  EXPECT_FALSE(engine.Initialize(model, false, third));
  engine.FinishStop(true, engine.CurrentTicket());
  EXPECT_TRUE(engine.Initialize(model, false, engine.TakeInitializeTicket()));
}

// An engine on a channel of its own, with the events that reach the application side.
class SttEngineEventsTest : public ::testing::Test {
 protected:
  SttEngineEventsTest() {
    setenv("PULSE_SERVER", ("unix:" + (dir.path() / "no-server").string()).c_str(), 1);
    application.setMethodCallHandler(
        [this](const diro::engine::MethodCall& call, std::unique_ptr<diro::engine::MethodResult> result) {
          events.push_back(Event{call.method, call.arguments});
          result->success();
        });
  }

  // Runs the main loop until `count` events arrived (at most a second), then a little longer
  // so that an unexpected extra event shows. Events still queued when an engine goes are
  // dropped, so tests collect them while it lives.
  void collect(std::size_t count) {
    const gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
    while (events.size() < count && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
    const gint64 settle = g_get_monotonic_time() + 50 * 1000;
    while (g_get_monotonic_time() < settle) g_main_context_iteration(nullptr, FALSE);
  }

  TempDir dir;
  std::filesystem::path model = writeStandInModel(dir.path() / "model", {"hello"});
  diro::engine::BinaryMessenger messenger;
  std::shared_ptr<diro::engine::MethodChannel> native = std::make_shared<diro::engine::MethodChannel>(
      diro::engine::MessengerEndpoint(messenger, diro::engine::MessengerSide::native), "dictavox");
  diro::engine::MethodChannel application{
      diro::engine::MessengerEndpoint(messenger, diro::engine::MessengerSide::application), "dictavox"};
  std::vector<Event> events;
};

std::thread FailWithoutThreadResources(dictavox::SttEngine*) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}
std::thread FailWithoutMemory(dictavox::SttEngine*) { throw std::bad_alloc(); }

TEST_F(SttEngineEventsTest, AWorkerThatCannotStartIsReportedAsATemporaryError) {
  for (const dictavox::SttEngine::ThreadStarter starter : {FailWithoutThreadResources, FailWithoutMemory}) {
    events.clear();
    {
      dictavox::SttEngine engine(native, dictavox::LoadVoskApi, starter);
      ASSERT_TRUE(engine.Initialize(model.string(), false, dictavox::SttEngine::kNoTicket));
      EXPECT_FALSE(engine.Listen(true, dictavox::SttEngine::kNoTicket));
      collect(1);
      // No run is left behind: the engine takes a model and a new listening request at once.
      EXPECT_TRUE(engine.Initialize(model.string(), false, dictavox::SttEngine::kNoTicket));
      EXPECT_FALSE(engine.Listen(true, dictavox::SttEngine::kNoTicket));
      collect(2);
    }
    ASSERT_EQ(events.size(), 2u);
    for (const Event& event : events) {
      EXPECT_EQ(event.method, "notifyError");
      EXPECT_EQ(event.text(), errorJson("Unable to start microphone worker", false));
    }
  }
}

// The recognition thread waits for this before it runs, so a test can stop the run first.
std::promise<void> threadRelease;

std::thread StartWhenReleased(dictavox::SttEngine* engine) {
  return std::thread([engine, released = threadRelease.get_future()] {
    released.wait();
    dictavox::SttEngine::StartRecognitionThread(engine).join();
  });
}

TEST_F(SttEngineEventsTest, AStopBeforeTheServerConnectionEndsTheRunWithoutCapture) {
  threadRelease = std::promise<void>();
  dictavox::SttEngine engine(native, dictavox::LoadVoskApi, StartWhenReleased);
  ASSERT_TRUE(engine.Initialize(model.string(), false, dictavox::SttEngine::kNoTicket));
  ASSERT_TRUE(engine.Listen(true, dictavox::SttEngine::kNoTicket));
  const int finals = standInFinalResults();
  engine.RequestStop(false);
  threadRelease.set_value();
  engine.FinishStop(true, engine.CurrentTicket());
  collect(2);
  // No error (the missing sound server was never contacted), no "listening", but the
  // recogniser was still asked for its final result.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].method, "notifyStatus");
  EXPECT_EQ(events[0].text(), "notListening");
  EXPECT_EQ(events[1].method, "notifyStatus");
  EXPECT_EQ(events[1].text(), "doneNoResult");
  EXPECT_EQ(standInFinalResults(), finals + 1);
}

// Sound-server client libraries that cannot be used: one that is not there, and one that is
// but has none of the client's functions.
constexpr char kAbsentClientLibrary[] = "libdictavox-absent-sound-client.so.0";
constexpr char kLibraryWithoutTheClient[] = "libm.so.6";

TEST(PulseApiTest, AClientLibraryThatCannotBeUsedGivesNothingAndSaysWhy) {
  struct Case {
    const char* library;
    std::string warning;
  };
  const Case cases[] = {
      {kAbsentClientLibrary, "the sound-server client library could not be loaded"},
      {kLibraryWithoutTheClient, std::string(kLibraryWithoutTheClient) + " has no function pa_mainloop_new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    diro::testing::CapturedLog warnings(G_LOG_LEVEL_WARNING);
    EXPECT_FALSE(dictavox::OpenPulseApi(c.library).has_value());
    EXPECT_TRUE(std::any_of(warnings.lines.begin(), warnings.lines.end(),
                            [&](const std::string& line) { return line.find(c.warning) != std::string::npos; }))
        << (warnings.lines.empty() ? "nothing logged" : warnings.lines.front());
  }
  EXPECT_TRUE(dictavox::OpenPulseApi(dictavox::kPulseLibraryName).has_value());
}

template <const char* kLibrary>
const dictavox::PulseApi* PulseFrom() {
  static const std::optional<dictavox::PulseApi> api = dictavox::OpenPulseApi(kLibrary);
  return api ? &*api : nullptr;
}

TEST_F(SttEngineEventsTest, WithoutAUsableClientLibraryTheMicrophoneFailsToOpen) {
  // A server that would keep a working client waiting: any error comes from the library.
  SilentSoundServer hanging(dir.path() / "hanging");
  setenv("PULSE_SERVER", hanging.address().c_str(), 1);
  for (const dictavox::PulseLoader loader : {PulseFrom<kAbsentClientLibrary>, PulseFrom<kLibraryWithoutTheClient>}) {
    events.clear();
    {
      dictavox::SttEngine engine(native, dictavox::LoadVoskApi, dictavox::SttEngine::StartRecognitionThread, loader);
      ASSERT_TRUE(engine.Initialize(model.string(), false, dictavox::SttEngine::kNoTicket));
      for (int run = 0; run < 2; ++run) {  // the failed run is over: the next one is tried afresh
        ASSERT_TRUE(engine.Listen(true, dictavox::SttEngine::kNoTicket));
        collect(events.size() + 3);
      }
    }
    ASSERT_EQ(events.size(), 6u);
    for (std::size_t run = 0; run < 2; ++run) {
      EXPECT_EQ(events[3 * run].method, "notifyError");
      EXPECT_EQ(events[3 * run].text(), errorJson("Unable to open microphone", true));
      EXPECT_EQ(events[3 * run + 1].text(), "notListening");
      EXPECT_EQ(events[3 * run + 2].text(), "doneNoResult");
    }
  }
}

}  // namespace
