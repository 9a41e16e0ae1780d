/*
 * Tells which call stages count as busy and provides shared snapshots for the stages that need no
 * call details.
 */
#include <diro/sound/call_snapshot.h>

namespace diro::sound {

bool DiroCallSnapshot::isBusy() const {
  // Without a default, compilers can warn when a new stage is missing here.
  switch (stage) {
    case DiroCallStage::connecting:
    case DiroCallStage::ringing:
    case DiroCallStage::incoming:
    case DiroCallStage::active:
    case DiroCallStage::held:
    case DiroCallStage::reconnecting:
      return true;
    case DiroCallStage::notReady:
    case DiroCallStage::registering:
    case DiroCallStage::ready:
    case DiroCallStage::ended:
    case DiroCallStage::failed:
      return false;
  }
  return false;
}

const DiroCallSnapshot& DiroCallSnapshot::idle() {
  // Built once on first use and kept until the program ends, so the returned reference stays
  // valid.
  static const DiroCallSnapshot snapshot{};
  return snapshot;
}

const DiroCallSnapshot& DiroCallSnapshot::registering() {
  static const DiroCallSnapshot snapshot{.stage = DiroCallStage::registering};
  return snapshot;
}

const DiroCallSnapshot& DiroCallSnapshot::ready() {
  static const DiroCallSnapshot snapshot{.stage = DiroCallStage::ready};
  return snapshot;
}

}  // namespace diro::sound
