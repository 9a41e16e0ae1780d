#include "browser_fixture.h"

#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::browser::testing {
namespace {

const std::string kUnknownSentence =
    "We could not verify the browser response. Close and open again; uncertain inputs are not "
    "replayed.";

class BrowserReceptionTest : public ::testing::Test, public BrowserFixture {
 protected:
  void SetUp() override {
    controller = makeController();
    openGeneral(*controller);
    subscription = controller->listen([this] { ++notifications; });
    frameSubscription = controller->frameNotifier().listen([this] { ++frameAnnouncements; });
  }

  OstrelBrowserController* controller = nullptr;
  platform::Subscription subscription;
  platform::Subscription frameSubscription;
  int notifications = 0;
  int frameAnnouncements = 0;
};

TEST_F(BrowserReceptionTest, AFrameShowsItsPictureAndPage) {
  const std::string picture = testPng(4, 7);
  service.sendFrame(Json{{"seq", 1}, {"title", "Example page"}, {"url", "https://www.example.com/a"}},
                    picture);
  ASSERT_TRUE(waitFor([&] { return controller->frame().has_value(); }));
  EXPECT_EQ(controller->frame()->size(), picture.size());
  EXPECT_EQ(controller->urlOrigin(), "https://www.example.com");
  EXPECT_EQ(controller->title(), "Example page");
  EXPECT_EQ(controller->url(), "https://www.example.com/a");
  EXPECT_EQ(frameAnnouncements, 1);
  EXPECT_GE(notifications, 1);
  EXPECT_TRUE(controller->canInteractWithFrame(controller->shownIdentity()));
}

TEST_F(BrowserReceptionTest, TheSecondOfTwoHeadersIsUsedAndAnEqualPictureKeepsItsObject) {
  service.stream()->sendText(FakeBrowserService::frameHeader({{"seq", 1}, {"width", 300}}).dump());
  service.sendFrame(Json{{"seq", 2}, {"width", 400}, {"title", "Second"}}, testPng(4, 7));
  ASSERT_TRUE(waitFor([&] { return controller->frame().has_value(); }));
  EXPECT_EQ(controller->viewportWidth(), 400);
  EXPECT_EQ(controller->title(), "Second");
  const auto first = controller->frame()->bytes().data();
  const auto firstIdentity = controller->shownIdentity();
  const int announced = frameAnnouncements;
  const int notified = notifications;

  // The same picture in a new message: the frame object stays, nothing is announced.
  service.sendFrame(Json{{"seq", 3}, {"width", 400}, {"title", "Second"}}, testPng(4, 7));
  ASSERT_TRUE(waitFor([&] { return controller->shownIdentity() != firstIdentity; }));
  EXPECT_EQ(controller->frame()->bytes().data(), first);
  EXPECT_EQ(frameAnnouncements, announced);
  EXPECT_EQ(notifications, notified);

  // A changed title still notifies the screen, with the picture kept.
  const auto secondIdentity = controller->shownIdentity();
  service.sendFrame(Json{{"seq", 4}, {"width", 400}, {"title", "Third"}}, testPng(4, 7));
  ASSERT_TRUE(waitFor([&] { return controller->shownIdentity() != secondIdentity; }));
  EXPECT_EQ(controller->frame()->bytes().data(), first);
  EXPECT_EQ(notifications, notified + 1);

  // Another picture is a new object.
  const auto thirdIdentity = controller->shownIdentity();
  service.sendFrame(Json{{"seq", 5}, {"width", 400}, {"title", "Third"}}, testPng(4, 7, 0xff0000ff));
  ASSERT_TRUE(waitFor([&] { return controller->shownIdentity() != thirdIdentity; }));
  EXPECT_NE(controller->frame()->bytes().data(), first);
  EXPECT_EQ(frameAnnouncements, announced + 1);
}

TEST_F(BrowserReceptionTest, ALoadingMessageNotifiesOnlyWhenLoadingStarts) {
  service.stream()->sendText(R"({"type":"loading"})");
  ASSERT_TRUE(waitFor([&] { return controller->loading(); }));
  const int notified = notifications;
  service.stream()->sendText(R"({"type":"loading"})");
  service.stream()->sendText(R"({"type":"whatever","x":1})");
  service.stream()->sendText(FakeBrowserService::ack(99));
  settle();
  EXPECT_EQ(notifications, notified);
  EXPECT_FALSE(controller->failure().has_value());
}

// Each broken rule ends the session with the sentence of "unknown".
struct Violation {
  std::string name;
  std::function<void(FakeBrowserService&)> send;
  bool merchant = false;
  bool downloads = false;
};

TEST(BrowserViolationTable, EveryBrokenRuleEndsTheSessionAsUnknown) {
  std::vector<Violation> cases = {
      {"width 2049",
       [&](FakeBrowserService& s) { s.sendFrame(Json{{"width", 2049}}, testPng(2, 2)); }},
      {"empty image", [&](FakeBrowserService& s) { s.sendFrame(Json::object(), ""); }},
      {"image of 524,289 bytes",
       [&](FakeBrowserService& s) { s.sendFrame(Json::object(), std::string(524289, 'x')); }},
      {"origin with :443",
       [&](FakeBrowserService& s) {
         s.sendFrame(Json{{"urlOrigin", "https://www.example.com:443"}}, testPng(2, 2));
       }},
      {"origin on a local name",
       [&](FakeBrowserService& s) {
         s.sendFrame(Json{{"urlOrigin", "https://printer.local"}}, testPng(2, 2));
       }},
      {"controlSeq past the last sent",
       [&](FakeBrowserService& s) { s.sendFrame(Json{{"controlSeq", 1}}, testPng(2, 2)); }},
      {"image without a header", [&](FakeBrowserService& s) { s.stream()->sendBinary(testPng(2, 2)); }},
      {"text of 8,193 characters",
       [&](FakeBrowserService& s) {
         Json padded{{"type", "ack"}, {"seq", 1}, {"status", "applied"}, {"pad", ""}};
         const std::size_t base = padded.dump().size();
         padded["pad"] = std::string(8193 - base, ' ');
         s.stream()->sendText(padded.dump());
       }},
      {"text that is not an object", [&](FakeBrowserService& s) { s.stream()->sendText("[1,2]"); }},
      {"human checkpoint other than captcha",
       [&](FakeBrowserService& s) { s.sendFrame(Json{{"humanCheckpoint", "puzzle"}}, testPng(2, 2)); }},
      {"server_download on a merchant session",
       [&](FakeBrowserService& s) {
         s.stream()->sendText(R"({"type":"server_download","status":"saved","name":"a","folder":"Server"})");
       },
       true},
      {"server_download outside Server",
       [&](FakeBrowserService& s) {
         s.stream()->sendText(R"({"type":"server_download","status":"saved","name":"a","folder":"Other"})");
       },
       false, true},
      {"server_download without downloads",
       [&](FakeBrowserService& s) {
         s.stream()->sendText(R"({"type":"server_download","status":"saved","name":"a","folder":"Server"})");
       }},
      {"oauth_callback without a hand-off",
       [&](FakeBrowserService& s) {
         s.stream()->sendText(Json{{"type", "oauth_callback"}, {"state", std::string(40, 'S')},
                                   {"code", "abc"}}.dump());
       }},
      {"merchant frame from another domain",
       [&](FakeBrowserService& s) {
         s.sendFrame(Json{{"urlOrigin", "https://www.example.com"}}, testPng(2, 2));
       },
       true},
  };
  // Hosts that only share a prefix or a suffix with the merchant's domain are other domains.
  for (const std::string& host : diro::testing::lookAlikeHosts(ostrelMerchantDomain())) {
    cases.push_back({"merchant frame from " + host,
                     [host](FakeBrowserService& s) { s.sendFrame(Json{{"urlOrigin", "https://" + host}}, testPng(2, 2)); },
                     true});
  }

  for (const Violation& c : cases) {
    BrowserFixture fixture;
    if (c.downloads) fixture.service.sessionExtras = Json{{"serverDownloads", true}};
    auto controller = fixture.makeController(!c.merchant);
    if (c.merchant) {
      platform::runUntilComplete(controller->open("account", false));
      ASSERT_TRUE(fixture.waitFor([&] { return fixture.service.stream() != nullptr; })) << c.name;
    } else {
      fixture.openGeneral(*controller);
    }
    c.send(fixture.service);
    ASSERT_TRUE(fixture.waitFor([&] { return controller->failure().has_value(); })) << c.name;
    EXPECT_EQ(controller->failure()->code(), "unknown") << c.name;
    EXPECT_EQ(controller->errorMessage(), kUnknownSentence) << c.name;
    EXPECT_FALSE(controller->frame().has_value()) << c.name;
    ASSERT_TRUE(fixture.waitFor([&] { return !fixture.service.requestsOf(FakeBrowserService::kDelete).empty(); }))
        << c.name;
  }
}

TEST(BrowserReceptionLimits, TheLargestAllowedMessagesAreShown) {
  BrowserFixture fixture;
  auto controller = fixture.makeController();
  fixture.openGeneral(*controller);
  Json padded{{"type", "ack"}, {"seq", 1}, {"status", "applied"}, {"pad", ""}};
  padded["pad"] = std::string(8192 - padded.dump().size(), ' ');
  fixture.service.stream()->sendText(padded.dump());
  std::string largest = testPng(2, 2);
  largest.resize(524288, '\0');
  fixture.service.sendFrame(Json{{"width", 2048}, {"height", 2048}, {"seq", 0}}, largest);
  ASSERT_TRUE(fixture.waitFor([&] { return controller->frame().has_value(); }));
  EXPECT_EQ(controller->frame()->size(), 524288u);
  EXPECT_EQ(controller->viewportWidth(), 2048);
  EXPECT_FALSE(controller->failure().has_value());
  // A merchant frame on a subdomain of the merchant's domain is fine.
  BrowserFixture shop;
  auto merchant = shop.makeController(false);
  platform::runUntilComplete(merchant->open("account", false));
  ASSERT_TRUE(shop.waitFor([&] { return shop.service.stream() != nullptr; }));
  shop.service.sendFrame(Json{{"urlOrigin", "https://www." + ostrelMerchantDomain()}}, testPng(4, 4));
  ASSERT_TRUE(shop.waitFor([&] { return merchant->frame().has_value(); }));
  EXPECT_FALSE(merchant->failure().has_value());
}

TEST_F(BrowserReceptionTest, ServerDownloadProgressLines) {
  // This fixture's session has no server downloads; a fresh one has.
  BrowserFixture fixture;
  fixture.service.sessionExtras = Json{{"serverDownloads", true}};
  auto downloads = fixture.makeController();
  fixture.openGeneral(*downloads);
  struct Case {
    std::string message;
    std::string notice;
  };
  const Case cases[] = {
      {R"({"type":"server_download","status":"receiving","name":"a.pdf","folder":"Server"})",
       "Server accepted a.pdf. Downloading…"},
      {R"({"type":"server_download","status":"saved","name":"a.pdf","folder":"Server","reason":null})",
       "Saved a.pdf to Cloud Dara / Server."},
      {R"({"type":"server_download","status":"failed","name":"a.pdf","folder":"Server","reason":"limit_or_account"})",
       "Server download stopped: file limit or account changed. Check Cloud Dara / Server."},
      {R"({"type":"server_download","status":"failed","name":"a.pdf","folder":"Server","reason":"upload_failed"})",
       "Server download failed for a.pdf. Check Cloud Dara / Server and retry."},
  };
  for (const Case& c : cases) {
    fixture.service.stream()->sendText(c.message);
    ASSERT_TRUE(fixture.waitFor([&] { return downloads->serverDownloadNotice() == c.notice; })) << c.notice;
  }
  fixture.signedIn = "uid-bob";
  EXPECT_EQ(downloads->serverDownloadNotice(), std::nullopt);
  fixture.service.stream()->sendText(FakeBrowserService::ack(1));
  ASSERT_TRUE(fixture.waitFor([&] { return downloads->failure().has_value(); }));
  EXPECT_EQ(downloads->failure()->code(), "identity_changed");
}

}  // namespace
}  // namespace diro::browser::testing
