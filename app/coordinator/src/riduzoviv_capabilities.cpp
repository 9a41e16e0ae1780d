/*
 * Keeps Riduzoviv capabilities by id in insertion order, with at most one entry per id.
 */
#include <diro/coordinator/riduzoviv_capabilities.h>

namespace diro::coordinator {

void RiduzovivCapabilityMap::add(std::string id, RiduzovivCapability capability) {
  for (auto& [existing, function] : entries_) {
    // A repeated id replaces the capability in place, so its position in ids() does not change.
    if (existing == id) {
      function = std::move(capability);
      return;
    }
  }
  entries_.emplace_back(std::move(id), std::move(capability));
}

std::vector<std::string> RiduzovivCapabilityMap::ids() const {
  std::vector<std::string> ids;
  ids.reserve(entries_.size());
  for (const auto& entry : entries_) ids.push_back(entry.first);
  return ids;
}

// The pointer refers into entries_ and is null for an unknown id, so it must not outlive the map.
const RiduzovivCapability* RiduzovivCapabilityMap::find(std::string_view id) const {
  for (const auto& [existing, function] : entries_) {
    if (existing == id) return &function;
  }
  return nullptr;
}

}  // namespace diro::coordinator
