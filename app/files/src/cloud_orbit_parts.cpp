/*
 * Turns names, sizes and content types of cloud files into what the Orbit screens show or store.
 * The functions keep no state and don't touch the disk; only the folder name check throws, the
 * others fall back to a default or nullopt.
 */
#include <diro/files/cloud_orbit_parts.h>

#include <diro/files/file_system.h>
#include <diro/files/orb_directory.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <array>
#include <cmath>
#include <cstdio>

namespace diro::files {
namespace {

std::string lower(std::string_view text) {
  // g_utf8_strdown needs valid UTF-8, so the text is repaired first; the buffer it returns has to
  // be freed here.
  const std::string valid = diroLenientUtf8(text);
  gchar* lowered = g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size()));
  std::string result(lowered);
  g_free(lowered);
  return result;
}

bool oneOf(const std::string& value, std::initializer_list<const char*> choices) {
  for (const char* choice : choices) {
    if (value == choice) return true;
  }
  return false;
}

}  // namespace

// Separators and NULs become dashes, so "a/b" gives "a-b", one path component. Empty, "." and ".."
// are refused after that.
std::string diroSafeOrbitDirectoryName(std::string_view name) {
  std::string folder = diroTrimmedName(name);
  for (char& c : folder) {
    if (c == '/' || c == '\\' || c == '\0') c = '-';
  }
  if (folder.empty() || folder == "." || folder == "..") throw FormatError("Orbit name is required");
  return folder;
}

// Negative sizes count as 0. One decimal is kept below 10 of a unit, without a trailing ".0": 1536
// gives "1.5 KB", 1024 "1 KB" and 10240 "10 KB". Past TB the number just grows.
std::string diroCloudFileSize(std::int64_t bytes) {
  static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
  double value = bytes < 0 ? 0.0 : static_cast<double>(bytes);
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < kUnits.size()) {
    value /= 1024;
    ++unit;
  }
  char text[64];
  if (unit > 0 && value < 10) {
    std::snprintf(text, sizeof text, "%.1f", value);
  } else {
    std::snprintf(text, sizeof text, "%.0f", value);
  }
  std::string shown = text;
  if (shown.size() > 2 && shown.ends_with(".0")) shown.resize(shown.size() - 2);
  return shown + " " + kUnits[unit];
}

// The first match wins, by type or extension: "image/png" named "a.mp3" is an image.
DiroCloudFileKind diroCloudFileKind(std::string_view contentType, std::string_view name) {
  const std::string type = lower(contentType);
  const std::size_t dot = name.rfind('.');
  // Without a dot the whole name counts as the extension, so a file called "pdf" is a PDF.
  const std::string extension = lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
  if (type == "application/pdf" || extension == "pdf") return DiroCloudFileKind::pdf;
  if (type.starts_with("image/") || oneOf(extension, {"png", "jpg", "jpeg", "gif", "webp", "heic", "svg"})) {
    return DiroCloudFileKind::image;
  }
  if (type.starts_with("audio/") || oneOf(extension, {"mp3", "m4a", "wav", "ogg", "flac", "aac"})) {
    return DiroCloudFileKind::audio;
  }
  if (type.starts_with("video/") || oneOf(extension, {"mp4", "mov", "webm", "mkv"})) return DiroCloudFileKind::video;
  if (type.starts_with("text/") || oneOf(extension, {"txt", "md", "csv", "json", "xml"})) return DiroCloudFileKind::text;
  return DiroCloudFileKind::document;
}

std::optional<DiroNameParts> diroCloudOrbitNameParts(std::string_view name, bool isFile) {
  if (!isFile) return std::nullopt;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  const std::string_view extension = name.substr(dot);
  // Nine characters including the dot, so at most eight after it, counted in characters, not
  // bytes.
  if (g_utf8_strlen(extension.data(), static_cast<gssize>(extension.size())) > 9) return std::nullopt;
  return DiroNameParts{std::string(name.substr(0, dot)), std::string(extension)};
}

}  // namespace diro::files
