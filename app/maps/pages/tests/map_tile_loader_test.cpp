/*
 * Tests the tile loader against a loopback HTTPS server and a temporary cache directory. Colour
 * tells where a tile came from: red tiles are planted in the cache by the test, blue ones are
 * served. The server answers with whatever served_ holds when a request arrives, so a test changes
 * the reply by assigning to it. The number of recorded requests then shows whether the loader went
 * to the network or to its cache.
 */
#include "map_tiles_fixture.h"

#include <diro/platform/task.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/read_file.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::maps {
namespace {

using diro::testing::readFile;
namespace fs = std::filesystem;
using namespace std::chrono;
using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using platform::runUntilComplete;

// The colour of the tile's middle, as 0xRRGGBB.
std::uint32_t middleOf(const Glib::RefPtr<Gdk::Pixbuf>& image) {
  // Steps 128 rows down and 128 pixels along in a 256 x 256 tile. Rows are stepped by rowstride
  // because it may include padding beyond the pixels; an alpha channel, if there is one, is
  // ignored.
  const guint8* pixel = image->get_pixels() + 128 * image->get_rowstride() + 128 * image->get_n_channels();
  return (pixel[0] << 16) | (pixel[1] << 8) | pixel[2];
}

// The members are declared in the order they depend on one another: the tile bytes before the
// reply made from them, the server before its client, and the client and cache before the loader.
// They are destroyed in reverse, so the loader goes before what it uses.
class MapTileLoaderTest : public ::testing::Test {
 protected:
  MapTileLoaderTest() {
    server_.route("/*", [this](const testing::RecordedRequest&) { return served_; });
  }
  fs::path cached(const std::string& path) const { return cache_ / path; }
  // The age is set after writing, since writing the file would move its time back to now.
  void writeCached(const std::string& path, const std::string& bytes, fs::file_time_type::duration age) {
    testing::FixtureTree(cache_.path()).writeFile(path, bytes);
    fs::last_write_time(cached(path), fs::file_time_type::clock::now() - age);
  }
  Glib::RefPtr<Gdk::Pixbuf> load(int z, int x, int y) { return runUntilComplete(loader_.load(z, x, y)); }
  // Returns the error's message, or "loaded" when no error came, so an unexpected success shows up
  // as a readable mismatch.
  std::string failure(int z, int x, int y) {
    try {
      load(z, x, y);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "loaded";
  }

  const std::string red_ = test::tilePng(1, 0, 0);
  const std::string blue_ = test::tilePng(0, 0, 1);
  ScriptedResponse served_ = ScriptedResponse::text(blue_, 200, "image/png");
  LoopbackHttpsServer server_{{test::kTileHost}};
  std::shared_ptr<platform::HttpClient> http_ = server_.httpClientFactory()();
  testing::TemporaryDirectory cache_;
  DiroMapTileLoader loader_{{test::testTileSettings(), cache_.path(), http_}};
};

TEST_F(MapTileLoaderTest, FetchesWithItsUserAgentAndKeepsTheTileAsServed) {
  EXPECT_EQ(middleOf(load(15, 3, 7)), 0x0000FFu);
  ASSERT_EQ(server_.requests().size(), 1u);
  const testing::RecordedRequest& request = server_.requests()[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/15/3/7.png");
  EXPECT_EQ(request.headers.get("User-Agent"), "DIRO-Divizivir/1.0 (+https://maker.example.test/contact)");
  EXPECT_EQ(readFile(cached("15/3/7.png")), blue_);
  EXPECT_FALSE(fs::exists(cached("15/3/7.png.pending")));

  // The second load of the same tile leaves the request count at 1, which shows that it came from
  // the file just checked.
  EXPECT_EQ(middleOf(load(15, 3, 7)), 0x0000FFu);
  EXPECT_EQ(server_.requests().size(), 1u);
}

// Pins the age limit from both sides: 167 hours is still served from the cache, 168 is fetched
// again. The damaged files are brand new, so their content alone must cause the fetch. In the last
// case just the final byte is missing, after the pixel data, and the tile must still count as
// broken.
TEST_F(MapTileLoaderTest, ACachedTileServesForSevenDaysAndOnlyWhenWhole) {
  struct Case {
    const char* name;
    std::string cachedBytes;
    fs::file_time_type::duration age;
    bool fetched;
  };
  const Case cases[] = {
      {"6 days 23 hours old", red_, hours(6 * 24 + 23), false},
      {"just written", red_, seconds(0), false},
      {"7 days old", red_, hours(7 * 24), true},
      {"truncated by a crash", red_.substr(0, red_.size() / 2), seconds(0), true},
      {"not an image", "<html>", seconds(0), true},
      {"cut inside its end chunk", red_.substr(0, red_.size() - 1), seconds(0), true},
  };
  int z = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh zoom level for each case, 11 to 16, keeps one case's cached tile from answering the
    // next.
    const std::string path = std::to_string(++z) + "/1/2.png";
    writeCached(path, c.cachedBytes, c.age);
    const std::size_t before = server_.requests().size();
    const auto image = load(z, 1, 2);
    EXPECT_EQ(server_.requests().size() - before, c.fetched ? 1u : 0u);
    EXPECT_EQ(middleOf(image), c.fetched ? 0x0000FFu : 0xFF0000u);
    // A fetch replaces the stale or damaged file, while a cache hit leaves its bytes as they were.
    EXPECT_EQ(readFile(cached(path)), c.fetched ? blue_ : c.cachedBytes);
  }
}

TEST_F(MapTileLoaderTest, WhatCannotBeFetchedOrStoredIsUnavailable) {
  // Exactly 1 MiB, 1048576 bytes, is still accepted; the first case below is one byte more and is
  // refused.
  served_ = ScriptedResponse::text(test::paddedPng(blue_, 1048576), 200, "image/png");
  EXPECT_EQ(middleOf(load(3, 1, 1)), 0x0000FFu);
  EXPECT_EQ(fs::file_size(cached("3/1/1.png")), 1048576u);

  struct Case {
    const char* name;
    ScriptedResponse reply;
  };
  const Case cases[] = {
      {"one byte over 1 MiB", ScriptedResponse::text(test::paddedPng(blue_, 1048577), 200, "image/png")},
      {"status 404", ScriptedResponse::text(blue_, 404, "image/png")},
      {"status 204", ScriptedResponse::text("", 204)},
      {"a body that is no image", ScriptedResponse::text("<html>", 200, "text/html")},
      {"a dropped connection", ScriptedResponse{.dropConnection = true}},
  };
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    served_ = c.reply;
    EXPECT_EQ(failure(4, ++x, 1), "Map unavailable");
    EXPECT_FALSE(fs::exists(cached("4/" + std::to_string(x) + "/1.png")));
  }

