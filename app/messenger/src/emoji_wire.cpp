/*
 * Packs the frames of an animated emoji into one message text, a prefix followed by the frames
 * joined with '|', and reads such a text back.
 */
#include <diro/messenger/emoji_wire.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

namespace diro::messenger {

std::string DiroEmojiWire::encode(const std::vector<std::string>& frames) {
  bool fits = frames.size() >= 2 && frames.size() <= 5;
  for (const std::string& frame : frames) {
    // A bar inside a frame would split it in two on decoding, and a blank frame would vanish.
    if (platform::diroIsBlank(frame) || frame.find('|') != std::string::npos) fits = false;
  }
  if (!fits) throw FormatError("Choose two to five emoji frames.");
  std::string wire(kPrefix);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) wire += '|';
    wire += frames[i];
  }
  return wire;
}

// Looser than encode: pieces are trimmed, empty ones skipped and any count from one up accepted,
// so "🙂||😊" after the prefix gives two frames.
std::optional<std::vector<std::string>> DiroEmojiWire::decode(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = text.substr(kPrefix.size());
  std::vector<std::string> frames;
  while (true) {
    std::size_t bar = rest.find('|');
    std::string_view piece = platform::diroTrimSpaceAndMark(rest.substr(0, bar));
    if (!piece.empty()) frames.emplace_back(piece);
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  if (frames.empty()) return std::nullopt;
  return frames;
}

std::string DiroEmojiWire::preview(std::string_view text) {
  if (auto frames = decode(text)) return frames->front() + " Animated emoji";
  return std::string(text);
}

}  // namespace diro::messenger
