/*
 * Sends method calls to the correction handler and checks its replies: the result map with its
 * UTF-16 offsets, the input limits and the error messages. In the fixture, two channels of the
 * same name sit on the two sides of one messenger, so a call passes from the application side to
 * the handler and returns as a response. The last tests go round the messenger and give
 * AnswerMethodCall a substitute engine function, so that they decide what the engine returns or
 * throws.
 */
#include <gtest/gtest.h>

#include <string>

#include "channel_call.h"
#include "wendril_channel.h"

namespace diro::runner::wendril {
namespace {

using engine::BinaryMessenger;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MessengerEndpoint;
using engine::MessengerSide;
using engine::MethodChannel;
using engine::MethodResponse;
using testing::CallAndWait;

// The bridge's handler on a bare messenger, with the real correction library behind it.
class WendrilChannelTest : public ::testing::Test {
 protected:
  // The body runs after all members are constructed, so native_ is ready here although it is
  // declared further down.
  WendrilChannelTest() { InstallHandler(native_); }

  std::optional<MethodResponse> Call(const EncodableValue& arguments, const std::string& method = "correct") {
    return CallAndWait(application_, method, arguments);
  }
  // Builds well-formed arguments; tests of malformed ones use Call with a map of their own.
  std::optional<MethodResponse> Correct(const std::string& text, int64_t flags = 0) {
    return Call(EncodableMap{{"text", text}, {"contextFlags", flags}});
  }

