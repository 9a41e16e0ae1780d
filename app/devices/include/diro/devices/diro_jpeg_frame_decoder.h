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
  // including its end marker.
  std::vector<std::vector<std::uint8_t>> add(std::string_view chunk);
  // Forgets what is pending (a new child's stream starts afresh).
  void clear();
  // The bytes kept for the next chunk.
  std::size_t pendingBytes() const { return buffer_.size() - start_; }

 private:
  void dropFront(std::size_t count);

  std::vector<std::uint8_t> buffer_;
  // The pending bytes begin here; the bytes before are spent and reclaimed now and then.
  std::size_t start_ = 0;
  // Where the search for the pending frame's end marker resumes (relative to start_), so a
  // frame that arrives in many chunks is scanned once.
  std::size_t endSearchFrom_ = 2;
};

}  // namespace diro::devices
