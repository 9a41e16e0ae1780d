#include <diro/devices/bounded_text_file.h>

#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace diro::devices {
namespace {

// The bytes of a regular file, or nothing when it holds more than `limit` bytes or cannot be
// read as a file. Blocking.
std::optional<std::string> readBoundedBytes(const std::filesystem::path& path, std::size_t limit) {
  // Non-blocking open: a FIFO put where a file belongs must not hang the worker.
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;

  std::string bytes;
  char chunk[16384];
  while (true) {
    // One byte past the limit is enough to know that the file is too large. Counted from the
    // room left (never more than the limit), so a limit at the top of the range cannot wrap.
    const std::size_t room = limit - bytes.size();
    const std::size_t wanted = room >= sizeof chunk ? sizeof chunk : room + 1;
    const ssize_t got = ::read(file.get(), chunk, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return bytes;
    if (bytes.size() + static_cast<std::size_t>(got) > limit) return std::nullopt;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

// Strict UTF-8. GLib refuses NUL inside a length-bounded check, so the text is checked in the
// stretches between NUL characters, which are valid UTF-8 themselves.
bool validUtf8(const std::string& bytes) {
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    if (!g_utf8_validate(bytes.data() + start, static_cast<gssize>(end - start), nullptr)) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

// White space as Unicode counts it, and the byte-order mark.
bool isTrimmedCharacter(gunichar character) {
  return g_unichar_isspace(character) || character == 0x0B || character == 0x85 ||
         character == 0xFEFF;
}

std::string trimmed(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end && isTrimmedCharacter(g_utf8_get_char(begin))) {
    begin = g_utf8_next_char(begin);
  }
  while (end > begin) {
    const char* last = g_utf8_find_prev_char(begin, end);
    if (!last || !isTrimmedCharacter(g_utf8_get_char(last))) break;
    end = last;
  }
  return std::string(begin, end);
}

}  // namespace

std::optional<std::string> boundedTextFromBytes(std::string bytes, bool trim) {
  if (!validUtf8(bytes)) return std::nullopt;
  if (trim) return trimmed(bytes);
  return bytes;
}

platform::Task<std::optional<std::string>> readBoundedTextFile(std::filesystem::path path,
                                                               std::size_t limit, bool trim) {
  auto work = platform::runOnWorker([path = std::move(path), limit, trim] {
    std::optional<std::string> bytes = readBoundedBytes(path, limit);
    if (!bytes) return std::optional<std::string>();
    return boundedTextFromBytes(std::move(*bytes), trim);
  });
  std::optional<std::string> text = co_await std::move(work);
  co_return text;
}

}  // namespace diro::devices
