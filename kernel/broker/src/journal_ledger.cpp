/*
 * Rebuilds the broker's grant history from journal records and refuses a record that does not fit
 * what came before it. A payload enters through Apply, which splits it and routes it to
 * ApplyRevoke or ApplyBinding; the stamp and record count move only once that step has accepted.
 * Entries, used challenges and revocation floors are the shared state, and the lookup methods read
 * the same maps that the record rules consult. CapacityAfter changes nothing: it forecasts whether
 * open installs could still be journalled to their end.
 */
#include "journal_ledger.h"

#include <optional>

#include "journal_format.h"

namespace ostrel::core::detail {
namespace fmt = journal_format;

namespace {

struct PayloadHead {
  std::uint8_t kind = 0;
  std::uint64_t stamp = 0;
  std::string_view body;
};

// The length check guarantees the kind byte and the eight stamp bytes, so the ReadNumber result
// needs no test. The returned body is a view into `payload`, which must outlive it.
std::optional<PayloadHead> SplitPayload(std::string_view payload) {
  if (payload.size() < fmt::kPayloadHeaderSize) return std::nullopt;
  PayloadHead head;
  head.kind = static_cast<std::uint8_t>(payload[0]);
  std::size_t pos = 1;
  fmt::ReadNumber(payload, pos, head.stamp);
  head.body = payload.substr(pos);
  return head;
}

// A binding that fills `body` exactly.
std::optional<JournalBinding> DecodeWhole(std::string_view body) {
  std::size_t pos = 0;
  std::optional<JournalBinding> binding = fmt::Decode(body, pos);
  if (!binding || pos != body.size()) return std::nullopt;
  return binding;
}

// Records an open install may still need: applying and complete after a live reservation is
// consumed, and so on down to nothing once settled.
std::uint64_t RecordsStillNeeded(std::uint32_t state, bool live) {
  // A live reserved install still faces consume, applying and complete, hence 3. A reservation
  // read back from the file counts as 0.
  switch (state) {
    case kEntryReserved: return live ? 3 : 0;
    case kEntryConsumed: return 2;
    case kEntryApplying: return 1;
    default: return 0;
  }
}

}  // namespace

const JournalEntry* JournalLedger::Find(const std::string& request_id) const {
  const auto it = entries_.find(request_id);
  return it == entries_.end() ? nullptr : &it->second;
}

// The map is ordered by request id, so the entry returned is the one with the smallest id, not the
// oldest one.
const JournalEntry* JournalLedger::Recovery() const {
  for (const auto& [request_id, entry] : entries_) {
    if (entry.binding.kind == fmt::kUpdateInstall && !entry.live &&
        (entry.state == kEntryConsumed || entry.state == kEntryApplying)) {
      return &entry;
    }
  }
  return nullptr;
}

// The comparison is strict: with a floor of 5, generation 5 is refused and 6 passes. A broker id
// without a floor passes with any generation.
bool JournalLedger::AboveFloor(const JournalBinding& binding) const {
  const auto it = revoked_.find(binding.broker_id());
  return it == revoked_.end() || binding.generation > it->second;
}

bool JournalLedger::ChallengeUsed(const std::string& challenge) const {
  return challenges_.count(challenge) != 0;
}

// A floor can only rise, so repeating the current one is refused. The size limit affects new
// broker ids alone; a known one can still be raised when the map is full.
bool JournalLedger::FloorAcceptable(const std::string& broker_id,
                                    std::uint64_t generation) const {
  const auto it = revoked_.find(broker_id);
  if (it != revoked_.end()) return it->second < generation;
  return revoked_.size() < fmt::kMaxRevokedBrokers;
}

bool JournalLedger::Apply(std::string_view payload, bool live) {
  if (records_ >= fmt::kMaxRecords) return false;
  const std::optional<PayloadHead> head = SplitPayload(payload);
  // Equal stamps are accepted; only a step backwards is refused.
  if (!head || head->stamp < last_stamp_) return false;
  const bool applied = head->kind == fmt::kRevoke ? ApplyRevoke(head->body)
                                                  : ApplyBinding(head->kind, head->body, live);
  if (!applied) return false;
  last_stamp_ = head->stamp;
  ++records_;
  return true;
}

bool JournalLedger::ApplyRevoke(std::string_view body) {
  std::size_t pos = 0;
  std::string broker_id;
  std::uint64_t generation = 0;
  if (!fmt::ReadText(body, pos, broker_id) || !fmt::ReadNumber(body, pos, generation)) {
    return false;
  }
  if (pos != body.size() || !fmt::Id(broker_id) || generation == 0) return false;
  if (!FloorAcceptable(broker_id, generation)) return false;
  revoked_[broker_id] = generation;
  return true;
}

bool JournalLedger::ApplyBinding(std::uint8_t kind, std::string_view body, bool live) {
  if (kind < fmt::kReserve || kind > fmt::kRecoveredRolledBack) return false;
  std::optional<JournalBinding> binding = DecodeWhole(body);
  if (!binding) return false;
  const auto it = entries_.find(binding->request_id());
  if (kind == fmt::kReserve) {
    // Challenges are never removed from the set, so one that was used under another request id is
    // refused even after that grant is settled.
    if (it != entries_.end() || entries_.size() >= fmt::kMaxEntries ||
        ChallengeUsed(binding->challenge()) || !AboveFloor(*binding)) {
      return false;
    }
    JournalEntry entry;
    entry.encoded = std::string(body);
    entry.state = kEntryReserved;
    entry.live = live;
    // Taken as a copy before the binding is moved into the entry, because it serves as the map key
    // afterwards.
    const std::string request_id = binding->request_id();
    challenges_.insert(binding->challenge());
    entry.binding = std::move(*binding);
    entries_.emplace(request_id, std::move(entry));
    return true;
  }
  // Later records must repeat the reserved body byte for byte, so a record cannot change any field
  // of the grant it advances.
  if (it == entries_.end() || it->second.encoded != body) return false;
  JournalEntry& entry = it->second;
  const bool install = entry.binding.kind == fmt::kUpdateInstall;
  bool accepted = false;
  switch (kind) {
    case fmt::kConsume:
      accepted = entry.state == kEntryReserved && AboveFloor(entry.binding);
      break;
    case fmt::kApplying:
      accepted = install && entry.state == kEntryConsumed && AboveFloor(entry.binding);
      break;
    // No floor check here or for the recovered kinds: an install that has already started can
    // still be settled after its generation was revoked.
    case fmt::kComplete:
      accepted = install && entry.state == kEntryApplying;
      break;
    default:  // recovered as completed or rolled back
      accepted = install && (entry.state == kEntryConsumed || entry.state == kEntryApplying);
      break;
  }
  if (!accepted) return false;
  // Record kinds and entry states share their numbers, for example kConsume and kEntryConsumed are
  // both 2, so the kind is stored directly. Changing one set of constants means changing the
  // other.
  entry.state = kind;
  return true;
}

bool JournalLedger::CapacityAfter(std::string_view payload, std::size_t frame_size,
                                  std::uint64_t file_size) const {
  std::optional<PayloadHead> head;
  std::optional<JournalBinding> binding;
  if (!payload.empty()) {
    head = SplitPayload(payload);
    if (!head) return false;
    if (head->kind != fmt::kRevoke) {
      binding = DecodeWhole(head->body);
      if (!binding) return false;
    }
  }
  std::uint64_t needed_records = 0;
  std::uint64_t needed_bytes = 0;
  for (const auto& [request_id, entry] : entries_) {
    if (entry.binding.kind != fmt::kUpdateInstall) continue;
    std::uint32_t state = entry.state;
    if (binding && head->kind >= fmt::kConsume && head->kind <= fmt::kRecoveredRolledBack &&
        binding->request_id() == request_id) {
      // Counts the entry as if the new record had already been applied, since that record is paid
      // for separately by `frame_size` and `framed`.
      state = head->kind;
    }
    const std::uint64_t records = RecordsStillNeeded(state, entry.live);
    needed_records += records;
    needed_bytes += records * (entry.encoded.size() + fmt::kFrameOverhead +
                               fmt::kPayloadHeaderSize);
  }
  // A new reservation is not in the map yet, so its three follow-up records are added here. With a
  // body of 400 bytes that is 3 * (400 + 12 + 9) = 1263 bytes.
  if (binding && head->kind == fmt::kReserve && binding->kind == fmt::kUpdateInstall) {
    needed_records += 3;
    needed_bytes += 3 * (head->body.size() + fmt::kFrameOverhead + fmt::kPayloadHeaderSize);
  }
  const std::uint64_t framed = frame_size > 0 ? 1 : 0;
  return needed_records + framed + records_ <= fmt::kMaxRecords &&
         needed_bytes + frame_size + file_size <= fmt::kMaxFileSize;
}

}  // namespace ostrel::core::detail
