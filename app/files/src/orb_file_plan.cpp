/*
 * Works out a folder move or merge in memory before anything on disk changes. scan fills a map
 * from path to type, a Plan indexes that map by parent, and planMove and planMerge then add moves,
 * path changes and folders to remove. Planned destinations go into the same map, so later name
 * choices see earlier ones. The map must be complete before the Plan is built, since the index of
 * children is made once, in the constructor. Rule violations leave through fail, disk read errors
 * through throwFileSystemError.
 */
#include "orb_file_plan.h"

#include <diro/files/file_system.h>

#include <glib.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace diro::files::orb_plan {
namespace {

const char* const kNameRule =
    "Choose a folder name without slashes, control characters, or surrounding spaces.";
const char* const kUnmovable =
    "Symbolic links, special files, and unavailable entries cannot be moved: ";

// White space as a trim sees it: the ASCII blanks and the Unicode space characters.
bool isTrimmedSpace(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

void fail(const std::string& message) { throw DiroOrbFileOperationException(message, true); }

// Gives "/a" for "/a/b" and "/" for "/a", for "/" itself and for a name without a slash, so a
// climb through parents ends at "/".
std::string parentOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string nameOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string join(std::string_view folder, std::string_view name) {
  if (folder == "/") return "/" + std::string(name);
  return std::string(folder) + "/" + std::string(name);
}

bool within(std::string_view path, std::string_view folder) {
  if (folder == "/") return !path.empty() && path.front() == '/';
  // The character after the prefix must be a slash; otherwise "/a/bc" would count as lying within
  // "/a/b". A folder is within itself.
  return path == folder || (path.size() > folder.size() &&
                            path.substr(0, folder.size()) == folder && path[folder.size()] == '/');
}

// Purely textual: "/a/./b/../c/" becomes "/a/c", and ".." at the root is ignored. A link followed
// by ".." is not looked up on disk; resolved does that first.
std::string normalize(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) fail("Invalid folder path.");
  std::string absolute(path);
  if (absolute.front() != '/') {
    std::error_code error;
    absolute = std::filesystem::current_path(error).string() + "/" + absolute;
  }
  // The segments are views into absolute, which must not change from here on.
  std::vector<std::string_view> segments;
  std::string_view rest(absolute);
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t slash = rest.find('/', start);
    if (slash == std::string_view::npos) slash = rest.size();
    std::string_view segment = rest.substr(start, slash - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  std::string normal;
  for (std::string_view segment : segments) {
    normal += '/';
    normal += segment;
  }
  return normal.empty() ? "/" : normal;
}

EntryType typeOf(const std::string& path) {
  struct stat info {};
  // Each lstat failure counts as missing, a refused permission included, and scan then rejects the
  // entry as unavailable.
  if (::lstat(path.c_str(), &info) != 0) return EntryType::missing;
  if (S_ISREG(info.st_mode)) return EntryType::file;
  if (S_ISDIR(info.st_mode)) return EntryType::folder;
  return EntryType::other;
}

std::string resolved(const std::string& path) {
  // With a null buffer realpath allocates the result with malloc, hence the free deleter.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) throwFileSystemError("The folder's links could not be resolved", path, "realpath", errno);
  return normalize(real.get());
}

void validateName(std::string_view name) {
  // The limit counts bytes, not characters: 85 three-byte characters make 255 and pass, 86 make
  // 258 and fail.
  if (name.empty() || name == "." || name == ".." || name.size() > 255) fail(kNameRule);
  // Has to come before the g_utf8_get_char calls below, which need valid UTF-8.
  if (!g_utf8_validate_len(name.data(), name.size(), nullptr)) fail(kNameRule);
  // Unsigned matters: with a signed char the bytes of non-ASCII characters would be negative and
  // fail the control character test.
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) fail(kNameRule);
  }
  gunichar first = g_utf8_get_char(name.data());
  gunichar last = g_utf8_get_char(g_utf8_find_prev_char(name.data(), name.data() + name.size()));
  if (isTrimmedSpace(first) || isTrimmedSpace(last)) fail(kNameRule);
}

std::vector<std::string> listFolder(const std::string& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
  if (!folder) throwFileSystemError("The folder could not be listed", path, "opendir", errno);
  std::vector<std::string> entries;
  while (true) {
    // readdir returns null both at the end and on an error and sets errno only for the error, so
    // errno is cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) {
      if (errno != 0) throwFileSystemError("The folder could not be listed", path, "readdir", errno);
      return entries;
    }
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    entries.push_back(join(path, name));
  }
}

void record(const std::string& path, EntryType type, ScanMap& map) {
  map.insert_or_assign(path, type);
  // The limit applies to the whole map, so several scans into one map share it. Recording a path
  // again replaces its entry and does not count twice.
  if (map.size() > kDiroOrbEntryLimit) fail("Too many entries to move safely.");
}

