/*
 * Calls the C interface with raw pointers and lengths and checks the status, the written and total
 * counts, and the record array. Arrays are filled with a known byte pattern first, so a test can
 * see whether the call wrote to them. Together the tests fix the rule that records are delivered
 * completely or not at all, while total tells the caller how many are needed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diro_wendril/plain_interface.h"

namespace {

// A repeated non-zero byte makes a stray write visible, including one that stores zeros.
diro_wendril_edit Filled() {
  diro_wendril_edit record;
  std::memset(&record, 0xAB, sizeof record);
  return record;
}

bool Untouched(const std::vector<diro_wendril_edit>& records) {
  const diro_wendril_edit filled = Filled();
  for (const auto& record : records) {
    if (std::memcmp(&record, &filled, sizeof record) != 0) return false;
  }
  return true;
}

TEST(PlainInterface, VersionIsOne) { EXPECT_EQ(diro_wendril_version(), 1); }

TEST(PlainInterface, ArgumentChecks) {
  // A null text is accepted when its length is zero: it is the empty text.
  diro_wendril_result result = diro_wendril_correct(nullptr, 0, 0, nullptr, 0);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_OK);
  EXPECT_EQ(result.written, 0u);
  EXPECT_EQ(result.total, 0u);

  result = diro_wendril_correct(nullptr, 5, 0, nullptr, 0);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_BAD_ARGUMENTS);

  // A length above the largest signed 64-bit value is refused before the text is read.
  result = diro_wendril_correct("x", size_t{1} << 63, 0, nullptr, 0);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_BAD_ARGUMENTS);

  // A null array that claims room for two records is refused before correction, so total stays 0
  // although "teh" would give an edit.
  result = diro_wendril_correct("teh", 3, 0, nullptr, 2);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_BAD_ARGUMENTS);
  EXPECT_EQ(result.total, 0u);
}

TEST(PlainInterface, NullArrayReportsHowManyRecordsAreNeeded) {
  const std::string clean = "Fine.";
  // A text without edits needs no records, so a null array is large enough.
  diro_wendril_result result = diro_wendril_correct(clean.data(), clean.size(), 0, nullptr, 0);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_OK);

  // Two edits: bytes [0, 3) become "The" and the double space at [3, 5) becomes one space.
  const std::string text = "teh  cat";
  result = diro_wendril_correct(text.data(), text.size(), 0, nullptr, 0);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_ARRAY_TOO_SMALL);
  EXPECT_EQ(result.written, 0u);
  EXPECT_EQ(result.total, 2u);
}

TEST(PlainInterface, ExactCapacitySucceedsAndOneLessWritesNothing) {
  // The text needs no terminating zero: the length bounds it.
  const std::string buffer = "teh  cat , iXXXX";
  // The twelve bytes end after the "i". Reading on would make the last word "iXXXX", and the
  // expected edit at offset 11 would be missing.
  const size_t length = 12;
  std::vector<diro_wendril_edit> records(3, Filled());
  diro_wendril_result result = diro_wendril_correct(buffer.data(), length, 0, records.data(), 3);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_ARRAY_TOO_SMALL);
  // The four edits are "The", the single space, the removed space before the comma and the capital
  // "I"; with room for three, none is delivered.
  EXPECT_EQ(result.total, 4u);
  EXPECT_TRUE(Untouched(records));

  records.assign(4, Filled());
  result = diro_wendril_correct(buffer.data(), length, 0, records.data(), 4);
  ASSERT_EQ(result.status, DIRO_WENDRIL_STATUS_OK);
  EXPECT_EQ(result.written, 4u);
  EXPECT_EQ(result.total, 4u);
  EXPECT_EQ(result.padding, 0u);
  EXPECT_EQ(records[0].start, 0u);
  EXPECT_EQ(records[0].end, 3u);
  EXPECT_EQ(records[0].replacement_length, 3u);
  EXPECT_EQ(std::string(records[0].replacement, 3), "The");
  // The rest of the fixed-size replacement field must be zeroed, not left with the fill pattern.
  for (size_t i = 3; i < sizeof records[0].replacement; ++i) EXPECT_EQ(records[0].replacement[i], 0);
  // A deletion: the space at [8, 9) before the comma goes, so the replacement is empty.
  EXPECT_EQ(records[2].start, 8u);
  EXPECT_EQ(records[2].end, 9u);
  EXPECT_EQ(records[2].replacement_length, 0u);
  EXPECT_EQ(records[2].replacement[0], 0);
  EXPECT_EQ(records[3].start, 11u);
  EXPECT_EQ(std::string(records[3].replacement, 1), "I");
}

TEST(PlainInterface, InvalidTextIsNotProcessed) {
  // The misspelling comes before the encoded surrogate, yet no edit for it may be reported.
  const std::string text = "teh \xED\xA0\x80";
  std::vector<diro_wendril_edit> records(4, Filled());
  const diro_wendril_result result = diro_wendril_correct(text.data(), text.size(), 0, records.data(), 4);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_NOT_PROCESSED);
  EXPECT_EQ(result.written, 0u);
  EXPECT_EQ(result.total, 0u);
}

// A word of alternating letters (a word with a letter three times in a row is protected).
std::string LowercaseWord(size_t length) {
  std::string word;
  for (size_t i = 0; i < length; ++i) word += i % 2 == 0 ? 'a' : 'b';
  return word;
}

TEST(PlainInterface, ReplacementOfExactly64BytesFitsAnd65DoesNot) {
  // A lowercase word that starts a sentence is capitalised: a replacement as long as the word.
  const std::string fits = LowercaseWord(64);
  std::vector<diro_wendril_edit> records(1, Filled());
  diro_wendril_result result = diro_wendril_correct(fits.data(), fits.size(), 0, records.data(), 1);
  ASSERT_EQ(result.status, DIRO_WENDRIL_STATUS_OK);
  EXPECT_EQ(records[0].replacement_length, 64u);
  EXPECT_EQ(std::string(records[0].replacement, 64), "A" + fits.substr(1));

  // Two edits are due, "B" at the start and the capital of the long word. The second needs 65
  // bytes, one more than a record holds, so the valid first one is not counted as written either.
  const std::string tooLong = "b. " + LowercaseWord(65);
  records.assign(2, Filled());
  result = diro_wendril_correct(tooLong.data(), tooLong.size(), 0, records.data(), 2);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_FAILURE);
  EXPECT_EQ(result.written, 0u);
  EXPECT_EQ(result.total, 2u);
}

TEST(PlainInterface, NoCorrectionFlagWritesNoRecords) {
  const std::string text = "teh  alot , i";
  std::vector<diro_wendril_edit> records(4, Filled());
  // The context value 4 is the no-correction flag. Without it this text would need several
  // records.
  const diro_wendril_result result = diro_wendril_correct(text.data(), text.size(), 4, records.data(), 4);
  EXPECT_EQ(result.status, DIRO_WENDRIL_STATUS_OK);
  EXPECT_EQ(result.total, 0u);
  EXPECT_TRUE(Untouched(records));
}

}  // namespace
