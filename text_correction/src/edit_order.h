#pragma once

#include "diro_wendril/correction.h"

#include <cstddef>

namespace diro::wendril {

// Sorts the edits by start, then end. Edits that overlap cannot all be applied: then all of
// them are dropped and the result is not ok (its pending-work flag stays as it was).
void SortAndCheckEdits(Result& result);

// Joins each insertion with the edit that starts at the same offset into one edit (a space
// after a full stop and the capital of the word behind it: "early.we" -> " We" over "we"), so
// that every offset of an answer starts at most one edit. A joined replacement longer than
// `maxReplacementBytes` stays two edits. Takes sorted, non-overlapping edits.
void JoinInsertionsWithFollowingEdits(Result& result, std::size_t maxReplacementBytes);

}  // namespace diro::wendril
