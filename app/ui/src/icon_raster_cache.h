#pragma once

// Icon files rendered once and kept on disk, so that a later start draws its icons without
// starting the SVG renderer. An entry holds one icon file rendered at one pixel size: a
// symbolic icon as its coverage (one byte a pixel; the colour is chosen when it is drawn), a
// full-colour one as its RGBA pixels. An entry is valid only for the file it was rendered from:
// the file's path, modification time and byte size are kept in it and compared, and its own
// lengths are checked against its actual size; anything else is a miss. Icons larger than 1024
// pixels are not kept.
//
// An entry's bytes (integers little-endian), at the offsets of `IconEntryLayout`:
//   "DIROICON", version, kind, pixel size, width, height, path length (u32 each),
//   modification time in nanoseconds (i64), source byte size, pixels' checksum (u64 each),
//   the source's path, then the pixels row by row without padding.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::ui {

enum class IconRasterKind : std::uint32_t { coverage = 1, rgba = 2 };

struct IconRaster {
  IconRasterKind kind = IconRasterKind::coverage;
  int width = 0;
  int height = 0;
  // Rows top to bottom without padding: one byte a pixel for coverage, four (RGBA, not
  // premultiplied, as a pixbuf holds them) for a full-colour icon.
  std::vector<std::uint8_t> pixels;
  bool operator==(const IconRaster&) const = default;
};

// The version of an icon file an entry was rendered from.
struct IconSourceStamp {
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t bytes = 0;
  bool operator==(const IconSourceStamp&) const = default;
};

// The file's stamp as it is now; nullopt when it cannot be inspected.
std::optional<IconSourceStamp> stampOfIconFile(const std::string& path);

namespace IconEntryLayout {
inline constexpr std::string_view kMagic = "DIROICON";
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kVersionAt = 8;
inline constexpr std::size_t kKindAt = 12;
inline constexpr std::size_t kPixelSizeAt = 16;
inline constexpr std::size_t kWidthAt = 20;
inline constexpr std::size_t kHeightAt = 24;
inline constexpr std::size_t kPathLengthAt = 28;
inline constexpr std::size_t kModifiedAt = 32;
inline constexpr std::size_t kSourceBytesAt = 40;
inline constexpr std::size_t kChecksumAt = 48;
inline constexpr std::size_t kPathAt = 56;
}  // namespace IconEntryLayout

// Whether a raster has the shape a rendering at `pixelSize` has: its larger side the pixel
// size, and as many pixel bytes as its kind and sides ask.
bool fitsPixelSize(const IconRaster& raster, int pixelSize);

// An entry's bytes, and the raster back from them when they are a whole entry of `source` at
// `pixelSize` rendered from the file as `stamp` describes it.
std::string encodeIconEntry(const std::string& source, int pixelSize, const IconSourceStamp& stamp,
                            const IconRaster& raster);
std::optional<IconRaster> decodeIconEntry(std::string_view entry, const std::string& source, int pixelSize,
                                          const IconSourceStamp& stamp);

class IconRasterCache {
 public:
  explicit IconRasterCache(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // The user's: "icons" in the application's cache directory; nullopt when there is no home.
  static std::optional<IconRasterCache> user();

  const std::filesystem::path& directory() const { return directory_; }
  // Where the entry of `source` at `pixelSize` lies: a name made from a hash of the two.
  std::filesystem::path entryPath(const std::string& source, int pixelSize) const;

  // The entry's raster when it is there, whole and of the file as it is now (`stamp`).
  std::optional<IconRaster> find(const std::string& source, int pixelSize, const IconSourceStamp& stamp) const;

  // Puts an entry in place atomically, over any earlier one; false when it could not be
  // written (nothing half-written is left) or the raster is not of that pixel size.
  bool store(const std::string& source, int pixelSize, const IconSourceStamp& stamp,
             const IconRaster& raster) const;

 private:
  std::filesystem::path directory_;
};

}  // namespace diro::ui
