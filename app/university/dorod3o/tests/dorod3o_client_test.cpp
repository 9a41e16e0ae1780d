// The Dorod 3O client on the wire: what each request carries, the one request at a time, the
// token wait, the checks before and after every wait, and the replies it refuses.

#include <diro/university/dorod3o/dorod3o_client.h>

#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/timer.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_dorod3o_brain.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

namespace diro::university {
namespace {

using Brain = diro::testing::FakeDorod3oBrain;
using diro::testing::failureOf;
using diro::testing::startTask;
using platform::runUntilComplete;
using platform::Task;

// Drives a client against a fake Brain and checks both ends: the requests the Brain recorded and
// the failure text the caller gets. makeClient wires a client to the fixture's brain, manual
// clock, signed-in id and token, so a test changes those fields to change what the client sees on
// its next call. Calls that must be caught midway are started with startTask and held, at the
// Brain under a name or in the token provider, then released, cancelled or timed out. Request
// counts show whether a refused call reached the network.
class Dorod3oClientTest : public ::testing::Test {
 protected:
  // The default provider and the account provider read the fixture's fields when they are called,
  // not when the client is built, so a later change to them takes effect. Both capture the
  // fixture, which therefore has to outlive the client.
  std::unique_ptr<Dorod3oClient> makeClient(Dorod3oClient::TokenProvider tokens = {}) {
    if (!tokens) {
      tokens = [this]() -> Task<std::string> { co_return token; };
    }
    return std::make_unique<Dorod3oClient>(Dorod3oClient::Setup{
        .accountId = "uid-1",
        .accountIdProvider = [this] { return signedIn; },
        .tokenProvider = std::move(tokens),
        .dependencies = {.clock = &clock, .httpClientFactory = brain.apiClientFactory()}});
  }
  // The name has a space and a full stop, so the id pathogenic-e-coli in the paths has to be
  // derived from it. 37.25 and 6.5 are exact in binary and print without rounding.
  static Dorod3oScenario scenario() { return Dorod3oScenario("Pathogenic E. coli", "Digestive tract", 37.25, 6.5, 12, true); }
  Dorod3oExperience simulated(Dorod3oClient& client) {
    return runUntilComplete(client.simulate(scenario())).experience();
  }

