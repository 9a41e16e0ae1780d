#pragma once

// OstrelNativePublicReadCache: the public read cache as eight plain C functions of the kernel
// library ("ostrel_kernel_sd_cache_" + session, begin, read, buffer, populate, cancel, release,
// payload_destroy + "_v1"), looked up once on a worker. The kernel library of this system
// exports none of them, so with it the cache stays unbound: no volume, no reads, no fills.
//
// A payload block is a 40-byte header in the processor's byte order (ABI version 1, header
// size 40, status 0, the asset's native id, the session, the payload length, 0) followed by
// the payload. Every block is checked field by field before a byte of it is used; every block
// that read or buffer returned is destroyed once, and every non-zero handle is released once,
// also when the work fails. Native reads, fills, copies and digests run on workers, which get
// only the function addresses, the handle, the session and byte buffers.

#include <diro/files/ostrel_public_cache.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::files {

inline constexpr std::size_t kOstrelPayloadHeaderSize = 40;

class OstrelNativePublicReadCache final : public OstrelStudyReadCache {
 public:
  // Where the kernel library lies; devices::ostrelKernelLibraryPath() unless given. Called on
  // the worker that binds.
  using LibraryPath = std::function<std::filesystem::path()>;
  explicit OstrelNativePublicReadCache(LibraryPath libraryPath = {});
  ~OstrelNativePublicReadCache() override;

  platform::Task<void> prepare() override;
  platform::Task<std::optional<std::string>> read(std::shared_ptr<OstrelPublicCacheRequest> request) override;
  platform::Task<void> populate(std::shared_ptr<OstrelPublicCacheRequest> request, std::string bytes) override;
  std::optional<std::string> volumeGeneration() override;

  // Whether preparation found all eight functions.
  bool bound() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Whether a block's header holds every required value for `nativeId`, `session` and `length`.
bool ostrelValidPayloadHeader(const std::uint8_t* block, std::int64_t nativeId, std::int64_t session,
                              std::uint64_t length);

}  // namespace diro::files
