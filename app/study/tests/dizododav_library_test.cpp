/*
 * Runs the module library against a fake service and a temporary directory, to check what it
 * downloads, what it serves from its cache and what it refuses. Most tests follow one path:
 * `offer` publishes a module in the fake, a load brings it into the cache, then the catalogue, the
 * clock or the files on disk are changed and the next load shows the effect. Each load may rewrite
 * the cache, so the order of offers, loads and file changes matters within a test. The last two
 * tests use no fixture and check reply parsing and the choice of a module for a book.
 */
#include "fake_study_library.h"
#include "study_fixture.h"

#include <diro/files/file_system_error.h>
#include <diro/platform/crypto.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/study/dizododav_library.h>
#include <diro/testing/read_file.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace diro::study {
namespace {

namespace fs = std::filesystem;
using platform::Json;
using platform::runUntilComplete;
using testing::failureOf;
using testing::record;
using testing::recordsFile;

using diro::testing::readFile;

// The message of a file-system error's description, or another failure's text.
template <class Fn>
std::string cacheFailureOf(Fn run) {
  try {
    run();
  } catch (const files::DiroFileSystemError& error) {
    return "file system: " + error.description();
  } catch (const std::exception& error) {
    return std::string("other: ") + error.what();
  }
  // Empty means that nothing was thrown, so a test that expects a message also fails when the call
  // succeeds.
  return "";
}

// Members are built in the order of their declaration: the library takes both the directory and
// the fake, so these come first and are destroyed after it.
class DizododavLibraryTest : public ::testing::Test {
 protected:
  diro::testing::TemporaryDirectory support{"dizododav-library"};
  testing::FakeStudyLibrary fake;
  DizododavLibrary library = fake.library(support.path());
  fs::path cache = support / "dizododav" / "library";

