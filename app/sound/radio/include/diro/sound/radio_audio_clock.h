#pragma once

// DiroRadioAudioClock: reads the playback clock out of ffplay's statistics ("  12.34 M-A: ...",
// lines ended by "\r" or "\n") and says when it has moved, which is the only sign ffplay gives
// that sound really flows. The first value seen is the baseline; a value at least 0.1 s above
// it means the audio advanced.

#include <optional>
#include <string>
#include <string_view>

namespace diro::sound {

class DiroRadioAudioClock {
 public:
  static constexpr std::size_t kMaxPendingCharacters = 4096;

  // Raw statistics bytes, a UTF-8 character split between chunks kept for the next one; bytes
  // that are not UTF-8 drop the pending text and the partial character. Once advanced, later
  // bytes are not even decoded. Answers whether the clock has advanced.
  bool addBytes(std::string_view bytes);
  // Decoded statistics text. Answers whether the clock has advanced.
  bool add(std::string_view text);

  bool advanced() const { return advanced_; }

 private:
  void takeLine(std::string_view line);

  std::string pending_;
  std::string partialCharacter_;
  std::optional<double> baseline_;
  bool advanced_ = false;
};

}  // namespace diro::sound
