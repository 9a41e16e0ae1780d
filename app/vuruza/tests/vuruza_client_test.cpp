// The discovery client against the loopback stand-in of the Vuruza path, signed in through the
// fake backend.

#include "vuruza_fixtures.h"

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/platform/utf16_text.h>
#include <diro/vuruza/testing/fake_vuruza_service.h>
#include <diro/vuruza/vuruza_client.h>
#include <diro/vuruza/vuruza_errors.h>
#include <diro/vuruza/vuruza_session.h>

#include <gtest/gtest.h>

namespace diro::vuruza {
namespace {

using accounts::testing::SignedInTestAccount;
using platform::Json;
using platform::runUntilComplete;
using platform::Task;
using testing::experienceJson;
using testing::FakeVuruzaService;
using testing::stepJson;
using testing::ultraTripJson;
using testing::VuruzaReply;

// Every request refused for its own content gives this one sentence, whichever bound it broke.
const std::string kInvalidRequest = "Choose a valid area, interests and experience request.";

// Takes the value by copy so that the coroutine's frame owns it; a reference could dangle by the
// time the task is awaited.
Task<OrderedJson> ready(OrderedJson value) { co_return value; }
Task<std::string> readyText(std::string value) { co_return value; }

// The fixtures build OrderedJson while the scripted reply holds Json, so each experience is
// converted through its text.
Json experiencesJson(std::initializer_list<OrderedJson> experiences) {
  Json list = Json::array();
  for (const OrderedJson& experience : experiences) list.push_back(Json::parse(experience.dump()));
  return list;
}

// The client under test gets its context, current uid and token through callbacks into this
// fixture, and sends real HTTP to a service on the loopback. The service turns the token back into
// a uid through the same fake backend that issued it. Time comes from a manual clock, so request
// ids and the time limit are exact. Tests either wait for a discovery with discover() or
// failureOf(), or start one with startDiscovery() and pump the main loop while a reply is held
// back.
class VuruzaClientTest : public ::testing::Test {
 protected:
  std::shared_ptr<VuruzaClient> makeClient(VuruzaTokenSource token = {}) {
    // Without a token source of its own, a test uses the signed-in account's token, requested for
    // the uid the client is bound to.
    if (!token) {
      token = [this] { return account.controller->requireIdTokenForUid(account.uid); };
    }
    return VuruzaClient::create(
        [this](std::string query) {
          queries.push_back(query);
          // The context is read at each call, so a test can change the member between two
          // discoveries without building a new client.
          return ready(context);
        },
        [this] {
          // The count lets a test see how far the client has come in a reply, because it asks for
          // the uid again as parts arrive.
          ++uidReads;
          return account.controller->uid();
        },
        account.uid, std::move(token),
        {.origin = service.origin(), .makeHttpClient = service.httpClientFactory(), .clock = &clock});
  }

  VuruzaDiscoveryRequest request(std::string mode = "discover") const {
    VuruzaDiscoveryRequest r;
    r.preferences = VuruzaPreferences({.interests = {"jazz", "sea"}, .area = "Oslo", .radiusKm = 40});
    r.mode = std::move(mode);
    return r;
  }

  std::vector<VuruzaExperience> discover(VuruzaDiscoveryRequest r) {
    // The real-time ceiling only stops a hanging test; the client's own limit runs on the manual
    // clock.
    return runUntilComplete(client->discover(std::move(r)), std::chrono::seconds(20));
  }

