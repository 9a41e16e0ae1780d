/*
 * Lists folders, reads files up to a size limit, finds removable mounts and turns raw name bytes
 * into valid UTF-8 or into UTF-16 sort keys. The coroutines hand their blocking system calls to a
 * worker and await the result; failures travel as DiroFileSystemError. A listing is gathered by
 * listFolder with kindOf and joinPath, then ordered by diroNameSortKey. Both utf16Units and
 * diroLenientUtf8 decode through nextCharacter, so they agree on malformed bytes. Nothing is kept
 * between calls, so no call order is needed.
 */
#include <diro/files/file_system.h>

#include <diro/platform/worker.h>

#include <glib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace diro::files {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// A mount table larger than this is not a table the system produces; reading stops there.
constexpr std::size_t kMountTableLimit = 16u * 1024u * 1024u;

// The next character of UTF-8 text, moving `at` past it; a malformed byte is U+FFFD and is
// skipped alone. NUL is an ordinary character here (GLib's validators refuse it).
gunichar nextCharacter(const char*& at, const char* end) {
  if (*at == '\0') {
    ++at;
    return 0;
  }
  gunichar point = g_utf8_get_char_validated(at, end - at);
  // GLib returns -1 for an invalid sequence and -2 for one cut off by the end. Moving one byte in
  // both cases keeps callers' loops advancing and loses no good text: E2 82 41 gives U+FFFD,
  // U+FFFD, 'A'.
  if (point == static_cast<gunichar>(-1) || point == static_cast<gunichar>(-2)) {
    ++at;
    return 0xFFFD;
  }
  at = g_utf8_next_char(at);
  return point;
}

// The UTF-16 code units of UTF-8 text.
std::u16string utf16Units(std::string_view text) {
  std::u16string units;
  // UTF-16 never needs more units than the text has bytes (four bytes become two units), so this
  // one reservation is enough.
  units.reserve(text.size());
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    gunichar point = nextCharacter(at, end);
    if (point >= 0x10000) {
      // Above U+FFFF a character becomes a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
      // 0x3D give D83D and lower ten bits 0x200 give DE00.
      point -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(point));
    }
  }
  return units;
}

std::string lowerCased(std::string_view text) {
  // File names are arbitrary bytes, while g_utf8_strdown requires valid UTF-8, so the name is
  // repaired first.
  std::string valid = diroLenientUtf8(text);
  // Names hold no NUL, so GLib's lower-casing sees the whole name.
  gchar* lowered = g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size()));
  std::string result(lowered);
  g_free(lowered);
  return result;
}

// The type from readdir usually settles the kind without another system call; only DT_UNKNOWN,
// which some file systems report, needs lstat. Links are reported as links and not followed.
DiroEntryKind kindOf(const std::string& path, unsigned char type) {
  switch (type) {
    case DT_DIR:
      return DiroEntryKind::directory;
    case DT_REG:
      return DiroEntryKind::file;
    case DT_LNK:
      return DiroEntryKind::link;
    case DT_UNKNOWN:
      break;
    default:
      return DiroEntryKind::other;
  }
  struct stat info {};
  // An entry that vanished since readdir returned it fails here, and the error ends the whole
  // listing.
  if (::lstat(path.c_str(), &info) != 0) {
    throwFileSystemError("The folder could not be listed", path, "lstat", errno);
  }
  if (S_ISDIR(info.st_mode)) return DiroEntryKind::directory;
  if (S_ISREG(info.st_mode)) return DiroEntryKind::file;
  if (S_ISLNK(info.st_mode)) return DiroEntryKind::link;
  return DiroEntryKind::other;
}

