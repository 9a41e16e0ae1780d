// The camera's stream cut into frames: chunk boundaries anywhere, garbage before a picture, a
// marker split over two chunks, and the bound on a picture that never ends.

#include <diro/devices/diro_jpeg_frame_decoder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::devices {
namespace {

// A small picture: start marker, `fill` bytes of body (never 0xFF), end marker.
std::string frame(char fill, std::size_t body = 6) { return "\xFF\xD8" + std::string(body, fill) + "\xFF\xD9"; }

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(DiroJpegFrameDecoderTest, ChunksAreCutIntoWholeFrames) {
  const std::string a = frame('a');
  const std::string b = frame('b');
  const std::string c = frame('c');
  // A case with no chunks stands for frames a and b fed byte by byte; `pending` is what the
  // decoder still holds after the last chunk.
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> frames;
    std::size_t pending;
  };
  // With a six-byte body a frame is ten bytes long, so c.substr(0, 4) is FF D8 and two body bytes,
  // hence the pending count of 4. The pieces are joined at run time because a letter such as 'a'
  // written right after \xD8 in one literal would be read as another hex digit.
  const std::vector<Case> cases = {
      {"half a frame, then its rest", {a.substr(0, 5), a.substr(5)}, {a}, 0},
      {"two and a half frames in one chunk", {a + b + c.substr(0, 4)}, {a, b}, 4},
      {"the half completed by the next chunk", {a + b + c.substr(0, 4), c.substr(4)}, {a, b, c}, 0},
      {"bytes before the first start marker", {std::string("noise\xD9", 6) + a}, {a}, 0},
      {"a lone trailing 0xFF kept for the next chunk", {std::string("xx\xFF", 3), std::string("\xD8", 1) + a.substr(2)}, {a}, 0},
      {"an end marker split over two chunks", {a.substr(0, a.size() - 1), a.substr(a.size() - 1)}, {a}, 0},
      {"FF D8 FF D9 alone", {std::string("\xFF\xD8\xFF\xD9", 4)}, {std::string("\xFF\xD8\xFF\xD9", 4)}, 0},
      {"an end marker before any start marker", {std::string("\xFF\xD9", 2) + b}, {b}, 0},
      {"a start marker split after a whole frame", {a + "\xFF", std::string("\xD8", 1) + b.substr(2)}, {a, b}, 0},
      {"FF D8, then FF D9 in the next chunk", {std::string("\xFF\xD8", 2), std::string("\xFF\xD9", 2)},
       {std::string("\xFF\xD8\xFF\xD9", 4)}, 0},
      {"the start marker's D8 is no end marker's half", {std::string("\xFF\xD8", 2), std::string("\xD9", 1) + "\xFF\xD9"},
       {std::string("\xFF\xD8\xD9\xFF\xD9", 5)}, 0},
      {"one byte at a time", {}, {a, b}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // A new decoder for each case keeps the four bytes left by the half-frame case out of the next
    // one.
    DiroJpegFrameDecoder decoder;
    std::vector<std::string> chunks = test.chunks;
    if (chunks.empty()) {
      for (char byte : a + b) chunks.emplace_back(1, byte);
    }
    std::vector<std::string> frames;
    for (const std::string& chunk : chunks) {
      for (const auto& found : decoder.add(chunk)) frames.push_back(text(found));
    }
    // The frames of all chunks are gathered first, so a case fixes their bytes and order but not
    // which chunk released them.
    EXPECT_EQ(frames, test.frames);
    EXPECT_EQ(decoder.pendingBytes(), test.pending);
  }
}

TEST(DiroJpegFrameDecoderTest, APictureWithoutEndPast2MiBIsDiscardedWhole) {
  const std::string start("\xFF\xD8", 2);
  const std::size_t bound = DiroJpegFrameDecoder::kMaxPendingBytes;
  // The bound reached in one chunk and reached by a later chunk: exactly the bound is kept,
  // one byte more discards it all.
  for (const std::size_t first : {bound, bound - 100}) {
    SCOPED_TRACE(first);
    DiroJpegFrameDecoder decoder;
    // Two marker bytes and first - 2 fillers make exactly `first` bytes. The filler holds no 0xFF,
    // so nothing in it can pass for half an end marker.
    EXPECT_TRUE(decoder.add(start + std::string(first - 2, 'x')).empty());
    if (first < bound) EXPECT_TRUE(decoder.add(std::string(bound - first, 'x')).empty());
    EXPECT_EQ(decoder.pendingBytes(), bound);
    // The byte that crosses the bound is dropped with the rest: pending falls to 0, not to 1.
    EXPECT_TRUE(decoder.add("x").empty());
    EXPECT_EQ(decoder.pendingBytes(), 0u);
    // The stream goes on with the next picture.
    const std::string next = frame('n');
    // With the old picture gone, the D9 is mere garbage ahead of the next FF D8, so the one frame
    // found has to equal `next` without it.
    const auto frames = decoder.add(std::string("\xD9", 1) + next);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(text(frames[0]), next);
  }
  DiroJpegFrameDecoder oneChunk;
  // The two marker bytes and bound - 1 fillers come to bound + 1.
  EXPECT_TRUE(oneChunk.add(start + std::string(bound - 1, 'x')).empty());
  EXPECT_EQ(oneChunk.pendingBytes(), 0u) << "past the bound in the chunk that brought it";
}

TEST(DiroJpegFrameDecoderTest, ClearForgetsAPendingPicture) {
  DiroJpegFrameDecoder decoder;
  // Leaves FF D8 and three body bytes pending. Had clear() kept them, the FF D9 sent below would
  // complete a nine-byte picture.
  decoder.add(frame('a').substr(0, 5));
  decoder.clear();
  EXPECT_EQ(decoder.pendingBytes(), 0u);
  EXPECT_TRUE(decoder.add(std::string("zz\xFF\xD9", 4)).empty()) << "the old picture's end makes no frame";
}

}  // namespace
}  // namespace diro::devices
