/*
 * Finds, protects, lists and names the voice recordings kept on disk. The folder is worked out
 * from the user's music folder and made private before its path is returned. A new recording file
 * is reserved by an exclusive creation after its folder has been protected, so a tool later writes
 * into a file that already has private permissions. Listing reads the folder afresh on each call
 * and keeps no state.
 */
#include <diro/sound/voice_recordings.h>

#include "voice_recording_files.h"

#include <diro/files/user_directories.h>
#include <diro/platform/errors.h>
#include <diro/platform/process.h>
#include <diro/platform/text_helpers.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace diro::sound {
namespace fs = std::filesystem;

namespace detail {
namespace {

// The path reaches the shell only as $1, expanded inside double quotes, so no character of a
// file name is ever read as shell syntax; noclobber makes the creation exclusive.
constexpr const char* kCreateScript = "set -C; umask 077; : > \"$1\"";

}  // namespace

bool somethingAt(const std::string& path) {
  struct stat info {};
  // Only ENOENT proves the place empty. Another failure, such as a denied lookup, counts as taken,
  // so the caller refuses rather than writes there.
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

void removeQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

void setRecordingMode(const std::string& path, unsigned mode) {
  if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    throw platform::FileSystemError("Recording permissions could not be set.");
  }
}

platform::Task<void> protectRecordingDirectory(std::string directory) {
  struct stat info {};
  if (::lstat(directory.c_str(), &info) != 0) {
    if (errno != ENOENT) throw platform::FileSystemError("Recordings directory is unsafe.");
    std::error_code failure;
    fs::create_directories(directory, failure);
    // The second lstat fills info for the folder just made; the type check below reads it in both
    // cases.
    if (failure || ::lstat(directory.c_str(), &info) != 0) {
      throw platform::FileSystemError("Recordings directory could not be created.");
    }
  }
  // lstat does not follow links, so a link to a folder is refused here, before its mode is
  // changed.
  if (!S_ISDIR(info.st_mode)) throw platform::FileSystemError("Recordings directory is unsafe.");
  setRecordingMode(directory, 0700);
  co_return;
}

platform::Task<void> reservePrivateRecording(std::string path) {
  platform::Task<void> protection = protectRecordingDirectory(fs::path(path).parent_path().string());
  co_await std::move(protection);
  // This check gives the clearer message for a taken path. The exclusive creation below still
  // decides if something appears between the two steps.
  if (somethingAt(path)) throw platform::FileSystemError("Voice recording path is already in use.");
  platform::ProcessOptions options;
  options.inheritEnvironment = false;
  options.timeout = platform::Milliseconds(10000);
  // After the script, bash takes the next argument as $0 and the one after it as $1, so the path
  // must stay fourth in this list.
  std::vector<std::string> arguments{"-c", kCreateScript, "diro-voice-create", path};
  platform::Task<platform::ProcessResult> creation = platform::runProcess("/bin/bash", std::move(arguments), options);
  platform::ProcessResult created = co_await std::move(creation);
  if (!created.ok()) throw platform::FileSystemError("Voice recording could not be protected.");
  // The umask can only take permissions away; this sets the mode to exactly 600.
  setRecordingMode(path, 0600);
}

}  // namespace detail

platform::Task<std::string> diroVoiceRecordingsDirectory() {
  const char* home = std::getenv("HOME");
  // An empty HOME is refused as well, since its first character is the terminating NUL and not a
  // slash.
  if (home == nullptr || home[0] != '/') throw platform::FileSystemError("Home directory is unavailable.");
  const std::string homePath = home;
  files::DiroUserDirectories folders = co_await files::loadDiroUserDirectories(homePath);
  const std::string music = folders.find("MUSIC").value_or(homePath + "/Music");
  std::string directory = music + "/Voice Recordings";
  platform::Task<void> protection = detail::protectRecordingDirectory(directory);
  co_await std::move(protection);
  co_return directory;
}

platform::Task<std::vector<DiroVoiceRecording>> loadDiroVoiceRecordings(std::string directory) {
  std::vector<DiroVoiceRecording> recordings;
  std::error_code failure;
  // A folder that does not exist yet means no recordings, not an error; a folder that is there but
  // cannot be opened throws below.
  if (!fs::exists(fs::symlink_status(directory, failure))) co_return recordings;
  fs::directory_iterator entries(directory, failure);
  if (failure) throw platform::FileSystemError("Recordings could not be listed: " + failure.message());
  for (const fs::directory_entry& entry : entries) {
    const std::string path = entry.path().string();
    if (!platform::diroLowerCased(path).ends_with(".wav")) continue;
    struct stat info {};
    // An entry that vanished or cannot be read is left out; the rest are still listed.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    recordings.push_back(DiroVoiceRecording{
        .path = path,
        .name = entry.path().filename().string(),
        .modified = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec))),
        .sizeBytes = static_cast<std::uint64_t>(info.st_size)});
  }
  // Newest first; recordings with equal times keep the order in which the folder listed them.
  std::stable_sort(recordings.begin(), recordings.end(),
                   [](const DiroVoiceRecording& a, const DiroVoiceRecording& b) { return a.modified > b.modified; });
  co_return recordings;
}

// Builds a name from local time down to the microsecond, with hyphens in place of colons: 7:08:09
// and 42 microseconds on 5 March 2024 gives "2024-03-05 07-08-09-000042" before the suffix.
std::string diroVoiceRecordingFileName(std::chrono::system_clock::time_point at) {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch());
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  auto micros = sinceEpoch - seconds;
  // The cast to seconds rounds toward zero, so times before the epoch leave a negative rest. For
  // -250000 microseconds it gives 0 s and -250000, which becomes -1 s and 750000.
  if (micros.count() < 0) {
    micros += std::chrono::seconds(1);
    seconds -= std::chrono::seconds(1);
  }
  const std::time_t whole = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  ::localtime_r(&whole, &local);
  char name[96];
  std::snprintf(name, sizeof name, "Tarvix Voice %d-%02d-%02d %02d-%02d-%02d-%06lld.wav", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<long long>(micros.count()));
  return name;
}

}  // namespace diro::sound
