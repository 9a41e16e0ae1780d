#include <diro/accounts/testing/signed_in_test_account.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/firebase_session_store.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>

#include <glib.h>

namespace diro::accounts::testing {
namespace {

std::string hostOf(const std::string& origin) {
  GUri* uri = g_uri_parse(origin.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) throw StateError("The origin " + origin + " is not a URL.");
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  return host;
}

}  // namespace

FirebaseProjectConfig testProjectConfig() {
  FirebaseProjectConfig config = FirebaseProjectConfig::build();
  config.apiKey = "AIzaTestKeyForTheLoopbackFakeBackend000";
  config.appId = "1:000000000000:web:loopbacktest";
  if (config.projectNumber.empty()) config.projectNumber = "000000000000";
  return config;
}

diro::testing::FakeFirebaseHosts fakeHostsFor(const FirebaseProjectConfig& config) {
  diro::testing::FakeFirebaseHosts hosts;
  hosts.identityHost = hostOf(config.identityOrigin);
  hosts.secureTokenHost = hostOf(config.secureTokenOrigin);
  hosts.functionsHost = hostOf(config.functionsOrigin);
  hosts.firestoreHost = hostOf(config.firestoreOrigin);
  hosts.storageHost = hostOf(config.storageOrigin);
  hosts.storageBucket = config.storageBucket;
  hosts.apiKey = config.apiKey;
  hosts.projectId = config.projectId;
  hosts.projectNumber = config.projectNumber;
  return hosts;
}

DiroAuthDependencies fakeBackendDependencies(const diro::testing::FakeFirebaseBackend& backend,
                                             const FirebaseProjectConfig& config) {
  DiroAuthDependencies dependencies;
  dependencies.config = config;
  dependencies.store = std::make_shared<MemoryFirebaseSessionStore>();
  dependencies.makeHttpClient = backend.httpClientFactory();
  return dependencies;
}

SignedInTestAccount::SignedInTestAccount(std::string username)
    : config(testProjectConfig()), backend(fakeHostsFor(config)) {
  uid = backend.addAccount(DiroUsername::firebaseEmail(username), kPassword);
  controller = DiroAuthController::signedOut(fakeBackendDependencies(backend, config));
  if (!platform::runUntilComplete(controller->signIn(username, kPassword))) {
    throw StateError("The test account could not sign in: " + controller->message().value_or(""));
  }
}

SignedInTestAccount::~SignedInTestAccount() {
  if (controller) controller->dispose();
}

}  // namespace diro::accounts::testing
