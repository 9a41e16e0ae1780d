/*
 * Wires the host to the adaptive engine, manual clock and manual frames, and steps that clock for
 * tests.
 */
#include <diro/correction/testing/correction_host_fixture.h>

#include <diro/platform/main_loop.h>

#include <algorithm>

namespace diro::correction::testing {

CorrectionHostFixture::CorrectionHostFixture(bool reduceMotion, bool awake)
    : adaptive(&clock), host(reduceMotion, awake, {&adaptive.engine, &adaptive.presence, &clock, &frames}) {}

void CorrectionHostFixture::advance(std::chrono::milliseconds total, std::chrono::milliseconds step) {
  // The last step is cut to fit: 40 ms in steps of 16 runs 16, 16 and 8. `step` must be above zero
  // or the loop never ends.
  for (std::chrono::milliseconds done{0}; done < total; done += step) {
    clock.advance(std::min(step, total - done));
    platform::drainMainLoop();
  }
}

}  // namespace diro::correction::testing
