/*
 * Finds the phone's position by running outside programs and reading the JSON they print.
 * readDiroLocationHardware tries GPS first and turns to the cell tower reader only when GPS gives
 * no timed fix. The parsing helpers throw on malformed output, and the two readers catch that and
 * return an ordinary failure. The cell reader also keeps its last result for a short while, in a
 * state block shared with the reads it starts.
 */
#include <diro/maps/location_readers.h>

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <algorithm>
#include <cstdlib>

namespace diro::maps {

using namespace std::chrono;
using platform::Json;
using GpsResult = DiroNativeAdapterResult<DiroNativeGpsFix>;

namespace {

// Passed to the runner as its time limit. With the default runner an overrun throws, which
// readMissionariesGps turns into its general failure.
constexpr platform::Milliseconds kGpsWait{15000};
constexpr platform::Milliseconds kCellWait{14000};
// Applies to failures as well as fixes, so a failed cell read is not retried within this time.
constexpr auto kCellCacheAge = seconds(20);
constexpr auto kCellLargestSkew = microseconds(30'000'000);

platform::Clock& clockOr(platform::Clock* clock) { return clock ? *clock : platform::systemClock(); }

platform::UtcTime nowOn(platform::Clock& clock) {
  return time_point_cast<microseconds>(clock.now());
}

// Runs before the exit code is looked at, so a failing program must still print a JSON object for
// its status or message to count.
Json programObject(const std::string& output) {
  Json value = platform::parseJson(output, "The program's output");
  if (!value.is_object()) throw FormatError("The program's output is not a JSON object.");
  return value;
}

// A number inside quotes is refused, and so is a missing key. The throw ends the whole check.
double numberAt(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) {
    throw FormatError(std::string("\"") + key + "\" is not a number.");
  }
  return found->get<double>();
}

// A text without a zone is taken as local time, through parseProgramTimestamp.
platform::UtcTime timestampAt(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    throw FormatError(std::string("\"") + key + "\" is not a date-time text.");
  }
  return parseProgramTimestamp(found->get<std::string>());
}

// Unlike numberAt, a missing key or a value of another type is simply no match, not an error.
bool textIs(const Json& object, const char* key, const char* expected) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() && found->get<std::string>() == expected;
}

// Sorts a finished run into a fix, a request to wait, or the program's own message. Missing or
// mistyped fields throw and are left to readMissionariesGps.
GpsResult checkGpsOutput(const DiroProgramResult& run, platform::Clock& clock) {
  const Json output = programObject(run.standardOutput);
  if (run.exitCode == 0 && textIs(output, "status", "ready")) {
    const double hdop = numberAt(output, "hdop");
    const platform::UtcTime timestamp = timestampAt(output, "timestamp");
    if (hdop > 2) return GpsResult::failure("Waiting for a clearer GPS signal.");
    // Whole seconds, truncated toward zero: a fix 10.999 s away still passes.
    const auto age = duration_cast<seconds>(nowOn(clock) - timestamp);
    // A timestamp ahead of the clock gives a negative age, so both signs are tested.
    if (age > seconds(10) || age < seconds(-10)) {
      return GpsResult::failure("Waiting for a clearer GPS signal.");
    }
    // Ranges are not tested here. The location service does that with isValid before it hands out
    // a fix.
    const double latitude = numberAt(output, "latitude");
    const double longitude = numberAt(output, "longitude");
    // Accuracy is 15 metres per unit of hdop, but at least 25. An hdop of 1.2 gives 18 and is
    // raised to 25, while the largest accepted hdop, 2, gives 30.
    return GpsResult::success(
        "Ready", DiroNativeGpsFix{latitude, longitude, std::max(hdop * 15.0, 25.0), timestamp});
  }
  // Reached on a nonzero exit code or a status other than "ready".
  const auto message = output.find("message");
  if (message == output.end()) return GpsResult::failure("Waiting for GPS.");
  if (!message->is_string()) throw FormatError("\"message\" is not a text.");
  return GpsResult::failure(message->get<std::string>());
}

}  // namespace

// Failures that derive from std::exception end as a failure result, so the caller can go on to the
// cell reader. The clock in the setup is a plain pointer and must outlive the read.
platform::Task<GpsResult> readMissionariesGps(DiroGpsReaderSetup setup) {
  platform::Clock& clock = clockOr(setup.clock);
  DiroProgramRunner runner = setup.runner ? setup.runner : defaultProgramRunner(setup.clock);
  try {
    std::filesystem::path program(kDiroGpsFixProgram);
    platform::Task<DiroProgramResult> running = runner(std::move(program), {}, kGpsWait);
    DiroProgramResult run = co_await std::move(running);
    co_return checkGpsOutput(run, clock);
  } catch (const std::exception&) {
  }
  co_return GpsResult::failure("GPS is not ready. Please try again.");
}

// Held by shared_ptr so that a read still under way keeps it alive after the reader itself is
// gone.
struct DiroCellLocationReader::State {
  Setup setup;
  std::optional<DiroLocationResult> last;
  // Has meaning only once last is set.
  platform::UtcTime lastTakenAt{};
  platform::SharedPending<DiroLocationResult> fresh;

  platform::Clock& clock() const { return clockOr(setup.clock); }

