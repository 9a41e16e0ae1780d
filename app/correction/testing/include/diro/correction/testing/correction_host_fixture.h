#pragma once

// A correction host for screen tests of pages that write text: the host's timers run on a
// manual clock and its motion on manual frames, and its engine is the adaptive engine over the
// scripted runner (answering every request with no edits unless the test scripts it; a request
// still held at the end is answered "not implemented" as the runner goes). Put the page (or the
// navigator holding it) in with `host.add(...)`, then show `host`.
//
//   CorrectionHostFixture correction;
//   correction.host.add(navigator);
//   window.show(correction.host);
//   correction.adaptive.runner.hold = true;   // settling now waits for the test
//   ... press Save, type on ...
//   correction.adaptive.runner.releaseHeld();

#include <diro/correction/testing/adaptive_fixture.h>
#include <diro/correction/wendril_host.h>
#include <diro/platform/timer.h>
#include <diro/ui/frame_source.h>

#include <chrono>

namespace diro::correction::testing {

struct CorrectionHostFixture {
  explicit CorrectionHostFixture(bool reduceMotion = true, bool awake = true);
  CorrectionHostFixture(const CorrectionHostFixture&) = delete;
  CorrectionHostFixture& operator=(const CorrectionHostFixture&) = delete;

  // Moves the manual clock on in steps, running what each step makes ready.
  void advance(std::chrono::milliseconds total, std::chrono::milliseconds step = std::chrono::milliseconds(16));

  platform::ManualClock clock;
  ui::ManualFrameSource frames;
  AdaptiveFixture adaptive;
  DiroWendrilHost host;
};

}  // namespace diro::correction::testing
