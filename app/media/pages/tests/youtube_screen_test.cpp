// The video search page as a user meets it, searching through the loopback backend as the
// signed-in account ("searchDiroYoutube"), and opening a video on the embedded player.

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/media/pages/youtube_player_screen.h>
#include <diro/media/pages/youtube_screen.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace diro::media {
namespace {

namespace screen = diro::testing;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using platform::Json;

Json video(const std::string& id, const std::string& title, const std::string& channel = "Choir") {
  return {{"id", id}, {"title", title}, {"channel", channel}};
}

// Pads with "_" to the 11 characters of a video id: 8 gives "hymn8" and six underscores, 14 gives
// "hymn14" and five. The number may have at most seven digits, or the subtraction would go below
// zero and wrap.
std::string idOf(int n) {
  std::string id = "hymn" + std::to_string(n);
  return id + std::string(11 - id.size(), '_');
}

class YoutubeScreenTest : public ::testing::Test {
 protected:
  YoutubeScreenTest() {
    root_.pack_start(navigator_);
    window_.show(root_);
    // The page's search keeps this bare pointer. The account is the first member, so it is
    // destroyed after the navigator and whatever page is still in it.
    accounts::DiroAuthController* session = account_.controller.get();
    auto page = std::make_unique<DiroYoutubeScreen>(DiroYoutubeSearch(
        [session](std::string name, Json data) { return session->callAuthenticated(std::move(name), std::move(data)); }));
    page_ = page.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"youtube"}));
    screen::pumpFrame(navigator_);
  }
  ~YoutubeScreenTest() override {
    // A test that ended early may have left a request held; it is let go before the pages are
    // removed, and the pump at the end gives its reply time to arrive.
    account_.backend.release("searchDiroYoutube");
    std::vector<std::shared_ptr<ui::Route>> routes = navigator_.history();
    for (auto route = routes.rbegin(); route != routes.rend(); ++route) navigator_.removeRoute(*route);
    screen::pump();
  }

  void answer(Json videos) {
    // The list is captured by value, so later changes to the caller's JSON do not reach the
    // backend. The same answer serves any number of calls until another is set.
    account_.backend.function("searchDiroYoutube", [videos](const FakeCallableRequest& call) {
      return FakeFirebaseBackend::result({{"videos", videos}, {"query", call.data.value("query", "")}});
    });
  }
  void search(const std::string& query) {
    auto& input = screen::find(window_, "youtube-search-field-input");
    // Selects what the field already holds, so the typed text replaces the last search instead of
    // being added to it.
    screen::pressKey(input, GDK_KEY_a, GDK_CONTROL_MASK);
    screen::typeInto(input, query);
    screen::press(window_, "youtube-search");
  }
  bool settled() {
    const bool done = screen::pumpUntil([&] { return !page_->loading(); }, "the search", std::chrono::seconds(10));
    // The search being over does not mean its result is drawn; one more frame lets the message and
    // the rows follow before a test reads them.
    screen::pumpFrame(window_.window());
    return done;
  }
  std::string message() { return screen::find<Gtk::Label>(window_, "youtube-message").get_text(); }
  bool retryShown() { return screen::maybeFind(window_, "youtube-retry") != nullptr; }
  std::vector<std::string> listed() {
    std::vector<std::string> keys;
    // A cast of a null pointer gives null, so a missing list and a widget of another type both
    // come out as no keys.
    if (auto* list = dynamic_cast<ui::ListView*>(screen::maybeFind(window_, "youtube-results"))) {
      for (int i = 0; i < list->model().count(); ++i) keys.push_back(list->model().keyAt(i));
    }
    return keys;
  }

  // First of the members on purpose: the widgets below use the account and must be destroyed
  // before it.
  accounts::testing::SignedInTestAccount account_;
  screen::TestWindow window_;
  Gtk::Box root_;
  // Blue Linen by day, as the shell shows the page.
  screen::Presented presented_{root_, screen::allPresentations().front()};
  ui::Navigator navigator_;
  DiroYoutubeScreen* page_ = nullptr;
};

