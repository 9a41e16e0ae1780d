/*
 * Prepares a directory for display as orbs: it splits and sorts the entries, builds the keys for
 * stored layouts, picks colours, checks and trims folder names, and works out the size of merged
 * orbs. The functions keep no state between calls, and the name and colour rules share one UTF-8
 * decoder that tolerates malformed bytes.
 */
#include <diro/files/orb_directory.h>

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace diro::files {
namespace {

void sortByName(std::vector<DiroDirectoryEntry>& entries) {
  std::vector<std::pair<std::u16string, DiroDirectoryEntry>> keyed;
  keyed.reserve(entries.size());
  // The key is computed once per entry instead of in each comparison. The entry is only moved
  // inside emplace_back, after the key has been made from its path.
  for (DiroDirectoryEntry& entry : entries) keyed.emplace_back(diroNameSortKey(diroFileName(entry.path)), std::move(entry));
  // Stable, so entries with equal keys keep the order they came in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  entries.clear();
  for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
}

// The code points of UTF-8 text; a malformed byte counts as U+FFFD.
std::vector<gunichar> codePoints(std::string_view text) {
  std::vector<gunichar> points;
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    gunichar point = g_utf8_get_char_validated(at, end - at);
    // GLib returns -1 for an invalid sequence and -2 for an incomplete one. Advancing a single
    // byte lets decoding resume at the next valid character.
    if (point == static_cast<gunichar>(-1) || point == static_cast<gunichar>(-2)) {
      points.push_back(0xFFFD);
      ++at;
      continue;
    }
    points.push_back(point);
    at = g_utf8_next_char(at);
  }
  return points;
}

bool isSurroundingSpace(gunichar point) {
  return (point >= 0x09 && point <= 0x0D) || point == 0x20 || point == 0x85 || point == 0xA0 || point == 0x1680 ||
         (point >= 0x2000 && point <= 0x200A) || point == 0x2028 || point == 0x2029 || point == 0x202F ||
         point == 0x205F || point == 0x3000 || point == 0xFEFF;
}

constexpr const char* kBadFolderName = "Use a name without slashes, control characters, or surrounding spaces.";

}  // namespace

DiroOrbDirectoryGrouping groupDiroOrbDirectory(const std::vector<DiroDirectoryEntry>& entries) {
  DiroOrbDirectoryGrouping grouping;
  for (const DiroDirectoryEntry& entry : entries) {
    (entry.kind == DiroEntryKind::directory ? grouping.folders : grouping.looseFiles).push_back(entry);
  }
  sortByName(grouping.folders);
  sortByName(grouping.looseFiles);
  return grouping;
}

std::string diroMiscellaneousOrbPath(std::string_view scope) {
  return std::string(scope) + std::string(kDiroMiscellaneousSuffix);
}

// The scope is part of the key, so the same orb path can have a separate layout in each scope.
// Scope "/a" and orb "/a/b" give "/a::/a/b".
std::string diroOrbLayoutKey(std::string_view scope, std::string_view orbPath) {
  return std::string(scope) + "::" + std::string(orbPath);
}

// Works on its own copy of the list, so the caller must take the result. A known key keeps its
// position and a new one goes last.
DiroOrbLayouts diroWithOrbLayout(DiroOrbLayouts layouts, const std::string& key, const DiroOrbLayout& layout) {
  auto same = std::find_if(layouts.begin(), layouts.end(), [&](const auto& entry) { return entry.first == key; });
  if (same != layouts.end()) {
    same->second = layout;
  } else {
    layouts.emplace_back(key, layout);
  }
  return layouts;
}

// Sums the path's UTF-16 units and takes the remainder by four, so a path keeps its colour between
// runs. "/a" gives 47 + 97 = 144, remainder 0, the first colour.
std::uint32_t diroOrbColor(std::string_view path) {
  static constexpr std::array<std::uint32_t, 4> kColours = {0xFF6C2BD9, 0xFF1565C0, 0xFFD39B00, 0xFFC62828};
  unsigned long long sum = 0;
  for (gunichar point : codePoints(path)) {
    // A code point above the basic plane is two UTF-16 units.
    if (point >= 0x10000) {
      point -= 0x10000;
      // High surrogate, then low: U+1F600 adds 0xD83D and 0xDE00.
      sum += 0xD800 + (point >> 10);
      sum += 0xDC00 + (point & 0x3FF);
    } else {
      sum += point;
    }
  }
  return kColours[sum % 4];
}

// Returns the message to show, or nothing when the name is acceptable. The empty test must come
// first, because front and back need at least one code point.
std::optional<std::string> diroOrbFolderNameError(std::string_view name) {
  if (name.empty()) return std::string("Enter a folder name.");
  std::vector<gunichar> points = codePoints(name);
  if (isSurroundingSpace(points.front()) || isSurroundingSpace(points.back())) return std::string(kBadFolderName);
  if (name == "." || name == "..") return std::string(kBadFolderName);
  if (name.find_first_of("/\\") != std::string_view::npos) return std::string(kBadFolderName);
  for (gunichar point : points) {
    if (point < 32 || point == 127) return std::string(kBadFolderName);
  }
  // Counted in bytes, not characters: 128 letters of two bytes each make 256 and are refused.
  if (name.size() > 255) return std::string("This folder name is too long.");
  return std::nullopt;
}

// Adds the areas of the two circles, not their diameters: 60 and 80 merge into 100, before
// clamping to the allowed range.
double diroMergedOrbDiameter(double targetDiameter, double sourceDiameter) {
  return std::clamp(std::sqrt(targetDiameter * targetDiameter + sourceDiameter * sourceDiameter), kDiroOrbMinDiameter,
                    kDiroOrbMaxDiameter);
}

// The merged orb stays where the target was and the source adds only its size. A target without a
// layout is placed at dx 0 and the default dy.
DiroOrbLayout diroMergedOrbLayout(const std::optional<DiroOrbLayout>& target,
                                  const std::optional<DiroOrbLayout>& source, DiroOrbGrowthDefaults defaults) {
  const double dt = target ? target->diameter() : defaults.diameter;
  const double ds = source ? source->diameter() : defaults.diameter;
  return DiroOrbLayout(target ? target->dx() : 0.0, target ? target->dy() : defaults.dy, diroMergedOrbDiameter(dt, ds));
}

std::string diroTrimmedName(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end) {
    const char* next = g_utf8_find_next_char(begin, end);
    // GLib returns null when no further character starts before the end, so the rest of the text
    // is the last character.
    if (!next) next = end;
    // A malformed sequence decodes to an error value that is not a space, so trimming stops there
    // and the bytes are kept.
    if (!isSurroundingSpace(g_utf8_get_char_validated(begin, next - begin))) break;
    begin = next;
  }
  // If the text was all spaces, begin has already met end, this loop is skipped and the result is
  // empty.
  while (end > begin) {
    const char* previous = g_utf8_find_prev_char(begin, end);
    if (!previous) previous = begin;
    if (!isSurroundingSpace(g_utf8_get_char_validated(previous, end - previous))) break;
    end = previous;
  }
  return std::string(begin, end);
}

}  // namespace diro::files
