/*
 * Wraps the report pipeline and the chat tools as adapter slots, so that exceptions thrown while
 * they run come back as failure results. A tool id is first resolved to an endpoint through a
 * fixed table, and the text is then sent there, after a preparation step in Zarizud's case. On
 * failure the log receives the kind of error, while the caller receives a message meant for
 * display.
 */
#include <diro/boost/native_adapter_slots.h>

#include <diro/platform/errors.h>
#include <diro/platform/http.h>

#include <glib.h>

#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

namespace diro::boost {
namespace {

struct ChatTool {
  std::string_view id;
  DiroBoostEndpoint endpoint;
};

// The ids match those in the route table. "boost-3d" and "app-3d" have no entry, so they resolve
// to no endpoint here.
constexpr std::array<ChatTool, 10> kChatTools{{
    {"stress-management", DiroBoostEndpoint::stressManagement},
    {"raruz", DiroBoostEndpoint::raruz},
    {"davodazi", DiroBoostEndpoint::davoDazi},
    {"action", DiroBoostEndpoint::action},
    {"zarizud", DiroBoostEndpoint::zarizud},
    {"simulator", DiroBoostEndpoint::simulator},
    {"problem-solving", DiroBoostEndpoint::problemSolving},
    {"truth-detector", DiroBoostEndpoint::truthDetector},
    {"deep-thinking", DiroBoostEndpoint::deepThinking},
    {"priority", DiroBoostEndpoint::priority},
}};

// The kind of a failure for the log: never its text, which may carry what the user wrote.
const char* kindOf(std::exception_ptr error) {
  // Rethrowing is the way to learn the type behind an exception_ptr. Types not named below, and
  // exceptions that are not standard ones, fall through to the last return.
  try {
    std::rethrow_exception(error);
  } catch (const StateError&) {
    return "state error";
  } catch (const FormatError&) {
    return "format error";
  } catch (const platform::HttpError& http) {
    switch (http.failure()) {
      case platform::HttpFailure::timedOut:
        return "time-out";
      case platform::HttpFailure::connection:
        return "connection error";
      case platform::HttpFailure::tls:
        return "TLS error";
      default:
        return "HTTP error";
    }
  } catch (...) {
  }
  return "unexpected error";
}

}  // namespace

// Whatever goes wrong, the caller sees the same incomplete message; the log line alone tells the
// causes apart.
platform::Task<DiroNativeAdapterResult<DiroNativeReportOutput>> diroRunReportPipelineSlot(
    DiroBoostRunFunction run, DiroNativeReportRequest request) {
  using Result = DiroNativeAdapterResult<DiroNativeReportOutput>;
  std::exception_ptr failure;
  try {
    platform::Task<DiroNativeReportOutput> running = runDiroBoostPipeline(std::move(run), std::move(request));
    DiroNativeReportOutput output = co_await std::move(running);
    co_return Result::success(kDiroPipelineReady, std::move(output));
  } catch (...) {
    failure = std::current_exception();
  }
  g_message("[Boost/pipeline] %s", kindOf(failure));
  co_return Result::failure(kDiroPipelineIncomplete);
}

std::optional<DiroBoostEndpoint> diroBoostToolEndpoint(std::string_view toolId) {
  for (const ChatTool& tool : kChatTools) {
    if (tool.id == toolId) return tool.endpoint;
  }
  return std::nullopt;
}

platform::Task<DiroNativeAdapterResult<std::string>> diroCallBoostToolSlot(DiroBoostSendFunction send,
                                                                          DiroBoostQuestionPayload zarizudPayload,
                                                                          std::string toolId, std::string input) {
  using Result = DiroNativeAdapterResult<std::string>;
  const std::optional<DiroBoostEndpoint> endpoint = diroBoostToolEndpoint(toolId);
  // An unknown id ends here, before the payload or send function is called and without a log line.
  if (!endpoint) co_return Result::failure(kDiroBoostRouteNotConnected);
  const bool zarizud = *endpoint == DiroBoostEndpoint::zarizud;
  std::exception_ptr failure;
  try {
    std::string text = std::move(input);
    if (zarizud) {
      // Thrown inside the try, so missing wiring is logged and answered like any other failure of
      // the call.
      if (!zarizudPayload) throw std::logic_error("No Zarizud material is wired.");
      platform::Task<std::string> preparing = zarizudPayload(std::move(text));
      // Zarizud's endpoint receives the prepared text in place of the user's input; the other
      // tools send the input unchanged.
      text = co_await std::move(preparing);
    }
    platform::Task<std::string> sending = send(*endpoint, std::move(text));
    std::string reply = co_await std::move(sending);
    co_return Result::success(kDiroBoostResponseReady, std::move(reply));
  } catch (...) {
    failure = std::current_exception();
  }
  // toolId has matched a table entry by now, so the log line holds a known id and not free text.
  g_message("[Boost/%s] %s", toolId.c_str(), kindOf(failure));
  co_return Result::failure(diroBoostFailureMessage(failure, zarizud ? "Zarizud" : "Boost"));
}

}  // namespace diro::boost
