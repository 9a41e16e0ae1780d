/*
 * Keeps artifact models on disk as self-contained GLB files and hands out their paths. resolve
 * joins requests for the same URL, resolveOnce reuses the cached file or downloads it, and
 * completeModel checks the structure and images and moves images named by URL into the binary
 * chunk. New bytes go to a part file that is renamed over the target. The coroutines behind
 * resolve take a lifetime ticket before waiting and check it before touching members again,
 * because the cache may have been destroyed meanwhile.
 */
#include <diro/codex/codex_model_cache.h>

#include <diro/codex/codex_png.h>
#include <diro/codex/codex_settings.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

#include "codex_http_parts.h"

namespace diro::codex {
namespace {

using platform::OrderedJson;

constexpr const char* kAgent = "OrvonixOS/2.8.1";
constexpr const char* kTooLarge = "Codex model exceeds its byte limit.";
constexpr std::uint32_t kGlbMagic = 0x46546C67;
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;
constexpr std::uint32_t kBinChunk = 0x004E4942;
constexpr std::size_t kMaxNameLength = 128;
const platform::Milliseconds kWaitLimit{30000};

[[noreturn]] void refuse(const std::string& message) { throw FormatError(message); }
[[noreturn]] void tooLarge() { throw platform::FileSystemError(kTooLarge); }

// Dots, slashes and percent signs are excluded, so a name cannot leave its folder or carry a
// second ending. The first character must be a letter or digit.
bool nameCharacter(char c, bool first) {
  const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  return alnum || (!first && (c == '_' || c == '-'));
}

// The name between `prefix` and `suffix` when `text` is exactly prefix, a library file name
// and suffix.
std::optional<std::string_view> libraryName(std::string_view text, std::string_view prefix,
                                            std::string_view suffix) {
  // The size test refuses an empty name and also keeps prefix and suffix from overlapping in a
  // short text, so the subtraction below cannot wrap.
  if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix)) {
    return std::nullopt;
  }
  std::string_view name = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  if (name.size() > kMaxNameLength) return std::nullopt;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!nameCharacter(name[i], i == 0)) return std::nullopt;
  }
  return name;
}

std::string libraryFolder(std::string_view folder) {
  return "https://" + DiroCodexSettings::libraryHost() + "/artifacts/" + std::string(folder) + "/";
}

// Reads four bytes, lowest first, so 14 00 00 00 in hex gives 20. The caller must ensure that at +
// 4 lies within bytes. Going through uint8_t keeps a byte such as 0x80 from being sign-extended.
std::uint32_t little32(std::string_view bytes, std::size_t at) {
  return std::uint32_t{static_cast<std::uint8_t>(bytes[at])} |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 8) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 3])} << 24);
}

void putLittle32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The document is owned, but bin only points into the bytes given to readChunks, which must
// outlive it.
struct GlbChunks {
  OrderedJson document;
  std::string_view bin;
};

// Twenty bytes are the 12-byte file header plus the first 8-byte chunk header. The declared length
// must equal the real size, so a truncated file or one with extra bytes at the end is refused.
void requireGlbHeader(std::string_view bytes) {
  if (bytes.size() < 20 || little32(bytes, 0) != kGlbMagic || little32(bytes, 4) != 2 ||
      little32(bytes, 8) != bytes.size()) {
    refuse("Invalid Codex GLB header.");
  }
}

// Walks the chunks after the header and accepts exactly one JSON chunk followed by one binary
// chunk.
GlbChunks readChunks(std::string_view bytes) {
  requireGlbHeader(bytes);
  std::optional<OrderedJson> document;
  std::optional<std::string_view> bin;
  std::size_t offset = 12;
  while (offset < bytes.size()) {
    if (bytes.size() - offset < 8) refuse("Invalid Codex GLB chunk.");
    const std::uint32_t length = little32(bytes, offset);
    const std::uint32_t type = little32(bytes, offset + 4);
    // Compares with the space left instead of adding to the offset, and the test above guarantees
    // that at least 8 bytes remain. In a 40-byte file the chunk at 12 may hold up to 20 bytes;
    // with 12, the next starts at 32 and must be empty.
    if (length % 4 != 0 || length > bytes.size() - offset - 8) refuse("Invalid Codex GLB chunk.");
    const std::string_view data = bytes.substr(offset + 8, length);
    if (type == kJsonChunk && !document) {
      if (!g_utf8_validate(data.data(), static_cast<gssize>(data.size()), nullptr)) {
        refuse("The Codex GLB document is not valid UTF-8.");
      }
      OrderedJson value = platform::parseOrderedJson(data, "The Codex GLB document");
      if (!value.is_object()) refuse("Invalid Codex GLB document.");
      document = std::move(value);
    } else if (type == kBinChunk && document && !bin) {
      bin = data;
    } else {
      // A repeated chunk, a binary chunk before the JSON one and any other type all end here.
      refuse("Unsupported Codex GLB chunk.");
    }
    offset += 8 + std::size_t{length};
  }
  if (!document || !bin) refuse("Incomplete Codex GLB.");
  return {std::move(*document), *bin};
}

