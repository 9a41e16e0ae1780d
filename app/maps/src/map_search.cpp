/*
 * Finds a saved place by part of its name, ignoring case, and normalises search text behind a
 * bounded cache that drops the least recently used query first.
 */
#include <diro/maps/map_search.h>

#include <diro/platform/text_helpers.h>

namespace diro::maps {

DiroMapPlaceIndex::DiroMapPlaceIndex(std::vector<DiroMapPlace> places) : places_(std::move(places)) {
  lowerNames_.reserve(places_.size());
  for (const DiroMapPlace& place : places_) lowerNames_.push_back(platform::diroLowerCased(place.name));
}

std::optional<DiroMapPlace> DiroMapPlaceIndex::find(std::string_view query) const {
  const std::string needle = platform::diroLowerCased(platform::diroTrimSpaceAndMark(query));
  for (std::size_t i = 0; i < places_.size(); ++i) {
    // lowerNames_ runs parallel to places_, so one index serves both. The first match in list
    // order wins, and an empty needle matches the first place.
    if (lowerNames_[i].find(needle) != std::string::npos) return places_[i];
  }
  return std::nullopt;
}

std::string DiroMapsRuntimeCache::normalizeQuery(const std::string& query) {
  if (const auto found = entries_.find(query); found != entries_.end()) {
    // splice moves the node without invalidating the iterator held in entries_; the back of order_
    // is the most recently used.
    order_.splice(order_.end(), order_, found->second);
    return found->second->second;
  }
  std::string normalised;
  for (const std::string& word : platform::diroSplitAtSpaceAndMark(platform::diroLowerCased(query))) {
    if (!normalised.empty()) normalised += ' ';
    normalised += word;
  }
  order_.emplace_back(query, normalised);
  entries_[query] = std::prev(order_.end());
  while (order_.size() > kCapacity) {
    entries_.erase(order_.front().first);
    order_.pop_front();
  }
  return normalised;
}

}  // namespace diro::maps