TEST_F(YoutubeScreenTest, ListsAtMostTenAcceptedVideosAndOpensOneOnThePlayer) {
  // Three entries break one rule each: an id of 8 characters, a title of spaces alone, and a title
  // of 201 characters. The fourth is good once its title is trimmed.
  Json videos = Json::array({video("abcdefgh", "An 8-character id"), video("bbbbbbbbbbb", "   "),
                             video("ccccccccccc", std::string(201, 'x')), video("ddddddddddd", "  Evening hymns  ")});
  // With these there are 16 good videos. The ten that are kept are the "ddddddddddd" one and hymns
  // 0 to 8, so the last row is hymn 8. Entries passed over do not count towards the ten.
  for (int i = 0; i < 15; ++i) videos.push_back(video(idOf(i), "Hymn " + std::to_string(i)));
  answer(videos);
  EXPECT_EQ(message(), "Enter a search to find YouTube videos.");
  search("  hymns ");
  ASSERT_TRUE(settled());
  ASSERT_EQ(account_.backend.calls("searchDiroYoutube").size(), 1u);
  // Comparing the whole object shows that the query was trimmed and that nothing else was sent.
  EXPECT_EQ(account_.backend.calls("searchDiroYoutube")[0].data, (Json{{"query", "hymns"}}));
  EXPECT_EQ(account_.backend.calls("searchDiroYoutube")[0].uid, account_.uid);
  const std::vector<std::string> keys = listed();
  ASSERT_EQ(keys.size(), 10u);
  EXPECT_EQ(keys.front(), "youtube-video-ddddddddddd");
  EXPECT_EQ(keys.back(), "youtube-video-" + idOf(8));
  EXPECT_TRUE(screen::showsText(window_, "Evening hymns")) << "the title is shown trimmed";
  screen::saveScreenshot(window_.window(), "youtube-search-results-360x720");

  // The cast to a reference throws if the row is not a button, which fails the test at this point.
  screen::press(dynamic_cast<Gtk::Button&>(screen::findRow(window_, "youtube-video-" + idOf(8), 0.5)));
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, "youtube-player") != nullptr; }, "the player"));
  auto& player = screen::find<DiroYoutubePlayerScreen>(window_, "youtube-player");
  EXPECT_EQ(player.session().video(), (DiroYoutubeVideo{idOf(8), "Hymn 8", "Choir"}));
  EXPECT_EQ(player.title(), "YouTube");
}

TEST_F(YoutubeScreenTest, EmptyAndInvalidRepliesAndBadInputEachHaveTheirSentence) {
  struct Case {
    const char* name;
    std::string query;
    Json videos;
    const char* sentence;
    bool retry;
  };
  // A list with entries of which none is usable counts as a broken reply, while an empty list is a
  // proper answer. Both offer retry. Spaces trim down to nothing and are turned down on the page,
  // where repeating the same input would not help.
  const Case cases[] = {
      {"every entry passed over", "hymns", Json::array({video("short", "Hymn"), video("ddddddddddd", "")}),
       "YouTube search returned an invalid response.", true},
      {"nothing found", "hymns", Json::array(), "No videos found.", true},
      {"only spaces", "    ", Json::array(), "Enter a YouTube search from 1 to 100 characters.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.videos);
    search(c.query);
    ASSERT_TRUE(settled());
    EXPECT_EQ(message(), c.sentence);
    EXPECT_EQ(retryShown(), c.retry);
    EXPECT_TRUE(listed().empty() || screen::maybeFind(window_, "youtube-results") == nullptr);
  }
  EXPECT_EQ(account_.backend.calls("searchDiroYoutube").size(), 2u) << "bad input never reaches the backend";
  // Searches that failed must not block the next one: good input now brings a list.
  answer(Json::array({video("ddddddddddd", "Found at last")}));
  search("hymns");
  ASSERT_TRUE(settled());
  EXPECT_TRUE(screen::showsText(window_, "Found at last"));
}

TEST_F(YoutubeScreenTest, FailuresOfTheBackendOfferRetry) {
  // The scripted error serves one call and goes before the standing answer set below it, so the
  // first search fails and the retry succeeds.
  account_.backend.scriptNext("searchDiroYoutube", FakeFirebaseBackend::callableError("RESOURCE_EXHAUSTED", "slow down"));
  answer(Json::array({video("ddddddddddd", "After the retry")}));
  search("hymns");
  ASSERT_TRUE(settled());
  EXPECT_EQ(message(), "YouTube search is temporarily at its limit.");
  ASSERT_TRUE(retryShown());
  // Nothing is typed again, so the page must have kept the query itself.
  screen::press(window_, "youtube-retry");
  ASSERT_TRUE(settled());
  EXPECT_TRUE(screen::showsText(window_, "After the retry"));
}

TEST_F(YoutubeScreenTest, OfTwoQuickSearchesOnlyTheSecondIsShown) {
  // The answer depends on the query, so the two replies can be told apart by id and by title.
  account_.backend.function("searchDiroYoutube", [](const FakeCallableRequest& call) {
    const std::string query = call.data.value("query", "");
    return FakeFirebaseBackend::result({{"videos", Json::array({video(query == "first" ? "aaaaaaaaaaa" : "bbbbbbbbbbb",
                                                                       query + " result")})}});
  });
  account_.backend.holdNext("searchDiroYoutube");
  search("first");
  // The second search must wait for this. Otherwise the hold might catch the second request, and
  // the order of the replies would not be the one under test.
  ASSERT_TRUE(screen::pumpUntil([&] { return account_.backend.heldCount("searchDiroYoutube") == 1; }, "the first held"));
  search("second");
  ASSERT_TRUE(screen::pumpUntil([&] { return account_.backend.calls("searchDiroYoutube").size() == 2; }, "the second sent"));
  ASSERT_TRUE(settled());
  EXPECT_TRUE(screen::showsText(window_, "second result"));
  // One request was held, so exactly one is let go, after the second result is already on show.
  EXPECT_EQ(account_.backend.release("searchDiroYoutube"), 1u);
  // Time for the late reply to arrive and be dropped.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_TRUE(screen::showsText(window_, "second result"));
  EXPECT_FALSE(screen::showsText(window_, "first result"));
  EXPECT_EQ(listed(), std::vector<std::string>{"youtube-video-bbbbbbbbbbb"});
}

}  // namespace
}  // namespace diro::media
