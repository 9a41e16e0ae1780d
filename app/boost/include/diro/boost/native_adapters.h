#pragma once

// The one bundle of functions through which the input programs (the Boost tool menu, the
// ministry report, the missionaries program and the keyboard workspace) reach every service.
// The home fills a fresh bundle each time it opens one of them; an empty slot means that
// service is not connected, and the program says so. Slots report failure as a failed result
// and never throw to a page; a page treats a thrown error as a separate, unexpected case.
//
//   DiroNativeBoostMissionInputAdapters adapters{.callBoostTool = connectedTool};
//   auto reply = co_await adapters.callBoostTool("priority", "My week");

#include <diro/boost/boost_pipeline.h>
#include <diro/maps/mission_records.h>
#include <diro/maps/native_adapter.h>
#include <diro/platform/task.h>

#include <functional>
#include <string>
#include <vector>

namespace diro::boost {

using maps::DiroNativeAdapterResult;
using maps::DiroNativeAdapterState;
using maps::DiroNativeArrivalRequest;
using maps::DiroNativeGpsFix;
using maps::DiroNativeMissionPlace;
using maps::DiroNativeMissionPlacesRequest;
using maps::DiroNativeRewardRequest;
using maps::DiroNothing;

struct DiroNativeBoostMissionInputAdapters {
  // The nine-phase pipeline for the report page; the request's callbacks are the caller's.
  std::function<platform::Task<DiroNativeAdapterResult<DiroNativeReportOutput>>(DiroNativeReportRequest)>
      runReportPipeline;
  std::function<platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>>()> readGpsFix;
  // The place saved with the mission ZIP code (accuracy 0).
  std::function<platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>>()> readSearchOrigin;
  // The saved ZIP code, or "" when none is saved or it cannot be read.
  std::function<platform::Task<std::string>()> loadMissionZip;
  std::function<platform::Task<DiroNativeAdapterResult<DiroNothing>>(std::string zip)> saveMissionZip;
  std::function<platform::Task<DiroNativeAdapterResult<std::vector<DiroNativeMissionPlace>>>(
      DiroNativeMissionPlacesRequest)>
      findMissionPlaces;
  // Value: whether the arrival was confirmed.
  std::function<platform::Task<DiroNativeAdapterResult<bool>>(DiroNativeArrivalRequest)> recordArrival;
  std::function<platform::Task<DiroNativeAdapterResult<DiroNothing>>(DiroNativeRewardRequest)> completeMission;
  // One chat tool's reply to `input` (the tool ids of diroBoostToolEndpoint).
  std::function<platform::Task<DiroNativeAdapterResult<std::string>>(std::string toolId, std::string input)>
      callBoostTool;
};

}  // namespace diro::boost
