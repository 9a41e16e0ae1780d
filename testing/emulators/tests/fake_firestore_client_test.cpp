// The loopback fake document database, driven by the service's own generated REST client
// (npm @googleapis/firestore, installed by scripts/setup.sh beside the emulators): every reply
// the fake gives must parse there as the hosted service's would.

#include <diro/platform/json.h>
#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/node_runtime.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace diro::testing {
namespace {

using platform::Json;

// Runs a Node script against the fake, then checks both sides: the steps the script reports and
// the documents the fake holds afterwards. The expected values build on the seeds, so a change to
// a seed or to the script can need a change here.
TEST(FakeFirestoreClientTest, TheGeneratedRestClientReadsEveryReplyOfTheFake) {
  FakeFirebaseHosts hosts;
  hosts.functionsHost = "functions.example.test";
  hosts.projectId = "demo-orvonix";
  FakeFirebaseBackend backend(hosts);
  FakeFirestore& db = backend.firestore();
  db.seed("users/alice", {{"name", "Alice"}, {"tags", Json::array({"a"})}});
  db.seed("users/bob", {{"name", "Bob"}, {"tags", Json::array({"a", "b"})}});
  db.seed("chats/c", {{"n", 1}});

  TemporaryDirectory directory("diro-firestore-client");
  const std::filesystem::path ca = directory.path() / "ca.pem";
  // The temporary stream closes at the end of this statement, so the file is complete before Node
  // starts and loads it as an extra authority.
  std::ofstream(ca) << backend.server().authority().caPem();

  platform::ProcessOptions options;
  options.environment = {{"NODE_EXTRA_CA_CERTS", ca.string()}};
  // Shorter than the 150 seconds of the outer wait, so a script that hangs meets this limit first.
  options.timeout = std::chrono::seconds(120);
  const std::string script = std::string(DIRO_EMULATOR_SOURCE) + "/firestore_client/drive_documents.js";
  platform::ProcessResult run = platform::runUntilComplete(
      platform::runProcess(nodeRuntime(),
                           {script, DIRO_EMULATOR_PACKAGES, "https://127.0.0.1:" + std::to_string(backend.server().port()),
                            hosts.projectId, backend.issueTokens("alice").idToken},
                           options),
      std::chrono::seconds(150));
  // Ends the test here on failure, because the checks below rely on a script that ran to its end.
  ASSERT_TRUE(run.ok()) << run.stdoutText << run.stderrText << run.failure;

  std::vector<std::string> steps;
  std::istringstream lines(run.stdoutText);
  // Each line of standard output must be a JSON object with a step; other text printed there would
  // break the parsing.
  for (std::string line; std::getline(lines, line);) steps.push_back(platform::parseJson(line)["step"]);
  EXPECT_THAT(steps, ::testing::ElementsAre("get", "get missing", "runQuery", "commit", "commit stale", "rollback",
                                            "aborted", "done"));

  // What the client wrote is what the fake holds.
  const Json alice = db.document("users/alice")->plain();
  EXPECT_EQ(alice["name"], "Al");
  EXPECT_FALSE(alice.contains("city"));  // not in the mask
  EXPECT_EQ(alice["tags"], Json::array({"a", "z"}));
  EXPECT_TRUE(alice["seenAt"].is_string());
  // Seeded as 1, so the 2 comes from the script's write.
  EXPECT_EQ(db.document("chats/c")->plain()["n"], 2);
  for (const auto& request : backend.requests(FakeFirestore::kGet)) {
    // Searching backwards from position 0 tests for a prefix; a missing header becomes an empty
    // string and fails.
    EXPECT_EQ(request.headers.get("Authorization").value_or("").rfind("Bearer fake-id-token.alice.", 0), 0u);
  }
}

}  // namespace
}  // namespace diro::testing
