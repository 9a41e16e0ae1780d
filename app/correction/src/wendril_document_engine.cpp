/*
 * Corrects a long text chunk by chunk through another engine and joins the answers into one result
 * with document offsets. The loop in correct() steps over protected spans, cuts the stretches
 * between them at whitespace and shifts the edits of each answer by the chunk's start. Edits
 * touching a neighbouring protected span are dropped, and SentenceStartRepair takes back capitals
 * that only the cutting caused. Since the text may become outdated during a wait, isCurrent_ is
 * asked again after each one, and an outdated run reports no change.
 */
#include <diro/correction/wendril_document_engine.h>

#include <diro/correction/wendril_protected_text.h>
#include <diro/correction/wendril_text.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>

#include "wendril_edits.h"
#include "wendril_pattern.h"

#include <glib.h>

#include <algorithm>

namespace diro::correction {
namespace {

using platform::Task;

// What chunk correction carries from one chunk to the next.
struct DocumentRun {
  std::u16string text;
  // Walked with an index that only moves forward, so they have to be in order of start.
  std::vector<DiroWendrilProtectedSpan> spans;
  DiroWendrilContext context;
  std::vector<DiroWendrilEdit> edits;
  // Set when an answer whose edits are used still has work pending; it becomes the flag of the
  // joined result.
  bool reportedPending = false;
  // Set when any answer so far had work pending, even one that was asked for again. When
  // finalizing, it turns a later failure into an exception instead of an invalid result.
  bool seenPending = false;
};

// Ends the chunk after the last whitespace within kChunkUnits, else after the first one beyond,
// else at the limit, so no word is split. With a chunk size of 10, a cursor at 0 and the last
// space at 7, the end is 8. The result lies past the cursor whenever the limit does, which keeps
// the caller's loop moving.
int chunkEndFrom(std::u16string_view text, int cursor, int limit) {
  constexpr int kChunk = DiroWendrilDocumentEngine::kChunkUnits;
  if (limit - cursor <= kChunk) return limit;
  for (int at = cursor + kChunk - 1; at > cursor; --at) {
    if (isWhitespaceUnit(text[at])) return at + 1;
  }
  for (int at = cursor + kChunk; at < limit; ++at) {
    if (isWhitespaceUnit(text[at])) return at + 1;
  }
  return limit;
}

// The chunk starting at `cursor` begins in the middle of a sentence, and its first ASCII
// letter is where the rules would take a sentence start: an edit there keeps the lower case
// the writer typed (unless it writes the pronoun I).
class SentenceStartRepair {
 public:
  SentenceStartRepair(std::u16string_view document, int cursor, int chunkEnd) {
    // The start of the document is a true sentence start; the defaults then make apply() do
    // nothing.
    if (cursor == 0) return;
    for (int at = cursor; at < chunkEnd; ++at) {
      if (g_ascii_isalpha(document[at])) {
        firstLetter_ = at;
        break;
      }
    }
    static const WendrilPattern sentenceEnd("[.!?]\\s*$", WendrilPattern::Case::sensitive);
    const int from = std::max(0, cursor - 64);
    // When the text before the chunk ends a sentence, a capital is right and must stay.
    afterSentenceEnd_ = sentenceEnd.matches(document.substr(from, cursor - from));
    lowerCaseStart_ = firstLetter_ >= 0 && document[firstLetter_] >= u'a' && document[firstLetter_] <= u'z';
  }

  void apply(DiroWendrilEdit& edit) const {
    static const WendrilPattern pronoun("^I(?:\\b|')", WendrilPattern::Case::sensitive);
    // Only an edit starting exactly at that first letter is changed: for a chunk beginning with
    // "cat", a replacement "Cat" goes back to "cat".
    if (firstLetter_ < 0 || edit.start != firstLetter_ || !lowerCaseStart_ || afterSentenceEnd_) return;
    if (edit.replacement.empty() || pronoun.matches(edit.replacement)) return;
    const gunichar first = g_utf8_get_char(edit.replacement.c_str());
    char lower[6];
    const int width = g_unichar_to_utf8(g_unichar_tolower(first), lower);
    // Only the first character is swapped; its lower-case form may take a different number of
    // bytes, so the rest is appended rather than overwritten in place.
    const char* rest = g_utf8_next_char(edit.replacement.c_str());
    edit.replacement = std::string(lower, static_cast<std::size_t>(width)) + rest;
  }

