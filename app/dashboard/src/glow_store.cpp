#include "glow_store.h"

#include <diro/platform/fnv_hash.h>
#include <diro/platform/little_endian.h>
#include <diro/platform/paths.h>
#include <diro/platform/private_files.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>

namespace diro::dashboard {
namespace {

constexpr std::string_view kMagic = "DIROGLOW";
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kWidthAt = 12;
constexpr std::size_t kHeightAt = 16;
constexpr std::size_t kKeyLengthAt = 20;
constexpr std::size_t kChecksumAt = 24;
constexpr std::size_t kKeyAt = 32;

// Larger renderings are not kept (an entry would be many megabytes); the bound also keeps every
// size sum below in 64 bits.
constexpr std::uint64_t kLargestSide = 1024;
constexpr std::uint64_t kLargestKey = 4096;

bool fillsItsSides(const GlowPixels& pixels) {
  if (pixels.width < 1 || pixels.height < 1) return false;
  if (std::uint64_t(pixels.width) > kLargestSide || std::uint64_t(pixels.height) > kLargestSide) return false;
  return pixels.bytes.size() == std::size_t(pixels.width) * std::size_t(pixels.height) * 4;
}

}  // namespace

std::string glowKey(std::string_view declarations, int width, int height, int reach, int scale) {
  // GTK's blur and its shadow's geometry are its own: another version may render them otherwise.
  return "gtk " + std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) + "." +
         std::to_string(gtk_get_micro_version()) + "\nbox " + std::to_string(width) + "x" + std::to_string(height) +
         " reach " + std::to_string(reach) + " @" + std::to_string(scale) + "\n" + std::string(declarations);
}

std::string encodeGlowEntry(std::string_view key, const GlowPixels& pixels) {
  std::string out(kMagic);
  platform::appendLittleEndian(out, kVersion, 4);
  platform::appendLittleEndian(out, std::uint32_t(pixels.width), 4);
  platform::appendLittleEndian(out, std::uint32_t(pixels.height), 4);
  platform::appendLittleEndian(out, std::uint32_t(key.size()), 4);
  platform::appendLittleEndian(out, platform::fnv1a64(pixels.bytes.data(), pixels.bytes.size()), 8);
  out += key;
  out.append(reinterpret_cast<const char*>(pixels.bytes.data()), pixels.bytes.size());
  return out;
}

std::optional<GlowPixels> decodeGlowEntry(std::string_view entry, std::string_view key) {
  if (entry.size() < kKeyAt || !entry.starts_with(kMagic)) return std::nullopt;
  if (platform::readLittleEndian(entry, kVersionAt, 4) != kVersion) return std::nullopt;
  const std::uint64_t width = platform::readLittleEndian(entry, kWidthAt, 4);
  const std::uint64_t height = platform::readLittleEndian(entry, kHeightAt, 4);
  const std::uint64_t keyLength = platform::readLittleEndian(entry, kKeyLengthAt, 4);
  if (width > kLargestSide || height > kLargestSide || keyLength > kLargestKey) return std::nullopt;
  // Every length the entry gives must add up to exactly the bytes it has.
  const std::uint64_t pixelBytes = width * height * 4;
  if (kKeyAt + keyLength + pixelBytes != entry.size()) return std::nullopt;
  if (entry.substr(kKeyAt, keyLength) != key) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry.data() + kKeyAt + keyLength);
  // The entries are written without waiting for the disk: pixels a crash left unwritten behind a
  // whole header are told from the rendering.
  if (platform::fnv1a64(bytes, pixelBytes) != platform::readLittleEndian(entry, kChecksumAt, 8)) return std::nullopt;
  GlowPixels pixels{int(width), int(height), std::vector<std::uint8_t>(bytes, bytes + pixelBytes)};
  if (!fillsItsSides(pixels)) return std::nullopt;
  return pixels;
}

std::optional<GlowStore> GlowStore::user() {
  try {
    return GlowStore(platform::diroCacheDirectory() / "glows");
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::filesystem::path GlowStore::entryPath(std::string_view key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.glow", static_cast<unsigned long long>(platform::fnv1a64(key)));
  return directory_ / name;
}

std::optional<GlowPixels> GlowStore::find(std::string_view key) const {
  if (key.size() > kLargestKey) return std::nullopt;
  try {
    // A file larger than any entry can be is refused before it is read.
    std::optional<std::string> entry =
        platform::readPrivateFile(entryPath(key), kKeyAt + key.size() + kLargestSide * kLargestSide * 4);
    if (!entry) return std::nullopt;
    return decodeGlowEntry(*entry, key);
  } catch (const std::exception&) {
    return std::nullopt;  // unreadable, not private, too large: rendered again
  }
}

bool GlowStore::store(std::string_view key, const GlowPixels& pixels) const {
  if (!fillsItsSides(pixels) || key.size() > kLargestKey) return false;
  try {
    // No flush to the disk: an entry a crash cut short fails its checks and is rendered again.
    platform::writePrivateFile(entryPath(key), platform::asBytes(encodeGlowEntry(key, pixels)),
                               [](int) { return 0; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace diro::dashboard