  Brain brain{dorod3oServiceHost()};
  platform::ManualClock clock;
  // Equals the accountId that makeClient sets; any other value, or none, makes the client refuse.
  std::optional<std::string> signedIn = "uid-1";
  std::string token = "token-1";
};

TEST_F(Dorod3oClientTest, EachRequestCarriesTheTokenAndItsBody) {
  auto client = makeClient();
  // This is the first of the six requests, and it yields the id experience-1 that the later paths
  // contain.
  const Dorod3oExperience experience = simulated(*client);
  (void)runUntilComplete(client->getExperience("pathogenic-e-coli", experience.id()));
  (void)runUntilComplete(client->feedback(experience, "questionable"));
  (void)runUntilComplete(client->interview(experience, "  Why so fast?  "));
  (void)runUntilComplete(client->query("Seen before?", scenario()));
  (void)runUntilComplete(client->status());

  const std::vector<diro::testing::RecordedRequest> sent = brain.requests();
  // An assertion and not an expectation, because the loop below indexes the six expected rows by
  // the number of requests sent.
  ASSERT_EQ(sent.size(), 6u);
  // Rows stand in call order. The interview question goes out without its outer spaces, and the
  // query takes only the entity id and environment from the scenario and adds a limit of 10 that
  // the caller never gave.
  const struct {
    const char* method;
    std::string path;
    std::string body;
  } expected[] = {
      {"POST", "/dorod3o/simulate", "{\"scenario\":" + scenario().toJson().dump() + "}"},
      {"GET", "/dorod3o/entities/pathogenic-e-coli/experiences/experience-1", ""},
      {"POST", "/dorod3o/entities/pathogenic-e-coli/experiences/experience-1/feedback", R"({"signal":"questionable"})"},
      {"POST", "/dorod3o/entities/pathogenic-e-coli/experiences/experience-1/interview", R"({"question":"Why so fast?"})"},
      {"POST", "/dorod3o/brain/query",
       R"({"entity_id":"pathogenic-e-coli","environment":"Digestive tract","question":"Seen before?","limit":10})"},
      {"GET", "/dorod3o/model/status", ""},
  };
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(sent[i].method, expected[i].method);
    EXPECT_EQ(sent[i].host, dorod3oServiceHost());
    EXPECT_EQ(sent[i].path, expected[i].path);
    EXPECT_EQ(sent[i].body, expected[i].body);
    // A missing header reads as an empty string, so it fails as a mismatch instead of throwing.
    EXPECT_EQ(sent[i].headers.get("X-Firebase-Auth").value_or(""), "token-1");
    EXPECT_EQ(sent[i].headers.get("accept").value_or(""), "application/json");
    // Expected on the GET requests too, although their body is empty.
    EXPECT_EQ(sent[i].headers.get("content-type").value_or(""), "application/json; charset=utf-8");
  }
}

TEST_F(Dorod3oClientTest, OneRequestAtATime) {
  auto client = makeClient();
  // Holding the reply keeps the first request running while the second call is made.
  brain.scriptNext(Brain::Route::status, {.hold = "first"});
  auto first = startTask(client->status());
  // Waits until the request has arrived at the Brain; without this the count at the end could not
  // tell one request from none.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return brain.heldCount("first") == 1; }, std::chrono::seconds(10)));
  EXPECT_TRUE(client->busy());
  // The second call fails at once and is not queued. The single recorded request below shows that
  // it sent nothing.
  EXPECT_EQ(failureOf(client->simulate(scenario())), "A Dorod 3O request is already running.");
  brain.release("first");
  ASSERT_TRUE(first.finish());
  EXPECT_EQ(first.failure(), "");
  EXPECT_FALSE(client->busy());
  EXPECT_EQ(brain.requests().size(), 1u);
}

TEST_F(Dorod3oClientTest, CancelEndsTheRequestUnderWay) {
  auto client = makeClient();
  brain.scriptNext(Brain::Route::simulate, {.hold = "slow"});
  auto running = startTask(client->simulate(scenario()));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return brain.heldCount("slow") == 1; }, std::chrono::seconds(10)));
  client->cancel();
  // The client is free as soon as cancel returns, before the cancelled task has been run to its
  // end.
  EXPECT_FALSE(client->busy());
  ASSERT_TRUE(running.finish());
  EXPECT_EQ(running.failure(), "API request cancelled.");
  // The held reply is let go only after its task has failed, so it must not disturb the status
  // call that follows.
  brain.release("slow");
  EXPECT_EQ(failureOf(client->status()), "") << "the client serves the next request";

  // Closing twice must do no harm. Unlike cancel, close is final: the next call fails, and the
  // count stays at two, the cancelled simulate and the status call.
  client->close();
  client->close();
  EXPECT_EQ(failureOf(client->status()), "Dorod 3O account changed or request ended.");
  EXPECT_EQ(brain.requests().size(), 2u);
}

TEST_F(Dorod3oClientTest, TheTokenWaitsTwentySeconds) {
  platform::Completer<std::string> never;
  // The provider waits on its own copy of the completer, so the late complete call below reaches
  // it only if copies share one state.
  auto client = makeClient([never]() -> Task<std::string> { co_return co_await never; });
  auto running = startTask(client->status());
  // Lets the task reach the token wait before the clock moves; otherwise the limit would start
  // counting from the later time.
  platform::drainMainLoop();
  // One millisecond short of the limit the task must still be waiting, and the next millisecond
  // must end it. Together the two steps pin the exact boundary.
  clock.advance(Dorod3oClient::kTokenWait - platform::Milliseconds(1));
  platform::drainMainLoop();
  EXPECT_FALSE(running.done());
  clock.advance(platform::Milliseconds(1));
  ASSERT_TRUE(running.finish());
  // Checks the type of the error, not its text; anything but a time limit is reported with its
  // message.
  try {
    std::rethrow_exception(running.state->error);
  } catch (const platform::TimeLimitExceeded&) {
  } catch (...) {
    ADD_FAILURE() << running.failure();
  }
  EXPECT_TRUE(brain.requests().empty());
  EXPECT_FALSE(client->busy());
  // The late token is dropped.
  never.complete("token-1");
  platform::drainMainLoop();
  EXPECT_TRUE(brain.requests().empty());
}

