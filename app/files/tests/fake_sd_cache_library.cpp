// A stand-in kernel library that exports the eight public read cache functions, with a few
// controls of its own that the tests call through the same loaded library. Blocks are made
// with malloc and counted; reads can be held until cancelled, and the session can move while
// a read runs.

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Header {
  std::uint32_t abi = 1;
  std::uint32_t headerSize = 40;
  std::uint32_t status = 0;
  std::uint32_t nativeId = 0;
  std::int64_t session = 0;
  std::uint64_t length = 0;
  std::uint64_t reserved = 0;
};
static_assert(sizeof(Header) == 40);

std::mutex mutex;
std::condition_variable changed;
std::int64_t session = 1;
std::int64_t fixedHandle = 0;  // 0: handles count up from 1
std::int64_t nextHandle = 1;
bool holdReads = false;
bool moveSessionOnRead = false;
bool payloadSet = false;
std::string payload;
Header payloadHeader;  // as given; the session is the handle's unless overridden
Header bufferHeader;   // of the blocks that buffer returns; the session is the handle's
bool sessionOverridden = false;
std::map<std::string, std::vector<std::int64_t>> calls;
std::map<std::int64_t, std::int64_t> handleSession;
std::map<std::int64_t, bool> cancelled;
std::map<void*, bool> liveBlocks;
std::string populated;

void* makeBlock(const Header& header, const std::string& bytes) {
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(Header) + bytes.size() + 1));
  std::memcpy(block, &header, sizeof header);
  std::memcpy(block + sizeof header, bytes.data(), bytes.size());
  liveBlocks[block] = true;
  return block;
}

}  // namespace

EXPORT std::int64_t ostrel_kernel_sd_cache_session_v1() {
  std::lock_guard lock(mutex);
  calls["session"].push_back(session);
  return session;
}

EXPORT std::int64_t ostrel_kernel_sd_cache_begin_v1(std::int64_t operation, std::int64_t nativeId, std::int64_t at) {
  std::lock_guard lock(mutex);
  calls["begin"].push_back(operation);
  calls["begin-asset"].push_back(nativeId);
  const std::int64_t handle = fixedHandle != 0 ? fixedHandle : nextHandle++;
  handleSession[handle] = at;
  return handle;
}

EXPORT void* ostrel_kernel_sd_cache_read_v1(std::int64_t handle) {
  std::unique_lock lock(mutex);
  calls["read"].push_back(handle);
  changed.wait(lock, [&] { return !holdReads || cancelled[handle]; });
  if (moveSessionOnRead) ++session;
  if (cancelled[handle] || !payloadSet) return nullptr;
  Header header = payloadHeader;
  if (!sessionOverridden) header.session = handleSession[handle];
  return makeBlock(header, payload);
}

EXPORT void* ostrel_kernel_sd_cache_buffer_v1(std::int64_t handle) {
  std::lock_guard lock(mutex);
  calls["buffer"].push_back(handle);
  Header header = bufferHeader;
  header.session = handleSession[handle];
  return makeBlock(header, std::string(header.length, '\0'));
}

EXPORT std::uint32_t ostrel_kernel_sd_cache_populate_v1(std::int64_t handle, const void* bytes, std::uint64_t length) {
  std::lock_guard lock(mutex);
  calls["populate"].push_back(handle);
  populated.assign(static_cast<const char*>(bytes), length);
  return 0;
}

EXPORT void ostrel_kernel_sd_cache_cancel_v1(std::int64_t handle) {
  std::lock_guard lock(mutex);
  calls["cancel"].push_back(handle);
  cancelled[handle] = true;
  changed.notify_all();
}

EXPORT void ostrel_kernel_sd_cache_release_v1(std::int64_t handle) {
  std::lock_guard lock(mutex);
  calls["release"].push_back(handle);
}

EXPORT void ostrel_kernel_sd_cache_payload_destroy_v1(void* block) {
  std::lock_guard lock(mutex);
  calls["destroy"].push_back(liveBlocks.erase(block) ? 1 : 0);
  std::free(block);
}

// Controls of the tests.

EXPORT void fake_sd_cache_reset() {
  std::lock_guard lock(mutex);
  session = 1;
  fixedHandle = 0;
  nextHandle = 1;
  holdReads = false;
  moveSessionOnRead = false;
  payloadSet = false;
  payload.clear();
  payloadHeader = Header{};
  bufferHeader = Header{};
  sessionOverridden = false;
  calls.clear();
  handleSession.clear();
  cancelled.clear();
  populated.clear();
}

EXPORT void fake_sd_cache_set_session(std::int64_t value) {
  std::lock_guard lock(mutex);
  session = value;
}

EXPORT void fake_sd_cache_set_begin(std::int64_t handle) {
  std::lock_guard lock(mutex);
  fixedHandle = handle;
}

EXPORT void fake_sd_cache_hold_reads(bool hold) {
  std::lock_guard lock(mutex);
  holdReads = hold;
  changed.notify_all();
}

EXPORT void fake_sd_cache_move_session_on_read(bool move) {
  std::lock_guard lock(mutex);
  moveSessionOnRead = move;
}

// The payload that reads return and the header it carries; `headerField` (0 to 6, -1 for none)
// is set to `value` to spoil one field.
EXPORT void fake_sd_cache_set_payload(const char* bytes, std::uint64_t length, std::uint32_t nativeId,
                                      int headerField, std::int64_t value) {
  std::lock_guard lock(mutex);
  payloadSet = true;
  payload.assign(bytes, length);
  payloadHeader = Header{};
  payloadHeader.nativeId = nativeId;
  payloadHeader.length = length;
  sessionOverridden = headerField == 4;
  switch (headerField) {
    case 0: payloadHeader.abi = static_cast<std::uint32_t>(value); break;
    case 1: payloadHeader.headerSize = static_cast<std::uint32_t>(value); break;
    case 2: payloadHeader.status = static_cast<std::uint32_t>(value); break;
    case 3: payloadHeader.nativeId = static_cast<std::uint32_t>(value); break;
    case 4: payloadHeader.session = value; break;
    case 5: payloadHeader.length = static_cast<std::uint64_t>(value); break;
    case 6: payloadHeader.reserved = static_cast<std::uint64_t>(value); break;
    default: break;
  }
}

// The asset that buffer makes room for.
EXPORT void fake_sd_cache_take_fills(std::uint32_t nativeId, std::uint64_t length) {
  std::lock_guard lock(mutex);
  bufferHeader.nativeId = nativeId;
  bufferHeader.length = length;
}

// How many calls of `name` were made ("session", "begin", "read", "buffer", "populate",
// "cancel", "release", "destroy"), with the argument `argument` when it is not -1000.
EXPORT std::int64_t fake_sd_cache_calls(const char* name, std::int64_t argument) {
  std::lock_guard lock(mutex);
  std::int64_t count = 0;
  for (std::int64_t value : calls[name]) count += argument == -1000 || value == argument;
  return count;
}

EXPORT std::int64_t fake_sd_cache_live_blocks() {
  std::lock_guard lock(mutex);
  return static_cast<std::int64_t>(liveBlocks.size());
}

EXPORT std::uint64_t fake_sd_cache_populated(char* out, std::uint64_t room) {
  std::lock_guard lock(mutex);
  std::memcpy(out, populated.data(), std::min<std::uint64_t>(room, populated.size()));
  return populated.size();
}
