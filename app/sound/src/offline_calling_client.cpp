/*
 * Refuses both ways into a call: inviting and accepting each throw StateError with the same
 * message, so neither hands back a call object.
 */
#include <diro/sound/offline_calling_client.h>

#include <diro/platform/errors.h>

namespace diro::sound {

std::shared_ptr<DiroCallingCall> DiroOfflineCallingClient::newInvite(const DiroCallingInvite&) {
  throw StateError(kUnavailable);
}

std::shared_ptr<DiroCallingCall> DiroOfflineCallingClient::acceptCall(const DiroCallInvitation&,
                                                                     const DiroCallingInvite&) {
  throw StateError(kUnavailable);
}

}  // namespace diro::sound
