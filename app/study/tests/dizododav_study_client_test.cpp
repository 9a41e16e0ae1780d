// The personal study client against the loopback public library and personal-study service:
// the request it sends, the replies it refuses, the checks before anything is sent, the bounds
// of the Codex search, closing, owner changes and the deadline; and the public library fetcher.

#include <diro/codex/codex_settings.h>
#include <diro/platform/crypto.h>
#include <diro/study/dizododav_public_fetch.h>
#include <diro/study/dizododav_study_client.h>
#include <diro/testing/started_task.h>

#include "study_client_fixture.h"
#include "study_fixture.h"

#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>

#include <memory>

namespace diro::study {
namespace {

using accounts::DiroApiSession;
using diro::testing::kOstrelConquerorPath;
using diro::testing::OstrelScriptedReply;
using diro::testing::ScriptedResponse;
using diro::testing::startTask;
using platform::Json;
using platform::OrderedJson;
using platform::Task;
using testing::completeStudy;
using testing::failureOf;

// Wraps a value in a task, so a provider can answer from the fixture's fields.
template <class T>
Task<T> ready(T value) {
  co_return value;
}

// The co_return is never reached, but it makes the function a coroutine. Without it the throw
// would leave the call itself instead of being delivered through the task, and the provider would
// fail in another place.
template <class T>
Task<T> failing(std::string message) {
  throw std::runtime_error(message);
  co_return T{};
}

// Takes over the task and runs it once. Empty text means that it completed.
template <class T>
std::string failureOfTask(Task<T> task) {
  return failureOf([&task] { platform::runUntilComplete(std::move(task)); });
}

const std::vector<DizododavScripture> kVerse = {{"1:1:1", "In the beginning"}};

// The members are public because the case tables change them through a reference to this class;
// protected members could not be reached that way from a test's derived class.
class DizododavStudyClientTest : public ::testing::Test {
 public:
  // Both works contain "love", so the default question yields two citations, which the tests on
  // source order and count rely on. The scripted answer stays in force for requests that have no
  // reply of their own.
  DizododavStudyClientTest() {
    services.addWork("w1", "On love", Json::array({{{"text", "Love is patient and love is kind always."}}}));
    services.addWork("w2", "Love again", Json::array({{{"text", "They spoke of love in every season here."}}}));
    services.service.answer(kOstrelConquerorPath, {.edit = completeStudy});
  }

  // The providers read the fixture's fields when they are called, not when the client is made. A
  // test can therefore change owner, token or context while a client exists. An empty address
  // selects the loopback service.
  std::unique_ptr<DizododavStudyClient> makeClient(std::string serviceUri = "") {
    DizododavStudyProviders providers;
    providers.idToken = [this] { return tokenFails ? failing<std::string>("offline") : ready(token); };
    providers.ownerId = [this] { return owner; };
    providers.contextSelector = [this](std::string question) {
      // Recorded before the choice between failing and answering, so the list also shows questions
      // whose context failed.
      askedContextFor.push_back(std::move(question));
      return contextFails ? failing<OrderedJson>("worker stopped") : ready(context);
    };
    return std::make_unique<DizododavStudyClient>(
        std::move(providers),
        DizododavStudyDependencies{.serviceUri = serviceUri.empty() ? services.service.origin() : serviceUri,
                                   .clock = &clock,
                                   .httpClientFactory = services.clients()});
  }

  // Counts the requests that reached the study service; searches and book reads are not included.
  std::size_t studiesSent() const { return services.service.requestCount(kOstrelConquerorPath); }

