/*
 * Exercises authenticated calls to Firebase functions against a fake backend that records each
 * request. Most tests go through the signed-in account's controller, which supplies the token; two
 * build the REST client directly to control its token source or its timeout. A call checks the
 * name and data, needs a token, posts the data in an envelope, and unwraps the reply into a value
 * or an exception. Request counts before and after show whether a refusal came before anything was
 * sent.
 */
#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::ScriptedResponse;
using platform::Json;
using platform::runUntilComplete;

class CallableTest : public ::testing::Test {
 protected:
  // Runs the asynchronous call to its end, so tests can compare its value or catch its exception
  // directly.
  Json call(const std::string& name, Json data = Json::object()) {
    return runUntilComplete(account_.controller->callAuthenticated(name, std::move(data)));
  }

  testing::SignedInTestAccount account_;
  // Members are initialised in declaration order, so this reference has to stay below the account
  // it points into.
  FakeFirebaseBackend& backend_ = account_.backend;
};

TEST_F(CallableTest, TheEnvelopeCarriesTheDataAndTheBearerToken) {
  // The handler sends back what it received, so the returned value proves both the data and the
  // user that the token stood for.
  backend_.function("listDiroStore", [](const FakeCallableRequest& request) {
    return FakeFirebaseBackend::result(Json{{"echo", request.data}, {"uid", *request.uid}});
  });
  // The spaces around the name are trimmed: the request is recorded as "listDiroStore" and its
  // path is "/listDiroStore".
  Json value = call("  listDiroStore ", Json{{"page", 2}});
  EXPECT_EQ(value, (Json{{"echo", {{"page", 2}}}, {"uid", account_.uid}}));

  auto calls = backend_.calls("listDiroStore");
  // Stops the test here if there is no call, because the next line indexes the first one.
  ASSERT_EQ(calls.size(), 1u);
  const auto& raw = calls[0].raw;
  EXPECT_EQ(raw.method, "POST");
  EXPECT_EQ(raw.host, backend_.hosts().functionsHost);
  EXPECT_EQ(raw.path, "/listDiroStore");
  EXPECT_EQ(raw.query, "");
  EXPECT_EQ(raw.headers.get("Accept"), "application/json");
  EXPECT_EQ(raw.headers.get("Content-Type"), "application/json");
  EXPECT_EQ(raw.headers.get("Authorization"),
            "Bearer " + account_.controller->session()->idToken);
  // The data travels under a "data" member, so {"page": 2} is sent as {"data": {"page": 2}}.
  EXPECT_EQ(raw.json(), (Json{{"data", {{"page", 2}}}}));
}