  // An expired tile is not shown when the download fails.
  writeCached("5/1/1.png", red_, hours(8 * 24));
  served_ = ScriptedResponse::text("", 500);
  EXPECT_EQ(failure(5, 1, 1), "Map unavailable");

  // A cache that cannot be written fails the tile.
  testing::FixtureTree(cache_.path()).writeFile("6", "a file where a directory should be");
  // The reply is good again, so the failure can come just from the file named 6, which stands
  // where the tile's directory would have to be made.
  served_ = ScriptedResponse::text(blue_, 200, "image/png");
  EXPECT_EQ(failure(6, 1, 1), "Map unavailable");
}

TEST_F(MapTileLoaderTest, LoadsOfOneTileShareOneRequest) {
  served_ = ScriptedResponse::text(blue_, 200, "image/png");
  served_.holdUntil = "tile";
  auto first = testing::startTask(loader_.load(7, 1, 1));
  auto second = testing::startTask(loader_.load(7, 1, 1));
  auto other = testing::startTask(loader_.load(7, 2, 1));
  // Three loads, but two held requests: the two for 7/1/1 have been joined and 7/2/1 has its own.
  // Waiting for both before the release makes sure that the loads really overlap.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server_.heldCount("tile") == 2; }, seconds(5)));
  EXPECT_EQ(loader_.loadsInFlight(), 2u);
  server_.release("tile");
  for (const auto* load : {&first, &second, &other}) {
    ASSERT_TRUE(load->finish());
    ASSERT_TRUE(load->state->value);
    EXPECT_EQ(middleOf(*load->state->value), 0x0000FFu);
  }
  EXPECT_EQ(server_.requestsTo("/7/1/1.png").size(), 1u);
  EXPECT_EQ(loader_.loadsInFlight(), 0u);
}

// A loader that goes while its tiles are on their way: the loads end when the replies come,
// and touch nothing of it.
TEST_F(MapTileLoaderTest, ALoaderDestroyedWhileItLoadsIsNotTouchedWhenTheTilesCome) {
  served_ = ScriptedResponse::text(blue_, 200, "image/png");
  served_.holdUntil = "tile";
  auto loader = std::make_unique<DiroMapTileLoader>(DiroMapTileLoader::Dependencies{test::testTileSettings(), cache_.path(), http_});
  auto first = testing::startTask(loader->load(8, 1, 1));
  auto second = testing::startTask(loader->load(8, 1, 1));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server_.heldCount("tile") == 1; }, seconds(5)));
  // The loader goes while the one shared request is still held, so the reply arrives after its
  // destruction. Both waiting loads must then end with an error, not hang.
  loader.reset();
  server_.release("tile");
  for (const auto* load : {&first, &second}) {
    ASSERT_TRUE(load->finish());
    EXPECT_NE(load->failure(), "");
  }
}

}  // namespace
}  // namespace diro::maps
