#pragma once

// The plain exported interface of libvorn_wendril: the same correction copied into
// caller-owned fixed-size records. No exception ever leaves these functions.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  DIRO_WENDRIL_STATUS_OK = 0,
  DIRO_WENDRIL_STATUS_BAD_ARGUMENTS = 1,
  DIRO_WENDRIL_STATUS_NOT_PROCESSED = 2,
  DIRO_WENDRIL_STATUS_ARRAY_TOO_SMALL = 3,
  DIRO_WENDRIL_STATUS_FAILURE = 4,
};

enum { DIRO_WENDRIL_REPLACEMENT_CAPACITY = 64 };

typedef struct diro_wendril_result {
  uint32_t status;
  uint32_t padding;
  uint64_t written;
  uint64_t total;
} diro_wendril_result;

typedef struct diro_wendril_edit {
  uint64_t start;
  uint64_t end;
  uint64_t replacement_length;
  // Not zero-terminated when the replacement is exactly 64 bytes long.
  char replacement[DIRO_WENDRIL_REPLACEMENT_CAPACITY];
} diro_wendril_edit;

__attribute__((visibility("default"))) diro_wendril_result diro_wendril_correct(
    const char* text, size_t length, uint32_t flags, diro_wendril_edit* edits, size_t capacity);

// The version of this plain interface.
__attribute__((visibility("default"))) int diro_wendril_version(void);

#ifdef __cplusplus
}
#endif
