/*
 * Reports the size of the root file system in a heap record that the caller hands back for
 * deletion.
 */
#include <sys/statvfs.h>

#include <new>

#include "diro/service/root_storage.h"
#include "ostrel/kernel_exports.h"

extern "C" {

__attribute__((visibility("default"))) DiroRootStorageV1* diro_root_storage_create_v1(void) {
  auto* record = new (std::nothrow) DiroRootStorageV1;
  if (record == nullptr) return nullptr;
  // Filled first, so a failed statvfs still returns a complete record; null means only failed
  // allocation.
  diro::service::detail::FillUnavailableRootStorage(*record);
  struct statvfs fs {};
  if (::statvfs("/", &fs) != 0) return record;
  diro::service::detail::FillRootStorage(*record, fs.f_frsize, fs.f_blocks, fs.f_bfree, fs.f_bavail);
  return record;
}

__attribute__((visibility("default"))) void diro_root_storage_destroy_v1(DiroRootStorageV1* storage) {
  delete storage;
}

}  // extern "C"
