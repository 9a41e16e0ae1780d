/*
 * Keeps one session on disk as a file encrypted by the openssl tool, under a random key stored
 * beside it in an owner-only directory. The public methods pass their work through queue_, and the
 * private ones ending in Now do it. Saving prepares the directory and key, encrypts into a
 * temporary file, and renames that over the session file. Loading decrypts into memory and clears
 * a file that cannot be decrypted, parsed or decoded, so the user signs in afresh.
 */
#include <diro/accounts/encrypted_file_firebase_session_store.h>

#include <diro/accounts/secret_tool_firebase_session_store.h>

#include "text.h"

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/private_files.h>
#include <diro/platform/process.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace diro::accounts {
namespace {

// Applies to each chmod or openssl run separately, not to a whole load or save.
constexpr platform::Milliseconds kToolTimeout{15000};
// A multiple of 3, so the base64 text is 64 characters (48 / 3 * 4) with no padding.
constexpr std::size_t kKeyBytes = 48;

void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

bool fileExists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// Uses lstat, so a symbolic link fails the type test instead of being judged by its target. The
// mode must match exactly, including the setuid, setgid and sticky bits: a directory with mode
// 02700 does not pass for 0700.
bool hasMode(const std::filesystem::path& path, bool directory, mode_t mode) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (directory ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) return false;
  return (info.st_mode & 07777) == mode;
}

// An empty owner-only file, so that what openssl writes into it is private from its first
// byte (openssl keeps the mode of a file that exists).
void createPrivateEmptyFile(const std::filesystem::path& path) {
  // O_EXCL makes this fail if the name is taken, which is why saveNow() removes a leftover
  // temporary file first.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw StateError("DIRO could not encrypt the saved session.");
  // The umask can take bits away from the mode given to open, so the mode is set again on the
  // descriptor.
  const bool private_ = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!private_) {
    removeQuietly(path);
    throw StateError("DIRO could not encrypt the saved session.");
  }
}

// Puts a complete key file in place, never replacing one that appeared meanwhile.
void createKeyFile(const std::filesystem::path& keyPath) {
  std::filesystem::path fresh = keyPath;
  fresh += ".new";
  platform::Bytes secret = platform::randomBytes(kKeyBytes);
  platform::writePrivateFile(fresh, platform::base64Encode(secret));
  // A hard link fails with EEXIST when the key is already there, whereas a rename would replace
  // it. That case counts as success: the existing key stays in use and the fresh one is discarded.
  const bool linked = ::link(fresh.c_str(), keyPath.c_str()) == 0 || errno == EEXIST;
  removeQuietly(fresh);
  if (!linked) throw StateError("DIRO could not create the saved session key.");
}

platform::ProcessOptions toolOptions() {
  platform::ProcessOptions options;
  options.timeout = kToolTimeout;
  return options;
}

}  // namespace

EncryptedFileFirebaseSessionStore::EncryptedFileFirebaseSessionStore(std::filesystem::path directory,
                                                                     std::filesystem::path openssl,
                                                                     std::filesystem::path chmod)
    : directory_(std::move(directory)), openssl_(std::move(openssl)), chmod_(std::move(chmod)) {}

platform::Task<std::optional<FirebaseSession>> EncryptedFileFirebaseSessionStore::load() {
  return queue_.run([this] { return loadNow(); });
}

platform::Task<void> EncryptedFileFirebaseSessionStore::save(FirebaseSession session) {
  return queue_.run([this, session = std::move(session)] { return saveNow(session); });
}

platform::Task<void> EncryptedFileFirebaseSessionStore::clear() {
  return queue_.run([this] { return clearNow(); });
}

// Runs the chmod tool and then reads the mode back, so a tool that reports success without effect
// is still caught. The expected mode follows from the directory flag, not from the mode text, so
// the two must agree: "700" with true, "600" with false.
platform::Task<void> EncryptedFileFirebaseSessionStore::setMode(std::string mode,
                                                                std::filesystem::path path,
                                                                bool directory) {
  // Arguments as a named local: g++ 12 mishandles a braced list inside co_await.
  std::vector<std::string> arguments = {mode, path.string()};
  platform::ProcessResult result = co_await platform::runProcess(chmod_, arguments, toolOptions());
  const mode_t wanted = directory ? 0700 : 0600;
  if (!result.ok() || !hasMode(path, directory, wanted)) {
    throw StateError(directory ? "DIRO could not protect the saved session folder."
                               : "DIRO could not protect the saved session.");
  }
}

