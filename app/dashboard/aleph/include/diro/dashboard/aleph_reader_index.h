#pragma once

// The reader's index: the readings of each volume with their search text (the volume's name,
// the chapter, the global number, the heading and the text, trimmed and lower-cased once per
// build), sorted by global number, and the last search's answer, kept while the index, the
// volume and the normalised query stay the same.

#include <diro/dashboard/aleph_library.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace diro::dashboard {

class DiroAlephReaderIndex {
 public:
  // Trimmed and lower-cased.
  static std::string normalize(std::string_view text);

  // Replaces the whole index; readings whose text is blank are left out.
  void rebuild(const std::vector<DiroAlephEntry>& entries);
  // The readings of `volume` whose search text contains the normalised `query` as one piece
  // (all of them for a blank query), in index order.
  const std::vector<DiroAlephEntry>& visible(DiroAlephVolume volume, std::string_view query);
  std::size_t count(DiroAlephVolume volume) const;
  std::uint64_t generation() const { return generation_; }
  // How many searches scanned the index (for tests and the benchmark).
  std::uint64_t scans() const { return scans_; }

 private:
  struct Indexed {
    DiroAlephEntry entry;
    std::string searchText;
  };
  std::map<DiroAlephVolume, std::vector<Indexed>> byVolume_ = {{DiroAlephVolume::aleph, {}},
                                                               {DiroAlephVolume::revelation, {}}};
  std::uint64_t generation_ = 0;
  std::uint64_t scans_ = 0;
  std::optional<std::tuple<std::uint64_t, DiroAlephVolume, std::string>> cacheKey_;
  std::vector<DiroAlephEntry> cached_;
};

}  // namespace diro::dashboard
