/*
 * Finds the user's XDG folders by reading user-dirs.dirs from the configuration directory. The
 * file is read on a worker, split into lines, and each well-formed entry is unquoted and stored
 * under its XDG name. A file that can't be used gives an empty set and a bad line is skipped, so
 * neither is reported as an error. The download and document loaders then fall back to a fixed
 * folder under home.
 */
#include <diro/files/user_directories.h>

#include <diro/files/file_system.h>
#include <diro/platform/worker.h>

#include <glib.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace diro::files {
namespace {

constexpr std::array<std::string_view, 8> kNames = {
    "DESKTOP", "DOWNLOAD", "TEMPLATES", "PUBLICSHARE", "DOCUMENTS", "MUSIC", "PICTURES", "VIDEOS"};

bool isControl(unsigned char c) { return c < 32 || c == 127; }

// "/" becomes an empty string here, so the result suits comparison and not use as a path.
std::string withoutTrailingSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

// The text between the quotes of one entry as an absolute path, or nothing.
std::optional<std::string> resolveQuotedDirectory(std::string_view value, const std::string& home) {
  std::string result;
  // The slash in the second test matters: "$HOMEWORK/x" fails both tests and is refused below
  // because it is not absolute.
  if (value == "$HOME" || value.substr(0, 6) == "$HOME/") {
    result = home;
    // Drops "$HOME" only. For "$HOME/Music" the loop then appends "/Music" to the home path
    // already in the result.
    value.remove_prefix(5);
  } else if (value.empty() || value.front() != '/') {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    if (isControl(c)) return std::nullopt;
    if (c == '\\') {
      if (i + 1 >= value.size()) return std::nullopt;
      unsigned char next = static_cast<unsigned char>(value[++i]);
      if (isControl(next)) return std::nullopt;
      if (next == '"' || next == '\\' || next == '$' || next == '`') {
        result.push_back(static_cast<char>(next));
      } else {
        // As in shell double quotes, a backslash before an ordinary character stays: \$ gives $,
        // but \n remains two characters.
        result.push_back('\\');
        result.push_back(static_cast<char>(next));
      }
      continue;
    }
    // An unescaped $ or backtick would ask a shell for expansion. None is done here, so the whole
    // entry is refused.
    if (c == '$' || c == '`') return std::nullopt;
    result.push_back(static_cast<char>(c));
  }
  if (result.empty()) return std::nullopt;
  // Returns home exactly as it was passed in: with home "/home/a", the value "$HOME/" builds
  // "/home/a/" and yields "/home/a".
  if (withoutTrailingSlashes(result) == withoutTrailingSlashes(home)) return home;
  return result;
}

struct EntryLine {
  std::string name;
  // A view into the line that was matched, so the file's contents must outlive it. It is still
  // escaped.
  std::string_view value;
};

// Matches one line against ^[ \t]*XDG_([A-Z]+)_DIR="((?:[^"\\]|\\.)*)"[ \t]*(?:#.*)?$ by hand:
// a backtracking regular expression engine can exhaust the stack on a long line.
std::optional<EntryLine> matchEntry(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line.substr(at, 4) != "XDG_") return std::nullopt;
  at += 4;
  std::size_t nameStart = at;
  while (at < line.size() && line[at] >= 'A' && line[at] <= 'Z') ++at;
  // at may equal the line's length here; substr then gives an empty view, which fails the
  // comparison instead of throwing.
  if (at == nameStart || line.substr(at, 6) != "_DIR=\"") return std::nullopt;
  EntryLine entry{std::string(line.substr(nameStart, at - nameStart)), {}};
  at += 6;
  std::size_t valueStart = at;
  while (true) {
    // Tested with >= because skipping an escape moves two places, and a backslash at the very end
    // carries at one past the length.
    if (at >= line.size()) return std::nullopt;
    if (line[at] == '"') break;
    at += line[at] == '\\' ? 2 : 1;
  }
  entry.value = line.substr(valueStart, at - valueStart);
  ++at;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at < line.size() && line[at] != '#') return std::nullopt;
  return entry;
}

