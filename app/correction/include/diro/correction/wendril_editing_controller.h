#pragma once

// DiroWendrilEditingController: a text editing controller for fields that take full part in
// text correction. Besides its value it carries the field's correction context, commits a
// correction as one change while remembering what was replaced (a text transition), and,
// while the correction host animates a replacement, draws the replaced ranges at a reveal
// factor from 0 to 1 (as opacity runs the field paints, see ui::TextOpacitySource).
//
//   DiroWendrilEditingController composer;
//   composer.correctionContext = DiroWendrilContext{.conversational = true};
//   ui::MultilineTextField field(composer, {...});

#include <diro/correction/wendril_context.h>
#include <diro/correction/wendril_result.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/value_notifier.h>
#include <diro/ui/editable_text.h>

#include <memory>
#include <optional>
#include <vector>

namespace diro::correction {

// The range oldStart..oldEnd of the text before a correction was replaced by the range
// newStart..newEnd of the text after it (UTF-16 units, never inside a surrogate pair).
struct DiroWendrilTransitionSpan {
  int oldStart = 0;
  int oldEnd = 0;
  int newStart = 0;
  int newEnd = 0;
  bool operator==(const DiroWendrilTransitionSpan&) const = default;
};

// One committed correction: the value before, the value after and the replaced spans in
// text order (possibly none). Never changed once made; shared between its holders.
struct DiroWendrilTextTransition {
  platform::TextEditingValue before;
  platform::TextEditingValue after;
  std::vector<DiroWendrilTransitionSpan> spans;
};

using DiroWendrilTransitionRef = std::shared_ptr<const DiroWendrilTextTransition>;

class DiroWendrilEditingController : public platform::TextEditingController,
                                     public ui::TextOpacitySource {
 public:
  DiroWendrilEditingController();
  ~DiroWendrilEditingController() override;

  // The context of the field, written by its owner and read by the correction host.
  DiroWendrilContext correctionContext;
  // Written by the host: whether the next commit starts an animated reveal.
  bool animateTransitions = false;

  // Commits `value` as one change. `hints` are the engine's edits that led from the current
  // text to value.text; when they reproduce it exactly they give one span per changed edit,
  // else one span covers the difference. Dropped while the input method composes.
  void commitCorrection(const platform::TextEditingValue& value,
                        const std::optional<std::vector<DiroWendrilEdit>>& hints = std::nullopt);
  // Ends a shown transition: full reveal, no transition, the field repaints.
  void finishTransition();
  // The reveal factor of the replaced ranges while a transition is shown; a value that is
  // not finite is ignored, others are clamped to 0..1.
  void setReveal(double reveal);

  // The transition being shown, or null; its listeners hear it start (before the value
  // changes, so the old text can still be measured) and end.
  platform::ValueNotifier<DiroWendrilTransitionRef>& activeTransition() { return activeTransition_; }
  // The latest committed transition, kept after its animation ended.
  const DiroWendrilTransitionRef& lastTransition() const { return lastTransition_; }
  double reveal() const { return reveal_; }
  bool isDisposed() const { return disposed_; }

  // The replaced ranges of the shown transition at the reveal factor, while the field shows
  // its committed text and nothing is composed.
  std::vector<ui::TextOpacityRun> textOpacityRuns() const override;

  // Afterwards commits, finishes and reveals do nothing.
  void dispose();
  // Holds while the controller exists: an animation that outlives its field's page checks it
  // before finishing the transition.
  platform::LifetimeTicket lifetimeTicket() const { return lifetime_.ticket(); }

  // The spans of a correction from `before` to `after` (UTF-16 units): one per hint that
  // changes something when the hints are valid, else one difference span.
  static std::vector<DiroWendrilTransitionSpan> spansFor(
      std::u16string_view before, std::u16string_view after,
      const std::optional<std::vector<DiroWendrilEdit>>& hints);

 private:
  platform::ValueNotifier<DiroWendrilTransitionRef> activeTransition_{nullptr};
  DiroWendrilTransitionRef lastTransition_;
  double reveal_ = 1.0;
  bool disposed_ = false;
  // Ends first in the destructor.
  platform::Lifetime lifetime_;
};

}  // namespace diro::correction
