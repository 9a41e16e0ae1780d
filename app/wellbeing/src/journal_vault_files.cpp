/*
 * Does the file and crypto work of the journal: permissions, the device key, encryption and the
 * MAC. Encryption runs the openssl program from a bash script, with the passphrase and the data
 * sent over standard input. A protected file takes two calls, createProtectedFile to make it empty
 * and private, then writeInto to fill it.
 */
#include "journal_vault_files.h"

#include <diro/platform/errors.h>
#include <diro/platform/process.h>

#include <openssl/crypto.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace diro::wellbeing::detail {
namespace {

// The same for every vault of the system: 15 characters and a zero byte.
constexpr char kMacLabel[16] = "diro-journal-v1";

// A path as the shell reads it: as it is when it holds nothing the shell would interpret.
std::string quoted(const std::string& text) {
  if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-") ==
      std::string::npos) {
    return text;
  }
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The shell takes the first line of its input as the passphrase and hands it to openssl on
// descriptor 3, so it appears in no argument list; what is left of the input is the data. Cipher,
// iteration count and digest must be the same both ways, and changing them would make stored
// vaults unreadable.
std::string cryptScript(const std::filesystem::path& openssl, bool decrypt) {
  return std::string("IFS= read -r journal_passphrase; exec 3<<<\"$journal_passphrase\"; unset journal_passphrase; exec ") +
         quoted(openssl.string()) + " enc -aes-256-cbc -pbkdf2 -iter 200000 -md sha256 -salt " +
         (decrypt ? "-d" : "-e") + " -pass fd:3";
}

}  // namespace

void WipedBytes::wipe() { wipeBytes(bytes_); }

void wipeBytes(platform::Bytes& bytes) {
  // clear alone would leave the old bytes in memory, and a plain memset just before it could be
  // optimized away.
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

void wipeText(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

// A link that points nowhere counts as present, since the link itself is looked at.
bool JournalFiles::present(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

platform::Task<void> JournalFiles::chmod(std::filesystem::path path, std::string mode) const {
  std::vector<std::string> arguments{std::move(mode), path.string()};
  platform::Task<platform::ProcessResult> run = platform::runProcess(tools_.chmod, std::move(arguments));
  platform::ProcessResult result = co_await std::move(run);
  if (!result.ok()) throw platform::FileSystemError("Cannot protect journal permissions.");
}

platform::Task<void> JournalFiles::createProtectedFile(std::filesystem::path path) const {
  platform::ProcessOptions options;
  options.inheritEnvironment = false;
  // noclobber makes the redirection fail if a regular file is already there, and umask 077 gives
  // the new one mode 600. The path is passed as $1, so the shell does not read it as script.
  std::vector<std::string> arguments{"-c", "set -o noclobber; umask 077; : > \"$1\"", "diro-journal-create",
                                     path.string()};
  platform::Task<platform::ProcessResult> run =
      platform::runProcess(tools_.bash, std::move(arguments), std::move(options));
  platform::ProcessResult result = co_await std::move(run);
  if (!result.ok()) throw platform::FileSystemError("Cannot safely create journal file.");
}

// Refuses a link in place of the directory, and sets mode 700 again on a directory that was
// already there.
platform::Task<void> JournalFiles::protectDirectory(bool create) const {
  std::error_code error;
  const auto type = std::filesystem::symlink_status(directory_, error).type();
  if (type == std::filesystem::file_type::not_found && create) {
    std::filesystem::create_directories(directory_, error);
    if (error) throw platform::FileSystemError("Journal directory is missing or unsafe.");
  } else if (type != std::filesystem::file_type::directory) {
    throw platform::FileSystemError("Journal directory is missing or unsafe.");
  }
  platform::Task<void> protect = chmod(directory_, "700");
  co_await std::move(protect);
}

void JournalFiles::requireRegular(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::regular) {
    throw platform::FileSystemError("Journal file is missing or unsafe.");
  }
}

platform::Task<WipedBytes> JournalFiles::readKey() const {
  const std::filesystem::path file = path("device.key");
  requireRegular(file);
  platform::Task<void> protect = chmod(file, "600");
  co_await std::move(protect);
  WipedBytes key;
  // O_NOFOLLOW repeats the link check at the open itself, as the file may have changed since
  // requireRegular.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw platform::FileSystemError("Journal file is missing or unsafe.");
  std::uint8_t chunk[64];
  for (;;) {
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    key.bytes().insert(key.bytes().end(), chunk, chunk + count);
    if (key.bytes().size() > kJournalKeyBytes) break;
  }
  ::close(fd);
  OPENSSL_cleanse(chunk, sizeof chunk);
  if (key.bytes().size() != kJournalKeyBytes) throw FormatError("Invalid journal device key.");
  co_return key;
}

// A vault encrypted with the key in memory could not be opened later if device.key held another
// one, because unlock reads the key from there.
platform::Task<void> JournalFiles::requireMatchingKey(const platform::Bytes& key) const {
  WipedBytes onDisk = co_await readKey();
  if (!journalEqual(onDisk.bytes(), key)) {
    throw platform::FileSystemError("Journal device key changed; refusing to overwrite vault.");
  }
}

void JournalFiles::writeInto(const std::filesystem::path& path, const std::string& bytes) {
  // There is no O_CREAT: the file must exist already, with the mode it was given when created.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw platform::FileSystemError("Cannot safely create journal file.");
  std::size_t written = 0;
  bool failed = false;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      failed = true;
      break;
    }
    written += static_cast<std::size_t>(count);
  }
  // Flushed to disk before the vault is renamed into place, so vault.json does not end up naming
  // data that was not stored.
  if (::fsync(fd) != 0) failed = true;
  if (::close(fd) != 0) failed = true;
  if (failed) throw platform::FileSystemError("The journal vault could not be written.");
}

