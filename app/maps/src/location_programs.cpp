#include <diro/maps/location_programs.h>

#include <diro/platform/iso_time.h>
#include <diro/platform/process.h>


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

platform::UtcTime parseProgramTimestamp(const std::string& text) {
  // The fix programs write the phone's local time when they give no zone.
  return platform::parseIsoDateTime(text, platform::ZoneWhenAbsent::local);
}

}  // namespace diro::maps
