/*
 * Exercises the JSON readers and parsers against one shared reply and against texts built to be
 * refused. The strict and optional readers are checked for the values they return and for the
 * exact message of the FormatError they raise. The parsers are then run at and beyond the nesting
 * limit, where the throwing ones must raise a FormatError and the discarding ones must return a
 * discarded value. The plain and the ordered variants go through the same limits, so a change to
 * one has to be made to the other.
 */
#include <diro/platform/json.h>

#include <diro/testing/nested_json.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diro::platform {
namespace {

// The member "huge" is 2^64 - 1, which parses as an unsigned integer but does not fit a signed
// 64-bit one. It separates "not an integer" from "an integer out of range" in the error cases.
const Json kReply = Json::parse(R"({
  "name": "Ada", "empty": "", "age": 36, "huge": 18446744073709551615, "score": 2.5,
  "admin": false, "tags": ["a", "b"], "mixed": ["a", 1], "profile": {"city": "Lyon"},
  "nothing": null
})");

TEST(JsonTest, StrictReadersReturnTypedValues) {
  EXPECT_EQ(requireString(kReply, "name"), "Ada");
  EXPECT_EQ(requireInt(kReply, "age"), 36);
  // An integer member is also accepted as a number, so 36 reads as 36.0; the reverse is refused,
  // as the "score" case of the next test shows.
  EXPECT_DOUBLE_EQ(requireNumber(kReply, "age"), 36.0);
  EXPECT_DOUBLE_EQ(requireNumber(kReply, "score"), 2.5);
  EXPECT_FALSE(requireBool(kReply, "admin"));
  EXPECT_EQ(requireStringList(kReply, "tags"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(requireString(requireObjectMember(kReply, "profile"), "city"), "Lyon");
  // An explicit null and an absent member both read as nullopt.
  EXPECT_EQ(optionalString(kReply, "nothing"), std::nullopt);
  EXPECT_EQ(optionalInt(kReply, "absent"), std::nullopt);
  EXPECT_EQ(optionalBool(kReply, "admin"), false);
}

TEST(JsonTest, WrongOrMissingMembersRaiseFormatErrorsThatNameThem) {
  struct Case {
    std::function<void()> read;
    const char* message;
  };
  // Optional readers forgive absence but not a wrong type, so optionalString on "age" still
  // throws. When the value handed in is itself no object, as with the "tags" list, the message
  // speaks of the value instead of a member.
  const Case cases[] = {
      {[] { requireString(kReply, "missing"); }, "The member \"missing\" is missing."},
      {[] { requireString(kReply, "age"); }, "The member \"age\" must be a string."},
      {[] { requireNonEmptyString(kReply, "empty"); },
       "The member \"empty\" must be a non-empty string."},
      {[] { requireInt(kReply, "score"); }, "The member \"score\" must be an integer."},
      {[] { requireInt(kReply, "huge"); }, "The member \"huge\" must be an integer in range."},
      {[] { requireBool(kReply, "name"); }, "The member \"name\" must be true or false."},
      {[] { requireStringList(kReply, "mixed"); },
       "The member \"mixed\" must be a list of strings."},
      {[] { requireObjectMember(kReply, "tags"); }, "The member \"tags\" must be an object."},
      {[] { optionalString(kReply, "age"); }, "The member \"age\" must be a string."},
      {[] { requireString(kReply["tags"], "x"); }, "The value must be an object."},
      {[] { parseJson("{\"a\":", "The profile reply"); }, "The profile reply is not valid JSON."},
      {[] { parseJsonObject("[1]", "The profile reply"); },
       "The profile reply must be a JSON object."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.read();
      // ADD_FAILURE records the failure without throwing, so the handler below sees nothing but
      // what the reader raised.
      ADD_FAILURE() << "expected a FormatError";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// The keys are chosen out of alphabetical order: a sorting object would write "alpha" first and
// fail the comparison.
TEST(JsonTest, OrderedJsonKeepsMemberOrderAndWorksWithTheReaders) {
  OrderedJson value = parseOrderedJson(R"({"zeta": 1, "alpha": "x"})");
  EXPECT_EQ(value.dump(), R"({"zeta":1,"alpha":"x"})");
  EXPECT_EQ(requireInt(value, "zeta"), 1);
  EXPECT_EQ(requireString(value, "alpha"), "x");
}

std::string nested(std::size_t depth) { return diro::testing::nestedJson(depth); }

TEST(JsonTest, DocumentsNestedBeyondTheLimitAreRefusedBeforeAnythingRecursesIntoThem) {
  // The limit is inclusive: a depth of exactly kJsonDepthLimit parses, and one level more is
  // refused.
  EXPECT_NO_THROW(parseJson(nested(kJsonDepthLimit)));
  EXPECT_EQ(parseOrderedJsonOrDiscarded(nested(kJsonDepthLimit)).dump(), parseJson(nested(kJsonDepthLimit)).dump());
  // Far deeper than the stack would take once copied or written out.
  for (std::size_t depth : {kJsonDepthLimit + 1, std::size_t{200000}}) {
    EXPECT_THROW(parseJson(nested(depth), "The reply"), FormatError) << depth;
    EXPECT_THROW(parseOrderedJson(nested(depth)), FormatError) << depth;
    EXPECT_TRUE(parseJsonOrDiscarded(nested(depth)).is_discarded()) << depth;
    EXPECT_TRUE(parseOrderedJsonOrDiscarded(nested(depth)).is_discarded()) << depth;
  }
  try {
    parseJsonObject(nested(kJsonDepthLimit + 1), "The reply");
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "The reply is not valid JSON.");
  }
  // The parse that reports the reader's own account says which fault it met.
  for (std::size_t depth : {kJsonDepthLimit + 1, std::size_t{200000}}) {
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and the braced list could not be deduced.
    for (auto parse : {+[](std::string_view text) { (void)parseJsonExplainingFaults(text); },
                       +[](std::string_view text) { (void)parseOrderedJsonExplainingFaults(text); }}) {
      try {
        parse(nested(depth));
        ADD_FAILURE() << "took a document " << depth << " deep";
      } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "The JSON is nested deeper than 512 levels.");
      }
    }
  }
  EXPECT_EQ(parseOrderedJsonExplainingFaults(nested(kJsonDepthLimit)).dump(), parseJson(nested(kJsonDepthLimit)).dump());
  try {
    // Column 14 is the digit 1: the brace, the quoted name, the colon and the space fill columns 1
    // to 12, and the leading zero is column 13. A number may not go on after a leading zero, so
    // the fault is met there.
    parseJsonExplainingFaults("{\"version\": 01}");
    ADD_FAILURE() << "took a number with a leading zero";
  } catch (const FormatError& error) {
    EXPECT_NE(std::string(error.what()).find("parse error at line 1, column 14"), std::string::npos)
        << error.what();
  }
  // What the limit does not touch: long flat documents and the usual refusals.
  std::string flat = "[1";
  // The text already starts with one item, so 99999 more make 100000, all at depth one.
  for (int item = 1; item < 100000; ++item) flat += ",1";
  EXPECT_EQ(parseJson(flat + "]").size(), 100000u);
  EXPECT_TRUE(parseJsonOrDiscarded("{\"a\":").is_discarded());
  // The byte 0xff occurs in no valid UTF-8 text, so the string is refused although its quotes
  // match.
  EXPECT_TRUE(parseJsonOrDiscarded("\"\xff\"").is_discarded());
}

}  // namespace
}  // namespace diro::platform
