#pragma once

// DiroJournalStore: the user's private journal behind a four-digit PIN. The entries live in one
// enciphered and authenticated vault, $HOME/.local/share/diro/journal/vault.json, and are held
// decrypted in memory only while the journal is unlocked. The OpenSSL tool enciphers them
// (AES-256-CBC, PBKDF2-SHA-256 with 200000 rounds over "<device key in Base64>:<PIN>"); the pass
// phrase reaches it only through standard input, never its arguments or environment. The tag
// is HMAC-SHA-256 under the 32-byte device.key, checked before the tool runs.
//
// Setup, unlock and saves run one after another. lock() may come at any moment (the auto-lock
// timer, the page, the root, an unlock): it raises the generation, and an operation started
// under an older one fails with "Journal session was locked." at its next check, committing
// nothing (the vault is replaced only after the key on disk and the generation were found
// unchanged). Every buffer that held key bytes or plaintext is zero-filled once done with.
//
// The tag depends on device.key only: whoever can read the journal directory can try every
// PIN offline. The PIN guards against a reader of vault.json alone.
//
//   auto& journal = DiroJournalStore::shared();
//   co_await journal.unlock("1234");
//   co_await journal.saveNote(std::nullopt, "Dear diary");

#include <diro/platform/crypto.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/wellbeing/journal_entry.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::wellbeing {

// The tools the journal starts, by absolute path.
struct DiroJournalTools {
  std::filesystem::path bash = "/bin/bash";
  std::filesystem::path openssl = "/usr/bin/openssl";
  std::filesystem::path chmod = "/bin/chmod";
};

using DiroJournalEntries = std::shared_ptr<const std::vector<DiroJournalEntry>>;

class DiroJournalStore {
 public:
  // The process-wide store on defaultDirectory(), made at first use; StateError "An absolute
  // HOME directory is required for the journal." when HOME is missing, empty or relative.
  static DiroJournalStore& shared();
  // shared(), or null (the reason logged) when it cannot be made.
  static DiroJournalStore* maybeShared();
  // $HOME/.local/share/diro/journal; the StateError above.
  static std::filesystem::path defaultDirectory();

  explicit DiroJournalStore(std::filesystem::path directory, platform::Clock& clock = platform::systemClock(),
                            DiroJournalTools tools = {});
  ~DiroJournalStore();
  DiroJournalStore(const DiroJournalStore&) = delete;
  DiroJournalStore& operator=(const DiroJournalStore&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  // Whether anything is found at vault.json (a link or a directory counts).
  platform::Task<bool> exists();
  bool isUnlocked() const { return pin_.has_value() && key_.has_value(); }
  // The entries in store order; empty while locked. A new list after every change.
  const DiroJournalEntries& entries() const { return entries_; }
  // True when an unlock period begins, false when an unlocked journal is locked; listeners
  // are called before the announcing operation returns.
  platform::Signal<bool>& unlockStates() { return unlockStates_; }

  DiroJournalUnlockPeriod unlockPeriod() const { return period_; }
  // Reads the unlock-period file once per store (until a read succeeds).
  platform::Task<void> restoreUnlockPeriod();
  // Whether the journal is unlocked now, locking it first when its period has run out.
  bool refreshUnlockState();
  // Ends the unlocked state at once; idempotent (the generation rises every time).
  void lock();
  std::uint64_t generation() const;

  // A new, empty journal with this PIN, left unlocked.
  platform::Task<void> setup(std::string pin);
  platform::Task<void> unlock(std::string pin);
  // Without an id a new note at the end; with one, the note's text replaced in place.
  platform::Task<void> saveNote(std::optional<std::string> id, std::string text);
  // A read-only entry; `source` is "god", "kaelo", "livingWord" or "bible" (else
  // ArgumentError "Unsupported journal conversation source." before anything is queued).
  platform::Task<void> saveConversation(std::string source, std::string text);

 private:
  platform::Task<void> runSetup(std::string pin, platform::LifetimeTicket ticket);
  platform::Task<void> runUnlock(std::string pin, platform::LifetimeTicket ticket);
  platform::Task<void> runSave(std::string source, std::string text, std::optional<std::string> id,
                               platform::LifetimeTicket ticket);
  platform::Task<std::vector<DiroJournalEntry>> readVault(const platform::Bytes& key, const std::string& pin,
                                                          const platform::LifetimeTicket& ticket);
  platform::Task<void> write(const std::vector<DiroJournalEntry>& entries, std::string pin,
                             platform::Bytes key, const platform::LifetimeTicket& ticket);
  void hold(const std::string& pin, platform::Bytes key, std::vector<DiroJournalEntry> entries);
  void beginUnlockSession();

  std::filesystem::path directory_;
  platform::Clock& clock_;
  DiroJournalTools tools_;
  DiroJournalUnlockPeriod period_ = DiroJournalUnlockPeriod::tenMinutes;
  bool periodRestored_ = false;
  std::optional<std::chrono::system_clock::time_point> unlockedAt_;
  platform::TimerHandle autoLock_;
  std::optional<std::string> pin_;
  std::optional<platform::Bytes> key_;
  DiroJournalEntries entries_;
  platform::SerialQueue queue_;
  platform::Signal<bool> unlockStates_;
  // Its generation is the store's: lock() moves it on, and every operation holds a ticket.
  platform::Lifetime lifetime_;
};

}  // namespace diro::wellbeing