 private:
  int firstLetter_ = -1;
  bool lowerCaseStart_ = false;
  bool afterSentenceEnd_ = false;
};

}  // namespace

DiroWendrilDocumentEngine::DiroWendrilDocumentEngine(DiroWendrilTextEngine& engine, std::function<bool()> isCurrent)
    : engine_(engine), isCurrent_(std::move(isCurrent)) {}

Task<DiroWendrilResult> DiroWendrilDocumentEngine::correct(std::string textUtf8, DiroWendrilContext context) {
  DocumentRun run{toUtf16(textUtf8), {}, std::move(context), {}, false, false};
  const int n = static_cast<int>(run.text.size());
  const DiroWendrilResult unchanged = DiroWendrilResult::unchanged(n);
  if (n == 0) co_return unchanged;
  run.spans = DiroWendrilProtectedText::all(run.text);
  const bool finalizing = run.context.finalizing;

  int cursor = 0;
  std::size_t spanIndex = 0;
  while (cursor < n) {
    if (!isCurrent_()) co_return unchanged;
    if (spanIndex < run.spans.size() && run.spans[spanIndex].start <= cursor) {
      // The maximum keeps the cursor from moving back when spans nest: after 0 to 10, a span 3 to
      // 5 leaves it at 10.
      cursor = std::max(cursor, run.spans[spanIndex].end);
      ++spanIndex;
      continue;
    }
    const int limit = spanIndex < run.spans.size() ? run.spans[spanIndex].start : n;
    const int chunkEnd = chunkEndFrom(run.text, cursor, limit);
    const int chunkLength = chunkEnd - cursor;
    // A chunk is longer than this only when no whitespace came in time; it is then passed over
    // without being sent.
    if (chunkLength <= kChunkUnits) {
      const std::string chunk = toUtf8(std::u16string_view(run.text).substr(cursor, chunkLength));
      DiroWendrilResult answer = co_await engine_.correct(chunk, run.context);
      if (answer.hasPendingWork()) run.seenPending = true;
      const auto unusable = [&](const DiroWendrilResult& result) {
        return !result.valid() || result.textLength() != chunkLength;
      };
      if (finalizing) {
        // Finalizing needs a settled answer, so the same chunk is asked again until nothing is
        // pending, for at most kMaxChunkAnswers answers.
        for (int answers = 1;; ++answers) {
          if (!isCurrent_()) co_return unchanged;
          if (unusable(answer)) {
            // A first answer that is unusable, with nothing pending seen in the whole run, is an
            // ordinary failure; otherwise promised work was lost and the caller gets an exception.
            if (answers == 1 && !run.seenPending) co_return DiroWendrilResult::invalid(n);
            throw StateError("Pending correction is unavailable.");
          }
          if (!answer.hasPendingWork()) break;
          if (answers == kMaxChunkAnswers) throw StateError("Correction did not settle.");
          answer = co_await engine_.correct(chunk, run.context);
          if (answer.hasPendingWork()) run.seenPending = true;
        }
      }
      if (!isCurrent_()) co_return unchanged;
      if (unusable(answer)) co_return DiroWendrilResult::invalid(n);
      if (answer.hasPendingWork()) run.reportedPending = true;

      const SentenceStartRepair repair(run.text, cursor, chunkEnd);
      // The span last stepped over and the next one ahead. An insertion at the edge of the chunk
      // can still touch a boundary that such a span includes.
      const DiroWendrilProtectedSpan* before = spanIndex > 0 ? &run.spans[spanIndex - 1] : nullptr;
      const DiroWendrilProtectedSpan* after = spanIndex < run.spans.size() ? &run.spans[spanIndex] : nullptr;
      for (const DiroWendrilEdit& chunkEdit : answer.edits()) {
        if (chunkEdit.start < 0 || chunkEdit.end < chunkEdit.start || chunkEdit.end > chunkLength) {
          if (finalizing && run.seenPending) throw StateError("Pending correction is invalid.");
          co_return DiroWendrilResult::invalid(n);
        }
        // Chunk offsets become document offsets: with the cursor at 100, an edit 3 to 5 becomes
        // 103 to 105.
        DiroWendrilEdit edit{chunkEdit.start + cursor, chunkEdit.end + cursor, chunkEdit.replacement};
        if ((before && overlaps(edit, *before)) || (after && overlaps(edit, *after))) continue;
        repair.apply(edit);
        run.edits.push_back(std::move(edit));
      }
    }
    if (chunkEnd < n) co_await platform::yieldToMainLoop();
    cursor = chunkEnd;
  }
  if (!isCurrent_()) co_return unchanged;
  co_return DiroWendrilResult(n, std::move(run.edits), run.reportedPending, true);
}

}  // namespace diro::correction
