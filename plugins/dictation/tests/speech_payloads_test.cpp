/*
 * Pins the text formats and the level measure that dictation relies on. Recognised text is taken
 * from the recogniser's JSON with its escapes untouched and placed into the result JSON as it is,
 * whereas error messages start as plain bytes and are escaped on the way out. Expected strings are
 * compared whole, so a change in member order, spacing or number format fails here.
 */
#include "speech_payloads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace dictavox;

TEST(ExtractRawStringTest, ReadsTheFirstStringMemberWithItsEscapesKept) {
  const struct {
    const char* json;
    const char* key;
    const char* expected;
  } cases[] = {
      {"{\n  \"text\" : \"hello world\"\n}", "text", "hello world"},
      {"{\"partial\":\"one two\"}", "partial", "one two"},
      {R"({"text" : "say \"hi\" now"})", "text", R"(say \"hi\" now)"},
      {R"({"text" : "back\\slash"})", "text", R"(back\\slash)"},
      {R"({"text" : "caf\u00e9"})", "text", R"(caf\u00e9)"},
      {R"({"result":[{"word":"x"}], "text" : "after"})", "text", "after"},
      {R"({"text" : "first"}, {"text" : "second"})", "text", "first"},
      {R"({"text" : "unterminated)", "text", "unterminated"},
      {R"({"text" : "ends in \)", "text", R"(ends in \)"},
      {R"({"text" : ""})", "text", ""},
      {R"({"partial" : "x"})", "text", ""},        // no such key
      {R"({"text" 5})", "text", ""},               // not followed by a colon
      {R"({"text" : 5})", "text", ""},             // no opening quote
      {R"({"texts" : "no"})", "text", ""},         // key must match whole
      // With word results on, a spoken word "text" comes first as a value, not as the member.
      {"{\n  \"result\" : [{\n      \"conf\" : 1.000000,\n      \"word\" : \"text\"\n    }],\n"
       "  \"text\" : \"text\"\n}",
       "text", "text"},
      {R"({"result" : [{"word" : "text"}, {"word" : "me"}], "text" : "text me"})", "text", "text me"},
  };
  // A missing key, a non-string value and an empty string all give "", so callers cannot tell them
  // apart.
  for (const auto& c : cases) EXPECT_EQ(ExtractRawString(c.json, c.key), c.expected) << c.json;
}

TEST(ResultJsonTest, IsTheApplicationsExactLayout) {
  EXPECT_EQ(BuildResultJson("hello world", false),
            R"({"alternates":[{"recognizedWords":"hello world","confidence":1.0}],"resultType":0})");
  // The text arrives already escaped, as ExtractRawString returns it; escaping it again would
  // double the backslashes. The flag selects resultType 2 instead of 0.
  EXPECT_EQ(BuildResultJson(R"(say \"hi\")", true),
            R"({"alternates":[{"recognizedWords":"say \"hi\"","confidence":1.0}],"resultType":2})");
}

TEST(ErrorJsonTest, EscapesTheMessageByteByByte) {
  EXPECT_EQ(BuildErrorJson("Failed to load Vosk model", true),
            R"({"errorMsg":"Failed to load Vosk model","permanent":true})");
  // The literal is split after \x01 because a hex escape would otherwise take in the following c.
  // The length 10 counts the bytes after escapes are resolved.
  EXPECT_EQ(BuildErrorJson(std::string("a\tb\x01" "c\n\r\"\\\x1f", 10), false),
            R"({"errorMsg":"a\tb\u0001c\n\r\"\\\u001f","permanent":false})");
  // Bytes of 0x80 and above pass unchanged (UTF-8 stays UTF-8).
  EXPECT_EQ(BuildErrorJson("caf\xc3\xa9", true), "{\"errorMsg\":\"caf\xc3\xa9\",\"permanent\":true}");
}

// Empty text adds no separator either, so the blank between the two utterances leaves a single
// space.
TEST(AppendTextTest, JoinsUtterancesWithOneSpaceAndSkipsEmptyText) {
  std::string transcript;
  AppendText(transcript, "");
  EXPECT_EQ(transcript, "");
  AppendText(transcript, "hello world");
  AppendText(transcript, "");
  AppendText(transcript, "second");
  EXPECT_EQ(transcript, "hello world second");
}

// Writes the low byte first whatever the machine's byte order: 16384 is 0x4000 and becomes 00 40.
std::string chunkOf(int16_t sample, std::size_t samples) {
  std::string bytes;
  for (std::size_t i = 0; i < samples; ++i) {
    bytes.push_back(static_cast<char>(sample & 0xff));
    bytes.push_back(static_cast<char>((sample >> 8) & 0xff));
  }
  return bytes;
}

TEST(SoundLevelTest, IsDecibelsOfTheRootMeanSquareRelativeToFullScale) {
  // Silence has no finite logarithm, so the level stops at a floor of -160.
  EXPECT_EQ(SoundLevel(chunkOf(0, 1600).data(), 3200), -160.0);
  EXPECT_DOUBLE_EQ(SoundLevel(chunkOf(-32768, 1600).data(), 3200), 0.0);
  // Half of full scale: 20 * log10(16384 / 32768) is about -6.0206. The next check shows that
  // neither sign nor chunk length changes the level.
  EXPECT_NEAR(SoundLevel(chunkOf(16384, 1600).data(), 3200), -6.0206, 1e-4);
  EXPECT_NEAR(SoundLevel(chunkOf(-16384, 10).data(), 20), -6.0206, 1e-4);
  // A trailing odd byte is not a sample.
  std::string odd = chunkOf(0, 4) + "\x7f";
  // Nine bytes hold four zero samples; counting the 0x7f would lift the level off the floor.
  EXPECT_EQ(SoundLevel(odd.data(), odd.size()), -160.0);
  // Little-endian: 0x0100 is 256, not 1.
  EXPECT_NEAR(SoundLevel(chunkOf(256, 8).data(), 16), 20 * std::log10(256.0 / 32768.0), 1e-9);
}

}  // namespace