  // Time moves for the client when a test advances this clock, so the deadline test need not wait
  // in real time.
  platform::ManualClock clock;
  testing::StudyServices services;
  std::string owner = "user-1";
  std::string token = "user-1";
  bool tokenFails = false;
  bool contextFails = false;
  OrderedJson context = {{"owner", "firebase:user-1"}, {"personal_ul", {"voice"}}};
  std::vector<std::string> askedContextFor;
};

TEST_F(DizododavStudyClientTest, SendsTheFoundCodexPassagesAndReturnsTheStudy) {
  auto client = makeClient();
  // The blanks around the question are trimmed before it is used: the context provider, asked
  // once, receives "What is love?".
  const DizododavStudyResult result = platform::runUntilComplete(client->study("  What is love? ", kVerse));
  EXPECT_EQ(result.bibleStudy, "Bible");
  EXPECT_EQ(result.codexStudy, "Codex");
  ASSERT_EQ(result.citations.size(), 2u);
  EXPECT_EQ(result.citations[0].bookId(), "w1");
  EXPECT_EQ(result.citations[0].source(), "Codex: w1; chapter One (c1); block 1");
  EXPECT_EQ(result.citations[0].matchedTerm(), "love");
  EXPECT_EQ(result.citations[1].text(), "They spoke of love in every season here.");
  EXPECT_EQ(askedContextFor, std::vector<std::string>{"What is love?"});

  const OrderedJson sent = services.service.requestBodies(kOstrelConquerorPath).at(0);
  std::vector<std::string> keys;
  // Collected in the order sent, so the comparison below fixes the order of the members as well as
  // their names.
  for (auto member = sent.begin(); member != sent.end(); ++member) keys.push_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"protocol", "requestId", "question", "corpusRevision", "ul", "passages"}));
  EXPECT_EQ(sent["protocol"], "ostrel.conqueror.v1");
  EXPECT_EQ(sent["requestId"], "1767225600000000-0");
  EXPECT_EQ(sent["question"], dizododavStudyPrompt("What is love?", kVerse, {}, 0));
  // The revision is a digest of the passages as serialized in this request, so a change to their
  // order or text gives another revision.
  EXPECT_EQ(sent["corpusRevision"], platform::sha256Hex(sent["passages"].dump()));
  // The context is sent whole inside an outer object that names the owner again, as the owner id
  // with "firebase:" in front.
  EXPECT_EQ(sent["ul"], (OrderedJson{{"owner", "firebase:user-1"}, {"context", context}}));
  EXPECT_EQ(sent["passages"][0], result.citations[0].toJson());
  const auto request = services.service.requests(kOstrelConquerorPath).at(0);
  EXPECT_EQ(request.headers.get("accept"), "application/json");
  EXPECT_EQ(request.headers.get("content-type"), "application/json");
  EXPECT_EQ(services.service.callers(kOstrelConquerorPath), std::vector<std::string>{"user-1"});

  // A context without an owner is the signed-in user's; the next request takes the next focus.
  context = {{"personal_ul", {"voice"}}};
  // The same client is used again, because the number at the end of the request id belongs to its
  // run of requests: the first ended in 0 and this one ends in 1. The prompt takes the same number
  // as its last argument.
  platform::runUntilComplete(client->study("What is love?", kVerse));
  const OrderedJson second = services.service.requestBodies(kOstrelConquerorPath).at(1);
  EXPECT_EQ(second["requestId"], "1767225600000000-1");
  EXPECT_EQ(second["question"], dizododavStudyPrompt("What is love?", kVerse, {}, 1));
}

