/*
 * Runs the client against a fake worker process installed under a temporary home, and checks how
 * requests are ordered, how failures are worded and when the session ends for good. The worker
 * logs each request line with its process id, and the tests read that log to see what was really
 * sent and by which process. File names such as "held-" or "silent-" select the worker's
 * behaviour. Time comes from a manual clock, while the main loop has to be pumped for replies and
 * process exits to be noticed.
 */
#include <diro/university/diro_redez_azedaruz_client.h>

#include "fake_redez_worker.h"

#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace diro::university {
namespace {

using namespace std::chrono_literals;
using platform::OrderedJson;
using testing::failureOf;
using testing::startTask;

// The home directory is declared before the worker folder derived from it, because members are
// initialised in that order; the constructor body then installs the worker into the finished path.
class RedezAzedaruzClientTest : public ::testing::Test {
 protected:
  RedezAzedaruzClientTest() { test::installFakeRedezWorker(folder_); }

  std::unique_ptr<DiroRedezAzedaruzClient> client(std::string owner) {
    DiroRedezAzedaruzClientOptions options;
    options.home = [home = home_.path().string()]() -> std::optional<std::string> { return home; };
    options.clock = &clock_;
    // The user is read through a callback at the time of the call, so changing user_ later looks
    // to the client like another sign-in, while `owner` stays as it was given.
    return std::make_unique<DiroRedezAzedaruzClient>([this] { return user_; }, std::move(owner), std::move(options));
  }

  // The request lines the worker received, and the process ids that received them.
  std::vector<std::string> lines() const { return logged("line"); }
  std::vector<std::string> pids() const { return logged("pid"); }
  std::vector<std::string> logged(const char* field) const {
    std::vector<std::string> values;
    // Before a worker has logged anything the file does not exist, the loop reads nothing and the
    // result is empty, so callers can poll from the start.
    std::ifstream log(folder_ / "requests.log");
    for (std::string entry; std::getline(log, entry);) {
      const OrderedJson parsed = OrderedJson::parse(entry);
      values.push_back(parsed[field].is_string() ? parsed[field].get<std::string>() : parsed[field].dump());
    }
    return values;
  }
  // Signal 0 delivers nothing and only asks whether the process exists. A process that has exited
  // but is not yet reaped still counts, so tests poll this while pumping the main loop.
  bool workerRuns(const std::string& pid) const { return ::kill(std::stoi(pid), 0) == 0; }
  void waitForLines(std::size_t count) {
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return lines().size() >= count; }, 10s));
  }
  std::string path(const std::string& name) const { return (home_ / "Documents" / name).string(); }
  OrderedJson import(DiroRedezAzedaruzClient& redez, const std::string& name) {
    return platform::runUntilComplete(redez.importFile(path(name)));
  }

  testing::TemporaryDirectory home_;
  std::filesystem::path folder_ = home_ / ".local/share/diro/ostrel-corpus";
  platform::ManualClock clock_;
  std::string user_ = "uid-1";
};

TEST_F(RedezAzedaruzClientTest, RequestsReachTheInstalledWorkerOneAtATimeInCallOrder) {
  auto redez = client("uid-1");
  auto first = startTask(redez->importFile(path("held-journal.docx")));
  auto second = startTask(redez->recordTranscript("Good morning", "7d7f0c1e-4e0a-4a52-9b1e-2f3a4b5c6d7e"));
  waitForLines(1);
  // The condition is never true, so this simply runs the loop for 200 ms, giving a second request
  // that was wrongly sent early the time to show up in the log.
  platform::pumpMainLoopUntil([] { return false; }, 200ms);
  EXPECT_EQ(lines().size(), 1u) << "the second request waits for the first reply";
  EXPECT_FALSE(first.done());
  // The fake worker holds its reply to a "held-" file until this file exists.
  std::ofstream(folder_ / "release") << "";
  ASSERT_TRUE(first.finish() && second.finish());
  EXPECT_EQ(first.failure(), "");
  EXPECT_EQ(second.failure(), "");
  // The comparison is of exact text, so it also fixes the order of the keys, the "firebase:"
  // prefix on the owner and the closing newline of each request.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "{\"owner\":\"firebase:uid-1\",\"operation\":\"import\",\"path\":\"" + path("held-journal.docx") + "\"}\n",
                         "{\"owner\":\"firebase:uid-1\",\"operation\":\"transcript\",\"text\":\"Good morning\","
                         "\"recording_id\":\"7d7f0c1e-4e0a-4a52-9b1e-2f3a4b5c6d7e\"}\n"}));
  EXPECT_EQ(pids()[0], pids()[1]) << "one worker serves both";
  EXPECT_FALSE(redez->closed());
}

