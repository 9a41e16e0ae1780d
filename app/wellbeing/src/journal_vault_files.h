#pragma once

// The journal directory's files and the one tool run that enciphers and deciphers the vault.
// Nothing follows links: a link where a journal file should be is refused.

#include <diro/platform/crypto.h>
#include <diro/platform/task.h>
#include <diro/wellbeing/journal_store.h>

#include <filesystem>
#include <string>

namespace diro::wellbeing::detail {

inline constexpr std::size_t kJournalKeyBytes = 32;

// Bytes zero-filled when they go: key copies, plaintext, the tool's output.
class WipedBytes {
 public:
  WipedBytes() = default;
  explicit WipedBytes(platform::Bytes bytes) : bytes_(std::move(bytes)) {}
  WipedBytes(WipedBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
  WipedBytes& operator=(WipedBytes&& other) noexcept {
    if (this != &other) {
      wipe();
      bytes_ = std::move(other.bytes_);
      other.bytes_.clear();
    }
    return *this;
  }
  WipedBytes(const WipedBytes&) = delete;
  ~WipedBytes() { wipe(); }
  void wipe();
  platform::Bytes& bytes() { return bytes_; }
  const platform::Bytes& bytes() const { return bytes_; }

 private:
  platform::Bytes bytes_;
};

void wipeText(std::string& text);
void wipeBytes(platform::Bytes& bytes);

// Zero-fills a text when it goes out of scope, on every path.
class TextWiper {
 public:
  explicit TextWiper(std::string& text) : text_(text) {}
  TextWiper(const TextWiper&) = delete;
  TextWiper& operator=(const TextWiper&) = delete;
  ~TextWiper() { wipeText(text_); }

 private:
  std::string& text_;
};

class JournalFiles {
 public:
  JournalFiles(std::filesystem::path directory, DiroJournalTools tools)
      : directory_(std::move(directory)), tools_(std::move(tools)) {}

  std::filesystem::path path(const std::string& name) const { return directory_ / name; }
  // Whether anything is at `path`, links not followed.
  static bool present(const std::filesystem::path& path);

  // /bin/chmod mode path; FileSystemError "Cannot protect journal permissions.".
  platform::Task<void> chmod(std::filesystem::path path, std::string mode) const;
  // An empty file of mode 600 that must not exist yet; FileSystemError "Cannot safely create
  // journal file.".
  platform::Task<void> createProtectedFile(std::filesystem::path path) const;
  // The directory made private (700), created with its parents when `create`; FileSystemError
  // "Journal directory is missing or unsafe." when it is anything but a directory.
  platform::Task<void> protectDirectory(bool create) const;
  // FileSystemError "Journal file is missing or unsafe." unless a regular file is there.
  static void requireRegular(const std::filesystem::path& path);
  // The 32 bytes of device.key (made 600 first); FormatError "Invalid journal device key.".
  platform::Task<WipedBytes> readKey() const;
  // FileSystemError "Journal device key changed; refusing to overwrite vault." when device.key
  // no longer holds `key`.
  platform::Task<void> requireMatchingKey(const platform::Bytes& key) const;
  // Writes `bytes` into the existing file and flushes it; FileSystemError on failure.
  static void writeInto(const std::filesystem::path& path, const std::string& bytes);

  // Runs the tool once: the pass phrase "<key in Base64>:<pin>" on the first line of its
  // standard input, then `input`. FormatError "Journal encryption operation failed." unless it
  // exits with 0.
  platform::Task<WipedBytes> crypt(const platform::Bytes& input, const std::string& pin,
                                   const platform::Bytes& key, bool decrypt) const;

 private:
  std::filesystem::path directory_;
  DiroJournalTools tools_;
};

// HMAC-SHA-256 under `key` of the fixed label followed by the payload.
platform::Bytes journalMac(const platform::Bytes& payload, const platform::Bytes& key);
// Constant time: the lengths and every byte below both lengths.
bool journalEqual(const platform::Bytes& a, const platform::Bytes& b);

}  // namespace diro::wellbeing::detail
