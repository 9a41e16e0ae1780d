#include <diro/accounts/diro_username.h>
#include <diro/accounts/firebase_auth_exception.h>
#include <diro/accounts/firebase_auth_rest_client.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/errors.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_firebase_backend.h>

#include <gtest/gtest.h>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeFirebaseBackend;
using diro::testing::ScriptedResponse;
using platform::Json;
using platform::runUntilComplete;

class IdentityClientTest : public ::testing::Test {
 protected:
  IdentityClientTest()
      : config_(testing::testProjectConfig()),
        backend_(testing::fakeHostsFor(config_)),
        client_(config_, backend_.httpClientFactory()(), clock_) {}

  FirebaseSession signIn(const std::string& email, const std::string& password) {
    return runUntilComplete(client_.signInWithEmailAndPassword(email, password));
  }

  // A session of a fake account, as a sign-in would have left it.
  FirebaseSession sessionOf(const std::string& uid) {
    auto tokens = backend_.issueTokens(uid);
    FirebaseSession session;
    session.identity.uid = uid;
    session.identity.email = backend_.account(uid)->email;
    session.idToken = tokens.idToken;
    session.refreshToken = tokens.refreshToken;
    session.expiresAt = clock_.now() + 10s;
    return session;
  }

  FirebaseProjectConfig config_;
  FakeFirebaseBackend backend_;
  platform::ManualClock clock_;
  FirebaseAuthRestClient client_;
};

TEST_F(IdentityClientTest, SignInSendsTheRequestAndReadsTheSession) {
  const std::string uid = backend_.addAccount("ada@example.test", "secret1", "Ada");
  FirebaseSession session = signIn("  ada@example.test ", "secret1");

  EXPECT_EQ(session.identity.uid, uid);
  EXPECT_EQ(session.identity.email, "ada@example.test");
  // A sign-in reply names neither; the lookup does.
  EXPECT_EQ(session.identity.displayName, std::nullopt);
  EXPECT_TRUE(session.identity.providerIds.empty());
  EXPECT_EQ(session.expiresAt, clock_.now() + 3600s);
  EXPECT_EQ(backend_.uidForIdToken(session.idToken), uid);
  FirebaseIdentity looked = runUntilComplete(client_.lookup(session.idToken));
  EXPECT_EQ(looked.displayName, "Ada");
  EXPECT_EQ(looked.providerIds, std::vector<std::string>{"password"});

  auto requests = backend_.requests("signInWithPassword");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].host, backend_.hosts().identityHost);
  EXPECT_EQ(requests[0].query, "key=" + config_.apiKey);
  EXPECT_EQ(requests[0].headers.get("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].json(), (Json{{"email", "ada@example.test"},
                                      {"password", "secret1"},
                                      {"returnSecureToken", true}}));
}

TEST_F(IdentityClientTest, ErrorRepliesBecomeCodesAndMessages) {
  struct Case {
    const char* name;
    ScriptedResponse reply;
    std::string code;
    std::string message;
    int status;
  };
  const Case cases[] = {
      {"not JSON", ScriptedResponse::text("<html>busy</html>", 400), "HTTP_400",
       "Firebase Authentication request failed.", 400},
      {"code and explanation",
       FakeFirebaseBackend::identityError("TOO_MANY_ATTEMPTS_TRY_LATER : Access disabled for now."),
       "TOO_MANY_ATTEMPTS_TRY_LATER", "TOO_MANY_ATTEMPTS_TRY_LATER : Access disabled for now.", 400},
      {"bare code", FakeFirebaseBackend::identityError("EMAIL_EXISTS"), "EMAIL_EXISTS",
       "EMAIL_EXISTS", 400},
      {"empty message", ScriptedResponse::json(Json{{"error", {{"message", ""}}}}, 503),
       "HTTP_503", "Firebase Authentication request failed.", 503},
      {"error not an object", ScriptedResponse::json(Json{{"error", "EMAIL_EXISTS"}}, 400),
       "HTTP_400", "Firebase Authentication request failed.", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_.scriptNext("signUp", c.reply);
    try {
      runUntilComplete(client_.registerWithEmailAndPassword("new@example.test", "secret1"));
      ADD_FAILURE() << "succeeded";
    } catch (const FirebaseAuthRestException& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.message(), c.message);
      EXPECT_EQ(error.httpStatus(), c.status);
      EXPECT_EQ(error.toString(), "FirebaseAuthRestException(" + c.code + ", HTTP " +
                                      std::to_string(c.status) + "): " + c.message);
    }
  }
}

