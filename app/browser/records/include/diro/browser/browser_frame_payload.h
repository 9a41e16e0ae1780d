#pragma once

// DiroBrowserFramePayload: the bytes of one binary stream message (a frame image after its
// header), read-only. Copies share the bytes, so a receiver may keep it as the frame picture
// without copying.

#include <diro/platform/crypto.h>

#include <cstddef>
#include <memory>
#include <string>

namespace diro::browser {

class DiroBrowserFramePayload {
 public:
  explicit DiroBrowserFramePayload(std::string bytes);

  platform::ByteView bytes() const { return platform::asBytes(*bytes_); }
  std::size_t size() const { return bytes_->size(); }

  bool operator==(const DiroBrowserFramePayload& other) const { return *bytes_ == *other.bytes_; }
  // Whether both are views of the very same bytes (one message, not two equal ones).
  bool isSameObject(const DiroBrowserFramePayload& other) const { return bytes_ == other.bytes_; }

 private:
  std::shared_ptr<const std::string> bytes_;
};

}  // namespace diro::browser
