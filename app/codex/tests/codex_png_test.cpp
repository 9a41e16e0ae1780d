// The texture checks on PNG files shaped chunk by chunk: what the pixel count and the chunk
// walk accept, and the sentence each refusal gives.

#include <diro/codex/codex_png.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/test_png.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>

namespace diro::codex {
namespace {

using testing::pngChunk;
using testing::pngHeaderData;
using testing::pngSignature;

// The view borrows the string's bytes, so it must not outlive the string. A temporary argument is
// fine when the view is used up within the same expression.
platform::ByteView view(const std::string& bytes) { return platform::asBytes(bytes); }

// The defaults give an 8-bit grey image of one pixel. Colour types used below are 0 for grey, 2
// for colour, 3 for indexed and 4 for grey with alpha. The whole chunk takes 25 bytes: length 4,
// name 4, data 13 and checksum 4.
std::string header(std::uint32_t w = 1, std::uint32_t h = 1, std::uint8_t depth = 8, std::uint8_t colour = 0) {
  return pngChunk("IHDR", pngHeaderData(w, h, depth, colour));
}
// The length is given because the data ends in a zero byte, which a plain C string would drop. The
// chunk takes 12 + 4 = 16 bytes, a size the cut-off cases below rely on.
const std::string kData = pngChunk("IDAT", std::string("\x78\x01\x03\x00", 4));
const std::string kEnd = pngChunk("IEND", "");
// Here too the explicit length keeps what follows the zero byte; without it the data would be just
// the first letter.
const std::string kText = pngChunk("tEXt", std::string("k\0v", 3));

std::string png(const std::string& chunks) { return pngSignature() + chunks; }
// An entry is three bytes, so 256 entries make a chunk of 768 data bytes.
std::string palette(int entries) { return pngChunk("PLTE", std::string(entries * 3, '\x40')); }

// The walk's verdict: empty when accepted, else the refusal's sentence.
std::string walk(const std::string& bytes) {
  try {
    // Only a FormatError counts as a refusal. Any other exception leaves the function and fails
    // the test.
    validateCodexPngChunks(view(bytes));
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

// Returns the sentence as walk does. The count is written on acceptance alone, so after a refusal
// the caller's value is unchanged.
std::string pixels(const std::string& bytes, std::uint64_t* count = nullptr) {
  try {
    const std::uint64_t n = codexPngPixels(view(bytes));
    if (count) *count = n;
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

TEST(CodexPngPixels, CountsHeaderPixelsWithinTheLimits) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string failure;
    std::uint64_t count;
  };
  const std::string good = png(header(4096, 4096) + kData + kEnd);
  std::string otherSignature = good;
  // Byte 1 lies within the eight bytes of the signature.
  otherSignature[1] = 'Q';
  std::string otherFirstName = good;
  // Eight bytes of signature and four of length come first, so byte 12 is the first letter of the
  // chunk name.
  otherFirstName[12] = 'J';
  // Width and height end at byte 24 (8 signature, 4 length, 4 name, 4 + 4 sizes), so 24 bytes are
  // enough for a count and 23 are not. The image of 4097 x 1 has far fewer pixels than the largest
  // square and is still refused, so the limit holds for a side and not just for the product.
  const Case cases[] = {
      {"largest square", good, "", 16'777'216},
      {"wide", png(header(4096, 1) + kData + kEnd), "", 4096},
      {"4097 wide", png(header(4097, 1)), "Codex image exceeds its pixel limit.", 0},
      {"zero wide", png(header(0, 10)), "Codex image exceeds its pixel limit.", 0},
      {"zero high", png(header(10, 0)), "Codex image exceeds its pixel limit.", 0},
      {"23 bytes", good.substr(0, 23), "Invalid Codex PNG image.", 0},
      {"exactly 24 bytes", good.substr(0, 24), "", 16'777'216},
      {"other signature", otherSignature, "Invalid Codex PNG image.", 0},
      {"other first chunk name", otherFirstName, "Invalid Codex PNG image.", 0},
  };
  for (const Case& c : cases) {
    std::uint64_t count = 0;
    EXPECT_EQ(pixels(c.bytes, &count), c.failure) << c.name;
    // A refusal leaves the count at 0, so there is nothing to compare in that case.
    if (c.failure.empty()) {
      EXPECT_EQ(count, c.count) << c.name;
    }
  }
}

TEST(CodexPngChunks, AcceptsPlainFilesAndRefusesEachFaultWithItsSentence) {
  std::string badCrc = png(header() + kData + kEnd);
  // Index 29: 8 bytes of signature, 8 of length and name, 13 of data. Flipping one bit of a
  // correct checksum is certain to make it wrong.
  badCrc[8 + 8 + 13] ^= 1;  // the header chunk's checksum
  // A wrong checksum on a header that is itself wrong: the checksum is judged first.
  std::string badCrcOnBadHeader = png(pngChunk("IHDR", pngHeaderData(1, 1, 3, 2)) + kData + kEnd);
  badCrcOnBadHeader[8 + 8 + 13] ^= 1;
  std::string manyChunks = header();
  // One header, 32,765 text chunks, one data chunk and one end chunk add up to 32,768, the highest
  // number accepted. The case over the limit adds a single text chunk.
  for (int i = 0; i < 32'765; ++i) manyChunks += kText;  // with data and end: 32,768 chunks
  struct Case {
    const char* name;
    std::string bytes;
    // Empty when the file must be accepted.
    std::string failure;
  };
  // A few cases rest on counts. A depth of 1 can address two colours, so two palette entries pass
  // and three do not. In a chunk name, the case of the first letter tells critical from ancillary
  // and a small third letter sets the reserved bit, hence ABCD and abcd. The cuts fall after 8 +
  // 25 bytes: 10 more are too few for any chunk, and 15 are one short of the 16-byte data chunk.
  const Case cases[] = {
      {"1x1 grey", png(header() + kData + kEnd), ""},
      {"byte after the end", png(header() + kData + kEnd) + "x", "Incomplete Codex PNG image."},
      {"ancillary before data", png(header() + kText + kData + kEnd), ""},
      {"ancillary after data", png(header() + kData + kData + kText + kEnd), ""},
      {"ancillary between data", png(header() + kData + kText + kData + kEnd), "Invalid Codex PNG image data order."},
      {"interlace 2", png(pngChunk("IHDR", pngHeaderData(1, 1, 8, 0, 0, 0, 2)) + kData + kEnd), "Unsupported Codex PNG header."},
      {"interlace 1", png(pngChunk("IHDR", pngHeaderData(1, 1, 8, 0, 0, 0, 1)) + kData + kEnd), ""},
      {"colour depth 4", png(header(1, 1, 4, 2) + kData + kEnd), "Unsupported Codex PNG header."},
      {"grey depth 16", png(header(1, 1, 16, 0) + kData + kEnd), ""},
      {"indexed depth 16", png(header(1, 1, 16, 3) + palette(2) + kData + kEnd), "Unsupported Codex PNG header."},
      {"colour type 5", png(header(1, 1, 8, 5) + kData + kEnd), "Unsupported Codex PNG header."},
      {"compression 1", png(pngChunk("IHDR", pngHeaderData(1, 1, 8, 0, 1)) + kData + kEnd), "Unsupported Codex PNG header."},
      {"filter 1", png(pngChunk("IHDR", pngHeaderData(1, 1, 8, 0, 0, 1)) + kData + kEnd), "Unsupported Codex PNG header."},
      {"palette in grey", png(header(1, 1, 8, 0) + palette(2) + kData + kEnd), "Invalid Codex PNG palette."},
      {"palette in grey with alpha", png(header(1, 1, 8, 4) + palette(2) + kData + kEnd), "Invalid Codex PNG palette."},
      {"palette in colour", png(header(1, 1, 8, 2) + palette(2) + kData + kEnd), ""},
      {"palette of 256", png(header(1, 1, 8, 3) + palette(256) + kData + kEnd), ""},
      {"palette of 257", png(header(1, 1, 8, 2) + palette(257) + kData + kEnd), "Invalid Codex PNG palette."},
      {"palette of 5 bytes", png(header(1, 1, 8, 3) + pngChunk("PLTE", "abcde") + kData + kEnd), "Invalid Codex PNG palette."},
      {"empty palette", png(header(1, 1, 8, 3) + pngChunk("PLTE", "") + kData + kEnd), "Invalid Codex PNG palette."},
      {"depth 1 with 3 entries", png(header(1, 1, 1, 3) + palette(3) + kData + kEnd), "Invalid Codex PNG palette."},
      {"depth 1 with 2 entries", png(header(1, 1, 1, 3) + palette(2) + kData + kEnd), ""},
      {"second palette", png(header(1, 1, 8, 3) + palette(2) + palette(2) + kData + kEnd), "Invalid Codex PNG palette."},
      {"palette after data", png(header(1, 1, 8, 2) + kData + palette(2) + kEnd), "Invalid Codex PNG palette."},
      {"indexed without palette", png(header(1, 1, 8, 3) + kData + kEnd), "Invalid Codex PNG image data order."},
      {"reserved bit", png(header() + pngChunk("abcd", "") + kData + kEnd), "Invalid Codex PNG reserved chunk bit."},
      {"unknown critical", png(header() + pngChunk("ABCD", "") + kData + kEnd), "Unsupported Codex PNG critical chunk."},
      {"digit in name", png(header() + pngChunk("tEX1", "") + kData + kEnd), "Invalid Codex PNG chunk type."},
      {"wrong checksum", badCrc, "Corrupt Codex PNG checksum."},
      {"checksum before content", badCrcOnBadHeader, "Corrupt Codex PNG checksum."},
      {"data first", png(kData + kEnd), "Invalid Codex PNG header chunk."},
      {"short header", png(pngChunk("IHDR", "123456789012") + kData + kEnd), "Invalid Codex PNG header chunk."},
      {"second header", png(header() + header() + kData + kEnd), "Invalid Codex PNG header chunk."},
      {"empty data only", png(header() + pngChunk("IDAT", "") + kEnd), "Incomplete Codex PNG image."},
      {"end without data", png(header() + kEnd), "Incomplete Codex PNG image."},
      {"end with a length", png(header() + kData + pngChunk("IEND", "x")), "Incomplete Codex PNG image."},
      {"no end", png(header() + kData), "Missing Codex PNG end chunk."},
      {"cut inside a chunk", png(header() + kData + kEnd).substr(0, 8 + 25 + 10), "Incomplete Codex PNG chunk."},
      {"length past the end", png(header() + kData).substr(0, 8 + 25 + 15), "Incomplete Codex PNG chunk."},
      {"32,768 chunks", png(manyChunks + kData + kEnd), ""},
      {"32,769 chunks", png(manyChunks + kText + kData + kEnd), "Incomplete Codex PNG chunk."},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.bytes), c.failure) << c.name;
}

TEST(CodexPngCrc, MatchesZlibOnTheStandardCheckValueAndLongInput) {
  // 0xCBF43926 is the published check value of CRC-32 for these nine digits. It ties the function
  // to the standard independently of zlib.
  EXPECT_EQ(codexPngCrc(view("123456789")), 0xCBF43926u);
  std::string bytes(100'000, '\0');
  // Keeps the low byte of each product: 7, 138, 13 and so on. As 131 is odd, 256 steps in a row
  // produce all 256 byte values, so the long input exercises each of them.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
  EXPECT_EQ(codexPngCrc(view(bytes)),
            ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(CodexPngWorker, ValidatesOffTheMainLoopAndBringsTheRefusalBack) {
  const std::string good = png(header() + kData + kEnd);
  // The bytes are passed as shared, constant data, so the validation can hold on to them while it
  // runs away from this thread and nobody can change them meanwhile.
  auto goodBytes = std::make_shared<const platform::Bytes>(good.begin(), good.end());
  // Pumps the main loop until the task is done; an exception from the worker would surface here.
  EXPECT_NO_THROW(platform::runUntilComplete(validateCodexPng(goodBytes)));
  const std::string bad = png(header() + kData);
  auto badBytes = std::make_shared<const platform::Bytes>(bad.begin(), bad.end());
  // The same sentence that the direct walk gives for a file without an end chunk, so the refusal
  // survives the way back from the worker.
  EXPECT_EQ(testing::failureOf(validateCodexPng(badBytes)), "Missing Codex PNG end chunk.");
}

}  // namespace
}  // namespace diro::codex
