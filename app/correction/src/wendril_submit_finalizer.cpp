/*
 * Corrects a message before it is sent, repeating passes while the engine reports pending work.
 * Each pass applies its edits to the text left by the one before, and the first pass without
 * pending work gives the final text. No value comes back when the run is superseded, fails, loops
 * or runs out of passes.
 */
#include <diro/correction/wendril_submit_finalizer.h>

#include <diro/correction/wendril_document_engine.h>
#include <diro/correction/wendril_text.h>
#include <diro/platform/task.h>

#include "wendril_edits.h"

#include <set>

namespace diro::correction {

std::string DiroWendrilSubmitFinalizer::applyToText(const std::string& text, const DiroWendrilResult& result) {
  const std::u16string units = toUtf16(text);
  // Edit offsets count UTF-16 units of the text they were made for, so a differing length leaves
  // the text as it is.
  if (result.textLength() != static_cast<int>(units.size())) return text;
  const auto ordered = orderedApplicableEdits(units, result.edits());
  if (!ordered) return text;
  return toUtf8(applyOrderedEdits(units, *ordered));
}

platform::Task<std::optional<std::string>> DiroWendrilSubmitFinalizer::correctCurrent(
    DiroWendrilContext context, std::string text, std::function<bool()> isCurrent) {
  // Raising the shared counter makes runs started earlier stale; they notice at their next check
  // and return nothing.
  const std::uint64_t generation = ++generation_;
  try {
    co_return co_await run(std::move(context), std::move(text), std::move(isCurrent), generation);
  } catch (...) {
    // The document engine's state errors and anything else leave nothing to send.
    co_return std::nullopt;
  }
}

platform::Task<std::optional<std::string>> DiroWendrilSubmitFinalizer::run(DiroWendrilContext context,
                                                                           std::string text,
                                                                           std::function<bool()> isCurrent,
                                                                           std::uint64_t generation) {
  const DiroWendrilContext passContext = context.copyWith(std::nullopt, true);
  // Reads the member through `this`, so the finalizer must outlive the task.
  auto current = [this, generation] { return generation == generation_; };
  std::set<std::string> seen{text};
  bool pending = false;
  std::string currentText = text;

  for (int pass = 0; pass < kMaxPasses && current(); ++pass) {
    if (!isCurrent()) co_return std::nullopt;
    DiroWendrilResult result = DiroWendrilResult::invalid(0);
    if (static_cast<int>(toUtf16(currentText).size()) > DiroWendrilDocumentEngine::kChunkUnits) {
      DiroWendrilDocumentEngine document(engine_, [current, isCurrent] { return current() && isCurrent(); });
      result = co_await document.correct(currentText, passContext);
    } else {
      result = co_await engine_.correct(currentText, passContext);
    }
    // Checked again because the text may have changed or a newer run begun during the wait.
    if (!current() || !isCurrent()) co_return std::nullopt;
    if (!result.valid()) {
      // An invalid result in the first pass sends the text uncorrected; after a pending pass the
      // text may be half corrected, so nothing is sent.
      if (pending) co_return std::nullopt;
      co_return currentText;
    }
    std::string next = applyToText(currentText, result);
    if (result.hasPendingWork()) pending = true;
    if (!result.hasPendingWork()) {
      // Learning runs on its own; the send does not wait for it.
      platform::spawn(engine_.observeCommitted(passContext, next, text), "Learning from a settled message");
      co_return next;
    }
    if (next == currentText) continue;
    // Coming back to an earlier text, as in A, B, A, means the passes would go round in circles.
    if (!seen.insert(next).second) co_return std::nullopt;
    currentText = std::move(next);
  }
  co_return std::nullopt;
}

}  // namespace diro::correction
