#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "pulse_microphone.h"

namespace dictavox {

// Walks one recorded fragment in chunks of whole 16-bit samples, at most 3,200 bytes (100 ms)
// each, for as long as `listening` holds: `onChunk(bytes, length)` per chunk. A trailing odd
// byte is left unprocessed; a fragment without data (a hole in the stream) reads as silence.
template <typename OnChunk>
void ForEachChunk(const void* data, std::size_t size, const std::atomic<bool>& listening, OnChunk onChunk) {
  static const char kSilence[PulseMicrophone::kChunkBytes] = {};
  for (std::size_t offset = 0; listening.load();) {
    const std::size_t chunk = std::min<std::size_t>(size - offset, PulseMicrophone::kChunkBytes) & ~std::size_t{1};
    if (chunk == 0) break;
    onChunk(data ? static_cast<const char*>(data) + offset : kSilence, chunk);
    offset += chunk;
  }
}

}  // namespace dictavox
