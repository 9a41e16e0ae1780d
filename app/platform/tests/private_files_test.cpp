/*
 * Exercises the private-file functions against real files in a temporary directory, judging them
 * by mode bits, directory listings and refusal reasons. Writes are expected to end in a 0600 file
 * inside 0700 directories, with the replacement appearing in one step and nothing extra left
 * beside it. Reads give no value for a missing file but throw PrivateFileError, carrying a reason,
 * for one that exists and is unacceptable. Fixtures are made with FixtureTree, so the tests can
 * set up modes and file kinds that the writer itself would not produce.
 */
#include <diro/platform/private_files.h>

#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace diro::platform {
namespace {

using diro::testing::fileMode;
using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;

class PrivateFilesTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order and tree_ takes its root from temp_.path(), so
  // temp_ has to stay first.
  TemporaryDirectory temp_;
  FixtureTree tree_{temp_.path()};
};

TEST_F(PrivateFilesTest, WriteCreatesAPrivateFileInPrivateDirectoriesAndLeavesNoTemporary) {
  auto target = temp_ / "a/b/session.json";
  writePrivateFile(target, std::string("first"));
  // The second write takes the path where both the directories and the target already exist.
  writePrivateFile(target, std::string("second"));
  EXPECT_EQ(readPrivateFile(target), "second");
  EXPECT_EQ(fileMode(target), 0600);
  EXPECT_EQ(fileMode(temp_ / "a"), 0700);
  EXPECT_EQ(fileMode(temp_ / "a/b"), 0700);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp_ / "a/b")) {
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "the temporary file was renamed over the target";
}

TEST_F(PrivateFilesTest, ModeIsExactlySixHundredWhateverTheUmask) {
  // This mask leaves only the owner's read bit: 0600 and 0700 would both come out as 0400 if the
  // modes were merely requested at creation.
  mode_t previous = ::umask(0377);
  writePrivateFile(temp_ / "strict/file", std::string("x"));
  ::umask(previous);
  EXPECT_EQ(fileMode(temp_ / "strict/file"), 0600);
  EXPECT_EQ(fileMode(temp_ / "strict"), 0700);
}

TEST_F(PrivateFilesTest, ExistingDirectoryIsMadePrivate) {
  tree_.makeDirectory("open", 0755);
  ensurePrivateDirectory(temp_ / "open");
  EXPECT_EQ(fileMode(temp_ / "open"), 0700);
}

TEST_F(PrivateFilesTest, MissingFileReadsAsAbsent) {
  EXPECT_EQ(readPrivateFile(temp_ / "none.json"), std::nullopt);
}

TEST_F(PrivateFilesTest, ReaderRefusesEachUnsafeFileWithItsReason) {
  // Serves as the symlink's target below and must exist first. It is acceptable when read
  // directly, so that case can only be refused because of the link.
  tree_.writeFile("private", "ok", 0600);
  struct Case {
    const char* name;
    std::function<std::filesystem::path()> make;
    std::uintmax_t limit;
    PrivateFileRefusal reason;
  };
  // Each make function runs inside the loop, just before its read. The 0400 case shows that the
  // mode must equal 0600, not merely shut others out, and the large case is 11 bytes against a
  // limit of 10. Opening a fifo for reading normally waits for a writer, so that case also shows
  // that the reader does not hang.
  const Case cases[] = {
      {"readable by others", [&] { return tree_.writeFile("open", "x", 0644); },
       kDefaultPrivateFileLimit, PrivateFileRefusal::wrongMode},
      {"read only", [&] { return tree_.writeFile("readonly", "x", 0400); },
       kDefaultPrivateFileLimit, PrivateFileRefusal::wrongMode},
      {"too large", [&] { return tree_.writeFile("large", std::string(11, 'x'), 0600); }, 10,
       PrivateFileRefusal::tooLarge},
      {"symlink to a private file", [&] { return tree_.makeSymlink("link", temp_ / "private"); },
       kDefaultPrivateFileLimit, PrivateFileRefusal::notRegularFile},
      {"directory", [&] { return tree_.makeDirectory("dir", 0700); }, kDefaultPrivateFileLimit,
       PrivateFileRefusal::notRegularFile},
      {"fifo", [&] { return tree_.makeFifo("fifo"); }, kDefaultPrivateFileLimit,
       PrivateFileRefusal::notRegularFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = c.make();
    try {
      readPrivateFile(path, c.limit);
      ADD_FAILURE() << "expected a refusal";
    } catch (const PrivateFileError& error) {
      EXPECT_EQ(error.reason(), c.reason) << error.what();
      EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos);
    }
  }
  // "ok" is two bytes long, so the limit is inclusive.
  EXPECT_EQ(readPrivateFile(temp_ / "private", 2), "ok") << "a file at the limit is accepted";
}

TEST_F(PrivateFilesTest, WriterRefusesToReplaceSomethingThatIsNotAFile) {
  tree_.makeDirectory("target", 0700);
  EXPECT_THROW(writePrivateFile(temp_ / "target", std::string("x")), PrivateFileError);
  tree_.writeFile("real", "keep", 0600);
  // The link leads to a real directory, so a check that followed links would accept it.
  tree_.makeSymlink("dirlink", temp_.path());
  try {
    ensurePrivateDirectory(temp_ / "dirlink");
    ADD_FAILURE() << "a symlink is not a private directory";
  } catch (const PrivateFileError& error) {
    EXPECT_EQ(error.reason(), PrivateFileRefusal::notDirectory);
  }
}

TEST_F(PrivateFilesTest, FailedFlushLeavesTheTargetAsItWasAndNoTemporary) {
  auto target = temp_ / "store/session.json";
  writePrivateFile(target, std::string("kept"));
  bool flushed = false;
  const std::string replacement = "lost";
  try {
    // The third argument takes the place of the real flush and reports failure as system calls do,
    // with -1 and errno.
    writePrivateFile(target, asBytes(replacement), [&](int) {
      flushed = true;
      // The flush comes before the temporary file takes the target's place.
      EXPECT_EQ(readPrivateFile(target), "kept");
      errno = EIO;
      return -1;
    });
    ADD_FAILURE() << "a failed flush must not count as written";
  } catch (const PrivateFileError& error) {
    EXPECT_EQ(error.reason(), PrivateFileRefusal::ioFailure);
    EXPECT_NE(std::string(error.what()).find("could not be flushed"), std::string::npos) << error.what();
  }
  // Proves that the error came from the flush and not from an earlier step that never reached it.
  EXPECT_TRUE(flushed);
  EXPECT_EQ(readPrivateFile(target), "kept");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp_ / "store")) {
    names.push_back(entry.path().filename().string());
  }
  // Comparing the whole listing also catches a leftover temporary file under whatever name.
  EXPECT_EQ(names, std::vector<std::string>{"session.json"});
}

TEST_F(PrivateFilesTest, RemoveIgnoresAMissingFile) {
  writePrivateFile(temp_ / "gone", std::string("x"));
  removePrivateFile(temp_ / "gone");
  EXPECT_EQ(readPrivateFile(temp_ / "gone"), std::nullopt);
  // The first removal has already deleted the file, so this one finds nothing.
  EXPECT_NO_THROW(removePrivateFile(temp_ / "gone"));
}

}  // namespace
}  // namespace diro::platform
