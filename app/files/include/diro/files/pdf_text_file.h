#pragma once

// The text of a PDF for the file viewer, extracted by the system's pdftotext tool (started by
// absolute path, never through a shell) with its page layout kept and no page breaks.
//
//   std::string text = co_await loadDiroPdfTextFile("/home/ada/report.pdf");
//
// Failures are DiroFileSystemErrors: "PDF reader timed out" (no path) when the tool has not
// ended within the limit, "PDF could not be read" (the path) when it fails or cannot start, and
// "PDF text is too large for the reader" (no path) for more than 2 MiB of text. The viewer shows
// one sentence for all of them. On a time-out the tool and every process it started are killed
// (its process group), so nothing is left running behind the viewer.

#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace diro::files {

inline constexpr std::size_t kDiroPdfTextLimit = 2u * 1024u * 1024u;

struct DiroPdfTextOptions {
  std::filesystem::path program = "/usr/bin/pdftotext";
  platform::Milliseconds timeLimit{20000};
  // The clock of the time limit; none is the system clock.
  platform::Clock* clock = nullptr;
};

// The PDF's text as UTF-8 (malformed sequences replaced by U+FFFD), at most 2 MiB.
platform::Task<std::string> loadDiroPdfTextFile(std::string path, DiroPdfTextOptions options = {});

// What the tool wrote as the text: "PDF text is too large for the reader" beyond 2 MiB.
std::string diroPdfTextFromOutput(std::string_view output);

}  // namespace diro::files
