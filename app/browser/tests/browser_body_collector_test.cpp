/*
 * Checks the 64 KiB bound of the body collector, which refuses a chunk by the total it would reach
 * and keeps what it already holds, and checks that copied frame payloads share one buffer.
 */
#include <diro/browser/browser_frame_payload.h>
#include <diro/browser/browser_json_body_collector.h>
#include <diro/browser/ostrel_browser_failure.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::browser {
namespace {

TEST(BrowserBodyCollectorTest, GathersChunksUpToSixtyFourKibibytes) {
  DiroBrowserJsonBodyCollector collector;
  collector.addOwned(std::string(65535, 'a'));
  collector.addOwned("b");
  EXPECT_EQ(collector.length(), 65536u);
  try {
    // 65535 + 1 bytes fill the limit exactly, so this single byte would make 65537.
    collector.addOwned("c");
    FAIL() << "the byte past the limit was kept";
  } catch (const OstrelBrowserFailure& failure) {
    EXPECT_EQ(failure.code(), "unknown");
  }
  // The refused chunk is not part of the body.
  EXPECT_EQ(collector.length(), 65536u);
  std::string body = collector.takeBytes();
  EXPECT_EQ(body.size(), 65536u);
  EXPECT_EQ(body.back(), 'b');
  // Taking the bytes empties the collector, so a second take gives an empty string.
  EXPECT_EQ(collector.length(), 0u);
  EXPECT_EQ(collector.takeBytes(), "");
}

TEST(BrowserBodyCollectorTest, OneOversizedChunkIsRefusedAtOnce) {
  DiroBrowserJsonBodyCollector collector;
  collector.addOwned("{}");
  // The chunk alone would fit; with the 2 bytes held it comes to 65537.
  EXPECT_THROW(collector.addOwned(std::string(65535, 'x')), OstrelBrowserFailure);
  EXPECT_EQ(collector.takeBytes(), "{}");
}

TEST(BrowserFramePayloadTest, CopiesShareTheBytes) {
  // The length is given because the bytes contain a zero, at which a plain C string would end.
  DiroBrowserFramePayload payload(std::string("\x89PNG\0\x01", 6));
  DiroBrowserFramePayload copy = payload;
  EXPECT_EQ(copy.size(), 6u);
  EXPECT_EQ(copy.bytes().data(), payload.bytes().data());
  EXPECT_EQ(copy.bytes()[4], 0u);
  EXPECT_EQ(copy, DiroBrowserFramePayload(std::string("\x89PNG\0\x01", 6)));
}

}  // namespace
}  // namespace diro::browser
