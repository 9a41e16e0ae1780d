#pragma once

// DiroWendrilDocumentEngine: corrects texts longer than the runner takes at once. It cuts the
// text into chunks of at most 2048 UTF-16 units at whitespace, never sends protected ranges,
// asks its engine chunk by chunk (re-asking while it reports pending work when finalizing),
// and joins the answers into one result with document offsets. One engine serves one
// correction and is dropped afterwards.

#include <diro/correction/wendril_context.h>
#include <diro/correction/wendril_result.h>

#include <functional>

namespace diro::correction {

class DiroWendrilDocumentEngine : public DiroWendrilTextEngine {
 public:
  static constexpr int kChunkUnits = 2048;
  static constexpr int kMaxChunkAnswers = 64;

  // `engine` is asked about every chunk (the adaptive engine); `isCurrent` is false once the
  // text being corrected is no longer the one on screen.
  DiroWendrilDocumentEngine(DiroWendrilTextEngine& engine, std::function<bool()> isCurrent);

  // The unchanged result whenever the text went stale, the invalid one when a chunk got no
  // usable answer. When finalizing, throws StateError "Pending correction is unavailable.",
  // "Correction did not settle." or "Pending correction is invalid.".
  platform::Task<DiroWendrilResult> correct(std::string text, DiroWendrilContext context) override;

 private:
  DiroWendrilTextEngine& engine_;
  std::function<bool()> isCurrent_;
};

}  // namespace diro::correction
