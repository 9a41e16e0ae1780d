/*
 * Tells whether two frames hold the same bytes, trying address and length first, then eight-byte
 * words, then single bytes.
 */
#include <diro/browser/browser_frame_identity.h>

#include <cstring>

namespace diro::browser {

bool browserFramesEqual(platform::ByteView previous, platform::ByteView next) {
  if (previous.data() == next.data() && previous.size() == next.size()) return true;
  if (previous.size() != next.size()) return false;
  const std::size_t size = next.size();
  const auto* a = previous.data();
  const auto* b = next.data();
  std::size_t at = 0;
  // Words are used only for larger buffers that both start on an eight-byte boundary. For 130
  // bytes they cover 128 and the last loop compares two.
  if (size >= 128 && reinterpret_cast<std::uintptr_t>(a) % 8 == 0 &&
      reinterpret_cast<std::uintptr_t>(b) % 8 == 0) {
    for (; at + 8 <= size; at += 8) {
      std::uint64_t left = 0;
      std::uint64_t right = 0;
      std::memcpy(&left, a + at, 8);
      std::memcpy(&right, b + at, 8);
      if (left != right) return false;
    }
  }
  for (; at < size; ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

}  // namespace diro::browser
