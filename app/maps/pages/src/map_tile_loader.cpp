/*
 * Turns a tile's zoom, column and row into a decoded image. load() keeps a table of running loads
 * so that callers asking for the same tile wait on one result, and hands the work to
 * loadPhysicalTile(), which tries the cache file first and the tile server second. Bytes from
 * either source pass the same completeness check and decoder. A fetched tile is returned only
 * after it has been written to the cache.
 */
#include <diro/maps/pages/map_tile_loader.h>

#include <diro/maps/pending_file.h>
#include <diro/platform/errors.h>
#include <diro/platform/paths.h>

#include <gdkmm/pixbufloader.h>

#include <fstream>
#include <sstream>

#ifndef DIRO_MAP_TILE_ORIGIN
// Only the origin is tested, so a build that defines it has to define the other three as well, or
// configured() does not compile.
#define DIRO_MAP_TILE_ORIGIN "https://tile.openstreetmap.org"
#define DIRO_MAP_CONTACT_URL "https://orvonix.example/contact"
#define DIRO_MAP_ATTRIBUTION "\u00a9 OpenStreetMap contributors"
#define DIRO_MAP_LICENCE_URL "https://www.openstreetmap.org/copyright"
#endif

namespace diro::maps {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnavailable = "Map unavailable";

// Whether the bytes are a PNG file up to its end chunk: the decoder alone shows a file cut
// short by a crash as a partly drawn tile.
bool isWholePng(const std::string& bytes) {
  static const std::string kSignature = "\x89PNG\r\n\x1a\n";
  // Input shorter than the signature also compares unequal here, so `at` starts within the bytes
  // and the unsigned subtraction below cannot wrap.
  if (bytes.compare(0, kSignature.size(), kSignature) != 0) return false;
  std::size_t at = kSignature.size();
  while (bytes.size() - at >= 12) {
    // Going through unsigned char keeps bytes of 0x80 and above from being sign-extended.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    const std::uint64_t length = (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
    // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum: a first chunk with 13
    // data bytes runs from 8 to 33. The 64-bit sum cannot wrap even for the largest 32-bit length.
    const std::uint64_t end = at + 12 + length;
    if (end > bytes.size()) return false;
    // The end chunk must finish on the last byte, so trailing data is refused too.
    if (bytes.compare(at + 4, 4, "IEND") == 0) return end == bytes.size();
    at = end;
  }
  return false;
}

// The image, or null when the bytes are no whole tile.
Glib::RefPtr<Gdk::Pixbuf> decoded(const std::string& bytes) {
  if (!isWholePng(bytes)) return {};
  try {
    auto loader = Gdk::PixbufLoader::create();
    loader->write(reinterpret_cast<const guint8*>(bytes.data()), bytes.size());
    loader->close();
    return loader->get_pixbuf();
  } catch (const Glib::Error&) {
    return {};
  }
}

std::optional<std::string> freshCachedBytes(const fs::path& file, std::chrono::seconds maxAge) {
  std::error_code error;
  const fs::file_time_type modified = fs::last_write_time(file, error);
  // A missing or unreadable file sets `error`; a file exactly `maxAge` old already counts as
  // stale.
  if (error || fs::file_time_type::clock::now() - modified >= maxAge) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

DiroMapTileSettings DiroMapTileSettings::configured() {
  // Filled by position: all four fields are strings, so the compiler would not notice a changed
  // order.
  return DiroMapTileSettings{DIRO_MAP_TILE_ORIGIN, DIRO_MAP_CONTACT_URL, DIRO_MAP_ATTRIBUTION,
                             DIRO_MAP_LICENCE_URL};
}

DiroMapTileLoader::DiroMapTileLoader(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
  if (dependencies_.cacheDirectory.empty()) {
    dependencies_.cacheDirectory = platform::cacheHome() / "diro" / "map-tiles";
  }
  if (!dependencies_.http) dependencies_.http = std::make_shared<platform::HttpClient>();
  dependencies_.http->setUserAgent(dependencies_.settings.userAgent());
}

DiroMapTileLoader& DiroMapTileLoader::shared() {
  static DiroMapTileLoader loader{Dependencies{}};
  return loader;
}

std::size_t DiroMapTileLoader::loadsInFlight() const {
  std::size_t running = 0;
  // Finished entries can linger until the next load(), so the table's size alone would count too
  // many.
  for (const auto& entry : inFlight_) running += entry.second->inFlight() ? 1 : 0;
  return running;
}

platform::Task<Glib::RefPtr<Gdk::Pixbuf>> DiroMapTileLoader::load(int zoom, int column, int row) {
  const std::string path = std::to_string(zoom) + "/" + std::to_string(column) + "/" + std::to_string(row) + ".png";
  std::string url = dependencies_.settings.origin + "/" + path;
  fs::path cacheFile = dependencies_.cacheDirectory / path;
  // Finished loads leave the table here, also those whose waiters went away before the end.
  std::erase_if(inFlight_, [](const auto& entry) { return !entry.second->inFlight(); });
  const auto key = std::make_pair(url, cacheFile);
  std::shared_ptr<Shared> shared;
  if (const auto found = inFlight_.find(key); found != inFlight_.end()) {
    shared = found->second;
  } else if (inFlight_.size() >= kMaxSharedLoads) {
    // With 64 loads running, a further tile is fetched without an entry, so a second request for
    // it does not join this one.
    co_return co_await loadPhysicalTile(std::move(url), std::move(cacheFile));
  } else {
    shared = std::make_shared<Shared>();
    inFlight_.emplace(key, shared);
  }
  // Taken before the wait and checked right after it, because the table may be gone by the time
  // this resumes.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<Glib::RefPtr<Gdk::Pixbuf>> wait =
      shared->get([this, url, cacheFile] { return loadPhysicalTile(url, cacheFile); });
  Glib::RefPtr<Gdk::Pixbuf> image = co_await std::move(wait);
  ticket.check();
  // Several waiters resume from one load. After the first has removed the entry, a new load may
  // already stand under the same key; comparing the pointer keeps a later waiter from removing
  // that one.
  if (const auto found = inFlight_.find(key); found != inFlight_.end() && found->second == shared &&
                                              !shared->inFlight()) {
    inFlight_.erase(found);
  }
  co_return image;
}

platform::Task<Glib::RefPtr<Gdk::Pixbuf>> DiroMapTileLoader::loadPhysicalTile(std::string url, fs::path cacheFile) {
  if (const std::optional<std::string> cached = freshCachedBytes(cacheFile, kCacheAge)) {
    if (Glib::RefPtr<Gdk::Pixbuf> image = decoded(*cached)) co_return image;
  }
  // Kept apart from `image`, which is already set when the cache write fails; such a tile is
  // reported as unavailable.
  bool stored = false;
  Glib::RefPtr<Gdk::Pixbuf> image;
  try {
    platform::HttpRequest request = platform::HttpRequest::get(url);
    request.headers.set("User-Agent", dependencies_.settings.userAgent());
    request.timeout = kTileWait;
    request.maxBodyBytes = kMaxTileBytes;
    platform::Task<platform::HttpResponse> send = dependencies_.http->send(std::move(request));
    const platform::HttpResponse reply = co_await std::move(send);
    if (reply.status == 200 && reply.body.size() <= kMaxTileBytes) image = decoded(reply.body);
    if (image) {
      fs::create_directories(cacheFile.parent_path());
      platform::Task<void> write = writeThroughPendingFile(cacheFile, reply.body);
      co_await std::move(write);
      stored = true;
    }
  } catch (const std::exception&) {
  }
  // A refused status, undecodable bytes, a network error and a failed write all arrive here and
  // look the same to the caller.
  if (!stored) throw StateError(kUnavailable);
  co_return image;
}

}  // namespace diro::maps
