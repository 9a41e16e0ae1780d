#pragma once

// The glow buttons' renderings kept on disk, so that a later start composites the header's glow
// without having GTK blur it again (two blur passes over the picture, the largest single piece of
// the home's first frame that the dashboard draws itself).
//
// An entry is one rendering: premultiplied ARGB pixels as cairo's image holds them, kept as they
// are because the glow is faint (most of its pixels have an alpha of a few levels, and colours
// brought back from an unpremultiplied form such as PNG's would come back otherwise rounded). It is
// valid only for what it was rendered from, kept in it and compared whole: the glow's style
// declarations, the box's size, the scale, and the GTK version that rendered it. Its own lengths
// are checked against its actual size and its pixels against a checksum; anything else is a miss,
// and the caller renders again.
//
// An entry's bytes (integers little-endian):
//   "DIROGLOW", version, pixel width, pixel height, key length (u32 each), pixels' checksum (u64),
//   the key, then the pixels row by row, four bytes a pixel, without padding.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::dashboard {

struct GlowPixels {
  int width = 0;   // device pixels
  int height = 0;  // device pixels
  // Rows top to bottom, width * 4 bytes each: cairo's ARGB32 (premultiplied, native order).
  std::vector<std::uint8_t> bytes;
  bool operator==(const GlowPixels&) const = default;
};

// What a rendering depends on: the declarations it was rendered with, the box's size and the room
// around it in the widget's units, the scale, and the toolkit that rendered it.
std::string glowKey(std::string_view declarations, int width, int height, int reach, int scale);

// An entry's bytes, and the pixels back from them when they are a whole entry of `key`.
std::string encodeGlowEntry(std::string_view key, const GlowPixels& pixels);
std::optional<GlowPixels> decodeGlowEntry(std::string_view entry, std::string_view key);

class GlowStore {
 public:
  explicit GlowStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // The user's: "glows" in the application's cache directory; nullopt when there is no home.
  static std::optional<GlowStore> user();

  const std::filesystem::path& directory() const { return directory_; }
  // Where the entry of `key` lies: a name made from a hash of it (an entry holds its whole key, so
  // two keys that share a name only take turns).
  std::filesystem::path entryPath(std::string_view key) const;

  // The entry's pixels when it is there, whole and of `key`.
  std::optional<GlowPixels> find(std::string_view key) const;
  // Puts an entry in place atomically, over any earlier one; false when it could not be written
  // (nothing half-written is left) or the pixels do not fill their sides.
  bool store(std::string_view key, const GlowPixels& pixels) const;

 private:
  std::filesystem::path directory_;
};

}  // namespace diro::dashboard
