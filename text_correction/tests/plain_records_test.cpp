/*
 * Checks how CorrectIntoRecords turns a correction result into C records, with the correction
 * function replaced by one the test controls. A test stores a Result in gNextResult, passes
 * GiveNextResult, and inspects the status and counts. This allows edits that are malformed or lie
 * exactly on a limit. RunOutOfMemory covers the path where the correction throws.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "plain_records.h"

namespace diro::wendril {
namespace {

// Stands in for the engine: returns whatever the test put here.
Result gNextResult;

// Passed by address and given no test data of its own, so the result travels through the global.
Result GiveNextResult(const std::string&, Context) { return gNextResult; }
Result RunOutOfMemory(const std::string&, Context) { throw std::bad_alloc(); }

struct BadEditCase {
  const char* name;
  std::vector<Edit> edits;
};

class BadEditTable : public ::testing::TestWithParam<BadEditCase> {};

TEST_P(BadEditTable, FailsWithTheTotalSetAndNothingWritten) {
  // The global outlives each test, so it is reset first; otherwise a failed state set elsewhere
  // would carry over.
  gNextResult = Result();
  gNextResult.edits = GetParam().edits;
  const std::string text = "0123456789";
  // Four records are more than any row needs, so a failure cannot come from lack of room.
  std::vector<diro_wendril_edit> records(4);
  const diro_wendril_result result =
      CorrectIntoRecords(text.data(), text.size(), 0, records.data(), records.size(), &GiveNextResult);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_FAILURE) << GetParam().name;
  EXPECT_EQ(result.written, 0u);
  // The total still counts the rejected edits, unlike the case where the correction itself fails.
  EXPECT_EQ(result.total, GetParam().edits.size());
}

// Each row breaks one rule. The text has ten bytes, so an edit ending at 11 is out of range; [0,
// 4) and [3, 5) share byte 3. Two rows begin with a valid edit, which must not count as written.
INSTANTIATE_TEST_SUITE_P(Edits, BadEditTable, ::testing::Values(
    BadEditCase{"start after end", {{0, 1, "a"}, {5, 4, "b"}}},
    BadEditCase{"end beyond the text", {{8, 11, "a"}}},
    BadEditCase{"overlaps the previous edit", {{0, 4, "a"}, {3, 5, "b"}}},
    BadEditCase{"replacement of 65 bytes", {{0, 1, std::string(65, 'x')}}}));

TEST(PlainRecords, TouchingEditsAndAnInsertionAtTheNextStartAreCopied) {
  gNextResult = Result();
  // All three edits meet at offset 2. A start equal to the previous end is allowed, and the last
  // replacement fills the 64 bytes exactly.
  gNextResult.edits = {{0, 2, "a"}, {2, 2, " "}, {2, 4, std::string(64, 'y')}};
  const std::string text = "0123456789";
  std::vector<diro_wendril_edit> records(3);
  const diro_wendril_result result =
      CorrectIntoRecords(text.data(), text.size(), 0, records.data(), records.size(), &GiveNextResult);
  ASSERT_EQ(result.status, DIRO_WENDRIL_STATUS_OK);
  EXPECT_EQ(result.written, 3u);
  EXPECT_EQ(records[1].start, 2u);
  EXPECT_EQ(records[1].end, 2u);
  EXPECT_EQ(records[2].replacement_length, 64u);
  EXPECT_EQ(std::string(records[2].replacement, 64), std::string(64, 'y'));
}

TEST(PlainRecords, AFailureInsideTheCorrectionIsStatusFour) {
  const std::string text = "teh";
  std::vector<diro_wendril_edit> records(2);
  // The exception must not leave the call: it becomes a status, with total 0 because no edits were
  // ever produced.
  const diro_wendril_result result =
      CorrectIntoRecords(text.data(), text.size(), 0, records.data(), records.size(), &RunOutOfMemory);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_FAILURE);
  EXPECT_EQ(result.written, 0u);
  EXPECT_EQ(result.total, 0u);
}

TEST(PlainRecords, AResultThatIsNotOkIsStatusTwo) {
  gNextResult = Result();
  gNextResult.ok = false;
  gNextResult.hasPendingWork = true;
  const std::string text = "teh";
  // No array is given: a result that is not ok is reported as such before capacity matters, and
  // its pending flag does not change the status.
  const diro_wendril_result result =
      CorrectIntoRecords(text.data(), text.size(), 0, nullptr, 0, &GiveNextResult);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_NOT_PROCESSED);
  EXPECT_EQ(result.written, 0u);
  EXPECT_EQ(result.total, 0u);
}

}  // namespace
}  // namespace diro::wendril
