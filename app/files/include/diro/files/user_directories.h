#pragma once

// The user's XDG folders from user-dirs.dirs: Downloads above all. Read for the home the
// caller resolved; a missing, over-long, unreadable or malformed file simply gives no entries.

#include <diro/platform/task.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::files {

// XDG name ("DESKTOP", "DOWNLOAD", "TEMPLATES", "PUBLICSHARE", "DOCUMENTS", "MUSIC",
// "PICTURES", "VIDEOS") to absolute path, in the order each name first appeared in the file.
class DiroUserDirectories {
 public:
  std::optional<std::string> find(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  // Sets `name`; a name already present keeps its place and takes the new path.
  void set(const std::string& name, std::string path);

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

inline constexpr std::size_t kDiroUserDirsLimit = 65536;

// Reads $XDG_CONFIG_HOME/user-dirs.dirs when XDG_CONFIG_HOME is absolute, else
// <home>/.config/user-dirs.dirs, on a worker; "$HOME" in values expands to `home`.
platform::Task<DiroUserDirectories> loadDiroUserDirectories(std::string home);
// As above with the configuration directory given (the environment already consulted).
platform::Task<DiroUserDirectories> loadDiroUserDirectoriesFrom(std::string configDirectory,
                                                               std::string home);

// Parses the text of a user-dirs file; no disk access, never fails (bad lines are skipped).
DiroUserDirectories resolveDiroUserDirectories(std::string_view contents, const std::string& home);

// The DOWNLOAD folder, or <home>/Downloads when the file names none. Neither created nor checked.
platform::Task<std::string> loadDiroDownloads(std::string home);
// The DOCUMENTS folder, or <home>/Documents when the file names none. Neither created nor checked.
platform::Task<std::string> loadDiroDocuments(std::string home);

}  // namespace diro::files
