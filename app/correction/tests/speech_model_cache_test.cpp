// The speech model cache against a loopback HTTPS server standing in for the archive's
// production host, with archives written by the test.
#include <gtest/gtest.h>

#include <diro/correction/dictavox.h>
#include <diro/correction/speech_model_cache.h>
#include <diro/platform/child_process.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include "scripted_dictation.h"
#include "speech_archives.h"

#include <fstream>

namespace diro::correction {
namespace {

namespace fs = std::filesystem;
using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using platform::runUntilComplete;
using testing::ArchiveEntry;
using testing::kModelName;
using testing::modelEntries;
using testing::zipOf;

// The production address of the archive, split for the loopback server.
struct ArchiveAddress {
  // Declared first so that it is already set when the constructor body parses it.
  std::string url = Dictavox::defaultArchiveUrl();
  std::string host;
  std::string path;
  ArchiveAddress() {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    // The getters return pointers into the GUri, so host and path are copied into strings before
    // it is released.
    host = g_uri_get_host(uri);
    path = g_uri_get_path(uri);
    g_uri_unref(uri);
  }
};

// Labels any bytes as a zip with status 200, so a case built with it can fail only on its content,
// not on the status or type.
ScriptedResponse archive(const std::string& bytes) { return ScriptedResponse::text(bytes, 200, "application/zip"); }

using diro::testing::readFile;

class SpeechModelCacheTest : public ::testing::Test {
 protected:
  // The server needs the host parsed by `address`, and `setup` points at the clock, so the order
  // in which the members are declared matters. The cache root is only named here, not created.
  SpeechModelCacheTest() {
    setup.root = home / "dictavox";
    setup.makeHttpClient = server.httpClientFactory();
    setup.clock = &clock;
  }

  fs::path modelDirectory() const { return setup.root / kModelName; }

  // Names of the temporary ".prepare-" folders left in the cache root. A root that does not exist
  // yet counts as having none, because iterating over a missing directory would throw.
  std::vector<std::string> workDirectories() const {
    std::vector<std::string> names;
    if (!fs::exists(setup.root)) return names;
    for (const auto& entry : fs::directory_iterator(setup.root)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".prepare-")) names.push_back(name);
    }
    return names;
  }

  // The failure of one preparation, or "" when it succeeded. With `stalls`, the server stops
  // sending once the request has been answered in part, and the idle time passes.
  std::string failureOfEnsure(bool stalls = false) {
    bool done = false;
    std::string failure;
    // The coroutine reaches its captures through this closure, so the closure is a named local: a
    // temporary one would be gone once the coroutine first suspended.
    auto run = [&]() -> platform::Task<void> {
      try {
        co_await DiroSpeechModelCache::ensure(setup, kModelName, address.url);
      } catch (const std::exception& error) {
        failure = error.what();
      }
      done = true;
    };
    // The server keeps the requests of earlier calls in the same test, so the stall is detected by
    // growth over this count and not by a fixed number.
    const std::size_t asked = server.requests().size();
    platform::spawn(run());
    if (stalls) {
      EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return server.requests().size() > asked; }, std::chrono::seconds(10)));
      // The condition is never true, so this simply runs the loop for 100 ms. Advancing the clock
      // sooner could let bytes arrive after the jump and count as fresh activity, and the idle
      // time would not run out.
      platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(100));  // what is sent arrives
      clock.advance(DiroSpeechModelCache::kIdleTimeout);
    }
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return done; }, std::chrono::seconds(30)));
    return failure;
  }

  ArchiveAddress address;
  LoopbackHttpsServer server{{address.host}};
  diro::testing::TemporaryDirectory home{"speech-cache"};
  platform::ManualClock clock;
  DiroSpeechModelCache::Setup setup;
};