TEST_F(DizododavStudyClientTest, RefusesRepliesThatDoNotAnswerTheRequest) {
  const std::string incomplete = "format: The service returned an incomplete study. Try again.";
  // Builds a correct reply to the actual request first and then applies one change, so a refusal
  // can be laid to that change. The change is captured by value because the reply calls it later,
  // after this function has returned.
  const auto edited = [](std::function<void(OrderedJson&)> change) {
    return OstrelScriptedReply{.edit = [change](OrderedJson& reply, const OrderedJson& request) {
      completeStudy(reply, request);
      change(reply);
    }};
  };
  struct Case {
    const char* name;
    OstrelScriptedReply reply;
    std::string failure;
  };
  // Sources must match the sent passages in number, order and content, and the answer must hold
  // its two keys and no third. Malformed bodies get the same message as mismatched ones, while
  // statuses have messages of their own.
  const std::vector<Case> cases = {
      {"sources in another order", edited([](OrderedJson& reply) { std::swap(reply["sources"][0], reply["sources"][1]); }),
       incomplete},
      {"a source of another block", edited([](OrderedJson& reply) { reply["sources"][1]["source"] = "block 9"; }),
       incomplete},
      {"one source too few", edited([](OrderedJson& reply) { reply["sources"].erase(1); }), incomplete},
      {"a third key in the answer",
       edited([](OrderedJson& reply) { reply["answer"] = R"({"bibleStudy":"b","codexStudy":"c","more":"x"})"; }),
       incomplete},
      {"another request", edited([](OrderedJson& reply) { reply["requestId"] = "other"; }), incomplete},
      {"another corpus", edited([](OrderedJson& reply) { reply["corpusRevision"] = "0"; }), incomplete},
      {"not JSON", {.body = "<html>busy</html>"}, incomplete},
      {"not UTF-8", {.body = "{\"answer\":\"\xC3\x28\"}"}, incomplete},
      {"an array", {.json = OrderedJson::array()}, incomplete},
      {"401", {.status = 401, .json = OrderedJson::object()}, "other: Sign in again to generate a study."},
      {"403", {.status = 403, .json = OrderedJson::object()}, "other: Sign in again to generate a study."},
      {"500", {.status = 500, .json = OrderedJson::object()},
       "other: The study service is temporarily unavailable. Try again."},
      {"a redirect is not followed", {.status = 302, .json = OrderedJson::object()},
       "other: The study service is temporarily unavailable. Try again."},
      {"a reply over 262,144 bytes", {.edit = completeStudy, .paddedTo = 262145},
       "format: API payload exceeds its byte budget."},
  };
  // One client serves all the cases, so a refused reply must also leave it able to run the next
  // study.
  auto client = makeClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripted for the next request alone; later ones return to the fixture's complete answer.
    services.service.scriptNext(kOstrelConquerorPath, c.reply);
    EXPECT_EQ(failureOfTask(client->study("What is love?", kVerse)), c.failure);
  }
  // The failures carry their codes.
  services.service.scriptNext(kOstrelConquerorPath, {.status = 403, .json = OrderedJson::object()});
  // Caught by type, since callers can act on the code while the helper above compares text only.
  try {
    platform::runUntilComplete(client->study("What is love?", kVerse));
    ADD_FAILURE() << "a 403 reply was accepted";
  } catch (const DizododavStudyHttpFailure& failure) {
    EXPECT_EQ(failure.code(), DizododavStudyFailureCode::signInRequired);
  }
  // A reply of exactly the budget is read.
  services.service.scriptNext(kOstrelConquerorPath, {.edit = completeStudy, .paddedTo = 262144});
  // 262,144 bytes are read and 262,145 were refused above, so the budget is inclusive.
  EXPECT_EQ(platform::runUntilComplete(client->study("What is love?", kVerse)).codexStudy, "Codex");
}

