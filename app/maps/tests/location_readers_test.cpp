/*
 * Tests the GPS reader, the cell-tower reader and the order in which the two are asked. Ages,
 * waits and cache times run on a ManualClock, which moves only when a test advances it, so limits
 * can be checked to the millisecond. Some tests replace the program runner with a coroutine that
 * returns fixed output; others start real scripts in a temporary directory and pump the main loop
 * until these have answered.
 */
#include <diro/maps/location_readers.h>

#include <diro/platform/iso_time.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>

namespace diro::maps {
namespace {

using namespace std::chrono;
using platform::ManualClock;
using platform::runUntilComplete;
using platform::Task;
using GpsResult = DiroNativeAdapterResult<DiroNativeGpsFix>;

// Timestamps in the tests come from the manual clock through this, so a fix is fresh or old
// relative to the clock the reader is given.
platform::UtcTime nowOf(const ManualClock& clock) { return time_point_cast<microseconds>(clock.now()); }

// Gives the first line only, and an empty string for a file that is missing. The tests use that to
// wait for a pid and to count no runs as 0.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// A stream creates files without the execute permission, hence the chmod.
void writeExecutable(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << content;
  ::chmod(path.c_str(), 0755);
}

// Each case feeds one exit code and output to the reader. They mark its limits from both sides: an
// hdop of 2.0 passes and 2.01 does not, and an age of 10.5 s passes where 11 s does not.
TEST(GpsReader, OutputsAreCheckedAsTheFixProgramWritesThem) {
  ManualClock clock;
  const std::string now = platform::formatIsoUtc(nowOf(clock));
  const std::string tenAndAHalfAgo = platform::formatIsoUtc(nowOf(clock) - milliseconds(10500));
  const std::string elevenAgo = platform::formatIsoUtc(nowOf(clock) - seconds(11));
  // Puts the time in unchecked, so a case can pass "yesterday". to_string writes six decimals, so
  // 2.01 goes out as 2.010000.
  auto ready = [](double hdop, const std::string& when) {
    return "{\"status\":\"ready\",\"hdop\":" + std::to_string(hdop) + ",\"timestamp\":\"" + when +
           "\",\"latitude\":40.5,\"longitude\":-74.25}";
  };
  struct Case {
    const char* name;
    int exitCode;
    std::string output;
    std::string message;
    // Also says whether the read should succeed: without a value, only the message is compared.
    std::optional<double> accuracy;
  };
  const Case cases[] = {
      {"hdop 2.0, 10.5 s old", 0, ready(2.0, tenAndAHalfAgo), "Ready", 30.0},
      {"hdop 0.5 has the floor", 0, ready(0.5, now), "Ready", 25.0},
      {"hdop 2.01", 0, ready(2.01, now), "Waiting for a clearer GPS signal.", std::nullopt},
      {"11 s old", 0, ready(1.0, elevenAgo), "Waiting for a clearer GPS signal.", std::nullopt},
      {"exit 1 with its message", 1, R"({"status":"searching","message":"Step outside."})",
       "Step outside.", std::nullopt},
      {"exit 1 without message", 1, R"({"status":"searching"})", "Waiting for GPS.", std::nullopt},
      {"ready but exit 1", 1, ready(1.0, now), "Waiting for GPS.", std::nullopt},
      {"message not text", 1, R"({"status":"off","message":3})", "GPS is not ready. Please try again.",
       std::nullopt},
      {"not JSON", 0, "fix acquired", "GPS is not ready. Please try again.", std::nullopt},
      {"JSON but no object", 0, "[1,2]", "GPS is not ready. Please try again.", std::nullopt},
      {"timestamp that does not parse", 0, ready(1.0, "yesterday"),
       "GPS is not ready. Please try again.", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> started;
    DiroGpsReaderSetup setup{
        [&](std::filesystem::path program, std::vector<std::string> arguments,
            platform::Milliseconds wait) -> Task<DiroProgramResult> {
          // Records path, number of arguments and wait in one string, so a single comparison below
          // shows that the program started exactly once, without arguments and with a wait of
          // 15000 ms.
          started.push_back(program.string() + " " + std::to_string(arguments.size()) + " " +
                            std::to_string(wait.count()));
          co_return DiroProgramResult{c.exitCode, c.output};
        },
        &clock};
    const GpsResult result = runUntilComplete(readMissionariesGps(setup));
    EXPECT_EQ(started, std::vector<std::string>{"/usr/local/libexec/diro-gps-fix 0 15000"});
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.succeeded(), c.accuracy.has_value());
    if (c.accuracy) {
      // An hdop of 2.0 must give 30 m, while 0.5 must give the floor of 25 m.
      EXPECT_EQ(result.value->accuracyMeters, *c.accuracy);
      EXPECT_EQ(result.value->latitude, 40.5);
      EXPECT_EQ(result.value->longitude, -74.25);
    }
  }
}

// The fix program writes the phone's local time when it gives no zone: a fix made just now
// three hours east of UTC is fresh, and the same fields read as UTC would be three hours old.
TEST(GpsReader, ATimestampWithoutAZoneIsThePhonesLocalTime) {
  ::setenv("TZ", "XST-03", 1);
  ::tzset();
  // In a POSIX TZ value the sign is reversed, so "XST-03" is three hours ahead of UTC. The setting
  // holds for the whole process, which is why the test ends by setting UTC.
  ManualClock clock;
  const std::string utcNow = platform::formatIsoUtc(nowOf(clock));
  // Formatting the clock plus three hours gives the local wall time with a Z, and the first case
  // cuts that Z off. At 12:00 UTC it reads 15:00 without a zone and must count as fresh.
  const std::string localNow = platform::formatIsoUtc(nowOf(clock) + hours(3));
  // The last case is the counterpart: 12:00 without a zone means 09:00 UTC, three hours old, so
  // the same digits that pass with a Z fail without it.
  const struct {
    std::string timestamp;
    std::string message;
  } cases[] = {
      {localNow.substr(0, localNow.size() - 1), "Ready"},
      {utcNow, "Ready"},
      {utcNow.substr(0, utcNow.size() - 1), "Waiting for a clearer GPS signal."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timestamp);
    DiroGpsReaderSetup setup{[&](std::filesystem::path, std::vector<std::string>,
                                 platform::Milliseconds) -> Task<DiroProgramResult> {
                               co_return DiroProgramResult{
                                   0, R"({"status":"ready","hdop":1.0,"timestamp":")" + c.timestamp +
                                          R"(","latitude":40.5,"longitude":-74.25})"};
                             },
                             &clock};
    EXPECT_EQ(runUntilComplete(readMissionariesGps(setup)).message, c.message);
  }
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

// Runs a real process under the default runner to show that the limit is exact: it lives at 14999
// ms and is ended at 15000 ms.
TEST(GpsReader, AProgramThatOverrunsItsWaitIsKilledThen) {
  ManualClock clock;
  testing::TemporaryDirectory directory;
  const auto program = directory / "diro-gps-fix";
  const auto pidFile = directory / "pid";
  // The line on standard output wakes the test's main loop once the pid is written.
  writeExecutable(program, "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\necho waiting\nexec sleep 600\n");
  DiroGpsReaderSetup setup{[&](std::filesystem::path, std::vector<std::string> arguments,
                               platform::Milliseconds wait) {
                             // Swaps in the test's script but passes on the reader's own arguments
                             // and wait, so the limit being tested is the reader's.
                             return defaultProgramRunner(&clock)(program, std::move(arguments), wait);
                           },
                           &clock};
  std::optional<GpsResult> result;
  // The setup and the result go in as parameters, not captures: a coroutine copies its parameters
  // into its frame, while the captures would go with the temporary lambda.
  platform::spawn([](DiroGpsReaderSetup given, std::optional<GpsResult>& out) -> Task<void> {
    out = co_await readMissionariesGps(given);
  }(setup, result));
  // Waits for content, not for the file, because the shell creates the file before it writes the
  // pid. The script ends in exec, so sleep keeps that pid and is the process the runner must kill.
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] { return !readFile(pidFile).empty(); }, seconds(10)));
  const pid_t pid = std::stoi(readFile(pidFile));
  clock.advance(milliseconds(14999));
  platform::drainMainLoop();
  EXPECT_FALSE(result);
  // Signal 0 sends nothing and only tests whether the process exists.
  EXPECT_EQ(::kill(pid, 0), 0);
  clock.advance(milliseconds(1));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return result.has_value(); }, seconds(10)));
  EXPECT_EQ(result->message, "GPS is not ready. Please try again.");
  // A killed process keeps its pid until its parent has collected it, so this may come true a
  // little after the result and is polled.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return ::kill(pid, 0) != 0; }, seconds(10)));
}

