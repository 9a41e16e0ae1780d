/*
 * Supplies the fixed table of keyboard layouts and the text buffer that the keys edit. The table
 * is built once, on first use, and lookups return references into it. The workspace holds its text
 * as UTF-16, so that deleting can work on code units, and converts it back whenever the text or
 * the commit status is asked for.
 */
#include <diro/boost/vuzuviza_keys.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

namespace diro::boost {
namespace {

using L = DiroNativeVuzuvizaLayout;

constexpr char16_t kVariationSelector = u'\uFE0F';

bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

std::vector<DiroNativeVuzuvizaLayoutInfo> layouts() {
  return {
      {L::alpha, "alpha", "ABC", {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D",
                                  "F", "G", "H", "J", "K", "L", "Z", "X", "C", "V", "B", "N", "M"}},
      {L::numbers, "numbers", "123", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", ","}},
      {L::symbols, "symbols", "#+=", {"!", "?", "@", "#", "$", "%", "&", "*", "+", "-", "=", "/", ":", ";", "(", ")"}},
      // Folded hands, heart, cross, smiling face, dove, globe, star, open book.
      {L::emoji, "emoji", "Emoji", {"\U0001F64F", "\u2764\uFE0F", "\u271D\uFE0F", "\U0001F60A", "\U0001F54A\uFE0F",
                                    "\U0001F30E", "\u2B50", "\U0001F4D6"}},
      {L::piano, "piano", "Piano", {"C", "D", "E", "F", "G", "A", "B", "C\u266F", "D\u266F", "F\u266F", "G\u266F",
                                    "A\u266F"}},
  };
}

}  // namespace

const std::vector<DiroNativeVuzuvizaLayoutInfo>& diroNativeVuzuvizaLayouts() {
  static const std::vector<DiroNativeVuzuvizaLayoutInfo> all = layouts();
  return all;
}

const DiroNativeVuzuvizaLayoutInfo& diroNativeVuzuvizaLayout(DiroNativeVuzuvizaLayout layout) {
  for (const DiroNativeVuzuvizaLayoutInfo& info : diroNativeVuzuvizaLayouts()) {
    if (info.layout == layout) return info;
  }
  throw ArgumentError("Unknown Vuzuviza layout.");
}

// Two points count as too short; from three up the answer is that there is no decoder, so no swipe
// yields a word here.
std::string diroVuzuvizaSwipeStatus(std::size_t points) {
  return points < 3 ? kVuzuvizaSwipeTooShort : kVuzuvizaNoDecoder;
}

void DiroVuzuvizaWorkspace::type(std::string_view key) { text_ += platform::toUtf16(platform::diroLowerCased(key)); }

bool DiroVuzuvizaWorkspace::backspace() {
  if (text_.empty()) return false;
  // The selector goes together with the character before it, so one press clears a whole emoji:
  // the dove is three units, loses U+FE0F first and then its surrogate pair.
  if (text_.back() == kVariationSelector) text_.pop_back();
  // A buffer holding just a selector is empty by now, and back() below needs at least one unit.
  if (text_.empty()) return true;
  const bool pair = text_.size() >= 2 && isLowSurrogate(text_.back()) && isHighSurrogate(text_[text_.size() - 2]);
  text_.resize(text_.size() - (pair ? 2 : 1));
  return true;
}

std::string DiroVuzuvizaWorkspace::text() const { return platform::fromUtf16(text_); }

std::string DiroVuzuvizaWorkspace::commitStatus() const {
  return platform::diroIsBlank(text()) ? kVuzuvizaNothingToSend : kVuzuvizaNoHostInput;
}

}  // namespace diro::boost
