#include <gtest/gtest.h>

#include <diro/correction/wendril_protected_text.h>
#include <diro/correction/wendril_text.h>

namespace diro::correction {
namespace {

using Span = DiroWendrilProtectedSpan;

std::vector<Span> spansOf(const std::string& text) { return DiroWendrilProtectedText::all(toUtf16(text)); }

// The protected pieces of the text, as text.
std::vector<std::string> protectedPieces(const std::string& text) {
  const std::u16string units = toUtf16(text);
  std::vector<std::string> pieces;
  for (const Span& span : DiroWendrilProtectedText::all(units)) {
    pieces.push_back(toUtf8(std::u16string_view(units).substr(span.start, span.end - span.start)));
  }
  return pieces;
}

TEST(ProtectedTextTest, LiteralsFollowQuotesBackticksAndEscapes) {
  struct Case {
    std::string text;
    std::vector<Span> literals;
  };
  const std::vector<Case> cases = {
      {"say \"teh\" now", {{4, 9, false, false}}},
      {"say \"teh now", {{4, 12, false, true}}},
      {"a \\\"b\" c", {{5, 8, false, true}}},          // the escaped quote opens nothing
      {"a \\\\\"b\" c", {{4, 7, false, false}}},       // two backslashes escape each other
      {"x ```a ` b```` y", {{2, 14, false, false}}},  // a fence closes on a run at least as long
      {"x ```a ``` y", {{2, 10, false, false}}},
      {"x `a` b `c`", {{2, 5, false, false}, {8, 11, false, false}}},
      {"x ``a ` b`` y", {{2, 11, false, false}}},     // a single backtick inside a double one
      {"x `a `` b` y", {{2, 10, false, false}}},      // a double run does not close a single
      {"x \"a \\\" b\" y", {{2, 10, false, false}}},  // an escaped quote inside a literal
  };
  for (const Case& c : cases) EXPECT_EQ(DiroWendrilProtectedText::literals(toUtf16(c.text)), c.literals) << c.text;
}

TEST(ProtectedTextTest, AddressesPathsCodeNumbersAndEmphasisAreProtected) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"go to HTTPS://Example.com/a now", {"HTTPS://Example.com/a"}},
      {"see www.x.org or mail ada@example.com", {"www.x.org", "ada@example.com"}},
      {"open ~/notes --force $HOME @name #tag", {" ~/notes --force $HOME @name #tag"}},
      {"an x86 with snake_case", {" x86", " snake_case"}},
      {"use std::vector and a->b", {" std::vector", " a->b"}},
      {"soooo SOOOO eBay CamelCase", {"soooo", "SOOOO", "eBay"}},
      {"lol then lolly lmao. y'all!", {"lol", " lmao", " y'all"}},
      {"ordinary words only", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(protectedPieces(c.text), c.pieces) << c.text;
}

TEST(ProtectedTextTest, OverlappingAndTouchingSpansMergeWithTheirBoundaries) {
  // The quote literal touches the address: one span, so an insertion at the seam is inside.
  EXPECT_EQ(spansOf("\"a\"www.b.c d"), (std::vector<Span>{{0, 10, false, true}}));
  // An unclosed quote protects the rest, its end included.
  EXPECT_EQ(spansOf("ok \"teh x7"), (std::vector<Span>{{3, 10, false, true}}));
  // Same start and same end: the flags of both count.
  EXPECT_EQ(spansOf("\"x86\" z"), (std::vector<Span>{{0, 5, true, true}}));
}

}  // namespace
}  // namespace diro::correction
