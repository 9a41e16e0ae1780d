/*
 * Exercises the Dirav client against a fake backend: which identities become targets, how a client
 * stays tied to one user, what its frames hold, and how bad replies, refusals and cancellation
 * reach the caller. The fixture supplies the account, the fake service and a client bound to the
 * signed-in user. Replies, holds and hooks are set up before the request they affect, and the
 * recorded frames are then read to tell a request that was sent from one stopped earlier.
 */
#include "dirav_test_fixture.h"

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/testing/fake_firebase_backend.h>

namespace diro::protection {
namespace {

using diro::testing::FakeFirebaseBackend;

// An identity reads user:kind:id, and it is accepted only with exactly three parts, the signed-in
// user's id, a known kind and a well-formed id. The table pairs each identity with its expected
// target, or with nullopt where parsing must throw.
TEST(DiravTargetTest, IdentitiesNameTargetsOnlyOfTheSignedInUser) {
  // Exactly the longest id allowed: 128 characters pass, and the case that appends one more must
  // fail.
  const std::string longId(128, 'a');
  struct Case {
    std::string identity;
    std::optional<DiroDiravTarget> target;
  };
  const std::vector<Case> cases = {
      {"alice:local:f1767225600000000_42", DiroDiravTarget{"local", "f1767225600000000_42"}},
      {"alice:cloud:" + longId, DiroDiravTarget{"cloud", longId}},
      {"alice:shared:vesh_ab-12", DiroDiravTarget{"shared", "vesh_ab-12"}},
      {"bob:local:f1_2", std::nullopt},                 // another account's file
      {"alice:local:f1_2:extra", std::nullopt},         // four parts
      {"alice:vault:f1_2", std::nullopt},               // another kind
      {"alice:cloud:" + longId + "a", std::nullopt},    // an id of 129 characters
      {"alice:cloud:", std::nullopt},                   // an empty id
      {"alice:cloud:a.b", std::nullopt},                // a character outside the id's set
      {"alice:local", std::nullopt},                    // two parts
      {"", std::nullopt},
      {"Alice:local:f1_2", std::nullopt},               // the user id compares exactly
  };
  for (const Case& c : cases) {
    if (c.target) {
      EXPECT_EQ(DiroDiravTarget::fromIdentity(c.identity, "alice"), *c.target) << c.identity;
    } else {
      try {
        DiroDiravTarget::fromIdentity(c.identity, "alice");
        ADD_FAILURE() << c.identity << " was accepted";
      } catch (const FormatError& error) {
        // Every rejected identity gives the same message, whichever part was wrong.
        EXPECT_STREQ(error.what(), "Sign in to the account that protected this file.") << c.identity;
      }
    }
  }
  // With no user id to compare against, even a well-formed identity is refused.
  EXPECT_THROW(DiroDiravTarget::fromIdentity("alice:local:f1_2", ""), FormatError);
  EXPECT_EQ(DiroDiravTarget({"cloud", "profile"}).toJson(), (Json{{"kind", "cloud"}, {"id", "profile"}}));
}

TEST_F(DiravTest, AClientIsBoundToTheUserSignedInWhenItWasMade) {
  EXPECT_EQ(client_->uid(), uid());
  EXPECT_NO_THROW(client_->check());

  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account_.backend, account_.config));
  try {
    // Making a client needs a signed-in user, so the failure comes here and not at the first
    // request.
    DiroDiravClient::auth(signedOut, dependencies());
    ADD_FAILURE() << "a client without a user";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Sign in to use Dirav.");
  }
  signedOut->dispose();

  // Another user on the same session: the client still speaks only for the first, so it stops.
  switchUser();
  // The user is compared at the time of the call, not just when the client was made.
  EXPECT_THROW(client_->check(), StateError);
  EXPECT_EQ(failureOf(client_->request("status", {"local", "f1_2"})), "Account changed.");
  EXPECT_TRUE(dirav_.frames().empty()) << "nothing is sent for another user";
  // The session itself still works: a client made after the switch is bound to the new user.
  EXPECT_EQ(DiroDiravClient::auth(account_.controller, dependencies())->uid(), *account_.controller->uid());
}

TEST_F(DiravTest, FramesCarryTheOperationTargetAndPayloadThroughTheDiravFunction) {
  // The scripted result answers the next call to this function, so it must be set before the
  // request runs.
  account_.backend.scriptNext("diroDirav", FakeFirebaseBackend::result({{"setup", false}}));
  EXPECT_EQ(run(client_->request("vaultProfile", {"cloud", "profile"})), (Json{{"setup", false}}));

  // A payload cannot stand in for the frame's own members.
  run(client_->request("status", {"local", "f1_2"},
                       {{"operation", "unlock"}, {"target", "elsewhere"}, {"note", 1}}));
  const std::vector<Json> frames = dirav_.frames();
  // An assertion that ends the test, because the lines below index both frames.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (Json{{"operation", "vaultProfile"}, {"target", {{"kind", "cloud"}, {"id", "profile"}}}}));
  // The payload's "operation" and "target" lost to the request's own arguments, while "note",
  // which clashes with nothing, was carried along.
  EXPECT_EQ(frames[1],
            (Json{{"operation", "status"}, {"target", {{"kind", "local"}, {"id", "f1_2"}}}, {"note", 1}}));
  const auto calls = account_.backend.calls("diroDirav");
  EXPECT_EQ(calls.at(1).uid, uid()) << "sent as the bound user";
}