TEST_F(DizododavStudyClientTest, RefusesBeforeTheServiceIsAsked) {
  // Question and passages have defaults that would succeed, so a case names just what it spoils.
  struct Case {
    const char* name;
    std::function<void(DizododavStudyClientTest&)> arrange;
    std::string failure;
    std::string question = "What is love?";
    std::vector<DizododavScripture> passages = kVerse;
  };
  const std::string signIn = "state: Sign in to request a personal study.";
  const std::string noContext = "state: Personal Redez Azedaruz is unavailable.";
  const std::string signInAgain = "state: Sign in again to generate a study.";
  const auto nothing = [](DizododavStudyClientTest&) {};
  // Several causes share one message on purpose of the comparison: three owner ids lead to the
  // sign-in text, four contexts to the unavailable text, and four token cases to signing in again.
  // The oversized context holds 131,072 characters in one string, so the JSON around it is enough
  // to pass the budget.
  const std::vector<Case> cases = {
      {"blank question", nothing, "argument: Enter a study question of at most 1000 characters.", " \n "},
      {"1,001 characters", nothing, "argument: Enter a study question of at most 1000 characters.",
       std::string(1001, 'q')},
      {"stop words only", nothing, "state: Enter a meaningful word to find matching Codex text.", "What is a b c?"},
      {"an owner id with the prefix", [](auto& t) { t.owner = "firebase:user-1"; }, signIn},
      {"no owner id", [](auto& t) { t.owner = ""; }, signIn},
      {"an owner id of 248 characters", [](auto& t) { t.owner = std::string(248, 'u'); }, signIn},
      {"no passage", nothing, "argument: Select valid Elvar passages and resources for study.", "What is love?", {}},
      {"context of another owner", [](auto& t) { t.context["owner"] = "firebase:user-2"; }, noContext},
      {"context reporting an error", [](auto& t) { t.context["error"] = "down"; }, noContext},
      {"empty context", [](auto& t) { t.context = OrderedJson::object(); }, noContext},
      {"context failing", [](auto& t) { t.contextFails = true; }, noContext},
      {"context over 131,072 bytes",
       [](auto& t) { t.context["personal_ul"] = {std::string(131072, 'v')}; },
       "format: Personal study context exceeds its budget."},
      {"no Codex text", nothing,
       "state: No matching published Codex text was found. Offline study remains available.", "zebra"},
      {"no token", [](auto& t) { t.token = " "; }, signInAgain},
      {"a token of two lines", [](auto& t) { t.token = "user-1\nuser-2"; }, signInAgain},
      {"a token over 16,384 characters", [](auto& t) { t.token = std::string(16385, 't'); }, signInAgain},
      {"the token failing", [](auto& t) { t.tokenFails = true; }, signInAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have changed these fields, so they are put back before the next one is
    // arranged. Otherwise one case's fault could hide another's.
    owner = "user-1";
    token = "user-1";
    tokenFails = contextFails = false;
    context = {{"owner", "firebase:user-1"}, {"personal_ul", {"voice"}}};
    c.arrange(*this);
    auto client = makeClient();
    EXPECT_EQ(failureOfTask(client->study(c.question, c.passages)), c.failure);
  }
  // Covers all the cases together: whatever the cause, the study service received no request.
  EXPECT_EQ(studiesSent(), 0u);

  auto client = makeClient();
  client->close();
  // Closing twice is allowed, and a study asked for afterwards fails by its task rather than by
  // the call to close.
  client->close();
  EXPECT_EQ(failureOfTask(client->study("What is love?", kVerse)), "state: Divizivir study is closed.");
}

// Lists the queries in call order since the services started, so a later study's searches are
// added to the earlier ones.
std::vector<std::string> searchedQueries(const testing::StudyServices& services) {
  std::vector<std::string> queries;
  for (const auto& call : services.backend.calls("codexSearch")) queries.push_back(call.data["query"].get<std::string>());
  return queries;
}

// Also cumulative over the life of the services; a test that runs two studies must skip the reads
// of the first.
std::vector<std::string> readBooks(const testing::StudyServices& services) {
  std::vector<std::string> ids;
  for (const auto& call : services.backend.calls("codexRead")) ids.push_back(call.data["id"].get<std::string>());
  return ids;
}

// One id per citation, in the order of the result, so a book cited twice would appear twice.
std::vector<std::string> citedBooks(const DizododavStudyResult& result) {
  std::vector<std::string> ids;
  for (const auto& passage : result.citations) ids.push_back(passage.bookId());
  return ids;
}

TEST_F(DizododavStudyClientTest, SearchesThreeKeywordsAndReadsFourBooksAtMost) {
  // "grace" and "mercy" find the same two works, read once; "hope" finds one more; "charity",
  // the fourth keyword, is never searched although fewer than four books were read.
  services.addWork("g1", "grace mercy", Json::array({{{"text", "The grace of the first work is here."}}}));
  // Found by its title but without a sought word in its text, so it is read and uses up a place,
  // yet yields no citation.
  services.addWork("g2", "grace mercy", Json::array({{{"text", "Nothing of the words sought is here."}}}));
  services.addWork("h1", "hope", Json::array({{{"text", "Hope shown to all who ask for it."}}}));
  services.addWork("c1", "charity", Json::array({{{"text", "Charity is the end of all of it."}}}));
  auto client = makeClient();
  DizododavStudyResult result = platform::runUntilComplete(client->study("grace, mercy, hope and charity", kVerse));
  // The "and" in the question is not searched as a keyword.
  EXPECT_EQ(searchedQueries(services), (std::vector<std::string>{"grace", "mercy", "hope"}));
  EXPECT_EQ(readBooks(services), (std::vector<std::string>{"g1", "g2", "h1"}));
  EXPECT_EQ(citedBooks(result), (std::vector<std::string>{"g1", "h1"}));

  // Of the five works one search finds, four are read.
  for (const char* id : {"h2", "h3", "h4", "h5"}) {
    // With h1 there are now five works for "hope". These four hold no sought word, so h1 remains
    // the one citation however many of them are read.
    services.addWork(id, "hope", Json::array({{{"text", "Nothing of the words sought is here."}}}));
  }
  result = platform::runUntilComplete(client->study("hope", kVerse));
  const std::vector<std::string> read = readBooks(services);
  // The first three reads, g1, g2 and h1, belong to the study above. The new study reads h1 again
  // and then h2 to h4; h5 is the fifth and is left out.
  EXPECT_EQ(std::vector<std::string>(read.begin() + 3, read.end()), (std::vector<std::string>{"h1", "h2", "h3", "h4"}));
  EXPECT_EQ(citedBooks(result), (std::vector<std::string>{"h1"}));
}

TEST_F(DizododavStudyClientTest, RefusesARequestOverItsBudget) {
  // Control characters are written six times as long in JSON: three such passages pass 262,144
  // bytes.
  for (const char* id : {"c1", "c2", "c3"}) {
    services.addWork(id, "charity", Json::array({{{"text", "charity" + std::string(15000, '\x01') + " a b c d"}}}));
  }
  auto client = makeClient();
  EXPECT_EQ(failureOfTask(client->study("charity", kVerse)), "format: Divizivir study exceeds its request budget.");
  EXPECT_EQ(studiesSent(), 0u);
}

TEST_F(DizododavStudyClientTest, ClosingOrAnotherOwnerDuringTheCodexPhaseSendsNothing) {
  // Each entry interrupts by other means, one through the client and one through the owner the
  // provider reports. Both must end with the same message.
  const std::vector<std::pair<const char*, std::function<void(DizododavStudyClientTest&, DizododavStudyClient&)>>>
      interruptions = {{"closed", [](auto&, DizododavStudyClient& client) { client.close(); }},
                       {"another owner", [](auto& t, DizododavStudyClient&) { t.owner = "user-2"; }}};
  for (const auto& [name, interrupt] : interruptions) {
    SCOPED_TRACE(name);
    // Set back in each round, since an interruption may have changed the owner.
    owner = "user-1";
    auto client = makeClient();
    // The hold must be set before the study starts, or the read could be answered before the test
    // gets to interrupt.
    services.backend.holdNext("codexRead");
    auto study = startTask(client->study("What is love?", kVerse));
    // Waits until the read is really held, which puts the study in the middle of its Codex phase
    // when it is interrupted.
    ASSERT_TRUE(platform::pumpMainLoopUntil([this] { return services.backend.heldCount("codexRead") == 1; },
                                            std::chrono::seconds(10)));
    interrupt(*this, *client);
    // The read is answered normally after the interruption, so the study has what it needs to go
    // on and must stop for the changed session alone.
    services.backend.release("codexRead");
    ASSERT_TRUE(study.finish());
    EXPECT_EQ(study.failure(), "Your study session changed. Request a new study.");
  }
  EXPECT_EQ(studiesSent(), 0u);
}

TEST_F(DizododavStudyClientTest, StopsAfter180SecondsAndQueuesTwoStudies) {
  auto client = makeClient();
  // Holding one read keeps the first study running, so the studies started after it have to wait
  // their turn.
  services.backend.holdNext("codexRead");
  auto running = startTask(client->study("What is love?", kVerse));
  ASSERT_TRUE(platform::pumpMainLoopUntil([this] { return services.backend.heldCount("codexRead") == 1; },
                                          std::chrono::seconds(10)));
  auto second = startTask(client->study("What is love?", kVerse));
  auto third = startTask(client->study("What is love?", kVerse));
  auto fourth = startTask(client->study("What is love?", kVerse));
  // One study runs and two wait, so the fourth is refused at once, without waiting for the held
  // read or the clock.
  ASSERT_TRUE(fourth.finish());
  EXPECT_EQ(fourth.failure(), "API queue is full.");
  EXPECT_FALSE(second.done() || third.done());

  // Checks both sides of the limit: still running at 179 seconds, ended when one more second makes
  // 180.
  clock.advance(std::chrono::seconds(179));
  EXPECT_FALSE(running.done());
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(running.finish());
  EXPECT_EQ(running.failure(), "Divizivir study deadline exceeded.");
  services.backend.release("codexRead");
  // Closing ends the two waiting studies, so they can be finished here. How they fail is not
  // compared, just that they end and that nothing was sent.
  client->close();
  ASSERT_TRUE(second.finish() && third.finish());
  EXPECT_EQ(studiesSent(), 0u);
}

TEST_F(DizododavStudyClientTest, ServiceAddress) {
  // Covers plain HTTP to a named host, user information, an empty host, a query, a fragment,
  // another scheme and no scheme. All get the same message.
  std::vector<std::string> refusedAddresses = {"http://ostrel.example.test", "https://user@ostrel.example.test", "https://",
                                               "https://ostrel.example.test/?q=1", "https://ostrel.example.test/#f",
                                               "ftp://ostrel.example.test", "ostrel.example.test"};
  // Plain HTTP is for the loopback address alone, not for names that begin or end with it.
  for (const std::string& host : diro::testing::lookAlikeHosts("127.0.0.1")) {
    refusedAddresses.push_back("http://" + host + ":8080");
  }
  for (const std::string& refused : refusedAddresses) {
    SCOPED_TRACE(refused);
    // The address is checked while the client is being made, so no study has to be started to see
    // the refusal.
    EXPECT_EQ(failureOf([&] { makeClient(refused); }), "argument: Divizivir requires an HTTPS endpoint.");
  }
  // Both the IPv4 and the IPv6 loopback are accepted over HTTP. The clients are made and dropped
  // without asking for a study, so nothing needs to listen on these ports.
  for (const char* loopback : {"http://127.0.0.1:8080", "http://[::1]:8080"}) {
    EXPECT_EQ(failureOf([&] { makeClient(loopback); }), "");
  }
  // The service path replaces any path of the base address.
  auto client = makeClient(services.service.origin() + "/base/");
  EXPECT_EQ(platform::runUntilComplete(client->study("What is love?", kVerse)).bibleStudy, "Bible");
}

// One fetch inside a job of an engine reaching the loopback library.
class DizododavPublicFetchTest : public ::testing::Test {
 protected:
  // Gives the failure text, or empty text on success; the fetched value itself is dropped. Without
  // a body the fetch carries none, and the cap is 4,096 bytes unless a test gives another.
  std::string fetch(std::string uri, std::optional<OrderedJson> body = std::nullopt, std::size_t maxBytes = 4096,
                    std::function<void()> checkScope = [] {}) {
    // Captures copies, because the engine runs the job after this lambda has been handed over.
    std::function<Task<OrderedJson>(DiroApiSession&)> job = [=](DiroApiSession& session) {
      return fetchIn(session, uri, body, maxBytes, checkScope);
    };
    return failureOfTask(engine.execute<OrderedJson>("foreground", std::move(job), "fetch", std::chrono::seconds(30)));
  }

  // A coroutine that takes its arguments by value, so they live in its frame across the wait. The
  // session is a reference and has to stay alive until the fetch ends.
  static Task<OrderedJson> fetchIn(DiroApiSession& session, std::string uri, std::optional<OrderedJson> body,
                                   std::size_t maxBytes, std::function<void()> checkScope) {
    // Kept in a named variable, so the function object outlives the awaited task made from it.
    const codex::DiroCodexFetchJson fetcher = dizododavPublicFetch(session, std::move(checkScope));
    auto fetching = fetcher(std::move(uri), std::move(body), maxBytes);
    OrderedJson value = co_await std::move(fetching);
    co_return value;
  }

  std::string libraryFile(const std::string& path) const {
    return "https://" + services.library.libraryHost() + path;
  }

  // Declared before the engine, which is built with the services' clients: they must exist first
  // and are destroyed last.
  testing::StudyServices services;
  accounts::DiroApiEngine engine{{.dependencies = {.httpClientFactory = services.clients()}}};
};

TEST_F(DizododavPublicFetchTest, OnlyTheLibraryWithinItsCap) {
  services.library.putJson("/ok.json", {{"books", Json::array()}});
  // Correct JSON, but a list at the top level; the fetch accepts an object there and refuses this
  // as an invalid response.
  services.library.putFile("/list.json", "[1, 2]");
  services.library.putFile("/broken.json", "{\"a\":");
  // A lone \xE9 byte is not valid UTF-8, so this is refused although its structure is that of an
  // object.
  services.library.putFile("/latin1.json", "{\"a\":\"\xE9\"}");
  services.library.putFile("/large.json", "{\"a\":\"" + std::string(5000, 'x') + "\"}");
  ScriptedResponse moved;
  moved.status = 301;
  // The target is a file that would be accepted, so a fetch that followed the redirect would
  // succeed and the case would fail.
  moved.headers.set("Location", "/ok.json");
  moved.body = "{}";
  services.library.scriptNext("/moved.json", moved);
  ScriptedResponse chunked;
  // The same 5,008 bytes as the large file, delivered in three pieces, so the cap must also hold
  // when the body arrives in parts.
  chunked.chunks = {"{\"a\":\"", std::string(5000, 'x'), "\"}"};
  services.library.scriptNext("/chunked.json", chunked);

  // Shows first that the library can be reached, so the failures below are not caused by the
  // setup.
  EXPECT_EQ(fetch(libraryFile("/ok.json")), "");
  const std::string unsupported = "format: Unsupported public Codex origin.";
  const std::string invalid = "format: Invalid public Codex response.";
  const std::string overBudget = "format: Public Codex response exceeds its byte budget.";
  // The first three addresses name a file that exists on the library, so their refusal comes from
  // the host, the scheme or the user information and not from a missing file.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://elsewhere.example.test/ok.json", unsupported},
      {"http://" + services.library.libraryHost() + "/ok.json", unsupported},
      {"https://reader@" + services.library.libraryHost() + "/ok.json", unsupported},
      {libraryFile("/missing.json"), "other: Public Codex is unavailable."},
      {libraryFile("/moved.json"), "other: Public Codex is unavailable."},
      {libraryFile("/list.json"), invalid},
      {libraryFile("/broken.json"), invalid},
      {libraryFile("/latin1.json"), invalid},
      {libraryFile("/large.json"), overBudget},
      {libraryFile("/chunked.json"), overBudget},
  };
  // Hosts that merely resemble the library's name are refused like foreign ones.
  for (const std::string& host : diro::testing::lookAlikeHosts(services.library.libraryHost())) {
    SCOPED_TRACE(host);
    EXPECT_EQ(fetch("https://" + host + "/ok.json"), unsupported);
  }
  for (const auto& [uri, failure] : cases) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(fetch(uri), failure);
  }

  // A study that must stop asks for nothing.
  const std::size_t asked = services.library.fileRequests().size();
  // The scope check throws, and its error reaches the caller unchanged instead of becoming a fetch
  // failure. The count below shows that the file was not requested.
  EXPECT_EQ(fetch(libraryFile("/ok.json"), std::nullopt, 4096, [] { throw StateError("changed"); }),
            "state: changed");
  EXPECT_EQ(services.library.fileRequests().size(), asked);
}

TEST_F(DizododavPublicFetchTest, PostsJsonToTheFunctionsHost) {
  services.addWork("w1", "On love", Json::array());
  // The origin is joined to the function name without a slash between them, so it has to end in
  // one. Passing a body is what sets this fetch apart from the file reads above.
  EXPECT_EQ(fetch(codex::DiroCodexSettings::functionsOrigin() + "codexSearch",
                  OrderedJson{{"data", {{"query", "love"}}}}),
            "");
  const auto calls = services.backend.calls("codexSearch");
  // An assertion rather than an expectation, because the lines below index the first call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].data["query"], "love");
  EXPECT_EQ(calls[0].raw.headers.get("accept"), "application/json");
  EXPECT_EQ(calls[0].raw.headers.get("content-type"), "application/json");
}

}  // namespace
}  // namespace diro::study
