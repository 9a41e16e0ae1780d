#include <diro/devices/native_library_location.h>
#include <diro/files/ostrel_public_cache_native.h>
#include <diro/platform/completer.h>
#include <diro/platform/crypto.h>
#include <diro/platform/worker.h>

#include <dlfcn.h>

#include <array>
#include <cstring>

namespace diro::files {
namespace {

using SessionFunction = std::int64_t (*)();
using BeginFunction = std::int64_t (*)(std::int64_t operation, std::int64_t nativeId, std::int64_t session);
using BlockFunction = void* (*)(std::int64_t handle);
using PopulateFunction = std::uint32_t (*)(std::int64_t handle, const void* bytes, std::uint64_t length);
using HandleFunction = void (*)(std::int64_t handle);
using DestroyFunction = void (*)(void* block);

constexpr std::array<const char*, 8> kNames = {"session", "begin",  "read",    "buffer",
                                               "populate", "cancel", "release", "payload_destroy"};
enum Slot { kSession, kBegin, kRead, kBuffer, kPopulate, kCancel, kRelease, kPayloadDestroy };

constexpr std::int64_t kReadOperation = 1;
constexpr std::int64_t kPopulateOperation = 2;

// Plain numbers only: what a worker gets and rebuilds the functions from.
using Addresses = std::array<std::uintptr_t, 8>;

template <class F>
F function(const Addresses& addresses, Slot slot) {
  return reinterpret_cast<F>(addresses[slot]);
}

std::optional<Addresses> loadBindings(const OstrelNativePublicReadCache::LibraryPath& libraryPath) {
  try {
    const std::filesystem::path library = libraryPath ? libraryPath() : devices::ostrelKernelLibraryPath();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    Addresses addresses{};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const std::string name = std::string("ostrel_kernel_sd_cache_") + kNames[i] + "_v1";
      addresses[i] = reinterpret_cast<std::uintptr_t>(dlsym(handle, name.c_str()));
      if (addresses[i] == 0) {
        dlclose(handle);
        return std::nullopt;
      }
    }
    // The library stays open for the process: its functions are called from now on.
    return addresses;
  } catch (...) {
    return std::nullopt;
  }
}

// Destroys a block once, however the work leaves.
class BlockGuard {
 public:
  BlockGuard(const Addresses& addresses, void* block) : destroy_(function<DestroyFunction>(addresses, kPayloadDestroy)), block_(block) {}
  BlockGuard(const BlockGuard&) = delete;
  BlockGuard& operator=(const BlockGuard&) = delete;
  ~BlockGuard() { destroy_(block_); }

 private:
  DestroyFunction destroy_;
  void* block_;
};

std::optional<std::string> readWorker(const Addresses& addresses, std::int64_t handle,
                                      const OstrelPublicStudyAsset& asset, std::int64_t session) {
  void* block = function<BlockFunction>(addresses, kRead)(handle);
  if (!block) return std::nullopt;
  BlockGuard guard(addresses, block);
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  if (!ostrelValidPayloadHeader(bytes, asset.nativeId, session, asset.length)) return std::nullopt;
  std::string copy(reinterpret_cast<const char*>(bytes + kOstrelPayloadHeaderSize), asset.length);
  if (platform::sha256Hex(copy) != asset.sha256) return std::nullopt;
  return copy;
}

void populateWorker(const Addresses& addresses, std::int64_t handle, const OstrelPublicStudyAsset& asset,
                    std::int64_t session, const std::string& bytes) {
  if (bytes.size() != asset.length || platform::sha256Hex(bytes) != asset.sha256) return;
  void* block = function<BlockFunction>(addresses, kBuffer)(handle);
  if (!block) return;
  BlockGuard guard(addresses, block);
  auto* target = static_cast<std::uint8_t*>(block);
  if (!ostrelValidPayloadHeader(target, asset.nativeId, session, asset.length)) return;
  std::memcpy(target + kOstrelPayloadHeaderSize, bytes.data(), bytes.size());
  function<PopulateFunction>(addresses, kPopulate)(handle, target + kOstrelPayloadHeaderSize, asset.length);
}

template <class T>
T field(const std::uint8_t* block, std::size_t offset) {
  T value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

}  // namespace

bool ostrelValidPayloadHeader(const std::uint8_t* block, std::int64_t nativeId, std::int64_t session,
                              std::uint64_t length) {
  return field<std::uint32_t>(block, 0) == 1 && field<std::uint32_t>(block, 4) == kOstrelPayloadHeaderSize &&
         field<std::uint32_t>(block, 8) == 0 &&
         static_cast<std::int64_t>(field<std::uint32_t>(block, 12)) == nativeId &&
         field<std::int64_t>(block, 16) == session && field<std::uint64_t>(block, 24) == length &&
         field<std::uint64_t>(block, 32) == 0;
}

struct OstrelNativePublicReadCache::State {
  LibraryPath libraryPath;
  std::optional<platform::Completer<void>> prepared;
  std::optional<Addresses> addresses;

