#pragma once

// What the folder engine knows before it changes anything: the path rules, the scan map of
// every entry an operation touches, and the plan of folders to create, moves and folders to
// remove. Everything here is pure bookkeeping plus reading the disk; nothing changes it.

#include <diro/files/orb_file_operations.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace diro::files::orb_plan {

enum class EntryType { file, folder, other, missing };

// The engine's own failure before any change: restored, nothing remaining.
[[noreturn]] void fail(const std::string& message);

std::string parentOf(std::string_view path);
std::string nameOf(std::string_view path);
std::string join(std::string_view folder, std::string_view name);
bool within(std::string_view path, std::string_view folder);
// Absolute against the working directory, "." and ".." removed, no trailing "/" (but "/").
std::string normalize(std::string_view path);
// The entry's type without following links.
EntryType typeOf(const std::string& path);
// The path with every link resolved, normalised; DiroFileSystemError when it cannot be.
std::string resolved(const std::string& path);
// Throws the folder-name sentence unless `name` is a usable folder name.
void validateName(std::string_view name);

using ScanMap = std::unordered_map<std::string, EntryType>;

// Records `path` and everything below it (links never followed) in `map`, refusing links,
// special entries, more than 20,000 entries in the map and nesting deeper than 128.
void scan(const std::string& path, ScanMap& map, int depth = 0);
// Records one entry in `map`, refusing more than 20,000.
void record(const std::string& path, EntryType type, ScanMap& map);
// The direct entries of a folder, links not followed.
std::vector<std::string> listFolder(const std::string& path);

struct Move {
  std::string source;
  std::string destination;
  EntryType type;
  DiroPathChanges changes;
};

class Plan {
 public:
  explicit Plan(ScanMap& map);

  // `path` when the map does not hold it, else its first free numbered form.
  std::string available(const std::string& path, bool isFolder) const;
  void planMove(const std::string& source, const std::string& destination);
  void planMerge(const std::string& source, const std::string& target);

  // The nearest ancestor of `destination` that is not a folder this plan creates.
  std::string existingAncestor(const std::string& destination) const;
  std::string changeOf(const std::string& oldPath) const;

  ScanMap& map;
  std::unordered_map<std::string, std::vector<std::string>> children;
  std::vector<std::pair<std::string, std::string>> sameDevice;
  std::vector<std::string> createFolders;
  std::vector<Move> moves;
  std::vector<std::string> removeFolders;
  DiroPathChanges changes;
};

}  // namespace diro::files::orb_plan