  // Offers "notes-jhn" version `version` with one record holding `text`.
  Json offer(const std::string& version, const std::string& text, const std::string& id = "notes-jhn") {
    const std::string bytes = recordsFile(Json::array({record("c1", {{"text", text}, {"reference", "43:3:16"}})}));
    Json manifest = testing::manifestJson(id, StudyModuleType::commentary, bytes, 1);
    // The manifest is built from the very bytes that are served, so the two agree; the tests that
    // need a mismatch make one from the manifest returned here.
    manifest["version"] = version;
    fake.offer(manifest, bytes);
    return manifest;
  }
  std::string loadedText(const std::string& id = "notes-jhn") {
    return runUntilComplete(library.load(id)).records().at(0).text();
  }
};

TEST_F(DizododavLibraryTest, DownloadsOnceAndKeepsAVerifiedCopy) {
  offer("1", "first");
  EXPECT_EQ(loadedText(), "first");
  EXPECT_EQ(fake.moduleCalls(), 1u);
  EXPECT_TRUE(fs::is_regular_file(cache / "notes-jhn.json"));
  // The expected value comes from a second load, and the call count below relies on it: it must
  // still be 1 afterwards.
  EXPECT_EQ(readFile(cache / "notes-jhn.manifest.json"),
            runUntilComplete(library.load("notes-jhn")).manifest().canonicalForm());
  EXPECT_EQ(fake.moduleCalls(), 1u);  // the current copy is not downloaded again

  // Service down: the verified copy.
  fake.backend().setOffline(true);
  EXPECT_EQ(loadedText(), "first");
  // Without a copy the service's failure reaches the caller.
  EXPECT_FALSE(failureOf([&] { runUntilComplete(library.load("notes-mat")); }).empty());
  // The service is still down here, yet the message is about the ID, so the ID is refused without
  // any reply.
  EXPECT_EQ(failureOf([&] { runUntilComplete(library.load("Notes")); }), "format: Invalid Divizivir resource ID.");
}

TEST_F(DizododavLibraryTest, ReplacesBothFilesWhenTheCatalogueChangesAndKeepsThemOnACorruptDownload) {
  offer("1", "first");
  EXPECT_EQ(loadedText(), "first");
  offer("2", "second");
  EXPECT_EQ(loadedText(), "second");
  EXPECT_NE(readFile(cache / "notes-jhn.json").find("\"version\":\"2\""), std::string::npos);
  EXPECT_NE(readFile(cache / "notes-jhn.manifest.json").find("\"version\":\"2\""), std::string::npos);

  // Both files as version 2 left them; a refused download must leave them byte for byte the same.
  const std::string moduleFile = readFile(cache / "notes-jhn.json");
  const std::string manifestFile = readFile(cache / "notes-jhn.manifest.json");
  Json manifest = offer("3", "third");
  // The envelope pairs the manifest of version 3 with the bytes of another module, one whose only
  // record is "x", so the content cannot match what the manifest describes.
  Json corrupt{{"manifest", manifest},
               {"bytesBase64", platform::base64Encode(platform::asBytes(recordsFile(Json::array({record("x")}))))}};
  fake.setEnvelope("notes-jhn", corrupt);
  EXPECT_EQ(loadedText(), "second");
  EXPECT_EQ(readFile(cache / "notes-jhn.json"), moduleFile);
  EXPECT_EQ(readFile(cache / "notes-jhn.manifest.json"), manifestFile);

  // A module whose manifest is not the catalogue's is refused the same way.
  offer("4", "fourth");
  // Only the catalogue's entry moves on to "5"; the module itself stays as it was offered, so the
  // two manifests disagree.
  Json other = fake.catalogEntries().back();
  other["version"] = "5";
  fake.catalogEntries().back() = other;
  EXPECT_EQ(loadedText(), "second");
  // With the module file gone there is nothing to fall back to, and the refusal that the cached
  // copy had hidden reaches the caller. The manifest file alone, which is still there, is not
  // enough.
  fs::remove(cache / "notes-jhn.json");
  EXPECT_EQ(failureOf([&] { runUntilComplete(library.load("notes-jhn")); }),
            "format: Catalog and resource identity differ.");
}

TEST_F(DizododavLibraryTest, GivesUpOnAServiceSilentForTwentySeconds) {
  // Time moves only when the test advances this clock, so twenty seconds of silence take far less
  // real time.
  platform::ManualClock clock;
  // A second library over the same directory as the fixture's, but with its timeouts on the manual
  // clock.
  DizododavLibrary timed = fake.library(support.path(), &clock);
  offer("1", "first");
  EXPECT_EQ(runUntilComplete(timed.load("notes-jhn")).records().at(0).text(), "first");
  const std::string moduleFile = readFile(cache / "notes-jhn.json");
  offer("2", "second");
  // Stalls the next reply, starts a load and moves the clock to just short of the limit, where the
  // load must still be waiting, and then past it. Returns the text that the load ended with.
  // `hold` names the hold that keeps the reply back in the fake.
  const auto loadedAfterSilence = [&](const std::function<void()>& stall, const std::string& hold) {
    stall();
    auto loading = diro::testing::startTask(timed.load("notes-jhn"));
    // The request must be held by the service before the clock moves; otherwise the advance could
    // pass before there was any silence to measure.
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return fake.backend().heldCount(hold) == 1; },
                                            std::chrono::seconds(10)));
    clock.advance(std::chrono::milliseconds(19999));
    platform::drainMainLoop();
    EXPECT_FALSE(loading.done());
    // The silence is over 20 seconds within the next 20 of the clock, however far the reply
    // had got when the clock first moved.
    for (int second = 0; second < 21 && !loading.done(); ++second) {
      // If the silence was only counted from the first advance, at 19.999 s, it ends at 39.999 s,
      // which is the 20th step; the 21 steps reach 40.999 s. The short real wait after each step
      // lets the main loop deliver the timeout.
      clock.advance(std::chrono::seconds(1));
      platform::pumpMainLoopUntil([&] { return loading.done(); }, std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(loading.done());
    // The held reply is let go only after the load has ended, so the result cannot come from it.
    fake.backend().release(hold);
    EXPECT_TRUE(loading.finish());
    EXPECT_EQ(loading.failure(), "");
    // A load without a value gives an empty text, so the caller's comparison fails instead of an
    // absent value being read.
    return loading.done() && loading.state->value ? loading.state->value->records().at(0).text() : "";
  };
  // No response head, and a reply that stops after its first chunk: the cached copy both times,
  // its files untouched.
  EXPECT_EQ(loadedAfterSilence([&] { fake.backend().holdNext("dizododavLibrary"); }, "dizododavLibrary"), "first");
  // The stalled reply is the catalogue offering "2": sent whole, it would be downloaded.
  const std::string catalogue =
      Json{{"result", {{"schema", "tamblo.dizododav.catalog.v1"}, {"modules", fake.catalogEntries()}}}}.dump();
  diro::testing::ScriptedResponse stalled;
  // The first chunk is the single character "{"; the rest waits for the "stalled" hold. The
  // response has therefore begun, and only the silence after it can end the load.
  stalled.chunks = {catalogue.substr(0, 1), catalogue.substr(1)};
  stalled.holdChunksUntil = "stalled";
  EXPECT_EQ(loadedAfterSilence([&] { fake.backend().scriptNext("dizododavLibrary", stalled); }, "stalled"), "first");
  EXPECT_EQ(readFile(cache / "notes-jhn.json"), moduleFile);
  // The one download is that of "first": neither stalled catalogue led to a request for "second".
  EXPECT_EQ(fake.moduleCalls(), 1u);
}