// An error reply fails its own request only; the session and the worker carry on. A null code and
// a code without a sentence of its own both end in the same general message.
TEST_F(RedezAzedaruzClientTest, WorkerErrorsBecomeSentencesAndTheWorkerStays) {
  auto redez = client("uid-1");
  EXPECT_EQ(import(*redez, "new-notes.txt")["state"], "imported");
  EXPECT_EQ(import(*redez, "dup-notes.txt")["state"], "duplicate");
  const std::pair<const char*, const char*> cases[] = {
      {"error-doc_converter_unavailable",
       "The DOC converter is unavailable on this phone. Use DOCX or TXT, or install the DOC converter with the phone update."},
      {"error-pdf_converter_unavailable", "The PDF converter is unavailable on this phone."},
      {"error-no_extractable_text", "No readable text was found. Image-only PDFs need OCR before upload."},
      {"error-unsupported_document", "Choose a DOC, DOCX, TXT, TEXT, Markdown or PDF document."},
      {"error-document_conversion_failed",
       "This document could not be converted. Check whether it is damaged or password-protected."},
      {"error-null", "Redez Azedaruz could not read or save this document. Please try again."},
      {"error-disk_full", "Redez Azedaruz could not read or save this document. Please try again."},
  };
  for (const auto& [name, sentence] : cases) {
    SCOPED_TRACE(name);
    // Catching the client's own exception type checks the type as well as the text; any other
    // exception escapes and fails the test.
    try {
      platform::runUntilComplete(redez->importFile(path(name)));
      ADD_FAILURE() << "no failure";
    } catch (const DiroRedezAzedaruzException& error) {
      EXPECT_EQ(error.message(), sentence);
    }
  }
  EXPECT_EQ(import(*redez, "new-after.txt")["state"], "imported");
  const std::vector<std::string> seen = pids();
  // Two imports, seven error cases and one final import make 10 requests.
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), seen.front()), 10) << "every request on the same worker";
  EXPECT_FALSE(redez->closed());
}

TEST_F(RedezAzedaruzClientTest, RepliesThatBreakTheProtocolCloseTheClientAndKillTheWorker) {
  const char* cases[] = {"long-16385", "array-reply", "bytes-reply", "crash-now"};
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    // The log is cleared for each case so that pids()[0] is this case's worker and the expected
    // count stays at one.
    std::filesystem::remove(folder_ / "requests.log");
    auto redez = client("uid-1");
    EXPECT_EQ(failureOf(redez->importFile(path(name))), "Redez Azedaruz account session ended.");
    EXPECT_TRUE(redez->closed());
    ASSERT_EQ(pids().size(), 1u);
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return !workerRuns(pids()[0]); }, 10s));
    // The failure is final: a later valid request gets the same message, and the log still holds
    // one entry.
    EXPECT_EQ(failureOf(redez->importFile(path("new-later.txt"))), "Redez Azedaruz account session ended.");
    EXPECT_EQ(pids().size(), 1u) << "a closed client starts no worker";
  }
  // The longest reply there may be passes.
  auto redez = client("uid-1");
  // The pair of sizes marks the limit: a reply of 16384 is accepted, one of 16385 ended the
  // session above.
  EXPECT_EQ(import(*redez, "long-16384")["state"], "imported");
}

TEST_F(RedezAzedaruzClientTest, ALineNobodyWaitedForEndsTheSession) {
  auto redez = client("uid-1");
  EXPECT_EQ(import(*redez, "extra-notes.txt")["state"], "imported");
  // The first import succeeds on its proper reply; the loop then runs on so the client can meet
  // the extra line before the next request is made.
  platform::pumpMainLoopUntil([] { return false; }, 200ms);
  EXPECT_EQ(failureOf(redez->importFile(path("new-notes.txt"))), "Redez Azedaruz account session ended.");
  EXPECT_TRUE(redez->closed());
  EXPECT_EQ(lines().size(), 1u) << "nothing more is written";
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return !workerRuns(pids()[0]); }, 10s));
}

