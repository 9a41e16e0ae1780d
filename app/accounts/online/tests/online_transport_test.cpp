/*
 * Checks how the service authorises its requests, which replies it accepts and how a wait ends.
 * Tests shape the backend per operation: scriptNext() replaces the next reply, and holdNext()
 * keeps one back until release(), which opens a gap for changing the user or closing the service.
 * Replacing tokenSource_ does the same for the identity token. documentRequests() adds up the
 * document operations, so zero shows that a refusal came before any of them was sent.
 */
#include "online_fixture.h"

#include <diro/platform/completer.h>

namespace diro::accounts {
namespace {

using ::testing::HasSubstr;

TEST_F(OnlineTest, ReadsTypedDocumentsWithTheirIdAndUpdateTime) {
  db_.seedTyped("users/bob", {{"displayName", {{"stringValue", "Bob"}}},
                              {"ringCount", {{"integerValue", "42"}}},
                              {"joined", FakeFirestore::timestamp("2026-01-02T03:04:05Z")}});
  Json bob = run(service_->profile("bob"));
  // The integer is stored as the text "42" and is read as a number, while a timestamp stays text.
  EXPECT_EQ(bob["ringCount"], 42);
  EXPECT_EQ(bob["joined"], "2026-01-02T03:04:05Z");
  // The members with an underscore are not stored fields: the service adds the document's id and
  // update time to what it read.
  EXPECT_EQ(bob["_id"], "bob");
  EXPECT_EQ(bob["_updateTime"], db_.document("users/bob")->updateTime);

  // Every request names the database root and carries the user's identity token.
  const auto request = backend_.requests(FakeFirestore::kGet).back();
  EXPECT_EQ(request.path, "/v1/projects/" + config_.projectId + "/databases/(default)/documents/users/bob");
  EXPECT_EQ(request.headers.get("Authorization"), "Bearer " + tokens_["alice"]);
  EXPECT_EQ(request.headers.get("Content-Type"), "application/json");
}

TEST_F(OnlineTest, RefusesUnsafeOrMissingUsersBeforeAnyRequest) {
  struct Case {
    std::optional<std::string> user;
    const char* sentence;
  };
  // 129 characters is one over the limit. No user and a blank user are both treated as signed out,
  // not as a bad identifier.
  const Case cases[] = {
      {std::string(129, 'u'), "Invalid Online identifier."},
      {std::string(".alice"), "Invalid Online identifier."},
      {std::nullopt, "Sign in to use Kaelo Online."},
      {std::string("  "), "Sign in to use Kaelo Online."},
  };
  for (const auto& c : cases) {
    signedIn_ = c.user;
    EXPECT_EQ(failureOf(service_->profile()), c.sentence);
  }
  signedIn_ = "alice";
  // The slash would lead the request to another path, so the id is refused before a path is built
  // from it.
  EXPECT_EQ(failureOf(service_->profile("../users")), "Invalid Online identifier.");
  EXPECT_EQ(documentRequests(), 0u);
}

TEST_F(OnlineTest, RepliesThatCannotBeTrustedFailWithTheirSentence) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* sentence;
  };
  const std::string otherName = config_.documentsName() + "/users/carol";
  // Each arrange step runs right before its own read, since a scripted reply is used up by the
  // next request of that kind.
  const Case cases[] = {
      {"a reply for another path",
       [&] { backend_.scriptNext(FakeFirestore::kGet, ScriptedResponse::json({{"name", otherName}})); },
       "Online record is unavailable."},
      {"a field of an unknown kind",
       [&] {
         // The name is right and the reply is well formed, but one field of an unknown kind fails
         // the whole read instead of being left out.
         backend_.scriptNext(FakeFirestore::kGet, ScriptedResponse::json(
                                                      {{"name", config_.documentsName() + "/users/bob"},
                                                       {"fields", {{"x", {{"pointValue", 1}}}}}}));
       },
       "Online value is unavailable."},
      {"fields that are not a map",
       [&] {
         backend_.scriptNext(FakeFirestore::kGet, ScriptedResponse::json(
                                                      {{"name", config_.documentsName() + "/users/bob"},
                                                       {"fields", Json::array()}}));
       },
       "Online record is unavailable."},
      {"a refused read", [&] { db_.refusePath("users/bob", 403); }, "This account cannot access this Online request."},
      {"a service failure", [&] { backend_.scriptNext(FakeFirestore::kGet, FakeFirestore::error(503, "UNAVAILABLE", "down")); },
       "Kaelo Online could not confirm this request."},
      {"a body that is not JSON", [&] { backend_.scriptNext(FakeFirestore::kGet, ScriptedResponse::text("<html>")); },
       "Kaelo Online could not complete this request."},
      {"an unreachable service", [&] { backend_.setOffline(true); }, "Kaelo Online could not complete this request."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ(failureOf(service_->profile("bob")), c.sentence);
    // Unlike a scripted reply, being offline and a refused path last beyond one request, so both
    // are lifted before the next case.
    backend_.setOffline(false);
    db_.refusePath("users/bob", 0);
  }
  // Another user's missing profile is a failed read; the own one reads as empty.
  EXPECT_EQ(failureOf(service_->profile("nobody")), "Kaelo Online could not confirm this request.");
  // profileIfPresent() turns the same missing document into an empty object, as profile() does for
  // the own one.
  EXPECT_EQ(run(service_->profileIfPresent("nobody")), Json::object());
  db_.remove("users/alice");
  EXPECT_EQ(run(service_->profile()), Json::object());
}

TEST_F(OnlineTest, TokensMustArriveInTimeAndNotBeBlank) {
  platform::Completer<std::string> late;
  // A coroutine lambda reads its captures from the closure object, so tokenSource_ must not be
  // replaced while this one is still waiting.
  tokenSource_ = [late]() -> platform::Task<std::string> { co_return co_await late; };
  auto failure = start(service_->profile());
  // Lets the operation reach its wait for the token, so that its time limit starts before the
  // manual clock moves.
  platform::drainMainLoop();
  // The limit is 15 seconds: at 14999 ms the operation still waits, and one more millisecond ends
  // it.
  clock_.advance(std::chrono::milliseconds(14999));
  platform::drainMainLoop();
  EXPECT_FALSE(failure->has_value());
  clock_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(outcomeOf(failure), "Kaelo Online could not complete this request.");
  // A token that comes after the limit changes nothing (and leaves nothing waiting).
  late.complete("token-alice");
  platform::drainMainLoop();
  EXPECT_EQ(documentRequests(), 0u);

  // A token that arrives but is blank gets a different sentence from one that is late, and again
  // no document is requested.
  tokenSource_ = []() -> platform::Task<std::string> { co_return " "; };
  EXPECT_EQ(failureOf(service_->profile()), "Sign in again to use Kaelo Online.");
  EXPECT_EQ(documentRequests(), 0u);
}

TEST_F(OnlineTest, AnAccountChangeOrCloseDuringAWaitEndsTheOperation) {
  seedChat("c1", "alice", "bob");
  // The user changes while the destination is read: the post writes nothing.
  backend_.holdNext(FakeFirestore::kGet);
  auto changed = start(service_->postMessage("chats/c1", "hello"));
  // Waiting for the held request makes sure the user changes during the read and not before the
  // operation starts.
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; }));
  signedIn_ = "bob";
  backend_.release(FakeFirestore::kGet);
  EXPECT_EQ(outcomeOf(changed), "Account changed. Open Kaelo Online again.");
  EXPECT_EQ(commits(), 0u);

  // A wait that fails (the connection drops) after the user changed says the account changed.
  signedIn_ = "alice";
  ScriptedResponse dropped;
  dropped.dropConnection = true;
  // The script and the hold apply to the same commit: it is kept back first and loses its
  // connection on release. The change of user in between must win over the connection's own error.
  backend_.scriptNext(FakeFirestore::kCommit, dropped);
  backend_.holdNext(FakeFirestore::kCommit);
  auto broken = start(service_->postMessage("chats/c1", "hello"));
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kCommit) == 1; }));
  signedIn_ = "bob";
  backend_.release(FakeFirestore::kCommit);
  EXPECT_EQ(outcomeOf(broken), "Account changed. Open Kaelo Online again.");

  // Closing while a reply is on its way ends the operation the same way, at once.
  signedIn_ = "alice";
  backend_.holdNext(FakeFirestore::kGet);
  auto closed = start(service_->profile());
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; }));
  service_->close();
  // The outcome is there before the held reply is released, so closing does not wait for the
  // backend.
  EXPECT_EQ(outcomeOf(closed), "Account changed. Open Kaelo Online again.");
  backend_.release(FakeFirestore::kGet);
  // Operations begun after closing get their own sentence. The fixture's destructor closes the
  // service again, so close() has to accept a second call.
  EXPECT_EQ(failureOf(service_->profile()), "Online service is closed.");
}

