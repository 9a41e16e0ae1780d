#pragma once

// The texture checks a 3D artifact passes before the model cache keeps it: a constant-time
// header check that counts pixels (for the per-model budget) and a walk over every chunk that
// accepts only a plainly structured PNG with correct checksums. The image data is never
// decompressed; the runner's viewer decodes it, and these checks keep malformed, oversized or
// unusual files from reaching that decoder. Every refusal is a FormatError.

#include <diro/platform/crypto.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <memory>

namespace diro::codex {

// Width × height (1 to 4096 a side, at most 16,777,216 pixels).
std::uint64_t codexPngPixels(platform::ByteView bytes);

// The chunk walk after the signature (which codexPngPixels checks).
void validateCodexPngChunks(platform::ByteView bytes);

// The walk on a worker thread; the bytes are shared with it, not copied.
platform::Task<void> validateCodexPng(std::shared_ptr<const platform::Bytes> bytes);

// The CRC-32 of PNG chunks (reflected polynomial 0xEDB88320), through a table built once.
std::uint32_t codexPngCrc(platform::ByteView bytes);

}  // namespace diro::codex
