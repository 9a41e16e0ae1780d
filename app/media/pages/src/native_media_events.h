#pragma once

// The "position" detail of the runner's "media" events: the position and the length in
// seconds, joined by ":" ("12.50:240.00"). Anything but two decimal numbers, a position that
// is not finite or a length that is not finite and above 0 is none, and the page ignores it;
// the position comes back held within 0 and the length.

#include <optional>
#include <string_view>

namespace diro::media {

struct NativeMediaPosition {
  double position = 0;
  double length = 0;
};

std::optional<NativeMediaPosition> nativeMediaPosition(std::string_view detail);

}  // namespace diro::media