// The cell script in a temporary HOME, run by the real python3; it counts its runs.
class CellReaderTest : public ::testing::Test {
 protected:
  // Writes a Python script that adds one x to "runs" and prints the given JSON. Calling it again
  // replaces the script, so a test can change the answer between reads. The triple single quotes
  // let the JSON's double quotes through.
  void script(const std::string& json) {
    const auto path = home_ / ".local/libexec/diro-cell-location.py";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "import sys\n"
                        << "with open(" << '"' << (home_ / "runs").string() << '"'
                        << ", 'a') as runs: runs.write('x')\n"
                        << "print('''" << json << "''')\n";
  }
  // One x per run, all on one line, so the length is the count; it is 0 before the first run.
  std::size_t runs() const { return readFile(home_ / "runs").size(); }
  // The timestamp is the manual clock's time at this call, so a script written before an advance
  // prints an older time.
  std::string cellJson(double accuracy) const {
    return R"({"status":"ready","source":"cellTower","latitude":51.5,"longitude":-0.12,"accuracyMeters":)" +
           std::to_string(accuracy) + R"(,"timestamp":")" + platform::formatIsoUtc(nowOf(clock_)) + "\"}";
  }
  // The home directory comes from a function, so a test can give nullopt for an unset one without
  // touching the environment.
  DiroCellLocationReader reader(std::optional<std::string> home) {
    return DiroCellLocationReader({{}, &clock_, [home] { return home; }});
  }

  ManualClock clock_;
  testing::TemporaryDirectory home_;
};

