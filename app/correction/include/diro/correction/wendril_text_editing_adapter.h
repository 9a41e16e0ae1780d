#pragma once

// DiroWendrilTextEditingAdapter: applies correction results to the value of a writing field,
// keeps the caret where the writer expects it, marks a controller while correction commits
// into it, and settles a field's value before a submit.

#include <diro/correction/wendril_context.h>
#include <diro/correction/wendril_result.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>

#include <functional>
#include <vector>

namespace diro::correction {

class DiroWendrilTextEditingAdapter {
 public:
  // The value with the result's edits applied and its selection carried along; the value
  // unchanged when anything is doubtful (composing, another text length, a selection or edit
  // inside a surrogate pair, edits out of range, overlapping or sharing a start).
  static platform::TextEditingValue applyResult(const platform::TextEditingValue& value,
                                                const DiroWendrilResult& result);

  // Asks `engine` about the value's text (not while composing) and applies its answer;
  // `onResult` sees the answer first. Any failure returns the value unchanged.
  static platform::Task<platform::TextEditingValue> correct(
      platform::TextEditingValue value, DiroWendrilTextEngine& engine, DiroWendrilContext context,
      std::function<void(const DiroWendrilResult&)> onResult = {});

  // Runs `action` with `controller` marked as committing (the previous mark comes back
  // afterwards, also when `action` throws).
  static void commit(platform::TextEditingController& controller, const std::function<void()>& action);
  static bool isCommitting(const platform::TextEditingController& controller);

  // Corrects the value until it settles (at most 64 passes) with a finalizing context, through
  // a DiroWendrilDocumentEngine for texts longer than 2048 units, each candidate run through
  // `formatters`. Throws StateError "Writing is composing.", "Writing changed.", "Pending
  // correction is unavailable." or "Correction did not settle."; `isCurrent` says whether the
  // writing is still the one being settled.
  static platform::Task<platform::TextEditingValue> finalizeValue(platform::TextEditingValue value,
                                                                  DiroWendrilTextEngine& engine,
                                                                  DiroWendrilContext context,
                                                                  platform::TextInputFormatters formatters,
                                                                  std::function<bool()> isCurrent);

  // Where an offset of the text lands after `ordered` edits (sorted by start).
  static int mapOffset(int offset, const std::vector<DiroWendrilEdit>& ordered);

  static constexpr int kMaxSettlePasses = 64;
};

}  // namespace diro::correction
