#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ostrel/core/journal_binding.h"

namespace ostrel::core {

// The broker's crash-recovery journal: one private, append-only file "journal" in a private
// directory that records every one-use grant and every step taken on it, so that after a crash a
// grant is neither lost nor used twice. The journal alone controls its file (custody checks before
// every write, an exclusive lock for its whole life), writes each record durably before it takes
// effect in memory, and refuses every record that breaks the entry rules.
//
// All operations are serialised by one mutex, answer plain booleans and never throw. A journal
// opened in one process is unusable in a forked child (it would share the descriptors and lock).
class BrokerJournal {
 public:
  // Makes written bytes durable; the default is fsync.
  using SyncFunction = std::function<bool(int descriptor)>;

  ~BrokerJournal();
  BrokerJournal(const BrokerJournal&) = delete;
  BrokerJournal& operator=(const BrokerJournal&) = delete;

  // Creates the file with its header; `identity` is 64 lower-case hexadecimal digits. Fails
  // when the file already exists.
  static bool Provision(const std::string& directory, const std::string& identity) noexcept;
  // Opens and replays the journal; nothing when the directory or file is not in this process's
  // sole custody, is locked elsewhere, or the file deviates in any byte from its format.
  static std::unique_ptr<BrokerJournal> Open(const std::string& directory,
                                             const std::string& identity,
                                             SyncFunction sync = {}) noexcept;

  bool Available() const noexcept;
  // True when an install interrupted in an earlier process needs recovery, or when the journal
  // can no longer be trusted.
  bool HasRecovery() const noexcept;
  bool CanRecover(const JournalBinding& binding) const noexcept;

  bool Reserve(const JournalBinding& binding, std::uint64_t now) noexcept;
  bool Consume(const JournalBinding& binding, std::uint64_t now) noexcept;
  bool MarkApplying(const JournalBinding& binding, std::uint64_t now) noexcept;
  bool Complete(const JournalBinding& binding, std::uint64_t now) noexcept;
  bool Recover(const JournalBinding& binding, JournalRecovery outcome, std::uint64_t now) noexcept;
  // Voids every grant of `broker_id` up to and including `generation`.
  bool Revoke(const std::string& broker_id, std::uint64_t generation, std::uint64_t now) noexcept;

 private:
  struct Impl;
  explicit BrokerJournal(std::unique_ptr<Impl> impl) noexcept;
  bool Change(std::uint8_t kind, const JournalBinding& binding, std::uint64_t now) noexcept;

  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::core
