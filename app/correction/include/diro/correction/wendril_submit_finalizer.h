#pragma once

// DiroWendrilSubmitFinalizer: settles a plain text (not a field) right before it is sent. It
// corrects the text with the finalizing context, asks again while the engine reports pending
// work, reports the settled text for learning and hands back the text to send, or nothing when
// the text could not be settled. A chat pane makes one per composer, registers invalidate() as
// a listener of the composer and sends only what correctCurrent() returns.

#include <diro/correction/wendril_adaptive_engine.h>
#include <diro/correction/wendril_context.h>
#include <diro/correction/wendril_result.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace diro::correction {

class DiroWendrilSubmitFinalizer {
 public:
  static constexpr int kMaxPasses = 64;

  explicit DiroWendrilSubmitFinalizer(DiroWendrilAdaptiveTextEngine& engine) : engine_(engine) {}

  // The settled text, or none (the caller then does not send). Never fails. `isCurrent` is the
  // caller's check that `text` is still the one to send. Without the native engine the text
  // comes back unchanged, so sending still works.
  platform::Task<std::optional<std::string>> correctCurrent(DiroWendrilContext context, std::string text,
                                                            std::function<bool()> isCurrent);

  // Voids a run under way: it returns none at its next check.
  void invalidate() { ++generation_; }

  std::uint64_t generation() const { return generation_; }

  // `text` with the result's edits applied, or unchanged when the result does not fit it (other
  // length, edits out of range, overlapping, sharing a start or splitting a surrogate pair).
  static std::string applyToText(const std::string& text, const DiroWendrilResult& result);

 private:
  platform::Task<std::optional<std::string>> run(DiroWendrilContext context, std::string text,
                                                 std::function<bool()> isCurrent, std::uint64_t generation);

  DiroWendrilAdaptiveTextEngine& engine_;
  std::uint64_t generation_ = 0;
};

}  // namespace diro::correction