bool isIntegerIn(const OrderedJson& object, const char* key, std::int64_t low, std::int64_t high) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return false;
  const std::int64_t value = found->get<std::int64_t>();
  return value >= low && value <= high;
}

// The integer member `key`, or `absent` when the object has none; nullopt when it is there
// but not an integer.
std::optional<std::int64_t> integerOr(const OrderedJson& object, const char* key, std::int64_t absent) {
  const auto found = object.find(key);
  if (found == object.end()) return absent;
  if (!found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

// Requires a single buffer without a "uri", which means its data is the binary chunk. Its
// byteLength may be smaller than the chunk, which can end in padding. completeModel relies on the
// "bufferViews" array and the first buffer being present after this.
void requireResources(const OrderedJson& document, std::size_t binLength) {
  const auto buffers = document.find("buffers");
  const auto views = document.find("bufferViews");
  const auto images = document.find("images");
  const bool ok = buffers != document.end() && buffers->is_array() && buffers->size() == 1 &&
                  (*buffers)[0].is_object() && !(*buffers)[0].contains("uri") &&
                  isIntegerIn((*buffers)[0], "byteLength", 0, static_cast<std::int64_t>(binLength)) &&
                  views != document.end() && views->is_array() &&
                  (images == document.end() ||
                   (images->is_array() && images->size() <= DiroCodexModelCache::kMaxImages));
  if (!ok) refuse("Unsupported Codex GLB resources.");
}

// The bytes an embedded image's view names within the binary chunk as it was read.
std::string_view embeddedImage(const OrderedJson& image, const OrderedJson& views, std::string_view bin) {
  const auto mime = image.find("mimeType");
  const auto viewIndex = image.find("bufferView");
  // The index is tested for type, sign and range before it is used on views, since the later
  // conditions and the lines below subscript with it.
  if (mime == image.end() || *mime != "image/png" || viewIndex == image.end() ||
      !viewIndex->is_number_integer() || viewIndex->get<std::int64_t>() < 0 ||
      viewIndex->get<std::int64_t>() >= static_cast<std::int64_t>(views.size()) ||
      !views[viewIndex->get<std::size_t>()].is_object()) {
    refuse("Incomplete Codex image.");
  }
  const OrderedJson& view = views[viewIndex->get<std::size_t>()];
  const std::optional<std::int64_t> offset = integerOr(view, "byteOffset", 0);
  // The two defaults differ on purpose: a missing offset means 0, while a missing length becomes
  // -1 and fails the bounds test.
  const std::optional<std::int64_t> length = integerOr(view, "byteLength", -1);
  const auto buffer = view.find("buffer");
  // Both numbers are known to be non-negative before they are added as unsigned 64-bit values, so
  // the sum cannot wrap past the comparison with the chunk's size.
  if (buffer == view.end() || !buffer->is_number_integer() || buffer->get<std::int64_t>() != 0 || !offset ||
      !length || *offset < 0 || *length < 0 ||
      static_cast<std::uint64_t>(*offset) + static_cast<std::uint64_t>(*length) > bin.size()) {
    refuse("Invalid Codex image bounds.");
  }
  return bin.substr(static_cast<std::size_t>(*offset), static_cast<std::size_t>(*length));
}

// Writes header, JSON chunk and binary chunk. The caller must pass bin with a length divisible by
// 4, as only the JSON is padded here.
std::string rebuiltGlb(const OrderedJson& document, const std::string& bin) {
  std::string json = document.dump();
  // Spaces are valid after a JSON document, so they can fill it to a multiple of 4: 10 bytes get 2
  // more, 12 get none.
  json.append((4 - json.size() % 4) % 4, ' ');
  // 28 is the 12-byte file header plus two 8-byte chunk headers.
  const std::uint64_t total = 28 + std::uint64_t{json.size()} + bin.size();
  if (total > DiroCodexModelCache::kMaxBytes) tooLarge();
  std::string out;
  out.reserve(static_cast<std::size_t>(total));
  putLittle32(out, kGlbMagic);
  putLittle32(out, 2);
  putLittle32(out, static_cast<std::uint32_t>(total));
  putLittle32(out, static_cast<std::uint32_t>(json.size()));
  putLittle32(out, kJsonChunk);
  out += json;
  putLittle32(out, static_cast<std::uint32_t>(bin.size()));
  putLittle32(out, kBinChunk);
  out += bin;
  return out;
}

// A file that cannot be opened reads as empty, which readChunks refuses as a bad header, so
// resolveOnce downloads the model afresh.
std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw platform::FileSystemError("Could not read the cached Codex model.");
  return bytes;
}

// Reports the current errno, so callers must restore it if another call came between the failure
// and this one.
[[noreturn]] void writeFailed(const std::filesystem::path& path) {
  throw platform::FileSystemError("Could not write the Codex model " + path.string() + ": " +
                                  std::strerror(errno));
}

// Writes `bytes` to `path`, flushed to the disk before it is closed.
void writeFlushed(const std::filesystem::path& path, std::string_view bytes) {
  // O_EXCL fails if the file already exists, so two writers cannot end up sharing one part file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) writeFailed(path);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // A write may be interrupted or take only part of the bytes; the loop retries the first case
    // and continues after the written part in the second.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // close may change errno, so the cause of the failed write is put back before it is
      // reported.
      const int saved = errno;
      ::close(fd);
      errno = saved;
      writeFailed(path);
    }
    written += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the caller renames the file; otherwise a crash could leave
  // the final name on incomplete contents.
  if (::fsync(fd) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    writeFailed(path);
  }
  if (::close(fd) != 0) writeFailed(path);
}

