/*
 * Feeds call snapshots to the ringing owner and checks the exact order of its start and stop
 * callbacks, which both write to one list.
 */
#include <diro/sound/incoming_call_sound_owner.h>

#include <gtest/gtest.h>

namespace diro::sound {
namespace {

DiroCallSnapshot call(DiroCallStage stage, std::string id) {
  DiroCallSnapshot snapshot;
  snapshot.stage = stage;
  snapshot.callId = std::move(id);
  return snapshot;
}

TEST(IncomingCallSoundOwner, RingsOncePerIncomingCall) {
  std::vector<std::string> heard;
  DiroIncomingCallSoundOwner owner([&](const DiroCallSnapshot& s) { heard.push_back("start(" + s.callId + ")"); },
                                   [&] { heard.push_back("stop"); });
  owner.update(call(DiroCallStage::ready, ""));
  owner.update(call(DiroCallStage::incoming, "A"));
  owner.update(call(DiroCallStage::incoming, "A"));
  // A's repeated snapshot started nothing. B is a new call, so A's ring is stopped before B's
  // starts.
  owner.update(call(DiroCallStage::incoming, "B"));
  owner.update(call(DiroCallStage::active, "B"));
  // Becoming active has already stopped the ring, so the end adds no second stop.
  owner.update(call(DiroCallStage::ended, "B"));
  EXPECT_EQ(heard, (std::vector<std::string>{"start(A)", "stop", "start(B)", "stop"}));

  heard.clear();
  owner.update(call(DiroCallStage::incoming, "C"));
  owner.dispose();
  owner.dispose();
  owner.update(call(DiroCallStage::incoming, "D"));
  EXPECT_EQ(heard, (std::vector<std::string>{"start(C)", "stop"})) << "disposing stops once; later calls are ignored";
}

}  // namespace
}  // namespace diro::sound