TEST_F(DizododavLibraryTest, FallsBackToTheCachedManifestsForAnInvalidCatalogue) {
  offer("1", "first", "notes-gen");
  offer("1", "first", "notes-jhn");
  // Only this module is loaded, so it alone has a cached manifest. That is how the lists below
  // show whether they came from the catalogue or from the cache.
  runUntilComplete(library.load("notes-jhn"));
  // A catalogue with one invalid and one repeated entry lists the others, sorted.
  fake.catalogEntries().push_back(Json{{"id", "broken"}});
  // Repeats the entry of notes-gen, which must still be listed once.
  fake.catalogEntries().push_back(fake.catalogEntries()[0]);
  std::vector<std::string> ids;
  for (const auto& manifest : runUntilComplete(library.catalog())) ids.push_back(manifest.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"notes-gen", "notes-jhn"}));

  // Single bad entries are skipped, but a catalogue of 1001 entries is refused whole. The list
  // then comes from the cache, so notes-gen, offered but never loaded, drops out.
  Json& entries = fake.catalogEntries();
  while (entries.size() < 1001) entries.push_back(entries[0]);
  ids.clear();
  for (const auto& manifest : runUntilComplete(library.catalog())) ids.push_back(manifest.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"notes-jhn"}));
}

TEST_F(DizododavLibraryTest, RebuildsALostManifestAndSkipsUnusableFiles) {
  offer("1", "first", "notes-gen");
  offer("1", "first", "notes-jhn");
  runUntilComplete(library.load("notes-gen"));
  runUntilComplete(library.load("notes-jhn"));
  const std::string manifestFile = readFile(cache / "notes-jhn.manifest.json");
  fs::remove(cache / "notes-jhn.manifest.json");
  // A manifest under another id's name, and one too large, are not read as such.
  fs::copy_file(cache / "notes-gen.manifest.json", cache / "notes-act.manifest.json");
  // Spaces after the JSON leave its meaning unchanged, so the size alone makes this manifest
  // unusable: 16384 of them on top of its own text exceed the limit checked at the end.
  std::ofstream(cache / "notes-gen.manifest.json", std::ios::app) << std::string(16384, ' ');
  // Has the name of a module file but nothing of a module in it, so no manifest can be rebuilt
  // from it.
  std::ofstream(cache / "junk.json") << "{}";

  std::vector<std::string> ids;
  for (const auto& manifest : runUntilComplete(library.cachedManifests())) ids.push_back(manifest.id());
  // Neither notes-act, whose file names notes-gen inside, nor junk appears, and notes-gen is
  // listed once.
  EXPECT_EQ(ids, (std::vector<std::string>{"notes-gen", "notes-jhn"}));
  // Listing the cache also repairs it: the manifest that was removed is back, identical to the one
  // the download wrote.
  EXPECT_EQ(readFile(cache / "notes-jhn.manifest.json"), manifestFile);
  // The oversized manifest was rewritten from its module.
  EXPECT_LE(fs::file_size(cache / "notes-gen.manifest.json"), 16384u);
}

