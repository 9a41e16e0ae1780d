/*
 * Runs the YouTube search against a fake backend, so no network is used. A query is trimmed and
 * checked before the backend is called; the reply is then filtered down to usable videos, and each
 * kind of failure becomes one sentence for the user. The fake records each call before it answers,
 * so a test can check both what was sent and that nothing was sent.
 */
#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/media/youtube_search.h>
#include <diro/platform/errors.h>
#include <diro/platform/http.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <functional>

namespace diro::media {
namespace {

using platform::Json;

// An invoker that records its calls and answers with `answer` (which may throw).
struct FakeBackend {
  // The default reply is an empty list, which the search accepts as a success without results.
  std::function<Json()> answer = [] { return Json{{"videos", Json::array()}}; };
  std::vector<std::pair<std::string, Json>> calls;

  // The invoker keeps a pointer to this object, so the backend must outlive the search that uses
  // it. An answer that throws does so inside the coroutine and reaches the search when it awaits
  // the task, as a failed call would.
  DiroCallableInvoker invoker() {
    return [this](std::string name, Json data) -> platform::Task<Json> {
      calls.emplace_back(std::move(name), std::move(data));
      co_return answer();
    };
  }
};

Json video(const std::string& id, const std::string& title, const std::string& channel = "Channel") {
  return {{"id", id}, {"title", title}, {"channel", channel}};
}

TEST(DiroYoutubeSearchTest, RefusesBadQueriesWithoutACall) {
  FakeBackend backend;
  DiroYoutubeSearch search(backend.invoker());
  // Spaces alone are empty after trimming, 101 letters are one too many, and a tab between words
  // is not trimmed away, so it is refused.
  for (const std::string& query : {std::string("   "), std::string(101, 'a'), std::string("two\twords")}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(testing::failureOf(search.search(query)), "Enter a YouTube search from 1 to 100 characters.");
  }
  EXPECT_TRUE(backend.calls.empty());
  // 100 characters of two bytes each still pass.
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\u00E9";
  EXPECT_EQ(testing::failureOf(search.search(wide)), "");
}

// An 11-character id made from a number.
std::string idOf(int n) {
  std::string id = "vid_" + std::to_string(n);
  // Fills up with dashes: idOf(7) is "vid_7" and six dashes, 11 characters in all.
  return id + std::string(11 - id.size(), '-');
}

// Each of these characters takes two bytes in UTF-8, so a limit wrongly counted in bytes would
// refuse 200 of them.
std::string codePoints(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\u00E9";
  return text;
}

TEST(DiroYoutubeSearchTest, SendsTheTrimmedQueryAndReadsAtMostTenVideos) {
  FakeBackend backend;
  backend.answer = [] {
    // Of these eleven entries only the first and the last are usable. The others break one rule
    // each: not a map, a bad id, a blank or too long title or channel, or an id that is not a
    // string.
    Json videos = Json::array({video("abcdefghijk", "  Spaced title  "), Json("not a map"),
                               video("abcdefgh", "An 8-character id"), video("abcdefghijkl", "A 12-character id"),
                               video("abc defghij", "A space in the id"), video("bbbbbbbbbbb", "   "),
                               video("ccccccccccc", codePoints(201)), video("ddddddddddd", "Title", codePoints(201)),
                               video("eeeeeeeeeee", "Title", "  "), Json{{"id", 7}, {"title", "x"}, {"channel", "y"}},
                               video("fffffffffff", codePoints(200))});
    for (int i = 0; i < 15; ++i) videos.push_back(video(idOf(i), "Title " + std::to_string(i)));
    return Json{{"videos", videos}, {"other", true}};
  };
  DiroYoutubeSearch search(backend.invoker());
  const std::vector<DiroYoutubeVideo> found = platform::runUntilComplete(search.search("  hymns  "));
  ASSERT_EQ(backend.calls.size(), 1u);
  EXPECT_EQ(backend.calls[0].first, "searchDiroYoutube");
  EXPECT_EQ(backend.calls[0].second, (Json{{"query", "hymns"}}));
  ASSERT_EQ(found.size(), 10u);
  EXPECT_EQ(found[0], (DiroYoutubeVideo{"abcdefghijk", "Spaced title", "Channel"}));
  EXPECT_EQ(found[1].id, "fffffffffff") << "200 code points are allowed";
  EXPECT_EQ(found[2].id, idOf(0));
  // Entries passed over do not count towards the ten: two usable ones from the list above and
  // idOf(0) to idOf(7) fill it, and the remaining seven are left out.
  EXPECT_EQ(found[9].id, idOf(7));
}

TEST(DiroYoutubeSearchTest, MapsFailuresToSentences) {
  using accounts::FirebaseCallableRestException;
  struct Case {
    const char* name;
    std::function<Json()> answer;
    const char* sentence;
  };
  // A status without a sentence of its own falls back to the general one. An empty list is a valid
  // answer, but a list whose entries are all unusable counts as an invalid response.
  const Case cases[] = {
      {"unauthenticated", []() -> Json { throw FirebaseCallableRestException("unauthenticated", "no", 401); },
       "Sign in to search YouTube."},
      {"quota", []() -> Json { throw FirebaseCallableRestException("resource-exhausted", "no", 429); },
       "YouTube search is temporarily at its limit."},
      {"unavailable", []() -> Json { throw FirebaseCallableRestException("unavailable", "no", 503); },
       "YouTube search is temporarily unavailable."},
      {"other status", []() -> Json { throw FirebaseCallableRestException("internal", "no", 500); },
       "YouTube search could not be completed."},
      {"offline", []() -> Json { throw platform::HttpError(platform::HttpFailure::connection, "down"); },
       "YouTube search is unavailable while offline."},
      {"timed out", []() -> Json { throw platform::TimeoutError("late"); }, "YouTube search timed out."},
      {"not a map", [] { return Json::array(); }, "YouTube search returned an invalid response."},
      {"no videos list", [] { return Json{{"videos", "none"}}; }, "YouTube search returned an invalid response."},
      {"every entry passed over", [] { return Json{{"videos", Json::array({video("a", "")})}}; },
       "YouTube search returned an invalid response."},
      {"an empty list", [] { return Json{{"videos", Json::array()}}; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBackend backend;
    backend.answer = c.answer;
    DiroYoutubeSearch search(backend.invoker());
    EXPECT_EQ(testing::failureOf(search.search("hymns")), c.sentence);
  }
  // The text form names the kind as well as the sentence, so the two stay distinguishable in
  // output.
  EXPECT_EQ(DiroYoutubeSearchFailure(DiroYoutubeSearchFailureKind::auth, "Sign in to search YouTube.").toString(),
            "DiroYoutubeSearchFailure(DiroYoutubeSearchFailureKind.auth): Sign in to search YouTube.");
}

}  // namespace
}  // namespace diro::media
