/*
 * Puts a corrected value into a text controller and keeps track of the changed spans so that they
 * can be revealed gradually. commitCorrection() ends a running transition, works out the spans,
 * publishes the new transition and then sets the value. From there setReveal() moves the opacity,
 * textOpacityRuns() reports it for the new text, and finishTransition() ends it. Each span pairs a
 * range of the old text with one of the new, both in UTF-16 units. Once dispose() has run, these
 * calls have no effect.
 */
#include <diro/correction/wendril_editing_controller.h>

#include <diro/correction/wendril_text.h>

#include <algorithm>
#include <cmath>

namespace diro::correction {
namespace {

using platform::TextEditingValue;

int commonPrefix(std::u16string_view a, std::u16string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return static_cast<int>(n);
}

// One span from the first to the last unit that differ, widened so that no end falls
// between the halves of a surrogate pair.
DiroWendrilTransitionSpan differenceSpan(std::u16string_view before, std::u16string_view after) {
  const int oldLength = static_cast<int>(before.size());
  const int newLength = static_cast<int>(after.size());
  int p = commonPrefix(before, after);
  // The first difference is in the second half of a pair, so the span steps back to take in the
  // first half.
  if (p > 0 && p < oldLength && isLowSurrogate(before[p])) --p;
  int oldEnd = oldLength;
  int newEnd = newLength;
  // Stopping at p keeps the common tail from running into the common start. From "aa" to "aaa" p
  // is 2, and the span is 2 to 2 in the old text and 2 to 3 in the new.
  while (p < oldEnd && p < newEnd && before[oldEnd - 1] == after[newEnd - 1]) {
    --oldEnd;
    --newEnd;
  }
  // The common tail begins with the second half of a pair; both ends move past it, as that unit is
  // the same in both texts.
  if (oldEnd < oldLength && isLowSurrogate(before[oldEnd])) {
    ++oldEnd;
    ++newEnd;
  }
  return {p, oldEnd, p, newEnd};
}

bool splitsPair(std::u16string_view text, int offset) {
  return offset > 0 && offset < static_cast<int>(text.size()) && isLowSurrogate(text[offset]);
}

// Whether the hints, applied in order, turn `before` into exactly `after`.
bool validHints(std::u16string_view before, std::u16string_view after,
                const std::vector<DiroWendrilEdit>& hints) {
  const int oldLength = static_cast<int>(before.size());
  const int newLength = static_cast<int>(after.size());
  int o = 0;
  int n = 0;
  for (const DiroWendrilEdit& hint : hints) {
    if (hint.start < o || hint.end < hint.start || hint.end > oldLength) return false;
    if (splitsPair(before, hint.start) || splitsPair(before, hint.end)) return false;
    const std::u16string replacement = toUtf16(hint.replacement);
    // o and n are the positions reached in the old and new text, so n - o is the shift so far.
    // After a hint 0 to 1 with "abc" they are 1 and 3, and a hint at 5 is expected at 7.
    const int e = hint.start + n - o;
    const int f = e + static_cast<int>(replacement.size());
    if (e < 0 || f > newLength) return false;
    if (before.substr(o, hint.start - o) != after.substr(n, e - n)) return false;
    if (after.substr(e, replacement.size()) != replacement) return false;
    o = hint.end;
    n = f;
  }
  // What follows the last hint must match too, or the hints do not explain the whole change.
  return oldLength - o == newLength - n && before.substr(o) == after.substr(n);
}

// Expects hints that validHints() has accepted, since the ranges are used here unchecked.
std::vector<DiroWendrilTransitionSpan> hintSpans(std::u16string_view before,
                                                 const std::vector<DiroWendrilEdit>& hints) {
  std::vector<DiroWendrilTransitionSpan> spans;
  int shift = 0;
  for (const DiroWendrilEdit& hint : hints) {
    const std::u16string_view replaced = before.substr(hint.start, hint.end - hint.start);
    const std::u16string replacement = toUtf16(hint.replacement);
    const int r = static_cast<int>(replaced.size());
    const int nLength = static_cast<int>(replacement.size());
    // Units shared at both ends are trimmed off. For "colour" to "color" a is 4 and b is 1, which
    // leaves the "u" on the old side and an empty range on the new.
    int a = commonPrefix(replaced, replacement);
    if (a > 0 && a < r && isLowSurrogate(replaced[a])) --a;
    int b = 0;
    while (b < r - a && b < nLength - a && replaced[r - 1 - b] == replacement[nLength - 1 - b]) ++b;
    if (b > 0 && isLowSurrogate(replaced[r - b])) --b;
    // A replacement equal to what it replaces leaves nothing over and gets no span.
    if (a + b < r || a + b < nLength) {
      spans.push_back({hint.start + a, hint.end - b, hint.start + a + shift,
                       hint.start + shift + nLength - b});
    }
    // Counted even when no span was added, as later hints need the full difference in length.
    shift += nLength - (hint.end - hint.start);
  }
  return spans;
}

}  // namespace

DiroWendrilEditingController::DiroWendrilEditingController() = default;

DiroWendrilEditingController::~DiroWendrilEditingController() = default;

std::vector<DiroWendrilTransitionSpan> DiroWendrilEditingController::spansFor(
    std::u16string_view before, std::u16string_view after,
    const std::optional<std::vector<DiroWendrilEdit>>& hints) {
  // Hints only refine the result: if they are absent, empty or do not lead exactly to the new
  // text, one span covers the whole difference.
  if (hints && !hints->empty() && validHints(before, after, *hints)) return hintSpans(before, *hints);
  return {differenceSpan(before, after)};
}

void DiroWendrilEditingController::commitCorrection(
    const TextEditingValue& value, const std::optional<std::vector<DiroWendrilEdit>>& hints) {
  if (disposed_ || value == this->value() || this->value().isComposing()) return;
  finishTransition();
  // Only something other than the text differs, such as the selection, so there is nothing to
  // reveal.
  if (text() == value.text) {
    setValue(value);
    return;
  }
  auto transition = std::make_shared<DiroWendrilTextTransition>();
  transition->before = this->value();
  transition->after = value;
  transition->spans = spansFor(toUtf16(text()), toUtf16(value.text), hints);
  lastTransition_ = transition;
  if (animateTransitions) {
    // Reset before the transition is published, so that its listeners do not see the opacity of
    // the previous one.
    reveal_ = 0.0;
    // Heard before the value changes: the host measures the old text first.
    activeTransition_.setValue(transition);
  }
  setValue(value);
}

void DiroWendrilEditingController::finishTransition() {
  if (disposed_ || !activeTransition_.value()) return;
  reveal_ = 1.0;
  activeTransition_.setValue(nullptr);
  notifyListeners();
}

void DiroWendrilEditingController::setReveal(double reveal) {
  // NaN would pass through the clamp unchanged, hence the check for finite values.
  if (disposed_ || !activeTransition_.value() || !std::isfinite(reveal)) return;
  const double clamped = std::clamp(reveal, 0.0, 1.0);
  if (clamped == reveal_) return;
  reveal_ = clamped;
  notifyListeners();
}

std::vector<ui::TextOpacityRun> DiroWendrilEditingController::textOpacityRuns() const {
  std::vector<ui::TextOpacityRun> runs;
  const DiroWendrilTransitionRef& shown = activeTransition_.value();
  // The offsets belong to the corrected text; once the text differs from it, they would mark the
  // wrong units.
  if (disposed_ || !shown || shown->after.text != text() || value().isComposing()) return runs;
  for (const DiroWendrilTransitionSpan& span : shown->spans) {
    // A pure deletion has an empty range in the new text, so there is nothing to fade in.
    if (span.newStart < span.newEnd) runs.push_back({{span.newStart, span.newEnd}, reveal_});
  }
  return runs;
}

void DiroWendrilEditingController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  lastTransition_.reset();
  activeTransition_.dispose();
  TextEditingController::dispose();
}

}  // namespace diro::correction
