#include "browser_fixture.h"

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::browser::testing {
namespace {

class BrowserInputTest : public ::testing::Test, public BrowserFixture {
 protected:
  void SetUp() override {
    service.sessionExtras = Json{{"scroll", "surfer.scroll.anchor.v1"}};
    controller = makeController();
    openGeneral(*controller);
    show(1);
  }

  // Shows a 400 x 700 frame with `seq` and waits for it.
  void show(std::int64_t seq, const Json& extra = Json::object(), int width = 400, int height = 700) {
    Json overrides{{"seq", seq}, {"width", width}, {"height", height}};
    overrides.update(extra);
    const auto before = controller->shownIdentity();
    service.sendFrame(overrides, testPng(4, 4, static_cast<std::uint32_t>(seq)));
    ASSERT_TRUE(waitFor([&] { return controller->shownIdentity() != before; }));
  }

  // The control messages the service has seen so far, once `count` have arrived.
  std::vector<Json> sent(std::size_t count) {
    EXPECT_TRUE(waitFor([&] { return service.controls().size() >= count; }));
    settle();
    return service.controls();
  }

  OstrelBrowserController* controller = nullptr;
};

TEST_F(BrowserInputTest, ControlMessagesAreNumberedWithTheirKeysFirst) {
  controller->control("tap", Json{{"y", 20}, {"x", 10}});
  controller->control("key", Json{{"key", "Enter"}});
  const auto messages = sent(2);
  const std::string first = service.stream()->received().at(0).data;
  EXPECT_EQ(first, R"({"x":10,"y":20,"seq":1,"type":"tap"})");
  EXPECT_EQ(messages.at(1).at("seq"), 2);
  EXPECT_EQ(controller->lastControlSeq(), 2);
}

TEST_F(BrowserInputTest, ScrollsMergeWhileOneIsInFlight) {
  controller->control("scroll", Json{{"dx", 0}, {"dy", 10}});
  controller->control("scroll", Json{{"dx", 0}, {"dy", 100}});
  controller->control("scroll", Json{{"dx", 0}, {"dy", 200}});
  controller->control("scroll", Json{{"dx", 0}, {"dy", -50}});
  EXPECT_EQ(sent(1).size(), 1u);
  // Another status keeps the scroll in flight.
  service.stream()->sendText(FakeBrowserService::ack(1, "queued"));
  settle();
  EXPECT_EQ(service.controls().size(), 1u);
  service.stream()->sendText(FakeBrowserService::ack(1));
  auto messages = sent(2);
  EXPECT_EQ(messages.at(1), (Json{{"dx", 0}, {"dy", -50}, {"seq", 2}, {"type", "scroll"}}));

  controller->control("scroll", Json{{"dx", 1000}, {"dy", 0}});
  controller->control("scroll", Json{{"dx", 1000}, {"dy", 0}});
  service.stream()->sendText(FakeBrowserService::ack(2));
  messages = sent(3);
  EXPECT_EQ(messages.at(2), (Json{{"dx", 1600}, {"dy", 0}, {"seq", 3}, {"type", "scroll"}}));

  // An anchor that changes keeps only what came after it.
  controller->control("scroll", Json{{"dx", 0}, {"dy", 30}, {"x", 5}, {"y", 5}});
  controller->control("scroll", Json{{"dx", 0}, {"dy", 40}, {"x", 9}, {"y", 9}});
  service.stream()->sendText(FakeBrowserService::ack(3));
  messages = sent(4);
  EXPECT_EQ(messages.at(3), (Json{{"dx", 0}, {"dy", 40}, {"x", 9}, {"y", 9}, {"seq", 4}, {"type", "scroll"}}));
}

TEST_F(BrowserInputTest, AnotherPageDropsTheMergedScroll) {
  controller->control("scroll", Json{{"dx", 0}, {"dy", 10}});
  controller->control("scroll", Json{{"dx", 0}, {"dy", 100}});
  show(2, Json{{"url", "https://www.example.com/other"}});
  service.stream()->sendText(FakeBrowserService::ack(1));
  settle();
  EXPECT_EQ(service.controls().size(), 1u);
  // The same page keeps it.
  controller->control("scroll", Json{{"dx", 0}, {"dy", 10}});
  controller->control("scroll", Json{{"dx", 0}, {"dy", 100}});
  show(3, Json{{"url", "https://www.example.com/other"}});
  service.stream()->sendText(FakeBrowserService::ack(2));
  EXPECT_EQ(sent(3).at(2).at("dy"), 100);
}

TEST_F(BrowserInputTest, ValidationErrorsSendNothing) {
  struct Case {
    std::string kind;
    Json fields;
    std::string error;
  };
  const Case cases[] = {
      {"resize", {{"width", 239}, {"height", 700}}, "Invalid browser viewport"},
      {"resize", {{"width", 1281}, {"height", 700}}, "Invalid browser viewport"},
      {"resize", {{"width", 800}, {"height", 1601}}, "Invalid browser viewport"},
      {"navigate", {{"url", "http://www.example.com/"}}, "Public HTTPS address required."},
      {"text", {{"text", std::string(4097, 'a')}}, "Browser text too long"},
      {"key", {{"key", "PageDown"}}, "Unsupported key"},
      {"scroll", {{"dx", 1601}, {"dy", 0}}, "Invalid scroll"},
      {"scroll", {{"dx", 1.5}, {"dy", 0}}, "Invalid scroll"},
      {"scroll", {{"dx", 0}, {"dy", 5}, {"x", 400}, {"y", 0}}, "Invalid scroll target"},
      {"press_start", {{"x", -1}, {"y", 0}}, "Invalid hold coordinates"},
      {"hover", Json::object(), "Unsupported browser input"},
  };
  for (const Case& c : cases) {
    try {
      controller->control(c.kind, c.fields);
      ADD_FAILURE() << c.kind << " was accepted";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), c.error) << c.kind;
    }
  }
  // Within the limits, and what is dropped without a word.
  controller->control("text", Json{{"text", std::string(4096, 'a')}});
  controller->control("text", Json{{"text", ""}});
  controller->control("scroll", Json{{"dx", 0}, {"dy", 0}});
  controller->control("resize", Json{{"width", 400}, {"height", 700}});
  controller->control("press_end");
  const auto messages = sent(1);
  settle();
  ASSERT_EQ(service.controls().size(), 1u);
  EXPECT_EQ(messages.at(0).at("type"), "text");
}

