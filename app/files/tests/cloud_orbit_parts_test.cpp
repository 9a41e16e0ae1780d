/*
 * Runs tables of inputs against the pure helpers behind cloud Orbits: folder names, size labels,
 * file kinds, split names and the merging of two Orb layouts. The tests share no state and touch
 * no disk, so a new rule needs just a new row. The failing input is streamed into the table
 * checks, because a loop would otherwise not show which row broke.
 */
#include <diro/files/cloud_orbit_parts.h>

#include <diro/files/orb_directory.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::files {
namespace {

TEST(OrbitFolderName, TrimmedWithSeparatorsReplacedAndNeverADotName) {
  struct Case {
    std::string name;
    std::string folder;  // "" when refused
  };
  // Trimming comes before the dot check: " . " becomes "." and is refused, while "..." is an
  // ordinary name. The row with a NUL passes its length, 8, since a string built from the bare
  // literal would stop at "nul".
  const std::vector<Case> cases = {
      {" a/b ", "a-b"},
      {"Tax\\2024", "Tax-2024"},
      {std::string("nul\0here", 8), "nul-here"},
      {"\xC2\xA0Notes\t", "Notes"},
      {"...", "..."},
      {"..", ""},
      {" . ", ""},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    if (c.folder.empty()) {
      EXPECT_THROW(diroSafeOrbitDirectoryName(c.name), FormatError) << c.name;
    } else {
      EXPECT_EQ(diroSafeOrbitDirectoryName(c.name), c.folder) << c.name;
    }
  }
}

TEST(CloudFileSize, OneDecimalBelowTenWithoutATrailingZero) {
  struct Case {
    std::int64_t bytes;
    const char* shown;
  };
  // The label is rounded before the decimal is dropped: 10199 / 1024 is 9.96, which rounds to 10.0
  // and shows as "10 KB". TB is the largest unit, so 2^62 bytes give 2^22 = 4194304 TB.
  const std::vector<Case> cases = {
      {0, "0 B"},          {1023, "1023 B"},           {1024, "1 KB"},          {1536, "1.5 KB"},
      {10240, "10 KB"},    {10199, "10 KB"},           {1048576, "1 MB"},       {-5, "0 B"},
      {1LL << 51, "2048 TB"}, {5LL * (1LL << 40), "5 TB"}, {1LL << 62, "4194304 TB"},
  };
  for (const Case& c : cases) EXPECT_EQ(diroCloudFileSize(c.bytes), c.shown) << c.bytes;
}

TEST(CloudFileKind, ContentTypeFirstThenTheExtension) {
  struct Case {
    const char* type;
    const char* name;
    DiroCloudFileKind kind;
  };
  // A generic or empty type leaves the choice to the extension, matched without regard to case; a
  // specific one wins, so video/mp4 beats ".txt".
  const std::vector<Case> cases = {
      {"application/octet-stream", "notes.md", DiroCloudFileKind::text},
      {"application/octet-stream", "pdf", DiroCloudFileKind::pdf},  // no dot: the whole name
      {"APPLICATION/PDF", "scan.bin", DiroCloudFileKind::pdf},
      {"image/heic", "photo", DiroCloudFileKind::image},
      {"", "Song.FLAC", DiroCloudFileKind::audio},
      {"video/mp4", "clip.txt", DiroCloudFileKind::video},
      {"", "archive.tar.gz", DiroCloudFileKind::document},
      {"", "README", DiroCloudFileKind::document},
  };
  for (const Case& c : cases) EXPECT_EQ(diroCloudFileKind(c.type, c.name), c.kind) << c.type << " " << c.name;
}

TEST(CloudOrbitName, AFileKeepsAShortExtensionInView) {
  struct Case {
    const char* name;
    bool isFile;
    std::optional<DiroNameParts> parts;
  };
  const std::vector<Case> cases = {
      {"Quarterly report.pdf", true, DiroNameParts{"Quarterly report", ".pdf"}},
      {"Quarterly report.pdf", false, std::nullopt},
      {".bashrc", true, std::nullopt},
      {"trailing.", true, std::nullopt},
      {"archive.verylongext", true, std::nullopt},  // 12 with the dot
      {"data.12345678", true, DiroNameParts{"data", ".12345678"}},  // 9 with the dot
      {"plain", true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(diroCloudOrbitNameParts(c.name, c.isFile), c.parts) << c.name;
}

TEST(ShelfGrowth, TwoCloudOrbitsWithoutLayoutsAndTwoLargeOnes) {
  const DiroOrbLayout combined = diroMergedOrbLayout(std::nullopt, std::nullopt, kDiroShelfGrowth);
  EXPECT_NEAR(combined.diameter(), 124.45, 0.01);
  EXPECT_EQ(combined.dx(), 0);
  EXPECT_EQ(combined.dy(), -132);
  // The merged Orb stays at the first layout's place, and its diameter stops at 220.
  EXPECT_EQ(diroMergedOrbLayout(DiroOrbLayout(5, 6, 200), DiroOrbLayout(0, 0, 200), kDiroShelfGrowth),
            DiroOrbLayout(5, 6, 220));
}

}  // namespace
}  // namespace diro::files