// Runs during cleanup, where an error of its own must not replace the exception being handled. A
// file that is already gone is no error.
void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

DiroCodexModelCache::DiroCodexModelCache(std::filesystem::path directory, DiroCodexDownload download,
                                         DiroCodexHttpsDependencies network)
    : directory_(std::move(directory)), download_(std::move(download)) {
  // An empty function selects the HTTPS download; the network settings are copied into it and so
  // last as long as it does.
  if (!download_) {
    download_ = [network](std::string uri, std::size_t maxBytes) {
      return DiroCodexModelCache::download(std::move(uri), maxBytes, network);
    };
  }
}

bool DiroCodexModelCache::isTrustedModelUrl(std::string_view url) {
  return url.size() <= kMaxUrlLength && libraryName(url, libraryFolder("models"), ".glb").has_value();
}

std::filesystem::path DiroCodexModelCache::defaultDirectory() {
  std::filesystem::path base;
  if (const char* cache = g_getenv("XDG_CACHE_HOME")) {
    base = cache;
  } else if (const char* home = g_getenv("HOME")) {
    base = std::string(home) + "/.cache";
  } else {
    base = g_get_tmp_dir();
  }
  return base.string() + "/orvonix-os/codex-models";
}

std::filesystem::path DiroCodexModelCache::cacheFileOf(std::string_view url) const {
  // The hash gives every URL a file name of fixed length without separators, whatever the URL
  // contains.
  return directory_ / (platform::sha256Hex(url) + ".glb");
}

// Both accepted forms end as the same absolute URL: "../images/a.png" and the full address of
// a.png in the images folder. completeModel depends on this to recognise a repeated image.
std::string DiroCodexModelCache::imageUri(std::string_view modelUrl, std::string_view imageUri) {
  (void)modelUrl;  // a trusted model lives in the library's model folder, beside its images
  if (const auto name = libraryName(imageUri, "../images/", ".png")) {
    return libraryFolder("images") + std::string(*name) + ".png";
  }
  if (libraryName(imageUri, libraryFolder("images"), ".png")) return std::string(imageUri);
  refuse("Unsupported Codex image URL.");
}

platform::Task<std::string> DiroCodexModelCache::resolve(std::string url) {
  if (!isTrustedModelUrl(url)) throw ArgumentError("url", url, "Unsupported artifact model URL.");
  std::shared_ptr<platform::SharedPending<std::string>>& slot = inFlight_[url];
  if (!slot) slot = std::make_shared<platform::SharedPending<std::string>>();
  // Holds its own share of the pending work. resolveOnceAndForget erases the map entry when it
  // ends, which would leave the reference `slot` dangling.
  const std::shared_ptr<platform::SharedPending<std::string>> pending = slot;
  auto start = [this, url] { return resolveOnceAndForget(url); };
  platform::Task<std::string> shared = pending->get(start);
  std::string path = co_await std::move(shared);
  co_return path;
}