  // The sentence the discovery failed with, or "".
  std::string failureOf(VuruzaDiscoveryRequest r) {
    try {
      discover(std::move(r));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  // Starts a discovery on its own; backgroundFailure gets its sentence and backgroundDone is
  // set when it ends.
  void startDiscovery(VuruzaDiscoveryRequest r) {
    // The lambda captures nothing and takes everything as parameters, because its closure is gone
    // before the coroutine ends while the parameters live on in the frame. The shared_ptr keeps
    // the client alive as long. The failure is stored before done is set, so whoever sees done can
    // read the sentence.
    platform::spawn([](std::shared_ptr<VuruzaClient> client, VuruzaDiscoveryRequest r,
                       std::string* failure, bool* done) -> Task<void> {
      try {
        Task<std::vector<VuruzaExperience>> asking = client->discover(std::move(r));
        co_await std::move(asking);
      } catch (const std::exception& error) {
        *failure = error.what();
      }
      *done = true;
    }(client, std::move(r), &backgroundFailure, &backgroundDone));
  }

  bool waitUntil(const std::function<bool()>& condition) {
    return platform::pumpMainLoopUntil(condition, std::chrono::seconds(10));
  }

  // Only the controller's current uid changes. account.uid keeps the first account, and so does
  // the client that was built with it.
  void signInAnotherAccount() {
    account.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"),
                               SignedInTestAccount::kPassword);
    ASSERT_TRUE(runUntilComplete(account.controller->signIn("other", SignedInTestAccount::kPassword)));
  }

  SignedInTestAccount account;
  FakeVuruzaService service{
      [this](const std::string& token) { return account.backend.uidForIdToken(token); }};
  // Midnight UTC on 1 June 2026 is 1780272000 seconds after the epoch, which the request ids show
  // in microseconds.
  platform::ManualClock clock{std::chrono::sys_days(std::chrono::year(2026) / 6 / 1)};
  // A discovery needs a non-empty "personal_ul"; tests that want a refusal replace this value.
  OrderedJson context = {{"personal_ul", {"Walks by the sea"}}, {"interest_keywords", {"jazz"}}};
  std::vector<std::string> queries;
  int uidReads = 0;
  std::string backgroundFailure;
  bool backgroundDone = false;
  // Declared last, because makeClient() reads the account, the service and the clock, which must
  // exist by then.
  std::shared_ptr<VuruzaClient> client = makeClient();
};

TEST_F(VuruzaClientTest, SendsOneRequestWithTheContextAndReturnsTheExperiences) {
  service.answer({.experiences = experiencesJson({experienceJson("e1")})});
  VuruzaDiscoveryRequest asked = request();
  asked.preferences = asked.preferences.copyWith(true);
  asked.issue = "Lost my job";
  std::vector<VuruzaExperience> found = discover(asked);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], testing::experience("e1"));

  ASSERT_EQ(service.requestCount(), 1u);
  EXPECT_EQ(service.callers(), std::vector<std::string>{account.uid});
  const Json body = service.requestBodies()[0];
  std::vector<std::string> members;
  // The raw body is parsed again as OrderedJson, so that the order in which the members were sent
  // can be compared.
  const OrderedJson sent = OrderedJson::parse(service.server().requests()[0].body);
  for (const auto& [key, value] : sent.items()) {
    members.push_back(key);
  }
  EXPECT_EQ(members, (std::vector<std::string>{"protocol", "requestId", "context", "preferences",
                                               "mode", "issue", "issueKind", "reflections",
                                               "previous"}));
  EXPECT_EQ(body["protocol"], "ostrel.vuruza.v1");
  // The id is the clock in microseconds, a dash and a counter starting at 0. The clock stands
  // still in this test, so only the counter tells the next request, ending in -1, from this one.
  EXPECT_EQ(body["requestId"], "1780272000000000-0");
  EXPECT_EQ(body["context"], Json::parse(context.dump()));
  EXPECT_EQ(body["preferences"]["travel"], false);
  EXPECT_EQ(body["issue"], "") << "only mode switch sends its issue";
  // The issue would follow the last space. In discover mode it is left out of the query as well as
  // the body, and the space stays.
  EXPECT_EQ(queries.at(0),
            "Find meaningful memorable experiences within 40 km of Oslo. Interests: jazz, sea. ");
  const platform::HttpHeaders& headers = service.server().requests()[0].headers;
  EXPECT_EQ(headers.get("Content-Type").value_or(""), "application/json");

  service.answer({.experiences = experiencesJson({ultraTripJson("u1", "2026-10-17T09:00:00+01:00")})});
  VuruzaDiscoveryRequest ultra = request("ultra");
  EXPECT_EQ(discover(ultra).size(), 1u);
  EXPECT_EQ(service.requestBodies()[1]["requestId"], "1780272000000000-1");
  // request() never sets travel, so it is the mode ultra that turns it on. The query changes too:
  // it drops the radius and treats the area as the place of departure.
  EXPECT_EQ(service.requestBodies()[1]["preferences"]["travel"], true);
  EXPECT_EQ(queries.at(1),
            "Choose a destination anywhere in the world for a meaningful trip departing from Oslo. "
            "Interests: jazz, sea.");

