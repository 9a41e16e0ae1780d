#pragma once

// DazaRaVault: one encrypted document per account for world giving (gift history and the
// stored provider grant), under ~/.local/share/diro/daza-ra/. A device key of 32 random bytes
// (device.key, made on first use, never sent anywhere) seals each account's file with
// AES-256-GCM; the account id is part of the associated data, so a file copied under another
// account's name does not open. Each account file is named by the SHA-256 of the account id.
// Every operation is bound to the signed-in account and re-checks it after each slow step;
// a vault's operations run strictly one after another.
//
// Refusals are StateErrors with these sentences: "Local storage unavailable",
// "Private local storage unavailable", "Unsafe local storage", "Local encryption key
// unavailable", "The signed-in account changed", "Local history is too large",
// "Unsupported local history". A malformed envelope or a failed authentication surfaces as
// the FormatError of the decoding.

#include <diro/platform/crypto.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/process.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::rings {

struct DazaRaVaultDependencies {
  // Finds chmod, which sets the modes of the directory and the files.
  const platform::ToolResolver* tools = &platform::ToolResolver::shared();
};

class DazaRaVault {
 public:
  // The id of the account signed in right now, or nothing.
  using OwnerProbe = std::function<std::optional<std::string>()>;

  using Dependencies = DazaRaVaultDependencies;

  static constexpr std::size_t kMaxDocumentBytes = 3u * 1024u * 1024u;
  static constexpr std::size_t kMaxEnvelopeBytes = 4u * 1024u * 1024u;

  // The vault of the user whose HOME is set; "Local storage unavailable" without one.
  // Touches no file.
  static std::unique_ptr<DazaRaVault> device(OwnerProbe owner, Dependencies dependencies = {});

  DazaRaVault(std::filesystem::path directory, OwnerProbe owner, Dependencies dependencies = {});
  ~DazaRaVault();
  DazaRaVault(const DazaRaVault&) = delete;
  DazaRaVault& operator=(const DazaRaVault&) = delete;

  // The account's document, or nothing when it has never been written.
  platform::Task<std::optional<platform::OrderedJson>> read(std::string uid);
  // Replaces the account's file with an envelope of `document` (a JSON object).
  platform::Task<void> write(std::string uid, platform::OrderedJson document);

  const std::filesystem::path& directory() const { return directory_; }
  // The account's file: the lower-case hex SHA-256 of the id, then ".json".
  std::filesystem::path fileFor(const std::string& uid) const;

 private:
  platform::Task<std::optional<platform::OrderedJson>> readNow(std::string uid);
  platform::Task<void> writeNow(std::string uid, platform::OrderedJson document);
  platform::Task<void> open();
  platform::Task<void> makeKey(const std::filesystem::path& keyPath);
  platform::Task<void> setMode(const std::filesystem::path& path, const char* mode);
  void owned(const std::string& uid) const;

  std::filesystem::path directory_;
  OwnerProbe owner_;
  Dependencies dependencies_;
  std::optional<platform::Bytes> key_;
  platform::SerialQueue queue_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings
