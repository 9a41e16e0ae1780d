#pragma once

// What the animated emoji picker offers: 37 ready animations in display order and the 87
// faces of its Create tab in grid order. Frames are UTF-8 texts; some are sequences of several
// code points (a joined face, a heart on fire) and count as one frame.

#include <string>
#include <vector>

namespace diro::messenger {

struct DiroEmojiAnimation {
  std::string identifier;
  std::string label;
  std::vector<std::string> frames;

  friend bool operator==(const DiroEmojiAnimation&, const DiroEmojiAnimation&) = default;
};

// The presets; "happy_bounce" first.
const std::vector<DiroEmojiAnimation>& diroEmojiAnimations();
// The faces of the Create tab; a custom animation takes two to five of them.
const std::vector<std::string>& diroEmojiFaces();
// At most this many frames in a custom animation.
inline constexpr std::size_t kDiroMaxEmojiFrames = 5;

}  // namespace diro::messenger
