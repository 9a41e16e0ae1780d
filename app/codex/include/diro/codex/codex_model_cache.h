#pragma once

// DiroCodexModelCache turns the address of an artifact's 3D model on the public library into
// the absolute path of a complete local copy the runner's model viewer can open: downloaded
// once, its container checked, its external PNG textures downloaded and embedded into the
// binary chunk (so the file stands alone), every texture walked chunk by chunk, and written
// by rename into the cache directory under the SHA-256 of the address. A later request for
// the same address is answered from the disk after the same checks, without the network.
// Concurrent requests for one address share one piece of work. Work that outlives the cache
// (a download that returns after it was destroyed) ends there with GuardLost, touching nothing.
//
//   DiroCodexModelCache& cache = sharedModelCache();
//   std::string path = co_await cache.resolve(url);

#include <diro/codex/codex_library.h>
#include <diro/platform/crypto.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace diro::codex {

// Fetches `uri` whole, refusing more than `maxBytes`.
using DiroCodexDownload = std::function<platform::Task<std::string>(std::string uri, std::size_t maxBytes)>;

class DiroCodexModelCache {
 public:
  static constexpr std::size_t kMaxBytes = 33'554'432;
  static constexpr std::size_t kMaxUrlLength = 240;
  static constexpr std::size_t kMaxImages = 32;
  static constexpr std::uint64_t kMaxModelPixels = 67'108'864;

  // With no download, models come over HTTPS (see download()) through `network`'s clients.
  explicit DiroCodexModelCache(std::filesystem::path directory = defaultDirectory(),
                               DiroCodexDownload download = {},
                               DiroCodexHttpsDependencies network = {});
  DiroCodexModelCache(const DiroCodexModelCache&) = delete;
  DiroCodexModelCache& operator=(const DiroCodexModelCache&) = delete;

  // The absolute path of a complete cached model. An address longer than 240 characters or
  // outside the library's model folder fails with ArgumentError "Unsupported artifact model URL.".
  platform::Task<std::string> resolve(std::string url);

  // "https://<library host>/artifacts/models/<name>.glb", the name 1 to 128 letters, digits,
  // "_" or "-" and beginning with a letter or digit; at most 240 characters.
  static bool isTrustedModelUrl(std::string_view url);
  // $XDG_CACHE_HOME, else $HOME/.cache, else the temporary directory; then "/orvonix-os/codex-models".
  static std::filesystem::path defaultDirectory();
  // The file a model's address is kept in.
  std::filesystem::path cacheFileOf(std::string_view url) const;

  // One GET with the agent "OrvonixOS/2.8.1", redirects not followed, 30 seconds for the reply
  // head and for each chunk after it, on a client of its own that is closed at the end.
  // DiroCodexHttpError "Codex model request failed (<status>)." for any status but 200;
  // FileSystemError "Codex model exceeds its byte limit." past `maxBytes`, declared or streamed.
  static platform::Task<std::string> download(std::string uri, std::size_t maxBytes,
                                              DiroCodexHttpsDependencies network = {});

  // The model with its external textures embedded and every texture checked; nullopt when
  // the model was complete already (it is then used exactly as it is). FormatError for a
  // container or texture it refuses.
  platform::Task<std::optional<std::string>> completeModel(std::string url, std::string bytes);

  // The absolute address of an image a model at `modelUrl` names: "../images/<name>.png" or
  // the library's own "https://<host>/artifacts/images/<name>.png";
  // FormatError "Unsupported Codex image URL." otherwise.
  static std::string imageUri(std::string_view modelUrl, std::string_view imageUri);

 private:
  platform::Task<std::string> resolveOnceAndForget(std::string url);
  platform::Task<std::string> resolveOnce(std::string url);

  std::filesystem::path directory_;
  DiroCodexDownload download_;
  std::map<std::string, std::shared_ptr<platform::SharedPending<std::string>>> inFlight_;
  // Declared last: it ends first, so that no work of the cache resumes into what follows.
  platform::Lifetime lifetime_;
};

}  // namespace diro::codex
