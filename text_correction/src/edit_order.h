#pragma once

#include "diro_wendril/correction.h"

namespace diro::wendril {

// Sorts the edits by start, then end. Edits that overlap cannot all be applied: then all of
// them are dropped and the result is not ok (its pending-work flag stays as it was).
void SortAndCheckEdits(Result& result);

}  // namespace diro::wendril
