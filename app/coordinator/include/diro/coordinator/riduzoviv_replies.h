#pragma once

// What the phone accepts from the coordinator: the envelope of every status-200 reply, the
// report value (a whole text or a paged descriptor) and the chunks of a paged report.

#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace diro::coordinator {

inline constexpr std::int64_t kRiduzovivMaxReservedMicrodollars = 250000;
inline constexpr int kRiduzovivMaxReportChunks = 1000;

// FormatError "Invalid Riduzoviv response." unless `envelope` is an object for `reportId` with
// an integer `reservedMicrodollars` of 0 to 250,000, a `response` member (null allowed), an
// optional object `usage` and an optional array `recommendations`.
void checkRiduzovivEnvelope(const platform::OrderedJson& envelope, std::string_view reportId);

struct RiduzovivPagedReport {
  int chunks = 0;
  std::string sha256;
  // {overview, actionPlan, codexSections} when the descriptor offers to rebuild the report from
  // the saved sections.
  platform::OrderedJson recovery;
};

// A text that is not blank, or a paged descriptor; FormatError "Invalid saved report." else.
std::variant<std::string, RiduzovivPagedReport> readRiduzovivReportValue(
    const platform::OrderedJson& value);

// The text of chunk `index` of `chunks`; FormatError "Invalid report chunk." unless the reply
// is an object with that `index` and `chunks` and a string `text`.
std::string readRiduzovivReportChunk(const platform::OrderedJson& reply, int index, int chunks);

}  // namespace diro::coordinator
