/*
 * Gives the tests a service for "alice" whose ids, upload names, clock and account state are under
 * their control. Tests put documents and objects straight into the fake backend, call the service
 * through `cloud_`, then read the stored fields back as text. The seeding helpers bypass the
 * service, so they send no requests that would disturb the counts.
 */
#pragma once

// A Cloud Dara service of user "alice" against the loopback fake backend (CloudBackendTest), with ids that tests can predict: the random part of
// the n-th id is n, every upload identifier is "up<n>".

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/cloud/orb_cloud.h>
#include <diro/cloud/orb_upload_exception.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/temporary_directory.h>

#include "cloud_test_fixture.h"
#include "files_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace diro::cloud {

using diro::files::testing::failureOf;
using diro::files::testing::Started;
using diro::testing::FakeFirestore;
using diro::testing::FakeObjectStorage;
using diro::testing::ScriptedResponse;
using platform::Json;

class OrbCloudTest : public CloudBackendTest {
 protected:
  OrbCloudTest() {
    token_ = backend_.issueTokens("alice").idToken;
    backend_.issueTokens("bob");
    cloud_ = makeCloud();
  }

  // Runs while the members still exist, so work left on the main loop can finish before the state
  // it may use is destroyed.
  ~OrbCloudTest() override { platform::drainMainLoop(); }

  // The callbacks capture the fixture and read its members at call time: setting `current_` to
  // false makes an existing service see a changed account. Services made by repeated calls share
  // the counters, so their ids go on counting instead of starting again.
  std::shared_ptr<DiroOrbCloud> makeCloud() {
    DiroOrbDependencies dependencies;
    dependencies.config = config_;
    dependencies.clock = &clock_;
    dependencies.random = [this] { return ++randomCounter_; };
    dependencies.uploadId = [this] { return "up" + std::to_string(++uploadCounter_); };
    DiroOrbCloudSetup setup;
    setup.uid = "alice";
    setup.idToken = [this]() -> platform::Task<std::string> { co_return token_; };
    setup.client = backend_.httpClientFactory()();
    setup.isCurrentAccount = [this] { return current_; };
    return DiroOrbCloud::create(std::move(setup), std::move(dependencies));
  }

  // ---- Documents as the service writes them ----
  static std::string sphere(const std::string& id) { return "orb_spheres/alice_" + id; }
  static std::string fileDoc(const std::string& id) { return "orb_files/alice_" + id; }
  static constexpr const char* kUser = "orb_users/alice";

  // `extra` is applied last, so it can add a field such as parentSphereId or replace a default
  // such as "locked". Numbers are kept as strings, which is why tests expect "\"2\"" and not 2.
  void seedFolder(const std::string& id, const std::string& name, const Json& extra = Json::object()) {
    Json fields = {{"id", id},           {"uid", "alice"},     {"name", name},
                   {"storagePath", "orb/alice/" + id}, {"storageUsed", "0"}, {"fileCount", "0"},
                   {"locked", "false"}};
    for (const auto& [key, value] : extra.items()) fields[key] = value;
    db_.seed(sphere(id), fields);
  }

  // A file document and its object; the folder's counters are raised to match.
  void seedFile(const std::string& id, const std::string& sphereId, const std::string& name,
                std::int64_t size = 3, bool raiseCounters = true) {
    // "up0" cannot clash with an upload made by the service, whose first identifier is "up1".
    const std::string path = "orb/alice/" + sphereId + "/up0/" + id + "-" + name;
    db_.seed(fileDoc(id), {{"id", id},
                           {"uid", "alice"},
                           {"sphereId", sphereId},
                           {"name", name},
                           {"storagePath", path},
                           {"sizeBytes", std::to_string(size)},
                           {"contentType", "application/octet-stream"}});
    storage_.put(path, std::string(static_cast<std::size_t>(size), 'x'));
    if (!raiseCounters) return;
    // The folder must have been seeded first, because its document is read here without a check. A
    // file of 4 bytes in a new folder turns "0" and "0" into a count of "1" and a size of "4".
    Json folder = db_.document(sphere(sphereId))->plain();
    folder["fileCount"] = std::to_string(std::stoll(folder["fileCount"].get<std::string>()) + 1);
    folder["storageUsed"] = std::to_string(std::stoll(folder["storageUsed"].get<std::string>()) + size);
    db_.seed(sphere(sphereId), folder);
  }

  // Returns the value as JSON text, so strings keep their quotes and cannot be confused with the
  // two unquoted markers for a missing document and a missing field.
  std::string field(const std::string& path, const std::string& key) {
    auto doc = db_.document(path);
    if (!doc) return "<no document>";
    Json plain = doc->plain();
    return plain.contains(key) ? plain[key].dump() : "<absent>";
  }

  std::size_t count(const std::string& operation) const { return backend_.requestCount(operation); }

  std::string token_;
  std::uint32_t randomCounter_ = 0;
  int uploadCounter_ = 0;
  // Declared last and so released first, while the token and counters its callbacks read are still
  // there.
  std::shared_ptr<DiroOrbCloud> cloud_;
};

}  // namespace diro::cloud