  // 0 when unbound, no volume or the call fails.
  std::int64_t observedSession() const {
    if (!addresses) return 0;
    try {
      const std::int64_t session = function<SessionFunction>(*addresses, kSession)();
      return session < 1 ? 0 : session;
    } catch (...) {
      return 0;
    }
  }
};

namespace {

using Work = std::function<platform::Task<std::optional<std::string>>(const Addresses&, std::int64_t handle,
                                                                      std::int64_t session)>;

platform::Task<std::optional<std::string>> operate(std::shared_ptr<OstrelNativePublicReadCache::State> state,
                                                   std::shared_ptr<OstrelPublicCacheRequest> request,
                                                   std::int64_t operation, Work work) {
  if (request->cancelled() || !state->addresses) co_return std::nullopt;
  const Addresses addresses = *state->addresses;
  const std::int64_t session = state->observedSession();
  if (session == 0 || request->generation() != "ostrel-sd:" + std::to_string(session)) co_return std::nullopt;
  const auto cancel = function<HandleFunction>(addresses, kCancel);
  const auto release = function<HandleFunction>(addresses, kRelease);
  const std::int64_t handle =
      function<BeginFunction>(addresses, kBegin)(operation, request->asset().nativeId, session);
  if (handle == 0) co_return std::nullopt;
  if (handle < 0) {
    cancel(handle);
    release(handle);
    co_return std::nullopt;
  }
  platform::Subscription cancelling = request->onCancel([cancel, handle] { cancel(handle); });
  std::optional<std::string> result;
  if (request->cancelled()) {
    cancel(handle);
  } else {
    try {
      platform::Task<std::optional<std::string>> working = work(addresses, handle, session);
      result = co_await std::move(working);
      if (request->cancelled() || state->observedSession() != session) result.reset();
    } catch (...) {
      result.reset();
    }
  }
  // A cancel after the work ended must not reach the handle once it is released.
  cancelling.cancel();
  release(handle);
  co_return result;
}

}  // namespace

OstrelNativePublicReadCache::OstrelNativePublicReadCache(LibraryPath libraryPath)
    : state_(std::make_shared<State>()) {
  state_->libraryPath = std::move(libraryPath);
}

OstrelNativePublicReadCache::~OstrelNativePublicReadCache() = default;

bool OstrelNativePublicReadCache::bound() const { return state_->addresses.has_value(); }

platform::Task<void> OstrelNativePublicReadCache::prepare() {
  std::shared_ptr<State> state = state_;
  if (!state->prepared) {
    platform::Completer<void> prepared;
    state->prepared = prepared;
    platform::spawn([](std::shared_ptr<State> state, platform::Completer<void> prepared) -> platform::Task<void> {
      LibraryPath libraryPath = state->libraryPath;
      auto binding = platform::runOnWorker([libraryPath] { return loadBindings(libraryPath); });
      state->addresses = co_await std::move(binding);
      prepared.complete();
    }(state, prepared));
  }
  platform::Completer<void> prepared = *state->prepared;
  co_await prepared;
}

std::optional<std::string> OstrelNativePublicReadCache::volumeGeneration() {
  const std::int64_t session = state_->observedSession();
  if (session == 0) return std::nullopt;
  return "ostrel-sd:" + std::to_string(session);
}

platform::Task<std::optional<std::string>> OstrelNativePublicReadCache::read(
    std::shared_ptr<OstrelPublicCacheRequest> request) {
  const OstrelPublicStudyAsset asset = request->asset();
  Work work = [asset](const Addresses& addresses, std::int64_t handle, std::int64_t session) {
    return platform::runOnWorker(
        [addresses, handle, asset, session] { return readWorker(addresses, handle, asset, session); });
  };
  platform::Task<std::optional<std::string>> operating = operate(state_, request, kReadOperation, std::move(work));
  co_return co_await std::move(operating);
}

platform::Task<void> OstrelNativePublicReadCache::populate(std::shared_ptr<OstrelPublicCacheRequest> request,
                                                           std::string bytes) {
  if (bytes.size() != request->asset().length || request->cancelled()) co_return;
  const OstrelPublicStudyAsset asset = request->asset();
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  Work work = [asset, shared](const Addresses& addresses, std::int64_t handle, std::int64_t session) {
    return platform::runOnWorker([addresses, handle, asset, session, shared]() -> std::optional<std::string> {
      populateWorker(addresses, handle, asset, session, *shared);
      return std::nullopt;
    });
  };
  platform::Task<std::optional<std::string>> operating = operate(state_, request, kPopulateOperation, std::move(work));
  (void)co_await std::move(operating);
}

}  // namespace diro::files
