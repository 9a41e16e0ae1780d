#pragma once

// Where the tile map's images come from: "/<z>/<x>/<y>.png" on the tile server (a setting),
// asked for with the map's own User-Agent, at most 1 MiB and 12 s a tile, and kept for seven
// days under $XDG_CACHE_HOME/diro/map-tiles exactly as served. A cached tile is written under
// a temporary name and renamed, and one that does not decode counts as missing, so a crash in
// the middle of a write never leaves a broken tile in use. Loads of one tile share one request
// while fewer than 64 run.

#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <gdkmm/pixbuf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace diro::maps {

// The tile server's settings (the build's DIRO_MAP_TILE_* values).
struct DiroMapTileSettings {
  std::string origin;        // https://host[:port]
  std::string contact;       // the maker's contact address, in the User-Agent
  std::string attribution;   // the line the tile server asks to be shown
  std::string licenceUrl;    // the page of its data's licence and attribution

  std::string userAgent() const { return "DIRO-Divizivir/1.0 (+" + contact + ")"; }
  static DiroMapTileSettings configured();
};

class DiroMapTileLoader {
 public:
  static constexpr std::size_t kMaxTileBytes = 1048576;
  static constexpr std::size_t kMaxSharedLoads = 64;
  static constexpr std::chrono::seconds kCacheAge{604800};
  static constexpr platform::Milliseconds kTileWait{12000};

  struct Dependencies {
    DiroMapTileSettings settings = DiroMapTileSettings::configured();
    // None: $XDG_CACHE_HOME (else ~/.cache) + "/diro/map-tiles".
    std::filesystem::path cacheDirectory;
    // The tiles' own client (a new one when none), whose User-Agent becomes the map's: the
    // HTTP session puts its own over a request's.
    std::shared_ptr<platform::HttpClient> http;
  };

  explicit DiroMapTileLoader(Dependencies dependencies);
  // The loader every map of the process shares.
  static DiroMapTileLoader& shared();

  const DiroMapTileSettings& settings() const { return dependencies_.settings; }
  // The decoded tile; StateError "Map unavailable" when it cannot be read, fetched or stored,
  // GuardLost when the loader went away meanwhile.
  platform::Task<Glib::RefPtr<Gdk::Pixbuf>> load(int zoom, int column, int row);
  std::size_t loadsInFlight() const;

 private:
  using Shared = platform::SharedPending<Glib::RefPtr<Gdk::Pixbuf>>;
  platform::Task<Glib::RefPtr<Gdk::Pixbuf>> loadPhysicalTile(std::string url, std::filesystem::path cacheFile);

  Dependencies dependencies_;
  std::map<std::pair<std::string, std::filesystem::path>, std::shared_ptr<Shared>> inFlight_;
  // Declared last: it ends first, so that no load resumes into the loader's freed table.
  platform::Lifetime lifetime_;
};

}  // namespace diro::maps