// Wraps resolveOnce so that the URL leaves inFlight_ after success and failure alike. A later
// resolve then starts over and does not receive an old result or error.
platform::Task<std::string> DiroCodexModelCache::resolveOnceAndForget(std::string url) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::string path;
  std::exception_ptr failure;
  try {
    platform::Task<std::string> work = resolveOnce(url);
    path = co_await std::move(work);
  } catch (...) {
    // The failure is stored first because the ticket must be checked before inFlight_ is touched,
    // and is rethrown only after the entry has been erased.
    failure = std::current_exception();
  }
  ticket.check();  // the cache is gone, and its list of work with it
  inFlight_.erase(url);
  if (failure) std::rethrow_exception(failure);
  co_return path;
}

platform::Task<std::string> DiroCodexModelCache::resolveOnce(std::string url) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::filesystem::create_directories(directory_);
  const std::filesystem::path target = std::filesystem::absolute(cacheFileOf(url));
  // Holds the bytes still to be written. It stays empty until a cached file has had images added
  // or a download is ready.
  std::optional<std::string> completed;
  std::error_code sizeError;
  const std::uintmax_t cachedSize = std::filesystem::file_size(target, sizeError);
  // A missing file sets sizeError and an oversized one fails the limit, so both go straight to the
  // download without being read.
  if (!sizeError && cachedSize <= kMaxBytes) {
    try {
      std::string cached = readWhole(target);
      platform::Task<std::optional<std::string>> checking = completeModel(url, std::move(cached));
      completed = co_await std::move(checking);
      ticket.check();
      // No rebuilt bytes means the cached file already holds all its images and can be used as it
      // is. Only a FormatError below leads to a new download; a failed image fetch, for instance,
      // is passed on.
      if (!completed) co_return target.string();
    } catch (const FormatError&) {
      completed.reset();  // unusable: fetched afresh below
    }
  }

  // Process id and time set apart part files of different processes and attempts. The file lies
  // beside the target, so the rename stays within one directory.
  const std::filesystem::path part = target.string() + ".part." + std::to_string(::getpid()) + "." +
                                     std::to_string(g_get_real_time());
  try {
    if (!completed) {
      platform::Task<std::string> fetching = download_(url, kMaxBytes);
      std::string downloaded = co_await std::move(fetching);
      ticket.check();
      if (downloaded.size() > kMaxBytes) tooLarge();
      // Passes a copy, because the downloaded bytes themselves are written when completeModel
      // reports that nothing had to change.
      platform::Task<std::optional<std::string>> completing = completeModel(url, downloaded);
      std::optional<std::string> rebuilt = co_await std::move(completing);
      ticket.check();
      completed = rebuilt ? std::move(*rebuilt) : std::move(downloaded);
    }
    writeFlushed(part, *completed);
    // The rename replaces the target in one step, so a reader opening it finds either the old file
    // or the complete new one.
    std::filesystem::rename(part, target);
  } catch (...) {
    removeQuietly(part);
    throw;
  }
  removeQuietly(part);
  co_return target.string();
}

