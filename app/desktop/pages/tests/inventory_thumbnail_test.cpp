/*
 * Checks which thumbnail addresses lead to a fetch and which to a picture in the item's sheet. The
 * page gets an HTTP client that is rerouted to a loopback HTTPS server, and lists one record for
 * each case. The sheets are opened in turn, and the server's request count tells whether each
 * address was asked for.
 */
#include "inventory_fixture.h"

#include <diro/platform/http.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/test_png.h>

namespace diro::desktop::testing {
namespace {

constexpr const char* kHost = "images.example.test";

TEST_F(InventoryScreen, OnlyAnHttpsThumbnailThatLoadsIsShown) {
  LoopbackHttpsServer server({kHost});
  server.route("/candle.png", ScriptedResponse{.body = testPng(12, 24)});
  platform::HttpClient images;
  // The server's certificate comes from its own authority, so the client has to be given that
  // authority or the TLS handshake fails.
  images.setTlsDatabase(server.authority().database());
  images.rerouteHost(kHost, 443, "127.0.0.1", server.port());
  images.setRefuseUnroutedHosts(true);

  struct Case {
    std::string url;
    bool shown;
    // A running total over the cases: the loaded picture makes it 1, the missing one 2, and the
    // plain http and empty addresses leave it at 2.
    std::size_t requestsAfter;
  };
  const std::vector<Case> cases = {{server.url(kHost, "/candle.png"), true, 1},
                                   {server.url(kHost, "/missing.png"), false, 2},
                                   {"http://" + std::string(kHost) + "/candle.png", false, 2},
                                   {"", false, 2}};
  std::vector<DiroInventoryRecord> items;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    DiroInventoryRecord record = candle();
    record.id = "p" + std::to_string(i);
    record.thumbnailUrl = cases[i].url;
    items.push_back(record);
  }
  store_.items = items;
  open({.images = &images});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].url);
    press(navigator_, "inventory-info-p" + std::to_string(i));
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == cases[i].requestsAfter; }, "the fetch"));
    if (cases[i].shown) {
      ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_.window(), "inventory-sheet-thumbnail") != nullptr; },
                            "the thumbnail"));
    }
    settle();
    const bool shown = maybeFind(window_.window(), "inventory-sheet-thumbnail") != nullptr;
    EXPECT_EQ(shown, cases[i].shown);
    if (shown) {
      auto& image = find<Gtk::Image>(window_.window(), "inventory-sheet-thumbnail");
      // The served picture measures 12 by 24, so a height of 180 shows that it was scaled up.
      EXPECT_EQ(image.get_pixbuf()->get_height(), 180);
    }
    // Closes the sheet, so the next case cannot find this one's thumbnail.
    navigator_.pop();
    settle();
  }
}

}  // namespace
}  // namespace diro::desktop::testing