  VuruzaDiscoveryRequest change = request("switch");
  change.issue = "Moved to a new city";
  change.issueKind = "ongoing";
  // A reply without experiences is a valid answer and gives an empty list, not an error.
  service.answer({});
  EXPECT_TRUE(discover(change).empty());
  EXPECT_EQ(service.requestBodies()[2]["issue"], "Moved to a new city");
  EXPECT_EQ(queries.at(2), "Find meaningful memorable experiences within 40 km of Oslo. "
                           "Interests: jazz, sea. Moved to a new city");
}

// The cases come mostly in pairs, with the largest accepted value next to the first refused one.
// Text is measured in UTF-16 units: the wave emoji takes two, so 2000 of them make exactly 4000
// although they fill 8000 bytes in UTF-8.
TEST_F(VuruzaClientTest, RequestsOutsideTheBoundsAreNotSent) {
  auto with = [&](std::function<void(VuruzaDiscoveryRequest&)> change) {
    VuruzaDiscoveryRequest r = request();
    change(r);
    return r;
  };
  auto interests = [](std::size_t count, std::size_t length) {
    // All the interests are the same string, so the case of 257 also shows that repeats are
    // counted and not folded together first.
    return std::vector<std::string>(count, std::string(length, 'i'));
  };
  struct Case {
    const char* name;
    VuruzaDiscoveryRequest asked;
    std::string failure;
  } cases[] = {
      {"switch with a blank issue", with([](auto& r) { r.mode = "switch"; r.issue = "   "; }), kInvalidRequest},
      {"issue of 4000", with([](auto& r) { r.issue = std::string(4000, 'x'); }), ""},
      {"issue of 4001", with([](auto& r) { r.issue = std::string(4001, 'x'); }), kInvalidRequest},
      {"issue of 2000 emoji (4000 units)",
       with([](auto& r) { r.mode = "switch"; r.issue = [] { std::string s; for (int i = 0; i < 2000; ++i) s += "\U0001F30A"; return s; }(); }),
       ""},
      {"issue of 2001 emoji", with([](auto& r) { r.issue = [] { std::string s; for (int i = 0; i < 2001; ++i) s += "\U0001F30A"; return s; }(); }),
       kInvalidRequest},
      {"area of 300", with([](auto& r) { r.preferences = VuruzaPreferences({.area = std::string(300, 'a')}); }), ""},
      {"area of 301", with([](auto& r) { r.preferences = VuruzaPreferences({.area = std::string(301, 'a')}); }), kInvalidRequest},
      {"blank area", with([](auto& r) { r.preferences = VuruzaPreferences({.area = " "}); }), kInvalidRequest},
      {"256 interests", with([&](auto& r) { r.preferences = VuruzaPreferences({.interests = interests(256, 3), .area = "Oslo"}); }), ""},
      {"257 interests", with([&](auto& r) { r.preferences = VuruzaPreferences({.interests = interests(257, 3), .area = "Oslo"}); }), kInvalidRequest},
      {"an interest of 120", with([&](auto& r) { r.preferences = VuruzaPreferences({.interests = interests(1, 120), .area = "Oslo"}); }), ""},
      {"an interest of 121", with([&](auto& r) { r.preferences = VuruzaPreferences({.interests = interests(1, 121), .area = "Oslo"}); }), kInvalidRequest},
      {"issue kind later", with([](auto& r) { r.issueKind = "later"; }), kInvalidRequest},
      {"mode explore", with([](auto& r) { r.mode = "explore"; }), kInvalidRequest},
  };
  for (const Case& c : cases) {
    const std::size_t sent = service.requestCount();
    EXPECT_EQ(failureOf(c.asked), c.failure) << c.name;
    // An accepted request raises the count by one and a refused one leaves it, so a refusal has to
    // come before anything is sent.
    EXPECT_EQ(service.requestCount(), sent + (c.failure.empty() ? 1 : 0)) << c.name;
  }
  // A long switch issue makes the query longer than 4000 units: it is cut, not refused.
  VuruzaDiscoveryRequest longIssue = request("switch");
  // The issue is 3994 units long and passes its own bound of 4000. The text before it takes 82, so
  // the query would be 4076 units; the last 76 are cut, "tail" among them.
  longIssue.issue = std::string(3990, 'x') + "tail";
  EXPECT_EQ(failureOf(longIssue), "");
  EXPECT_EQ(platform::utf16Length(queries.back()), 4000);
  EXPECT_EQ(queries.back().back(), 'x');
}

TEST_F(VuruzaClientTest, ReflectionsAndPreviousAreBounded) {
  VuruzaDiscoveryRequest r = request();
  for (int i = 0; i < 25; ++i) {
    // Each of the 25 notes is followed by a blank one. If blanks used up places, the 20 kept would
    // end at "note 9"; they are dropped first, so the last is "note 19". The overlong first note
    // is cut to 2000 and not dropped.
    r.reflections.push_back(i == 0 ? std::string(2500, 'r') : "note " + std::to_string(i));
    r.reflections.push_back(" ");
  }
  // The list is sent newest first and a repeated id keeps its latest place, so "a" comes before
  // "c" and "b". The empty id and the one of 5000 are left out whole, since a shortened id would
  // no longer name anything, while 4096 still fits.
  r.previous = {"a", "b", "c", "a", "", std::string(5000, 'p'), std::string(4096, 'q')};
  discover(r);
  const Json body = service.requestBodies().at(0);
  ASSERT_EQ(body["reflections"].size(), 20u);
  EXPECT_EQ(body["reflections"][0].get<std::string>().size(), 2000u);
  EXPECT_EQ(body["reflections"][19], "note 19");
  EXPECT_EQ(body["previous"], Json({std::string(4096, 'q'), "a", "c", "b"}));
}

TEST_F(VuruzaClientTest, ContextAndTokenMustBeThere) {
  context = {{"interest_keywords", {"jazz"}}};
  EXPECT_EQ(failureOf(request()), "Your UL corpus is unavailable for Vuruza.");
  // An empty list is refused just like a missing member.
  context = {{"personal_ul", Json::array()}};
  EXPECT_EQ(failureOf(request()), "Your UL corpus is unavailable for Vuruza.");
  // The context is valid again here, so the next failure can only come from the blank token.
  context = {{"personal_ul", {"x"}}};
  client = makeClient([] { return readyText("  "); });
  EXPECT_EQ(failureOf(request()), "Sign in to use Vuruza.");
  EXPECT_EQ(service.requestCount(), 0u);
  // This one value already fills 1 MiB, so the context with its other members and punctuation is
  // larger than that.
  context["huge"] = std::string(1048576, 'c');
  client = makeClient();
  EXPECT_EQ(failureOf(request()), "Vuruza context is too large for this request.");
  // None of the four failures reached the service.
  EXPECT_EQ(service.requestCount(), 0u);
}

// Each case scripts one reply and expects either a sentence or a number of experiences. One bad
// experience spoils the whole reply; a repeated id is the exception, as the second is dropped and
// the first kept.
TEST_F(VuruzaClientTest, RepliesThatBreakARuleAreRefusedWhole) {
  auto experiences = [](int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(Json::parse(experienceJson("e" + std::to_string(i)).dump()));
    return list;
  };
  OrderedJson twoSteps = experienceJson("two", 120);
  // The steps fill the 120 minutes without a gap, 90 and then 30, so the only thing wrong with
  // this trip is having two steps outside ultra.
  twoSteps["steps"] = OrderedJson::array({stepJson(0, 90), stepJson(90, 30)});
  OrderedJson hundred = experienceJson("h");
  hundred["estimatedTotal"] = 100;
  OrderedJson over = experienceJson("o");
  // One hundredth above the limit of 100, next to a trip of exactly 100 that is still accepted.
  over["estimatedTotal"] = 100.01;
  OrderedJson untotalled = experienceJson("u");
  // A missing total cannot be shown to fit a limit, so under a limit it is refused like one that
  // is too high.
  untotalled.erase("estimatedTotal");
  const std::string invalid = "Invalid Vuruza response.";
  const std::string exceeds = "The complete Vuruza trip exceeds the spending limit.";
  struct Case {
    const char* name;
    VuruzaReply reply;
    std::string mode;
    std::optional<double> limit;
    std::string failure;
    std::size_t count;
  } cases[] = {
      {"no experiences", {}, "discover", {}, "", 0},
      {"8 experiences", {.experiences = experiences(8)}, "discover", {}, "", 8},
      {"9 experiences", {.experiences = experiences(9)}, "discover", {}, invalid, 0},
      {"2 trips in ultra",
       {.experiences = experiencesJson({ultraTripJson("u1", "2026-10-17T09:00:00Z"),
                                        ultraTripJson("u2", "2026-10-17T09:00:00Z")})},
       "ultra", {}, invalid, 0},
      {"a one-step trip in ultra", {.experiences = experiences(1)}, "ultra", {},
       "Invalid Vuruza itinerary.", 0},
      {"another request id", {.experiences = experiences(1), .requestId = "1-0"}, "discover", {}, invalid, 0},
      {"another protocol", {.experiences = experiences(1), .protocol = "ostrel.vuruza.v2"}, "discover", {}, invalid, 0},
      {"not JSON", {.body = "{\"protocol\":"}, "discover", {}, invalid, 0},
      {"an experience that is a list", {.experiences = Json::array({Json::array()})}, "discover", {},
       "Invalid Vuruza experience.", 0},
      {"two steps in discover", {.experiences = experiencesJson({twoSteps})}, "discover", {},
       "Invalid Vuruza itinerary.", 0},
      {"one id twice", {.experiences = experiencesJson({experienceJson("a"), experienceJson("a", 60)})},
       "discover", {}, "", 1},
      {"a total of exactly the limit", {.experiences = experiencesJson({hundred})}, "discover", 100.0, "", 1},
      {"a total over the limit", {.experiences = experiencesJson({hundred, over})}, "switch", 100.0, exceeds, 0},
      {"no total under a limit", {.experiences = experiencesJson({untotalled})}, "discover", 100.0, exceeds, 0},
      {"status 503", {.status = 503}, "discover", {}, "Vuruza discovery is not available on the backend yet.", 0},
      {"status 404", {.status = 404}, "discover", {}, "Vuruza discovery is not available on the backend yet.", 0},
      {"status 500", {.status = 500}, "discover", {}, "Vuruza could not complete discovery. Try again.", 0},
      {"status 201", {.status = 201}, "discover", {}, "Vuruza could not complete discovery. Try again.", 0},
      {"a redirect", {.status = 302}, "discover", {}, "Vuruza could not complete discovery. Try again.", 0},
      {"262,144 bytes", {.experiences = experiences(1), .paddedTo = 262144}, "discover", {}, "", 1},
      {"262,145 bytes", {.experiences = experiences(1), .paddedTo = 262145}, "discover", {},
       "Vuruza response is too large.", 0},
  };
  for (const Case& c : cases) {
    VuruzaDiscoveryRequest r = request(c.mode);
    // A switch without an issue would be refused before sending, and the scripted reply would
    // never be read.
    if (c.mode == "switch") r.issue = "A change";
    // This replaces the preferences entirely, so the area has to be given again; without one the
    // request would be refused.
    if (c.limit) r.preferences = VuruzaPreferences({.area = "Oslo", .maxSpend = *c.limit});
    VuruzaReply reply = c.reply;
    if (reply.status == 302) {
      reply.body = "";
    }
    service.scriptNext(reply);
    // Stays 0 when the discovery throws, which is why the failing cases expect a count of 0.
    std::size_t count = 0;
    std::string failure;
    try {
      count = discover(r).size();
    } catch (const std::exception& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, c.failure) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
  }
}

TEST_F(VuruzaClientTest, TheTimeLimitAbortsTheRequest) {
  service.answer({.hold = "late"});
  startDiscovery(request());
  // The request must have reached the service before time moves, so that it is the wait for the
  // reply that runs out.
  ASSERT_TRUE(waitUntil([&] { return service.heldCount("late") == 1; }));
  clock.advance(std::chrono::seconds(89));
  // Lets a timer that was already due run, so that the next check proves the limit has not passed
  // at 89 seconds. The one further second brings it to 90.
  platform::drainMainLoop();
  EXPECT_FALSE(backgroundDone);
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitUntil([&] { return backgroundDone; }));
  EXPECT_EQ(backgroundFailure, "Vuruza discovery timed out.");
  // The service sees its connection closed, so the time limit ends the transfer itself and not
  // just the caller's wait.
  EXPECT_TRUE(waitUntil([&] { return service.requestsClosedBeforeAnswer() == 1; }));
}

