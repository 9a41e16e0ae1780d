#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel::core {

// One grant as the broker journal records it: which broker gave it, for which request and
// challenge, at which sequence and credential generation. The broker fills the texts from the
// session transcript; the journal keys its entries by `request_id()`.
struct JournalBinding {
  static constexpr std::size_t kTextCount = 12;
  static constexpr std::size_t kBrokerIdText = 0;
  static constexpr std::size_t kRequestIdText = 6;
  static constexpr std::size_t kChallengeText = 7;

  // 1 peer request with operation 0, 2 peer request with operation 1, 3 update install.
  std::uint8_t kind = 0;
  std::array<std::string, kTextCount> texts;
  std::uint64_t sequence = 0;
  std::uint64_t generation = 0;

  const std::string& broker_id() const { return texts[kBrokerIdText]; }
  const std::string& request_id() const { return texts[kRequestIdText]; }
  const std::string& challenge() const { return texts[kChallengeText]; }

  bool operator==(const JournalBinding&) const = default;
};

// How an interrupted install was settled.
enum class JournalRecovery : std::uint32_t { kCompleted = 0, kRolledBack = 1 };

}  // namespace ostrel::core
