#include "news_fixture.h"

#include <diro/maps/pages/news_page.h>

#include <diro/dashboard/dash_presentation.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>
#include <diro/university/pages/zuvo_book_reader.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <cstdlib>
#include <filesystem>

namespace diro::maps {
namespace {

using namespace std::chrono;
using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using platform::Json;

constexpr const char* kHost = test::kNewsHost;

class NewsPageTest : public ::testing::Test {
 protected:
  NewsPageTest() {
    host_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
    themeScope_.emplace(host_.attachTo(root_));
    root_.pack_start(navigator_);
    window_.show(root_);
  }

  platform::UtcTime now() const { return time_point_cast<microseconds>(clock_.now()); }

  Json story(const std::string& id, platform::UtcTime published, std::optional<std::string> author = {}) const {
    return test::newsStory(id, published, std::move(author));
  }
  std::string edition(const std::string& id, platform::UtcTime generated, Json stories) const {
    return test::newsEdition(id, generated, std::move(stories));
  }

  DiroNewsPage& open() {
    auto page = std::make_unique<DiroNewsPage>([this](const std::string& link) { opened_.push_back(link); },
                                               test::loopbackNewsDependencies(server_, preferences_, clock_));
    DiroNewsPage& shown = *page;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"news"}));
    testing::pumpFrame(navigator_);
    return shown;
  }

  std::string freshness() {
    return testing::find<Gtk::Label>(window_, "news-freshness").get_text();
  }
  std::vector<std::string> shownIds(const DiroNewsPage& page) const {
    std::vector<std::string> ids;
    for (const DiroNewsArticle& article : page.shownStories()) ids.push_back(article.id);
    return ids;
  }

  platform::ManualClock clock_;
  LoopbackHttpsServer server_{{kHost}};
  testing::TemporaryDirectory directory_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json"};
  std::vector<std::string> opened_;
  testing::TestWindow window_;
  ui::ThemeHost host_;
  Gtk::Box root_;
  std::optional<ui::ScopeAttachment> themeScope_;
  ui::Navigator navigator_;
};

TEST_F(NewsPageTest, WithNothingToShowThePageOffersTryAgainUnderItsStatus) {
  ScriptedResponse held = ScriptedResponse::text("down", 503);
  held.holdUntil = "edition";
  server_.route("/news/edition", held);
  DiroNewsPage& page = open();
  ASSERT_TRUE(testing::pumpUntil([&] { return server_.heldCount("edition") == 1; }, "the fetch"));
  EXPECT_EQ(freshness(), "Loading the latest edition\u2026");
  EXPECT_TRUE(testing::maybeFind(window_, "news-refreshing"));
  EXPECT_FALSE(testing::find<Gtk::Button>(window_, "news-refresh").get_sensitive());
  EXPECT_FALSE(testing::maybeFind(window_, "news-empty"));
  server_.release("edition");
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.store().refreshing(); }, "the refresh to fail"));
  EXPECT_EQ(freshness(), "News is unavailable. Try again when connected.");
  EXPECT_TRUE(testing::maybeFind(window_, "news-empty"));
  EXPECT_FALSE(testing::maybeFind(window_, "news-refreshing"));

  // Pulling the list down past its top refreshes, with the pull indicator until it is done.
  held.holdUntil = "pulled";
  server_.route("/news/edition", held);
  g_signal_emit_by_name(testing::find<Gtk::ScrolledWindow>(window_, "news-list").gobj(), "edge-overshot",
                        GTK_POS_TOP);
  ASSERT_TRUE(testing::pumpUntil([&] { return server_.heldCount("pulled") == 1; }, "the pulled refresh"));
  EXPECT_TRUE(testing::maybeFind(window_, "news-pull-indicator"));
  server_.release("pulled");
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window_, "news-pull-indicator"); },
                                 "the pull indicator to go"));
  EXPECT_EQ(server_.requests().size(), 2u);

  server_.route("/news/edition", ScriptedResponse::text(
                                     edition("e1", now(), Json::array({story("a", now() - hours(1))}))));
  testing::press(window_, "news-try-again");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.shownStories().size() == 1; }, "the story"));
  EXPECT_EQ(freshness(), "Edition \u2022 2025-12-31");
  testing::pumpFrame(page);
  EXPECT_FALSE(testing::maybeFind(window_, "news-empty"));
  EXPECT_TRUE(testing::maybeFind(window_, "news-story-a"));
}

