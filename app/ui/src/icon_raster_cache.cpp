#include "icon_raster_cache.h"

#include <diro/platform/fnv_hash.h>
#include <diro/platform/little_endian.h>
#include <diro/platform/paths.h>
#include <diro/platform/private_files.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace diro::ui {

namespace {

namespace layout = IconEntryLayout;

// Larger icons are not kept (an entry would be megabytes); the bound also keeps every size sum
// below in 64 bits.
bool isKeptPixelSize(int pixelSize) { return pixelSize >= 1 && pixelSize <= 1024; }

std::size_t bytesPerPixel(IconRasterKind kind) { return kind == IconRasterKind::rgba ? 4 : 1; }

// FNV-1a serves the pixels' checksum (the entries are written without waiting for the disk, so
// pixels a crash left unwritten behind a whole header are told from the rendering) and the
// entries' names (a cryptographic hash would load its library at start; two keys that share a
// name only take turns, since an entry holds its own key).
using platform::fnv1a64;

// The most an entry of `source` at `pixelSize` can hold: the header, the path and full-colour
// pixels.
std::uint64_t largestEntry(const std::string& source, int pixelSize) {
  return layout::kPathAt + source.size() + std::uint64_t(pixelSize) * std::uint64_t(pixelSize) * 4;
}

}  // namespace

std::optional<IconSourceStamp> stampOfIconFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return IconSourceStamp{std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                         std::uint64_t(info.st_size)};
}

bool fitsPixelSize(const IconRaster& raster, int pixelSize) {
  if (!isKeptPixelSize(pixelSize)) return false;
  if (raster.kind != IconRasterKind::coverage && raster.kind != IconRasterKind::rgba) return false;
  if (raster.width < 1 || raster.height < 1 || std::max(raster.width, raster.height) != pixelSize) return false;
  return raster.pixels.size() == std::size_t(raster.width) * std::size_t(raster.height) * bytesPerPixel(raster.kind);
}

std::string encodeIconEntry(const std::string& source, int pixelSize, const IconSourceStamp& stamp,
                            const IconRaster& raster) {
  std::string out(layout::kMagic);
  platform::appendLittleEndian(out, layout::kVersion, 4);
  platform::appendLittleEndian(out, static_cast<std::uint32_t>(raster.kind), 4);
  platform::appendLittleEndian(out, std::uint32_t(pixelSize), 4);
  platform::appendLittleEndian(out, std::uint32_t(raster.width), 4);
  platform::appendLittleEndian(out, std::uint32_t(raster.height), 4);
  platform::appendLittleEndian(out, std::uint32_t(source.size()), 4);
  platform::appendLittleEndian(out, std::uint64_t(stamp.modifiedNanoseconds), 8);
  platform::appendLittleEndian(out, stamp.bytes, 8);
  platform::appendLittleEndian(out, fnv1a64(raster.pixels.data(), raster.pixels.size()), 8);
  out += source;
  out.append(reinterpret_cast<const char*>(raster.pixels.data()), raster.pixels.size());
  return out;
}

std::optional<IconRaster> decodeIconEntry(std::string_view entry, const std::string& source, int pixelSize,
                                          const IconSourceStamp& stamp) {
  if (!isKeptPixelSize(pixelSize)) return std::nullopt;
  if (entry.size() < layout::kPathAt || !entry.starts_with(layout::kMagic)) return std::nullopt;
  if (platform::readLittleEndian(entry, layout::kVersionAt, 4) != layout::kVersion) return std::nullopt;
  const std::uint64_t kind = platform::readLittleEndian(entry, layout::kKindAt, 4);
  if (kind != std::uint64_t(IconRasterKind::coverage) && kind != std::uint64_t(IconRasterKind::rgba)) return std::nullopt;
  if (platform::readLittleEndian(entry, layout::kPixelSizeAt, 4) != std::uint64_t(pixelSize)) return std::nullopt;
  const std::uint64_t width = platform::readLittleEndian(entry, layout::kWidthAt, 4);
  const std::uint64_t height = platform::readLittleEndian(entry, layout::kHeightAt, 4);
  if (width > std::uint64_t(pixelSize) || height > std::uint64_t(pixelSize)) return std::nullopt;
  const std::uint64_t pathLength = platform::readLittleEndian(entry, layout::kPathLengthAt, 4);
  // Every length the entry gives must add up to exactly the bytes it has.
  const std::uint64_t pixelBytes = width * height * bytesPerPixel(IconRasterKind(kind));
  if (layout::kPathAt + pathLength + pixelBytes != entry.size()) return std::nullopt;
  if (entry.substr(layout::kPathAt, pathLength) != source) return std::nullopt;
  const IconSourceStamp rendered{std::int64_t(platform::readLittleEndian(entry, layout::kModifiedAt, 8)),
                                 platform::readLittleEndian(entry, layout::kSourceBytesAt, 8)};
  if (rendered != stamp) return std::nullopt;

  IconRaster raster{IconRasterKind(kind), int(width), int(height), {}};
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(entry.data() + layout::kPathAt + pathLength);
  if (fnv1a64(pixels, pixelBytes) != platform::readLittleEndian(entry, layout::kChecksumAt, 8)) return std::nullopt;
  raster.pixels.assign(pixels, pixels + pixelBytes);
  if (!fitsPixelSize(raster, pixelSize)) return std::nullopt;
  return raster;
}

std::optional<IconRasterCache> IconRasterCache::user() {
  try {
    return IconRasterCache(platform::diroCacheDirectory() / "icons");
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::filesystem::path IconRasterCache::entryPath(const std::string& source, int pixelSize) const {
  const std::string key = source + '\n' + std::to_string(pixelSize);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.icon",
                static_cast<unsigned long long>(fnv1a64(key)));
  return directory_ / name;
}

std::optional<IconRaster> IconRasterCache::find(const std::string& source, int pixelSize,
                                                const IconSourceStamp& stamp) const {
  if (!isKeptPixelSize(pixelSize)) return std::nullopt;
  try {
    // A file larger than any entry of this icon can be is refused before it is read.
    std::optional<std::string> entry =
        platform::readPrivateFile(entryPath(source, pixelSize), largestEntry(source, pixelSize));
    if (!entry) return std::nullopt;
    return decodeIconEntry(*entry, source, pixelSize, stamp);
  } catch (const std::exception&) {
    return std::nullopt;  // unreadable, not private, too large: rendered again
  }
}

bool IconRasterCache::store(const std::string& source, int pixelSize, const IconSourceStamp& stamp,
                            const IconRaster& raster) const {
  if (!fitsPixelSize(raster, pixelSize)) return false;
  try {
    // No flush to the disk: an entry a crash cut short or left without its pixels fails its
    // checks and is rendered again.
    platform::writePrivateFile(entryPath(source, pixelSize),
                               platform::asBytes(encodeIconEntry(source, pixelSize, stamp, raster)),
                               [](int) { return 0; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace diro::ui