  // Gives nullopt when HOME is not set. The value is copied because the environment's own text may
  // change later.
  std::optional<std::string> home() const {
    if (setup.home) return setup.home();
    const char* value = std::getenv("HOME");
    if (!value) return std::nullopt;
    return std::string(value);
  }

  // Output that does not qualify gives the unavailable result, and fields that are missing or
  // mistyped throw. readFresh ends with the same unavailable result in both cases.
  DiroLocationResult checkCellOutput(const DiroProgramResult& run) const {
    const Json output = programObject(run.standardOutput);
    const DiroLocationResult unavailable =
        DiroLocationResult::failed(DiroLocationStatus::unavailable, kCellUnavailable);
    if (run.exitCode != 0 || !textIs(output, "status", "ready") ||
        !textIs(output, "source", "cellTower")) {
      return unavailable;
    }
    DiroLocationFix fix{numberAt(output, "latitude"), numberAt(output, "longitude"),
                        numberAt(output, "accuracyMeters"), timestampAt(output, "timestamp"),
                        DiroLocationSource::cellTower};
    const auto skew = duration_cast<microseconds>(nowOn(clock()) - fix.timestamp);
    // Stricter than isValid, which lets an accuracy of zero through. A skew of exactly 30 seconds
    // either way still passes.
    if (!fix.isValid() || !(fix.accuracyMeters > 0) || skew > kCellLargestSkew ||
        skew < -kCellLargestSkew) {
      return unavailable;
    }
    return DiroLocationResult::ready(fix);
  }

  // Static and given the shared_ptr by value, so the coroutine owns the state across its wait. The
  // result starts as unavailable and is replaced only when the run and its check both finish.
  static platform::Task<DiroLocationResult> readFresh(std::shared_ptr<State> state) {
    DiroLocationResult result =
        DiroLocationResult::failed(DiroLocationStatus::unavailable, kCellUnavailable);
    const std::optional<std::string> home = state->home();
    if (home && !home->empty()) {
      DiroProgramRunner runner =
          state->setup.runner ? state->setup.runner : defaultProgramRunner(state->setup.clock);
      try {
        // Plain joining of two strings: no separator is added here.
        std::vector<std::string> arguments{*home + kDiroCellScriptBelowHome};
        std::filesystem::path python(kDiroCellPython);
        platform::Task<DiroProgramResult> running =
            runner(std::move(python), std::move(arguments), kCellWait);
        DiroProgramResult run = co_await std::move(running);
        result = state->checkCellOutput(run);
      } catch (const std::exception&) {
      }
    }
    // Success and failure are both stored, even when no home was found and nothing ran. The age
    // counts from the end of the run, not its start.
    state->last = result;
    state->lastTakenAt = nowOn(state->clock());
    co_return result;
  }
};

DiroCellLocationReader::DiroCellLocationReader(Setup setup)
    : state_(std::make_shared<State>()) {
  state_->setup = std::move(setup);
}

// Never deleted, so no destructor runs at exit while a read may still be using it.
DiroCellLocationReader& DiroCellLocationReader::shared() {
  static DiroCellLocationReader* reader = new DiroCellLocationReader();
  return *reader;
}

// Serves the stored result while it is young enough, and otherwise goes through the shared pending
// read. The local copy of the state means that nothing after the wait depends on the reader
// object.
platform::Task<DiroLocationResult> DiroCellLocationReader::read() {
  std::shared_ptr<State> state = state_;
  if (state->last) {
    const auto age = nowOn(state->clock()) - state->lastTakenAt;
    // A clock set back makes the age negative, and the stored result is then not used. At 19.9
    // seconds it is served, at exactly 20 it is read anew.
    if (age >= microseconds(0) && age < kCellCacheAge) co_return *state->last;
  }
  // Built before the wait: a capturing temporary inside a co_await expression is not safe
  // with every compiler this project supports.
  platform::Task<DiroLocationResult> shared =
      state->fresh.get([state] { return State::readFresh(state); });
  co_return co_await std::move(shared);
}

// Either reader may be left empty to use the built-in one. The reads run one after the other, so
// with the built-in programs the two time limits add up: 15 seconds and then 14.
platform::Task<DiroLocationResult> readDiroLocationHardware(DiroGpsReader gpsReader,
                                                            DiroCellReader cellReader) {
  platform::Task<GpsResult> gpsRead = gpsReader ? gpsReader() : readMissionariesGps();
  const GpsResult gps = co_await std::move(gpsRead);
  // The timestamp is optional in a GPS fix but needed in a location fix, so a fix without one
  // falls through to the cell reader.
  if (gps.succeeded() && gps.value && gps.value->timestamp) {
    co_return DiroLocationResult::ready(DiroLocationFix{gps.value->latitude, gps.value->longitude,
                                                        gps.value->accuracyMeters,
                                                        *gps.value->timestamp,
                                                        DiroLocationSource::gps});
  }
  platform::Task<DiroLocationResult> cellRead =
      cellReader ? cellReader() : DiroCellLocationReader::shared().read();
  DiroLocationResult cell = co_await std::move(cellRead);
  // A failed cell read loses its own message here, as the GPS failure did above, and the caller
  // gets the one general text.
  if (cell.status == DiroLocationStatus::ready) co_return cell;
  co_return DiroLocationResult::failed(DiroLocationStatus::unavailable,
                                       location_messages::kNoPosition);
}

}  // namespace diro::maps
