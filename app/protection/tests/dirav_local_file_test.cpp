/*
 * Protects real files in a temporary directory and checks what is left on disk: the content, the
 * mode and the names in the folder. The fixture passes in a tool runner that records its calls and
 * can report a failed chmod, and a check that the encryption awaits along the way, through which a
 * test can touch the file or stop the work. The last test covers the identity string of a file,
 * built from stat and from a mount table that the test writes itself, so the expected line does
 * not depend on the machine.
 */
#include <diro/files/file_system_error.h>
#include <diro/protection/dirav_envelope.h>
#include <diro/protection/dirav_local_file.h>
#include <diro/testing/temporary_directory.h>

#include "files_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace diro::protection {
namespace {

using diro::files::testing::failureOf;
using diro::testing::TemporaryDirectory;
using platform::Bytes;
using platform::ProcessResult;

const Bytes kKey(32, 9);
const std::string kIdentity = "alice:local:f1";

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// content is written before the caller goes on.
void write(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Sorted because the order of a directory listing is unspecified. Names that begin with a dot are
// listed too, so a hidden leftover would show.
std::vector<std::string> namesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The check that agrees at once.
platform::Task<void> pass() { co_return; }

class DiravLocalFileTest : public ::testing::Test {
 protected:
  DiravLocalFileTest() {
    dependencies_.runTool = [this](std::filesystem::path program, std::vector<std::string> arguments)
        -> platform::Task<ProcessResult> {
      tools_.push_back(program.string() + " " + arguments.front());
      // The real chmod runs first and the exit code is replaced afterwards, so the code under test
      // sees a refusal whatever happened to the mode. The parameters are taken by value, so the
      // coroutine owns them across the wait.
      ProcessResult result = co_await platform::runProcess(program, arguments);
      if (refuseChmod_ && program == "/bin/chmod") result.exitCode = 1;
      co_return result;
    };
  }

  platform::Task<void> encrypt(const std::filesystem::path& file, std::function<platform::Task<void>()> check = pass) {
    return diroEncryptLocalFile(file, kKey, kIdentity, std::move(check), dependencies_);
  }

  TemporaryDirectory directory_{"diro-dirav-test"};
  DiroEncryptLocalDependencies dependencies_;
  std::vector<std::string> tools_;
  bool refuseChmod_ = false;
};

TEST_F(DiravLocalFileTest, AFileBecomesItsEnvelopeOfMode600ThroughOneRename) {
  const auto file = directory_ / "notes.txt";
  // The file starts as 0644, so the 0600 found later must come from the encryption.
  write(file, "secret notes");
  ::chmod(file.c_str(), 0644);
  ASSERT_EQ(failureOf(encrypt(file)), "");
  const std::string sealed = contentOf(file);
  EXPECT_EQ(platform::asString(DiroDiravEnvelope::decrypt(platform::asBytes(sealed), kKey, kIdentity)), "secret notes");
  struct stat info {};
  ::stat(file.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_THAT(namesIn(directory_.path()), ::testing::ElementsAre("notes.txt")) << "no sibling is left";
  ASSERT_EQ(tools_.size(), 1u);
  EXPECT_EQ(tools_[0], "/bin/chmod 600");
  // The identity is read from the header without a key, and a missing file gives nothing instead
  // of an error.
  EXPECT_EQ(platform::runUntilComplete(diroLocalDiravIdentity(file)), kIdentity);
  EXPECT_EQ(platform::runUntilComplete(diroLocalDiravIdentity(directory_ / "missing")), std::nullopt);

  // A second time it is already protected.
  EXPECT_EQ(failureOf(encrypt(file)), "File is already protected.: " + file.string());
}

TEST_F(DiravLocalFileTest, FailuresLeaveThePlainFileAndNoSibling) {
  const auto file = directory_ / "a.txt";
  write(file, "plain");
  const auto link = directory_ / "link";
  std::filesystem::create_symlink(file, link);
  // The link points to a regular file and is still refused, so links are not followed. The message
  // carries the path after a colon.
  EXPECT_EQ(failureOf(encrypt(link)), "Choose a regular file.: " + link.string());
  EXPECT_EQ(failureOf(encrypt(directory_.path())), "Choose a regular file.: " + directory_.path().string());

  refuseChmod_ = true;
  EXPECT_EQ(failureOf(encrypt(file)).rfind("Cannot secure encrypted file.", 0), 0u);
  refuseChmod_ = false;

  // The modification time changes while the envelope is written: the file stays as it was.
  int checks = 0;
  auto touching = [&]() -> platform::Task<void> {
    if (++checks == 3) {
      // The first entry is the access time, left alone, and the second sets the modification time
      // to 1000 s. Content and size stay the same, so the time alone has to give the change away.
      struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
      ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    }
    co_return;
  };
  EXPECT_EQ(failureOf(encrypt(file, touching)), "File changed during protection.: " + file.string());
  EXPECT_EQ(checks, 3);

  // A failing check stops the work.
  auto refusing = []() -> platform::Task<void> {
    throw StateError("Account changed.");
    // Not reached, but it makes the lambda a coroutine; without it the throw would come from the
    // call itself and not from the awaited task.
    co_return;
  };
  EXPECT_EQ(failureOf(encrypt(file, refusing)), "Account changed.");
  // Holds after all five failures above: the link, the folder, chmod, the changed time and the
  // refused check.
  EXPECT_EQ(contentOf(file), "plain");
  EXPECT_THAT(namesIn(directory_.path()), ::testing::ElementsAre("a.txt", "link"));
}

TEST_F(DiravLocalFileTest, FileIdentityPinsVolumeInodeAndMountLine) {
  const auto file = directory_ / "my file";
  write(file, "x");
  const auto table = directory_ / "mountinfo";
  // Both the root and the second line hold the file, and the deeper mount point wins. Its id,
  // device, root and mount point form the part after the bar: 35, 8:17, /sub and the folder.
  write(table,
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "35 22 8:17 /sub " + directory_.path().string() + " rw - ext4 /dev/sdb1 rw\n"
        "36 22 8:18 / /short rw - ext4\n");
  DiroFileIdentityDependencies dependencies;
  dependencies.mountTable = table;
  const auto identity = platform::runUntilComplete(diroDiravFileIdentity(file, dependencies));
  ASSERT_TRUE(identity);
  struct stat info {};
  ::stat(file.c_str(), &info);
  // Device and inode must open the part before the bar; what follows them there is not pinned.
  EXPECT_EQ(identity->substr(0, identity->find('|')).rfind(std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":", 0), 0u);
  EXPECT_EQ(identity->substr(identity->find('|') + 1), "35:8:17:/sub:" + directory_.path().string());

  // A mount point with a space is matched decoded and reported as written.
  const auto spaced = directory_ / "a b";
  std::filesystem::create_directory(spaced);
  write(spaced / "f", "y");
  // The table writes a space as \040, octal for 32.
  write(table, "22 1 8:1 / / rw - ext4\n40 22 8:2 / " + directory_.path().string() + "/a\\040b rw - ext4 x rw\n");
  EXPECT_THAT(platform::runUntilComplete(diroDiravFileIdentity(spaced / "f", dependencies)).value_or(""),
              ::testing::EndsWith("|40:8:2:/:" + directory_.path().string() + "/a\\040b"));

  // A mount point whose name is the start of the file's folder's name does not hold it: the
  // innermost mount that does is the root's.
  const std::string folder = directory_.path().string();
  // For a folder /tmp/xyz12 the second line names /tmp/xyz, and the third ends in /my while the
  // file is "my file". Both are prefixes as text but not as paths, so a match has to end at a
  // slash.
  write(table, "22 1 8:1 / / rw - ext4 r rw\n"
               "41 22 8:3 / " + folder.substr(0, folder.size() - 2) + " rw - ext4 x rw\n"
               "42 22 8:4 / " + folder + "/my rw - ext4 x rw\n");
  EXPECT_THAT(platform::runUntilComplete(diroDiravFileIdentity(file, dependencies)).value_or(""),
              ::testing::EndsWith("|22:8:1:/:/"));

  // Every failure is nothing.
  EXPECT_EQ(platform::runUntilComplete(diroDiravFileIdentity(directory_ / "missing", dependencies)), std::nullopt);
  dependencies.mountTable = directory_ / "no-table";
  EXPECT_EQ(platform::runUntilComplete(diroDiravFileIdentity(file, dependencies)), std::nullopt);
}

}  // namespace
}  // namespace diro::protection
