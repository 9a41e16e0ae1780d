/*
 * Runs an external reader program on a PDF and returns what it prints as text. The output goes
 * through diroPdfTextFromOutput, which enforces the size limit, and a timeout, a failed run or too
 * much text is thrown as DiroFileSystemError.
 */
#include <diro/files/file_system.h>
#include <diro/files/pdf_text_file.h>
#include <diro/platform/process.h>

namespace diro::files {

platform::Task<std::string> loadDiroPdfTextFile(std::string path, DiroPdfTextOptions options) {
  platform::ProcessOptions run;
  run.timeout = options.timeLimit;
  run.clock = options.clock;
  // One byte past the limit is enough to know the text is too large; the rest is drained.
  run.outputLimit = kDiroPdfTextLimit + 1;
  std::vector<std::string> arguments{"-layout", "-nopgbrk", path, "-"};
  platform::ProcessResult result = co_await platform::runProcess(options.program, std::move(arguments), std::move(run));
  // Tested ahead of the general check so that a timeout gets its own message.
  if (result.outcome == platform::ProcessOutcome::timedOut) throw DiroFileSystemError("PDF reader timed out", "");
  if (!result.ok()) throw DiroFileSystemError("PDF could not be read", path);
  co_return diroPdfTextFromOutput(result.stdoutText);
}

std::string diroPdfTextFromOutput(std::string_view output) {
  if (output.size() > kDiroPdfTextLimit) throw DiroFileSystemError("PDF text is too large for the reader", "");
  std::string text = diroLenientUtf8(output);
  // Measured again after the conversion, so the limit also holds for the string the caller
  // receives.
  if (text.size() > kDiroPdfTextLimit) throw DiroFileSystemError("PDF text is too large for the reader", "");
  return text;
}

}  // namespace diro::files