TEST_F(CellReaderTest, AGoodScriptGivesACellFixAndItsAnswerIsKeptFor20Seconds) {
  script(cellJson(800));
  DiroCellLocationReader cell = reader(home_.path().string());
  const DiroLocationResult first = runUntilComplete(cell.read(), seconds(20));
  ASSERT_EQ(first.status, DiroLocationStatus::ready);
  EXPECT_EQ(first.fix->source, DiroLocationSource::cellTower);
  EXPECT_EQ(first.fix->accuracyMeters, 800);
  EXPECT_EQ(first.fix->latitude, 51.5);
  // One millisecond short of 20 s the kept answer is still given, and the count of runs stays at
  // 1.
  clock_.advance(milliseconds(19999));
  EXPECT_EQ(runUntilComplete(cell.read(), seconds(20)), first);
  EXPECT_EQ(runs(), 1u);
  clock_.advance(milliseconds(1));
  // At exactly 20 s the script runs again. An accuracy of 0 makes its new answer unusable, so the
  // changed result, like the count of 2, shows that the old one was dropped.
  script(cellJson(0));
  EXPECT_EQ(runUntilComplete(cell.read(), seconds(20)),
            DiroLocationResult::failed(DiroLocationStatus::unavailable,
                                       "Cell-tower location is unavailable."));
  EXPECT_EQ(runs(), 2u);
}

