#include <diro/devices/diro_jpeg_frame_decoder.h>

#include <algorithm>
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

void DiroJpegFrameDecoder::clear() {
  buffer_.clear();
  start_ = 0;
  endSearchFrom_ = 2;
}

void DiroJpegFrameDecoder::dropFront(std::size_t count) {
  start_ += count;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > buffer_.size() / 2 && start_ > 64 * 1024) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
}

std::vector<std::vector<std::uint8_t>> DiroJpegFrameDecoder::add(std::string_view chunk) {
  std::vector<std::vector<std::uint8_t>> frames;
  buffer_.insert(buffer_.end(), reinterpret_cast<const std::uint8_t*>(chunk.data()),
                 reinterpret_cast<const std::uint8_t*>(chunk.data()) + chunk.size());
  for (;;) {
    const std::uint8_t* data = buffer_.data() + start_;
    const std::size_t size = pendingBytes();
    const std::size_t begin = findMarker(data, size, 0, kStartOfImage);
    if (begin == size) {
      // No start marker: keep a trailing 0xFF, which may be the first half of one.
      if (size >= 2) dropFront(data[size - 1] == kMarker ? size - 1 : size);
      endSearchFrom_ = 2;
      return frames;
    }
    if (begin > 0) {
      dropFront(begin);
      endSearchFrom_ = 2;
      continue;
    }
    const std::size_t end = findMarker(data, size, std::max<std::size_t>(endSearchFrom_, 2), kEndOfImage);
    if (end == size) {
      if (size > kMaxPendingBytes) {
        dropFront(size);
        endSearchFrom_ = 2;
      } else {
        // The last byte may be the marker whose second half comes next.
        endSearchFrom_ = std::max<std::size_t>(2, size - 1);
      }
      return frames;
    }
    frames.emplace_back(data, data + end + 2);
    dropFront(end + 2);
    endSearchFrom_ = 2;
  }
}

}  // namespace diro::devices
