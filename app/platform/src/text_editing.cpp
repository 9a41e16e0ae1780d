/*
 * Holds an edited text with its selection and composing range, and filters proposed edits before
 * they are accepted. The controller's setters all pass through setValue, which notifies listeners
 * only on a real change. Formatters are chained by applyFormatters and must return offsets that
 * fit the text they return. Those offsets count UTF-16 units while the text is UTF-8, so both
 * formatters here translate between the two.
 */
#include <diro/platform/text_editing.h>

#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <algorithm>
#include <utility>

namespace diro::platform {

TextEditingController::TextEditingController(std::string text) { value_.text = std::move(text); }

void TextEditingController::setValue(TextEditingValue value) {
  // Setting an equal value stays silent, so a listener that writes the same value back does not
  // cause an endless loop.
  if (value == value_) return;
  value_ = std::move(value);
  notifyListeners();
}

void TextEditingController::setText(std::string text) {
  // The old selection and composing range are dropped, since their offsets belonged to the old
  // text.
  setValue(TextEditingValue{std::move(text), TextSelection{}, TextRange::none()});
}

void TextEditingController::setSelection(TextSelection selection) {
  TextEditingValue next = value_;
  next.selection = selection;
  setValue(std::move(next));
}

void TextEditingController::clear() {
  setValue(TextEditingValue{{}, TextSelection::collapsed(0), TextRange::none()});
}

// Each formatter sees the previous one's output as the new value, but all compare against the same
// oldValue. Order therefore matters, and null entries are skipped.
TextEditingValue applyFormatters(const TextInputFormatters& formatters,
                                 const TextEditingValue& oldValue, TextEditingValue newValue) {
  for (const auto& formatter : formatters) {
    if (formatter) newValue = formatter->formatEditUpdate(oldValue, newValue);
  }
  return newValue;
}

FilteringTextInputFormatter::FilteringTextInputFormatter(std::function<bool(char32_t)> allow)
    : allow_(std::move(allow)) {
  if (!allow_) throw ArgumentError("A filtering formatter needs a test for its characters.");
}

std::shared_ptr<const TextInputFormatter> FilteringTextInputFormatter::digitsOnly() {
  // One immutable instance is shared by all callers.
  static const auto formatter = std::make_shared<const FilteringTextInputFormatter>(
      [](char32_t c) { return c >= U'0' && c <= U'9'; });
  return formatter;
}

std::shared_ptr<const TextInputFormatter> FilteringTextInputFormatter::singleLine() {
  static const auto formatter = std::make_shared<const FilteringTextInputFormatter>(
      [](char32_t c) { return c != U'\n' && c != U'\r'; });
  return formatter;
}

TextEditingValue FilteringTextInputFormatter::formatEditUpdate(
    const TextEditingValue&, const TextEditingValue& newValue) const {
  const std::string& text = newValue.text;
  // Where each old UTF-16 offset lands in the filtered text.
  std::vector<int> landing;
  // Enough room because a UTF-8 character never has fewer bytes than UTF-16 units; the extra entry
  // is for the end of the text.
  landing.reserve(text.size() + 1);
  std::string kept;
  int keptUnits = 0;
  for (const char* at = text.c_str(); at < text.c_str() + text.size();) {
    const char* next = g_utf8_find_next_char(at, text.c_str() + text.size());
    // GLib returns null when the next character would start at the end, which happens for the last
    // one.
    if (!next) next = text.c_str() + text.size();
    const std::string_view character(at, static_cast<std::size_t>(next - at));
    const int units = utf16Length(character);
    // Malformed bytes reach the test as GLib's error values: digitsOnly drops them, singleLine
    // keeps them.
    const bool allowed = allow_(static_cast<char32_t>(g_utf8_get_char_validated(at, next - at)));
    // For "a1b2" with digits only, landing becomes 0, 0, 1, 1, 2. A caret at 3, after the "b",
    // moves to 1, just after the kept "1".
    for (int unit = 0; unit < units; ++unit) landing.push_back(keptUnits);
    if (allowed) {
      kept.append(character);
      keptUnits += units;
    }
    at = next;
  }
  landing.push_back(keptUnits);
  // Characters are only ever left out, so equal size means nothing was dropped and the offsets
  // still hold.
  if (kept.size() == text.size()) return newValue;
  auto map = [&landing](int offset) {
    // A negative offset means no position and passes through; one beyond the text lands on the
    // final entry, the end of the filtered text.
    if (offset < 0) return offset;
    return landing[static_cast<std::size_t>(std::min<int>(offset, landing.size() - 1))];
  };
  TextEditingValue filtered;
  filtered.text = std::move(kept);
  filtered.selection = {map(newValue.selection.baseOffset), map(newValue.selection.extentOffset)};
  filtered.composing = newValue.composing.isValid()
                           ? TextRange{map(newValue.composing.start), map(newValue.composing.end)}
                           : TextRange::none();
  // Happens when every character being composed was filtered out.
  if (filtered.composing.isCollapsed()) filtered.composing = TextRange::none();
  return filtered;
}

LengthLimitingTextInputFormatter::LengthLimitingTextInputFormatter(int maxLength)
    : maxLength_(maxLength) {
  if (maxLength < 0) throw ArgumentError("A length limit cannot be negative.");
}

TextEditingValue LengthLimitingTextInputFormatter::formatEditUpdate(
    const TextEditingValue& oldValue, const TextEditingValue& newValue) const {
  // The limit counts code points, not bytes or UTF-16 units.
  const auto length = [](const std::string& text) {
    return static_cast<int>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
  };
  if (length(newValue.text) <= maxLength_) return newValue;
  // A text already at the limit stays as it is.
  if (length(oldValue.text) == maxLength_ && oldValue.selection.isCollapsed()) return oldValue;
  const char* end = g_utf8_offset_to_pointer(newValue.text.c_str(), maxLength_);
  TextEditingValue cut;
  cut.text = newValue.text.substr(0, static_cast<std::size_t>(end - newValue.text.c_str()));
  const int units = utf16Length(cut.text);
  // With a limit of 2, "a", an emoji outside the basic plane and "b" are cut to two characters but
  // 3 UTF-16 units, so a caret at 4 moves to 3.
  auto clamp = [units](int offset) { return offset < 0 ? offset : std::min(offset, units); };
  cut.selection = {clamp(newValue.selection.baseOffset), clamp(newValue.selection.extentOffset)};
  // A composing range that begins at or after the cut is not carried over; one that straddles it
  // is shortened.
  if (newValue.composing.isValid() && newValue.composing.start < units) {
    cut.composing = {newValue.composing.start, std::min(newValue.composing.end, units)};
  }
  return cut;
}

}  // namespace diro::platform
