/*
 * Decides whether a path can be played, testing its text before asking the file system, and turns
 * a path into a file address.
 */
#include "media_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <glib.h>

namespace diro::native_apps {

namespace {

bool hasMediaExtension(const std::string& path) {
  static constexpr std::array<const char*, 6> kExtensions = {"mp3", "ogg", "flac", "wav", "mp4", "webm"};
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  // "/a/Song.MP3" gives "mp3" after lowering; "/a.mp3/song" gives "mp3/song", which matches
  // nothing.
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

}  // namespace

bool acceptableMediaFile(const std::string& path) {
  if (path.empty() || path.front() != '/' || !hasMediaExtension(path)) return false;
  struct stat status {};
  // A directory named "x.mp3" passes the extension test and is stopped here.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  return ::access(path.c_str(), R_OK) == 0;
}

std::optional<std::string> fileAddressOf(const std::string& path) {
  gchar* address = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  // GLib returns null for a path that is not absolute, among other failures.
  if (!address) return std::nullopt;
  std::string text = address;
  g_free(address);
  return text;
}

}  // namespace diro::native_apps
