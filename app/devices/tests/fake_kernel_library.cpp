// A stand-in for the kernel library: it hands out whatever record the test set, allocated the
// way the real library does (its own allocator, freed only through its destroy functions),
// and counts every create and destroy so the test can check that each record came back once.
// Built in variants that leave out one pair of exports.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <set>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct RecordKind {
  std::vector<unsigned char> nextRecord;  // empty: create returns NULL
  std::set<void*> outstanding;
  long creates = 0;
  long destroys = 0;
};

struct FakeKernel {
  std::mutex mutex;
  RecordKind snapshot;
  RecordKind rootStorage;
  long foreignDestroys = 0;
  std::uint32_t lastMode = 0;
  // The thread of the last create: its kernel id, and the name of the last snapshot create's.
  long lastThread = 0;
  char lastThreadName[16] = {};
};

FakeKernel& kernel() {
  static FakeKernel instance;
  return instance;
}

void* createRecord(RecordKind& kind) {
  if (kind.nextRecord.empty()) return nullptr;
  // Exactly as long as the test made it, so a reader that reads past a record it was handed
  // shows under AddressSanitizer.
  void* record = std::malloc(kind.nextRecord.size());
  if (!record) return nullptr;
  std::memcpy(record, kind.nextRecord.data(), kind.nextRecord.size());
  kind.outstanding.insert(record);
  ++kind.creates;
  return record;
}

void destroyRecord(RecordKind& kind, void* record) {
  if (!record) return;
  if (kind.outstanding.erase(record) == 0) {
    // Not handed out by this kind, or already freed: never touch it.
    ++kernel().foreignDestroys;
    return;
  }
  ++kind.destroys;
  std::free(record);
}

}  // namespace

#ifndef FAKE_KERNEL_WITHOUT_SNAPSHOT
FAKE_EXPORT void* ostrel_kernel_snapshot_create_v1(std::uint32_t mode) {
  std::lock_guard lock(kernel().mutex);
  kernel().lastMode = mode;
  kernel().lastThread = static_cast<long>(gettid());
  pthread_getname_np(pthread_self(), kernel().lastThreadName, sizeof kernel().lastThreadName);
  return createRecord(kernel().snapshot);
}

FAKE_EXPORT void ostrel_kernel_snapshot_destroy_v1(void* record) {
  std::lock_guard lock(kernel().mutex);
  destroyRecord(kernel().snapshot, record);
}
#endif

#ifndef FAKE_KERNEL_WITHOUT_ROOT_STORAGE
FAKE_EXPORT void* diro_root_storage_create_v1() {
  std::lock_guard lock(kernel().mutex);
  kernel().lastThread = static_cast<long>(gettid());
  return createRecord(kernel().rootStorage);
}

FAKE_EXPORT void diro_root_storage_destroy_v1(void* record) {
  std::lock_guard lock(kernel().mutex);
  destroyRecord(kernel().rootStorage, record);
}
#endif

// Control of the test. A record of size 0 makes the next creates return NULL.
FAKE_EXPORT void fake_kernel_set_snapshot(const unsigned char* bytes, std::size_t size) {
  std::lock_guard lock(kernel().mutex);
  kernel().snapshot.nextRecord.assign(bytes, bytes + size);
}

FAKE_EXPORT void fake_kernel_set_root_storage(const unsigned char* bytes, std::size_t size) {
  std::lock_guard lock(kernel().mutex);
  kernel().rootStorage.nextRecord.assign(bytes, bytes + size);
}

struct FakeKernelCounts {
  long snapshotCreates;
  long snapshotDestroys;
  long rootStorageCreates;
  long rootStorageDestroys;
  long foreignDestroys;
  std::uint32_t lastMode;
  long lastThread;
  char lastThreadName[16];
};

FAKE_EXPORT void fake_kernel_counts(FakeKernelCounts* counts) {
  std::lock_guard lock(kernel().mutex);
  *counts = {kernel().snapshot.creates,    kernel().snapshot.destroys,
             kernel().rootStorage.creates, kernel().rootStorage.destroys,
             kernel().foreignDestroys,     kernel().lastMode,
             kernel().lastThread,          {}};
  std::memcpy(counts->lastThreadName, kernel().lastThreadName, sizeof counts->lastThreadName);
}

FAKE_EXPORT void fake_kernel_reset() {
  std::lock_guard lock(kernel().mutex);
  kernel().snapshot = {};
  kernel().rootStorage = {};
  kernel().foreignDestroys = 0;
  kernel().lastMode = 0;
  kernel().lastThread = 0;
  std::memset(kernel().lastThreadName, 0, sizeof kernel().lastThreadName);
}
