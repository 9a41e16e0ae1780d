#pragma once

// The call snapshot: one immutable record of the phone line that everything following a call
// reads (OS call sounds, the incoming-call dialog, the radio, the sound glow, the in-call
// panel). While a snapshot is busy a call owns the phone's audio and attention.

#include <optional>
#include <string>

namespace diro::sound {

// Positions are relied on: incoming 5, active 6, ended 9, failed 10.
enum class DiroCallStage {
  notReady,
  registering,
  ready,
  connecting,
  ringing,
  incoming,
  active,
  held,
  reconnecting,
  ended,
  failed,
};

struct DiroCallSnapshot {
  DiroCallStage stage = DiroCallStage::notReady;
  // The calling service's id of the call; empty when there is none yet.
  std::string callId;
  // The other party as shown to the user; empty outside a call.
  std::string remote;
  // The call began as an invitation to this phone.
  bool incoming = false;
  bool muted = false;
  // Call audio goes to the loudspeaker.
  bool speaker = false;
  // One user-facing sentence about the last problem. An empty sentence is not the same as none.
  std::optional<std::string> message;

  // Connecting, ringing, incoming, active, held or reconnecting.
  bool isBusy() const;
  bool operator==(const DiroCallSnapshot&) const = default;

  // Not ready, no call, no message: the voice service's first value.
  static const DiroCallSnapshot& idle();
  static const DiroCallSnapshot& registering();
  static const DiroCallSnapshot& ready();
};

}  // namespace diro::sound
