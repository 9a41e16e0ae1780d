/*
 * Runs one program to its end and turns the outcome into a result or an exception. Failing to
 * start and running out of time throw, while a normal exit and a death by signal return a result,
 * so the caller must check exitCode itself.
 */
#include <diro/sound/call_audio_process.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <memory>
#include <stdexcept>

namespace diro::sound {
namespace {

// GLib replaces invalid bytes with U+FFFD instead of failing, and returns a new string that g_free
// must release.
std::string decodeLeniently(const std::string& bytes) {
  std::unique_ptr<gchar, decltype(&g_free)> valid(
      g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())), &g_free);
  return valid.get();
}

}  // namespace

platform::Task<CallAudioProcessResult> runCallAudioProcess(std::filesystem::path executable,
                                                           std::vector<std::string> arguments,
                                                           CallAudioRunOptions options) {
  platform::ProcessOptions process;
  process.timeout = options.timeLimit;
  process.outputLimit = kCallAudioOutputLimit;
  process.clock = options.clock;
  platform::ProcessResult run =
      co_await platform::runProcess(std::move(executable), std::move(arguments), std::move(process));
  switch (run.outcome) {
    case platform::ProcessOutcome::failedToStart:
      throw std::runtime_error(run.failure);
    case platform::ProcessOutcome::timedOut:
      // runProcess returns only once the killed group has been reaped and both pipes closed.
      throw FormatError("Call audio routing timed out.");
    // Signal 9 gives exit code 137, so a killed program reads as a failure and its captured output
    // is kept.
    case platform::ProcessOutcome::signalled:
      // The shell's convention for a child ended by a signal.
      co_return CallAudioProcessResult{128 + run.signal, decodeLeniently(run.stdoutText),
                                       decodeLeniently(run.stderrText)};
    case platform::ProcessOutcome::exited:
      break;
  }
  co_return CallAudioProcessResult{run.exitCode, decodeLeniently(run.stdoutText),
                                   decodeLeniently(run.stderrText)};
}

}  // namespace diro::sound