platform::Task<WipedBytes> JournalFiles::crypt(const platform::Bytes& input, const std::string& pin,
                                               const platform::Bytes& key, bool decrypt) const {
  // The input is one line, made of base64 key, colon and PIN, followed by the raw data. Base64 is
  // needed because a newline byte in the key would end the line early.
  std::string standardInput = platform::base64Encode(key);
  standardInput += ':';
  standardInput += pin;
  standardInput += '\n';
  standardInput.append(input.begin(), input.end());

  platform::ProcessOptions options;
  options.stdinText = std::move(standardInput);
  options.inheritEnvironment = false;
  options.environment = {{"PATH", "/usr/bin:/bin"}};
  options.zeroFillBuffers = true;
  std::vector<std::string> arguments{"-c", cryptScript(tools_.openssl, decrypt)};
  platform::Task<platform::ProcessResult> run =
      platform::runProcess(tools_.bash, std::move(arguments), std::move(options));
  platform::ProcessResult result = co_await std::move(run);
  WipedBytes output(platform::Bytes(result.stdoutText.begin(), result.stdoutText.end()));
  wipeText(result.stdoutText);
  // When decrypting, a wrong PIN usually ends here, as openssl finds bad padding.
  if (!result.ok()) throw FormatError("Journal encryption operation failed.");
  co_return output;
}

platform::Bytes journalMac(const platform::Bytes& payload, const platform::Bytes& key) {
  // sizeof counts the closing zero, so 16 label bytes precede the payload. Stored vaults carry a
  // MAC made with this label, so changing it would make them fail the check.
  platform::Bytes message(kMacLabel, kMacLabel + sizeof kMacLabel);
  message.insert(message.end(), payload.begin(), payload.end());
  return platform::hmacSha256(key, message);
}

bool journalEqual(const platform::Bytes& a, const platform::Bytes& b) {
  // Goes through all common bytes rather than stopping at the first difference, so the time taken
  // does not show where it lies. Lengths 32 and 31 start it at 63, so a prefix is not equal.
  std::size_t difference = a.size() ^ b.size();
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) difference |= static_cast<std::size_t>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace diro::wellbeing::detail
