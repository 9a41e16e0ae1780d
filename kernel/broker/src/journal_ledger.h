#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "ostrel/core/journal_binding.h"

namespace ostrel::core::detail {

// Entry states: always the kind of the last record that changed the entry.
inline constexpr std::uint32_t kEntryReserved = 1;
inline constexpr std::uint32_t kEntryConsumed = 2;
inline constexpr std::uint32_t kEntryApplying = 3;
inline constexpr std::uint32_t kEntryComplete = 4;
inline constexpr std::uint32_t kEntryRecoveredCompleted = 5;
inline constexpr std::uint32_t kEntryRecoveredRolledBack = 6;

struct JournalEntry {
  JournalBinding binding;
  std::string encoded;
  std::uint32_t state = 0;
  // Reserved by this process; entries read back from the file are not live.
  bool live = false;
};

// The in-memory effect of the journal's records and the rules each record must satisfy. It is
// fed by replaying the file when the journal opens and by every record the journal appends; it
// touches no file.
class JournalLedger {
 public:
  // Applies one payload; false (and nothing changed) when the record is not acceptable in the
  // state built so far.
  bool Apply(std::string_view payload, bool live);
  // Whether, after adding `payload` (empty: no new record) in a frame of `frame_size` bytes to a
  // file of `file_size` bytes, the journal still has room for every record that open update
  // installs may need.
  bool CapacityAfter(std::string_view payload, std::size_t frame_size,
                     std::uint64_t file_size) const;

  const JournalEntry* Find(const std::string& request_id) const;
  // The first install that an earlier process left consumed or applying.
  const JournalEntry* Recovery() const;
  // True when the binding's generation lies above the revocation floor of its broker id.
  bool AboveFloor(const JournalBinding& binding) const;
  bool ChallengeUsed(const std::string& challenge) const;
  // Whether a revocation floor of `generation` may be recorded for `broker_id`.
  bool FloorAcceptable(const std::string& broker_id, std::uint64_t generation) const;

  std::size_t EntryCount() const { return entries_.size(); }
  std::uint64_t LastStamp() const { return last_stamp_; }
  std::uint64_t Records() const { return records_; }

 private:
  bool ApplyRevoke(std::string_view body);
  bool ApplyBinding(std::uint8_t kind, std::string_view body, bool live);

  std::uint64_t last_stamp_ = 0;
  std::uint64_t records_ = 0;
  std::map<std::string, JournalEntry> entries_;
  std::set<std::string> challenges_;
  std::map<std::string, std::uint64_t> revoked_;
};

}  // namespace ostrel::core::detail
