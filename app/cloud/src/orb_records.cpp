/*
 * Makes and checks the identifiers, object names and paths of Orb records, and turns decoded maps
 * into folders in display order. The two id checks and the object name cleaner share one character
 * test, which keeps slashes out of what becomes a path segment. DiroOrbFolder::fromRecord ties a
 * map to its owner by requiring uid, id and storage path to agree.
 */
#include <diro/cloud/orb_records.h>

#include <diro/cloud/orb_fields.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/utf16_text.h>

#include <cstring>

namespace diro::cloud {
namespace {

bool idCharacter(char c, bool upperToo) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         (upperToo && c >= 'A' && c <= 'Z');
}

// Empty text is refused explicitly, since the loop would otherwise accept it.
bool allOf(std::string_view id, bool upperToo) {
  if (id.empty()) return false;
  for (char c : id) {
    if (!idCharacter(c, upperToo)) return false;
  }
  return true;
}

// Keeps a member only when it is another folder's well-formed id.
std::optional<std::string> otherFolderId(const platform::Json& map, std::string_view key, const std::string& own) {
  // A folder that names itself is treated as having no such link, so a record cannot be its own
  // parent.
  auto value = diroOrbMapString(map, key);
  if (!value || !diroIsOrbId(*value) || *value == own) return std::nullopt;
  return value;
}

}  // namespace

bool diroIsOrbId(std::string_view id) { return allOf(id, false); }

bool diroIsOrbUploadId(std::string_view id) { return allOf(id, true); }

std::uint32_t diroOrbSecureRandom() {
  const platform::Bytes bytes = platform::randomBytes(4);
  std::uint32_t value = 0;
  // Joins the bytes with the first one highest: 0, 0, 1, 2 gives 258.
  for (std::uint8_t byte : bytes) value = (value << 8) | byte;
  return value;
}

// Builds ids such as "1700000000000000_42", microseconds then a random number, which pass
// diroIsOrbId. The random part separates ids made in the same microsecond.
std::string diroOrbTimeId(platform::Clock& clock, const std::function<std::uint32_t()>& random) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch());
  return std::to_string(micros.count()) + "_" + std::to_string(random ? random() : diroOrbSecureRandom());
}

std::string diroOrbTimeText(platform::Clock& clock) {
  return platform::formatIsoUtc(std::chrono::time_point_cast<std::chrono::microseconds>(clock.now()));
}

// A run of other characters becomes a single underscore, so "my  file(1).txt" gives
// "my_file_1_.txt". The bytes of a non-ASCII letter form one run as well.
std::string diroOrbSafeObjectName(std::string_view name) {
  std::string safe;
  bool inRun = false;
  for (char c : name) {
    if (idCharacter(c, true) || c == '.') {
      safe += c;
      inRun = false;
    } else if (!inRun) {
      safe += '_';
      inRun = true;
    }
  }
  return safe;
}

bool diroOrbPathOfUser(std::string_view path, std::string_view uid, std::size_t minimumSegments) {
  if (uid.empty()) return false;
  // The closing slash keeps user "u1" from matching a path of "u12".
  const std::string prefix = "orb/" + std::string(uid) + "/";
  if (path.substr(0, prefix.size()) != prefix) return false;
  std::size_t segments = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('/', start);
    const std::string_view segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Empty segments come from a double or trailing slash; these and the dot segments are refused,
    // so the path cannot step out of the user's prefix.
    if (segment.empty() || segment == "." || segment == "..") return false;
    ++segments;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return segments >= minimumSegments;
}

// UTF-16 order differs from byte order beyond the basic plane: U+1F600 starts with D83D and sorts
// before U+FF5E, while in UTF-8 it sorts after.
bool diroUtf16Before(std::string_view a, std::string_view b) { return platform::toUtf16(a) < platform::toUtf16(b); }

bool diroOrbFolderBefore(const DiroOrbFolder& a, const DiroOrbFolder& b) {
  const bool aDock = a.id == kLoadingDockSphereId;
  const bool bDock = b.id == kLoadingDockSphereId;
  if (aDock != bDock) return aDock;
  return diroUtf16Before(a.name, b.name);
}

DiroOrbFolder DiroOrbFolder::fromRecord(const platform::Json& map, const std::string& uid) {
  const auto owner = diroOrbMapString(map, "uid");
  const auto id = diroOrbMapString(map, "id");
  const auto path = diroOrbMapString(map, "storagePath");
  const auto name = diroOrbMapString(map, "name");
  if (uid.empty() || owner != uid || !id || !diroIsOrbId(*id) || path != "orb/" + uid + "/" + *id || !name) {
    throw FormatError("Invalid Orb folder ownership or path");
  }
  // Called just for the check: a missing, unreadable or negative counter throws and rejects the
  // record, and the values are not kept.
  diroOrbMapCounter(map, "storageUsed");
  diroOrbMapCounter(map, "fileCount");
  DiroOrbFolder folder;
  folder.id = *id;
  folder.name = *name;
  folder.mergedInto = otherFolderId(map, "mergedInto", *id);
  folder.parentSphereId = otherFolderId(map, "parentSphereId", *id);
  return folder;
}

}  // namespace diro::cloud
