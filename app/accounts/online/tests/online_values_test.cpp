/*
 * Pins down the translation between the typed values of the document service and plain JSON,
 * together with the checks for identifiers and timestamps. It calls OnlineValues directly, without
 * a service or backend. Decoding and encoding should undo each other, and a value that either
 * cannot represent must throw an OnlineFailure with a fixed sentence.
 */
#include <diro/accounts/online/online_failure.h>
#include <diro/accounts/online/online_values.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace diro::accounts {
namespace {

using platform::Json;

// One typed value as JSON text and the plain JSON expected from it; both are parsed before
// comparing, so spacing does not matter.
struct DecodeCase {
  const char* typed;
  const char* plain;  // nullptr: the read fails
};

TEST(OnlineValuesTest, DecodesEachKindAndRefusesTheUnknown) {
  // Integers may come as text or as numbers and must keep all their digits: -9007199254740993 is
  // one beyond what a double holds exactly. "4x2" fails although it begins with a digit, and
  // twenty nines exceed 64 bits. An array without values or a map without fields is empty, not an
  // error.
  const DecodeCase cases[] = {
      {R"({"integerValue": "42"})", "42"},
      {R"({"integerValue": "-9007199254740993"})", "-9007199254740993"},
      {R"({"integerValue": 7})", "7"},
      {R"({"doubleValue": "2.5"})", "2.5"},
      {R"({"doubleValue": 0.25})", "0.25"},
      {R"({"nullValue": null})", "null"},
      {R"({"stringValue": "peace"})", R"("peace")"},
      {R"({"booleanValue": true})", "true"},
      {R"({"timestampValue": "2026-01-01T00:00:00.123456789Z"})", R"("2026-01-01T00:00:00.123456789Z")"},
      {R"({"referenceValue": "projects/p/databases/(default)/documents/users/a"})",
       R"("projects/p/databases/(default)/documents/users/a")"},
      {R"({"geoPointValue": {"latitude": 1.5, "longitude": 2}})", R"({"latitude": 1.5, "longitude": 2})"},
      {R"({"arrayValue": {}})", "[]"},
      {R"({"arrayValue": {"values": [{"integerValue": "1"}, {"stringValue": "x"}]}})", R"([1, "x"])"},
      {R"({"mapValue": {"fields": {"a": {"mapValue": {}}}}})", R"({"a": {}})"},
      // Every value kind the client does not know fails the whole read.
      {R"({"vectorValue": {"values": [1]}})", nullptr},
      {R"({"integerValue": "4x2"})", nullptr},
      {R"({"integerValue": "99999999999999999999"})", nullptr},
      {R"({"arrayValue": {"values": [{"unknownValue": 1}]}})", nullptr},
      {R"({"mapValue": {"fields": []}})", nullptr},
      {R"("plain text")", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Json typed = Json::parse(c.typed);
    if (c.plain) {
      EXPECT_EQ(OnlineValues::decode(typed), Json::parse(c.plain));
    } else {
      try {
        OnlineValues::decode(typed);
        // Reached only if decode() returns, so a missing exception fails the case.
        ADD_FAILURE() << "decoded";
      } catch (const OnlineFailure& failure) {
        EXPECT_STREQ(failure.what(), "Online value is unavailable.");
      }
    }
  }
}

TEST(OnlineValuesTest, EncodesPlainValuesAndRoundTrips) {
  const Json plain = {{"n", 42},      {"d", 1.5},        {"s", "x"},
                      {"b", false},   {"z", nullptr},    {"list", Json::array({1, "two", Json::array()})},
                      {"map", {{"inner", -3}}}};
  const Json typed = OnlineValues::encode(plain);
  // Integers are written as text while doubles stay numbers, which lets decoding tell them apart.
  EXPECT_EQ(typed["mapValue"]["fields"]["n"], Json({{"integerValue", "42"}}));
  EXPECT_EQ(typed["mapValue"]["fields"]["d"], Json({{"doubleValue", 1.5}}));
  EXPECT_EQ(typed["mapValue"]["fields"]["z"], Json({{"nullValue", nullptr}}));
  EXPECT_EQ(OnlineValues::decode(typed), plain);
  try {
    // Binary data has no typed counterpart here and is refused.
    OnlineValues::encode(Json::binary({1, 2}));
    ADD_FAILURE() << "encoded";
  } catch (const OnlineFailure& failure) {
    EXPECT_STREQ(failure.what(), "Unsupported Online value.");
  }
}

TEST(OnlineValuesTest, SafeIdentifiersAndTimestamps) {
  // 128 characters is the last length allowed.
  EXPECT_TRUE(OnlineValues::isSafeIdentifier(std::string(128, 'a')));
  EXPECT_FALSE(OnlineValues::isSafeIdentifier(std::string(129, 'a')));
  EXPECT_TRUE(OnlineValues::isSafeIdentifier("_a.b-C9"));
  // Empty, a leading dot, a slash, a space and a letter outside ASCII are each refused; a dot
  // further in is fine, as above.
  for (const char* bad : {"", ".hidden", "a/b", "a b", "é"}) EXPECT_FALSE(OnlineValues::isSafeIdentifier(bad)) << bad;
  EXPECT_TRUE(OnlineValues::isTimestamp("2026-01-01T10:00:00Z"));
  EXPECT_FALSE(OnlineValues::isTimestamp("yesterday"));
  // A value that is not text gives false instead of throwing.
  EXPECT_FALSE(OnlineValues::isTimestamp(Json(5)));
}

}  // namespace
}  // namespace diro::accounts
