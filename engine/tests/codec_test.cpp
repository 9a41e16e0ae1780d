/*
 * Pins the binary message format from two sides. Values, method calls and reply envelopes go
 * through the encoder and back through the decoder, while hand-written byte rows fix the layout
 * and list the input that must be refused. A refusal has to arrive as diro::FormatError, from the
 * value codec and the method codec alike. The tests share no state, so their order does not
 * matter.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "diro_engine/errors.h"
#include "diro_engine/standard_codec.h"

using namespace diro::engine;

namespace {

// Compares the encoder with the decoder only, so a mistake made the same way in both would pass
// here. The tests that index into the bytes or decode literal rows cover that side.
EncodableValue roundTrip(const EncodableValue& value) {
  return StandardMessageCodec::decode(StandardMessageCodec::encode(value));
}

TEST(StandardMessageCodec, RoundTripsEveryValueType) {
  // 70000 is 0x11170. A decoder that took only the low two size bytes would read 0x1170, or 4464,
  // and the comparison would fail.
  const std::string longText(70000, 'x');  // needs the four-byte size form
  const std::vector<EncodableValue> values = {
      EncodableValue(),
      EncodableValue(true),
      EncodableValue(false),
      EncodableValue(int32_t{-7}),
      EncodableValue(std::numeric_limits<int32_t>::min()),
      EncodableValue(std::numeric_limits<int64_t>::max()),
      EncodableValue(3.25),
      EncodableValue(-0.0),
      EncodableValue(std::string()),
      EncodableValue("héllo ✓"),
      EncodableValue(std::string(300, 'a')),  // two-byte size form
      EncodableValue(longText),
      EncodableValue(std::vector<uint8_t>{0, 1, 255}),
      EncodableValue(std::vector<int32_t>{-1, 0, 1 << 30}),
      EncodableValue(std::vector<int64_t>{std::numeric_limits<int64_t>::min(), 5}),
      EncodableValue(std::vector<float>{1.5f, -2.0f}),
      EncodableValue(std::vector<double>{1e300, -1e-300}),
      EncodableValue(EncodableList{EncodableValue(1), EncodableValue("two"), EncodableValue(EncodableList{})}),
      EncodableValue(EncodableMap{{EncodableValue("b"), EncodableValue(1)},
                                  {EncodableValue("a"), EncodableValue(EncodableMap{{EncodableValue(7), EncodableValue()}})}}),
  };
  for (const auto& value : values) {
    // The index names the type that failed, not the row: the short, 300-byte and 70000-byte
    // strings all print the same one.
    EXPECT_EQ(roundTrip(value), value) << "variant index " << value.index();
  }
}

TEST(StandardMessageCodec, KeepsTypedListAlignmentInsideContainers) {
  // A double after an odd number of bytes must be padded to eight relative to the message.
  EncodableValue value(EncodableList{EncodableValue(true), EncodableValue(2.5),
                                     EncodableValue(std::vector<int64_t>{1, 2})});
  Bytes bytes = StandardMessageCodec::encode(value);
  // list tag, size, true, double tag, 4 bytes of padding to offset 8, then the double.
  ASSERT_GE(bytes.size(), 16u);
  // The double's tag sits at offset 3, so its value would start at 4 and is moved up to 8, ending
  // at 16. That is why the size check before this is fatal and asks for 16 bytes.
  EXPECT_EQ(bytes[3], 6);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(StandardMessageCodec::decode(bytes), value);
}

TEST(StandardMessageCodec, EncodesSizesInTheirShortestForm) {
  // 253 is the largest size that is its own single byte; 254 and 255 are taken as markers for the
  // longer forms.
  EXPECT_EQ(StandardMessageCodec::encode(EncodableValue(std::string(253, 'a')))[1], 253);
  Bytes two = StandardMessageCodec::encode(EncodableValue(std::string(254, 'a')));
  // The first 254 is the marker, and the next two bytes are the size, low byte first: 254 + 0 *
  // 256.
  EXPECT_EQ(two[1], 254);
  EXPECT_EQ(two[2], 254);
  EXPECT_EQ(two[3], 0);
  // 0x10000 is the first size that two bytes cannot hold. After the marker 255 it is stored low
  // byte first as 0, 0, 1, 0, so the 1 stands at index 4.
  Bytes four = StandardMessageCodec::encode(EncodableValue(std::string(0x10000, 'a')));
  EXPECT_EQ(four[1], 255);
  EXPECT_EQ(four[2], 0);
  EXPECT_EQ(four[3], 0);
  EXPECT_EQ(four[4], 1);
}

TEST(StandardMessageCodec, RefusesMalformedMessages) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Apart from the empty one, each row begins with a type byte. {7, 5, 'a', 'b'} announces five
  // bytes of text and brings two. In the float64 row the count is 4294967295, and times eight
  // bytes it no longer fits in 32 bits, so a length check done in 32-bit arithmetic would wrap. In
  // {0, 0} the first byte is already a complete null, which leaves one byte over.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"unknown type byte", {99}},
      {"legacy large int", {5, 1, '1'}},
      {"int32 cut short", {3, 1, 2}},
      {"int64 cut short", {4, 1, 2, 3, 4}},
      {"double without padding room", {6, 0, 0}},
      {"string past the end", {7, 5, 'a', 'b'}},
      {"two-byte size cut", {7, 254, 1}},
      {"four-byte size past the end", {7, 255, 0xff, 0xff, 0xff, 0x7f, 'a'}},
      {"byte list past the end", {8, 3, 1}},
      {"int32 list past the end", {9, 2, 0, 0, 0, 1, 0, 0, 0}},
      {"float64 list with a huge count", {11, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0}},
      {"list with a huge count", {12, 255, 0xff, 0xff, 0xff, 0xff}},
      {"list cut short", {12, 2, 0}},
      {"map missing a value", {13, 1, 7, 1, 'k'}},
      {"trailing bytes", {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(StandardMessageCodec::decode(c.bytes), diro::FormatError) << c.name;
  }
}

TEST(StandardMessageCodec, RefusesDeepNestingWithoutExhaustingTheStack) {
  Bytes deep(100000, 12);
  // Turns the buffer into 12, 1, 12, 1 and so on: 50000 lists, each announcing one element that is
  // the next list. A decoder that recursed once per level without a limit could run out of stack
  // before it could throw.
  for (std::size_t i = 1; i < deep.size(); i += 2) deep[i] = 1;
  EXPECT_THROW(StandardMessageCodec::decode(deep), diro::FormatError);
}

TEST(StandardMethodCodec, RoundTripsCallsAndEnvelopes) {
  MethodCall call{"correct", EncodableValue(EncodableMap{{EncodableValue("text"), EncodableValue("hi")}})};
  MethodCall decoded = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
  EXPECT_EQ(decoded.method, "correct");
  EXPECT_EQ(decoded.arguments, call.arguments);

  // Success and error replies share one decoder, and the leading tag byte decides which kind comes
  // out.
  MethodResponse ok = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(4)));
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.value, EncodableValue(4));

  MethodResponse error = StandardMethodCodec::decodeEnvelope(
      StandardMethodCodec::encodeErrorEnvelope("busy", std::string("In use."), EncodableValue(1)));
  EXPECT_EQ(error.kind, MethodResponse::Kind::error);
  EXPECT_EQ(error.code, "busy");
  // The message is optional, and an absent one compares unequal to any text, so this also checks
  // that it is present.
  EXPECT_EQ(error.message, "In use.");
  EXPECT_EQ(error.details, EncodableValue(1));

  MethodResponse noMessage =
      StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope("x", std::nullopt, {}));
  EXPECT_FALSE(noMessage.message.has_value());

  // No reply and a reply of zero bytes both mean that nobody handled the call. This differs from
  // the value codec, where an empty message is a format error.
  EXPECT_EQ(StandardMethodCodec::decodeEnvelope(std::nullopt).kind, MethodResponse::Kind::notImplemented);
  EXPECT_EQ(StandardMethodCodec::decodeEnvelope(Bytes{}).kind, MethodResponse::Kind::notImplemented);
}

TEST(StandardMethodCodec, RefusesMalformedCallsAndEnvelopes) {
  // Both values here are well formed, an int32 of 1 and then a null, so only the rule that the
  // name must be text can refuse them.
  EXPECT_THROW(StandardMethodCodec::decodeMethodCall(Bytes{3, 1, 0, 0, 0, 0}), diro::FormatError);  // name not text
  EXPECT_THROW(StandardMethodCodec::decodeMethodCall(Bytes{7, 1, 'm'}), diro::FormatError);         // no arguments
  EXPECT_THROW(StandardMethodCodec::decodeMethodCall(Bytes{7, 1, 'm', 0, 0}), diro::FormatError);   // trailing

  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Error envelopes: tag 1, then code, message, details and an optional stack trace.
  const std::vector<Case> envelopes = {
      {"unknown tag", {2, 0}},
      {"code not text", {1, 3, 1, 0, 0, 0, 0, 0}},
      {"no value", {0}},
      {"trailing after a value", {0, 0, 0}},
      {"message is an integer", {1, 7, 1, 'x', 3, 7, 0, 0, 0, 0}},
      {"message is a list", {1, 7, 1, 'x', 12, 0, 0}},
      {"stack trace is an integer", {1, 7, 1, 'x', 0, 0, 3, 1, 0, 0, 0}},
      {"trailing after the stack trace", {1, 7, 1, 'x', 0, 0, 0, 0}},
      {"details missing", {1, 7, 1, 'x', 0}},
  };
  // Every row but the first two and the success rows gets past the code "x", so it reaches the
  // field it is named after. In {1, 7, 1, 'x', 0, 0, 0, 0} the zeros are message, details and
  // stack trace, all null, and then one byte too many.
  for (const auto& c : envelopes) {
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(c.bytes), diro::FormatError) << c.name;
  }

  // A text or empty stack trace is read and dropped.
  MethodResponse traced = StandardMethodCodec::decodeEnvelope(Bytes{1, 7, 1, 'x', 0, 0, 7, 2, 'a', 't'});
  // After the code come a null message and null details, then the text "at" as the trace. The
  // message must stay absent and not pick up the trace.
  EXPECT_EQ(traced.kind, MethodResponse::Kind::error);
  EXPECT_EQ(traced.code, "x");
  EXPECT_FALSE(traced.message.has_value());
}

}  // namespace
