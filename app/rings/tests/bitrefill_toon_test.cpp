/*
 * Runs decodeBitrefillToon over short literal texts and compares what comes back, dumped as JSON,
 * with the object expected. A refusal is an empty optional, so accepted and refused texts share
 * one table. Two further tests take what such a table shows badly: which kind of number a value
 * became, and the limits on depth, lines, length and list size.
 */
#include <diro/rings/bitrefill_toon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace diro::rings {
namespace {

using platform::OrderedJson;

TEST(BitrefillToon, DecodesTheSubsetAndRefusesEverythingElse) {
  struct Case {
    const char* label;
    std::string text;
    std::optional<std::string> json;  // the expected object as JSON text; nothing = refused
  };
  // The mark inside the brackets replaces the comma, which then is plain text: "tags[2;]: a,b;c"
  // has the two cells "a,b" and "c". Rows of a table may sit at differing depths as long as each
  // is deeper than its header, while the keys of one nested object must share one indent.
  const std::vector<Case> cases = {
      {"scalars", "name: Coffee\nprice: 10\n", R"({"name":"Coffee","price":10})"},
      {"inline list", "tags[3]: a,b,c", R"({"tags":["a","b","c"]})"},
      {"bar delimiter", "tags[3|]: a|b|c", R"({"tags":["a","b","c"]})"},
      {"semicolon delimiter", "tags[2;]: a,b;c", R"({"tags":["a,b","c"]})"},
      {"wrong length", "tags[2]: a,b,c", std::nullopt},
      {"tabular with quoted cell",
       "items[2]{id,name}:\n  1,Gift\n  2,\"Card, large\"",
       R"({"items":[{"id":1,"name":"Gift"},{"id":2,"name":"Card, large"}]})"},
      {"rows at differing deeper indents", "items[2]{id}:\n    1\n  2",
       R"({"items":[{"id":1},{"id":2}]})"},
      {"duplicate fields", "items[2]{id,id}:\n  1,2\n  3,4", std::nullopt},
      {"quoted field", "items[1]{\"id\"}:\n  1", std::nullopt},
      {"missing row", "items[2]{id}:\n  1", std::nullopt},
      {"row not indented", "items[1]{id}:\nid2", std::nullopt},
      {"row width", "items[1]{id,name}:\n  1", std::nullopt},
      {"unclosed cell", "items[1]{id,name}:\n  1,\"open", std::nullopt},
      {"empty list", "empty[0]:", R"({"empty":[]})"},
      {"expanded list", "list[2]:", std::nullopt},
      {"array limit", "big[5001]: " + std::string(5000, 'a'), std::nullopt},
      {"nested object", "meta:\n  a: 1\n  b:\n    c: true\nnext: x",
       R"({"meta":{"a":1,"b":{"c":true}},"next":"x"})"},
      {"one-space indent after nesting", "meta:\n  a: 1\n b: 2", std::nullopt},
      {"nested keys at other indent", "meta:\n  a: 1\n    b: 2", std::nullopt},
      {"empty value last", "note:", R"({"note":""})"},
      {"empty value before sibling", "note:\nnext: 1", R"({"note":"","next":1})"},
      {"blank lines dropped", "\n\na: 1\n   \n\nb: 2\n", R"({"a":1,"b":2})"},
      {"carriage returns", "a: 1\r\nb: x\r\n", R"({"a":1,"b":"x"})"},
      {"dash item", "- x", std::nullopt},
      {"quoted key", "\"a\": 1", std::nullopt},
      {"tab", "a:\tb", std::nullopt},
      {"tab in indent", "meta:\n\ta: 1", std::nullopt},
      {"duplicate key", "a: 1\na: 2", std::nullopt},
      {"indented first line", "  a: 1", std::nullopt},
      {"JSON list", "[1, 2]", std::nullopt},
      {"prose", "Here are your products.", std::nullopt},
      {"only blank", "  \n \n", std::nullopt},
      {"null true false", "a: null\nb: true\nc: false", R"({"a":null,"b":true,"c":false})"},
      {"string literal", "a: \"007\"", R"({"a":"007"})"},
      {"escaped literal", R"(a: "x\"y")", R"({"a":"x\"y"})"},
      {"malformed literal", "a: \"x\" y", std::nullopt},
      {"unterminated literal", "a: \"x", std::nullopt},
      {"hex", "a: 0x1F", R"({"a":31})"},
      {"leading zeros", "a: 007", R"({"a":7})"},
      {"negative", "a: -12", R"({"a":-12})"},
      {"exponent", "a: 1e3", R"({"a":1000.0})"},
      {"fraction", "a: 2.50", R"({"a":2.5})"},
      {"word", "a: yes", R"({"a":"yes"})"},
      {"url value", "a: https://x.test/a?b=c", R"({"a":"https://x.test/a?b=c"})"},
      {"cells keep inner spaces", "t[2]:  a b , c ", R"({"t":["a b","c"]})"},
  };
  for (const Case& c : cases) {
    std::optional<OrderedJson> decoded = decodeBitrefillToon(c.text);
    if (!c.json) {
      // The streamed dump is evaluated only when the expectation fails, and then a value exists,
      // so the dereference never meets an empty optional.
      EXPECT_FALSE(decoded.has_value()) << c.label << ": " << decoded->dump();
      continue;
    }
    ASSERT_TRUE(decoded.has_value()) << c.label;
    // Both sides are dumped from an ordered object, so member order counts as well as content.
    // Parsing the expected text first evens out its spelling, yet 1000.0 and 1000 still differ.
    EXPECT_EQ(decoded->dump(), OrderedJson::parse(*c.json).dump()) << c.label;
  }
}

TEST(BitrefillToon, KeepsNumberKindsApart) {
  // The last number has twenty digits and exceeds 18446744073709551615, the largest 64-bit
  // integer, so it has to become a real. NaN is tested here because JSON text has no way to write
  // it.
  auto decoded = decodeBitrefillToon("i: 10\nf: 1e3\nn: NaN\nbig: 99999999999999999999");
  ASSERT_TRUE(decoded);
  EXPECT_TRUE((*decoded)["i"].is_number_integer());
  EXPECT_TRUE((*decoded)["f"].is_number_float());
  EXPECT_TRUE(std::isnan((*decoded)["n"].get<double>()));
  EXPECT_TRUE((*decoded)["big"].is_number_float());
}

TEST(BitrefillToon, HoldsItsLimits) {
  // Each "k:" line sits one space deeper than the one before, and "v: 1" closes the chain. With
  // two levels that is "k:", " k:", "  v: 1", three objects counting the outermost, so the object
  // count is always levels plus one.
  auto nested = [](int levels) {
    std::string text;
    for (int level = 0; level < levels; ++level) {
      text += std::string(static_cast<std::size_t>(level), ' ') + "k:\n";
    }
    return text + std::string(static_cast<std::size_t>(levels), ' ') + "v: 1";
  };
  EXPECT_TRUE(decodeBitrefillToon(nested(30)));   // 31 object levels
  EXPECT_FALSE(decodeBitrefillToon(nested(31)));  // 32

  std::string lines;
  // The newline after the last of the 10000 lines does not use up another line; the added "last:
  // 1" does.
  for (int i = 0; i < 10000; ++i) lines += "k" + std::to_string(i) + ": 1\n";
  EXPECT_TRUE(decodeBitrefillToon(lines));
  EXPECT_FALSE(decodeBitrefillToon(lines + "last: 1"));

  // "a: " takes 3 units, so the whole text is exactly 1048576 long. In the supplementary case
  // below, 1048575 units plus 2 make 1048577, one too many, although the count of characters would
  // just fit.
  std::string exact = "a: " + std::string(1048576 - 3, 'x');
  EXPECT_TRUE(decodeBitrefillToon(exact));
  EXPECT_FALSE(decodeBitrefillToon(exact + "x"));
  // The length counts UTF-16 units: one supplementary character is two.
  EXPECT_FALSE(decodeBitrefillToon("a: " + std::string(1048576 - 4, 'x') + "\xF0\x9F\x8E\x81"));

  // 4999 commas separate 5000 empty cells, so empty cells count towards the declared length and
  // 5000 itself is allowed.
  EXPECT_TRUE(decodeBitrefillToon("t[5000]: " + std::string(4999, ',')));
}

}  // namespace
}  // namespace diro::rings
