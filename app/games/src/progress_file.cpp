/*
 * Reads the score file into validated records and raises one record at a time by replacing the
 * whole file. A raise reads the file first, stops when the stored value is already as high, and
 * otherwise writes a pending file that is renamed over the old one. Failures leave as exceptions.
 */
#include "progress_file.h"

#include <diro/games/game_progress_store.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace diro::games::detail {
namespace {

namespace fs = std::filesystem;
using platform::FileSystemError;
using platform::OrderedJson;

[[noreturn]] void failWith(const std::string& what, int error) {
  throw FileSystemError(what + " (" + std::strerror(error) + ").");
}

// A record is kept only as a whole, non-negative JSON number (3, not 3.0 or "3").
bool isKeptValue(const OrderedJson& value) {
  // Compared as unsigned first, because a value above INT64_MAX doesn't fit the signed type the
  // records use.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX);
  return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

void writeFlushed(const fs::path& path, const std::string& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) failWith("The game records could not be written", errno);
  std::size_t written = 0;
  while (written < content.size()) {
    // A write may take only part of the buffer, so the loop goes on from the bytes already
    // accepted.
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so it is reported as EIO and can't loop forever.
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      failWith("The game records could not be written", error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    failWith("The game records could not be flushed", error);
  }
  if (::close(fd) != 0) failWith("The game records could not be written", errno);
}

}  // namespace

OrderedJson readProgressRecords(const fs::path& file) {
  std::error_code missing;
  if (!fs::exists(file, missing)) {
    // Only a missing file means no records. Another error must throw, or a raise could replace
    // records it failed to see.
    if (missing && missing != std::errc::no_such_file_or_directory) {
      failWith("The game records could not be read", missing.value());
    }
    return OrderedJson::object();
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) failWith("The game records could not be read", errno);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) failWith("The game records could not be read", errno);

  const OrderedJson parsed = platform::parseOrderedJson(text.str(), "The game records");
  if (!parsed.is_object() || !parsed.contains("version") || parsed["version"] != 1 ||
      !parsed.contains("records") || !parsed["records"].is_object()) {
    throw FormatError(kInvalidGameRecords);
  }
  OrderedJson kept = OrderedJson::object();
  for (const auto& [key, value] : parsed["records"].items()) {
    // Unknown keys and invalid values are dropped silently, and they disappear from the file at
    // the next raise.
    if (isGameRecordKey(key) && isKeptValue(value)) kept[key] = value.get<std::int64_t>();
  }
  return kept;
}

void raiseProgressRecord(const fs::path& file, const std::string& key, std::int64_t value) {
  OrderedJson records = readProgressRecords(file);
  // The -1 is below any kept value, so an absent key is stored even when the new value is 0.
  const std::int64_t present = records.contains(key) ? records[key].get<std::int64_t>() : -1;
  if (present >= value) return;
  records[key] = value;
  OrderedJson content = OrderedJson::object();
  content["version"] = 1;
  content["records"] = std::move(records);

  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) failWith("The game records folder could not be made", error.value());
  // Kept in the same folder, since rename can't cross file systems.
  const fs::path pending = file.string() + ".pending";
  try {
    writeFlushed(pending, content.dump());
    if (::rename(pending.c_str(), file.c_str()) != 0) failWith("The game records could not be replaced", errno);
  } catch (...) {
    ::unlink(pending.c_str());
    throw;
  }
}

}  // namespace diro::games::detail
