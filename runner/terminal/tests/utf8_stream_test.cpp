/*
 * Feeds byte strings to a fresh Utf8Stream one read at a time and compares the text each read
 * yields, then compares what a final flush yields. The table at the end supplies the reads; the
 * fixture adds no state, so cases cannot affect one another.
 */
#include "utf8_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::terminal {
namespace {

struct StreamCase {
  const char* name;
  std::vector<std::string> reads;
  std::vector<std::string> texts;  // what each read yields
  std::string rest;                // what flushing yields at the end
};

class Utf8StreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Utf8StreamTest, YieldsWholeCharacters) {
  const StreamCase& c = GetParam();
  Utf8Stream stream;
  // Must stop the test on a mismatch: the loop indexes `texts` by the read's number and would run
  // past a shorter list.
  ASSERT_EQ(c.reads.size(), c.texts.size());
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    EXPECT_EQ(stream.feed(c.reads[i].data(), c.reads[i].size()), c.texts[i]) << "read " << i;
  }
  EXPECT_EQ(stream.flush(), c.rest);
}

const std::string kEuro = "\xE2\x82\xAC";
const std::string kEmoji = "\xF0\x9F\x98\x80";
const std::string kReplacement = "\xEF\xBF\xBD";

// One mark stands for a cut-short but so far valid prefix (E2 82 before "x"), while the bytes of a
// sequence that can never be valid get one each: ED A0 80 gives three. Literals such as "\x82\xAC"
// "b" are split because the hex escape would take the "b" as another digit.
INSTANTIATE_TEST_SUITE_P(
    Reads, Utf8StreamTest,
    ::testing::Values(
        StreamCase{"ascii", {"hi\r\n"}, {"hi\r\n"}, ""},
        StreamCase{"euro_split_after_one", {"a\xE2", "\x82\xAC" "b"}, {"a", kEuro + "b"}, ""},
        StreamCase{"euro_split_after_two", {"\xE2\x82", "\xAC"}, {"", kEuro}, ""},
        StreamCase{"emoji_in_three_reads", {"\xF0\x9F", "\x98", "\x80!"}, {"", "", kEmoji + "!"}, ""},
        StreamCase{"stray_continuation_replaced", {"a\x80" "b"}, {"a" + kReplacement + "b"}, ""},
        StreamCase{"broken_lead_then_ascii", {"\xE2\x82", "x"}, {"", kReplacement + "x"}, ""},
        StreamCase{"broken_emoji_then_euro", {"\xF0\x9F\x98" "\xE2\x82\xAC"}, {kReplacement + kEuro}, ""},
        StreamCase{"surrogate_is_three_sequences", {"\xED\xA0\x80"}, {kReplacement + kReplacement + kReplacement}, ""},
        StreamCase{"overlong_is_two_sequences", {"\xC0\xAF"}, {kReplacement + kReplacement}, ""},
        StreamCase{"too_high_lead", {"\xF4\x90\x80\x80"}, {kReplacement + kReplacement + kReplacement + kReplacement}, ""},
        StreamCase{"invalid_lead_not_held", {"a\xFF"}, {"a" + kReplacement}, ""},
        StreamCase{"unfinished_at_end_flushed", {"ok\xE2\x82"}, {"ok"}, kReplacement},
        StreamCase{"nul_kept", {std::string("a\0b", 3)}, {std::string("a\0b", 3)}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace diro::terminal
