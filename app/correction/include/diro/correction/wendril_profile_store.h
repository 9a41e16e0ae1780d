#pragma once

// DiroWendrilProfileStore: loads and saves one writing profile as compact JSON with a readable
// "Wendril.md" beside it. Both files are owner-only (mode 600 from their first byte) and
// replaced atomically through "<file>.pending"; directories it creates are owner-only too,
// existing ones keep their mode. Saves of one file run in call order across every store of the
// process, and a load waits for the save under way. Loading never fails (anything wrong reads
// as the empty profile) and saving never reports a failure.

#include <diro/correction/wendril_profile.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::correction {

class DiroWendrilProfileStore {
 public:
  static constexpr std::size_t kMaxFileBytes = 524288;
  static constexpr std::size_t kMaxTextUnits = 131072;
  static constexpr const char* kDefaultFileName = "wendril-profile-v1.json";
  static constexpr const char* kSummaryFileName = "Wendril.md";

  struct Dependencies {
    // Gives the freshly created temporary file mode 600: 0, or -1 with errno. fchmod unless a
    // test stands in.
    std::function<int(int fd)> makePrivate;
  };

  // HOME + "/.local/share/diro/wendril-profile-v1.json"; none when HOME is unset, empty or
  // relative (the profile then lives in memory only, never in a shared directory).
  static std::optional<std::filesystem::path> defaultFile();
  // The profile file of an owner: beside the default file, under
  // "wendril/profiles/<SHA-256 of the owner id>/profile-v1.json".
  static std::filesystem::path ownerFile(const std::filesystem::path& defaultFile, const std::string& ownerId);

  // `file` none keeps the profile in memory: loads give the empty profile, saves do nothing.
  explicit DiroWendrilProfileStore(std::optional<std::filesystem::path> file, Dependencies dependencies = {});

  const std::optional<std::filesystem::path>& file() const { return file_; }

  // Reads the profile (after the save of this file under way at the call, if any).
  platform::Task<DiroWendrilProfile> load();
  // Fixes the content now and queues the write behind the earlier ones of the same file; the
  // task completes once both files are written or the write was given up. A store whose load
  // found the file present but unreadable leaves it alone, so what it holds is not lost.
  platform::Task<void> save(const DiroWendrilProfile& profile);

  // The last load found the file present but could not read it.
  bool keepsUnreadableFile() const { return state_->keepsUnreadableFile; }

 private:
  struct State {
    bool keepsUnreadableFile = false;
  };
  std::optional<std::filesystem::path> file_;
  Dependencies dependencies_;
  std::shared_ptr<State> state_;
};

}  // namespace diro::correction
