/*
 * Seals short texts and checks the bytes that come out, then opens them changed, cut short, or
 * with another key or identity. An envelope is eight magic bytes, a four-byte big-endian identity
 * length, the identity, and the sealed text with 28 bytes more, which makes the 40 added to the
 * sizes here. Opening needs the key and the expected identity, while reading the identity needs no
 * key. Refusals are compared by message, because the message tells whether the header check or the
 * cipher turned the bytes away.
 */
#include <diro/platform/errors.h>
#include <diro/protection/dirav_envelope.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace diro::protection {
namespace {

using platform::asBytes;
using platform::Bytes;

const Bytes kKey(32, 7);
const std::string kIdentity = "alice:local:file_1";

// Gives the message of a FormatError, or "accepted" when nothing was thrown. An exception of
// another type passes through and fails the test.
std::string formatFailure(const std::function<void()>& action) {
  try {
    action();
  } catch (const FormatError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(DiravEnvelopeTest, EnvelopesHaveTheirLayoutAndOpenOnlyWithTheirKeyAndIdentity) {
  const Bytes empty = DiroDiravEnvelope::encrypt({}, kKey, kIdentity);
  EXPECT_EQ(empty.size(), kIdentity.size() + 40);
  EXPECT_EQ(std::string(empty.begin(), empty.begin() + 8), "QVHX0001");
  // The identity has 18 bytes, so the big-endian length in bytes 8 to 11 ends in 18 and the whole
  // empty envelope is 58 bytes.
  EXPECT_EQ(empty[11], kIdentity.size());
  EXPECT_TRUE(DiroDiravEnvelope::decrypt(empty, kKey, kIdentity).empty());

  const std::string text = "the plain bytes of a protected file";
  const Bytes sealed = DiroDiravEnvelope::encrypt(asBytes(text), kKey, kIdentity);
  EXPECT_EQ(sealed.size(), text.size() + kIdentity.size() + 40);
  EXPECT_EQ(platform::asString(DiroDiravEnvelope::decrypt(sealed, kKey, kIdentity)), text);
  EXPECT_NE(DiroDiravEnvelope::encrypt(asBytes(text), kKey, kIdentity), sealed) << "a new nonce every time";
  EXPECT_EQ(DiroDiravEnvelope::identity(sealed), kIdentity);

  // Any changed byte after the header, or another key, gives no plain bytes.
  for (std::size_t at = 12 + kIdentity.size(); at < sealed.size(); at += 7) {
    // The 35-byte text makes 93 bytes in all; the changed positions run 30, 37, 44 and so on up to
    // 86, from the first byte after the header into the last seven.
    Bytes changed = sealed;
    changed[at] ^= 1;
    EXPECT_THROW(DiroDiravEnvelope::decrypt(changed, kKey, kIdentity), FormatError) << at;
  }
  EXPECT_THROW(DiroDiravEnvelope::decrypt(sealed, Bytes(32, 8), kIdentity), FormatError);
  // Another identity, asked for or written into the header, is not this file.
  EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::decrypt(sealed, kKey, "alice:local:file_2"); }),
            "Invalid protected file");
  Bytes renamed = sealed;
  // Index 29 is the last identity byte. The header now matches the identity asked for, so the
  // comparison passes and it is left to the cipher to refuse.
  renamed[12 + kIdentity.size() - 1] = '2';
  EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::decrypt(renamed, kKey, "alice:local:file_2"); }),
            "The sealed data failed its authentication check.")
      << "the header is associated data";
  EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::decrypt(asBytes(text), kKey, kIdentity); }), "Invalid protected file");
  EXPECT_THROW(DiroDiravEnvelope::encrypt(asBytes(text), Bytes(31, 1), kIdentity), ArgumentError);
}

TEST(DiravEnvelopeTest, IdentitiesOfUpTo512BytesAndHeadsThatAreNotEnvelopes) {
  const std::string longest(512, 'i');
  const Bytes sealed = DiroDiravEnvelope::encrypt(asBytes("x"), kKey, longest);
  EXPECT_EQ(DiroDiravEnvelope::identity(sealed), longest);
  EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::encrypt(asBytes("x"), kKey, longest + "i"); }), "Invalid identity");

  // Builds a header without the cipher. The 'a' filling doubles as the identity text, and the min
  // lets a total of 7 hold a cut magic.
  auto head = [](std::uint32_t length, std::size_t total) {
    Bytes bytes(total, 'a');
    std::memcpy(bytes.data(), "QVHX0001", std::min<std::size_t>(8, total));
    if (total >= 12) {
      bytes[8] = static_cast<std::uint8_t>(length >> 24);
      bytes[9] = static_cast<std::uint8_t>(length >> 16);
      bytes[10] = static_cast<std::uint8_t>(length >> 8);
      bytes[11] = static_cast<std::uint8_t>(length);
    }
    return bytes;
  };
  // With the whole magic but a cut length field the file is a broken envelope and throws; with 7
  // bytes or another magic it is no envelope and gives nullopt.
  for (std::size_t size = 8; size <= 11; ++size) {
    EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::identity(head(0, size)); }), "Incomplete Dirav file") << size;
  }
  EXPECT_EQ(DiroDiravEnvelope::identity(head(0, 7)), std::nullopt);
  Bytes otherMagic = head(0, 60);
  otherMagic[7] = '2';
  EXPECT_EQ(DiroDiravEnvelope::identity(otherMagic), std::nullopt);
  // 513 + 40 fits into 600, so the length itself is refused. An identity of 20 needs 60 bytes, so
  // 59 is refused for room and 60 passes.
  EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::identity(head(513, 600)); }), "Invalid Dirav file");
  EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::identity(head(20, 59)); }), "Invalid Dirav file");
  EXPECT_EQ(DiroDiravEnvelope::identity(head(20, 60)), std::string(20, 'a'));
  Bytes badText = head(2, 60);
  // 0xFF occurs nowhere in valid UTF-8.
  badText[12] = 0xFF;
  EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::identity(badText); }), "Invalid Dirav identity");
}

TEST(DiravEnvelopeTest, AnEnvelopeOver64MiBAnd1024BytesIsNoProtectedFile) {
  // Bytes with this file's header and room for more than any real envelope; only their length
  // differs between the two cases.
  auto envelopeOf = [](std::size_t size) {
    Bytes bytes(size, 0x5A);
    const Bytes head = DiroDiravEnvelope::encrypt({}, kKey, kIdentity);
    // Copies 12 + 18 = 30 bytes, enough to pass the magic and identity checks; the 0x5A bytes
    // behind them cannot authenticate.
    std::copy(head.begin(), head.begin() + 12 + static_cast<std::ptrdiff_t>(kIdentity.size()), bytes.begin());
    return bytes;
  };
  const std::size_t largest = 64u * 1024 * 1024 + 1024;
  EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::decrypt(envelopeOf(largest), kKey, kIdentity); }),
            "The sealed data failed its authentication check.")
      << "at the bound the cipher decides";
  EXPECT_EQ(formatFailure([&] { DiroDiravEnvelope::decrypt(envelopeOf(largest + 1), kKey, kIdentity); }),
            "Invalid protected file")
      << "past it nothing is decrypted";
}

}  // namespace
}  // namespace diro::protection