TEST_F(SpeechModelCacheTest, AGoodArchiveGivesAReadyModelAndASecondInitialiseAsksNobody) {
  // The route is the path of the production address, and the host is checked below, so the test
  // also covers the default URL being the one asked for.
  server.route(address.path, archive(zipOf(modelEntries())));
  testing::ScriptedDictation dictation(Dictavox::Dependencies{setup, address.url});
  EXPECT_TRUE(runUntilComplete(dictation.client.initialize(false), std::chrono::seconds(30)));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].host, address.host);
  EXPECT_TRUE(DiroSpeechModelCache::isReady(modelDirectory()));
  EXPECT_EQ(readFile(modelDirectory() / "am/final.mdl"), std::string(4096, 'm'));
  EXPECT_TRUE(workDirectories().empty());
  // The plug-in is asked once, and with the directory of the finished model, so the download has
  // to come before the call.
  ASSERT_EQ(dictation.methods(), std::vector<std::string>{"initialize"});
  const engine::EncodableValue& arguments = dictation.calls[0].arguments;
  EXPECT_EQ(*arguments.member("modelPath"), engine::EncodableValue(modelDirectory().string()));
  EXPECT_EQ(*arguments.member("debugLogging"), engine::EncodableValue(false));

  // The count still includes the first download: 1 means that the second initialise sent nothing.
  EXPECT_TRUE(runUntilComplete(dictation.client.initialize(false)));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SpeechModelCacheTest, AModelDirectoryWithoutItsModelFileIsReplaced) {
  for (const bool emptyFile : {false, true}) {
    SCOPED_TRACE(emptyFile ? "empty am/final.mdl" : "no am/final.mdl");
    // Clears the ready model left by the first round. With it in place the second round would have
    // nothing to download, and the count at the end would be 1 instead of 2.
    fs::remove_all(modelDirectory());
    fs::create_directories(modelDirectory() / "am");
    // The unnamed stream creates a file of zero bytes and closes it at once. A model file that
    // exists but is empty must not pass for a ready model.
    if (emptyFile) std::ofstream(modelDirectory() / "am/final.mdl");
    std::ofstream(modelDirectory() / "old-file") << "old";
    server.route(address.path, archive(zipOf(modelEntries())));
    EXPECT_EQ(failureOfEnsure(), "");
    EXPECT_TRUE(DiroSpeechModelCache::isReady(modelDirectory()));
    // Shows that the folder is replaced as a whole; unpacking over the old one would have left
    // this file behind.
    EXPECT_FALSE(fs::exists(modelDirectory() / "old-file"));
    EXPECT_TRUE(workDirectories().empty());
  }
  EXPECT_EQ(server.requests().size(), 2u);
}

// One archive or response that must be refused, with the exact message expected. `stalls` makes
// failureOfEnsure run out the idle time, without which an incomplete body would keep the client
// waiting.
struct BadArchive {
  const char* name;
  ScriptedResponse response;
  std::string failure;
  bool stalls = false;
};

// Takes the entries by value and adds one, so each case is a good archive with a single bad entry
// and the refusal can be put down to that entry.
std::vector<ArchiveEntry> with(std::vector<ArchiveEntry> entries, ArchiveEntry extra) {
  entries.push_back(std::move(extra));
  return entries;
}

