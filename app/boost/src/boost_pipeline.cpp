/*
 * Runs one request through nine report calls and a tenth that draws them together, and turns an
 * error into a sentence for the user. Phases 2 to 9 send the report before them along, and the
 * master call sends all nine. Each report is delivered and the delivery awaited before the next
 * call, so an error in either ends the run with the earlier reports already handed over.
 */
#include <diro/boost/boost_pipeline.h>

#include <diro/platform/errors.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <array>
#include <set>

namespace diro::boost {
namespace {

using platform::OrderedJson;
using platform::Task;

// Taken in turn, so the order must agree with the providers named in the labels of
// diroNumberedPipelinePhases().
constexpr std::array<const char*, 3> kProviders = {"openai", "gemini", "grok"};

// The fields common to all ten calls; the phase is 1 to 9, or 10 for the master. The request goes
// out as given, without trimming.
OrderedJson promptOf(const DiroNativeReportRequest& request, int phase) {
  return {{"schema", kDiroThreeDSchema},
          {"program", request.programId},
          {"phase", phase},
          {"request", request.request}};
}

}  // namespace

const std::vector<DiroNativePipelinePhase>& diroNumberedPipelinePhases() {
  static const std::vector<DiroNativePipelinePhase> phases = {
      {"1", "Phase 1 • OpenAI • Original Report"},
      {"2", "Phase 2 • Gemini • Optimization"},
      {"3", "Phase 3 • Grok • Optimization"},
      {"4", "Phase 4 • OpenAI • Further Optimization"},
      {"5", "Phase 5 • Gemini • Further Optimization"},
      {"6", "Phase 6 • Grok • Further Optimization"},
      {"7", "Phase 7 • OpenAI • Final Pass"},
      {"8", "Phase 8 • Gemini • Final Optimization"},
      {"9", "Phase 9 • Grok • Final Optimization"},
  };
  return phases;
}

const std::vector<DiroNativePipelinePhase>& diroLetteredPipelinePhases() {
  static const std::vector<DiroNativePipelinePhase> phases = {
      {"A", "1 / A — Foundation"},
      {"AB", "2 / AB — Foundation Refinement"},
      {"ABC", "3 / ABC — Foundation Completion"},
      {"ABCD", "4 / ABCD — Details Architecture"},
      {"ABCDE", "5 / ABCDE — Details Feature"},
      {"ABCDEF", "6 / ABCDEF — Details State/Data"},
      {"ABCDEFG", "7 / ABCDEFG — Finesse UI/UX"},
      {"ABCDEFGH", "8 / ABCDEFGH — Finesse Performance"},
      {"ABCDEFGHI", "9 / ABCDEFGHI — Master Code"},
  };
  return phases;
}

// Both parameters are taken by value, so they live in the coroutine across every wait; references
// would depend on the caller keeping them alive.
Task<DiroNativeReportOutput> runDiroBoostPipeline(DiroBoostRunFunction run,
                                                  DiroNativeReportRequest request) {
  // Finds repeated ids: nine ids with one used twice leave eight in the set, and the request is
  // refused before any call is made.
  const std::set<std::string> distinct(request.phaseIds.begin(), request.phaseIds.end());
  const bool knownProgram = request.programId == "boost-3d" || request.programId == "ministry" ||
                            request.programId == "app-3d";
  if (!knownProgram || request.phaseIds.size() != 9 || distinct.size() != 9 ||
      platform::diroIsBlank(request.request)) {
    throw FormatError("A complete nine-phase request is required.");
  }
  const DiroBoostEndpoint endpoint =
      request.programId == "ministry" ? DiroBoostEndpoint::ministry3d : DiroBoostEndpoint::boost3d;

  DiroNativeReportOutput output;
  OrderedJson reports = OrderedJson::array();
  for (int phase = 1; phase <= 9; ++phase) {
    OrderedJson prompt = promptOf(request, phase);
    // Phase 1 has nothing to build on, and `reports` is still empty then, so back() may be read
    // only from phase 2 on.
    if (phase > 1) prompt["previousReport"] = reports.back();
    // Phase 5 gives (5 - 1) % 3 = 1, which is gemini; phases 1, 4 and 7 give 0, which is openai.
    std::string provider = kProviders[static_cast<std::size_t>(phase - 1) % kProviders.size()];
    Task<std::string> calling = run(endpoint, std::move(provider), prompt.dump());
    const std::string reply = co_await std::move(calling);
    std::string report(platform::diroTrimSpaceAndMark(reply));
    // Checked after trimming, so a reply of white space alone also stops the run, before it is
    // stored or delivered.
    if (report.empty()) {
      throw StateError("Phase " + std::to_string(phase) + " returned no report.");
    }
    reports.push_back(report);
    const std::string& phaseId = request.phaseIds[static_cast<std::size_t>(phase - 1)];
    output.phaseReports.emplace_back(phaseId, report);
    if (request.onPhase) {
      Task<void> delivering = request.onPhase(phaseId, report);
      co_await std::move(delivering);
    }
  }
  OrderedJson master = promptOf(request, 10);
  master["reports"] = reports;
  Task<std::string> consolidating = run(endpoint, "openai", master.dump());
  const std::string reply = co_await std::move(consolidating);
  output.masterReport = std::string(platform::diroTrimSpaceAndMark(reply));
  if (output.masterReport.empty()) throw StateError("The master report returned no report.");
  if (request.onMaster) {
    Task<void> delivering = request.onMaster(output.masterReport);
    co_await std::move(delivering);
  }
  co_return output;
}

// A StateError is shown word for word, since messages such as "Phase 6 returned no report." stand
// on their own. Others get the label in front, as in "Boost 3D timed out. Please try again."
std::string diroBoostFailureMessage(std::exception_ptr error, std::string_view label) {
  const std::string name(label);
  try {
    // rethrow_exception must not be given a null pointer; a null error skips it and ends at the
    // general sentence below, as do errors of other types.
    if (error) std::rethrow_exception(error);
  } catch (const StateError& state) {
    return state.what();
  } catch (const FormatError& format) {
    return name + ": " + format.what();
  } catch (const platform::HttpError& http) {
    switch (http.failure()) {
      case platform::HttpFailure::timedOut:
        return name + " timed out. Please try again.";
      case platform::HttpFailure::connection:
      case platform::HttpFailure::tls:
        return name +
               " could not connect to the service. Check the phone\u2019s connection and try "
               "again.";
      default:
        return name + ": " + http.what();
    }
  } catch (...) {
  }
  return name + " could not complete this request.";
}

}  // namespace diro::boost
