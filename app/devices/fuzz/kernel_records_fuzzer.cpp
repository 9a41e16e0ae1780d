// Feeds arbitrary bytes to the two record decoders, as a kernel library would hand them over:
// a record is at least as long as its own size word claims.
#include <diro/devices/diro_root_storage_record.h>
#include <diro/devices/ostrel_kernel_snapshot_record.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  // The first byte picks the decoder; the rest is the record, padded to the size it claims.
  const bool snapshot = data[0] & 1;
  std::vector<unsigned char> record(data + 1, data + size);
  std::uint32_t claimed = 0;
  std::memcpy(&claimed, record.data() + 4, sizeof claimed);
  const std::size_t expected =
      snapshot ? diro::devices::kOstrelSnapshotSize : diro::devices::kRootStorageSize;
  if (claimed == expected && record.size() < expected) record.resize(expected, 0);
  if (snapshot) {
    (void)diro::devices::decodeOstrelKernelSnapshot(record.data());
  } else {
    (void)diro::devices::decodeDiroRootStorageRecord(record.data());
  }
  return 0;
}
