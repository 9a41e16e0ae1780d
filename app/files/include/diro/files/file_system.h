#pragma once

// The local file-system helpers that every file screen shares: one directory listed for
// display, the name of an entry, the removable media that are mounted, a text file read with
// a cap, and the home directory. The helpers keep no state; each call stands alone and does its
// disk work on a worker thread. Screens hold the loader and the mount finder as replaceable
// function values (DiroDirectoryLoader, DiroRemovableMountFinder), so a screen never lists the
// disk on its own.

#include <diro/files/file_system_error.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::files {

// The kind of an entry as the listing reported it; links are never followed, so a link to a
// folder is a link.
enum class DiroEntryKind { directory, file, link, other };

struct DiroDirectoryEntry {
  std::string path;
  DiroEntryKind kind = DiroEntryKind::other;
  bool operator==(const DiroDirectoryEntry&) const = default;
};

inline constexpr std::size_t kDiroListingLimit = 500;

struct DiroDirectoryListing {
  // Visible entries (never a name beginning with "."), folders first, then by lower-cased name.
  std::vector<DiroDirectoryEntry> entries;
  // True when the folder held more than 500 visible entries and only the first 500 that the
  // operating system delivered are listed.
  bool truncated = false;
};

using DiroDirectoryLoader = std::function<platform::Task<DiroDirectoryListing>(std::string path)>;
using DiroRemovableMountFinder = std::function<platform::Task<std::vector<std::string>>()>;

// Lists one folder, not recursively, without following links. A folder that cannot be listed
// (missing, not a folder, not permitted) fails with DiroFileSystemError; there is no partial
// result.
platform::Task<DiroDirectoryListing> loadDiroDirectory(std::string path);

// The last segment of a path: one trailing "/" is dropped first (unless the path is "/"), then
// the text after the last "/"; "/" gives "".
std::string diroFileName(std::string_view path);

// Orders two UTF-8 texts by their UTF-16 code units, as the screens sort names.
bool diroUtf16Less(std::string_view a, std::string_view b);
// The UTF-16 code units of the lower-cased name: names sort by it.
std::u16string diroNameSortKey(std::string_view name);

// The mount points of removable media in a mount table ("/proc/self/mountinfo" text):
// below /run/media/ or /media/, or below /mnt/ (not /mnt/ itself); no duplicates, sorted.
std::vector<std::string> parseDiroRemovableMounts(std::string_view mountInfo);
// Reads /proc/self/mountinfo on a worker and parses it; an unreadable table gives no mounts.
platform::Task<std::vector<std::string>> discoverDiroRemovableMounts();

inline constexpr std::size_t kDiroTextFileLimit = 2u * 1024u * 1024u;

// The file's text (malformed UTF-8 replaced by U+FFFD), at most 2 MiB; a larger file fails with
// "File is too large for the text reader" as soon as one byte more has been read. Missing or
// unreadable files fail with their DiroFileSystemError.
platform::Task<std::string> loadDiroTextFile(std::string path);

// HOME from `environment` when present and not empty, otherwise `fallback`.
std::string resolveDiroHomeDirectory(const std::map<std::string, std::string>& environment,
                                     std::string fallback);
// HOME of this process, else its current working directory.
std::string diroLocalHomeDirectory();

// Reads at most `limit` bytes of the file at `path` in chunks, stopping as soon as more than
// `limit` have arrived; nullopt when the file held more. Throws DiroFileSystemError when the
// file cannot be opened or read. Runs where it is called (wrap it in runOnWorker).
std::optional<std::string> readDiroBoundedFile(const std::string& path, std::size_t limit);

// `text` with every malformed UTF-8 sequence replaced by U+FFFD.
std::string diroLenientUtf8(std::string_view text);

// Text (lenient UTF-8) as the text reader shows it: each NUL, which the toolkit's text views
// refuse along with the whole text, as U+FFFD; the rest as it is.
std::string diroReaderText(std::string_view text);

}  // namespace diro::files
