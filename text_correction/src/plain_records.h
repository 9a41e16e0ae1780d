#pragma once

#include <string>

#include "diro_wendril/correction.h"
#include "diro_wendril/plain_interface.h"

namespace diro::wendril {

using CorrectionFunction = Result (*)(const std::string& text, Context context);

// The work of diro_wendril_correct with the correction to copy from given: argument checks,
// the correction, and the copy into the caller's records. No exception leaves it.
diro_wendril_result CorrectIntoRecords(const char* text, size_t length, uint32_t flags,
                                       diro_wendril_edit* edits, size_t capacity,
                                       CorrectionFunction correct);

}  // namespace diro::wendril
