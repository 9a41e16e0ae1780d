// The lesson client against the loopback backend, signed in through the fake identity service.

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/media/ostrel_tube_client.h>
#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

#include <functional>

namespace diro::media {
namespace {

using accounts::testing::SignedInTestAccount;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using platform::Json;
using platform::runUntilComplete;

// Expected for replies that break their shape, a malformed video id and a status without a
// sentence of its own.
constexpr const char* kGeneric = "OstrelTube could not complete this request. Please try again.";
// Eleven characters with both cases, digits, `_` and `-`, so the ordinary calls cover the kinds of
// character an id may hold.
constexpr const char* kVideoId = "abcDEF12_-x";

Json videoJson(const std::string& id = kVideoId) {
  return {{"id", id}, {"title", "Light and leaves"}, {"channel", "Green Lab"}};
}

// A valid lesson that the cases below alter. Its single range runs from 0 to 600, the whole
// duration, as `full` coverage demands.
Json lessonReply() {
  return {{"protocol", "ostrel.tube.v1"},
          {"video", videoJson()},
          {"coverage", {{"mode", "full"}, {"durationSeconds", 600}, {"ranges", {{{"startSeconds", 0}, {"endSeconds", 600}}}}}},
          {"document",
           {{"title", "How leaves make sugar"},
            {"introduction", "Plants turn light into food."},
            {"sections", {{{"heading", "Light"}, {"bullets", {"Chlorophyll absorbs light."}}}}},
            {"takeaways", {"Light drives it."}},
            {"recallQuestions", {"What absorbs light?"}}}}};
}

// Names the same video that the tests ask about, since the client refuses a reply about another
// one.
Json chatReply() {
  return {{"protocol", "ostrel.tube.chat.v1"}, {"videoId", kVideoId}, {"answer", "Chlorophyll."},
          {"usesOutsideKnowledge", false}};
}

// Joins a real client to the fake backend. The backend records the data of each `ostrelTube` call
// in `requests` and replies with whatever `answer` returns at that moment, so a test changes
// `answer` to script a reply and reads `requests` to see what was sent, or that nothing was.
class OstrelTubeClientTest : public ::testing::Test {
 protected:
  OstrelTubeClientTest() {
    // The handler reaches the fixture through `this`, so replacing `answer` later takes effect
    // without registering again.
    account.backend.function("ostrelTube", [this](const FakeCallableRequest& call) {
      requests.push_back(call.data);
      return answer(call.data);
    });
  }

  // Builds a client for the signed-in account. The account id is fixed at this point, while the
  // sign-in callback reads `signedIn` afresh, so a test can change the account under a living
  // client. The selector and the clock serve the tests of the corpus and of the time limits.
  DiroOstrelTubeClient client(std::optional<DiroOstrelTubeContextSelector> selector = std::nullopt,
                              platform::Clock* clock = nullptr) {
    // Copied into the closure, which lives on inside the client after this method returns.
    auto controller = account.controller;
    std::string uid = account.uid;
    return DiroOstrelTubeClient(
        [controller, uid](std::string name, Json data) {
          return controller->callAuthenticatedForUid(uid, std::move(name), std::move(data));
        },
        [this] { return signedIn; }, account.uid, std::move(selector), clock);
  }

  // The failure of a task as "<kind> <message>", or "" when it succeeds.
  template <class T>
  static std::string failureOf(platform::Task<T> task) {
    // Another type of exception is not caught and fails the test, so a wrong kind of error can't
    // pass as an expected one.
    try {
      runUntilComplete(std::move(task));
      return "";
    } catch (const DiroOstrelTubeFailure& failure) {
      return std::to_string(static_cast<int>(failure.kind())) + " " + failure.what();
    }
  }

  // Builds the same text as `failureOf`, so one comparison covers both kind and message.
  static std::string kinded(DiroOstrelTubeFailureKind kind, const std::string& message) {
    return std::to_string(static_cast<int>(kind)) + " " + message;
  }

