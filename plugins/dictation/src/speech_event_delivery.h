#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "diro_engine/encodable_value.h"
#include "diro_engine/method_channel.h"

namespace dictavox {

// Decides on the main loop whether a queued event is still wanted: events carry the gate's
// generation from when their work began; a later initialise, listen or cancel advances it,
// and disposal closes the gate for good.
struct SpeechEventGate {
  std::atomic<uint64_t> generation{0};
  std::atomic<bool> open{true};
};

// Queues one fire-and-forget invocation of `name` on the main loop. It is sent there only
// when `gate` is null, or open with `generation` still current. Without a channel nothing is
// sent. Safe from any thread.
void PostInvoke(const std::shared_ptr<diro::engine::MethodChannel>& channel, const std::string& name,
                diro::engine::EncodableValue value, std::shared_ptr<SpeechEventGate> gate, uint64_t generation);

// Drops the channel reference on the main loop (where every other use of the channel happens).
void ReleaseSpeechChannel(std::shared_ptr<diro::engine::MethodChannel> channel);

}  // namespace dictavox
