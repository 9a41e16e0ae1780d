/*
 * Offers the correction through a C interface that fills an array supplied by the caller.
 * Arguments are checked first, then the correction runs on a copy of the text, and its edits are
 * verified and copied one by one into fixed-size records. Failures come back as status values,
 * exceptions included.
 */
#include "diro_wendril/plain_interface.h"

#include <cstring>
#include <limits>
#include <string>

#include "correction_entry.h"
#include "plain_records.h"

// C callers are compiled against this layout, so a changed size or offset must stop the build
// here.
static_assert(sizeof(diro_wendril_result) == 24);
static_assert(offsetof(diro_wendril_result, written) == 8);
static_assert(offsetof(diro_wendril_result, total) == 16);
static_assert(sizeof(diro_wendril_edit) == 88);
static_assert(offsetof(diro_wendril_edit, replacement_length) == 16);
static_assert(offsetof(diro_wendril_edit, replacement) == 24);

namespace {

diro_wendril_result WithStatus(uint32_t status, uint64_t written = 0, uint64_t total = 0) {
  diro_wendril_result result{};
  result.status = status;
  result.written = written;
  result.total = total;
  return result;
}

diro_wendril_result CopyInto(const char* text, size_t length, uint32_t flags,
                             diro_wendril_edit* edits, size_t capacity,
                             diro::wendril::CorrectionFunction correct) {
  // A null text reaches this point only with length 0 and stands for an empty text.
  const std::string input = text == nullptr ? std::string() : std::string(text, length);
  const diro::wendril::Result corrected = correct(input, flags);
  if (!corrected.ok) return WithStatus(DIRO_WENDRIL_STATUS_NOT_PROCESSED);

  const uint64_t total = corrected.edits.size();
  // No record is written in this case. The total tells the caller how many to provide, so a call
  // with null edits and capacity 0 can ask for the count.
  if (total > capacity) return WithStatus(DIRO_WENDRIL_STATUS_ARRAY_TOO_SMALL, 0, total);

  for (std::size_t i = 0; i < corrected.edits.size(); ++i) {
    const diro::wendril::Edit& edit = corrected.edits[i];
    const bool fits = edit.start <= edit.end && edit.end <= length &&
                      edit.replacement.size() <= DIRO_WENDRIL_REPLACEMENT_CAPACITY &&
                      (i == 0 || edit.start >= corrected.edits[i - 1].end);
    // Records before i may already be filled, but written stays 0, so the caller must not use
    // them.
    if (!fits) return WithStatus(DIRO_WENDRIL_STATUS_FAILURE, 0, total);
    diro_wendril_edit& record = edits[i];
    record.start = edit.start;
    record.end = edit.end;
    record.replacement_length = edit.replacement.size();
    // Clearing first leaves zeros behind a short replacement instead of the caller's old bytes.
    std::memset(record.replacement, 0, sizeof record.replacement);
    std::memcpy(record.replacement, edit.replacement.data(), edit.replacement.size());
  }
  return WithStatus(DIRO_WENDRIL_STATUS_OK, total, total);
}

}  // namespace

namespace diro::wendril {

diro_wendril_result CorrectIntoRecords(const char* text, size_t length, uint32_t flags,
                                       diro_wendril_edit* edits, size_t capacity,
                                       CorrectionFunction correct) {
  if ((text == nullptr && length > 0) ||
      length > static_cast<size_t>(std::numeric_limits<int64_t>::max()) ||
      (edits == nullptr && capacity > 0)) {
    return WithStatus(DIRO_WENDRIL_STATUS_BAD_ARGUMENTS);
  }
  try {
    return CopyInto(text, length, flags, edits, capacity, correct);
  } catch (...) {
    return WithStatus(DIRO_WENDRIL_STATUS_FAILURE);
  }
}

}  // namespace diro::wendril

extern "C" diro_wendril_result diro_wendril_correct(const char* text, size_t length, uint32_t flags,
                                                    diro_wendril_edit* edits, size_t capacity) {
  // The entry that lets exceptions out keeps a failure distinct: it ends as FAILURE, whereas the
  // noexcept Correct would turn it into NOT_PROCESSED.
  return diro::wendril::CorrectIntoRecords(text, length, flags, edits, capacity,
                                           &diro::wendril::CorrectWithBundledDictionary);
}

extern "C" int diro_wendril_version(void) { return 1; }
