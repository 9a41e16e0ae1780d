// The video search page as a user meets it, over a backend whose replies the test releases one
// by one.

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/media/pages/youtube_screen.h>
#include <diro/platform/completer.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace diro::media {
namespace {

using platform::Json;
using Answer = std::function<Json()>;

// Each call waits until the test answers it.
struct HeldBackend {
  std::vector<std::shared_ptr<platform::Completer<Answer>>> calls;

  DiroCallableInvoker invoker() {
    return [this](std::string, Json) -> platform::Task<Json> {
      auto gate = std::make_shared<platform::Completer<Answer>>();
      calls.push_back(gate);
      Answer answer = co_await *gate;
      co_return answer();
    };
  }
  void answer(std::size_t call, Answer answer) {
    calls.at(call)->complete(std::move(answer));
    testing::pump();
  }
};

Answer videos(const std::string& title) {
  return [title] { return Json{{"videos", Json::array({{{"id", "abcdefghijk"}, {"title", title}, {"channel", "Choir"}}})}}; };
}

struct SearchPage {
  SearchPage() : page(DiroYoutubeSearch(backend.invoker())) { window.show(page); }
  ~SearchPage() {
    for (auto& call : backend.calls) call->tryComplete([] { return Json{{"videos", Json::array()}}; });
    testing::pump();
  }
  void search(const std::string& query) {
    auto& input = testing::find(window, "youtube-search-field-input");
    testing::pressKey(input, GDK_KEY_a, GDK_CONTROL_MASK);
    testing::typeInto(input, query);
    testing::press(window, "youtube-search");
  }
  std::string message() { return testing::find<Gtk::Label>(window, "youtube-message").get_text(); }
  bool retryShown() { return testing::maybeFind(window, "youtube-retry") != nullptr; }

  HeldBackend backend;
  testing::TestWindow window;
  DiroYoutubeScreen page;
};

TEST(DiroYoutubeScreenTest, StartsIdleAndRefusesAnEmptySearchWithoutRetry) {
  SearchPage screen;
  EXPECT_EQ(screen.message(), "Enter a search to find YouTube videos.");
  EXPECT_FALSE(screen.retryShown());
  screen.search("   ");
  ASSERT_TRUE(testing::pumpUntil([&] { return !screen.page.loading(); }, "the search ends"));
  EXPECT_EQ(screen.message(), "Enter a YouTube search from 1 to 100 characters.");
  EXPECT_FALSE(screen.retryShown());
  EXPECT_TRUE(screen.backend.calls.empty());
}

TEST(DiroYoutubeScreenTest, FailuresAndEmptyResultsOfferRetry) {
  SearchPage screen;
  screen.search("hymns");
  EXPECT_NE(testing::maybeFind(screen.window, "youtube-loading"), nullptr);
  screen.backend.answer(0, []() -> Json {
    throw accounts::FirebaseCallableRestException("resource-exhausted", "slow down", 429);
  });
  EXPECT_EQ(screen.message(), "YouTube search is temporarily at its limit.");
  ASSERT_TRUE(screen.retryShown());
  testing::press(screen.window, "youtube-retry");
  ASSERT_EQ(screen.backend.calls.size(), 2u) << "Retry searches again";
  screen.backend.answer(1, [] { return Json{{"videos", Json::array()}}; });
  EXPECT_EQ(screen.message(), "No videos found.");
  EXPECT_TRUE(screen.retryShown());
}

TEST(DiroYoutubeScreenTest, OnlyTheNewestSearchIsShown) {
  SearchPage screen;
  screen.search("first");
  screen.search("second");
  ASSERT_EQ(screen.backend.calls.size(), 2u);
  screen.backend.answer(1, videos("Second result"));
  EXPECT_TRUE(testing::showsText(screen.window, "Second result"));
  screen.backend.answer(0, videos("First result"));
  EXPECT_TRUE(testing::showsText(screen.window, "Second result"));
  EXPECT_FALSE(testing::showsText(screen.window, "First result"));
}

}  // namespace
}  // namespace diro::media