TEST_F(SpeechModelCacheTest, ABadArchiveLeavesThePreviousModelAndNoWorkDirectory) {
  const std::string unexpected = "Unexpected speech model archive entry";
  std::vector<ArchiveEntry> withoutModelFile = modelEntries();
  std::erase_if(withoutModelFile, [](const ArchiveEntry& e) { return e.name.ends_with("final.mdl"); });
  std::vector<ArchiveEntry> emptyModelFile = modelEntries();
  for (ArchiveEntry& e : emptyModelFile) {
    if (e.name.ends_with("final.mdl")) e.content.clear();
  }
  std::vector<ArchiveEntry> tooMany = modelEntries();
  // Stops at maxEntries + 1, the smallest number over the cap. The current size goes into each
  // name, so no two added entries share one and the count alone is at fault.
  while (tooMany.size() <= DiroSpeechArchiveLimits{}.maxEntries) {
    tooMany.push_back({kModelName + "/extra/" + std::to_string(tooMany.size()), "x"});
  }
  const std::string good = zipOf(modelEntries());
  // Sends half the bytes but states the full length: for an archive of 1000 bytes, 500 arrive
  // under a Content-Length of 1000.
  ScriptedResponse shortBody = archive(good.substr(0, good.size() / 2));
  shortBody.headers.add("Content-Length", std::to_string(good.size()));

  // Entries that break the naming, kind or number rules share one message, while damage, missing
  // content and transfer failures have their own. The checksum case alters a marker text within
  // the zip bytes, which works only if that entry is stored uncompressed.
  const std::vector<BadArchive> cases = {
      {"a name climbing out of the folder", archive(zipOf(with(modelEntries(), {kModelName + "/../../escaped", "x"}))),
       unexpected},
      {"an absolute name", archive(zipOf(with(modelEntries(), {"/" + kModelName + "/am/extra", "x"}))), unexpected},
      {"a symbolic link", archive(zipOf(with(modelEntries(), {kModelName + "/am/link", "/etc/passwd",
                                                               ArchiveEntry::Kind::symbolicLink}))),
       unexpected},
      {"an entry of another folder", archive(zipOf(with(modelEntries(), {"other-model/am/final.mdl", "x"}))), unexpected},
      {"an entry of a folder whose name begins with the model's",
       archive(zipOf(with(modelEntries(), {kModelName + "-extra/am/final.mdl", "x"}))), unexpected},
      {"a backslash", archive(zipOf(with(modelEntries(), {kModelName + "\\am\\final.mdl", "x"}))), unexpected},
      {"more entries than the cap", archive(zipOf(tooMany)), unexpected},
      {"a CRC mismatch",
       archive(testing::corrupted(
           zipOf(with(modelEntries(), {kModelName + "/words.txt", "STORED-WORDS-MARKER", ArchiveEntry::Kind::file, true})),
           "STORED-WORDS-MARKER")),
       "Speech model checksum is invalid"},
      {"no final.mdl", archive(zipOf(withoutModelFile)), "Speech model archive is incomplete"},
      {"an empty final.mdl", archive(zipOf(emptyModelFile)), "Speech model archive is incomplete"},
      {"not a zip", archive("<html>moved</html>"), "Speech model archive could not be read"},
      {"a status other than 200", ScriptedResponse::text("gone", 404), "Speech model download failed"},
      // The client waits for the rest of the stated length until the idle time-out.
      {"a short body under identity encoding", shortBody, "Speech model download failed", true},
  };
  // This folder has no am/final.mdl, so it is not a ready model and every case really has to
  // download. Even so it must survive each failure, which the marker file proves.
  fs::create_directories(modelDirectory() / "am");
  std::ofstream(modelDirectory() / "previous-marker") << "previous";
  for (const BadArchive& c : cases) {
    SCOPED_TRACE(c.name);
    server.route(address.path, c.response);
    EXPECT_EQ(failureOfEnsure(c.stalls), c.failure);
    EXPECT_TRUE(workDirectories().empty());
    EXPECT_EQ(readFile(modelDirectory() / "previous-marker"), "previous");
    // Joined to the cache root, the climbing name would resolve to this path: home/dictavox, then
    // the model folder, then two steps up.
    EXPECT_FALSE(fs::exists(home / "escaped"));
  }

  // Through the client: initialise answers false and the plug-in is never asked.
  testing::ScriptedDictation dictation(Dictavox::Dependencies{setup, address.url});
  server.route(address.path, cases.front().response);
  EXPECT_FALSE(runUntilComplete(dictation.client.initialize(false), std::chrono::seconds(30)));
  EXPECT_TRUE(dictation.calls.empty());
}