TEST_F(VuruzaClientTest, AnotherAccountMidReplyEndsTheDiscovery) {
  // Half the reply arrives; the rest, which would also make it too large, waits for the test.
  service.answer({.experiences = experiencesJson({experienceJson("e1")}),
                  .paddedTo = 300000,
                  .chunkBytes = 150000,
                  .holdChunks = "rest"});
  startDiscovery(request());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return service.requestCount() == 1; },
                                          std::chrono::seconds(10)));
  // The client checks the account once the head has come and again for the first chunk.
  const int readsAtRequest = uidReads;
  // Two further reads mean that the head and the first chunk were accepted under the old account.
  // Only then does the switch fall between two chunks.
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] { return service.heldCount("rest") == 1 && uidReads >= readsAtRequest + 2; },
      std::chrono::seconds(10)));
  signInAnotherAccount();
  EXPECT_FALSE(backgroundDone);
  // The second chunk brings the reply to 300000 bytes, over the limit of 262144. The account has
  // to be checked before the size, or the failure would be the one about a response that is too
  // large.
  service.release("rest");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backgroundDone; }, std::chrono::seconds(10)));
  EXPECT_EQ(backgroundFailure, kVuruzaAccountChanged);
  // The client stays bound to its first uid, so it refuses new requests too, and the count below
  // shows that nothing more was sent.
  EXPECT_EQ(failureOf(request()), kVuruzaAccountChanged);
  EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(VuruzaClientTest, CloseAbortsWhatIsInFlight) {
  service.answer({.hold = "never"});
  startDiscovery(request());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return service.heldCount("never") == 1; },
                                          std::chrono::seconds(10)));
  client->close();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backgroundDone; }, std::chrono::seconds(10)));
  // A closed client gives the same sentence as a changed account, so callers have one case to
  // handle.
  EXPECT_EQ(backgroundFailure, kVuruzaAccountChanged);
  // The held reply is never released; the connection ends because close() drops it.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return service.requestsClosedBeforeAnswer() == 1; },
                                          std::chrono::seconds(10)));
  EXPECT_EQ(failureOf(request()), kVuruzaAccountChanged);
  EXPECT_EQ(service.requestCount(), 1u);
  EXPECT_TRUE(queries.size() == 1) << "a closed client asks for no context";
}

