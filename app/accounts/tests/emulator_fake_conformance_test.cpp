// The loopback fake backend (testing/backend) that the other accounts tests use must answer as
// the emulators do: the same requests go to both, and the parts of each reply that a client can
// see (status, members, error codes and messages) must agree.

#include "emulator_fixture.h"

#include <diro/accounts/diro_username.h>
#include <diro/testing/fake_firebase_backend.h>

#include <set>

namespace diro::accounts {
namespace {

using platform::Json;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using HttpClientFactory = std::function<std::shared_ptr<platform::HttpClient>()>;

// What a client can see of a reply. Lookup replies list many stored fields besides the
// account's; only the members an identity client reads are compared there.
Json shapeOf(const platform::HttpResponse& reply) {
  Json shape = {{"status", reply.status}};
  Json body = Json::parse(reply.body, nullptr, false);
  if (body.is_discarded()) {
    shape["json"] = false;
    return shape;
  }
  auto members = [](const Json& object) {
    std::set<std::string> names;
    for (const auto& [name, value] : object.items()) names.insert(name);
    return Json(names);
  };
  if (!body.is_object()) return shape;
  shape["members"] = members(body);
  if (body.contains("error") && body["error"].is_object()) {
    const Json& error = body["error"];
    shape["error"] = {{"members", members(error)},
                      {"message", error.value("message", "")},
                      {"status", error.value("status", "")},
                      {"code", error.value("code", 0)}};
  }
  if (body.contains("users") && body["users"].is_array() && !body["users"].empty()) {
    static const std::set<std::string> kRead = {"localId", "email", "emailVerified",
                                                "displayName", "providerUserInfo"};
    std::set<std::string> read;
    for (const auto& [name, value] : body["users"][0].items()) {
      if (kRead.count(name)) read.insert(name);
    }
    shape["user"] = read;
  }
  return shape;
}

class Exchange {
 public:
  Exchange(const FirebaseProjectConfig& config, const HttpClientFactory& clients)
      : config_(config), http_(clients()) {}

  Json identity(const std::string& operation, const Json& body, bool withKey = true) {
    std::string url = withKey ? config_.identityToolkitEndpoint(operation)
                              : config_.identityOrigin + "/v1/accounts:" + operation;
    return send(platform::HttpRequest::postJson(url, body));
  }
  Json refresh(const std::string& refreshToken) {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = config_.secureTokenEndpoint();
    request.contentType = "application/x-www-form-urlencoded";
    request.body = "grant_type=refresh_token&refresh_token=" + refreshToken;
    return send(std::move(request));
  }
  Json callable(const std::string& name, const std::string& body,
                const std::string& contentType = "application/json") {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = config_.functionsOrigin + "/" + name;
    request.contentType = contentType;
    request.body = body;
    return send(std::move(request));
  }
  const Json& last() const { return lastBody_; }

 private:
  Json send(platform::HttpRequest request) {
    platform::HttpResponse reply = platform::runUntilComplete(
        http_->send(std::move(request)), std::chrono::milliseconds(60000));
    lastBody_ = Json::parse(reply.body, nullptr, false);
    return shapeOf(reply);
  }

  FirebaseProjectConfig config_;
  std::shared_ptr<platform::HttpClient> http_;
  Json lastBody_;
};

// One run of the same requests; each reply's shape under its step's name.
std::vector<std::pair<std::string, Json>> conversation(Exchange& backend,
                                                       const std::string& username) {
  std::vector<std::pair<std::string, Json>> steps;
  auto step = [&steps](std::string name, Json shape) {
    steps.emplace_back(std::move(name), std::move(shape));
  };
  const std::string email = DiroUsername::firebaseEmail(username);
  const Json credentials = {{"email", email}, {"password", "first-password"},
                            {"returnSecureToken", true}};
  step("sign-up", backend.identity("signUp", credentials));
  const std::string refreshToken = backend.last().value("refreshToken", "");
  step("sign-up again", backend.identity("signUp", credentials));
  step("weak password",
       backend.identity("signUp", {{"email", "other-" + email}, {"password", "abc"},
                                   {"returnSecureToken", true}}));
  step("sign-in", backend.identity("signInWithPassword", credentials));
  const std::string idToken = backend.last().value("idToken", "");
  Json wrong = credentials;
  wrong["password"] = "not-the-password";
  step("wrong password", backend.identity("signInWithPassword", wrong));
  Json unknown = credentials;
  unknown["email"] = "nobody-" + email;
  step("unknown account", backend.identity("signInWithPassword", unknown));
  step("no key", backend.identity("signInWithPassword", credentials, false));
  step("lookup", backend.identity("lookup", {{"idToken", idToken}}));
  step("lookup of a bad token", backend.identity("lookup", {{"idToken", "not-a-token"}}));
  step("name update", backend.identity("update", {{"idToken", idToken},
                                                  {"displayName", "Ada L."},
                                                  {"returnSecureToken", true}}));
  step("lookup after the update", backend.identity("lookup", {{"idToken", idToken}}));
  step("refresh", backend.refresh(refreshToken));
  step("refresh of a bad token", backend.refresh("not-a-token"));
  step("missing function", backend.callable("missingFunction", R"({"data":{}})"));
  step("no data", backend.callable("echo", "{}"));
  step("not JSON", backend.callable("echo", R"({"data":{}})", "text/plain"));
  for (const char* status : {"not-found", "resource-exhausted", "unauthenticated"}) {
    step(std::string("error ") + status,
         backend.callable("fail", Json{{"data", {{"status", status}, {"message", "No."}}}}.dump()));
  }
  return steps;
}

// The test functions' echo and fail, as the fake's handlers.
void addTestFunctions(FakeFirebaseBackend& fake) {
  fake.publicFunction("echo", [](const FakeCallableRequest& call) {
    return FakeFirebaseBackend::result({{"uid", call.uid ? Json(*call.uid) : Json()},
                                        {"data", call.data}});
  });
  fake.publicFunction("fail", [](const FakeCallableRequest& call) {
    std::string status = call.data.value("status", "");
    for (char& c : status) c = c == '-' ? '_' : static_cast<char>(std::toupper(c));
    return FakeFirebaseBackend::callableError(status, call.data.value("message", ""));
  });
}

TEST_F(EmulatorTest, FakeBackendAnswersAsTheEmulatorsDo) {
  FakeFirebaseBackend fake(testing::fakeHostsFor(config_));
  addTestFunctions(fake);
  const std::string username = freshUsername("conformance");
  Exchange emulated(config_, front_->httpClientFactory());
  Exchange faked(config_, fake.httpClientFactory());
  const auto expected = conversation(emulated, username);
  const auto actual = conversation(faked, username);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(actual[i].second.dump(), expected[i].second.dump());
  }
}

}  // namespace
}  // namespace diro::accounts