// A failure is kept like a fix, so a script that cannot answer is not started again by each read.
TEST_F(CellReaderTest, AnUnavailableAnswerIsKeptTooAndConcurrentReadsRunOneScript) {
  script(cellJson(0));
  DiroCellLocationReader cell = reader(home_.path().string());
  std::vector<DiroLocationResult> results;
  // Both reads are started before the main loop is pumped for their results, so the second must
  // join the first one's run.
  for (int i = 0; i < 2; ++i) {
    platform::spawn([](DiroCellLocationReader& r, std::vector<DiroLocationResult>& out) -> Task<void> {
      out.push_back(co_await r.read());
    }(cell, results));
  }
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return results.size() == 2; }, seconds(20)));
  EXPECT_EQ(results[0].status, DiroLocationStatus::unavailable);
  EXPECT_EQ(results[1], results[0]);
  // Ten seconds is within the 20 s for which an answer is kept, so this third read starts nothing
  // either.
  clock_.advance(seconds(10));
  EXPECT_EQ(runUntilComplete(cell.read(), seconds(20)).status, DiroLocationStatus::unavailable);
  EXPECT_EQ(runs(), 1u);
}

// A missing and an empty home directory are treated alike. A script that would succeed is in
// place, so a count of 0 shows that the reader did not try it.
TEST_F(CellReaderTest, WithoutHomeNothingStarts) {
  script(cellJson(800));
  for (std::optional<std::string> home : {std::optional<std::string>(), std::optional<std::string>("")}) {
    DiroCellLocationReader cell = reader(home);
    EXPECT_EQ(runUntilComplete(cell.read()).message, "Cell-tower location is unavailable.");
  }
  EXPECT_EQ(runs(), 0u);
}

TEST(LocationHardware, GpsFirstThenCellTowersThenOneSentence) {
  const auto when = platform::UtcTime(seconds(1767225600));
  // These two wrap a fixed result in the kind of function the hardware read calls; the cell one
  // also counts its calls.
  auto gps = [](GpsResult result) {
    return [result]() -> Task<GpsResult> { co_return result; };
  };
  int cellReads = 0;
  auto cell = [&cellReads](DiroLocationResult result) {
    return [result, &cellReads]() -> Task<DiroLocationResult> {
      ++cellReads;
      co_return result;
    };
  };
  // The values differ from the GPS ones (1, 2, 900 against 3, 4, 25), so a comparison shows which
  // source answered.
  const DiroLocationFix cellFix{1, 2, 900, when, DiroLocationSource::cellTower};
  const DiroLocationResult cellReady = DiroLocationResult::ready(cellFix);
  const DiroLocationResult cellDown =
      DiroLocationResult::failed(DiroLocationStatus::unavailable, "Cell-tower location is unavailable.");

  EXPECT_EQ(runUntilComplete(readDiroLocationHardware(
                gps(GpsResult::success("Ready", DiroNativeGpsFix{3, 4, 25, when})), cell(cellReady))),
            DiroLocationResult::ready({3, 4, 25, when, DiroLocationSource::gps}));
  // With a GPS fix in hand the cell towers are not asked at all.
  EXPECT_EQ(cellReads, 0);
  // A GPS value without a time is no fix: the cell towers answer.
  EXPECT_EQ(runUntilComplete(readDiroLocationHardware(
                gps(GpsResult::success("Ready", DiroNativeGpsFix{3, 4, 25, std::nullopt})),
                cell(cellReady))),
            cellReady);
  // When both fail, the result carries neither source's own message but one sentence that covers
  // both.
  EXPECT_EQ(runUntilComplete(readDiroLocationHardware(gps(GpsResult::failure("Waiting for GPS.")),
                                                      cell(cellDown))),
            DiroLocationResult::failed(DiroLocationStatus::unavailable,
                                       "Location unavailable. GPS has no fix and cell-tower "
                                       "positioning could not resolve this area."));
}

}  // namespace
}  // namespace diro::maps
