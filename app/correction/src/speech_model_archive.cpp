// Unpacking a speech model archive (libzip), on a worker: every entry is checked before
// anything is written, and each file is written in chunks with its CRC-32 checked, so a large
// or hostile archive never sits in memory.
#include <diro/correction/speech_model_cache.h>

#include <diro/platform/unique_fd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace diro::correction {
namespace {

namespace fs = std::filesystem;

// Shared by the entry checks and both limits, so the message does not tell which rule refused the
// archive.
constexpr const char* kUnexpectedEntry = "Unexpected speech model archive entry";
constexpr std::size_t kChunkBytes = 64 * 1024;

struct ZipCloser {
  // zip_discard writes nothing back and cannot fail, whereas a failed zip_close leaves the archive
  // open.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// `name` with "." and ".." segments resolved as a POSIX path ("a/../../b" is "../b"), without
// a trailing slash; "." when nothing is left.
std::string normalizePosix(std::string_view name) {
  const bool absolute = !name.empty() && name.front() == '/';
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  // `<=` lets the loop take the empty part after a trailing slash. For "a/" it reads "a", then an
  // empty part at 2, and ends with `at` at 3.
  while (at <= name.size()) {
    const std::size_t slash = std::min(name.find('/', at), name.size());
    const std::string_view part = name.substr(at, slash - at);
    at = slash + 1;
    if (part.empty() || part == ".") continue;
    // ".." removes a named segment but not another "..", so "m/x/../y" becomes "m/y" while
    // "../../a" stays as it is. A path that climbs out thus keeps its leading "..", and
    // checkEntries refuses it.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (part == ".." && absolute) {
      continue;  // nothing is above the root
    } else {
      parts.push_back(part);
    }
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  // The result is never empty, so callers may read its first character.
  return out.empty() ? "." : out;
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  // Archives made on Unix keep the file mode in the upper 16 bits: attributes 0xA1FF0000 give mode
  // 0120777, a symbolic link. For other systems those bits are not read as a mode.
  return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

struct CheckedEntry {
  zip_uint64_t index;
  std::string path;  // normalised
  bool directory;
  zip_uint64_t size;
  zip_uint32_t crc;
};

// The first pass: every entry inside the model folder, no links, within the limits.
std::vector<CheckedEntry> checkEntries(zip_t* archive, const std::string& modelName, const DiroSpeechArchiveLimits& limits) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  // Checked before the reserve below, so the stated count cannot demand unlimited memory.
  if (count < 0 || static_cast<zip_uint64_t>(count) > limits.maxEntries) throw DiroSpeechModelError(kUnexpectedEntry);
  std::vector<CheckedEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::uint64_t total = 0;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The raw flag returns the name bytes as stored, without libzip converting them.
    if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
      throw DiroSpeechModelError(kUnexpectedEntry);
    }
    const std::string_view name(stat.name);
    const std::string path = normalizePosix(name);
    // With the model name "vox", "vox/am/x" passes. "voxel/x" fails for want of the slash, and
    // "vox/../etc" fails because it normalises to "etc". An absolute path must be refused because
    // joining it to the target folder would replace the target.
    if (isSymbolicLink(archive, index) || name.find('\\') != std::string_view::npos || path.front() == '/' ||
        !(path == modelName || path.starts_with(modelName + "/"))) {
      throw DiroSpeechModelError(kUnexpectedEntry);
    }
    // An unstated size counts as 0, so extractFile refuses such an entry at its first byte.
    const zip_uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    total += size;
    if (total > limits.maxTotalBytes) throw DiroSpeechModelError(kUnexpectedEntry);
    // The directory flag comes from the raw name, since normalising drops the trailing slash. A
    // missing CRC is stored as 0, which is also the CRC-32 of an empty file.
    entries.push_back({index, path, name.ends_with('/'), size, (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0});
  }
  return entries;
}

void writeAll(int fd, const char* bytes, std::size_t length, const fs::path& path) {
  while (length > 0) {
    // write() may take fewer bytes than asked: if 4096 of 65536 go out, the next round starts at
    // byte 4096.
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as a failure too; going on after it could loop without end.
    if (written <= 0) throw fs::filesystem_error("Cannot write", path, std::error_code(errno, std::generic_category()));
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Decompresses one file entry into `path` chunk by chunk, checking its size and CRC-32.
void extractFile(zip_t* archive, const CheckedEntry& entry, const fs::path& path, std::uint64_t& total,
                 const DiroSpeechArchiveLimits& limits) {
  // Opened by index rather than by name, so with duplicate names it is still the entry that was
  // checked.
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, entry.index, 0));
  if (!file) throw DiroSpeechModelError("Speech model archive could not be read");
  // Needed because directory entries are skipped and a file's parents may not exist yet.
  fs::create_directories(path.parent_path());
  // O_NOFOLLOW makes the open fail if the last part of the path is a link. O_TRUNC means a later
  // entry with the same path replaces the earlier file.
  platform::UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out.valid()) throw fs::filesystem_error("Cannot create", path, std::error_code(errno, std::generic_category()));
  std::vector<char> buffer(kChunkBytes);
  // With a null buffer, crc32 returns the starting value for a running checksum.
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t written = 0;
  for (;;) {
    const zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
    if (read < 0) {
      // libzip compares the CRC itself when it reaches the end of an entry; that failure gets the
      // same message as the comparison below.
      const int code = zip_error_code_zip(zip_file_get_error(file.get()));
      throw DiroSpeechModelError(code == ZIP_ER_CRC ? "Speech model checksum is invalid"
                                                    : "Speech model archive could not be read");
    }
    if (read == 0) break;
    written += static_cast<std::uint64_t>(read);
    total += static_cast<std::uint64_t>(read);
    // The sizes the archive states were checked; bytes beyond them are not taken on trust.
    if (written > entry.size || total > limits.maxTotalBytes) throw DiroSpeechModelError(kUnexpectedEntry);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(read));
    writeAll(out.get(), buffer.data(), static_cast<std::size_t>(read), path);
  }
  if (static_cast<zip_uint32_t>(crc) != entry.crc) throw DiroSpeechModelError("Speech model checksum is invalid");
  // Closed by hand because close() can report a write error that surfaced late. On an earlier
  // throw, UniqueFd still owns the descriptor.
  if (::close(out.release()) != 0) {
    throw fs::filesystem_error("Cannot write", path, std::error_code(errno, std::generic_category()));
  }
}

}  // namespace

