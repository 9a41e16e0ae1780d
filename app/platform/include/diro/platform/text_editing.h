#pragma once

// What a writing field holds, apart from any widget: its text with the selection and the
// composing range (the input method's pre-edit, shown in the text while it is being
// composed), and the controller that owns that value and tells its listeners about every
// change. Every offset counts UTF-16 code units (see utf16_text.h). Fields bind to a
// controller; services that work on writing (correction, finishing before a submit) read
// and write the controller without knowing the field.
//
//   TextEditingController name;
//   Subscription s = name.listen([&] { save.set_sensitive(!name.text().empty()); });
//   name.setValue({.text = "Ada", .selection = TextSelection::collapsed(3)});

#include <diro/platform/change_notifier.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::platform {

// A range of UTF-16 offsets; (-1, -1) is no range at all.
struct TextRange {
  int start = -1;
  int end = -1;

  static TextRange none() { return {}; }
  bool isValid() const { return start >= 0 && end >= 0; }
  bool isCollapsed() const { return start == end; }
  // Valid and covering at least one unit.
  bool isNotEmpty() const { return isValid() && start < end; }
  bool operator==(const TextRange&) const = default;
};

// The selection: from `baseOffset` (where it started) to `extentOffset` (where the caret is).
// A caret is a collapsed selection; (-1, -1) means the field has no selection at all.
struct TextSelection {
  int baseOffset = -1;
  int extentOffset = -1;

  static TextSelection collapsed(int offset) { return {offset, offset}; }
  int start() const { return baseOffset < extentOffset ? baseOffset : extentOffset; }
  int end() const { return baseOffset < extentOffset ? extentOffset : baseOffset; }
  bool isValid() const { return baseOffset >= 0 && extentOffset >= 0; }
  bool isCollapsed() const { return baseOffset == extentOffset; }
  bool operator==(const TextSelection&) const = default;
};

struct TextEditingValue {
  std::string text;
  TextSelection selection;
  // The pre-edit of the input method, inside `text`; none while nothing is composed.
  TextRange composing;

  bool isComposing() const { return composing.isNotEmpty(); }
  bool operator==(const TextEditingValue&) const = default;
};

// The value of one writing field. Listeners are told of every change of text, selection or
// composing range (not of a value set again unchanged).
class TextEditingController : public ChangeNotifier {
 public:
  // The given text, with no selection.
  explicit TextEditingController(std::string text = {});

  const TextEditingValue& value() const { return value_; }
  const std::string& text() const { return value_.text; }
  const TextSelection& selection() const { return value_.selection; }
  const TextRange& composing() const { return value_.composing; }

  void setValue(TextEditingValue value);
  // Replaces the text; the selection is dropped and nothing is composed.
  void setText(std::string text);
  void setSelection(TextSelection selection);
  // Empties the text; the caret goes to its start.
  void clear();

 private:
  TextEditingValue value_;
};

// Turns a proposed change of a field's value into the value the field takes (a length limit,
// characters that are not allowed). Fields run their formatters in order on every change the
// user makes; correction runs them on its own changes too.
class TextInputFormatter {
 public:
  virtual ~TextInputFormatter() = default;
  virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                            const TextEditingValue& newValue) const = 0;
};

using TextInputFormatters = std::vector<std::shared_ptr<const TextInputFormatter>>;

// Runs `formatters` in order, each on the result of the one before.
TextEditingValue applyFormatters(const TextInputFormatters& formatters,
                                 const TextEditingValue& oldValue, TextEditingValue newValue);

// Keeps only the characters for which `allow` holds; the selection and composing range move
// with the characters that stay.
class FilteringTextInputFormatter : public TextInputFormatter {
 public:
  explicit FilteringTextInputFormatter(std::function<bool(char32_t)> allow);
  // Digits 0 to 9 only.
  static std::shared_ptr<const TextInputFormatter> digitsOnly();
  // No line breaks.
  static std::shared_ptr<const TextInputFormatter> singleLine();

  TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                    const TextEditingValue& newValue) const override;

 private:
  std::function<bool(char32_t)> allow_;
};

// At most `maxLength` characters (code points): a longer change is cut at the limit, and a
// change that would grow a text already at the limit is refused.
class LengthLimitingTextInputFormatter : public TextInputFormatter {
 public:
  explicit LengthLimitingTextInputFormatter(int maxLength);
  int maxLength() const { return maxLength_; }

  TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                    const TextEditingValue& newValue) const override;

 private:
  int maxLength_;
};

}  // namespace diro::platform
