/*
 * Pins the hash, MAC, cipher and encoding helpers to known answers, and their refusals to the
 * error types that callers catch. Bad data, such as a broken encoding or a sealed message that
 * does not verify, is a FormatError, while a key or nonce of the wrong size is an ArgumentError.
 * Random output has no expected value, so it is checked for form, length and difference between
 * draws.
 */
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/fnv_hash.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace diro::platform {
namespace {

// The published FNV-1a 64-bit values: names and checksums kept on disk depend on them.
TEST(CryptoTest, FnvHashMatchesKnownAnswers) {
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
  const std::uint8_t high[] = {0xFF, 0x00};  // bytes above 127 and a zero byte count as themselves
  // Passed with a length because the zero byte would end a C string. The 0xFF byte shows a signed
  // char at once: sign-extended, it would flip the upper bits of the hash as well.
  EXPECT_EQ(fnv1a64(high, sizeof high), 0x0a99a607b6f60beaull);
}

TEST(CryptoTest, DigestsMatchKnownAnswers) {
  struct Case {
    std::string input;
    const char* sha1;
    const char* sha256;
  };
  // The third input is 56 bytes long. With one padding byte and the 8-byte length it needs 65
  // bytes, so it spills into a second 64-byte block, which the shorter inputs do not reach.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(sha1Hex(c.input), c.sha1);
    EXPECT_EQ(sha256Hex(c.input), c.sha256);
    // The overload that takes bytes has to agree with the one that takes a string.
    EXPECT_EQ(sha256Hex(asBytes(c.input)), c.sha256);
  }
}

TEST(CryptoTest, HmacSha256MatchesRfc4231) {
  // Parentheses matter here: this is 20 copies of one byte, while braces would make a string of
  // two characters.
  std::string key1(20, '\x0b');
  EXPECT_EQ(hexEncode(hmacSha256(asBytes(key1), asBytes("Hi There"))),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(hexEncode(hmacSha256(asBytes("Jefe"), asBytes("what do ya want for nothing?"))),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// The fields are hex text. Associated data is authenticated but not encrypted, so it has no part
// in the expected output.
struct GcmCase {
  const char* name;
  const char* key;
  const char* nonce;
  const char* plaintext;
  const char* associated;
  const char* ciphertext;
  const char* tag;
};

TEST(CryptoTest, Aes256GcmMatchesKnownAnswersAndOpensWhatItSeals) {
  // The last plaintext has 60 bytes, three whole 16-byte blocks and 12 bytes more, so it covers a
  // partial final block.
  const GcmCase cases[] = {
      {"empty", "0000000000000000000000000000000000000000000000000000000000000000",
       "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
      {"one block", "0000000000000000000000000000000000000000000000000000000000000000",
       "000000000000000000000000", "00000000000000000000000000000000", "",
       "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
      {"with associated data",
       "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
       "cafebabefacedbaddecaf888",
       "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e24"
       "49a6b525b16aedf5aa0de657ba637b39",
       "feedfacedeadbeeffeedfacedeadbeefabaddad2",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b10"
       "56828838c5f61e6393ba7a0abcc9f662",
       "76fc6ece0f4e1768cddf8853bb2d551b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes key = hexDecode(c.key);
    Bytes nonce = hexDecode(c.nonce);
    Bytes plaintext = hexDecode(c.plaintext);
    Bytes associated = hexDecode(c.associated);
    Bytes sealed = aes256GcmSeal(key, nonce, plaintext, associated);
    // Sealing returns the ciphertext followed by the 16-byte tag: one block of 16 bytes becomes
    // 32. The nonce is not part of the result, so whoever stores it must keep the nonce too.
    EXPECT_EQ(hexEncode(sealed), std::string(c.ciphertext) + c.tag);
    EXPECT_EQ(aes256GcmOpen(key, nonce, sealed, associated), plaintext);
  }
}

TEST(CryptoTest, Aes256GcmRefusesTamperingAndBadParameters) {
  Bytes key = randomBytes(32);
  Bytes nonce = randomBytes(12);
  Bytes sealed = aes256GcmSeal(key, nonce, asBytes("session secret"), asBytes("v1"));

  Bytes flipped = sealed;
  // Byte 3 lies in the ciphertext, which is 14 bytes long here; the tag follows it.
  flipped[3] ^= 0x01;
  EXPECT_THROW(aes256GcmOpen(key, nonce, flipped, asBytes("v1")), FormatError);
  EXPECT_THROW(aes256GcmOpen(key, nonce, sealed, asBytes("v2")), FormatError);
  Bytes otherKey = randomBytes(32);
  EXPECT_THROW(aes256GcmOpen(otherKey, nonce, sealed, asBytes("v1")), FormatError);
  // Fifteen bytes cannot even hold the tag, so the length has to be checked before the tag is
  // split off.
  EXPECT_THROW(aes256GcmOpen(key, nonce, Bytes(15), {}), FormatError);
  EXPECT_THROW(aes256GcmSeal(randomBytes(16), nonce, asBytes("x")), ArgumentError);
  EXPECT_THROW(aes256GcmSeal(key, randomBytes(16), asBytes("x")), ArgumentError);
}

TEST(CryptoTest, Base64MatchesRfc4648) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : cases) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(base64Encode(asBytes(plain)), encoded);
    EXPECT_EQ(asString(base64Decode(encoded)), plain);
  }
  // These 24 bits split into the 6-bit values 62, 63, 63 and 62, the two symbols in which the
  // standard and URL alphabets differ.
  const Bytes awkward = {0xfb, 0xff, 0xfe};
  EXPECT_EQ(base64Encode(awkward), "+//+");
  EXPECT_EQ(base64UrlEncode(awkward), "-__-");
  EXPECT_EQ(base64UrlEncode(asBytes("f")), "Zg");
  EXPECT_EQ(asString(base64UrlDecode("Zg")), "f");
  // The URL decoder takes padding when it is there, although the encoder writes none.
  EXPECT_EQ(asString(base64UrlDecode("Zg==")), "f");
  EXPECT_EQ(base64UrlDecode("-__-"), awkward);
}

TEST(CryptoTest, MalformedBase64IsAFormatError) {
  // In order: a length that is no multiple of four, data after padding, a symbol outside the
  // alphabet, padding at the front, data after padding again, and a single symbol, whose 6 bits
  // cannot fill a byte.
  for (const char* text : {"Zm9", "Zm=v", "Zm9v!A==", "=Zm9", "Zg=a", "Z==="}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(base64Decode(text), FormatError);
  }
  EXPECT_THROW(base64UrlDecode("Z"), FormatError);
  // Three symbols are an allowed length without padding, so it is the standard alphabet's + and /
  // that must be refused here.
  EXPECT_THROW(base64UrlDecode("+/8"), FormatError);
  EXPECT_THROW(hexDecode("abc"), FormatError);
  EXPECT_THROW(hexDecode("zz"), FormatError);
}

TEST(CryptoTest, UuidV4HasVersionAndVariantAndIsFresh) {
  // The third group starts with the version digit 4. The fourth starts with 8, 9, a or b, the hex
  // digits whose top two bits are 10, which mark the variant.
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    std::string id = uuidV4();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_EQ(randomBytes(0).size(), 0u);
  EXPECT_NE(randomBytes(32), randomBytes(32));
}

}  // namespace
}  // namespace diro::platform
