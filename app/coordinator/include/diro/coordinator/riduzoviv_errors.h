#pragma once

// The errors a Riduzoviv run reports. Each is a whole sentence the page shows as it is.

#include <diro/platform/errors.h>

#include <string>

namespace diro::coordinator {

// A coordinator request that was sent and whose answer never arrived, or a step whose
// "started" receipt says it may already have been paid for. It is never sent again
// automatically; the worker recognises it by its type.
class RiduzovivOutcomeUnknown : public StateError {
 public:
  RiduzovivOutcomeUnknown();
  static constexpr const char* kMessage =
      "A previous coordinator request has an unknown outcome. Its saved work is retained; it "
      "will not be charged again automatically.";
};

// The 300-second bound on one coordinator exchange passed.
class RiduzovivTimedOut : public std::runtime_error {
 public:
  RiduzovivTimedOut();
  static constexpr const char* kMessage =
      "Report request timed out. Reopen the saved run to check it.";
};

// The sentences of the coordinator's run that callers and tests compare with.
namespace riduzoviv_sentences {
inline constexpr const char* kSessionEnded =
    "Your Riduzoviv session ended. Reopen it to continue.";
inline constexpr const char* kServiceUnavailable =
    "Riduzoviv report service is unavailable. Your journal is saved.";
inline constexpr const char* kBeyondLimits =
    "This report could not continue within its limits. Your journal is saved.";
inline constexpr const char* kInvalidResponse = "Invalid Riduzoviv response.";
inline constexpr const char* kResponseTooLarge = "Report response is too large.";
inline constexpr const char* kSignIn = "Sign in to use Riduzoviv.";
inline constexpr const char* kInputsChanged =
    "Saved request inputs changed. Existing work is retained.";
inline constexpr const char* kInvalidReceipt = "Invalid saved request receipt.";
inline constexpr const char* kInvalidReport = "Invalid saved report.";
inline constexpr const char* kInvalidChunk = "Invalid report chunk.";
}  // namespace riduzoviv_sentences

}  // namespace diro::coordinator