TEST_F(NewsPageTest, TheOrderSurvivesRefreshesAndAnExpiredStoryLeavesWithoutReshuffling) {
  Json stories = Json::array();
  for (int i = 0; i < 8; ++i) stories.push_back(story("s" + std::to_string(i), now() - hours(60 + i)));
  preferences_.setString("orvonix_times_edition_v1", edition("e1", now() - hours(1), stories));
  server_.route("/news/edition", ScriptedResponse::text(edition("e1", now() - hours(1), stories)));
  DiroNewsPage& page = open();
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.store().refreshing() && page.store().status(); },
                                 "the load"));
  EXPECT_EQ(freshness(), "Edition \u2022 2025-12-31 \u2022 No newer edition");
  std::vector<std::string> order = shownIds(page);
  ASSERT_EQ(order.size(), 8u);

  testing::press(window_, "news-refresh");
  ASSERT_TRUE(testing::pumpUntil([&] { return server_.requests().size() == 2 && !page.store().refreshing(); },
                                 "the second refresh"));
  EXPECT_EQ(shownIds(page), order);

  // s7 is the oldest (67 h): it leaves after 5 more hours, and only it.
  clock_.advance(hours(5) + milliseconds(1));
  testing::pump();
  std::erase(order, "s7");
  EXPECT_EQ(shownIds(page), order);
  EXPECT_FALSE(testing::maybeFind(window_, "news-story-s7", ui::Reach::all));
}

TEST_F(NewsPageTest, AStoryOpensInTheReaderWithItsCreditAndLinks) {
  Json stories = Json::array({story("a", now() - hours(2)), story("b", now() - hours(3), std::string("Ana Ruiz"))});
  server_.route("/news/edition", ScriptedResponse::text(edition("e1", now() - hours(1), stories)));
  DiroNewsPage& page = open();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.shownStories().size() == 2; }, "the stories"));
  testing::pumpFrame(page);

  testing::press(window_, "news-original-b");
  EXPECT_EQ(opened_, std::vector<std::string>{"https://daily.example/b"});

  testing::press(window_, "news-open-b");
  testing::pumpFrame(navigator_);
  ASSERT_EQ(navigator_.history().size(), 2u);
  auto& reader = testing::find<university::ZuvoBookReader>(window_, "summary");
  EXPECT_EQ(reader.book().readingId, "news_b");
  EXPECT_EQ(reader.book().blocks.at(1).text, "Original reporting by Ana Ruiz \u2022 Daily Light");
  testing::press(window_, "news-read-original");
  EXPECT_EQ(opened_.back(), "https://daily.example/b");

  Gtk::Widget& finishRow =
      testing::findRow(reader, "zuvo-block-" + std::to_string(reader.book().blocks.size()));
  testing::press(finishRow, "zuvo-finish");
  testing::pumpFrame(navigator_);
  EXPECT_EQ(navigator_.history().size(), 1u);
}

}  // namespace
}  // namespace diro::maps

#include <diro/dashboard/dash_module_frame.h>

