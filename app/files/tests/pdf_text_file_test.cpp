/*
 * Tests reading a PDF's text through an outside program, with small shell scripts in its place.
 * Each script fixes what the program prints or how it ends, and the load must turn that into text
 * or into a file-system error, compared here as path and description joined by a bar. The last
 * test moves a manual clock to the time limit and then looks in /proc to see that the script and
 * its child are gone.
 */
#include <diro/files/file_system_error.h>
#include <diro/files/pdf_text_file.h>

#include "files_test_support.h"

#include <diro/platform/main_loop.h>
#include <diro/testing/fake_tools.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::files {
namespace {

using diro::testing::FakeToolDirectory;
using testing::Started;

// "path|description" of a failed load, or "" when it succeeded.
template <class T>
std::string fileSystemFailure(Started<T>& load) {
  std::exception_ptr error = load.error();
  if (!error) return "";
  try {
    std::rethrow_exception(error);
  } catch (const DiroFileSystemError& failure) {
    return failure.path() + "|" + failure.description();
  } catch (const std::exception& failure) {
    // The prefix keeps an error of another type from ever equalling an expected
    // "path|description".
    return std::string("not a file-system error: ") + failure.what();
  }
}

// Whether the process is gone (or only a zombie waiting for its parent).
bool gone(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  // The command name may itself hold spaces or brackets, so the search runs from the end. In "12
  // (sh) Z 1" the last bracket is at 6 and the state letter at 8.
  const auto close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

TEST(PdfTextFile, RunsTheToolWithoutAShellAndBoundsWhatItAccepts) {
  FakeToolDirectory tools;
  constexpr std::size_t kLimit = kDiroPdfTextLimit;
  struct Case {
    std::string name;
    std::string script;
    std::string failure;
    std::size_t length;
  };
  // The doubled backslash reaches tr as \0, so the zero bytes turn into exactly kLimit letters.
  const std::string exact = "head -c " + std::to_string(kLimit) + " /dev/zero | tr '\\0' 'a'";
  const std::string over = "head -c " + std::to_string(kLimit + 1) + " /dev/zero | tr '\\0' 'a'";
  // A two-byte character at the very end: 2 MiB of text in UTF-8 is still fine.
  const std::string wide = "head -c " + std::to_string(kLimit - 2) + " /dev/zero | tr '\\0' 'a'; printf '\\303\\251'";
  // Malformed bytes become U+FFFD (three bytes each), which can push the text over the limit.
  const std::string malformed = "head -c " + std::to_string(kLimit - 2) + " /dev/zero | tr '\\0' 'a'; printf '\\377\\377'";
  // A failing tool is reported with the document's path and without its own error output; text
  // that is too large carries an empty path, hence the leading bar.
  for (const Case& c : {Case{"failing", "echo broken >&2; exit 1", "/docs/a b.pdf|PDF could not be read", 0},
                        Case{"exact", exact, "", kLimit}, Case{"over", over, "|PDF text is too large for the reader", 0},
                        Case{"wide", wide, "", kLimit},
                        Case{"malformed", malformed, "|PDF text is too large for the reader", 0}}) {
    SCOPED_TRACE(c.name);
    const auto tool = tools.addShellTool("pdftotext-" + c.name, c.script);
    Started<std::string> load(loadDiroPdfTextFile("/docs/a b.pdf", {.program = tool}));
    ASSERT_TRUE(load.finish());
    EXPECT_EQ(fileSystemFailure(load), c.failure);
    if (c.failure.empty()) EXPECT_EQ(load.value().size(), c.length);
  }

  // printf repeats its format for each argument, so every argument ends in a bar. A path split at
  // its blanks or cut at the semicolon would show at once.
  const auto echo = tools.addShellTool("pdftotext-echo", "printf '%s|' \"$@\"");
  EXPECT_EQ(platform::runUntilComplete(loadDiroPdfTextFile("/docs/a b; rm -rf x.pdf", {.program = echo})),
            "-layout|-nopgbrk|/docs/a b; rm -rf x.pdf|-|");
  Started<std::string> missing(loadDiroPdfTextFile("/docs/a.pdf", {.program = tools.directory() / "absent"}));
  EXPECT_EQ(fileSystemFailure(missing), "/docs/a.pdf|PDF could not be read");
}

TEST(PdfTextFile, AToolThatNeverEndsIsKilledWithWhatItStartedAtTheLimit) {
  FakeToolDirectory tools;
  const auto pids = tools.directory() / "pids";
  // The script notes its child's id and its own in a side file and renames it when complete, so
  // the test never sees half a list. The wait keeps the script alive.
  const auto tool = tools.addShellTool(
      "pdftotext", "sleep 1000 & echo $! > '" + pids.string() + ".part'; echo $$ >> '" + pids.string() +
                       ".part'; mv '" + pids.string() + ".part' '" + pids.string() + "'; wait");
  platform::ManualClock clock;
  Started<std::string> load(loadDiroPdfTextFile("/docs/slow.pdf", {.program = tool, .timeLimit = std::chrono::milliseconds(500), .clock = &clock}));
  // Once the list exists both processes have run, so the kill at 499 + 1 = 500 milliseconds has
  // something to end.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return std::filesystem::exists(pids); }, testing::kBound));
  clock.advance(std::chrono::milliseconds(499));
  platform::drainMainLoop();
  EXPECT_FALSE(load.done());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(fileSystemFailure(load), "|PDF reader timed out");

  std::ifstream in(pids);
  std::string pid;
  int checked = 0;
  while (in >> pid) {
    ++checked;
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return gone(pid); }, testing::kBound)) << "process " << pid;
  }
  // An empty list would pass the loop without a single check, so both ids must have been read.
  EXPECT_EQ(checked, 2);
}

}  // namespace
}  // namespace diro::files