  SignedInTestAccount account;
  // Initialised from `account`, so it must stay declared after it.
  std::optional<std::string> signedIn = account.uid;
  std::vector<Json> requests;
  // By default, picks a valid reply by action; what is neither a search nor a lesson gets the chat
  // reply.
  std::function<diro::testing::ScriptedResponse(const Json&)> answer = [](const Json& data) {
    if (data["action"] == "search") return FakeFirebaseBackend::result({{"videos", {videoJson()}}});
    if (data["action"] == "lesson") return FakeFirebaseBackend::result(lessonReply());
    return FakeFirebaseBackend::result(chatReply());
  };
};

using Kind = DiroOstrelTubeFailureKind;

// Runs each bad input through the client and compares the failure, then confirms that no request
// left it. Inputs on the right side of the limits follow, to show that the checks don't refuse too
// much.
TEST_F(OstrelTubeClientTest, ChecksInputsBeforeAnythingIsSent) {
  DiroOstrelTubeClient tube = client();
  const std::string hundred(100, 'a');
  struct Case {
    const char* name;
    // A function and not a task, so the call is made within its own trace. The coroutine lambdas
    // read their captures from the closure, which `cases` keeps alive while the call runs.
    std::function<platform::Task<void>()> call;
    std::string failure;
  };
  // Captures the topic by value, as the argument is gone when the case runs.
  auto searchOf = [&tube](std::string topic) {
    return [&tube, topic]() -> platform::Task<void> { co_await tube.search(topic); };
  };
  auto askOf = [&tube](std::string question) {
    return [&tube, question]() -> platform::Task<void> {
      std::vector<DiroOstrelTubeTurn> none;
      co_await tube.ask(kVideoId, none, question);
    };
  };
  const std::string topicMessage = kinded(Kind::invalid, "Enter a topic from 1 to 100 characters.");
  // The first topic is 100 letters and one `é`, which makes 101 code points in 102 bytes. The tab
  // and the line feed stand between words, where trimming can't remove them.
  const Case cases[] = {
      {"101 code points", searchOf(std::string(100, 'a') + "\u00E9"), topicMessage},
      {"a tab between words", searchOf("two\twords"), topicMessage},
      {"a line feed between words", searchOf("two\nwords"), topicMessage},
      {"only spaces", searchOf("    "), topicMessage},
      {"a question of spaces", askOf("     "),
       kinded(Kind::invalid, "Enter a question of up to 4,000 characters.")},
      {"a question of 4,001", askOf(std::string(4001, 'q')),
       kinded(Kind::invalid, "Enter a question of up to 4,000 characters.")},
      {"a malformed video id", [&tube]() -> platform::Task<void> { co_await tube.ask("short", {}, "Why?"); },
       kinded(Kind::service, kGeneric)},
      {"a version of neither length",
       [&tube]() -> platform::Task<void> {
         DiroYoutubeVideo video{kVideoId, "t", "c"};
         co_await tube.createLesson(video, "leaves", "medium");
       },
       kinded(Kind::invalid, "Choose a short or long version.")},
      {"a role of neither side",
       [&tube]() -> platform::Task<void> {
         std::vector<DiroOstrelTubeTurn> turns{{"system", "be brief"}};
         co_await tube.ask(kVideoId, turns, "Why?");
       },
       kinded(Kind::invalid, "The conversation is invalid.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(c.call()), c.failure);
  }
  EXPECT_TRUE(requests.empty());

  // Exactly 100 code points pass, trimmed; a question may hold line feeds.
  EXPECT_EQ(failureOf(tube.search("  " + hundred + "  ")), "");
  // Of the 104 characters given, the four spaces are gone, so the limit is measured after
  // trimming.
  EXPECT_EQ(requests.back(), (Json{{"action", "search"}, {"query", hundred}}));
  EXPECT_EQ(failureOf(tube.ask(kVideoId, {}, "First line\nsecond line")), "");
  EXPECT_EQ(requests.back()["question"], "First line\nsecond line");
}

// Feeds the client search replies on both sides of the accepted shape. One bad video refuses the
// whole reply here, unlike in `DiroYoutubeSearch`, which skips bad entries.
TEST_F(OstrelTubeClientTest, RefusesSearchRepliesThatBreakTheirShape) {
  DiroOstrelTubeClient tube = client();
  Json twentyOne = Json::array();
  // Pads the number so that the ids have eleven characters and differ: `video000009`, then
  // `video000010`. Their count is then the one thing wrong with the list.
  for (int i = 0; i < 21; ++i) twentyOne.push_back(videoJson("video" + std::string(i < 10 ? "00000" : "0000") + std::to_string(i)));
  struct Case {
    const char* name;
    Json reply;
    std::size_t found;  // when accepted
    bool accepted;
  };
  // Twenty videos pass and 21 fail, which pins the limit; an empty list is a valid result.
  const Case cases[] = {
      {"no videos", {{"videos", Json::array()}}, 0, true},
      {"twenty videos", {{"videos", Json(std::vector<Json>(twentyOne.begin(), twentyOne.end() - 1))}}, 20, true},
      {"an extra key", {{"videos", {videoJson()}}, {"next", "x"}}, 0, false},
      {"21 videos", {{"videos", twentyOne}}, 0, false},
      {"a repeated id", {{"videos", {videoJson(), videoJson()}}}, 0, false},
      {"an id of ten characters", {{"videos", {videoJson("abcdefghij")}}}, 0, false},
      {"a video with an extra key", {{"videos", {Json{{"id", kVideoId}, {"title", "t"}, {"channel", "c"}, {"x", 1}}}}}, 0, false},
      {"a title with a line feed", {{"videos", {Json{{"id", kVideoId}, {"title", "t\nu"}, {"channel", "c"}}}}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json reply = c.reply;
    // Holds a copy, because `answer` belongs to the fixture and outlives this turn of the loop.
    answer = [reply](const Json&) { return FakeFirebaseBackend::result(reply); };
    if (c.accepted) {
      EXPECT_EQ(runUntilComplete(tube.search("leaves")).size(), c.found);
    } else {
      EXPECT_EQ(failureOf(tube.search("leaves")), kinded(Kind::service, kGeneric));
    }
  }
}

// First reads a valid lesson and checks what was sent for it, then alters that reply case by case
// to find where the client refuses it.
TEST_F(OstrelTubeClientTest, ReadsALessonAndRefusesOneThatBreaksItsRules) {
  DiroOstrelTubeClient tube = client();
  // The topic is given with spaces around it to show that it is sent trimmed.
  const DiroOstrelTubeLesson lesson = runUntilComplete(tube.createLesson({kVideoId, "Light and leaves", "Green Lab"}, " leaves ", "short"));
  EXPECT_EQ(lesson.document.sections.at(0).bullets.at(0), "Chlorophyll absorbs light.");
  EXPECT_EQ(lesson.coverage.ranges, (std::vector<DiroOstrelTubeRange>{{0, 600}}));
  EXPECT_EQ(lesson.sourceUrl(), "https://www.youtube.com/watch?v=abcDEF12_-x");
  // The host can be replaced while path and id stay the same.
  EXPECT_EQ(lesson.sourceUrl("video.test"), "https://video.test/watch?v=abcDEF12_-x");
  // Refers to an element of `requests`, so it must not be used after another request is recorded.
  const Json& sent = requests.back();
  EXPECT_EQ(sent["topic"], "leaves");
  EXPECT_EQ(sent["version"], "short");
  // Without a selector the context is an empty object, not a missing key.
  EXPECT_EQ(sent["ul"], (Json{{"owner", "firebase:" + account.uid}, {"context", Json::object()}}));

  using Edit = std::function<void(Json&)>;
  auto ranges = [](Json& reply, Json list) { reply["coverage"]["ranges"] = std::move(list); };
  auto range = [](double start, double end) { return Json{{"startSeconds", start}, {"endSeconds", end}}; };
  // Sets a duration of 60 along with the ranges, so the bounds in the cases below are to be read
  // against it.
  auto sampled = [&](Json& reply, Json list) {
    reply["coverage"]["mode"] = "sampled";
    reply["coverage"]["durationSeconds"] = 60;
    ranges(reply, std::move(list));
  };
  // Keeps coverage `full` with one range of the same length, so the duration alone decides the
  // case.
  auto duration = [&](Json& reply, double seconds) {
    reply["coverage"]["durationSeconds"] = seconds;
    ranges(reply, Json::array({range(0, seconds)}));
  };
  struct Case {
    const char* name;
    Edit edit;
    bool accepted;
  };
  // The valid reply is `full` over 600 seconds, so a range to 599 falls short, and two adjoining
  // halves are refused although they cover everything. When sampled over 60 seconds, ranges 10 to
  // 20 and 20 to 30 may touch, while a start at 19 overlaps and an end at 61 runs past the
  // duration. A length of 14,400 passes and half a second more fails.
  const Case cases[] = {
      {"another video id", [](Json& r) { r["video"]["id"] = "zzzzzzzzzzz"; }, false},
      {"another protocol", [](Json& r) { r["protocol"] = "ostrel.tube.v2"; }, false},
      {"full over 0 to D - 1", [&](Json& r) { ranges(r, Json::array({range(0, 599)})); }, false},
      {"full in two ranges", [&](Json& r) { ranges(r, Json::array({range(0, 300), range(300, 600)})); }, false},
      {"sampled, touching", [&](Json& r) { sampled(r, Json::array({range(10, 20), range(20, 30)})); }, true},
      {"sampled, overlapping", [&](Json& r) { sampled(r, Json::array({range(10, 20), range(19, 30)})); }, false},
      {"sampled past the end", [&](Json& r) { sampled(r, Json::array({range(10, 61)})); }, false},
      {"six ranges", [&](Json& r) {
         // Six ranges that lie apart and inside the 60 seconds, so their number is what breaks the
         // rule.
         sampled(r, Json::array({range(0, 1), range(2, 3), range(4, 5), range(6, 7), range(8, 9), range(10, 11)}));
       }, false},
      {"14,400 seconds", [&](Json& r) { duration(r, 14400); }, true},
      {"14,400.5 seconds", [&](Json& r) { duration(r, 14400.5); }, false},
      {"0 seconds", [&](Json& r) { r["coverage"]["durationSeconds"] = 0; }, false},
      {"a negative start", [&](Json& r) { sampled(r, Json::array({range(-1, 20)})); }, false},
      {"empty takeaways", [](Json& r) { r["document"]["takeaways"] = Json::array(); }, false},
      {"no recall questions", [](Json& r) { r["document"]["recallQuestions"] = Json::array(); }, true},
      {"a section without bullets", [](Json& r) { r["document"]["sections"][0]["bullets"] = Json::array(); }, false},
      {"an extra document key", [](Json& r) { r["document"]["summary"] = "x"; }, false},
      {"a title of 201", [](Json& r) { r["document"]["title"] = std::string(201, 't'); }, false},
      {"a reply of 262,145 bytes",
       [](Json& r) {
         r["document"]["introduction"] = "";
         // Measures the reply with an empty introduction and fills the rest: a letter `i` adds one
         // byte to the dump, so the total is exactly 262,145.
         const std::size_t base = r.dump().size();
         r["document"]["introduction"] = std::string(262145 - base, 'i');
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts afresh from the valid reply, so one case's edit does not reach the next.
    Json reply = lessonReply();
    c.edit(reply);
    // Guards the arithmetic of that case: with another size, a refusal would not show what the
    // case name claims.
    if (std::string(c.name) == "a reply of 262,145 bytes") ASSERT_EQ(reply.dump().size(), 262145u);
    answer = [reply](const Json&) { return FakeFirebaseBackend::result(reply); };
    EXPECT_EQ(failureOf(tube.createLesson({kVideoId, "t", "c"}, "leaves", "long")),
              c.accepted ? "" : kinded(Kind::service, kGeneric));
  }
}

// Covers both limits on the history, the number of turns and their joint size, and then the checks
// on the chat reply.
TEST_F(OstrelTubeClientTest, SendsTheLastTenTurnsThatFit) {
  DiroOstrelTubeClient tube = client();
  std::vector<DiroOstrelTubeTurn> history;
  // Turns 0 to 11 alternate from `user`, so the last ten begin with turn 2, again a `user` turn.
  // The spaces show that the content is trimmed.
  for (int i = 0; i < 12; ++i) history.push_back({i % 2 ? "assistant" : "user", " turn " + std::to_string(i) + " "});
  const DiroOstrelTubeChatReply reply = runUntilComplete(tube.ask(kVideoId, history, "And then?"));
  EXPECT_EQ(reply.answer, "Chlorophyll.");
  // Read before the next `ask`, which adds to `requests` and can leave this reference dangling.
  const Json& sent = requests.back()["history"];
  ASSERT_EQ(sent.size(), 10u);
  EXPECT_EQ(sent[0], (Json{{"role", "user"}, {"content", "turn 2"}}));
  EXPECT_EQ(sent[9]["content"], "turn 11");

  // Turns too large together lose the oldest until they fit.
  std::vector<DiroOstrelTubeTurn> large(10, {"user", std::string(11000, 'w')});
  runUntilComplete(tube.ask(kVideoId, large, "And then?"));
  // Ten turns hold 110,000 characters. Five, with 55,000, fit and a sixth would bring 66,000, so
  // the limit lies between the two, JSON keys aside.
  EXPECT_EQ(requests.back()["history"].size(), 5u);

  // A reply about another video, or without its flag, is refused.
  for (Json wrong : {chatReply(), chatReply()}) {
    // Both copies start out equal, and the count of requests tells them apart. Two have been made
    // when the first copy comes up, so its video id is changed; its `ask` makes three, so the
    // second copy gets a text in place of its flag.
    if (wrong["videoId"] == kVideoId && requests.size() == 2) wrong["videoId"] = "zzzzzzzzzzz";
    else wrong["usesOutsideKnowledge"] = "no";
    answer = [wrong](const Json&) { return FakeFirebaseBackend::result(wrong); };
    EXPECT_EQ(failureOf(tube.ask(kVideoId, {}, "Why?")), kinded(Kind::service, kGeneric));
  }
}

// The selector supplies part of the request, and its answer is checked before it is sent. A good
// selection goes through whole; a bad one ends the call before the backend is reached.
TEST_F(OstrelTubeClientTest, PassesTheCorpusSelectionOnAndRefusesOneOutOfBounds) {
  Json selection;
  std::string asked;
  // Captures by reference, so assigning `selection` changes what the next call gets, and `asked`
  // keeps the last query.
  DiroOstrelTubeClient tube = client([&](std::string query) -> platform::Task<Json> {
    asked = query;
    co_return selection;
  });
  // Three words when split at spaces, matching the stated count; the key `extra` shows that
  // further keys are passed on.
  selection = {{"personal_ul", {{{"text", "don't well-known words"}}}}, {"personal_ul_word_count", 3}, {"extra", 1}};
  runUntilComplete(tube.createLesson({kVideoId, "Light and leaves", "c"}, "leaves", "short"));
  // The selector is asked with the topic and the title, joined by a line feed.
  EXPECT_EQ(asked, "leaves\nLight and leaves");
  EXPECT_EQ(requests.back()["ul"]["context"], selection);

  const std::string unavailable = kinded(Kind::unavailable, "Your UL corpus could not be read. Please try again.");
  std::string words2001;
  // Repeats a one-letter word 2,001 times; its case states no count, so the client has to count
  // the text itself.
  for (int i = 0; i < 2001; ++i) words2001 += "w ";
  struct Case {
    const char* name;
    Json selection;
  };
  // The stated count and the counted words are tested apart. In the last case the text alone has
  // 131,072 bytes, so the key and the punctuation around it push the JSON over the limit.
  const Case cases[] = {
      {"a word count of 2,001", {{"personal_ul_word_count", 2001}}},
      {"a text that is a number", {{"personal_ul", {{{"text", 7}}}}}},
      {"2,001 words of text", {{"personal_ul", {{{"text", words2001}}}}}},
      {"a selection over 131,072 bytes", {{"blob", std::string(131072, 'b')}}},
  };
  // Compared after the loop to show that the refused selections caused no request.
  const std::size_t sentBefore = requests.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selection = c.selection;
    EXPECT_EQ(failureOf(tube.ask(kVideoId, {}, "Why?")), unavailable);
  }
  EXPECT_EQ(requests.size(), sentBefore);
}

// The `code` in the details can outweigh the status: `INTERNAL` is a general failure by itself but
// a transcript failure with `transcript_unavailable`. Details that are a list hold no `code`, so
// `FAILED_PRECONDITION` falls back to its general sentence.
TEST_F(OstrelTubeClientTest, MapsEachCallableStatusToItsSentence) {
  DiroOstrelTubeClient tube = client();
  struct Case {
    const char* status;
    std::optional<Json> details;
    std::string failure;
  };
  const std::string transcript = "This transcript is no longer available. Choose another title or try again.";
  const Case cases[] = {
      {"NOT_FOUND", std::nullopt, kinded(Kind::transcript, transcript)},
      {"INTERNAL", Json{{"code", "transcript_unavailable"}}, kinded(Kind::transcript, transcript)},
      {"UNAUTHENTICATED", std::nullopt, kinded(Kind::auth, "Sign in again to continue with OstrelTube.")},
      {"PERMISSION_DENIED", std::nullopt, kinded(Kind::auth, "Sign in again to continue with OstrelTube.")},
      {"FAILED_PRECONDITION", Json{{"code", "service_not_configured"}},
       kinded(Kind::unavailable, "OstrelTube is waiting for its transcript service to be connected.")},
      {"FAILED_PRECONDITION", Json::array({"service_not_configured"}),
       kinded(Kind::unavailable, "OstrelTube is unavailable for this request. Please try again later.")},
      {"RESOURCE_EXHAUSTED", std::nullopt,
       kinded(Kind::service, "OstrelTube is temporarily at its limit. Please try again later.")},
      {"INTERNAL", std::nullopt, kinded(Kind::service, kGeneric)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string status = c.status;
    const std::optional<Json> details = c.details;
    answer = [status, details](const Json&) {
      return FakeFirebaseBackend::callableError(status, "refused", std::nullopt, details);
    };
    EXPECT_EQ(failureOf(tube.search("leaves")), c.failure);
  }
  // Offline, no status comes back to be mapped, so this covers the path of a failed connection.
  account.backend.setOffline(true);
  EXPECT_EQ(failureOf(tube.search("leaves")), kinded(Kind::offline, "Reconnect to the internet and try OstrelTube again."));
}

// "<kind> <message>" of a started call that failed.
template <class T>
std::string kindedFailure(const diro::testing::StartedTask<T>& call) {
  try {
    // A stored exception has to be thrown again before it can be caught by type; a call without
    // one gives an empty text.
    if (call.state->error) std::rethrow_exception(call.state->error);
  } catch (const DiroOstrelTubeFailure& error) {
    return std::to_string(static_cast<int>(error.kind())) + " " + error.what();
  }
  return "";
}

// Ties a client to the account it was made for: a reply that arrives after a change of account is
// refused, signing back in makes the client current again, and closing it ends it even with the
// right account signed in.
TEST_F(OstrelTubeClientTest, EndsWhenTheAccountChanges) {
  DiroOstrelTubeClient tube = client();
  // The reply is held while another account signs in; it arrives too late to count.
  account.backend.holdNext("ostrelTube");
  auto running = diro::testing::startTask(tube.createLesson({kVideoId, "t", "c"}, "leaves", "short"));
  // Waits until the backend holds the request; changing the account earlier could end the call
  // before it was sent and test another path.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account.backend.heldCount("ostrelTube") == 1; },
                                          std::chrono::milliseconds(10000)));
  signedIn = "someone-else";
  account.backend.release("ostrelTube");
  ASSERT_TRUE(running.finish());
  EXPECT_EQ(kindedFailure(running), kinded(Kind::auth, "This OstrelTube session has ended. Reopen it to continue."));
  EXPECT_FALSE(tube.isCurrent());

  signedIn = account.uid;
  EXPECT_TRUE(tube.isCurrent());
  tube.close();
  EXPECT_FALSE(tube.isCurrent());
  EXPECT_EQ(failureOf(tube.search("leaves")), kinded(Kind::auth, "This OstrelTube session has ended. Reopen it to continue."));

  // Returns a null value at once; the failures expected below come from the client's own checks.
  auto nobody = [](std::string, Json) -> platform::Task<Json> { co_return Json(); };
  // An empty account id gives a client that can be built but asks for a sign-in when used.
  DiroOstrelTubeClient signedOut(nobody, [] { return std::optional<std::string>(); }, "");
  EXPECT_EQ(failureOf(signedOut.search("leaves")), kinded(Kind::auth, "Sign in to use OstrelTube."));
  // An id with a line feed is refused at construction, as is one of 129 characters.
  EXPECT_THROW(DiroOstrelTubeClient(nobody, [] { return std::optional<std::string>(); }, "uid\n"), ArgumentError);
  EXPECT_THROW(DiroOstrelTubeClient(nobody, [] { return std::optional<std::string>(); }, std::string(129, 'u')),
               ArgumentError);
}

// Moves a manual clock up to and over the limits, so the test takes no real minutes.
TEST_F(OstrelTubeClientTest, GivesUpAfterItsTimeLimit) {
  platform::ManualClock clock;
  // Left open until the end of the test, so the time limit is what ends the calls.
  platform::Completer<Json> never;
  DiroOstrelTubeClient tube([never](std::string, Json) -> platform::Task<Json> { co_return co_await never; },
                            [this] { return signedIn; }, account.uid, std::nullopt, &clock);
  auto running = diro::testing::startTask(tube.search("leaves"));
  // One millisecond short of the limit the call must still be waiting; the last millisecond then
  // ends it.
  clock.advance(DiroOstrelTubeClient::kCallLimit - platform::Milliseconds(1));
  // The condition stays false, so this turns the loop for 20 real milliseconds and gives an early
  // timeout the chance to show.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_FALSE(running.done());
  clock.advance(platform::Milliseconds(1));
  ASSERT_TRUE(running.finish());
  EXPECT_EQ(kindedFailure(running), kinded(Kind::offline, "OstrelTube timed out. Please try again."));

  // The corpus selection has a minute of its own.
  platform::Completer<Json> noSelection;
  DiroOstrelTubeClient personal([never](std::string, Json) -> platform::Task<Json> { co_return co_await never; },
                                [this] { return signedIn; }, account.uid,
                                [noSelection](std::string) -> platform::Task<Json> { co_return co_await noSelection; },
                                &clock);
  auto asking = diro::testing::startTask(personal.ask(kVideoId, {}, "Why?"));
  // The selector is asked before the backend, so its own limit ends the call, and the failure is
  // `unavailable` and not the `offline` of a slow backend.
  clock.advance(DiroOstrelTubeClient::kSelectorLimit);
  ASSERT_TRUE(asking.finish());
  EXPECT_EQ(kindedFailure(asking), kinded(Kind::unavailable, "Your UL corpus could not be read. Please try again."));
  // Lets coroutines still waiting on the completers run to their end.
  never.complete(Json());
  noSelection.complete(Json::object());
}

}  // namespace
}  // namespace diro::media
