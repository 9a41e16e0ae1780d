/*
 * Reassembles text from raw chunks, cuts it into lines and compares the clock value of each
 * matching line with the first one seen. addBytes() handles split characters and passes whole text
 * to add(), which hands finished lines to takeLine(). The baseline survives undecodable chunks,
 * and the advanced flag is not reset once set.
 */
#include <diro/sound/radio_audio_clock.h>

#include <glib.h>

#include <regex>
#include <utility>

namespace diro::sound {
namespace {

// The length of the incomplete UTF-8 sequence that ends `bytes` (0 when it ends whole).
std::size_t incompleteTail(std::string_view bytes) {
  const std::size_t size = bytes.size();
  // Three bytes back is enough, since a character has at most four. With E2 82 at the end, 82 is
  // skipped, E2 needs 3 bytes and only 2 are there, so 2 is returned.
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[size - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return needed > back ? back : 0;
  }
  return 0;
}

// Keeps the last `limit` characters of `text` (UTF-8).
void keepLastCharacters(std::string& text, std::size_t limit) {
  const glong length = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
  if (length <= static_cast<glong>(limit)) return;
  const char* start = g_utf8_offset_to_pointer(text.data(), length - static_cast<glong>(limit));
  text.erase(0, static_cast<std::size_t>(start - text.data()));
}

}  // namespace

bool DiroRadioAudioClock::addBytes(std::string_view bytes) {
  if (advanced_) return true;
  std::string text = std::exchange(partialCharacter_, {});
  text.append(bytes);
  const std::size_t tail = incompleteTail(text);
  partialCharacter_ = text.substr(text.size() - tail);
  text.resize(text.size() - tail);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    // Not ffplay's text: start again from the next chunk.
    partialCharacter_.clear();
    pending_.clear();
    return advanced_;
  }
  return add(text);
}

bool DiroRadioAudioClock::add(std::string_view text) {
  pending_.append(text);
  std::size_t start = 0;
  for (std::size_t end = pending_.find_first_of("\r\n"); end != std::string::npos;
       end = pending_.find_first_of("\r\n", start)) {
    takeLine(std::string_view(pending_).substr(start, end - start));
    start = end + 1;
  }
  // Only the unfinished last line stays for the next chunk; the cap then bounds input that has no
  // line ends.
  pending_.erase(0, start);
  keepLastCharacters(pending_, kMaxPendingCharacters);
  return advanced_;
}

void DiroRadioAudioClock::takeLine(std::string_view line) {
  static const std::regex kClockLine(R"(^\s*(\d+\.\d+)\s+M-A:)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(line.begin(), line.end(), match, kClockLine)) return;
  const double value = g_ascii_strtod(match[1].str().c_str(), nullptr);
  // The baseline stays fixed, so small steps add up. The 1e-9 lets 12.34 to 12.44 count although
  // binary rounding can put the difference just under 0.1.
  if (!baseline_) {
    baseline_ = value;
  } else if (value - *baseline_ >= 0.1 - 1e-9) {
    advanced_ = true;
  }
}

}  // namespace diro::sound
