#pragma once

// Scripted mission slots for the missionaries program's tests: each slot records its calls and
// answers the next scripted reply (else its standing one), holding the answer back while held
// until release(), or throwing when told; a home ZIP area, a GPS fix and two places.

#include <diro/boost/native_adapters.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace diro::boost::testing {

using Places = std::vector<DiroNativeMissionPlace>;
using FixResult = DiroNativeAdapterResult<DiroNativeGpsFix>;
using PlacesResult = DiroNativeAdapterResult<Places>;
using ArrivalResult = DiroNativeAdapterResult<bool>;
using RewardResult = DiroNativeAdapterResult<DiroNothing>;

// One slot: records its calls and answers the next scripted reply (else `standing`), holding
// the answer back while `held` until release(); throws when `throws`.
template <class Result, class Argument>
struct ScriptedSlot {
  std::vector<Argument> calls;
  std::deque<Result> replies;
  Result standing;
  bool held = false;
  bool throws = false;
  std::shared_ptr<platform::Completer<void>> gate = std::make_shared<platform::Completer<void>>();

  explicit ScriptedSlot(Result standingReply) : standing(std::move(standingReply)) {}

  platform::Task<Result> answer(Argument argument) {
    calls.push_back(std::move(argument));
    Result reply = standing;
    if (!replies.empty()) {
      reply = replies.front();
      replies.pop_front();
    }
    if (held) {
      auto waiting = gate;
      co_await *waiting;
    }
    if (throws) throw StateError("The slot broke.");
    co_return reply;
  }
  void release() {
    held = false;
    auto opened = std::exchange(gate, std::make_shared<platform::Completer<void>>());
    opened->tryComplete();
    platform::drainMainLoop();
  }
};

struct Nothing {};

const DiroNativeGpsFix kHomeArea{40.0, -74.0, 0, std::nullopt};
const DiroNativeGpsFix kGps{40.001, -74.001, 12, platform::UtcTime(std::chrono::milliseconds(1767225600000))};
const DiroNativeMissionPlace kChapel{"chapel", "Grace Chapel", "1 Main St", 40.002, -74.002, 4.5};
const DiroNativeMissionPlace kDiner{"diner", "Corner Diner", "2 Main St", 40.003, -74.003, std::nullopt};

struct Slots {
  ScriptedSlot<FixResult, Nothing> gps{FixResult::success("GPS ready.", kGps)};
  ScriptedSlot<FixResult, Nothing> origin{FixResult::success("Home area ready.", kHomeArea)};
  ScriptedSlot<PlacesResult, DiroNativeMissionPlacesRequest> places{
      PlacesResult::success("Choose your destination.", Places{kChapel, kDiner})};
  ScriptedSlot<ArrivalResult, DiroNativeArrivalRequest> arrival{ArrivalResult::success("Not there yet.", false)};
  ScriptedSlot<RewardResult, DiroNativeRewardRequest> reward{RewardResult::success("Rings granted.")};
  ScriptedSlot<RewardResult, std::string> saveZip{RewardResult::success("ZIP saved.")};
  std::string savedZip = "10001";

  DiroNativeBoostMissionInputAdapters adapters() {
    DiroNativeBoostMissionInputAdapters a;
    a.readGpsFix = [this] { return gps.answer({}); };
    a.readSearchOrigin = [this] { return origin.answer({}); };
    a.loadMissionZip = [this]() -> platform::Task<std::string> { co_return savedZip; };
    a.saveMissionZip = [this](std::string zip) { return saveZip.answer(std::move(zip)); };
    a.findMissionPlaces = [this](DiroNativeMissionPlacesRequest request) { return places.answer(std::move(request)); };
    a.recordArrival = [this](DiroNativeArrivalRequest request) { return arrival.answer(std::move(request)); };
    a.completeMission = [this](DiroNativeRewardRequest request) { return reward.answer(std::move(request)); };
    return a;
  }
};

}  // namespace diro::boost::testing