// Checks every image and returns the rebuilt file, or nullopt when no image was named by URL. The
// parameters are taken by value because chunks.bin points into bytes and must stay valid across
// the waits.
platform::Task<std::optional<std::string>> DiroCodexModelCache::completeModel(std::string url, std::string bytes) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  GlbChunks chunks = readChunks(bytes);
  OrderedJson& document = chunks.document;
  requireResources(document, chunks.bin.size());
  // requireResources has shown that the member exists, so this lookup inserts nothing.
  OrderedJson& views = document["bufferViews"];
  const auto imagesFound = document.find("images");
  // Stands in for a missing image list, so the loop runs zero times without adding an "images"
  // member to the document.
  OrderedJson noImages = OrderedJson::array();
  OrderedJson& images = imagesFound == document.end() ? noImages : *imagesFound;

  // A growing copy: fetched images are appended here while chunks.bin keeps the original extent,
  // against which embedded images are bounded.
  std::string bin(chunks.bin);
  // Maps each resolved image URL to the index of its buffer view, so an image used twice is
  // fetched and stored once.
  std::map<std::string, std::size_t> viewOfUrl;
  std::uint64_t pixels = 0;
  bool changed = false;
  for (OrderedJson& image : images) {
    if (!image.is_object()) refuse("Invalid Codex image.");
    std::string imageBytes;
    if (!image.contains("uri")) {
      imageBytes = std::string(embeddedImage(image, views, chunks.bin));
    } else {
      if (!image["uri"].is_string()) refuse("Invalid Codex image URL.");
      const std::string resolved = imageUri(url, image["uri"].get<std::string>());
      auto known = viewOfUrl.find(resolved);
      if (known == viewOfUrl.end()) {
        // What the limit leaves after the original file and the images added so far, padding
        // included. With a limit of 100, a 60-byte model and 12 bytes added, 28 remain for the
        // next image.
        const std::int64_t budget = static_cast<std::int64_t>(kMaxBytes) - static_cast<std::int64_t>(bytes.size()) -
                                    static_cast<std::int64_t>(bin.size() - chunks.bin.size());
        if (budget <= 0) tooLarge();
        platform::Task<std::string> fetching = download_(resolved, static_cast<std::size_t>(budget));
        imageBytes = co_await std::move(fetching);
        ticket.check();
        if (imageBytes.size() > static_cast<std::size_t>(budget)) tooLarge();
        // Must come before the append, since bin.size() is the offset at which the image will
        // start. The length leaves out the padding added afterwards.
        views.push_back(OrderedJson{{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", imageBytes.size()}});
        bin += imageBytes;
        // Zero bytes bring the chunk back to a multiple of 4, so the next image starts aligned and
        // rebuiltGlb gets the length it needs: 10 bytes become 12.
        bin.append((4 - bin.size() % 4) % 4, '\0');
        known = viewOfUrl.emplace(resolved, views.size() - 1).first;
      } else {
        const OrderedJson& view = views[known->second];
        imageBytes = bin.substr(view["byteOffset"].get<std::size_t>(), view["byteLength"].get<std::size_t>());
      }
      // Points the image at its view in place of the URL. Once this is saved, the next check of
      // the file treats it as embedded and needs no download.
      image["bufferView"] = known->second;
      image.erase("uri");
      image["mimeType"] = "image/png";
      changed = true;
    }
    // The total covers all image entries, so an image reused by two entries counts twice. The
    // limit is tested before this image goes to validateCodexPng.
    pixels += codexPngPixels(platform::asBytes(imageBytes));
    if (pixels > kMaxModelPixels) refuse("Codex textures exceed their pixel limit.");
    auto shared = std::make_shared<const platform::Bytes>(imageBytes.begin(), imageBytes.end());
    platform::Task<void> checking = validateCodexPng(std::move(shared));
    co_await std::move(checking);
    ticket.check();
  }
  if (!changed) co_return std::nullopt;
  // The single buffer must cover the images appended to the chunk, or their views would reach
  // beyond its declared length.
  document["buffers"][0]["byteLength"] = bin.size();
  co_return rebuiltGlb(document, bin);
}

platform::Task<std::string> DiroCodexModelCache::download(std::string uri, std::size_t maxBytes,
                                                          DiroCodexHttpsDependencies network) {
  ClientCloser closer{network.makeHttpClient ? network.makeHttpClient()
                                             : std::make_shared<platform::HttpClient>(
                                                   platform::HttpClientOptions{.connectTimeout = kWaitLimit})};
  closer.client->setUserAgent(kAgent);
  platform::HttpRequest request = platform::HttpRequest::get(uri);
  // A redirect is not followed and so ends as a status other than 200, keeping the request at the
  // address it was given.
  request.followRedirects = false;
  request.timeout = kWaitLimit;  // for the reply head, then for each chunk
  platform::Task<platform::HttpBodyStream> opening = closer.client->open(std::move(request));
  platform::HttpBodyStream response = co_await std::move(opening);
  if (response.status() != 200) {
    throw DiroCodexHttpError(uri, response.status(),
                             "Codex model request failed (" + std::to_string(response.status()) + ").");
  }
  const std::optional<std::uint64_t> length = declaredLength(response);
  if (length && *length > maxBytes) tooLarge();
  std::string bytes;
  while (true) {
    // Leaving on a failure drops the response, which abandons the rest of the body.
    platform::Task<std::optional<std::string>> reading = response.readChunk();
    std::optional<std::string> chunk = co_await std::move(reading);
    if (!chunk) break;
    // Counts the bytes that really arrive, which also covers a reply without a declared length.
    // The test precedes the append, so a body of exactly maxBytes passes.
    if (bytes.size() + chunk->size() > maxBytes) tooLarge();
    bytes += *chunk;
  }
  co_return bytes;
}

}  // namespace diro::codex
