/*
 * Starts and stops ringing as call snapshots arrive, with ringingId_ holding the call that rings
 * now.
 */
#include <diro/sound/incoming_call_sound_owner.h>

namespace diro::sound {

void DiroIncomingCallSoundOwner::update(const DiroCallSnapshot& snapshot) {
  if (disposed_) return;
  if (snapshot.stage != DiroCallStage::incoming) {
    stop();
    return;
  }
  if (ringingId_ == snapshot.callId) return;
  if (ringingId_) stopRinging_();
  ringingId_ = snapshot.callId;
  startRinging_(snapshot);
}

void DiroIncomingCallSoundOwner::dispose() {
  if (disposed_) return;
  stop();
  disposed_ = true;
}

void DiroIncomingCallSoundOwner::stop() {
  if (!ringingId_) return;
  // Cleared before the callback, so a nested stop finds nothing left to do.
  ringingId_.reset();
  stopRinging_();
}

}  // namespace diro::sound