namespace diro::maps {
namespace {

// docs/news-360x720.png is the first of these screenshots.
TEST(NewsPageLooks, TwoStoriesInEachPresentation) {
  platform::ManualClock clock;
  LoopbackHttpsServer server{{test::kNewsHost}};
  testing::TemporaryDirectory directory;
  platform::PreferenceStore preferences{directory / "preferences.json"};
  const platform::UtcTime now = time_point_cast<microseconds>(clock.now());
  server.route("/news/edition",
               ScriptedResponse::text(test::newsEdition(
                   "e1", now - hours(1),
                   Json::array({test::newsStory("a", now - hours(2)),
                                test::newsStory("b", now - hours(3), std::string("Ana Ruiz"))}))));
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window;
    Gtk::Box root;
    testing::Presented presented(root, look);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    auto made = std::make_unique<DiroNewsPage>([](const std::string&) {}, test::loopbackNewsDependencies(server, preferences, clock));
    DiroNewsPage& page = *made;
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"news"}));
    // The edition kept from the run before shows at once; the refresh is let finish (a
    // connection dropped in its handshake would hold the server's shutdown).
    ASSERT_TRUE(testing::pumpUntil([&] { return page.shownStories().size() == 2 && !page.store().refreshing(); },
                                   "the stories"));
    testing::pumpFrame(page);
    testing::saveScreenshot(window.window(), look.screenshotName("news-360x720"));
  }
}

// The page's list sits in the body that the module frame keeps for its phone and tablet
// forms; closing the page takes it away with no GTK critical (which fails a screen test).
TEST(NewsPageTablet, ClosedInEitherFormItsListGoesWithoutACritical) {
  platform::ManualClock clock;
  LoopbackHttpsServer server{{test::kNewsHost}};
  server.route("/news/edition", ScriptedResponse::text("down", 503));
  testing::TemporaryDirectory directory;
  platform::PreferenceStore preferences{directory / "preferences.json"};
  for (const int width : {1024, 360}) {
    SCOPED_TRACE(width);
    testing::TestWindow window(width, 720);
    Gtk::Box root;
    testing::Presented presented(root, testing::allPresentations().front());
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("home")));
    auto page = std::make_unique<DiroNewsPage>([](const std::string&) {}, test::loopbackNewsDependencies(server, preferences, clock));
    DiroNewsPage& shown = *page;
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"news"}));
    ASSERT_TRUE(testing::pumpUntil([&] { return !shown.store().refreshing() && shown.store().status(); },
                                   "the failed refresh"));
    testing::pumpFrame(navigator);
    EXPECT_TRUE(testing::maybeFind(window, width >= 760 ? "dash-module-card" : "news-list"));
    navigator.pop();
    testing::pump();
    testing::pumpFrame(navigator);
    EXPECT_FALSE(testing::maybeFind(window, "news-list", ui::Reach::all)) << "the page and its list are gone";
  }
}

TEST(NewsPageTablet, UnderAPresentationAWideScreenShowsTheBodyAsACard) {
  platform::ManualClock clock;
  LoopbackHttpsServer server{{test::kNewsHost}};
  server.route("/news/edition", ScriptedResponse::text("down", 503));
  testing::TemporaryDirectory directory;
  platform::PreferenceStore preferences{directory / "preferences.json"};
  for (const int width : {360, 1024}) {
    SCOPED_TRACE(width);
    testing::TestWindow window(width, 720);
    ui::ThemeHost host;
    host.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
    dashboard::DiroDashPresentation presentation;
    Gtk::Box root;
    ui::ScopeAttachment themeScope = host.attachTo(root);
    ui::ScopeAttachment presentationScope = presentation.attachTo(root);
    DiroNewsPage page([](const std::string&) {}, test::loopbackNewsDependencies(server, preferences, clock));
    root.pack_start(page);
    window.show(root);
    ASSERT_TRUE(testing::pumpUntil([&] { return !page.store().refreshing() && page.store().status(); },
                                   "the failed refresh"));
    testing::pumpFrame(page);
    std::vector<dashboard::DiroDashModuleFrame*> frames;
    for (Gtk::Widget* child : page.get_children()) {
      if (auto* frame = dynamic_cast<dashboard::DiroDashModuleFrame*>(child)) frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->tabletForm(), width >= 760);
    EXPECT_TRUE(testing::maybeFind(window, "news-try-again"));
  }
}

}  // namespace
}  // namespace diro::maps
