/*
 * Sorts a path into the kind of viewer it gets by looking at its name, without opening the file.
 * The fixed extension lists are asked first, and the media checks decide what is left.
 */
#include <diro/files/pages/file_kind.h>

#include <diro/devices/diro_native_media_policy.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/text_helpers.h>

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

DiroFileKind fileKind(std::string_view path) {
  // Lower-casing lets "photo.PNG" match "png" and become an image. A path without a dot gives an
  // empty extension, which is in neither list.
  const std::string extension =
      path.find('.') == std::string_view::npos ? "" : platform::diroLowerCased(platform::diroLastSegment(path, "."));
  if (among(kTextExtensions, extension)) return DiroFileKind::text;
  if (extension == "pdf") return DiroFileKind::pdf;
  if (among(kImageExtensions, extension)) return DiroFileKind::image;
  // Media is judged on the whole path and comes last, so an extension listed above wins even if a
  // player would accept it.
  if (isDiroPlayableMedia(path)) return DiroFileKind::media;
  return DiroFileKind::unsupported;
}

bool isDiroPlayableMedia(std::string_view path) {
  return devices::DiroNativeMediaPolicy::accepts(path) || platform::diroCanRenderVideo(path);
}

std::string diroDefaultMediaPath() {
  return (platform::AssetBundle::root() / "assets/media/default-song.mp3").string();
}

}  // namespace diro::files
