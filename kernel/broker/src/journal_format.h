#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ostrel/core/journal_binding.h"

// The bytes of the broker journal file. All numbers are big-endian; byte strings are held in
// std::string. The file is a header followed by whole frames back to back:
//   header  "DIRO_BROKER_JOURNAL_V1\n" + 64-hex-digit identity + "\n"   (88 bytes)
//   frame   [u32 L][payload: L bytes][u32 CRC-32 of payload][u32 L]
//   payload [u8 kind][u64 stamp][body]
namespace ostrel::core::journal_format {

inline constexpr std::string_view kMagicLine = "DIRO_BROKER_JOURNAL_V1\n";
inline constexpr std::size_t kHeaderSize = 88;
inline constexpr std::size_t kMaxFileSize = 524288;
inline constexpr std::size_t kMaxPayloadSize = 4096;
inline constexpr std::size_t kPayloadHeaderSize = 9;
inline constexpr std::size_t kFrameOverhead = 12;
inline constexpr std::size_t kMaxTextSize = 128;
inline constexpr std::size_t kMaxRecords = 2048;
inline constexpr std::size_t kMaxEntries = 256;
inline constexpr std::size_t kMaxRevokedBrokers = 256;

// Record kinds.
inline constexpr std::uint8_t kReserve = 1;
inline constexpr std::uint8_t kConsume = 2;
inline constexpr std::uint8_t kApplying = 3;
inline constexpr std::uint8_t kComplete = 4;
inline constexpr std::uint8_t kRecoveredCompleted = 5;
inline constexpr std::uint8_t kRecoveredRolledBack = 6;
inline constexpr std::uint8_t kRevoke = 7;

// Binding kinds.
inline constexpr std::uint8_t kPeerOperation0 = 1;
inline constexpr std::uint8_t kPeerOperation1 = 2;
inline constexpr std::uint8_t kUpdateInstall = 3;

// IEEE 802.3 CRC-32; 0 for no bytes.
std::uint32_t Checksum(std::string_view bytes) noexcept;

void Number32(std::string& out, std::uint32_t value);
void Number(std::string& out, std::uint64_t value);
bool ReadNumber32(std::string_view in, std::size_t& pos, std::uint32_t& value) noexcept;
bool ReadNumber(std::string_view in, std::size_t& pos, std::uint64_t& value) noexcept;
// A text is [u16 length][bytes]; reading accepts at most 128 bytes.
void Text(std::string& out, std::string_view text);
bool ReadText(std::string_view in, std::size_t& pos, std::string& text);

bool Id(std::string_view text) noexcept;
bool Digest(std::string_view text) noexcept;

bool Valid(const JournalBinding& binding) noexcept;
// Callers encode only bindings that are Valid (every text then fits its length field).
std::string Encode(const JournalBinding& binding);
// Reads one binding and advances `pos`; nothing when the input ends early, a text is longer
// than 128 bytes or the rest of the input, or the binding breaks a rule.
std::optional<JournalBinding> Decode(std::string_view in, std::size_t& pos);

std::string Header(std::string_view identity);
std::string Payload(std::uint8_t kind, std::uint64_t stamp, std::string_view body);
std::string Frame(std::string_view payload);

// Walks a whole file image: the header built from `identity`, then every frame, handing each
// payload to `apply`. Any deviation, or an `apply` that refuses, refuses the whole image.
bool ReadImage(std::string_view image, std::string_view identity,
               const std::function<bool(std::string_view payload)>& apply);

}  // namespace ostrel::core::journal_format
