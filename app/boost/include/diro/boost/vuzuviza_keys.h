#pragma once

// The Vuzuviza keyboard's layouts and the workspace it writes into. The workspace text is kept
// as UTF-16, as the fields count it, and every key's text is appended whole, in lower case.
// A backspace removes one whole character, never half of a surrogate pair, together with a
// variation selector U+FE0F after it, so it takes back an emoji key (the heart is U+2764
// U+FE0F) at one press.
//
//   DiroVuzuvizaWorkspace workspace;
//   workspace.type("Q");              // "q"
//   workspace.type("\u2764\ufe0f");   // the heart
//   workspace.backspace();            // "q" again

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace diro::boost {

enum class DiroNativeVuzuvizaLayout { alpha, numbers, symbols, emoji, piano };
enum class DiroNativeVuzuvizaMode { tap, swipe };

struct DiroNativeVuzuvizaLayoutInfo {
  DiroNativeVuzuvizaLayout layout;
  // "alpha", "numbers", "symbols", "emoji", "piano": the keys' names are made from it.
  std::string name;
  // "ABC", "123", "#+=", "Emoji", "Piano".
  std::string chip;
  std::vector<std::string> keys;
};

// The five layouts, in order.
const std::vector<DiroNativeVuzuvizaLayoutInfo>& diroNativeVuzuvizaLayouts();
const DiroNativeVuzuvizaLayoutInfo& diroNativeVuzuvizaLayout(DiroNativeVuzuvizaLayout layout);

inline constexpr const char* kVuzuvizaCleared = "Local workspace cleared.";
inline constexpr const char* kVuzuvizaNothingToSend = "Type something before sending it.";
inline constexpr const char* kVuzuvizaNoHostInput =
    "Host input adapter not connected. Text remains in this Vuzuviza workspace.";
inline constexpr const char* kVuzuvizaSwipeTooShort = "Swipe path too short. No word was decoded.";
inline constexpr const char* kVuzuvizaNoDecoder =
    "Swipe decoder adapter not connected. The path was not turned into a guessed word.";

// What a finished swipe path of `points` points says: too short below three, else that no
// decoder is connected. No path is ever turned into a word.
std::string diroVuzuvizaSwipeStatus(std::size_t points);

class DiroVuzuvizaWorkspace {
 public:
  // Appends `key` (UTF-8) in lower case at the end.
  void type(std::string_view key);
  // Removes the last character with a U+FE0F that follows it; false when the text was empty.
  bool backspace();
  void clear() { text_.clear(); }

  const std::u16string& units() const { return text_; }
  std::string text() const;
  // The end of the text in UTF-16 units, where the caret stands.
  int end() const { return static_cast<int>(text_.size()); }
  // What "Send to Field" says: the text stays where it is either way.
  std::string commitStatus() const;

 private:
  std::u16string text_;
};

}  // namespace diro::boost
