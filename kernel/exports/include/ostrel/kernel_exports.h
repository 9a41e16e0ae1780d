#pragma once

#include <stdint.h>

#include "ostrel/core/native_records.h"

// The four plain functions the kernel library exports. Every record is freed exactly once
// through the destroy function of its kind.
extern "C" {
OstrelNativeSnapshotV1* ostrel_kernel_snapshot_create_v1(uint32_t mode);
void ostrel_kernel_snapshot_destroy_v1(OstrelNativeSnapshotV1* snapshot);
DiroRootStorageV1* diro_root_storage_create_v1(void);
void diro_root_storage_destroy_v1(DiroRootStorageV1* storage);
}