TEST_F(DiravTest, RepliesThatAreNoMapsAndRefusalsReachTheCaller) {
  // An array, a string, null and a number: valid JSON, but none is an object, so each must fail
  // the same way instead of being handed to the caller.
  for (const Json& reply : {Json::array({1, 2}), Json("text"), Json(), Json(7)}) {
    account_.backend.scriptNext("diroDirav", FakeFirebaseBackend::result(reply));
    EXPECT_EQ(failureOf(client_->request("status", {"cloud", "file1"})), "Dirav service unavailable.")
        << reply.dump();
  }
  account_.backend.scriptNext("diroDirav", FakeFirebaseBackend::callableError("PERMISSION_DENIED", "Not yours."));
  try {
    run(client_->request("status", {"cloud", "file1"}));
    ADD_FAILURE() << "a refusal was accepted";
  } catch (const accounts::FirebaseCallableRestException& error) {
    // The status arrives as PERMISSION_DENIED and is reported in lower case with a hyphen; the
    // message passes through unchanged. A refusal thus stays distinguishable from an unusable
    // reply.
    EXPECT_EQ(error.status(), "permission-denied");
    EXPECT_EQ(error.message(), "Not yours.");
  }
}

TEST_F(DiravTest, AReplyThatComesBackAfterTheAccountChangedIsNotHandedOut) {
  // Signing out once the service has handled the call lets the check before sending pass, so the
  // failure must come from a second check made on the reply.
  account_.backend.afterEach("diroDirav", [this](const auto&) { signOut(); });
  EXPECT_EQ(failureOf(client_->request("status", {"cloud", "file1"})), "Account changed.");
  EXPECT_EQ(dirav_.frames().size(), 1u) << "the request itself went out";
}

// A request held by the service while its waiter goes: the stop ends it on the wire at once
// (the service sees the connection given up before it answered), the caller hears that it was
// cancelled, and a verification that waited for it says nothing and keeps its status.
TEST_F(DiravTest, AStopEndsTheRequestInFlightAndNothingIsSaidAfterIt) {
  const DiroDiravTarget target{"cloud", "notes"};
  dirav_.putCloudFile(uid(), {"cloud", "notes"}, "plain words");
  dirav_.protect(uid(), {"cloud", "notes"}, passwordPolicy());
  Json status = run(client_->request("status", target));
  // An incident to answer, as the status of a file with three failed tries carries one.
  status["incident"] = {{"id", "incident-1"}, {"status", "unreviewed"}};
  auto verification = DiroDiravVerification::create(client_, target, status, clock_, platform::DiroLocalTimeZone());
  verification->password = "correct horse battery";
  verification->answers = {"Rex", "Elm Road", "Ms Ada"};

  // Each case starts its own kind of wait from a stop token, so one loop can put all three through
  // the same steps.
  struct Case {
    const char* name;
    std::function<platform::Task<void>(platform::CancellationToken)> wait;
  };
  // The lambdas are coroutines that reach their captures through the closure, so this vector and
  // the locals they refer to must outlive every started task.
  const std::vector<Case> cases = {
      // Named tasks: no temporary sits inside a co_await (g++ 12 destroys some twice).
      {"a request", [&](platform::CancellationToken stop) -> platform::Task<void> {
         std::string operation = "status";
         Json payload = Json::object();
         platform::Task<Json> asked = client_->request(std::move(operation), target, std::move(payload), std::move(stop));
         co_await std::move(asked);
       }},
      {"an unlock", [&](platform::CancellationToken stop) -> platform::Task<void> {
         platform::Task<std::optional<Json>> unlocking = verification->unlock(std::move(stop));
         co_await std::move(unlocking);
       }},
      {"an incident answer", [&](platform::CancellationToken stop) -> platform::Task<void> {
         platform::Task<void> answering = verification->respond(true, std::move(stop));
         co_await std::move(answering);
       }},
  };
  // The server's count of abandoned requests runs across the whole loop, so the expected value
  // grows with it: 1, 2, then 3.
  std::size_t givenUp = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::CancellationSource stop;
    // Held before the task starts, so the service can't answer ahead of the stop.
    account_.backend.holdNext(FakeDiravService::kFunction);
    auto waiting = diro::testing::startTask(c.wait(stop.token()));
    // Waits until the request has reached the service. Stopping sooner could test a request that
    // was never sent, which is the separate check at the end.
    ASSERT_TRUE(platform::pumpMainLoopUntil(
        [&] { return account_.backend.heldCount(FakeDiravService::kFunction) == 1u; }, std::chrono::seconds(10)));
    stop.cancel();
    // The hold is still in place, so only the stop can have ended the wait.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return waiting.done(); }, std::chrono::seconds(2)))
        << "the wait outlived its stop";
    EXPECT_EQ(waiting.failure(), "The operation was cancelled.");
    ++givenUp;
    EXPECT_TRUE(platform::pumpMainLoopUntil(
        [&] { return account_.backend.server().requestsClosedBeforeAnswer() == givenUp; }, std::chrono::seconds(10)))
        << "the request stayed on the wire";
    // Released only after the wait has ended, which leaves the function free for the next case and
    // lets the checks below show that nothing was changed afterwards.
    account_.backend.release(FakeDiravService::kFunction);
    EXPECT_EQ(verification->message(), std::nullopt);
    // Cancellation must clear the busy flag on its way out, or the verification would look busy
    // for good.
    EXPECT_FALSE(verification->busy());
    // Compared with the status it was created from: neither the stopped unlock nor the stopped
    // answer may leave a partial update.
    EXPECT_EQ(verification->status(), status);
  }

  // A stop that came first sends nothing.
  const std::size_t frames = dirav_.frames().size();
  platform::CancellationSource stopped;
  stopped.cancel();
  EXPECT_EQ(failureOf(client_->request("status", target, Json::object(), stopped.token())),
            "The operation was cancelled.");
  EXPECT_EQ(dirav_.frames().size(), frames);
}

}  // namespace
}  // namespace diro::protection
