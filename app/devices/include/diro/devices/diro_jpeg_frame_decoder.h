#pragma once

// DiroJpegFrameDecoder: cuts a stream of concatenated JPEG images (the camera's standard
// output) into single images. It only looks for the start marker (FF D8) and the end marker
// (FF D9); the segments between them are not parsed. Bytes before a start marker are dropped,
// and a picture that grows past 2 MiB without an end marker is thrown away whole, so a broken
// stream never makes the buffer grow without bound.
//
//   DiroJpegFrameDecoder decoder;
//   for (std::vector<std::uint8_t>& frame : decoder.add(chunk)) show(frame);

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace diro::devices {

class DiroJpegFrameDecoder {
 public:
  static constexpr std::size_t kMaxPendingBytes = 2097152;

  // The complete frames that `chunk` finishes, in order, each from its start marker to and
  // including its end marker. Each frame's bytes are copied once.
  std::vector<std::vector<std::uint8_t>> add(std::string_view chunk);
  // Forgets what is pending (a new child's stream starts afresh).
  void clear() { buffer_.clear(); }
  // The bytes kept for the next chunk.
  std::size_t pendingBytes() const { return buffer_.size(); }

 private:
  // Frames found in `data` with nothing pending before it, each copied once straight out of
  // it; what is left of an unfinished frame (or a trailing 0xFF) becomes the pending buffer.
  void scanFresh(const std::uint8_t* data, std::size_t size, std::vector<std::vector<std::uint8_t>>& frames);

  // A frame begun in an earlier chunk (from its start marker), or a lone 0xFF that may start
  // one; the bytes of a frame are appended here once and the buffer becomes the frame.
  std::vector<std::uint8_t> buffer_;
};

}  // namespace diro::devices