// Accepts \n, \r and \r\n as line ends, so "a\r\nb" gives two lines, not three. Text ending in a
// line break yields a last empty line, which matchEntry refuses.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

DiroUserDirectories readUserDirectories(const std::string& file, const std::string& home) {
  struct stat info {};
  // Checked before opening, since a read from something like a FIFO could block the worker. stat
  // follows symbolic links, so a link to a regular file passes.
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  std::optional<std::string> bytes;
  try {
    bytes = readDiroBoundedFile(file, kDiroUserDirsLimit);
  } catch (const std::filesystem::filesystem_error&) {
    return {};
  }
  if (!bytes) return {};
  // Strict UTF-8: a file that is not text names no folders.
  if (!g_utf8_validate_len(bytes->data(), bytes->size(), nullptr)) return {};
  return resolveDiroUserDirectories(*bytes, home);
}

}  // namespace

std::optional<std::string> DiroUserDirectories::find(std::string_view name) const {
  for (const auto& [key, path] : entries_) {
    if (key == name) return path;
  }
  return std::nullopt;
}

// A repeated name overwrites the earlier path, so the last valid line in the file wins.
void DiroUserDirectories::set(const std::string& name, std::string path) {
  for (auto& [key, value] : entries_) {
    if (key == name) {
      value = std::move(path);
      return;
    }
  }
  entries_.emplace_back(name, std::move(path));
}

DiroUserDirectories resolveDiroUserDirectories(std::string_view contents, const std::string& home) {
  DiroUserDirectories directories;
  if (contents.size() > kDiroUserDirsLimit) return directories;
  for (std::string_view line : splitLines(contents)) {
    std::optional<EntryLine> entry = matchEntry(line);
    if (!entry) continue;
    const std::string& name = entry->name;
    if (std::find(kNames.begin(), kNames.end(), name) == kNames.end()) continue;
    std::optional<std::string> path = resolveQuotedDirectory(entry->value, home);
    // Skipping leaves a path set by an earlier line for the same name in place.
    if (!path) continue;
    directories.set(name, std::move(*path));
  }
  return directories;
}

platform::Task<DiroUserDirectories> loadDiroUserDirectoriesFrom(std::string configDirectory,
                                                               std::string home) {
  std::string file = configDirectory + "/user-dirs.dirs";
  auto read = platform::runOnWorker(
      [file = std::move(file), home = std::move(home)] { return readUserDirectories(file, home); });
  co_return co_await std::move(read);
}

platform::Task<DiroUserDirectories> loadDiroUserDirectories(std::string home) {
  const char* configured = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is ignored, as if it were unset.
  std::string configDirectory = configured != nullptr && configured[0] == '/'
                                    ? std::string(configured)
                                    : home + "/.config";
  // home may be moved only now, because the fallback directory above was built from it.
  auto load = loadDiroUserDirectoriesFrom(std::move(configDirectory), std::move(home));
  co_return co_await std::move(load);
}

namespace {

// The folder of XDG name `name`, or <home>/<fallback> when the file names none.
platform::Task<std::string> loadUserDirectory(std::string home, std::string name, std::string fallback) {
  // Passes a copy of home, which is needed again below if the name is not found.
  DiroUserDirectories directories = co_await loadDiroUserDirectories(home);
  if (std::optional<std::string> found = directories.find(name)) co_return *found;
  co_return home + "/" + fallback;
}

}  // namespace

platform::Task<std::string> loadDiroDownloads(std::string home) {
  return loadUserDirectory(std::move(home), "DOWNLOAD", "Downloads");
}

platform::Task<std::string> loadDiroDocuments(std::string home) {
  return loadUserDirectory(std::move(home), "DOCUMENTS", "Documents");
}

}  // namespace diro::files