  // Must stay the first member: both channels are built on it, and members are destroyed in
  // reverse order, so the channels go before the messenger.
  BinaryMessenger messenger_;
  MethodChannel native_{MessengerEndpoint(messenger_, MessengerSide::native), kChannelName};
  MethodChannel application_{MessengerEndpoint(messenger_, MessengerSide::application), kChannelName};
};

// The ASSERT macros need a function that returns void, and a failure leaves only this helper; the
// calling test goes on with its next line.
void ExpectInvalidInput(const std::optional<MethodResponse>& response, const std::string& message) {
  ASSERT_TRUE(response.has_value());
  ASSERT_EQ(response->kind, MethodResponse::Kind::error) << message;
  EXPECT_EQ(response->code, "invalid-input");
  EXPECT_EQ(response->message, message);
  EXPECT_TRUE(response->details.isNull());
}

// The list belongs to the response, so keep the response in a variable while reading it. Assert
// ok() first, since the result of member() is dereferenced without a check.
const EncodableList& Edits(const MethodResponse& response) {
  return response.value.member("edits")->get<EncodableList>();
}

int64_t Integer(const EncodableValue& map, const char* key) { return map.member(key)->integer(); }

TEST_F(WendrilChannelTest, RepliesWithUtf16OffsetsInTheDocumentedOrder) {
  // An emoji (four bytes, two UTF-16 units) and an accented letter (two bytes, one unit)
  // before the corrected word.
  const std::string text = "\xF0\x9F\x98\x80 \xC3\xA9 teh cat";
  const auto response = Correct(text);
  ASSERT_TRUE(response.has_value());
  ASSERT_TRUE(response->ok()) << response->code << ": " << response->message.value_or("");
  const auto& reply = response->value.get<EncodableMap>();
  ASSERT_EQ(reply.size(), 4u);
  EXPECT_EQ(reply.entries()[0].first, EncodableValue("version"));
  EXPECT_EQ(reply.entries()[1].first, EncodableValue("textLength"));
  EXPECT_EQ(reply.entries()[2].first, EncodableValue("edits"));
  EXPECT_EQ(reply.entries()[3].first, EncodableValue("hasPendingWork"));
  EXPECT_EQ(Integer(response->value, "version"), 1);
  // Emoji 2, space 1, accented letter 1, space 1, "teh" 3, space 1, "cat" 3 make 12 units. The
  // misspelling starts after 2 + 1 + 1 + 1 = 5 and ends at 8; in bytes it would be 8 and 11, so
  // unconverted offsets cannot pass.
  EXPECT_EQ(Integer(response->value, "textLength"), 12);
  EXPECT_EQ(*response->value.member("hasPendingWork"), EncodableValue(false));

  const EncodableList& edits = Edits(*response);
  ASSERT_EQ(edits.size(), 1u);
  const auto& edit = edits[0].get<EncodableMap>();
  EXPECT_EQ(edit.entries()[0].first, EncodableValue("start"));
  EXPECT_EQ(edit.entries()[1].first, EncodableValue("end"));
  EXPECT_EQ(edit.entries()[2].first, EncodableValue("replacement"));
  EXPECT_EQ(Integer(edits[0], "start"), 5);
  EXPECT_EQ(Integer(edits[0], "end"), 8);
  EXPECT_EQ(*edits[0].member("replacement"), EncodableValue("The"));
}

TEST_F(WendrilChannelTest, EveryEditOfALongTextIsConverted) {
  // Each repetition is "é teh " (two-byte letter, then the misspelling): 6 units, 7 bytes.
  std::string text;
  constexpr int kRepetitions = 2000;
  for (int i = 0; i < kRepetitions; ++i) text += "\xC3\xA9 teh ";
  const auto response = Correct(text);
  ASSERT_TRUE(response.has_value());
  ASSERT_TRUE(response->ok());
  EXPECT_EQ(Integer(response->value, "textLength"), 6 * kRepetitions);
  const EncodableList& edits = Edits(*response);
  ASSERT_EQ(edits.size(), static_cast<std::size_t>(kRepetitions));
  for (int i = 0; i < kRepetitions; ++i) {
    // The letter and the space before each "teh" take two units, so repetition 1 gives 8 to 11.
    // Byte offsets would drift one further with every repetition, so a single missed conversion
    // shows up.
    ASSERT_EQ(Integer(edits[i], "start"), 6 * i + 2) << i;
    ASSERT_EQ(Integer(edits[i], "end"), 6 * i + 5) << i;
  }
}

TEST_F(WendrilChannelTest, EmptyTextIsAccepted) {
  // Empty text is an ordinary success with either flags value: the reply still carries a length of
  // zero, an empty list and the pending flag.
  for (int64_t flags : {0, 4}) {
    const auto response = Correct("", flags);
    ASSERT_TRUE(response.has_value());
    ASSERT_TRUE(response->ok()) << flags;
    EXPECT_EQ(Integer(response->value, "textLength"), 0);
    EXPECT_TRUE(Edits(*response).empty());
    EXPECT_EQ(*response->value.member("hasPendingWork"), EncodableValue(false));
  }
}

TEST_F(WendrilChannelTest, TheEngineSeesTheTextUpToItsFirstNul) {
  // The explicit length of 8 keeps the NUL and the second "teh" in the string; without it the
  // constructor would stop at the NUL. A length of 3 and a single edit then show that nothing
  // after the NUL was considered.
  const auto response = Correct(std::string("teh\0 teh", 8));
  ASSERT_TRUE(response.has_value());
  ASSERT_TRUE(response->ok());
  EXPECT_EQ(Integer(response->value, "textLength"), 3);
  ASSERT_EQ(Edits(*response).size(), 1u);
}

TEST_F(WendrilChannelTest, ContextFlagsArePassedThrough) {
  const auto conversational = Correct("He could of", 1);
  ASSERT_TRUE(conversational.has_value() && conversational->ok());
  EXPECT_TRUE(Edits(*conversational).empty());
  // 4294967295 is the largest value of 32 unsigned bits and the last one accepted; ArgumentErrors
  // checks that the next one is refused.
  const auto largest = Correct("He could of", 4294967295LL);
  ASSERT_TRUE(largest.has_value() && largest->ok());
  EXPECT_TRUE(Edits(*largest).empty());  // holds the no-correction bit
}

TEST_F(WendrilChannelTest, TextSizeIsBounded) {
  std::string text;
  while (text.size() < kMaxTextBytes) text += "word ";
  // The loop adds five bytes at a time and can overshoot, so this cuts the text to exactly the
  // limit. The limit itself is accepted, and one byte more is refused below.
  text.resize(kMaxTextBytes, 'x');
  const auto accepted = Correct(text);
  ASSERT_TRUE(accepted.has_value());
  EXPECT_TRUE(accepted->ok());

  ExpectInvalidInput(Correct(text + "x"), "Input is outside the supported bounds");
}

TEST_F(WendrilChannelTest, ArgumentErrors) {
  // The message tells which check failed: the shape of the arguments, then the presence and type
  // of both entries, then their bounds, then the processing of the text.
  ExpectInvalidInput(Call(EncodableList{EncodableValue("teh")}), "Expected a map");
  ExpectInvalidInput(Call(EncodableValue()), "Expected a map");
  ExpectInvalidInput(Call(EncodableMap{{"text", "teh"}}), "Missing text or context");
  ExpectInvalidInput(Call(EncodableMap{{"contextFlags", 0}}), "Missing text or context");
  ExpectInvalidInput(Call(EncodableMap{{"text", EncodableValue()}, {"contextFlags", 0}}),
                     "Missing text or context");
  // The flags must be an encoded integer: 1.0 and true are refused for their type, although both
  // could be converted to 1.
  ExpectInvalidInput(Call(EncodableMap{{"text", "teh"}, {"contextFlags", 1.0}}), "Missing text or context");
  ExpectInvalidInput(Call(EncodableMap{{"text", "teh"}, {"contextFlags", true}}), "Missing text or context");
  ExpectInvalidInput(Correct("teh", -1), "Input is outside the supported bounds");
  ExpectInvalidInput(Correct("teh", 4294967296LL), "Input is outside the supported bounds");
  // These three bytes encode a surrogate, which strict UTF-8 forbids. The arguments pass the
  // earlier checks, so the error comes from processing.
  ExpectInvalidInput(Correct("teh \xED\xA0\x80"), "Text could not be processed");
}

TEST_F(WendrilChannelTest, OtherMethodsAreNotImplemented) {
  // The arguments are valid here, so the name alone decides; it has to match exactly, including
  // case and trailing space.
  for (const char* method : {"Correct", "correct ", "version"}) {
    const auto response = Call(EncodableMap{{"text", "teh"}, {"contextFlags", 0}}, method);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->kind, MethodResponse::Kind::notImplemented) << method;
  }
}

// Stand-ins for the engine, for results that the real engine never gives.
diro::wendril::Result EditInsideACharacter(const std::string&, diro::wendril::Context) {
  diro::wendril::Result result;
  // For the text "a\xC3\xA9z" used below, this first edit lies on character boundaries while the
  // second starts at byte 2, inside the two-byte letter. One edit that cannot be converted
  // therefore has to fail the whole reply.
  result.edits.push_back({0, 1, "x"});
  result.edits.push_back({2, 3, "y"});
  return result;
}

// The last letter of "a", U+1F600, "b" replaced, and a pending flag to pass through.
diro::wendril::Result EditAfterAnAstralCharacter(const std::string&, diro::wendril::Context) {
  diro::wendril::Result result;
  result.hasPendingWork = true;
  // The emoji fills bytes 1 to 4, so "b" is bytes 5 to 6, which the reply must give as units 3 to
  // 4.
  result.edits.push_back({5, 6, "c"});
  return result;
}

diro::wendril::Result NotProcessed(const std::string&, diro::wendril::Context) {
  diro::wendril::Result result;
  result.ok = false;
  return result;
}

// Throws instead of returning, to show that an exception from the engine becomes an error response
// and does not leave AnswerMethodCall.
diro::wendril::Result OutOfMemory(const std::string&, diro::wendril::Context) { throw std::bad_alloc(); }

TEST(WendrilAnswer, ACharacterOutsideTheBasicPlaneCountsTwoUnits) {
  // "b" is a hex digit, so the literal is split to end the \x80 escape.
  const engine::MethodCall call{"correct",
                                EncodableMap{{"text", "a\xF0\x9F\x98\x80" "b"}, {"contextFlags", 0}}};
  const MethodResponse response = AnswerMethodCall(call, &EditAfterAnAstralCharacter);
  ASSERT_TRUE(response.ok()) << response.code;
  EXPECT_EQ(Integer(response.value, "textLength"), 4);
  EXPECT_EQ(*response.value.member("hasPendingWork"), EncodableValue(true));
  const EncodableList& edits = Edits(response);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(Integer(edits[0], "start"), 3);
  EXPECT_EQ(Integer(edits[0], "end"), 4);
  EXPECT_EQ(*edits[0].member("replacement"), EncodableValue("c"));
}

TEST(WendrilAnswer, FailuresOfTheEngineBecomeInvalidInput) {
  const engine::MethodCall call{"correct", EncodableMap{{"text", "a\xC3\xA9z"}, {"contextFlags", 0}}};
  // The request is valid and the same for all three calls, so each error comes from the substitute
  // function alone.
  ExpectInvalidInput(AnswerMethodCall(call, &EditInsideACharacter), "Edit boundary could not be converted");
  ExpectInvalidInput(AnswerMethodCall(call, &NotProcessed), "Text could not be processed");
  ExpectInvalidInput(AnswerMethodCall(call, &OutOfMemory), "Text could not be processed");
}

}  // namespace
}  // namespace diro::runner::wendril