TEST_F(SpeechModelCacheTest, AFailedSwapPutsTheOldModelBackOrKeepsItInTheWorkDirectory) {
  server.route(address.path, archive(zipOf(modelEntries())));
  for (const bool restoreFails : {false, true}) {
    SCOPED_TRACE(restoreFails ? "restoring fails too" : "restoring works");
    // Each round needs an old model that is not ready and no leftovers, as the number of work
    // directories is checked below.
    fs::remove_all(setup.root);
    fs::create_directories(modelDirectory() / "am");
    std::ofstream(modelDirectory() / "previous-marker") << "previous";
    int renames = 0;
    // Stands in for the renames of the swap and throws what fs::rename would throw. It refers to
    // this round's counter, so it is installed anew in every round.
    setup.rename = [&renames, restoreFails](const fs::path& from, const fs::path& to) {
      ++renames;  // 1: the old model aside, 2: the new one in, 3: the old one back
      if (renames == 2 || (renames == 3 && restoreFails)) {
        throw fs::filesystem_error("refused", from, to, std::make_error_code(std::errc::permission_denied));
      }
      fs::rename(from, to);
    };
    EXPECT_NE(failureOfEnsure(), "");
    // Three calls in both rounds: putting the old model back is tried even when it is going to
    // fail.
    EXPECT_EQ(renames, 3);
    if (restoreFails) {
      // The work directory now holds the only copy of the old model, so removing it as after other
      // failures would lose that model for good.
      ASSERT_EQ(workDirectories().size(), 1u);
      EXPECT_EQ(readFile(setup.root / workDirectories()[0] / "previous/previous-marker"), "previous");
    } else {
      EXPECT_TRUE(workDirectories().empty());
      EXPECT_EQ(readFile(modelDirectory() / "previous-marker"), "previous");
    }
  }
}

TEST_F(SpeechModelCacheTest, AModelPathTakenByAFileIsRefused) {
  // A good archive is on offer, so the refusal must come from the path and not from a failed
  // download.
  server.route(address.path, archive(zipOf(modelEntries())));
  fs::create_directories(setup.root);
  std::ofstream(modelDirectory()) << "not a folder";
  EXPECT_EQ(failureOfEnsure(), "Speech model cache path is unavailable");
  // The file is neither removed nor overwritten to make room for the model.
  EXPECT_EQ(readFile(modelDirectory()), "not a folder");
  EXPECT_TRUE(workDirectories().empty());
}

TEST_F(SpeechModelCacheTest, AGzipBodyOfAnotherLengthIsAccepted) {
  // The decoded body differs in length from the bytes sent. A length check that suits an unencoded
  // body, as in the short body case above, must not refuse this one.
  ScriptedResponse compressed = archive(testing::gzipOf(zipOf(modelEntries())));
  compressed.headers.add("Content-Encoding", "gzip");
  server.route(address.path, compressed);
  EXPECT_EQ(failureOfEnsure(), "");
  EXPECT_TRUE(DiroSpeechModelCache::isReady(modelDirectory()));
}

