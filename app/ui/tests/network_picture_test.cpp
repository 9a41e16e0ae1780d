// Pictures of list rows fetched once per address and shown cropped to their box, with an icon
// wherever there is no picture to show.

#include <diro/platform/http.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/screen.h>
#include <diro/testing/test_png.h>
#include <diro/ui/network_picture.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <memory>

namespace diro::ui {
namespace {

using diro::testing::ScriptedResponse;

// Shared by the server's host list and the addresses, which must agree. Names ending in .test are
// reserved and belong to no public site.
constexpr const char* kHost = "images.example.test";

class NetworkPictureTest : public ::testing::Test {
 protected:
  NetworkPictureTest() {
    server.configure(http);
    window.show(column);
  }
  std::string url(const char* path) const { return server.url(kHost, path); }
  // The column owns the managed picture, so the reference is good while the picture stays in it.
  NetworkPicture& add(NetworkPictureCache& cache, const std::string& address) {
    auto* picture = Gtk::make_managed<NetworkPicture>(
        cache, address,
        NetworkPicture::Options{.width = 76, .height = 40, .emptyIcon = "package-x-generic-symbolic",
                                .failedIcon = "image-missing-symbolic"});
    column.pack_start(*picture, Gtk::PACK_SHRINK);
    // The window was shown before this child existed, so the child has to be shown itself.
    picture->show();
    return *picture;
  }
  std::size_t requestsFor(const char* path) const {
    std::size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const diro::testing::RecordedRequest& r : server.requests()) count += r.path == path;
    return count;
  }

  diro::testing::LoopbackHttpsServer server{{kHost}};
  platform::HttpClient http;
  diro::testing::TestWindow window;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
};

TEST_F(NetworkPictureTest, AnAddressIsFetchedOnceAndCroppedToEveryBox) {
  // To fill 76 by 40, the 120 by 30 picture grows by 40/30 to 160 by 40, and its width is then cut
  // to 76.
  server.route("/wide.png", ScriptedResponse{.body = diro::testing::testPng(120, 30)});
  NetworkPictureCache cache(http);
  NetworkPicture& first = add(cache, url("/wide.png"));
  EXPECT_FALSE(first.showsPicture());
  EXPECT_EQ(first.get_icon_name(), "image-missing-symbolic") << "an icon stands in while it loads";
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return first.showsPicture(); }, "the picture"));
  EXPECT_EQ(first.get_pixbuf()->get_width(), 76);
  EXPECT_EQ(first.get_pixbuf()->get_height(), 40);

  // A row built again (scrolled back into view) shows it at once without asking again.
  NetworkPicture& again = add(cache, url("/wide.png"));
  // Checked before the loop turns, so the picture can only come from the cache.
  EXPECT_TRUE(again.showsPicture());
  // Gives a mistaken second request time to reach the server before the count.
  diro::testing::pump();
  EXPECT_EQ(requestsFor("/wide.png"), 1u);
}

TEST_F(NetworkPictureTest, WhatIsNoPictureShowsAnIcon) {
  server.route("/missing.png", ScriptedResponse{.status = 404, .body = "gone"});
  server.route("/text.png", ScriptedResponse::text("not a picture"));
  server.route("/broken.png", ScriptedResponse{.dropConnection = true});
  NetworkPictureCache cache(http);
  struct Case {
    std::string address;
    std::string icon;
  };
  // Only the empty address gets the empty icon. An address that cannot be shown gets the failed
  // one, whatever the cause.
  const std::vector<Case> cases = {{url("/missing.png"), "image-missing-symbolic"},
                                   {url("/text.png"), "image-missing-symbolic"},
                                   {url("/broken.png"), "image-missing-symbolic"},
                                   {"http://images.example.test/plain.png", "image-missing-symbolic"},
                                   {"", "package-x-generic-symbolic"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    NetworkPicture& picture = add(cache, c.address);
    if (!c.address.empty()) {
      // Asks for the same address at every turn. The count of 2 at the end, one each for the
      // missing and the text file, shows that asking again does not fetch again.
      ASSERT_TRUE(diro::testing::pumpUntil(
          [&] { return cache.request(c.address) == NetworkPictureCache::State::failed; }, "the failure"));
    }
    EXPECT_FALSE(picture.showsPicture());
    EXPECT_EQ(picture.get_icon_name(), c.icon);
  }
  EXPECT_EQ(requestsFor("/plain.png"), 0u) << "no request leaves for an address that is not https";
  EXPECT_EQ(requestsFor("/missing.png") + requestsFor("/text.png"), 2u);
}

TEST_F(NetworkPictureTest, ACacheGoneWhileItsFetchWaitsChangesNothing) {
  ScriptedResponse slow{.body = diro::testing::testPng(10, 10)};
  // The server keeps the answer back until the test releases this name.
  slow.holdUntil = "picture";
  server.route("/slow.png", slow);
  {
    auto cache = std::make_unique<NetworkPictureCache>(http);
    cache->request(url("/slow.png"));
    // Waits until the request has reached the server, so the cache goes in the middle of a fetch.
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return server.heldCount("picture") == 1; }, "the request"));
  }
  // The answer now comes for a cache that no longer exists. The test passes by running through to
  // its end.
  server.release("picture");
  diro::testing::pump();
}

}  // namespace
}  // namespace diro::ui
