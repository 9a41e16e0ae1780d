#pragma once

// DiroOfflineCallingClient: the calling client of a phone without the calling service's WebRTC
// client. It never connects, so a registration runs into the voice service's own time-out and
// sentence, and no invitation ever arrives; placing or accepting a call cannot happen before a
// registration, and is refused if it is tried.

#include <diro/sound/calling_client.h>

namespace diro::sound {

class DiroOfflineCallingClient final : public DiroCallingClient {
 public:
  static constexpr const char* kUnavailable = "Calls need the calling service's client, which is not on this phone.";

  void connect(const DiroCallingConnect&) override {}
  void disconnect() override {}
  bool connected() const override { return false; }
  // StateError kUnavailable.
  std::shared_ptr<DiroCallingCall> newInvite(const DiroCallingInvite& options) override;
  std::shared_ptr<DiroCallingCall> acceptCall(const DiroCallInvitation& invitation,
                                              const DiroCallingInvite& options) override;
  void reject(const std::string&) override {}
};

}  // namespace diro::sound
