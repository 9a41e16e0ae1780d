#include <diro/maps/location_programs.h>

#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/process.h>

#include <ctime>

namespace diro::maps {

using namespace std::chrono;

namespace {

// A plain function, not a capturing lambda: the runner may be gone while the run goes on.
platform::Task<DiroProgramResult> runProgram(platform::Clock* clock, std::filesystem::path program,
                                             std::vector<std::string> arguments,
                                             platform::Milliseconds wait) {
    platform::ProcessOptions options;
    options.timeout = wait;
    options.clock = clock;
    options.outputLimit = 1024 * 1024;
    platform::ProcessResult result =
        co_await platform::runProcess(std::move(program), std::move(arguments), options);
    switch (result.outcome) {
      case platform::ProcessOutcome::exited:
        co_return DiroProgramResult{result.exitCode, std::move(result.stdoutText)};
      case platform::ProcessOutcome::timedOut:
        throw StateError("The program overran its wait and was stopped.");
      case platform::ProcessOutcome::signalled:
        throw StateError("The program was ended by a signal.");
      case platform::ProcessOutcome::failedToStart:
        break;
    }
    throw StateError("The program could not start: " + result.failure);
}

}  // namespace

DiroProgramRunner defaultProgramRunner(platform::Clock* clock) {
  return [clock](std::filesystem::path program, std::vector<std::string> arguments,
                 platform::Milliseconds wait) {
    return runProgram(clock, std::move(program), std::move(arguments), wait);
  };
}

namespace {

// A zone is "Z" or an offset after the time of day.
bool hasZoneDesignator(const std::string& text) {
  const auto timeStart = text.find_first_of("Tt ");
  if (timeStart == std::string::npos) return false;
  const std::string time = text.substr(timeStart + 1);
  if (!time.empty() && (time.back() == 'Z' || time.back() == 'z')) return true;
  return time.find_first_of("+-") != std::string::npos;
}

}  // namespace

platform::UtcTime parseProgramTimestamp(const std::string& text) {
  platform::UtcTime asUtc = platform::parseIsoDateTime(text);
  if (hasZoneDesignator(text)) return asUtc;
  // The fields were read as UTC; mktime tells where those fields lie on the local clock.
  const auto whole = floor<seconds>(asUtc);
  const std::time_t fieldsAsUtc = system_clock::to_time_t(time_point_cast<system_clock::duration>(whole));
  std::tm fields{};
  gmtime_r(&fieldsAsUtc, &fields);
  fields.tm_isdst = -1;
  const std::time_t local = std::mktime(&fields);
  if (local == static_cast<std::time_t>(-1)) throw FormatError("The time is outside the local calendar.");
  return asUtc + seconds(local - fieldsAsUtc);
}

}  // namespace diro::maps