TEST_F(BrowserInputTest, AResizeHoldsAimedInputUntilANewFrameOfItsSize) {
  int notified = 0;
  auto subscription = controller->listen([&] { ++notified; });
  controller->control("resize", Json{{"width", 800}, {"height", 900}});
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(controller->viewportChangePending());
  controller->control("tap", Json{{"x", 1}, {"y", 1}});    // dropped
  controller->control("text", Json{{"text", "hello"}});     // sent
  controller->control("resize", Json{{"width", 600}, {"height", 600}});  // dropped: one at a time
  auto messages = sent(2);
  settle();
  ASSERT_EQ(service.controls().size(), 2u);
  EXPECT_EQ(messages.at(0).at("type"), "resize");
  EXPECT_EQ(messages.at(1).at("type"), "text");
  // The acknowledgement alone does not complete it, nor a frame of the old size.
  service.stream()->sendText(FakeBrowserService::ack(1));
  show(2, Json{{"controlSeq", 2}});
  EXPECT_TRUE(controller->viewportChangePending());
  show(3, Json{{"controlSeq", 2}}, 800, 900);
  EXPECT_FALSE(controller->viewportChangePending());
  EXPECT_TRUE(controller->canInteractWithFrame(controller->shownIdentity()));
  controller->control("tap", Json{{"x", 1}, {"y", 1}});
  EXPECT_EQ(sent(3).at(2).at("type"), "tap");
}

