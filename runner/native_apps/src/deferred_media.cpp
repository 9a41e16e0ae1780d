/*
 * Keeps the chosen file and its start flags; a refused Prepare returns before changing anything,
 * so the earlier choice and flags survive.
 */
#include "deferred_media.h"

namespace diro {

bool DeferredMedia::Prepare(const std::string& newOwner, const std::string& newPath) {
  if (newOwner.empty() || newPath.empty()) return false;
  owner = newOwner;
  path = newPath;
  Withdraw();
  return true;
}

void DeferredMedia::Withdraw() {
  startRequested = false;
  documentReady = false;
  playIntent = false;
  rewindIntent = false;
}

void DeferredMedia::Clear() {
  owner.clear();
  path.clear();
  Withdraw();
}

}  // namespace diro
