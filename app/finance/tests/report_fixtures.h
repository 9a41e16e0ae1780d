#pragma once

// Reports that pass every rule, for tests to break one member at a time.

#include <diro/platform/json.h>

#include <cstddef>
#include <string>

namespace diro::finance::testing {

using platform::OrderedJson;

// A Summary report made for `evidence` (its source listed when the evidence has a URL).
OrderedJson validSummary(const OrderedJson& evidence);
// A full Formulas & Ratings report for `evidence`: 130 formulas, formula n calculated with
// value n, four ratings, data status "available".
OrderedJson validFormulaReport(const OrderedJson& evidence);
// Pads formula 1's inputs so that the compact JSON of `report` is exactly `bytes` long.
void padFormulaReport(OrderedJson& report, std::size_t bytes);

}  // namespace diro::finance::testing