TEST_F(OnlineTest, ACommitIsConfirmedOnlyByOneDatedResultPerWrite) {
  seedChat("c1", "alice", "bob");
  const Json commitTime = "2026-03-01T00:00:00Z";
  const Json dated = {{"updateTime", "2026-03-01T00:00:00Z"}};
  // A post sends two writes, so only a reply with a valid commit time and exactly two results,
  // each with an update time, confirms it. The rows break one condition at a time: one result,
  // three results, "soon" as the time, an undated second result, no commit time, and a list in
  // place of the object.
  const Json replies[] = {
      {{"commitTime", commitTime}, {"writeResults", Json::array({dated})}},           // one short
      {{"commitTime", commitTime}, {"writeResults", Json::array({dated, dated, dated})}},
      {{"commitTime", "soon"}, {"writeResults", Json::array({dated, dated})}},
      {{"commitTime", commitTime}, {"writeResults", Json::array({dated, Json::object()})}},
      {{"writeResults", Json::array({dated, dated})}},
      Json::array(),
  };
  for (const Json& reply : replies) {
    SCOPED_TRACE(reply.dump());
    backend_.scriptNext(FakeFirestore::kCommit, ScriptedResponse::json(reply));
    EXPECT_EQ(failureOf(service_->postMessage("chats/c1", "hello")), "Write not confirmed. Refresh before trying again.");
  }
}

