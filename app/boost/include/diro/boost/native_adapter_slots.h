#pragma once

// What the Boost slots of the adapter bundle promise, whatever carries their calls: the run
// slot reports the whole pipeline as one result, the tool slot serves exactly the ten chat tools,
// and neither ever throws. The home binds them to its chat client; tests to recording fakes.
//
//   adapters.runReportPipeline = [run](DiroNativeReportRequest request) {
//     return diroRunReportPipelineSlot(run, std::move(request));
//   };

#include <diro/boost/boost_pipeline.h>
#include <diro/boost/native_adapters.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace diro::boost {

inline constexpr const char* kDiroPipelineReady = "All nine reports and the master report are ready and saved.";
inline constexpr const char* kDiroPipelineIncomplete = "The connected 3D pipeline could not complete every report.";
inline constexpr const char* kDiroBoostRouteNotConnected = "This Boost route is not connected.";
inline constexpr const char* kDiroBoostResponseReady = "Connected response ready.";

// runDiroBoostPipeline as one result: its output with kDiroPipelineReady, or on any error
// kDiroPipelineIncomplete (the error's own text is not shown).
platform::Task<DiroNativeAdapterResult<DiroNativeReportOutput>> diroRunReportPipelineSlot(
    DiroBoostRunFunction run, DiroNativeReportRequest request);

// The endpoint of one of the ten chat tools ("stress-management" ... "priority"), else none
// (also for the report programs "boost-3d", "app-3d" and "ministry").
std::optional<DiroBoostEndpoint> diroBoostToolEndpoint(std::string_view toolId);

// Sends a tool's input to its endpoint and answers the reply.
using DiroBoostSendFunction = std::function<platform::Task<std::string>(DiroBoostEndpoint endpoint, std::string input)>;
// The text sent for a Zarizud question (DiroZarizudMaterialLoader::payload in the home).
using DiroBoostQuestionPayload = std::function<platform::Task<std::string>(std::string question)>;

// One tool call: kDiroBoostRouteNotConnected without a call for an id that is no chat tool;
// for "zarizud" the input is first replaced by its payload; success kDiroBoostResponseReady with
// the reply; any error (also of the payload) is logged with the tool id and answered with
// diroBoostFailureMessage, labelled "Zarizud" for "zarizud" and "Boost" for the rest.
platform::Task<DiroNativeAdapterResult<std::string>> diroCallBoostToolSlot(DiroBoostSendFunction send,
                                                                          DiroBoostQuestionPayload zarizudPayload,
                                                                          std::string toolId, std::string input);

}  // namespace diro::boost