platform::Task<void> EncryptedFileFirebaseSessionStore::prepare() {
  try {
    platform::ensurePrivateDirectory(directory_);
  } catch (const platform::PrivateFileError&) {
    throw StateError("DIRO could not protect the saved session folder.");
  }
  co_await setMode("700", directory_, true);
  const std::filesystem::path key = directory_ / kKeyFile;
  // An existing key is kept, because a session file encrypted under it could not be read with a
  // new one.
  if (!fileExists(key)) {
    createKeyFile(key);
    co_await setMode("600", key, false);
  }
}

platform::Task<void> EncryptedFileFirebaseSessionStore::saveNow(FirebaseSession session) {
  co_await prepare();
  const std::filesystem::path temporary = directory_ / kTemporaryFile;
  removeQuietly(temporary);
  createPrivateEmptyFile(temporary);

  platform::ProcessOptions options = toolOptions();
  // The record goes to openssl through standard input, so its plain text appears neither in the
  // argument list nor in a file.
  options.stdinText = SecretToolFirebaseSessionStore::encode(session);
  const std::string keyPath = (directory_ / kKeyFile).string();
  // The cipher and key derivation options must stay the same as in loadNow(), or saved sessions
  // can no longer be decrypted. The file: form passes the key's path, not the key itself, on the
  // command line.
  std::vector<std::string> arguments = {"enc",   "-aes-256-cbc",    "-pbkdf2",
                                       "-salt", "-pass",           "file:" + keyPath,
                                       "-out",  temporary.string()};
  platform::ProcessResult encrypted =
      co_await platform::runProcess(openssl_, std::move(arguments), std::move(options));
  if (!encrypted.ok()) {
    removeQuietly(temporary);
    throw StateError(detail::trimmed(encrypted.stderrText).empty()
                         ? "DIRO could not encrypt the saved session."
                         : "DIRO could not encrypt the saved session securely.");
  }
  bool protectedFile = true;
  try {
    // Checked again after openssl has written, and before the file takes the session's name.
    co_await setMode("600", temporary, false);
  } catch (const StateError&) {
    protectedFile = false;
  }
  if (!protectedFile) {
    removeQuietly(temporary);
    throw StateError("DIRO could not protect the saved session.");
  }
  std::error_code moved;
  // Both names are in one directory, so the rename replaces the old session in a single step.
  // Until then a failed save leaves the previous session file untouched.
  std::filesystem::rename(temporary, directory_ / kSessionFile, moved);
  if (moved) {
    removeQuietly(temporary);
    throw StateError("DIRO could not save the session.");
  }
}

platform::Task<std::optional<FirebaseSession>> EncryptedFileFirebaseSessionStore::loadNow() {
  const std::filesystem::path sessionFile = directory_ / kSessionFile;
  const std::filesystem::path key = directory_ / kKeyFile;
  // A session without its key cannot be decrypted, so it is reported as no session. Creating a key
  // is left to prepare(), on the next save.
  if (!exists(sessionFile) || !fileExists(key)) co_return std::nullopt;

  // The decrypted record is only ever held in memory.
  std::vector<std::string> arguments = {"enc",   "-d",    "-aes-256-cbc", "-pbkdf2",
                                       "-salt", "-pass", "file:" + key.string(),
                                       "-in",   sessionFile.string()};
  platform::ProcessResult decrypted =
      co_await platform::runProcess(openssl_, std::move(arguments), toolOptions());
  if (decrypted.outcome != platform::ProcessOutcome::exited) {
    // Not a verdict on the file: the tool did not run to its end.
    throw StateError("DIRO could not read the saved session.");
  }
  // The tool ran to its end and refused the file, for example because the key does not fit.
  // Keeping the file would make each later load fail in the same way. clearNow() is called
  // directly because this already runs as a job of queue_.
  if (decrypted.exitCode != 0) {
    co_await clearNow();
    co_return std::nullopt;
  }
  std::optional<platform::Json> record = detail::parseJsonOrNothing(decrypted.stdoutText);
  if (!record) {
    co_await clearNow();
    co_return std::nullopt;
  }
  if (!record->is_object()) co_return std::nullopt;
  std::optional<FirebaseSession> session;
  try {
    session = SecretToolFirebaseSessionStore::decode(*record);
  } catch (const FormatError&) {
    // The handler only marks the failure; the clearing waits until after it, since co_await is not
    // allowed in a catch block.
    session.reset();
  }
  if (!session) co_await clearNow();
  co_return session;
}

// The key file stays, so the next save encrypts under the same key. Missing files are no error,
// which makes repeated clearing harmless.
platform::Task<void> EncryptedFileFirebaseSessionStore::clearNow() {
  removeQuietly(directory_ / kSessionFile);
  removeQuietly(directory_ / kTemporaryFile);
  co_return;
}

}  // namespace diro::accounts
