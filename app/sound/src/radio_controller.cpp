#include <diro/sound/radio_controller.h>

namespace diro::sound {

DiroRadioController::~DiroRadioController() { dispose(); }

platform::Task<void> DiroRadioController::pause() {
  playing_ = false;
  setStatus(kPaused);
  co_return;
}

platform::Task<void> DiroRadioController::setCallBusy(bool busy) {
  if (disposed_) co_return;
  callBusy_ = busy;
  if (busy) {
    autoStartUsed_ = true;
    // Listeners hear the end of the step, not the "Paused" on the way: every snapshot of a
    // busy call repeats this request, and the screen must not flicker at each one.
    ++holdingNotifications_;
    co_await pause();
    --holdingNotifications_;
    if (callBusy_ && !disposed_) status_ = kPausedForCall;
  } else if (status_ == kPausedForCall) {
    status_ = kPaused;
  }
  notifyIfChanged();
}

void DiroRadioController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  playing_ = false;
  platform::ChangeNotifier::dispose();
}

void DiroRadioController::setStatus(std::string status) {
  status_ = std::move(status);
  notifyIfChanged();
}

void DiroRadioController::notifyIfChanged() {
  if (disposed_ || holdingNotifications_ > 0) return;
  Notified now{status_, playing_, autoStartUsed_, callBusy_};
  if (now == lastNotified_) return;
  lastNotified_ = std::move(now);
  notifyListeners();
}

}  // namespace diro::sound