void scan(const std::string& path, ScanMap& map, int depth) {
  if (depth > kDiroOrbDepthLimit) fail("The folder tree is too deep to move safely.");
  EntryType type = typeOf(path);
  // lstat reports a link as other, so a link stops the scan here and is never descended into,
  // which also rules out link cycles.
  if (type != EntryType::file && type != EntryType::folder) fail(kUnmovable + path);
  record(path, type, map);
  if (type != EntryType::folder) return;
  for (const std::string& entry : listFolder(path)) scan(entry, map, depth + 1);
}

Plan::Plan(ScanMap& scanned) : map(scanned) {
  for (const auto& [path, type] : map) {
    // parentOf("/") is "/", so without this the root would be its own child and planMove would
    // never finish with it.
    if (path == "/") continue;
    children[parentOf(path)].push_back(path);
  }
  for (auto& [folder, entries] : children) {
    // The map has no fixed iteration order; sorting makes the order of moves, and so which entry
    // gets which number, repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const std::string& a, const std::string& b) { return diroUtf16Less(a, b); });
  }
}

// Looks only at the map, so the entries of the destination folder must have been recorded before.
// With "notes.txt" taken the result is "notes (2).txt"; a folder "v1.2" becomes "v1.2 (2)", and a
// file ".env" becomes ".env (2)" because a leading dot starts no extension.
std::string Plan::available(const std::string& path, bool isFolder) const {
  if (!map.contains(path)) return path;
  std::string folder = parentOf(path);
  std::string name = nameOf(path);
  std::string stem = name;
  std::string extension;
  std::size_t dot = name.rfind('.');
  if (!isFolder && dot != std::string::npos && dot > 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  // Tries kDiroOrbEntryLimit + 1 numbers, one more than a map at the limit can hold.
  for (int number = 2; number <= static_cast<int>(kDiroOrbEntryLimit) + 2; ++number) {
    std::string candidate = join(folder, stem + " (" + std::to_string(number) + ")" + extension);
    if (!map.contains(candidate)) return candidate;
  }
  fail("No unused name is available for " + name + ".");
}

// Plans one move for a whole tree but lists a change for each entry in it. The source must be in
// the map, or map.at throws.
void Plan::planMove(const std::string& source, const std::string& destination) {
  Move move{source, destination, map.at(source), {}};
  std::vector<std::string> stack{source};
  while (!stack.empty()) {
    std::string item = std::move(stack.back());
    stack.pop_back();
    // Moving "/a/b" to "/c/b (2)" turns the item "/a/b/x" into "/c/b (2)/x".
    std::string moved = destination + item.substr(source.size());
    move.changes.emplace_back(item, moved);
    // The destination is added and the old path is kept, so neither name is handed out again by
    // available.
    map.insert_or_assign(moved, map.at(item));
    auto below = children.find(item);
    if (below != children.end()) stack.insert(stack.end(), below->second.begin(), below->second.end());
  }
  changes.insert(changes.end(), move.changes.begin(), move.changes.end());
  moves.push_back(std::move(move));
}

// Only a folder meeting a folder is merged recursively; each other child moves whole, renamed on a
// clash. If "/s" and "/t" both hold "x.txt" and a folder "sub", the file goes to "/t/x (2).txt"
// and "sub" is merged.
void Plan::planMerge(const std::string& source, const std::string& target) {
  changes.emplace_back(source, target);
  auto below = children.find(source);
  if (below != children.end()) {
    for (const std::string& child : below->second) {
      std::string targetPath = join(target, nameOf(child));
      bool childIsFolder = map.at(child) == EntryType::folder;
      auto existing = map.find(targetPath);
      if (childIsFolder && existing != map.end() && existing->second == EntryType::folder) {
        planMerge(child, targetPath);
      } else {
        planMove(child, available(targetPath, childIsFolder));
      }
    }
  }
  // Added after the children, so "/s/sub" stands before "/s" and removal in list order reaches
  // inner folders first.
  removeFolders.push_back(source);
}

std::string Plan::existingAncestor(const std::string& destination) const {
  std::string folder = parentOf(destination);
  while (folder != "/" &&
         std::find(createFolders.begin(), createFolders.end(), folder) != createFolders.end()) {
    folder = parentOf(folder);
  }
  return folder;
}

// An empty result means that no change is planned for oldPath. The first matching pair wins.
std::string Plan::changeOf(const std::string& oldPath) const {
  for (const auto& [from, to] : changes) {
    if (from == oldPath) return to;
  }
  return {};
}

}  // namespace diro::files::orb_plan