TEST_F(BrowserInputTest, NavigationWaitsForAFrameThatReflectsIt) {
  for (int i = 0; i < 6; ++i) controller->control("key", Json{{"key", "Tab"}});
  controller->control("navigate", Json{{"url", "https://www.example.org:443/next"}});
  EXPECT_EQ(controller->lastControlSeq(), 7);
  EXPECT_TRUE(controller->loading());
  show(2, Json{{"controlSeq", 6}});
  EXPECT_FALSE(controller->navigationFrameReady());
  EXPECT_FALSE(controller->canInteractWithFrame(controller->shownIdentity()));
  controller->control("tap", Json{{"x", 1}, {"y", 1}});  // dropped
  show(3, Json{{"controlSeq", 7}});
  EXPECT_TRUE(controller->navigationFrameReady());
  EXPECT_TRUE(controller->canInteractWithFrame(controller->shownIdentity()));
  controller->control("tap", Json{{"x", 1}, {"y", 1}});
  const auto messages = sent(8);
  EXPECT_EQ(messages.size(), 8u);
  EXPECT_EQ(messages.back().at("type"), "tap");
  EXPECT_EQ(messages.back().at("seq"), 8);
}

TEST_F(BrowserInputTest, TheLongPressRunsUntilTheNextControl) {
  controller->startPress(10, 10);
  controller->startPress(11, 11);  // dropped: already pressing
  controller->endPress();
  controller->endPress();  // nothing: the press ended
  const auto messages = sent(2);
  settle();
  ASSERT_EQ(service.controls().size(), 2u);
  EXPECT_EQ(messages.at(0).at("type"), "press_start");
  EXPECT_EQ(messages.at(1).at("type"), "press_end");
}

TEST_F(BrowserInputTest, AFailedSendEndsTheSessionAsDisconnected) {
  service.stream()->drop();
  ASSERT_TRUE(waitFor([&] { return controller->failure().has_value(); }));
  EXPECT_EQ(controller->failure()->code(), "disconnected");
  EXPECT_THROW(controller->control("back"), OstrelBrowserFailure);
}

TEST(BrowserViewportTest, PointsMapIntoTheFittedPicture) {
  EXPECT_EQ(OstrelBrowserController::mapPoint(400, 700, 199, 10, 800, 700), std::nullopt);
  EXPECT_EQ(OstrelBrowserController::mapPoint(400, 700, 200, 10, 800, 700), std::make_pair(0, 10));
  EXPECT_EQ(OstrelBrowserController::mapPoint(400, 700, 599.9, 699.9, 800, 700), std::make_pair(399, 699));
  EXPECT_EQ(OstrelBrowserController::mapPoint(400, 700, 600, 10, 800, 700), std::nullopt);
  const auto transform = OstrelBrowserController::viewportTransform(400, 700, 800, 700);
  EXPECT_DOUBLE_EQ(transform.scale, 1.0);
  EXPECT_DOUBLE_EQ(transform.drawRect.left, 200);
  EXPECT_DOUBLE_EQ(transform.drawRect.right, 600);
  const auto half = OstrelBrowserController::viewportTransform(400, 700, 200, 700);
  EXPECT_DOUBLE_EQ(half.scale, 0.5);
  EXPECT_DOUBLE_EQ(half.drawRect.top, 175);
  const auto zero = OstrelBrowserController::viewportTransform(400, 700, 0, 700);
  EXPECT_EQ(zero.scale, 0);
  EXPECT_EQ(zero.mapPoint(0, 0), std::nullopt);
  EXPECT_EQ(OstrelBrowserController::mapPoint(400, 700, std::nan(""), 1, 800, 700), std::nullopt);
}

}  // namespace
}  // namespace diro::browser::testing