TEST_F(CallableTest, RepliesGiveTheirValueOrTheirError) {
  struct Case {
    const char* name;
    ScriptedResponse reply;
    // An empty optional means failure, while a JSON null inside it is an expected success. The
    // "null result" row depends on this difference.
    std::optional<Json> value;  // nothing: a failure
    std::string status;         // of FirebaseCallableRestException; empty: FormatError
    std::string message;
    int httpStatus = 0;
    std::optional<Json> details;
  };
  // An error member that is not null wins over a result, even with HTTP 200, and a null one is
  // ignored. Otherwise "result" wins over "data", even when it is null. Error statuses become
  // lower case with hyphens, so FAILED_PRECONDITION turns into "failed-precondition", and a
  // missing one becomes "internal". Without a message the text depends on the HTTP status: 200
  // gives "returned an error", while 403 and 503 give "probe failed".
  const Case cases[] = {
      {"result", ScriptedResponse::json(Json{{"result", {{"a", 1}}}, {"data", 2}}), Json{{"a", 1}}},
      {"data only", ScriptedResponse::json(Json{{"data", Json::array({1, 2})}}), Json::array({1, 2})},
      {"null result", ScriptedResponse::json(Json{{"result", nullptr}, {"data", 2}}), Json()},
      {"null error", ScriptedResponse::json(Json{{"error", nullptr}, {"result", 5}}), Json(5)},
      {"neither", ScriptedResponse::json(Json::object()), std::nullopt, "",
       "Firebase callable response contained neither result nor data."},
      {"a list", ScriptedResponse::json(Json::array({1})), std::nullopt, "",
       "Firebase callable returned an invalid response."},
      {"not JSON", ScriptedResponse::text("ok", 200), std::nullopt, "",
       "Firebase callable returned an invalid response."},
      {"error member with a result",
       ScriptedResponse::json(Json{{"error", {{"message", "Store is closed."}}}, {"result", 1}}),
       std::nullopt, "internal", "Store is closed.", 200},
      {"403 with HTML", ScriptedResponse::text("<html>Forbidden</html>", 403, "text/html"),
       std::nullopt, "internal", "Firebase callable probe failed.", 403},
      {"500 FAILED_PRECONDITION",
       FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "Inventory is not ready.", 500,
                                          Json{{"code", "inventory-pending"}}),
       std::nullopt, "failed-precondition", "Inventory is not ready.", 500,
       Json{{"code", "inventory-pending"}}},
      {"429 RESOURCE_EXHAUSTED",
       FakeFirebaseBackend::callableError("RESOURCE_EXHAUSTED", "Slow down.", 429), std::nullopt,
       "resource-exhausted", "Slow down.", 429},
      {"error object without message",
       ScriptedResponse::json(Json{{"error", {{"status", "ABORTED"}}}, {"result", 1}}),
       std::nullopt, "aborted", "Firebase callable returned an error.", 200},
      {"error that is not an object", ScriptedResponse::json(Json{{"error", "boom"}}),
       std::nullopt, "internal", "Firebase callable returned an error.", 200},
      {"error status without message",
       ScriptedResponse::json(Json{{"error", {{"status", "UNAVAILABLE"}}}}, 503), std::nullopt,
       "unavailable", "Firebase callable probe failed.", 503},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_.scriptNext("probe", c.reply);
    // The rows share one function name, so its calls add up and each row is measured against its
    // own starting count.
    const std::size_t callsBefore = backend_.calls("probe").size();
    try {
      Json value = call("probe");
      // A failed ASSERT returns from the whole test, so the rows after it are not run.
      ASSERT_TRUE(c.value) << "succeeded with " << value.dump();
      EXPECT_EQ(value, *c.value);
    } catch (const FirebaseCallableRestException& error) {
      ASSERT_FALSE(c.value);
      EXPECT_EQ(error.status(), c.status);
      EXPECT_EQ(error.message(), c.message);
      EXPECT_EQ(error.httpStatus(), c.httpStatus);
      EXPECT_EQ(error.details(), c.details);
      EXPECT_EQ(error.toString(), "FirebaseCallableRestException(" + c.status + ", HTTP " +
                                      std::to_string(c.httpStatus) + "): " + c.message);
    } catch (const FormatError& error) {
      ASSERT_FALSE(c.value);
      // An empty status marks the rows where the reply itself is malformed, as opposed to a reply
      // that reports an error.
      EXPECT_EQ(c.status, "");
      EXPECT_EQ(error.what(), c.message);
    }
    auto calls = backend_.calls("probe");
    // Exactly one more call means that no reply is retried, not even the 429 or the 503.
    ASSERT_EQ(calls.size(), callsBefore + 1);
    EXPECT_EQ(calls.back().uid, account_.uid) << "sent with the account's token";
  }
}

TEST_F(CallableTest, ALostConnectionPassesThroughAndIsNotRetried) {
  backend_.function("probe", [](const FakeCallableRequest&) { return FakeFirebaseBackend::result(1); });
  // The function is registered, so only the lost connection can make this call fail.
  backend_.setOffline(true);
  EXPECT_THROW(call("probe"), platform::HttpError);
  // The attempt is counted although it got no reply; a retry would make this 2.
  EXPECT_EQ(backend_.requestCount("probe"), 1u);
}

TEST_F(CallableTest, AnInvalidNameIsRefusedBeforeAnyTokenOrRequest) {
  // Signing in has already sent requests, so the check at the end compares with this number and
  // not with zero.
  std::size_t before = backend_.server().requests().size();  // the sign-in
  for (const std::string& name : std::vector<std::string>{"", "   ", "1abc", "list-store", "a b", "_x", "caf\u00e9"}) {
    SCOPED_TRACE(name);
    // Runs each name through both entry points, since a check in only one of them would let the
    // other send the request.
    for (int forUid = 0; forUid < 2; ++forUid) {
      try {
        if (forUid) {
          runUntilComplete(account_.controller->callAuthenticatedForUid(account_.uid, name, Json::object()));
        } else {
          call(name);
        }
        ADD_FAILURE() << "accepted";
      } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Callable function name is invalid.");
      }
    }
  }
  // The data is always an object; no data is an empty one.
  EXPECT_THROW(call("probe", Json::array()), ArgumentError);
  backend_.function("probe", [](const FakeCallableRequest&) { return FakeFirebaseBackend::result(1); });
  EXPECT_EQ(runUntilComplete(account_.controller->callAuthenticated("probe", {})), 1);
  EXPECT_EQ(backend_.calls("probe").at(0).raw.json(), (Json{{"data", Json::object()}}));
  // Allows for the one valid call just made. An equal total then shows that the refused names and
  // the array sent nothing.
  ++before;
  EXPECT_EQ(backend_.server().requests().size(), before);
}

