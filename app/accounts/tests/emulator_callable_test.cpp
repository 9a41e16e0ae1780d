#include "emulator_fixture.h"

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/platform/http.h>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;

TEST_F(EmulatorTest, CallsCarryTheSignedInUser) {
  auto auth = registered(freshUsername("barbara"));
  const std::string uid = auth->uid().value_or("");
  const Json data = {{"text", "h\u00e9llo"}, {"items", {1, 2.5, nullptr, true}}};

  EXPECT_EQ(runUntilComplete(auth->callAuthenticated(" echo ", data)),
            (Json{{"uid", uid}, {"data", data}}));
  EXPECT_EQ(runUntilComplete(auth->callAuthenticatedForUid(uid, "echo", Json())),
            (Json{{"uid", uid}, {"data", Json::object()}}));
  const auto calls = requestsTo("/echo");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].headers.get("Authorization"), "Bearer " + auth->session()->idToken);
}

TEST_F(EmulatorTest, ErrorStatusesBecomeTheirExceptions) {
  auto auth = registered(freshUsername("frances"));
  struct Case {
    const char* status;  // as the function names it
    const char* expected;
    int httpStatus;
  };
  // The status's HTTP code is the callable protocol's own.
  const Case cases[] = {
      {"invalid-argument", "invalid-argument", 400},
      {"failed-precondition", "failed-precondition", 400},
      {"out-of-range", "out-of-range", 400},
      {"unauthenticated", "unauthenticated", 401},
      {"permission-denied", "permission-denied", 403},
      {"not-found", "not-found", 404},
      {"already-exists", "already-exists", 409},
      {"aborted", "aborted", 409},
      {"resource-exhausted", "resource-exhausted", 429},
      {"cancelled", "cancelled", 499},
      {"unknown", "unknown", 500},
      {"internal", "internal", 500},
      {"data-loss", "data-loss", 500},
      {"unimplemented", "unimplemented", 501},
      {"unavailable", "unavailable", 503},
      {"deadline-exceeded", "deadline-exceeded", 504},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const Json details = {{"field", c.status}};
    try {
      runUntilComplete(auth->callAuthenticated(
          "fail", {{"status", c.status}, {"message", std::string("No: ") + c.status},
                   {"details", details}}));
      ADD_FAILURE() << "the call succeeded";
    } catch (const FirebaseCallableRestException& error) {
      EXPECT_EQ(error.status(), c.expected);
      EXPECT_EQ(error.httpStatus(), c.httpStatus);
      EXPECT_EQ(error.message(), std::string("No: ") + c.status);
      EXPECT_EQ(error.details(), details);
    }
  }

  // A function the project does not have answers 404 with a text page.
  try {
    runUntilComplete(auth->callAuthenticated("missingFunction", Json::object()));
    ADD_FAILURE() << "the call succeeded";
  } catch (const FirebaseCallableRestException& error) {
    EXPECT_EQ(error.status(), "internal");
    EXPECT_EQ(error.httpStatus(), 404);
    EXPECT_EQ(error.message(), "Firebase callable missingFunction failed.");
  }
}

TEST_F(EmulatorTest, SlowFunctionTimesOut) {
  const std::string username = freshUsername("john");
  registered(username);
  // The production bound is 70 s; the controller takes its bound from its dependencies.
  timeouts_.callable = platform::Milliseconds(1500);
  auto auth = signedOutController();
  ASSERT_TRUE(runUntilComplete(auth->signIn(username, kPassword)));
  try {
    runUntilComplete(auth->callAuthenticated("sleep", {{"ms", 60000}}));
    ADD_FAILURE() << "the call succeeded";
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(error.failure(), platform::HttpFailure::timedOut) << error.what();
  }
}

}  // namespace
}  // namespace diro::accounts