TEST_F(DizododavLibraryTest, RefusesSymbolicLinksInTheCache) {
  offer("1", "first");
  runUntilComplete(library.load("notes-jhn"));
  offer("2", "second");
  // The module file replaced by a link: nothing is written through it; the download is not
  // returned (the old copy is gone), so the load fails with the cache's error.
  const fs::path outside = support / "outside.json";
  std::ofstream(outside) << "keep";
  fs::remove(cache / "notes-jhn.json");
  fs::create_symlink(outside, cache / "notes-jhn.json");
  EXPECT_EQ(cacheFailureOf([&] { runUntilComplete(library.load("notes-jhn")); }),
            "file system: Unsafe Divizivir cache entry.");
  EXPECT_EQ(readFile(outside), "keep");
  EXPECT_TRUE(fs::is_symlink(cache / "notes-jhn.json"));
  // The refused write must also clean up after itself and leave no temporary file behind.
  for (const auto& entry : fs::directory_iterator(cache)) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }

  // A link put in the target's place while the file is being written: caught before the rename.
  fs::remove(cache / "notes-jhn.json");
  EXPECT_EQ(cacheFailureOf([&] {
              // The callback stands in for the step that syncs the file. It plants the link and
              // then syncs for real, so the write itself succeeds and only a check of the target
              // made after it can notice the link.
              DizododavLibrary::atomicWrite(cache, "notes-jhn.json", "new bytes", [&](int fd) {
                fs::create_symlink(outside, cache / "notes-jhn.json");
                return ::fsync(fd);
              });
            }),
            "file system: Unsafe Divizivir cache entry.");
  EXPECT_EQ(readFile(outside), "keep");
  EXPECT_TRUE(fs::is_symlink(cache / "notes-jhn.json"));
  for (const auto& entry : fs::directory_iterator(cache)) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }

  // A linked directory on the way to the cache.
  diro::testing::TemporaryDirectory elsewhere{"dizododav-elsewhere"};
  fs::create_symlink(elsewhere.path(), support / "linked");
  // The link is the support path itself, so every directory the library would create for its cache
  // lies behind it.
  DizododavLibrary linked = fake.library(support / "linked");
  EXPECT_EQ(cacheFailureOf([&] { runUntilComplete(linked.load("notes-jhn")); }),
            "file system: Unsafe Divizivir cache directory.");
  // Offline, the catalogue has only the cache to turn to; a refused cache directory counts as an
  // empty one there, while the load above fails. Neither call may create anything in the directory
  // that the link points to.
  fake.backend().setOffline(true);
  EXPECT_TRUE(runUntilComplete(linked.catalog()).empty());
  EXPECT_FALSE(fs::exists(elsewhere / "dizododav"));
}

TEST(DizododavReplyTest, TheResultOfAReplyIsReadAndEverythingElseRefused) {
  EXPECT_EQ(DizododavLibrary::readReply(R"({"result":{"schema":"s"},"extra":1})").dump(), R"({"schema":"s"})");
  // 100000 arrays inside one another: valid JSON, refused for its depth alone.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::pair<std::string, const char*> refused[] = {
      {"not JSON", "Invalid resource JSON."},
      {"[1]", "Invalid resource JSON."},
      {"{\"result\":\"\xff\"}", "Invalid resource JSON."},
      {R"({"result":[1]})", "Invalid callable response."},
      {R"({"other":{}})", "Invalid callable response."},
      // Read whole, a reply nested this deep took the program down when its result was copied.
      {R"({"result":{"x":)" + deep + "}}", "Invalid resource JSON."},
  };
  // On a failure only the first 40 characters of the body are shown, as the nested one is over
  // 200000 long.
  for (const auto& [body, sentence] : refused) {
    EXPECT_EQ(failureOf([&] { (void)DizododavLibrary::readReply(body); }), std::string("format: ") + sentence)
        << body.substr(0, 40);
  }
}

TEST(DizododavCommentaries, NameEachBooksModule) {
  const std::string first = DizododavCommentaries::all().front().id;
  EXPECT_EQ(DizododavCommentaries::all().size(), 3u);
  // Books run from 1 to 66, checked here at both ends. A number past the end or no book at all
  // gives no module, whereas an unknown commentary is an error.
  EXPECT_EQ(DizododavCommentaries::moduleId(first, 1), first + "-gen");
  EXPECT_EQ(DizododavCommentaries::moduleId(first, 66), first + "-rev");
  EXPECT_EQ(DizododavCommentaries::moduleId(first, 43), first + "-jhn");
  EXPECT_EQ(DizododavCommentaries::moduleId(first, 67), std::nullopt);
  EXPECT_EQ(DizododavCommentaries::moduleId(first, std::nullopt), std::nullopt);
  EXPECT_THROW(DizododavCommentaries::moduleId("unknown", 1), ArgumentError);
  // With `true` the dictionary is chosen whatever the commentary, so the unknown name that makes
  // moduleId throw passes here.
  EXPECT_EQ(DizododavLibrary::defaultResourceId(1, true, "unknown"), kDizododavDictionaryId);
  EXPECT_EQ(DizododavLibrary::defaultResourceId(std::nullopt, false), std::nullopt);
  for (const auto& commentary : DizododavCommentaries::all()) {
    EXPECT_TRUE(DizododavCommentaries::contains(commentary.id));
    for (std::int64_t book = 1; book <= 66; ++book) {
      // Reading the optional without a check relies on each of the 66 books having a module in
      // each commentary.
      EXPECT_TRUE(isStudyModuleId(*DizododavCommentaries::moduleId(commentary.id, book)));
    }
  }
}

}  // namespace
}  // namespace diro::study
