/*
 * Keeps one list of readings per volume, sorted by number, with a lower-cased search string beside
 * each reading, and answers queries by substring match. rebuild() replaces all the lists and drops
 * the cached result; visible() normalizes the query the same way as the search strings and scans
 * again only when generation, volume or query has changed.
 */
#include <diro/dashboard/aleph_reader_index.h>

#include <diro/platform/text_helpers.h>

#include <algorithm>

namespace diro::dashboard {

std::string DiroAlephReaderIndex::normalize(std::string_view text) {
  return platform::diroLowerCased(platform::diroTrimmedText(text));
}

void DiroAlephReaderIndex::rebuild(const std::vector<DiroAlephEntry>& entries) {
  // Both volumes get a list even without readings, so after a rebuild the at() calls in visible()
  // and count() find their key.
  std::map<DiroAlephVolume, std::vector<Indexed>> index = {{DiroAlephVolume::aleph, {}},
                                                          {DiroAlephVolume::revelation, {}}};
  for (const DiroAlephEntry& entry : entries) {
    if (platform::diroTrimmedText(entry.text).empty()) continue;
    std::string search = normalize(diroAlephVolumeName(entry.volume) + " " + std::to_string(entry.chapter) + " " +
                                   std::to_string(entry.globalId) + " " + entry.heading() + " " + entry.text);
    index[entry.volume].push_back({entry, std::move(search)});
  }
  for (auto& [volume, list] : index) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Indexed& a, const Indexed& b) { return a.entry.globalId < b.entry.globalId; });
  }
  byVolume_ = std::move(index);
  ++generation_;
  cacheKey_.reset();
  cached_.clear();
}

// The reference points at cached_, which the next differing query or rebuild() overwrites; copy
// the result to keep it.
const std::vector<DiroAlephEntry>& DiroAlephReaderIndex::visible(DiroAlephVolume volume, std::string_view query) {
  std::string q = normalize(query);
  auto key = std::make_tuple(generation_, volume, q);
  if (cacheKey_ == key) return cached_;
  ++scans_;
  cached_.clear();
  for (const Indexed& indexed : byVolume_.at(volume)) {
    if (q.empty() || indexed.searchText.find(q) != std::string::npos) cached_.push_back(indexed.entry);
  }
  cacheKey_ = std::move(key);
  return cached_;
}

std::size_t DiroAlephReaderIndex::count(DiroAlephVolume volume) const { return byVolume_.at(volume).size(); }

}  // namespace diro::dashboard
