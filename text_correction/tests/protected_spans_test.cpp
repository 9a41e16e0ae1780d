/*
 * Checks which byte ranges of a text are shielded from correction, and how those ranges are merged
 * and queried. The tables run ProtectedSpans::Find and compare the complete span list, so an extra
 * span fails as well as a missing one. The last two tests build spans directly with FromRaw to
 * examine merging and range checks apart from detection. All offsets are bytes and all ranges are
 * half-open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protected_spans.h"

namespace diro::wendril {
namespace {

struct SpanCase {
  const char* text;
  std::vector<ProtectedSpan> spans;
};

// Lets a failing row be reported by its text.
std::ostream& operator<<(std::ostream& out, const SpanCase& c) { return out << '"' << c.text << '"'; }

class SpanTable : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanTable, FindsExactlyTheseSpans) {
  const SpanCase& c = GetParam();
  EXPECT_EQ(ProtectedSpans::Find(c.text).spans(), c.spans);
}

INSTANTIATE_TEST_SUITE_P(Dialect, SpanTable, ::testing::Values(
    SpanCase{"and they be working", {{0, 19}}},
    SpanCase{"I BE there", {{0, 10}}},
    SpanCase{"y'all come", {{0, 10}}},
    SpanCase{"come y'all", {{5, 10}}},
    SpanCase{"the bee flies", {}}));

// An escaped quote does not close a quotation, but one after two backslashes does. A fence of
// three backticks ends at a run of three or more, whereas two backticks need a run of exactly two.
// An unclosed quotation reaches the end of the text.
INSTANTIATE_TEST_SUITE_P(QuotesAndCode, SpanTable, ::testing::Values(
    SpanCase{R"(say "a \" b" c)", {{4, 12}}},
    SpanCase{R"(x "a\\" b)", {{2, 7}}},
    SpanCase{R"(\"not quoted)", {}},
    SpanCase{"a ```x ` y``` z", {{2, 13}}},
    SpanCase{"a ```x `` y```` z", {{2, 15}}},
    SpanCase{"``a`b`` c", {{0, 7}}},
    SpanCase{"``a```b`` c", {{0, 9}}},
    SpanCase{"say \"open to the end", {{4, 20}}},
    SpanCase{"\"one\nline\" two", {{0, 10}}},
    SpanCase{"it's Bob's 'quote'", {}}));

// Near misses sit beside the matches: "a@b" lacks a dot, "-1" is not an option, "see/this" is not
// a path and "soo" has just two equal letters in a row. In the last row the accented letter takes
// two bytes and the curly apostrophe three, giving [0, 5) and [6, 13).
INSTANTIATE_TEST_SUITE_P(Tokens, SpanTable, ::testing::Values(
    SpanCase{"go HTTPS://x.y now", {{3, 14}}},
    SpanCase{"see www.a", {{4, 9}}},
    SpanCase{"mail a@b.c", {{5, 10}}},
    SpanCase{"a@b and @", {}},
    SpanCase{"/usr ./a ../b ~/c (see/this)", {{0, 4}, {5, 8}, {9, 13}, {14, 17}}},
    SpanCase{"$HOME @name #tag -x --all", {{0, 5}, {6, 11}, {12, 16}, {17, 19}, {20, 25}}},
    SpanCase{"$ @ # - -1", {}},
    SpanCase{"a::b a->b snake_case", {{0, 4}, {5, 9}, {10, 20}}},
    SpanCase{"end.Next End.Next a.b.c word,", {{0, 8}, {18, 23}}},
    SpanCase{"camelCase Camelcase CamelCase", {{0, 9}}},
    SpanCase{"LOL haha Sooo hmmm soo", {{0, 3}, {4, 8}, {9, 13}, {14, 18}}},
    SpanCase{"V1.2 v10.0.1 V1 V12 V.12", {{0, 4}, {5, 12}}},
    SpanCase{"v1.2 V10.0.1 v1 v12 v.12", {{0, 4}, {5, 12}}},
    SpanCase{"caf\xC3\xA9 don\xE2\x80\x99t ok", {{0, 5}, {6, 13}}}));

// "$y" at [0, 2) touches the code at [2, 5), so they become one span; a single tab between them
// keeps them apart. A match inside a quotation disappears into the quotation's span.
INSTANTIATE_TEST_SUITE_P(Merging, SpanTable, ::testing::Values(
    SpanCase{"$y`x` z", {{0, 5}}},
    SpanCase{"`x`\t$y", {{0, 3}, {4, 6}}},
    SpanCase{"say \"lol\" now lol", {{4, 9}, {14, 17}}}));

TEST(ProtectedSpans, MergesTouchingAndOverlappingSpans) {
  // The input is unsorted. [0, 2) and [2, 4) touch and swallow the empty [3, 3), byte 4 keeps [5,
  // 6) separate, and [8, 12) absorbs [8, 9).
  const ProtectedSpans spans = ProtectedSpans::FromRaw({{5, 6}, {2, 4}, {0, 2}, {3, 3}, {8, 9}, {8, 12}});
  EXPECT_EQ(spans.spans(), (std::vector<ProtectedSpan>{{0, 4}, {5, 6}, {8, 12}}));
}

TEST(ProtectedSpans, ChecksUseHalfOpenRangesAndTheRunCheckCountsTheMark) {
  const ProtectedSpans spans = ProtectedSpans::FromRaw({{4, 8}});
  EXPECT_FALSE(spans.MeetsRange(0, 4));
  EXPECT_TRUE(spans.MeetsRange(0, 5));
  EXPECT_TRUE(spans.MeetsRange(7, 9));
  EXPECT_FALSE(spans.MeetsRange(8, 10));
  EXPECT_FALSE(spans.Covers(3));
  EXPECT_TRUE(spans.Covers(4));
  EXPECT_TRUE(spans.Covers(7));
  EXPECT_FALSE(spans.Covers(8));
  // Spaces [2, 4) before a mark at 4 that is protected.
  EXPECT_TRUE(spans.MeetsRunBeforeMark(2, 4));
  // The mark would be at 3, just before the span starts at 4, so neither the run nor the mark is
  // protected.
  EXPECT_FALSE(spans.MeetsRunBeforeMark(1, 3));
  EXPECT_FALSE(spans.MeetsRunBeforeMark(8, 9));
}

}  // namespace
}  // namespace diro::wendril
