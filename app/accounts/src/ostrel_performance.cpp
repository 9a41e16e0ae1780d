/*
 * Keeps one coordinator per fixed lane id and offers small checks on payload lengths, JSON keys
 * and text. Closing the registry closes its coordinators but leaves them in the map, so lane still
 * finds them and their own checks refuse the work.
 */
#include <diro/accounts/ostrel_performance.h>

#include <diro/accounts/ostrel_shared_helpers.h>

namespace diro::accounts {

void OstrelPerformanceCoordinator::checkOpen() const {
  if (closed_) throw StateError("Ostrel performance coordinator is closed.");
}

// A length equal to the budget passes: 100 of 100 is accepted, 101 is not.
void OstrelPerformanceCoordinator::checkByteLength(std::int64_t length, std::int64_t budget) const {
  checkOpen();
  if (length < 0) throw ArgumentError("length: a payload length must not be negative.");
  if (length > budget) throw FormatError("Ostrel payload exceeds its byte budget.");
}

void OstrelPerformanceCoordinator::close() {
  if (closed_) return;
  closed_ = true;
  kept_.clear();
  flights_.clear();
}

OstrelPerformanceRegistry::OstrelPerformanceRegistry() {
  for (std::string_view id : kLaneIds) {
    lanes_.emplace(std::string(id), std::make_unique<OstrelPerformanceCoordinator>());
  }
}

OstrelPerformanceCoordinator& OstrelPerformanceRegistry::lane(std::string_view id) {
  auto found = lanes_.find(id);
  if (found == lanes_.end()) {
    throw ArgumentError("id: \"" + std::string(id) + "\" is not a performance lane.");
  }
  return *found->second;
}

void OstrelPerformanceRegistry::close() {
  for (auto& [id, coordinator] : lanes_) coordinator->close();
}

bool ostrelHasExactKeys(const platform::Json& map, const std::set<std::string, std::less<>>& keys) {
  // Equal sizes plus no foreign key prove equal sets, since the keys of an object are unique.
  if (!map.is_object() || map.size() != keys.size()) return false;
  for (const auto& [key, value] : map.items()) {
    if (!keys.contains(key)) return false;
  }
  return true;
}

std::string ostrelFirstSegment(std::string_view text, std::string_view delimiter) {
  if (delimiter.empty()) throw ArgumentError("delimiter: must not be empty.");
  // Without a match, find gives npos and substr returns the whole text: "a/b" cut at "/" gives
  // "a", "ab" stays "ab".
  return std::string(text.substr(0, text.find(delimiter)));
}

}  // namespace diro::accounts