TEST_F(Dorod3oClientTest, NothingIsSentWithoutTheAccount) {
  // A blank token is answered with the sign-in message, while a missing or different user gets the
  // account message.
  const struct {
    const char* what;
    std::optional<std::string> signedIn;
    std::string token;
    const char* failure;
  } cases[] = {
      {"a blank token", "uid-1", "  ", "Sign in to use the Dorod 3O Brain."},
      {"nobody signed in", std::nullopt, "token-1", "Dorod 3O account changed or request ended."},
      {"another user", "uid-2", "token-1", "Dorod 3O account changed or request ended."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    signedIn = c.signedIn;
    token = c.token;
    auto client = makeClient();
    EXPECT_EQ(failureOf(client->status()), c.failure);
    // A call refused before sending must still give back the one-request slot.
    EXPECT_FALSE(client->busy());
  }
  // The account changes while the token is fetched.
  signedIn = "uid-1";
  // The account matches when the call starts and differs once the token arrives, so only a second
  // check after the wait can refuse it.
  auto client = makeClient([this]() -> Task<std::string> {
    signedIn = "uid-2";
    co_return token;
  });
  EXPECT_EQ(failureOf(client->status()), "Dorod 3O account changed or request ended.");
  // The Brain is shared by all the cases above, so this one check covers every row.
  EXPECT_TRUE(brain.requests().empty());
}

TEST_F(Dorod3oClientTest, RepliesMustBeOfThisRequest) {
  auto client = makeClient();
  const Dorod3oExperience experience = simulated(*client);
  // Turns the flag from true to false. The reply is still a valid scenario, so only the comparison
  // with the one sent can refuse it.
  brain.scriptNext(Brain::Route::simulate, {.edit = [](OrderedJson& reply) { reply["experience"]["scenario"]["qr_mode"] = false; }});
  EXPECT_EQ(failureOf(client->simulate(scenario())), "The returned scenario does not match this run.");
  // The new id is well formed, so it passes the reading rules and fails only because another one
  // was asked for.
  brain.scriptNext(Brain::Route::experience, {.edit = [](OrderedJson& reply) { reply["id"] = "experience-9"; }});
  EXPECT_EQ(failureOf(client->getExperience("pathogenic-e-coli", "experience-1")),
            "The saved experience does not match this run.");
  EXPECT_EQ(failureOf(client->getExperience("pathogenic-e-coli", "experience-404")),
            "The Dorod 3O Brain is unavailable. Try again later.");
  // The hash is part of what makes two records the same, so a rating reply with another hash
  // belongs to a different record.
  brain.scriptNext(Brain::Route::feedback, {.edit = [](OrderedJson& reply) { reply["content_hash"] = "changed"; }});
  EXPECT_EQ(failureOf(client->feedback(experience, "useful")), "The quality rating does not match this experience.");
  // An empty object is valid JSON, so the refusal comes from reading the status fields.
  brain.scriptNext(Brain::Route::status, {.body = "{}"});
  EXPECT_EQ(failureOf(client->status()), "Invalid Dorod 3O text.");
}

TEST_F(Dorod3oClientTest, ArgumentsAreCheckedBeforeAnyRequest) {
  auto client = makeClient();
  const Dorod3oExperience experience = simulated(*client);
  // Taken after the simulation, so that the final comparison counts only what the refused calls
  // sent.
  const std::size_t sent = brain.requests().size();
  EXPECT_EQ(failureOf(client->getExperience("White blood cell", "experience-1")), "Invalid entity identifier.");
  // A derived id never holds two hyphens in a row, because each run of separators becomes one.
  EXPECT_EQ(failureOf(client->getExperience("white--blood", "experience-1")), "Invalid entity identifier.");
  EXPECT_EQ(failureOf(client->getExperience(std::string(129, 'a'), "experience-1")), "Invalid entity identifier.");
  // The entity id is valid here, so the refusal is for the experience id, whose slash would add a
  // segment to the request path.
  EXPECT_EQ(failureOf(client->getExperience("white-blood-cell", "../status")), "Invalid experience identifier.");
  // The records accept unrated as a stored signal, but it cannot be sent as a rating.
  EXPECT_EQ(failureOf(client->feedback(experience, "unrated")), "Invalid quality rating.");
  EXPECT_EQ(failureOf(client->interview(experience, "?")), "Enter a longer question.");
  EXPECT_EQ(failureOf(client->query(std::string(1001, 'q'), scenario())), "Invalid Dorod 3O text.");
  EXPECT_EQ(brain.requests().size(), sent);
  EXPECT_FALSE(client->busy());
}

}  // namespace
}  // namespace diro::university