// symlink_status does not follow links, so a link in place of the folder, "am" or the model file
// counts as not ready. A missing path gives false rather than an exception.
bool DiroSpeechModelCache::isReady(const fs::path& directory) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(directory, error))) return false;
  if (!fs::is_directory(fs::symlink_status(directory / "am", error))) return false;
  const fs::path model = directory / "am" / "final.mdl";
  if (!fs::is_regular_file(fs::symlink_status(model, error))) return false;
  const auto size = fs::file_size(model, error);
  // On failure file_size returns the largest value, which would pass `size > 0`; `error` has to be
  // tested as well.
  return !error && size > 0;
}

fs::path DiroSpeechModelCache::extractArchive(const fs::path& archivePath, const fs::path& target,
                                              const std::string& modelName, DiroSpeechArchiveLimits limits) {
  int openError = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &openError));
  if (!archive) throw DiroSpeechModelError("Speech model archive could not be read");
  // The whole archive is checked before the target folder is created, so a refusal here leaves
  // nothing on disk. A failure during extraction leaves the files written so far in `target`.
  const std::vector<CheckedEntry> entries = checkEntries(archive.get(), modelName, limits);
  fs::create_directories(target);
  // Counts the bytes actually unpacked across all files, apart from the sum of stated sizes in
  // checkEntries.
  std::uint64_t total = 0;
  for (const CheckedEntry& entry : entries) {
    // Folders come into being with the files inside them; an empty folder in the archive is not
    // created.
    if (entry.directory) continue;
    extractFile(archive.get(), entry, target / entry.path, total, limits);
  }
  const fs::path folder = target / modelName;
  // Entries can all be acceptable and still lack the model file, so the result is tested before
  // its path is handed out.
  if (!isReady(folder)) throw DiroSpeechModelError("Speech model archive is incomplete");
  return folder;
}

}  // namespace diro::correction