TEST_F(CallableTest, ACallForAUserUsesThatUsersTokenOnly) {
  backend_.function("whoAmI", [](const FakeCallableRequest& request) {
    return FakeFirebaseBackend::result(*request.uid);
  });
  EXPECT_EQ(runUntilComplete(account_.controller->callAuthenticatedForUid(account_.uid, "whoAmI",
                                                                          Json::object())),
            account_.uid);
  // The user id is compared with the signed-in account before sending, so data meant for one user
  // does not leave under another's token.
  try {
    runUntilComplete(account_.controller->callAuthenticatedForUid("someone-else", "whoAmI",
                                                                  Json::object()));
    ADD_FAILURE() << "called for another account";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "The signed-in account changed before the request.");
  }
  // Only the first call arrived; the refused one never reached the backend.
  EXPECT_EQ(backend_.calls("whoAmI").size(), 1u);
}

TEST_F(CallableTest, TheTokenSourceIsAskedOnlyWhenNoTokenIsGiven) {
  const std::size_t before = backend_.server().requests().size();  // the sign-in
  // The token source captures this counter by reference, so it is declared before the client and
  // outlives it.
  int asked = 0;
  FirebaseCallableRestClient client(
      account_.config,
      [&asked]() -> platform::Task<std::string> {
        ++asked;
        // A blank token from the source counts as being signed out, just like a blank one passed
        // in by the caller.
        co_return std::string("  ");
      },
      backend_.httpClientFactory()());
  auto refused = [&](std::optional<std::string> token) {
    try {
      runUntilComplete(client.call("probe", Json::object(), std::move(token)));
      ADD_FAILURE() << "called";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "Sign in is required to use this Firebase service.");
    }
  };
  // A blank token still counts as given: the call is refused without falling back to the source.
  refused(std::string("   "));
  EXPECT_EQ(asked, 0);
  // An invalid name is refused before the token source is asked.
  for (const char* name : {"", "1abc", "list-store"}) {
    EXPECT_THROW(runUntilComplete(client.call(name, Json::object())), ArgumentError) << name;
  }
  EXPECT_EQ(asked, 0);
  // With no token at all the source is asked once, and its blank answer leads to the same refusal.
  refused(std::nullopt);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(backend_.server().requests().size(), before);

  FirebaseCallableRestClient failing(
      account_.config,
      []() -> platform::Task<std::string> {
        throw FormatError("Firebase connection is not available yet.");
        // Never reached, but the co_return makes this lambda a coroutine, so the exception arrives
        // through the task as it would from a real token source.
        co_return std::string();
      },
      backend_.httpClientFactory()());
  // The source's own error comes out unchanged instead of turning into the sign-in message.
  EXPECT_THROW(runUntilComplete(failing.call("probe", Json::object())), FormatError);
}

TEST_F(CallableTest, ABackendFunctionCannotStallForever) {
  // The token source can stay empty because the call below passes its token. The limit of 300 ms
  // is far below the 60-second delay, so the timeout has to come first.
  FirebaseCallableRestClient client(
      account_.config, {}, backend_.httpClientFactory()(), 300ms);
  backend_.setDelay("slow", 60000ms);
  backend_.function("slow", [](const FakeCallableRequest&) { return FakeFirebaseBackend::result(1); });
  const std::string token = account_.controller->session()->idToken;
  try {
    runUntilComplete(client.call("slow", Json::object(), token));
    ADD_FAILURE() << "answered";
  } catch (const platform::HttpError& error) {
    // Checks the kind of failure too, because a lost connection throws the same exception type.
    EXPECT_EQ(error.failure(), platform::HttpFailure::timedOut);
  }
}

TEST_F(CallableTest, AfterDisposeNoCallIsMade) {
  // Registered so that a request sent by mistake would succeed and show up, instead of failing for
  // another reason.
  backend_.function("probe", [](const FakeCallableRequest&) { return FakeFirebaseBackend::result(1); });
  account_.controller->dispose();
  EXPECT_THROW(call("probe"), StateError);
  // The exception alone would not prove that nothing was sent, so the recorded calls are checked
  // as well.
  EXPECT_TRUE(backend_.calls("probe").empty());
}

}  // namespace
}  // namespace diro::accounts