TEST_F(OnlineTest, QueriesSkipReadTimesAndRefuseForeignOrFailedEntries) {
  const std::string chats = config_.documentsName() + "/chats/";
  const Json chat = {{"name", chats + "c1"},
                     {"fields", {{"participants", FakeFirestore::typedValue(Json::array({"alice", "bob"}))}}}};
  // Of three entries only the middle one holds a document; the bare read time and the null
  // document are passed over without failing the query.
  backend_.scriptNext(FakeFirestore::kRunQuery,
                      ScriptedResponse::json(Json::array({{{"readTime", "2026-01-01T00:00:00Z"}},
                                                          {{"document", chat}},
                                                          {{"document", nullptr}}})));
  auto found = run(service_->recentChats());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["_id"], "c1");

  struct Case {
    Json reply;
    const char* sentence;
  };
  // One bad entry fails the whole query. An error can arrive inside the list, where code 403 gets
  // the access sentence. A document must lie directly in the queried collection: "rooms/c1" is in
  // another one, and "chats/a/b" has a segment too many.
  const Case cases[] = {
      {Json::object(), "Online records are unavailable."},
      {Json::array({5}), "Online records are unavailable."},
      {Json::array({{{"error", {{"code", 403}}}}}), "This account cannot access these Online records."},
      {Json::array({{{"document", {{"name", config_.documentsName() + "/rooms/c1"}}}}}), "Online records could not be verified."},
      {Json::array({{{"document", {{"name", chats + "a/b"}}}}}), "Online records could not be verified."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    backend_.scriptNext(FakeFirestore::kRunQuery, ScriptedResponse::json(c.reply));
    EXPECT_EQ(failureOf(service_->recentChats()), c.sentence);
  }
}

}  // namespace
}  // namespace diro::accounts