// The root needs the first case: "/" and "etc" give "/etc", not "//etc".
std::string joinPath(const std::string& folder, const char* name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

DiroDirectoryListing listFolder(const std::string& path) {
  // The handle is closed on every way out, including an exception from kindOf.
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
  if (!folder) throwFileSystemError("The folder could not be listed", path, "opendir", errno);
  DiroDirectoryListing listing;
  while (true) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared each time because calls made for the previous entry may have set it.
    errno = 0;
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) {
      if (errno != 0) throwFileSystemError("The folder could not be listed", path, "readdir", errno);
      break;
    }
    // "." and ".." begin with "." as well, so they fall out with the hidden entries.
    if (entry->d_name[0] == '.') continue;
    std::string entryPath = joinPath(path, entry->d_name);
    DiroEntryKind kind = kindOf(entryPath, entry->d_type);
    listing.entries.push_back({std::move(entryPath), kind});
    // One entry beyond the limit is gathered on purpose: it proves there is more. A folder holding
    // exactly the limit is not marked truncated. The cut comes before sorting, so the system's
    // order decides which entries stay.
    if (listing.entries.size() > kDiroListingLimit) break;
  }
  if (listing.entries.size() > kDiroListingLimit) {
    listing.entries.pop_back();
    listing.truncated = true;
  }
  std::vector<std::pair<std::u16string, DiroDirectoryEntry>> keyed;
  keyed.reserve(listing.entries.size());
  for (DiroDirectoryEntry& entry : listing.entries) {
    // std::move only casts here; the key is computed from entry.path before emplace_back moves the
    // entry.
    keyed.emplace_back(diroNameSortKey(diroFileName(entry.path)), std::move(entry));
  }
  // Folders come first, then lower-cased names. Stability keeps "A" and "a", whose keys are equal,
  // in the order they were read. A link to a folder sorts among the files.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    bool aFolder = a.second.kind == DiroEntryKind::directory;
    bool bFolder = b.second.kind == DiroEntryKind::directory;
    if (aFolder != bFolder) return aFolder;
    return a.first < b.first;
  });
  listing.entries.clear();
  for (auto& [key, entry] : keyed) listing.entries.push_back(std::move(entry));
  return listing;
}

// The search resumes behind the inserted text, so a replacement is not itself replaced. `from`
// must not be empty.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// The base is initialised before the members, so it copies the description before description_
// takes it by move.
DiroFileSystemError::DiroFileSystemError(std::string description, std::string path,
                                         std::string operation, int errorNumber)
    : std::filesystem::filesystem_error(description, std::error_code(errorNumber, std::generic_category())),
      description_(std::move(description)),
      path_(std::move(path)),
      errorNumber_(errorNumber) {
  // For path "/a", operation "open" and errno 2 the text reads "<description>: /a (open failed: No
  // such file or directory, errno 2)"; empty parts and a zero errno drop out.
  text_ = description_;
  if (!path_.empty()) text_ += ": " + path_;
  if (!operation.empty() || errorNumber_ != 0) {
    text_ += " (";
    if (!operation.empty()) text_ += operation + " failed";
    if (errorNumber_ != 0) {
      if (!operation.empty()) text_ += ": ";
      text_ += std::string(std::strerror(errorNumber_)) + ", errno " + std::to_string(errorNumber_);
    }
    text_ += ")";
  }
}

void throwFileSystemError(const std::string& description, const std::string& path,
                          const std::string& operation, int errorNumber) {
  throw DiroFileSystemError(description, path, operation, errorNumber);
}

platform::Task<DiroDirectoryListing> loadDiroDirectory(std::string path) {
  auto listing = platform::runOnWorker([path = std::move(path)] { return listFolder(path); });
  co_return co_await std::move(listing);
}

std::string diroFileName(std::string_view path) {
  // One trailing slash is ignored: "/a/b/" gives "b". The size test leaves "/" alone, which then
  // gives an empty name.
  if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(path.substr(slash + 1));
}

// This differs from byte order above U+FFFF: U+1F600 starts with unit D83D and so sorts before
// U+FF5E.
bool diroUtf16Less(std::string_view a, std::string_view b) { return utf16Units(a) < utf16Units(b); }

std::u16string diroNameSortKey(std::string_view name) { return utf16Units(lowerCased(name)); }

