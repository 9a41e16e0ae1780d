/*
 * Sorts paths into file kinds and gives names a display colour. fileKind() matches the extension
 * against fixed tables first and leaves what remains to isDiroPlayableMedia(), which looks at the
 * whole path and can be called by itself. The functions share no mutable state.
 */
#include <diro/files/pages/file_kind.h>

#include <diro/devices/diro_native_media_policy.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

#include <array>

namespace diro::files {

namespace {

constexpr std::array<std::string_view, 24> kTextExtensions = {
    "txt", "md", "json", "csv", "log", "yaml", "yml", "xml", "html", "htm", "css", "dart",
    "py",  "js", "ts",   "c",   "cc",  "cpp",  "h",   "hpp", "sh",   "conf", "ini", "toml"};
constexpr std::array<std::string_view, 6> kImageExtensions = {"png", "jpg", "jpeg", "gif", "webp", "bmp"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& extensions, std::string_view extension) {
  for (std::string_view known : extensions) {
    if (known == extension) return true;
  }
  return false;
}

}  // namespace

// The extension is lower-cased because the tables hold lower-case entries and are compared
// exactly: "photo.PNG" becomes "png" and gives image. A path without a dot gets an empty
// extension, which matches no table.
DiroFileKind fileKind(std::string_view path) {
  const std::string extension =
      path.find('.') == std::string_view::npos ? "" : platform::diroLowerCased(platform::diroLastSegment(path, "."));
  if (among(kTextExtensions, extension)) return DiroFileKind::text;
  if (extension == "pdf") return DiroFileKind::pdf;
  if (among(kImageExtensions, extension)) return DiroFileKind::image;
  // Tested last, so an extension listed in a table above keeps that kind even if the media check
  // would accept the path too.
  if (isDiroPlayableMedia(path)) return DiroFileKind::media;
  return DiroFileKind::unsupported;
}

bool isDiroPlayableMedia(std::string_view path) {
  return devices::DiroNativeMediaPolicy::accepts(path) || platform::diroCanRenderVideo(path);
}

// Adds up the UTF-16 units of the name and takes the sum modulo 4: "ab" is 97 + 98 = 195,
// remainder 3, the last colour. An empty name sums to 0 and gets the first.
std::uint32_t diroEntryColor(std::string_view name) {
  static constexpr std::array<std::uint32_t, 4> kColors = {0xFF6C2BD9, 0xFF1565C0, 0xFFD39B00, 0xFFC62828};
  std::uint64_t sum = 0;
  const char* cursor = name.data();
  const char* end = name.data() + name.size();
  while (cursor < end) {
    const gunichar character = g_utf8_get_char_validated(cursor, end - cursor);
    if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
      sum += 0xFFFD;  // a malformed byte counts as the replacement character
      // Stepping one byte keeps the loop moving and lets decoding resume at the next valid
      // character.
      ++cursor;
      continue;
    }
    // A character beyond the basic plane is two UTF-16 units: its surrogates.
    if (character > 0xFFFF) {
      // U+1F600 leaves offset 0xF600, which splits into 0xD83D and 0xDE00.
      const gunichar offset = character - 0x10000;
      sum += 0xD800 + (offset >> 10);
      sum += 0xDC00 + (offset & 0x3FF);
    } else {
      sum += character;
    }
    cursor = g_utf8_next_char(cursor);
  }
  return kColors[sum % 4];
}

std::string diroDefaultMediaPath() {
  return (platform::AssetBundle::root() / "assets/media/default-song.mp3").string();
}

}  // namespace diro::files
