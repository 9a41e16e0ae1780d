#pragma once

// The maps program's saved places (places.json) and saved directions (directions.json), two
// JSON arrays in one owner-only directory. Everything read and everything to be written is
// validated; a write goes through the private pending file (pending_file.h), /bin/chmod 600 and
// a rename. A list whose file failed to read cannot be saved until a later load succeeds, so a
// damaged or foreign file is never replaced. No operation throws: every outcome is a result
// with one sentence. Saves of one list must not overlap (they share the pending file).

#include <diro/maps/maps_records.h>
#include <diro/platform/process.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <vector>

namespace diro::maps {

class DiroMapsStore {
 public:
  // `tools` finds "chmod" (the store's own resolver over /bin when none); it must outlive the
  // store. No file is touched here.
  DiroMapsStore(std::filesystem::path root, int maxPlaces = 100, int maxDirections = 50,
                const platform::ToolResolver* tools = nullptr);

  // $XDG_DATA_HOME (else ~/.local/share) + "/diro/orvonix-maps".
  static std::filesystem::path _defaultRoot();

  platform::Task<DiroMapsStoreResult> load();
  platform::Task<DiroSavedDirectionsResult> loadDirections();
  // The list replaces the file; on success the result holds exactly what was stored.
  platform::Task<DiroMapsStoreResult> save(std::vector<DiroMapPlace> places);
  platform::Task<DiroSavedDirectionsResult> saveDirections(std::vector<DiroSavedDirections> directions);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path file() const { return root_ / "places.json"; }
  std::filesystem::path directionsFile() const { return root_ / "directions.json"; }
  bool placesWritable() const { return placesWritable_; }
  bool directionsWritable() const { return directionsWritable_; }

 private:
  platform::Task<void> safeWrite(std::filesystem::path target, std::string content);
  // chmod 600 on the pending file, as the system tool.
  platform::Task<void> securePending(std::filesystem::path pending);

  std::filesystem::path root_;
  int maxPlaces_;
  int maxDirections_;
  platform::ToolResolver ownTools_{{"/bin"}};
  const platform::ToolResolver* tools_;
  bool placesWritable_ = true;
  bool directionsWritable_ = true;
};

}  // namespace diro::maps
