/*
 * Checks a PNG's container without decoding its pixels. codexPngPixels compares the signature and
 * bounds the dimensions from the first 24 bytes, while validateCodexPngChunks walks the chunks
 * from byte 8 to the end chunk, checking lengths, types, checksums and order. The walk looks at
 * neither the signature nor the dimensions, so the two checks complement each other. Failures
 * leave through refuse as a FormatError, and validateCodexPng runs the walk on a worker.
 */
#include <diro/codex/codex_png.h>

#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <array>
#include <cstring>

namespace diro::codex {
namespace {

constexpr std::uint32_t kMaxSide = 4096;
// 4096 x 4096 is exactly 16,777,216, so an image at both side limits still passes; raising
// kMaxSide would make this the tighter bound.
constexpr std::uint64_t kMaxPixels = 16'777'216;
constexpr std::size_t kMaxChunks = 32'768;
constexpr std::uint32_t kMaxPaletteBytes = 768;
constexpr std::array<std::uint8_t, 8> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};

[[noreturn]] void refuse(const char* message) { throw FormatError(message); }

// The caller guarantees four readable bytes at `at`. The bytes are widened before shifting, since
// a promoted int could overflow at << 24; bytes 0, 0, 1, 0 give 256.
std::uint32_t bigEndian32(platform::ByteView bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

const std::array<std::uint32_t, 256>& crcTable() {
  // A function-local static: built by the first caller, on whichever thread, exactly once.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // One bit per step, lowest first: n = 128 shifts down to 1 in seven steps and the eighth
      // leaves 0xEDB88320 as entry 128.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  return table;
}

bool isLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAncillary(std::uint8_t first) { return (first & 0x20) != 0; }

bool headerPairAllowed(std::uint8_t depth, std::uint8_t colourType) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default: return false;
  }
}

}  // namespace

std::uint32_t codexPngCrc(platform::ByteView bytes) {
  const auto& table = crcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint64_t codexPngPixels(platform::ByteView bytes) {
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    refuse("Invalid Codex PNG image.");
  }
  const std::uint32_t width = bigEndian32(bytes, 16);
  const std::uint32_t height = bigEndian32(bytes, 20);
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || pixels > kMaxPixels) {
    refuse("Codex image exceeds its pixel limit.");
  }
  return pixels;
}

void validateCodexPngChunks(platform::ByteView bytes) {
  std::size_t chunks = 0;
  std::uint8_t depth = 0, colourType = 0;
  bool headerSeen = false, paletteSeen = false, dataSeen = false, dataEnded = false;
  std::uint64_t dataBytes = 0;
  std::size_t p = kSignature.size();
  while (p < bytes.size()) {
    // p is below the size here, so the subtraction cannot wrap; 12 is an empty chunk: length, type
    // and checksum of four bytes apiece.
    if (++chunks > kMaxChunks || bytes.size() - p < 12) refuse("Incomplete Codex PNG chunk.");
    const std::uint32_t length = bigEndian32(bytes, p);
    // The sum is taken in 64 bits: in 32, a length of 0xFFFFFFFF plus 12 would wrap to 11 and
    // pass. The reads of data and checksum below rely on this bound.
    if (std::uint64_t{length} + 12 > bytes.size() - p) refuse("Incomplete Codex PNG chunk.");
    const std::uint8_t* type = bytes.data() + p + 4;
    for (int i = 0; i < 4; ++i) {
      if (!isLetter(type[i])) refuse("Invalid Codex PNG chunk type.");
    }
    if (type[2] & 0x20) refuse("Invalid Codex PNG reserved chunk bit.");
    if (codexPngCrc(bytes.subspan(p + 4, 4 + std::size_t{length})) != bigEndian32(bytes, p + 8 + length)) {
      refuse("Corrupt Codex PNG checksum.");
    }
    const std::uint8_t* data = type + 4;
    const auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (!headerSeen && !(is("IHDR") && length == 13)) refuse("Invalid Codex PNG header chunk.");

    if (is("IHDR")) {
      if (headerSeen || length != 13) refuse("Invalid Codex PNG header chunk.");
      headerSeen = true;
      depth = data[8];
      colourType = data[9];
      if (!headerPairAllowed(depth, colourType) || data[10] != 0 || data[11] != 0 || data[12] > 1) {
        refuse("Unsupported Codex PNG header.");
      }
    } else if (is("PLTE")) {
      const bool typeTakesPalette = colourType == 2 || colourType == 3 || colourType == 6;
      // A palette may not hold more colours than an index can name: at depth 4 that is 16 entries,
      // so 48 bytes pass and 51 do not.
      const bool fitsDepth = colourType != 3 || length / 3 <= (1u << depth);
      if (paletteSeen || dataSeen || !typeTakesPalette || length == 0 || length > kMaxPaletteBytes ||
          length % 3 != 0 || !fitsDepth) {
        refuse("Invalid Codex PNG palette.");
      }
      paletteSeen = true;
    } else if (is("IDAT")) {
      // Data chunks must follow one another directly: an ancillary chunk after data sets
      // dataEnded, and a later IDAT is refused.
      if (dataEnded || (colourType == 3 && !paletteSeen)) refuse("Invalid Codex PNG image data order.");
      dataSeen = true;
      dataBytes += length;
    } else if (is("IEND")) {
      // dataSeen alone would accept empty data chunks, hence the byte total; the last comparison
      // refuses anything after the end chunk.
      if (length != 0 || !dataSeen || dataBytes == 0 || p + 12 != bytes.size()) {
        refuse("Incomplete Codex PNG image.");
      }
      return;
    } else {
      if (!isAncillary(type[0])) refuse("Unsupported Codex PNG critical chunk.");
      if (dataSeen) dataEnded = true;
    }
    p += 12 + std::size_t{length};
  }
  refuse("Missing Codex PNG end chunk.");
}

// The closure shares ownership of the bytes, so they stay alive while the worker reads them; the
// pointer must not be null.
platform::Task<void> validateCodexPng(std::shared_ptr<const platform::Bytes> bytes) {
  // A named local, not a temporary inside co_await (GCC 12 destroys such captures twice).
  auto walk = [bytes = std::move(bytes)] { validateCodexPngChunks(*bytes); };
  platform::Task<void> work = platform::runOnWorker(std::move(walk));
  co_await std::move(work);
}

}  // namespace diro::codex