TEST_F(SpeechModelCacheTest, AnInvalidModelNameIsRefusedBeforeAnyRequest) {
  // The last name is given its length of 3 because a plain literal would end at the NUL and become
  // "a", which has none of the faults tested here.
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)}) {
    try {
      runUntilComplete(DiroSpeechModelCache::ensure(setup, name, address.url));
      ADD_FAILURE() << "accepted " << name;
    } catch (const DiroSpeechModelError& failure) {
      EXPECT_STREQ(failure.what(), "Invalid speech model folder");
    }
  }
  // The check comes before the network: a single request would mean that a bad name had got as far
  // as the download.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(SpeechModelCacheTest, ADownloadThatStopsFailsAfterTheIdleTimeAndTheNextOneStartsAnew) {
  const std::string good = zipOf(modelEntries());
  ScriptedResponse stalling = archive("");
  // The first half goes out at once and the second waits for "rest", which is never released, so
  // the download stops midway with the connection still open.
  stalling.chunks = {good.substr(0, good.size() / 2), good.substr(good.size() / 2)};
  stalling.holdChunksUntil = "rest";
  server.route(address.path, stalling);
  bool done = false;
  std::string message;
  auto run = [&]() -> platform::Task<void> {
    try {
      co_await DiroSpeechModelCache::ensure(setup, kModelName, address.url);
    } catch (const std::exception& error) {
      message = error.what();
    }
    done = true;
  };
  platform::spawn(run());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server.heldCount("rest") == 1; }, std::chrono::seconds(10)));
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(100));  // the first chunk arrives
  clock.advance(DiroSpeechModelCache::kIdleTimeout - platform::Milliseconds(1));
  // Gives a time-out that came too early 50 ms of real time to show itself; without this pause the
  // check that follows could pass merely because nothing had run yet.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  // Completes kIdleTimeout exactly, so the limit is tested from both sides: one millisecond less
  // keeps waiting, the full time fails.
  clock.advance(platform::Milliseconds(1));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return done; }, std::chrono::seconds(10)));
  EXPECT_EQ(message, "Speech model download failed");
  EXPECT_TRUE(workDirectories().empty());

  // The failed preparation is forgotten: the next initialise downloads anew.
  server.route(address.path, archive(good));
  testing::ScriptedDictation dictation(Dictavox::Dependencies{setup, address.url});
  EXPECT_TRUE(runUntilComplete(dictation.client.initialize(false), std::chrono::seconds(30)));
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(SpeechModelCacheTest, TwoProcessesPreparingAtOnceDownloadOnce) {
  ScriptedResponse held = archive(zipOf(modelEntries()));
  held.holdUntil = "archive";
  server.route(address.path, held);
  const fs::path caFile = home / "ca.pem";
  // The unnamed stream is closed at the end of the statement, so the certificate is fully written
  // before the peer starts and reads it.
  std::ofstream(caFile) << server.authority().caPem();
  std::vector<std::string> peerOutput;
  platform::ChildProcessOptions options;
  options.onOutputLine = [&peerOutput](std::string line) { peerOutput.push_back(std::move(line)); };
  options.onErrorLine = [](std::string line) { std::fprintf(stderr, "peer: %s\n", line.c_str()); };
  // The arguments follow the order the peer expects: root, model, URL, host with port, CA file.
  // Sharing the root is what makes both processes compete for the same model.
  auto peer = platform::ChildProcess::start(
      DIRO_SPEECH_MODEL_PEER,
      {setup.root.string(), kModelName, address.url, address.host + ":" + std::to_string(server.port()), caFile.string()},
      options);
  // The other process holds the lock while its download waits.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server.heldCount("archive") == 1; }, std::chrono::seconds(20)));

  bool done = false;
  fs::path prepared;
  auto run = [&]() -> platform::Task<void> {
    prepared = co_await DiroSpeechModelCache::ensure(setup, kModelName, address.url);
    done = true;
  };
  // Started only after the peer's request has reached the server; started earlier, this process
  // might win the lock and do the download itself.
  platform::spawn(run());
  // This process waits for the lock without holding up its main loop.
  bool fired = false;
  const auto started = std::chrono::steady_clock::now();
  // The timer runs on the same main loop as the waiting preparation. If waiting for the lock
  // blocked the thread, the timer would fire late or not at all, and the limit of one second would
  // catch it.
  platform::TimerHandle timer = platform::startMainLoopTimer(platform::Milliseconds(20), [&fired] { fired = true; });
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return fired; }, std::chrono::seconds(5)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_FALSE(done);
  EXPECT_EQ(server.requests().size(), 1u);

  server.release("archive");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return done; }, std::chrono::seconds(30)));
  const platform::ChildExit exit = runUntilComplete(peer->exited(), std::chrono::seconds(30));
  EXPECT_TRUE(exit.ok());
  // The peer prints a single line, so this also rules out a "failed" line.
  EXPECT_EQ(peerOutput, std::vector<std::string>{"ready " + modelDirectory().string()});
  EXPECT_EQ(prepared, modelDirectory());
  // Still the peer's request alone: once it has the lock, this process uses the model the peer
  // prepared.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(workDirectories().empty());
}

TEST_F(SpeechModelCacheTest, CallersInOneProcessShareOnePreparation) {
  ScriptedResponse held = archive(zipOf(modelEntries()));
  held.holdUntil = "archive";
  server.route(address.path, held);
  int finished = 0;
  auto run = [&]() -> platform::Task<void> {
    co_await DiroSpeechModelCache::ensure(setup, kModelName, address.url);
    ++finished;
  };
  platform::spawn(run());
  // Both calls are under way before the archive is released, so the second joins a preparation in
  // progress and does not find a finished model.
  platform::spawn(run());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server.heldCount("archive") == 1; }, std::chrono::seconds(10)));
  server.release("archive");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return finished == 2; }, std::chrono::seconds(30)));
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace diro::correction
