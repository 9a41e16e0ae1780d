#pragma once

// The nine-phase report pipeline: one written request developed through nine phases, each
// answered by the next provider of a fixed rotation and each seeing the report before it, then
// one master call that consolidates the nine reports. The pipeline only sequences the calls; the
// caller's run function sends each prompt through the hosted chat service.
//
//   DiroNativeReportOutput output = co_await runDiroBoostPipeline(run, {
//       .programId = "boost-3d", .request = text, .phaseIds = ids(diroNumberedPipelinePhases())});

#include <diro/accounts/boost_endpoint.h>
#include <diro/platform/task.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::boost {

// The chat service's Boost paths belong to its client (app/accounts); the pipeline and the
// Boost slots name them as their own.
using accounts::DiroBoostEndpoint;
using accounts::diroBoostEndpointPath;
using accounts::diroBoostEndpoints;
using accounts::kDiroThreeDSchema;

struct DiroNativePipelinePhase {
  std::string id;
  std::string label;
};
// "1" to "9", used by "boost-3d" and "ministry".
const std::vector<DiroNativePipelinePhase>& diroNumberedPipelinePhases();
// "A" to "ABCDEFGHI", used by "app-3d".
const std::vector<DiroNativePipelinePhase>& diroLetteredPipelinePhases();

using DiroBoostPhaseCallback =
    std::function<platform::Task<void>(std::string phaseId, std::string report)>;
using DiroBoostMasterCallback = std::function<platform::Task<void>(std::string report)>;

struct DiroNativeReportRequest {
  // "boost-3d", "ministry" or "app-3d".
  std::string programId;
  // Sent unchanged; must not be blank.
  std::string request;
  // Nine distinct ids; the report of phase n is filed under the n-th.
  std::vector<std::string> phaseIds;
  // Awaited after each phase, before the next one starts.
  DiroBoostPhaseCallback onPhase;
  // Awaited after the master call, before the pipeline returns.
  DiroBoostMasterCallback onMaster;
};

struct DiroNativeReportOutput {
  std::string masterReport;
  // Phase id -> trimmed report, in phase order.
  std::vector<std::pair<std::string, std::string>> phaseReports;
};

// Sends one prompt (the JSON document) to one provider and answers the reply text.
using DiroBoostRunFunction = std::function<platform::Task<std::string>(
    DiroBoostEndpoint endpoint, std::string provider, std::string prompt)>;

platform::Task<DiroNativeReportOutput> runDiroBoostPipeline(DiroBoostRunFunction run,
                                                            DiroNativeReportRequest request);

// One sentence for the user about a failed Boost service call; `label` names the tool
// ("Boost", "Zarizud"). Never fails.
std::string diroBoostFailureMessage(std::exception_ptr error, std::string_view label);

}  // namespace diro::boost
