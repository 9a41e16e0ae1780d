#pragma once

// The text form of an animated emoji message: "EMOJI:" (upper case, at the very start)
// followed by the frames joined by "|". The server stores it like any other text; the picker
// encodes, every bubble decodes, the conversations list shows the preview. The reader is more
// lenient than the writer (one frame, or more than five, still decode).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::messenger {

class DiroEmojiWire {
 public:
  static constexpr std::string_view kPrefix = "EMOJI:";

  // 2 to 5 frames, none blank after trimming, none holding "|", written untrimmed; else a
  // FormatError "Choose two to five emoji frames.".
  static std::string encode(const std::vector<std::string>& frames);
  // The non-blank pieces between the bars, trimmed; none when the text lacks the prefix or no
  // piece is left.
  static std::optional<std::vector<std::string>> decode(std::string_view text);
  // The first frame and " Animated emoji" for an emoji message; else the text unchanged.
  static std::string preview(std::string_view text);
};

}  // namespace diro::messenger