TEST_F(IdentityClientTest, MalformedSuccessRepliesAreFormatErrors) {
  struct Case {
    Json body;
    std::string message;
  };
  const Case cases[] = {
      {Json::array({1, 2}), "Firebase returned invalid JSON."},
      {Json{{"idToken", "t"}, {"refreshToken", "r"}, {"expiresIn", "60"}},
       "Firebase response did not contain localId."},
      {Json{{"localId", "u"}, {"refreshToken", "r"}, {"expiresIn", "60"}},
       "Firebase response did not contain idToken."},
      {Json{{"localId", "u"}, {"idToken", "t"}, {"refreshToken", ""}, {"expiresIn", "60"}},
       "Firebase response did not contain refreshToken."},
      {Json{{"localId", "u"}, {"idToken", "t"}, {"refreshToken", "r"}, {"expiresIn", "0"}},
       "Firebase response did not contain a valid expiresIn."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.dump());
    backend_.scriptNext("signInWithPassword", ScriptedResponse::json(c.body));
    try {
      signIn("ada@example.test", "secret1");
      ADD_FAILURE() << "succeeded";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  backend_.scriptNext("signInWithPassword", ScriptedResponse::text("not json", 200));
  EXPECT_THROW(signIn("ada@example.test", "secret1"), FormatError);
}

TEST_F(IdentityClientTest, CredentialsAreCheckedBeforeAnyRequest) {
  using Operation = platform::Task<FirebaseSession> (FirebaseAuthRestClient::*)(std::string,
                                                                                std::string);
  struct Endpoint {
    const char* name;
    Operation operation;
  };
  const Endpoint endpoints[] = {
      {"signInWithPassword", &FirebaseAuthRestClient::signInWithEmailAndPassword},
      {"signUp", &FirebaseAuthRestClient::registerWithEmailAndPassword},
  };
  struct Refused {
    std::string email;
    std::string password;
    std::string message;
  };
  const Refused refused[] = {
      {"   ", "secret1", "Email is required."},
      {"\u00a0\u3000", "secret1", "Email is required."},
      {"ada@example.test", "12345", "Firebase passwords require at least six characters."},
      // Five characters, ten bytes.
      {"ada@example.test", "\u00e9\u00e9\u00e9\u00e9\u00e9",
       "Firebase passwords require at least six characters."},
  };
  struct Accepted {
    std::string email;
    std::string password;
    std::string sentEmail;
  };
  const Accepted accepted[] = {
      // Six spaces are a password, sent exactly as typed.
      {"ada@example.test", "      ", "ada@example.test"},
      {" \u00a0ada@example.test\u3000", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       "ada@example.test"},
  };
  const Json session = {{"localId", "uid-1"}, {"idToken", "t"}, {"refreshToken", "r"},
                        {"expiresIn", "3600"}};
  for (const Endpoint& endpoint : endpoints) {
    SCOPED_TRACE(endpoint.name);
    for (const Refused& r : refused) {
      SCOPED_TRACE(r.password);
      try {
        runUntilComplete((client_.*endpoint.operation)(r.email, r.password));
        ADD_FAILURE() << "accepted";
      } catch (const ArgumentError& error) {
        EXPECT_EQ(error.what(), r.message);
      }
    }
    EXPECT_EQ(backend_.requestCount(endpoint.name), 0u);

    for (const Accepted& a : accepted) {
      SCOPED_TRACE(a.password);
      backend_.scriptNext(endpoint.name, ScriptedResponse::json(session));
      EXPECT_EQ(runUntilComplete((client_.*endpoint.operation)(a.email, a.password)).identity.uid,
                "uid-1");
      const auto request = backend_.requests(endpoint.name).back();
      EXPECT_EQ(request.query, "key=" + config_.apiKey);
      EXPECT_EQ(request.headers.get("Content-Type"), "application/json");
      EXPECT_EQ(request.json(), (Json{{"email", a.sentEmail},
                                      {"password", a.password},
                                      {"returnSecureToken", true}}));
    }
  }
}

TEST_F(IdentityClientTest, LookupNeedsExactlyOneUser) {
  const std::string uid = backend_.addAccount("ada@example.test", "secret1");
  FirebaseSession session = sessionOf(uid);
  EXPECT_EQ(runUntilComplete(client_.lookup(session.idToken)).uid, uid);
  EXPECT_EQ(backend_.requests("lookup").at(0).json(), (Json{{"idToken", session.idToken}}));

  try {
    runUntilComplete(client_.lookup(""));
    ADD_FAILURE() << "accepted";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Token is required.");
  }
  EXPECT_EQ(backend_.requestCount("lookup"), 1u);

  struct Case {
    Json users;
    std::string message;
  };
  const Case cases[] = {
      {Json::array(), "Firebase lookup returned no user."},
      {Json("x"), "Firebase lookup returned no user."},
      {Json::array({{{"localId", "a"}}, {{"localId", "b"}}}), "Firebase lookup returned an invalid user."},
      {Json::array({"a"}), "Firebase lookup returned an invalid user."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.users.dump());
    backend_.scriptNext("lookup", ScriptedResponse::json(Json{{"users", c.users}}));
    try {
      runUntilComplete(client_.lookup(session.idToken));
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST_F(IdentityClientTest, RefreshKeepsTheIdentityAndChecksProjectAndUser) {
  const std::string uid = backend_.addAccount("ada@example.test", "secret1", "Ada");
  FirebaseSession session = sessionOf(uid);
  session.identity.displayName = "Kept";
  FirebaseSession refreshed = runUntilComplete(client_.refresh(session));
  EXPECT_EQ(refreshed.identity, session.identity);
  EXPECT_NE(refreshed.idToken, session.idToken);
  EXPECT_EQ(refreshed.expiresAt, clock_.now() + 3600s);
  auto request = backend_.requests("token").at(0);
  EXPECT_EQ(request.headers.get("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.body, "grant_type=refresh_token&refresh_token=" + session.refreshToken);
  EXPECT_EQ(request.query, "key=" + config_.apiKey);

  auto reply = [&](Json changes) {
    Json body = {{"id_token", "new-id"}, {"refresh_token", "new-refresh"}, {"expires_in", "3600"},
                 {"user_id", uid}, {"project_id", config_.projectId}};
    for (auto& [key, value] : changes.items()) {
      if (value.is_null()) {
        body.erase(key);
      } else {
        body[key] = value;
      }
    }
    return ScriptedResponse::json(body);
  };
  // Accepted: the project number in place of the id, and no project at all.
  for (Json accepted : {Json{{"project_id", config_.projectNumber}}, Json{{"project_id", nullptr}}}) {
    backend_.scriptNext("token", reply(accepted));
    EXPECT_EQ(runUntilComplete(client_.refresh(session)).idToken, "new-id");
  }
  struct Refused {
    Json changes;
    std::string message;
  };
  const Refused refused[] = {
      {Json{{"project_id", "other-project"}},
       "Firebase refreshed a token for other-project instead of " + config_.projectId + "."},
      {Json{{"user_id", "someone-else"}},
       "Firebase token refresh changed UID from " + uid + " to someone-else."},
      {Json{{"user_id", nullptr}}, "Firebase response did not contain user_id."},
      {Json{{"id_token", ""}}, "Firebase response did not contain id_token."},
      {Json{{"refresh_token", nullptr}}, "Firebase response did not contain refresh_token."},
      {Json{{"expires_in", "-5"}}, "Firebase response did not contain a valid expires_in."},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.message);
    backend_.scriptNext("token", reply(r.changes));
    try {
      runUntilComplete(client_.refresh(session));
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& error) {
      EXPECT_EQ(error.what(), r.message);
    }
  }
}

TEST_F(IdentityClientTest, DisplayNameUpdateKeepsTheAccount) {
  const std::string uid = backend_.addAccount("ada@example.test", "secret1");
  FirebaseSession session = sessionOf(uid);
  // The service names the account but issues no tokens for a new name alone, so the reply is
  // not a session (the registration keeps the one it has).
  try {
    runUntilComplete(client_.updateDisplayName("  Ada L. ", session));
    ADD_FAILURE() << "accepted";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Firebase response did not contain idToken.");
  }
  EXPECT_EQ(backend_.account(uid)->displayName, "Ada L.");
  EXPECT_EQ(backend_.requests("update").at(0).json(),
            (Json{{"idToken", session.idToken}, {"displayName", "Ada L."}, {"returnSecureToken", true}}));
  // A reply with tokens is the new session.
  backend_.scriptNext("update", ScriptedResponse::json(Json{{"localId", uid},
                                                            {"email", "ada@example.test"},
                                                            {"displayName", "Ada L."},
                                                            {"idToken", "t"},
                                                            {"refreshToken", "r"},
                                                            {"expiresIn", "60"}}));
  FirebaseSession named = runUntilComplete(client_.updateDisplayName("Ada L.", session));
  EXPECT_EQ(named.identity.displayName, "Ada L.");
  EXPECT_EQ(named.idToken, "t");

  try {
    runUntilComplete(client_.updateDisplayName(" \u3000 ", session));
    ADD_FAILURE() << "accepted";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Name is required.");
  }
  EXPECT_EQ(backend_.requestCount("update"), 2u);

  backend_.scriptNext("update", ScriptedResponse::json(Json{{"localId", "other"},
                                                            {"idToken", "t"},
                                                            {"refreshToken", "r"},
                                                            {"expiresIn", "60"}}));
  try {
    runUntilComplete(client_.updateDisplayName("Ada", session));
    ADD_FAILURE() << "accepted";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Firebase changed UID while updating the DIRO name.");
  }
}

TEST_F(IdentityClientTest, ADroppedConnectionIsAnHttpError) {
  backend_.setOffline(true);
  EXPECT_THROW(signIn("ada@example.test", "secret1"), platform::HttpError);
}

}  // namespace
}  // namespace diro::accounts
