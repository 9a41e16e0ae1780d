#include <diro/devices/diro_jpeg_frame_decoder.h>

#include <cstring>

namespace diro::devices {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;

// The first index at or after `from` where `kMarker` is followed by `second`, or `size`.
std::size_t findMarker(const std::uint8_t* data, std::size_t size, std::size_t from, std::uint8_t second) {
  while (from + 1 < size) {
    const void* hit = std::memchr(data + from, kMarker, size - from - 1);
    if (!hit) return size;
    const std::size_t at = static_cast<const std::uint8_t*>(hit) - data;
    if (data[at + 1] == second) return at;
    from = at + 1;
  }
  return size;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> DiroJpegFrameDecoder::add(std::string_view chunk) {
  std::vector<std::vector<std::uint8_t>> frames;
  const auto* data = reinterpret_cast<const std::uint8_t*>(chunk.data());
  std::size_t size = chunk.size();
  if (size == 0) return frames;

  if (buffer_.size() == 1) {
    // A lone 0xFF: a start marker when this chunk goes on with 0xD8.
    if (data[0] != kStartOfImage) {
      buffer_.clear();
    } else {
      buffer_.push_back(kStartOfImage);
      ++data;
      --size;
    }
  }
  if (!buffer_.empty()) {
    // The pending frame's end: across the boundary (its last byte 0xFF, never one of the start
    // marker's, and this chunk's first 0xD9) or inside this chunk.
    std::size_t taken = size;
    bool finished = false;
    if (buffer_.size() >= 3 && buffer_.back() == kMarker && size >= 1 && data[0] == kEndOfImage) {
      taken = 1;
      finished = true;
    } else if (const std::size_t end = findMarker(data, size, 0, kEndOfImage); end < size) {
      taken = end + 2;
      finished = true;
    }
    buffer_.insert(buffer_.end(), data, data + taken);
    if (!finished) {
      if (buffer_.size() > kMaxPendingBytes) buffer_.clear();
      return frames;
    }
    frames.push_back(std::move(buffer_));
    buffer_.clear();
    data += taken;
    size -= taken;
  }
  scanFresh(data, size, frames);
  return frames;
}

void DiroJpegFrameDecoder::scanFresh(const std::uint8_t* data, std::size_t size,
                                     std::vector<std::vector<std::uint8_t>>& frames) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t begin = findMarker(data, size, at, kStartOfImage);
    if (begin == size) {
      // No start marker: keep a trailing 0xFF, which may be the first half of one.
      if (size > at && data[size - 1] == kMarker) buffer_.assign(1, kMarker);
      return;
    }
    const std::size_t end = findMarker(data, size, begin + 2, kEndOfImage);
    if (end == size) {
      buffer_.assign(data + begin, data + size);
      if (buffer_.size() > kMaxPendingBytes) buffer_.clear();
      return;
    }
    frames.emplace_back(data + begin, data + end + 2);
    at = end + 2;
  }
}

}  // namespace diro::devices
