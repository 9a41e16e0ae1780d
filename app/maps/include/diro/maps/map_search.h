#pragma once

// Finding a saved place by name: the lower-case names are made once per list of places, and
// each normalised query is kept (64 at most, the least recently used going first), so a query
// costs one containment test per place.

#include <diro/maps/maps_records.h>

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace diro::maps {

class DiroMapPlaceIndex {
 public:
  explicit DiroMapPlaceIndex(std::vector<DiroMapPlace> places = {});

  const std::vector<DiroMapPlace>& places() const { return places_; }
  // The first place, in list order, whose lower-case name holds the trimmed, lower-cased query.
  std::optional<DiroMapPlace> find(std::string_view query) const;

 private:
  std::vector<DiroMapPlace> places_;
  std::vector<std::string> lowerNames_;
};

class DiroMapsRuntimeCache {
 public:
  static constexpr std::size_t kCapacity = 64;

  // Trimmed, lower case, every run of white space one blank.
  std::string normalizeQuery(const std::string& query);
  std::size_t size() const { return order_.size(); }
  bool holds(const std::string& query) const { return entries_.count(query) != 0; }

 private:
  using Entry = std::pair<std::string, std::string>;
  std::list<Entry> order_;  // least recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> entries_;
};

}  // namespace diro::maps
