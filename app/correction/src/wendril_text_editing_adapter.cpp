/*
 * Applies corrections to an editing value, moving the selection along with the text. A value that
 * is still composing is never changed. One path asks the engine once and falls back to the
 * original value on failure; the other repeats passes through the formatters until the text stays
 * the same, and throws when that cannot be reached. Commit marks let other code ask whether a
 * change to a controller is being made by a commit.
 */
#include <diro/correction/wendril_text_editing_adapter.h>

#include <diro/correction/wendril_document_engine.h>
#include <diro/correction/wendril_text.h>
#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>

#include "wendril_edits.h"

#include <algorithm>
#include <map>
#include <set>

namespace diro::correction {
namespace {

using platform::TextEditingValue;

// The "wendril-commit" marks, per controller. A controller is in the table only while an
// action of commit() runs on it, so the table never keeps one that is gone.
std::map<const platform::TextEditingController*, bool>& commitMarks() {
  static std::map<const platform::TextEditingController*, bool> marks;
  return marks;
}

}  // namespace

// Walks edits in ascending order, adding up the length changes of those before the offset. With
// units 2 to 5 replaced by two units, offset 9 becomes 8, and offset 4 stays 4, at the end of the
// replacement. The early break depends on that order.
int DiroWendrilTextEditingAdapter::mapOffset(int offset, const std::vector<DiroWendrilEdit>& ordered) {
  int shift = 0;
  for (const DiroWendrilEdit& edit : ordered) {
    if (edit.start > offset) break;
    const int length = replacementLength(edit);
    // A caret right at an insertion moves behind the inserted text: two units inserted at 3 take
    // offset 3 to 5.
    if (edit.start == edit.end && edit.start == offset) return edit.start + shift + length;
    if (edit.start <= offset && offset <= edit.end) {
      return edit.start + shift + std::min(std::max(offset - edit.start, 0), length);
    }
    shift += length - (edit.end - edit.start);
  }
  return offset + shift;
}

TextEditingValue DiroWendrilTextEditingAdapter::applyResult(const TextEditingValue& value,
                                                            const DiroWendrilResult& result) {
  if (value.isComposing() || result.edits().empty()) return value;
  if (value.selection.start() < 0 || value.selection.end() < 0) return value;
  const std::u16string text = toUtf16(value.text);
  if (result.textLength() != static_cast<int>(text.size())) return value;
  // An offset between the halves of a surrogate pair has no sound place in the corrected text, so
  // the value is left alone.
  if (!isUtf16Boundary(text, value.selection.baseOffset) || !isUtf16Boundary(text, value.selection.extentOffset)) {
    return value;
  }
  const auto ordered = orderedApplicableEdits(text, result.edits());
  if (!ordered) return value;
  const std::u16string corrected = applyOrderedEdits(text, *ordered);
  const int base = mapOffset(value.selection.baseOffset, *ordered);
  const int extent = mapOffset(value.selection.extentOffset, *ordered);
  const int length = static_cast<int>(corrected.size());
  if (base < 0 || extent < 0 || base > length || extent > length) return value;
  return TextEditingValue{toUtf8(corrected), platform::TextSelection{base, extent}, platform::TextRange::none()};
}

platform::Task<TextEditingValue> DiroWendrilTextEditingAdapter::correct(
    TextEditingValue value, DiroWendrilTextEngine& engine, DiroWendrilContext context,
    std::function<void(const DiroWendrilResult&)> onResult) {
  if (value.isComposing()) co_return value;
  try {
    const DiroWendrilResult result = co_await engine.correct(value.text, std::move(context));
    // The callback runs inside the try block, so an exception from it also yields the original
    // value.
    if (onResult) onResult(result);
    co_return applyResult(value, result);
  } catch (...) {
    co_return value;
  }
}

void DiroWendrilTextEditingAdapter::commit(platform::TextEditingController& controller,
                                           const std::function<void()>& action) {
  auto& marks = commitMarks();
  const auto found = marks.find(&controller);
  // Remembers the outer mark so that a nested commit on the same controller does not clear it when
  // the inner action ends.
  const std::optional<bool> previous = found == marks.end() ? std::nullopt : std::optional(found->second);
  marks[&controller] = true;
  auto restore = [&] {
    if (previous) {
      marks[&controller] = *previous;
    } else {
      marks.erase(&controller);
    }
  };
  try {
    action();
  } catch (...) {
    // The mark is put back before the exception travels on; otherwise the controller would stay
    // marked, and its address would stay in the table.
    restore();
    throw;
  }
  restore();
}

bool DiroWendrilTextEditingAdapter::isCommitting(const platform::TextEditingController& controller) {
  // Looks up with find, since operator[] would add an entry for a controller that is not
  // committing.
  const auto found = commitMarks().find(&controller);
  return found != commitMarks().end() && found->second;
}

platform::Task<TextEditingValue> DiroWendrilTextEditingAdapter::finalizeValue(
    TextEditingValue value, DiroWendrilTextEngine& engine, DiroWendrilContext context,
    platform::TextInputFormatters formatters, std::function<bool()> isCurrent) {
  if (value.isComposing()) throw StateError("Writing is composing.");
  const bool withoutSelection = value.selection.start() < 0 || value.selection.end() < 0;
  TextEditingValue current = value;
  // applyResult refuses a negative selection, so a caret at the end stands in during the passes;
  // the caller's own selection is put back on the settled value.
  if (withoutSelection) current.selection = platform::TextSelection::collapsed(platform::utf16Length(value.text));
  std::set<std::string> seen{value.text};
  bool pending = false;
  const DiroWendrilContext passContext = context.copyWith(std::nullopt, true);

  for (int pass = 0; pass < kMaxSettlePasses; ++pass) {
    if (!isCurrent()) throw StateError("Writing changed.");
    DiroWendrilResult result = DiroWendrilResult::invalid(0);
    if (platform::utf16Length(current.text) > DiroWendrilDocumentEngine::kChunkUnits) {
      DiroWendrilDocumentEngine document(engine, isCurrent);
      result = co_await document.correct(current.text, passContext);
    } else {
      result = co_await engine.correct(current.text, passContext);
    }
    if (!isCurrent()) throw StateError("Writing changed.");
    // Once work was pending, an invalid result cannot count as settled; without earlier pending
    // work it just leaves the text to the formatters.
    if (!result.valid() && pending) throw StateError("Pending correction is unavailable.");
    if (result.hasPendingWork()) pending = true;

    TextEditingValue candidate = result.valid() ? applyResult(current, result) : current;
    // Formatters run on each pass, even without edits, and may alter or undo a correction, so the
    // comparison below uses their output.
    candidate = platform::applyFormatters(formatters, current, std::move(candidate));
    if (candidate.text != current.text) {
      // Changed text needs another pass even when no work is pending. A text seen before means
      // engine and formatters are undoing each other.
      if (!seen.insert(candidate.text).second) throw StateError("Correction did not settle.");
      current = std::move(candidate);
      continue;
    }
    // Unchanged text with pending work goes round again, up to the pass limit.
    if (!result.hasPendingWork()) {
      if (withoutSelection) candidate.selection = value.selection;
      co_return candidate;
    }
  }
  throw StateError("Correction did not settle.");
}

}  // namespace diro::correction
