/*
 * Decides from a field's settings and its text whether correction may touch it, and with which
 * context. contextFor asks shouldBypass first, and an empty answer means the text stays as it is.
 * isEditable is a separate question that contextFor does not ask. No answer is kept between calls,
 * so callers ask again once text or settings may have changed.
 */
#include <diro/correction/wendril_field_policy.h>

#include <diro/correction/wendril_editing_controller.h>
#include <diro/correction/wendril_text.h>
#include <diro/platform/pattern_cache.h>

#include <regex>

namespace diro::correction {
namespace {

// A number keyboard counts only for plain whole numbers: with a sign or decimals allowed, the kind
// alone bypasses nothing.
bool bypassedKeyboard(const ui::KeyboardType& keyboard) {
  switch (keyboard.kind) {
    case ui::KeyboardKind::number:
      return !keyboard.signedNumber && !keyboard.decimal;
    case ui::KeyboardKind::phone:
    case ui::KeyboardKind::datetime:
    case ui::KeyboardKind::url:
    case ui::KeyboardKind::emailAddress:
    case ui::KeyboardKind::visiblePassword:
      return true;
    default:
      return false;
  }
}

bool looksLikeCode(std::string_view text) {
  std::u16string units = toUtf16(text);
  const std::size_t window = DiroWendrilFieldPolicy::kCodeWindowUnits;
  std::string tail(text);
  if (units.size() > window) {
    // Only the end of a long text is searched: with a window of 10 and 25 units, the search starts
    // at unit 15.
    std::size_t from = units.size() - window;
    // Never start between the halves of a surrogate pair.
    if (isLowSurrogate(units[from])) ++from;
    tail = toUtf8(std::u16string_view(units).substr(from));
  }
  return std::regex_search(tail, platform::diroPattern(DiroWendrilFieldPolicy::kCodeLikePattern));
}

}  // namespace

bool DiroWendrilFieldPolicy::shouldBypass(bool autocorrect, bool enableSuggestions,
                                          const ui::KeyboardType& keyboard, bool obscureText,
                                          std::string_view text) {
  if (obscureText) return true;
  if (bypassedKeyboard(keyboard)) return true;
  if (!autocorrect || !enableSuggestions) return true;
  return looksLikeCode(text);
}

std::optional<DiroWendrilContext> DiroWendrilFieldPolicy::contextFor(ui::EditableText& field,
                                                                     std::string_view text) {
  if (shouldBypass(field.autocorrect(), field.enableSuggestions(), field.keyboardType(),
                   field.obscureText(), text)) {
    return std::nullopt;
  }
  DiroWendrilContext base;
  if (auto* own = dynamic_cast<DiroWendrilEditingController*>(&field.controller())) {
    base = own->correctionContext;
  }
  // Either sign is enough: the multiline keyboard, or a line limit other than exactly one.
  const bool conversational =
      field.keyboardType().kind == ui::KeyboardKind::multiline || field.maxLines() != 1;
  return base.copyWith(conversational);
}

// A read-only field still counts as editable when it asks for no system keyboard.
bool DiroWendrilFieldPolicy::isEditable(const ui::EditableText& field) {
  return !field.readOnly() || field.keyboardType().kind == ui::KeyboardKind::none;
}

}  // namespace diro::correction
