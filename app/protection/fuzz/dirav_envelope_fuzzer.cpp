// Protected files as they are found: the identity in the head of a phone file (read through
// the product's own file step), the identity of a whole envelope, and its opening with a key.
// Any bytes either give an identity (the same from the head as from the whole), nothing, or a
// FormatError; an envelope sealed around the bytes opens to them again.
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/protection/dirav_envelope.h>
#include <diro/protection/dirav_local_file.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace diro::protection;
namespace platform = diro::platform;

namespace {

const platform::Bytes kKey(32, 0x5A);

std::optional<std::string> identityOrNothing(platform::ByteView bytes, bool& refused) {
  try {
    return DiroDiravEnvelope::identity(bytes);
  } catch (const diro::FormatError&) {
    refused = true;
    return std::nullopt;
  }
}

// The head of a file on disk, read as the phone reads it.
std::optional<std::string> localIdentity(platform::ByteView bytes, bool& refused) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("dirav-fuzz-" + std::to_string(::getpid()) + ".bin");
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  try {
    return platform::runUntilComplete(diroLocalDiravIdentity(file));
  } catch (const diro::FormatError&) {
    refused = true;
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::ByteView bytes(data, size);
  bool wholeRefused = false;
  bool headRefused = false;
  const std::optional<std::string> whole = identityOrNothing(bytes, wholeRefused);
  const std::optional<std::string> head = localIdentity(bytes, headRefused);
  // The head holds every byte an identity needs, so a whole envelope's identity is its head's.
  if (whole && head != whole) __builtin_trap();

  if (whole) {
    try {
      (void)DiroDiravEnvelope::decrypt(bytes, kKey, *whole);
    } catch (const diro::FormatError&) {
    }
  }
  const std::string identity = whole.value_or("fuzzed|identity");
  const platform::Bytes sealed = DiroDiravEnvelope::encrypt(bytes, kKey, identity);
  if (DiroDiravEnvelope::decrypt(sealed, kKey, identity) != platform::Bytes(bytes.begin(), bytes.end())) {
    __builtin_trap();
  }
  return 0;
}
