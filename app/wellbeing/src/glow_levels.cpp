/*
 * Hands sound levels and errors to one listener until close or cancel, after which add and
 * addError do nothing.
 */
#include <diro/wellbeing/glow_audio.h>

#include <diro/platform/errors.h>

namespace diro::wellbeing {

void DiroGlowLevels::listen(Listener listener) {
  // Still refused after cancel, since listened_ is never reset.
  if (listened_) throw StateError("The level stream already has a listener.");
  listened_ = true;
  listener_ = std::move(listener);
}

void DiroGlowLevels::cancel() {
  cancelled_ = true;
  listener_ = {};
}

void DiroGlowLevels::add(double level) {
  if (closed_ || cancelled_ || !listener_.data) return;
  listener_.data(level);
}

void DiroGlowLevels::addError(std::exception_ptr error) {
  if (closed_ || cancelled_ || !listener_.error) return;
  listener_.error(std::move(error));
}

void DiroGlowLevels::close() {
  if (closed_) return;
  closed_ = true;
  if (cancelled_ || !listener_.done) return;
  // The listener is emptied before done runs, so a call back into this object finds it closed.
  const std::function<void()> done = std::move(listener_.done);
  listener_ = {};
  done();
}

}  // namespace diro::wellbeing
