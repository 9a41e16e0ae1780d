/*
 * Each test writes files into a temporary directory and reads them back through the collector,
 * either by its general read with a chosen limit and trimming or by its pressure observer with
 * fixed limits. The same directory serves as the proc root, so paths below "pressure" and "sys"
 * stand in for the kernel's files. A refused read is an empty optional, which the tests keep apart
 * from an empty string. The last test leaves the fixture out and reads the machine's own boot id,
 * so it needs a mounted /proc.
 */
#include <diro/devices/bounded_text_file.h>
#include <diro/devices/diro_ostrel_linux.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace diro::devices {
namespace {

using platform::runUntilComplete;
using platform::Task;

class CollectorTest : public ::testing::Test {
 protected:
  // Sources that must not be called: the bounded reader needs none of them.
  static DiroOstrelLinuxCollector::Sources fixtureSources(const std::filesystem::path& procRoot) {
    DiroOstrelLinuxCollector::Sources sources;
    sources.procRoot = procRoot;
    // ADD_FAILURE marks the test failed but does not leave the lambda, so it still needs a value
    // to return.
    sources.rootStorage = []() -> Task<std::optional<DiroRootStorage>> {
      ADD_FAILURE() << "root storage read";
      co_return std::nullopt;
    };
    sources.kernel = []() -> Task<OstrelKernelObservation> {
      ADD_FAILURE() << "kernel read";
      co_return OstrelKernelObservation::unavailable();
    };
    return sources;
  }

  std::optional<std::string> read(const std::filesystem::path& relative,
                                  std::size_t limit = DiroOstrelLinuxCollector::kDefaultReadLimit,
                                  bool trim = true) {
    return runUntilComplete(collector.read(tree.path(relative), limit, trim));
  }

  std::optional<std::string> readPressure(OstrelPressureFile file) {
    return runUntilComplete(collector.pressureObserver().readFile(file));
  }

  // The order matters: the tree and the collector are built from the directory's path, and the
  // directory must be destroyed last.
  diro::testing::TemporaryDirectory directory{"diro-collector"};
  diro::testing::FixtureTree tree{directory.path()};
  DiroOstrelLinuxCollector collector{fixtureSources(directory.path())};
};

TEST_F(CollectorTest, ReadsUpToTheLimitAndRefusesOneByteMore) {
  tree.writeFile("exact", std::string(65536, 'a'));
  tree.writeFile("over", std::string(65537, 'a'));
  EXPECT_EQ(read("exact"), std::string(65536, 'a'));
  EXPECT_EQ(read("over"), std::nullopt);
  tree.writeFile("small", "abcdef");
  EXPECT_EQ(read("small", 6), "abcdef");
  EXPECT_EQ(read("small", 5), std::nullopt);
  tree.writeFile("empty", "");
  EXPECT_EQ(read("empty"), "");
  tree.writeFile("zero-limit", "a");
  // A limit of 0 still tells an empty file from a longer one: one byte is refused, no bytes give
  // "".
  EXPECT_EQ(read("zero-limit", 0), std::nullopt);
  EXPECT_EQ(read("empty", 0), "");
}

TEST_F(CollectorTest, LimitAtTheTopOfTheRangeReadsTheWholeFile) {
  // limit + 1 wraps to 0 here: the reader must still ask for bytes.
  tree.writeFile("release", "NAME=\"Debian\"\n");
  EXPECT_EQ(read("release", std::numeric_limits<std::size_t>::max(), false), "NAME=\"Debian\"\n");
  // One below the top, limit + 1 does not wrap, so both sides of the overflow are covered.
  EXPECT_EQ(read("release", std::numeric_limits<std::size_t>::max() - 1), "NAME=\"Debian\"");
}

TEST_F(CollectorTest, TrimsWhiteSpaceOnlyWhenAsked) {
  // U+00A0 is two bytes in UTF-8, so trimming has to know white space beyond ASCII.
  tree.writeFile("release", " \t NAME=\"Debian\"\n\u00a0\n");
  EXPECT_EQ(read("release"), "NAME=\"Debian\"");
  EXPECT_EQ(read("release", 100, false), " \t NAME=\"Debian\"\n\u00a0\n");
}

TEST_F(CollectorTest, UnreadableFilesGiveNothing) {
  tree.makeDirectory("a-directory");
  // Nothing ever writes to the FIFO, so a plain blocking open would hang the test instead of
  // failing it.
  tree.makeFifo("a-fifo");
  // In UTF-8, E9 announces two more bytes, which are missing here; C0 AF below spells "/" in two
  // bytes where one is required.
  tree.writeFile("latin1", "caf\xe9");
  tree.writeFile("overlong", "\xc0\xaf");
  tree.writeFile("unreadable", "secret", 0000);
  EXPECT_EQ(read("missing"), std::nullopt);
  EXPECT_EQ(read("a-directory"), std::nullopt);
  EXPECT_EQ(read("a-fifo"), std::nullopt);
  EXPECT_EQ(read("latin1"), std::nullopt);
  EXPECT_EQ(read("overlong"), std::nullopt);
  // Root reads files whatever their mode bits say.
  if (geteuid() != 0) {
    EXPECT_EQ(read("unreadable"), std::nullopt);
  }
}

TEST_F(CollectorTest, NulCharactersAreValidText) {
  // The explicit length keeps the bytes after the NUL: "a", NUL, "b" and two for "é".
  tree.writeFile("with-nul", std::string("a\0b\xc3\xa9", 5));
  EXPECT_EQ(read("with-nul"), std::string("a\0b\xc3\xa9", 5));
}

TEST_F(CollectorTest, PressureObserverReadsBelowTheProcRootUntrimmedWithinItsLimits) {
  tree.writeFile("sys/kernel/random/boot_id", "6c1ab0e4-52b8-4a55-9b43-6f9d1e7e0c11\n");
  const std::string cpu = "some avg10=0.00 avg60=0.00 avg300=0.00 total=12345\n";
  tree.writeFile("pressure/cpu", cpu);
  tree.writeFile("pressure/memory", std::string(2048, 'm'));
  tree.writeFile("pressure/io", std::string(2049, 'i'));

  EXPECT_EQ(readPressure(OstrelPressureFile::bootId), "6c1ab0e4-52b8-4a55-9b43-6f9d1e7e0c11\n");
  EXPECT_EQ(readPressure(OstrelPressureFile::cpuPressure), cpu);
  EXPECT_EQ(readPressure(OstrelPressureFile::memoryPressure), std::string(2048, 'm'));
  EXPECT_EQ(readPressure(OstrelPressureFile::ioPressure), std::nullopt);

  tree.writeFile("sys/kernel/random/boot_id", std::string(129, 'b'));
  EXPECT_EQ(readPressure(OstrelPressureFile::bootId), std::nullopt);
}

TEST(BoundedTextFileTest, ReadsTheRealBootId) {
  auto bootId = runUntilComplete(readBoundedTextFile("/proc/sys/kernel/random/boot_id", 128, false));
  ASSERT_TRUE(bootId);
  // 36 characters of UUID and the newline, kept because trimming is off.
  EXPECT_EQ(bootId->size(), 37u);
  EXPECT_EQ(bootId->back(), '\n');
}

}  // namespace
}  // namespace diro::devices
