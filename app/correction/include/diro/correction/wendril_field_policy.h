#pragma once

// DiroWendrilFieldPolicy: which writing fields correction leaves alone (secrets, numbers,
// addresses, fields that asked for no autocorrect, text that looks like code) and the context
// a field's text is corrected with.

#include <diro/correction/wendril_context.h>
#include <diro/ui/editable_text.h>

#include <optional>
#include <string_view>

namespace diro::correction {

class DiroWendrilFieldPolicy {
 public:
  // A line starting with a declaration or statement keyword, a brace or semicolon ending the
  // text, an arrow, a double colon or a markup tag.
  static constexpr const char* kCodeLikePattern =
      R"((^|\n)\s*(?:const|final|class|import|export|SELECT|INSERT|UPDATE)\b|[{};]\s*$|(?:=>|::|</?[A-Za-z][^>]*>))";
  // Code is looked for in this many UTF-16 units at the end of the text.
  static constexpr int kCodeWindowUnits = 512;

  static bool shouldBypass(bool autocorrect, bool enableSuggestions, const ui::KeyboardType& keyboard,
                           bool obscureText, std::string_view text);
  // The context to correct `field`'s `text` with, or none when the field is left alone. A
  // DiroWendrilEditingController brings its own context; multi-line fields are conversational.
  static std::optional<DiroWendrilContext> contextFor(ui::EditableText& field, std::string_view text);
  // Not read-only, or read-only and fed by the shell's own keyboard.
  static bool isEditable(const ui::EditableText& field);
};

}  // namespace diro::correction