TEST_F(RedezAzedaruzClientTest, TwoMinutesOfSilenceKillTheWorkerForGood) {
  auto redez = client("uid-1");
  auto waiting = startTask(redez->importFile(path("silent-notes.txt")));
  // The request must have reached the worker before the clock moves, so that the silence being
  // measured is that of a request already sent.
  waitForLines(1);
  clock_.advance(119999ms);
  platform::drainMainLoop();
  EXPECT_FALSE(waiting.done());
  // 119999 ms plus 1 ms is exactly 120 seconds: nothing fails one millisecond earlier, and the
  // request fails at the limit itself.
  clock_.advance(1ms);
  ASSERT_TRUE(waiting.finish());
  EXPECT_EQ(waiting.failure(), "Redez Azedaruz did not answer within 120 seconds.");
  EXPECT_TRUE(redez->closed());
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return !workerRuns(pids()[0]); }, 10s));
}

TEST_F(RedezAzedaruzClientTest, AnOwnerOutsideTheLimitsNeverStartsTheWorker) {
  for (const std::string& owner : {std::string(), std::string(248, 'u')}) {
    SCOPED_TRACE(owner.size());
    // The signed-in user is set to the same value as the owner, so the refusal comes from the
    // length and not from a mismatch between the two.
    user_ = owner;
    auto redez = client(owner);
    EXPECT_EQ(failureOf(redez->importFile(path("new-notes.txt"))), "Redez Azedaruz account session ended.");
    EXPECT_TRUE(redez->closed());
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "requests.log"));
  // 247 characters is the longest owner accepted; with the 9 characters of "firebase:" the owner
  // sent to the worker is 256 long.
  user_ = std::string(247, 'u');
  auto redez = client(user_);
  EXPECT_EQ(import(*redez, "new-notes.txt")["state"], "imported");
}

TEST_F(RedezAzedaruzClientTest, AnotherUserSignedInWhileARequestWaitsClosesAndKills) {
  auto redez = client("uid-1");
  auto waiting = startTask(redez->importFile(path("held-notes.txt")));
  auto queued = startTask(redez->importFile(path("new-notes.txt")));
  waitForLines(1);
  // The user changes while the first request is held, so its reply arrives for somebody who is no
  // longer signed in. That request fails although the worker answered, and the queued one is never
  // written.
  user_ = "uid-2";
  std::ofstream(folder_ / "release") << "";
  ASSERT_TRUE(waiting.finish() && queued.finish());
  EXPECT_EQ(waiting.failure(), "Redez Azedaruz account session ended.");
  EXPECT_EQ(queued.failure(), "Redez Azedaruz account session ended.");
  EXPECT_TRUE(redez->closed());
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return !workerRuns(pids()[0]); }, 10s));
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(RedezAzedaruzClientTest, ClosingFailsTheWaitingRequestAndTheQueuedOnes) {
  auto redez = client("uid-1");
  auto waiting = startTask(redez->importFile(path("silent-notes.txt")));
  auto queued = startTask(redez->importFile(path("new-notes.txt")));
  waitForLines(1);
  redez->close();
  // A second close must do no harm, so it is called twice before the results are checked.
  redez->close();
  ASSERT_TRUE(waiting.finish() && queued.finish());
  EXPECT_EQ(waiting.failure(), "Redez Azedaruz account session ended.");
  EXPECT_EQ(queued.failure(), "Redez Azedaruz account session ended.");
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return !workerRuns(pids()[0]); }, 10s));
}

TEST_F(RedezAzedaruzClientTest, WithoutAnAbsoluteHomeTheWorkerIsUnavailableAndTheClientStaysOpen) {
  std::optional<std::string> home;
  DiroRedezAzedaruzClientOptions options;
  // The home is captured by reference, so the same client sees each later change; the fixture's
  // client() would fix it at creation.
  options.home = [&home] { return home; };
  options.clock = &clock_;
  DiroRedezAzedaruzClient redez([this] { return user_; }, "uid-1", std::move(options));
  // Neither a missing home nor a relative one gives a usable worker path. Each fails the request
  // but leaves the client open.
  for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("home/me")}) {
    home = value;
    EXPECT_EQ(failureOf(redez.importFile(path("new-notes.txt"))), "Redez Azedaruz is unavailable on this device.");
    EXPECT_FALSE(redez.closed());
  }
  // With an absolute home the same client now succeeds, which shows that the home is looked up
  // again after a failed attempt.
  home = home_.path().string();
  EXPECT_EQ(platform::runUntilComplete(redez.importFile(path("new-notes.txt")))["state"], "imported");
}

}  // namespace
}  // namespace diro::university