// The session's own refresh and the page's request ask for the same thing while the reply is held,
// so they have to share one call to the service and both get its result.
TEST_F(VuruzaClientTest, ThePageAndTheRefreshReachTheServiceOnce) {
  testing::TemporaryHome home;
  auto store = VuruzaStore::onDevice(account.uid, {.clock = &clock});
  runUntilComplete(store->load());
  // Saved before the session starts, so that initialize() has preferences with which to begin its
  // refresh.
  runUntilComplete(store->savePreferences(request().preferences));
  auto session = VuruzaSession::create(
      [this](VuruzaDiscoveryRequest r) { return client->discover(std::move(r)); },
      [this] { return account.controller->uid(); }, [this] { client->close(); }, account.uid,
      store, {.clock = &clock});
  service.answer({.experiences = experiencesJson({experienceJson("e1")}), .hold = "reply"});
  // This returns while the reply is still held, so the refresh runs on in the background and does
  // not delay the start.
  runUntilComplete(session->initialize());
  ASSERT_TRUE(waitUntil([&] { return service.heldCount("reply") == 1; }));

  VuruzaDiscoveryRequest same;
  // The stored preferences with everything else left at its defaults make this request equal to
  // the refresh's own, which is what lets the two be joined.
  same.preferences = store->preferences();
  std::vector<VuruzaExperience> pageGot;
  platform::spawn([](std::shared_ptr<VuruzaSession> s, VuruzaDiscoveryRequest r,
                     std::vector<VuruzaExperience>* got) -> Task<void> {
    Task<std::vector<VuruzaExperience>> asking = s->recommend(std::move(r));
    *got = co_await std::move(asking);
  }(session, same, &pageGot));
  // Lets the page's request reach the session before the reply is released. If it came after the
  // refresh had ended, there would be nothing left to join.
  platform::drainMainLoop();
  service.release("reply");
  // The page receives the list directly and the refresh puts its own into the store, so both have
  // to show up.
  ASSERT_TRUE(waitUntil([&] { return pageGot.size() == 1 && store->suggestions().size() == 1; }));
  EXPECT_EQ(service.requestCount(), 1u);
  runUntilComplete(session->close());
}

}  // namespace
}  // namespace diro::vuruza
