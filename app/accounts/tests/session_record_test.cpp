#include <diro/accounts/firebase_project_config.h>
#include <diro/accounts/firebase_session.h>
#include <diro/accounts/secret_tool_firebase_session_store.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using platform::Json;

const SystemTime kNow = SystemTime(std::chrono::seconds(1767225600));

FirebaseSession sessionExpiringIn(std::chrono::seconds life) {
  FirebaseSession session;
  session.identity.uid = "uid-1";
  session.identity.email = "ada@example.test";
  session.idToken = "secret-id-token";
  session.refreshToken = "secret-refresh-token";
  session.expiresAt = kNow + life;
  return session;
}

TEST(FirebaseSessionTest, UsableUntilTwoMinutesBeforeExpiry) {
  EXPECT_FALSE(sessionExpiringIn(119s).isUsableAt(kNow));
  EXPECT_FALSE(sessionExpiringIn(120s).isUsableAt(kNow));
  EXPECT_TRUE(sessionExpiringIn(121s).isUsableAt(kNow));
  FirebaseSession noRefresh = sessionExpiringIn(3600s);
  noRefresh.refreshToken.clear();
  EXPECT_FALSE(noRefresh.isUsableAt(kNow));
  FirebaseSession noId = sessionExpiringIn(3600s);
  noId.idToken.clear();
  EXPECT_FALSE(noId.isUsableAt(kNow));
}

TEST(FirebaseSessionTest, TextFormsNeverShowSecrets) {
  const std::string text = sessionExpiringIn(3600s).toString();
  EXPECT_EQ(text, "FirebaseSession(uid: uid-1, expiresAt: 2026-01-01T01:00:00.000000Z, tokens: [redacted])");
  FirebaseProjectConfig config;
  config.projectId = "demo";
  config.appId = "app-1";
  config.apiKey = "AIzaSECRET";
  EXPECT_EQ(config.toString(), "FirebaseProjectConfig(projectId: demo, appId: app-1, apiKey: [redacted])");
}

TEST(FirebaseSessionTest, ExpiryAcceptsPositiveSecondsAsTextOrInteger) {
  EXPECT_EQ(FirebaseSession::expiryFrom(Json{{"expiresIn", "3600"}}, "expiresIn", kNow), kNow + 1h);
  EXPECT_EQ(FirebaseSession::expiryFrom(Json{{"expires_in", 3600}}, "expires_in", kNow), kNow + 1h);
  for (const Json& bad : {Json("0"), Json("-5"), Json("soon"), Json(0), Json(-5), Json(3600.5),
                          Json(""), Json("36 00"), Json(nullptr), Json("99999999999999999999")}) {
    SCOPED_TRACE(bad.dump());
    try {
      FirebaseSession::expiryFrom(Json{{"expiresIn", bad}}, "expiresIn", kNow);
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Firebase response did not contain a valid expiresIn.");
    }
  }
  EXPECT_THROW(FirebaseSession::expiryFrom(Json::object(), "expiresIn", kNow), FormatError);
}

TEST(FirebaseSessionTest, ConfigurationNamesTheMissingSetting) {
  FirebaseProjectConfig config;
  config.apiKey = "  ";
  config.appId = "app";
  try {
    config.validate();
    ADD_FAILURE() << "accepted";
  } catch (const StateError& error) {
    EXPECT_NE(std::string(error.what()).find("DIRO_FIREBASE_API_KEY"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("service-account"), std::string::npos);
  }
  config.apiKey = "key";
  config.appId = " ";
  EXPECT_NO_THROW(config.validate());
  try {
    config.validate(true);
    ADD_FAILURE() << "accepted";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Missing DIRO_FIREBASE_APP_ID for the DIRO Linux app registration.");
  }
  config.identityOrigin = "https://id.example.test";
  config.secureTokenOrigin = "https://token.example.test";
  EXPECT_EQ(config.identityToolkitEndpoint("lookup"), "https://id.example.test/v1/accounts:lookup?key=key");
  EXPECT_EQ(config.secureTokenEndpoint(), "https://token.example.test/v1/token?key=key");
}

TEST(SessionRecordTest, RecordKeepsMemberOrderAndReadsBack) {
  FirebaseSession session = sessionExpiringIn(3600s);
  session.identity.providerIds = {"password"};
  const std::string text = SecretToolFirebaseSessionStore::encode(session);
  EXPECT_EQ(text,
            R"({"uid":"uid-1","email":"ada@example.test","emailVerified":false,"displayName":null,)"
            R"("providerIds":["password"],"idToken":"secret-id-token","refreshToken":"secret-refresh-token",)"
            R"("expiresAt":"2026-01-01T01:00:00.000000Z"})");
  EXPECT_EQ(SecretToolFirebaseSessionStore::decode(Json::parse(text)), session);
}

TEST(SessionRecordTest, RequiredMembersAndLenientOptionalOnes) {
  Json record = Json::parse(SecretToolFirebaseSessionStore::encode(sessionExpiringIn(3600s)));
  record.erase("providerIds");
  record["emailVerified"] = "true";
  FirebaseSession loaded = SecretToolFirebaseSessionStore::decode(record);
  EXPECT_TRUE(loaded.identity.providerIds.empty());
  EXPECT_FALSE(loaded.identity.emailVerified);
  EXPECT_EQ(loaded.identity.displayName, std::nullopt);

  record["expiresAt"] = "2026-01-01T03:00:00+02:00";
  EXPECT_EQ(SecretToolFirebaseSessionStore::decode(record).expiresAt, kNow + 1h);

  for (const char* member : {"uid", "email", "idToken", "refreshToken", "expiresAt"}) {
    for (const Json& bad : {Json(""), Json(7)}) {
      Json broken = record;
      broken[member] = bad;
      try {
        SecretToolFirebaseSessionStore::decode(broken);
        ADD_FAILURE() << member;
      } catch (const FormatError& error) {
        EXPECT_EQ(error.what(), "Stored Firebase session is missing " + std::string(member) + ".");
      }
    }
  }
  Json badName = record;
  badName["displayName"] = 5;
  EXPECT_THROW(SecretToolFirebaseSessionStore::decode(badName), FormatError);
  Json badTime = record;
  badTime["expiresAt"] = "yesterday";
  EXPECT_THROW(SecretToolFirebaseSessionStore::decode(badTime), FormatError);
}

}  // namespace
}  // namespace diro::accounts
