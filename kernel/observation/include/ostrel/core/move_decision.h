/*
 * Carries a planned job move and the types that answer it: PolicyResult brings the plan out of the
 * balance policy, and ApplyOutcome reports back what became of it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::core {

// A planned move of one queued job between two workers.
struct MoveDecision {
  std::string job;
  std::string owner;
  std::uint64_t generation = 0;
  std::uint32_t from_worker = 0;
  std::uint32_t to_worker = 0;
  std::uint64_t sequence = 0;
  std::string reason;

  // Acknowledge compares every field, sequence and reason included, so an older or altered plan
  // does not match the pending one.
  bool operator==(const MoveDecision&) const = default;
};

enum class PolicyStatus : std::uint32_t { Waiting = 0, Balanced = 1, MovePlanned = 2, NoMove = 3, Rejected = 4 };

struct PolicyResult {
  std::uint32_t status = 0;
  std::optional<MoveDecision> decision;
  std::string reason;
};

enum class ApplyOutcome : std::uint32_t { Applied = 0, NotApplied = 1, GenerationCanceled = 2, Restart = 3 };

inline constexpr const char* kMoveReason = "lower_projected_queue_pressure";

}  // namespace ostrel::core
