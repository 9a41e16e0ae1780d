/*
 * Checks the conversion of byte offsets in UTF-8 text into counts of UTF-16 units, first through
 * the single call and then through a counter that is asked repeatedly about one text. A table of
 * cases fixes which offsets convert and which are refused. The single call is then run over every
 * offset of a mixed text, and its results are the reference that the counter has to match in three
 * different orders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utf16_offsets.h"

namespace diro::wendril {
namespace {

struct OffsetCase {
  const char* name;
  std::string text;
  uint64_t offset;
  bool converts;
  uint64_t units;
};

class OffsetTable : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetTable, ConvertsOnlyCharacterBoundariesOfStrictUtf8) {
  const OffsetCase& c = GetParam();
  // No case expects 999, so the failing branch below can tell that a refused conversion leaves the
  // output untouched.
  uint64_t units = 999;
  EXPECT_EQ(Utf8ByteOffsetToUtf16(c.text, c.offset, &units), c.converts) << c.name;
  if (c.converts) {
    EXPECT_EQ(units, c.units) << c.name;
  } else {
    EXPECT_EQ(units, 999u) << c.name;
  }
}

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

// Offsets count bytes: "a", the emoji and "b" take 1 + 4 + 1 = 6, so offset 5 has 1 + 2 = 3 units
// before it. Only the bytes before the offset are judged, which is why "ab\xFF" still converts at
// 2.
INSTANTIATE_TEST_SUITE_P(Cases, OffsetTable, ::testing::Values(
    OffsetCase{"ascii start", "abc", 0, true, 0},
    OffsetCase{"ascii end", "abc", 3, true, 3},
    OffsetCase{"beyond the text", "abc", 4, false, 0},
    OffsetCase{"after two-byte", "\xC3\xA9x", 2, true, 1},
    OffsetCase{"inside two-byte", "\xC3\xA9x", 1, false, 0},
    OffsetCase{"after three-byte", "\xE2\x82\xAC", 3, true, 1},
    OffsetCase{"inside three-byte", "\xE2\x82\xAC", 2, false, 0},
    OffsetCase{"letter emoji letter, last letter start", "a" + kEmoji + "b", 5, true, 3},
    OffsetCase{"letter emoji letter, end", "a" + kEmoji + "b", 6, true, 4},
    OffsetCase{"inside emoji", "a" + kEmoji + "b", 3, false, 0},
    OffsetCase{"zero before invalid bytes", "\xFF", 0, true, 0},
    OffsetCase{"invalid lead before", "\xFFx", 2, false, 0},
    OffsetCase{"overlong before", "\xC0\x80x", 3, false, 0},
    OffsetCase{"overlong three-byte before", "\xE0\x80\x80x", 4, false, 0},
    OffsetCase{"surrogate before", "\xED\xA0\x80x", 4, false, 0},
    OffsetCase{"above U+10FFFF before", "\xF4\x90\x80\x80x", 5, false, 0},
    OffsetCase{"bad continuation before", "\xC3(x", 3, false, 0},
    OffsetCase{"cut-off text", "x\xE2\x82", 3, false, 0},
    OffsetCase{"invalid bytes after the offset", "ab\xFF", 2, true, 2}),
    [](const auto& info) {
      std::string name;
      // GoogleTest takes only letters, digits and underscores in these names, so "ascii end"
      // becomes "ascii_end". The cast matters because isalnum is undefined for negative char
      // values.
      for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Utf8ByteOffsetToUtf16, NeedsAnOutput) { EXPECT_FALSE(Utf8ByteOffsetToUtf16("abc", 1, nullptr)); }

// Expected units before every byte offset of the text, or -1 inside a character.
std::vector<int64_t> UnitsAtEveryOffset(const std::string& text) {
  std::vector<int64_t> units;
  // The end of the text is an offset too, so the result has size + 1 entries and the last one is
  // the total.
  for (uint64_t offset = 0; offset <= text.size(); ++offset) {
    uint64_t count = 0;
    units.push_back(Utf8ByteOffsetToUtf16(text, offset, &count) ? static_cast<int64_t>(count) : -1);
  }
  return units;
}

TEST(Utf16OffsetCounter, AgreesWithTheSingleConversionInAnyOrder) {
  const std::string text = "a" + kEmoji + " \xC3\xA9t\xE2\x82\xAC" + kEmoji + "z";
  const std::vector<int64_t> expected = UnitsAtEveryOffset(text);
  ASSERT_EQ(expected.back(), 10);  // a, emoji (2), space, e-acute, t, euro, emoji (2), z

  std::vector<uint64_t> orders[3];
  for (uint64_t offset = 0; offset <= text.size(); ++offset) orders[0].push_back(offset);
  orders[1].assign(orders[0].rbegin(), orders[0].rend());
  // The text has 17 bytes, so this steps by 7 modulo 18: 0, 7, 14, 3, 10 and so on. As 7 and 18
  // share no factor, each offset comes up once, with jumps both forwards and backwards.
  for (uint64_t offset = 0; offset <= text.size(); ++offset) orders[2].push_back((offset * 7) % (text.size() + 1));
  for (const auto& order : orders) {
    Utf16OffsetCounter counter(text);
    for (uint64_t offset : order) {
      uint64_t units = 0;
      const bool converts = counter.UnitsBefore(offset, &units);
      EXPECT_EQ(converts ? static_cast<int64_t>(units) : -1, expected[offset]) << "offset " << offset;
    }
  }
}

TEST(Utf16OffsetCounter, InvalidBytesFailEveryLaterOffset) {
  // The literal is split because "c" and "d" are hex digits and would otherwise be read as part of
  // the \xFF escape.
  const std::string text = "ab\xFF" "cd";
  Utf16OffsetCounter counter(text);
  uint64_t units = 0;
  EXPECT_TRUE(counter.UnitsBefore(2, &units));
  EXPECT_FALSE(counter.UnitsBefore(4, &units));
  EXPECT_FALSE(counter.UnitsBefore(5, &units));
  // A failure further on must not spoil the offsets before the invalid byte, even when the counter
  // has to go back.
  EXPECT_TRUE(counter.UnitsBefore(1, &units));
  EXPECT_EQ(units, 1u);
}

}  // namespace
}  // namespace diro::wendril
