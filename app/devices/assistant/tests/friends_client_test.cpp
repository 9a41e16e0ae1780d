// The friends client against the loopback chat service: endpoints by friend, zazev's library
// context loaded once, one session per friend, and the owner checks.

#include <diro/devices/diro_ostrel_friends.h>

#include <diro/platform/main_loop.h>
#include <diro/testing/fake_chat_service.h>

#include <gtest/gtest.h>

namespace diro::devices {
namespace {

using coordinator::ZazevCorpusRetriever;
using platform::Json;
using platform::OrderedJson;
using platform::Task;

class FriendsClientTest : public ::testing::Test {
 protected:
  DiroOstrelFriendsClient::Dependencies dependencies() {
    DiroOstrelFriendsClient::Dependencies d;
    d.chat = {.origin = chat_.origin(), .clock = &clock_, .makeHttpClient = chat_.httpClientFactory()};
    d.loadCorpus = [this]() -> Task<std::shared_ptr<const ZazevCorpusRetriever>> {
      ++corpusLoads_;
      Json entry = {{"filename", "ark.txt"}, {"source", "Zazev library"},
                    {"content", "The ark of gopher wood was pitched within and without with pitch, and the "
                             "ark rested upon the mountains when the waters of the flood went down."}};
      co_return std::make_shared<const ZazevCorpusRetriever>(
          ZazevCorpusRetriever::fromDecoded(Json{{"corpus", Json::array({entry})}}));
    };
    d.newSessionId = [this] { return "uuid-" + std::to_string(++sessions_); };
    return d;
  }

  std::string send(const std::string& friendName, const std::string& message) {
    return platform::runUntilComplete(client_.send(friendName, message));
  }
  std::string failureOf(const std::string& friendName, const std::string& message) {
    try {
      send(friendName, message);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  platform::ManualClock clock_;
  diro::testing::FakeChatService chat_;
  std::string signedIn_ = "alice";
  int tokenFetches_ = 0;
  int corpusLoads_ = 0;
  int sessions_ = 0;
  DiroOstrelFriendsClient client_{[this]() -> Task<std::string> {
                                    ++tokenFetches_;
                                    co_return "token-" + signedIn_;
                                  },
                                  [this] { return signedIn_; }, dependencies()};
};

TEST_F(FriendsClientTest, EachFriendReachesItsEndpoint) {
  EXPECT_EQ(send("rediz", "I feel lost."), "counselor: I feel lost.");
  EXPECT_EQ(chat_.requestBodies("/chat/counselor").at(0).dump(), R"({"message":"I feel lost.","session_id":"uuid-1"})");
  EXPECT_EQ(send("deduz", "Which way?"), "guide: Which way?");
  EXPECT_EQ(send("zovadozuz", "Hi"), "zovadozuz: Hi");
  EXPECT_EQ(send("bible", "A verse?"), "bible: A verse?");
  EXPECT_EQ(chat_.callers("/chat/guide"), std::vector<std::string>{"token-alice"});
  EXPECT_EQ(corpusLoads_, 0);
}

TEST_F(FriendsClientTest, ZazevLoadsTheLibraryOnceAndKeepsItsSession) {
  chat_.scriptNext("/api/v1/zazev/chat",
                   {.edit = [](OrderedJson& reply, const OrderedJson&) { reply["session_id"] = "zazev-7"; }});
  EXPECT_EQ(send("zazev", "Where did the ark rest?"), "zazev: Where did the ark rest?");
  send("zazev", "And the flood?");
  EXPECT_EQ(corpusLoads_, 1);
  std::vector<OrderedJson> bodies = chat_.requestBodies("/api/v1/zazev/chat");
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]["session_id"], "uuid-1");
  EXPECT_NE(bodies[0]["corpus_context"].get<std::string>().find("mountains"), std::string::npos);
  EXPECT_EQ(bodies[1]["session_id"], "zazev-7");
}

TEST_F(FriendsClientTest, AnUnknownFriendFailsBeforeAnythingIsSent) {
  try {
    send("gabriel", "Hello");
    ADD_FAILURE() << "sent to an unknown friend";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Unknown Ostrel friend.");
  }
  EXPECT_EQ(tokenFetches_, 0);
  EXPECT_EQ(chat_.requestCount("/chat/guide") + chat_.requestCount("/chat/counselor"), 0u);
}

TEST_F(FriendsClientTest, AChangeOfUserOrCloseEndsTheConversation) {
  const std::string ended = "The friend conversation has ended. Sign in again.";
  send("deduz", "one");
  signedIn_ = "bob";
  EXPECT_EQ(failureOf("deduz", "two"), ended);
  signedIn_ = "alice";
  chat_.scriptNext("/chat/guide", {.status = 503, .json = OrderedJson{{"detail", "busy"}}});
  EXPECT_EQ(failureOf("deduz", "three"), "busy");
  client_.close();
  client_.close();
  EXPECT_EQ(failureOf("deduz", "four"), ended);
  EXPECT_EQ(chat_.requestCount("/chat/guide"), 2u);

  DiroOstrelFriendsClient signedOut([]() -> Task<std::string> { co_return "token"; }, [] { return std::string(); },
                                    dependencies());
  EXPECT_THROW(platform::runUntilComplete(signedOut.send("deduz", "hi")), StateError);
}

}  // namespace
}  // namespace diro::devices
