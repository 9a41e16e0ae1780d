// libzip is not linked into the application library: it and the compressors it brings (bzip2,
// XZ, Zstandard, and libcrypto) would load before the first frame, and only unpacking a
// downloaded speech model reads an archive. The libzip functions that unpacking calls are
// defined here and bind to the real ones on the first call, from any thread.
#include <diro_engine/lazy_library.h>
#include <zip.h>

namespace {
constexpr char kZipLibrary[] = DIRO_ZIP_LIBRARY;
}  // namespace

#define DIRO_ZIP_ENTRY(...) DIRO_LAZY_ENTRY(kZipLibrary, __VA_ARGS__)

DIRO_ZIP_ENTRY(void, zip_discard, (zip_t * archive), (archive))
DIRO_ZIP_ENTRY(int, zip_error_code_zip, (const zip_error_t* error), (error))
DIRO_ZIP_ENTRY(int, zip_fclose, (zip_file_t * file), (file))
DIRO_ZIP_ENTRY(zip_error_t*, zip_file_get_error, (zip_file_t * file), (file))
DIRO_ZIP_ENTRY(int, zip_file_get_external_attributes,
               (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t* system, zip_uint32_t* attributes),
               (archive, index, flags, system, attributes))
DIRO_ZIP_ENTRY(zip_file_t*, zip_fopen_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
               (archive, index, flags))
DIRO_ZIP_ENTRY(zip_int64_t, zip_fread, (zip_file_t * file, void* buffer, zip_uint64_t length), (file, buffer, length))
DIRO_ZIP_ENTRY(zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags), (archive, flags))
DIRO_ZIP_ENTRY(zip_t*, zip_open, (const char* path, int flags, int* error), (path, flags, error))
DIRO_ZIP_ENTRY(int, zip_stat_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat),
               (archive, index, flags, stat))
DIRO_ZIP_ENTRY(void, zip_stat_init, (zip_stat_t * stat), (stat))