std::vector<std::string> parseDiroRemovableMounts(std::string_view mountInfo) {
  std::set<std::string> found;
  std::size_t start = 0;
  // A last line without a newline is still read; the empty rest after a final newline has one
  // field and is skipped below.
  while (start <= mountInfo.size()) {
    std::size_t end = mountInfo.find('\n', start);
    if (end == std::string_view::npos) end = mountInfo.size();
    std::string_view line = mountInfo.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    std::vector<std::string_view> fields;
    std::size_t fieldStart = 0;
    while (true) {
      std::size_t space = line.find(' ', fieldStart);
      if (space == std::string_view::npos) {
        fields.push_back(line.substr(fieldStart));
        break;
      }
      fields.push_back(line.substr(fieldStart, space - fieldStart));
      fieldStart = space + 1;
    }
    if (fields.size() < 5) continue;
    std::string mount(fields[4]);
    // The backslash is decoded last. A folder literally named "\040" is written "\134040";
    // decoding \134 first would produce "\040" and then wrongly a space.
    replaceAll(mount, "\\040", " ");
    replaceAll(mount, "\\011", "\t");
    replaceAll(mount, "\\134", "\\");
    if (startsWith(mount, "/run/media/") || startsWith(mount, "/media/") ||
        (startsWith(mount, "/mnt/") && mount != "/mnt/")) {
      found.insert(std::move(mount));
    }
  }
  std::vector<std::string> mounts(found.begin(), found.end());
  // The set removed duplicates but orders by bytes, so the result is sorted again by UTF-16 units.
  std::sort(mounts.begin(), mounts.end(),
            [](const std::string& a, const std::string& b) { return diroUtf16Less(a, b); });
  return mounts;
}

platform::Task<std::vector<std::string>> discoverDiroRemovableMounts() {
  // Mount points are kept as the bytes the kernel wrote: a medium whose label is not UTF-8 is
  // still listed, and nothing here can fail on decoding.
  std::optional<std::string> table;
  // A worker's failure surfaces at the await, so that stands inside the try. An unreadable or
  // oversized table means no mounts, not an error.
  try {
    auto read = platform::runOnWorker(
        [] { return readDiroBoundedFile("/proc/self/mountinfo", kMountTableLimit); });
    table = co_await std::move(read);
  } catch (const std::filesystem::filesystem_error&) {
    co_return std::vector<std::string>{};
  }
  if (!table) co_return std::vector<std::string>{};
  co_return parseDiroRemovableMounts(*table);
}

std::optional<std::string> readDiroBoundedFile(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwFileSystemError("The file could not be opened", path, "open", errno);
  // The closer points at the local fd, which must therefore be declared before it.
  std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* held) { ::close(*held); });
  std::string content;
  std::string chunk(kChunkBytes, '\0');
  while (true) {
    // Asks for up to one byte past the limit: with limit 10 and 10 bytes held, one more byte means
    // too large and none means it fits. The request is never zero, which would look like the end
    // of the file. `limit` must be below the largest size_t, or the sum wraps.
    std::size_t wanted = std::min(kChunkBytes, limit + 1 - content.size());
    ssize_t got = ::read(fd, chunk.data(), wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwFileSystemError("The file could not be read", path, "read", errno);
    }
    if (got == 0) break;
    content.append(chunk.data(), static_cast<std::size_t>(got));
    if (content.size() > limit) return std::nullopt;
  }
  return content;
}

std::string diroLenientUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    const char* start = at;
    gunichar point = nextCharacter(at, end);
    // A genuine U+FFFD takes three bytes, so a single consumed byte marks a malformed one.
    if (point == 0xFFFD && at - start == 1) {
      result += "\xEF\xBF\xBD";
    } else {
      result.append(start, at);
    }
  }
  return result;
}

std::string diroReaderText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char byte : text) {
    // UTF-8 has no zero byte inside a longer character, so working bytewise cannot split one.
    if (byte == '\0') {
      shown += "\xEF\xBF\xBD";
    } else {
      shown += byte;
    }
  }
  return shown;
}

platform::Task<std::string> loadDiroTextFile(std::string path) {
  auto read = platform::runOnWorker(
      [path = std::move(path)] { return readDiroBoundedFile(path, kDiroTextFileLimit); });
  std::optional<std::string> bytes = co_await std::move(read);
  if (!bytes) throw DiroFileSystemError("File is too large for the text reader", "");
  co_return diroLenientUtf8(*bytes);
}

std::string resolveDiroHomeDirectory(const std::map<std::string, std::string>& environment,
                                     std::string fallback) {
  auto home = environment.find("HOME");
  // An empty HOME counts as unset.
  if (home != environment.end() && !home->second.empty()) return home->second;
  return fallback;
}

std::string diroLocalHomeDirectory() {
  std::map<std::string, std::string> environment;
  if (const char* home = std::getenv("HOME")) environment["HOME"] = home;
  std::error_code error;
  // With an error code this yields an empty path on failure instead of throwing, so the result can
  // be empty.
  std::string working = std::filesystem::current_path(error).string();
  return resolveDiroHomeDirectory(environment, working);
}

}  // namespace diro::files
