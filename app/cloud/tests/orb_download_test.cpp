/*
 * Checks how a byte stream is saved as a file in a download folder, and how a received name is
 * made fit for a file. A save writes the stream into a private staging folder, compares the byte
 * count with the recorded size, claims a free name and copies the staged bytes there. Along the
 * way it asks whether the account is still current and whether the destination still holds, and a
 * clock limits each silence of the stream. The tests drive these three from outside and then look
 * at what is left in the folder.
 */
#include <diro/cloud/orb_download.h>

#include "files_test_support.h"

#include <diro/files/time_limit.h>
#include <diro/platform/completer.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace diro::cloud {
namespace {

using diro::files::testing::failureOf;
using diro::files::testing::Started;
using diro::files::testing::treeSnapshot;
using diro::testing::fileMode;
using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using ::testing::ElementsAre;

// Chunks given one by one; it can go silent before a chunk and calls a hook on every read.
class ScriptedStream final : public DiroByteStream {
 public:
  explicit ScriptedStream(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

  // given_ is both the number of chunks handed out and the index of the next one. The hook runs
  // before the end is tested, so it also sees the read past the last chunk, with an index equal to
  // the number of chunks.
  platform::Task<std::optional<std::string>> next() override {
    if (onNext) onNext(given_);
    if (silentAt && *silentAt == given_) co_await cancelling_;
    if (cancelled || given_ >= chunks_.size()) co_return std::nullopt;
    co_return chunks_[given_++];
  }
  // As a real stream's, a cancel ends the read that waits.
  platform::Task<void> cancel() override {
    // Set before the waiting read is woken: that read then sees the mark and ends the stream
    // instead of handing out its chunk.
    cancelled = true;
    cancelling_.tryComplete();
    co_return;
  }

  bool cancelled = false;
  std::optional<std::size_t> silentAt;
  std::function<void(std::size_t)> onNext;

 private:
  std::vector<std::string> chunks_;
  std::size_t given_ = 0;
  platform::Completer<void> cancelling_;
};

class DownloadSave : public ::testing::Test {
 public:
  // Not created by the fixture, so a first save has to make the folder itself.
  std::filesystem::path folder() const { return base_ / "Downloads"; }

  platform::Task<std::filesystem::path> save(std::int64_t size, std::string name,
                                             std::shared_ptr<DiroByteStream> stream,
                                             files::DiroStorageCheck check = {}) {
    // The lambda looks up current_ on each call instead of copying it, so the save asks whatever
    // function the test has put there.
    return diroSaveOrbDownload([this] { return current_(); }, folder(), size, std::move(name),
                               std::move(stream), std::move(check), {.clock = clock_});
  }
  // Declares the content's own length as the recorded size, so the byte count is right and the
  // naming is what gets tested.
  std::filesystem::path saved(const std::string& content, const std::string& name) {
    return platform::runUntilComplete(
        save(static_cast<std::int64_t>(content.size()), name, diroByteStreamOf(content)));
  }
  std::map<std::string, std::string> left() const {
    // A folder that does not exist reads as empty, so tests can ask for "nothing left" whether or
    // not the save got as far as creating it.
    return std::filesystem::exists(folder()) ? treeSnapshot(folder()) : std::map<std::string, std::string>{};
  }

  TemporaryDirectory base_;
  // Must stay below base_: members are initialised in the order of their declaration, and this one
  // takes its path from base_.
  FixtureTree tree_{base_.path()};
  std::function<bool()> current_ = [] { return true; };
  platform::Clock* clock_ = nullptr;
};

TEST_F(DownloadSave, ClaimsTheFirstFreeNameAndNeverOverwrites) {
  // A recorded size of 0 is valid and gives an empty file, as long as the stream brings no bytes.
  EXPECT_EQ(saved("", "empty.bin"), folder() / "empty.bin");
  EXPECT_EQ(saved("one", "report.pdf"), folder() / "report.pdf");
  EXPECT_EQ(saved("two", "report.pdf"), folder() / "report (1).pdf");
  EXPECT_EQ(saved("a", "archive.tar.gz"), folder() / "archive.tar.gz");
  // The number goes before the last extension only, so ".tar" stays with the stem. A name without
  // an extension gets it at the end.
  EXPECT_EQ(saved("b", "archive.tar.gz"), folder() / "archive.tar (1).gz");
  EXPECT_EQ(saved("r", "README"), folder() / "README");
  EXPECT_EQ(saved("r2", "README"), folder() / "README (1)");
  tree_.makeDirectory("Downloads/taken.txt");
  // A dangling link occupies its name too. An existence test that follows links would call the
  // name free, so the claim must not rely on one.
  tree_.makeSymlink("Downloads/taken (1).txt", base_ / "nowhere");
  EXPECT_EQ(saved("t", "taken.txt"), folder() / "taken (2).txt");
  EXPECT_EQ(left(), (std::map<std::string, std::string>{{"empty.bin", ""},
                                                          {"report.pdf", "one"},
                                                          {"report (1).pdf", "two"},
                                                          {"archive.tar.gz", "a"},
                                                          {"archive.tar (1).gz", "b"},
                                                          {"README", "r"},
                                                          {"README (1)", "r2"},
                                                          {"taken.txt", "dir"},
                                                          {"taken (1).txt", "link:" + (base_ / "nowhere").string()},
                                                          {"taken (2).txt", "t"}}));
}

TEST_F(DownloadSave, StagesPrivatelyAndCopiesInChunks) {
  std::string big(600 * 1024, 'z');
  // The chunks are of very unequal size, 100 bytes and the rest, so the result must not depend on
  // how the stream cuts the content.
  auto stream = std::make_shared<ScriptedStream>(std::vector<std::string>{big.substr(0, 100), big.substr(100)});
  std::vector<std::pair<unsigned, unsigned>> modes;
  // The reads are the moments when the staging folder is sure to exist; after the save it is gone.
  stream->onNext = [&](std::size_t) {
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
      if (entry.path().filename().string().starts_with(".diro-download-")) {
        modes.emplace_back(fileMode(entry.path()), fileMode(entry.path() / "payload.part"));
      }
    }
  };
  EXPECT_EQ(platform::runUntilComplete(save(static_cast<std::int64_t>(big.size()), "big.bin", stream)),
            folder() / "big.bin");
  ASSERT_FALSE(modes.empty());
  // Taken at the first read, so the folder and the file are closed to other users before any byte
  // has arrived.
  EXPECT_EQ(modes.front(), (std::pair<unsigned, unsigned>(0700, 0600)));
  EXPECT_EQ(left(), (std::map<std::string, std::string>{{"big.bin", big}}));
}

TEST_F(DownloadSave, AWrongByteCountLeavesNothingBehind) {
  struct Case {
    std::int64_t size;
    std::vector<std::string> chunks;
    std::string failure;
    bool cancelled;
  };
  // In the first case 2 + 3 bytes exceed 4, so the stream is cancelled while it may still have
  // more. In the third it ends by itself after 4 of 6 bytes, and there is nothing left to cancel.
  // A negative size is refused, and the stream is cancelled then as well.
  const std::vector<Case> cases = {
      {4, {"ab", "cde"}, "Download exceeded its recorded size", true},
      {0, {"x"}, "Download exceeded its recorded size", true},
      {6, {"ab", "cd"}, "Incomplete download", false},
      {-1, {"ab"}, "Invalid download size", true},
  };
  for (const Case& c : cases) {
    auto stream = std::make_shared<ScriptedStream>(c.chunks);
    EXPECT_EQ(failureOf(save(c.size, "f.txt", stream)), c.failure) << c.size;
    EXPECT_EQ(stream->cancelled, c.cancelled) << c.size;
    EXPECT_TRUE(left().empty()) << c.size;
  }
}

TEST_F(DownloadSave, AnAccountChangeStopsTheSaveAndRemovesThePartlyWrittenFile) {
  // Large enough that the copy takes several chunks, so the account is asked again between them.
  std::string big(600 * 1024, 'q');
  // The account changes once the final file has received its first chunk.
  current_ = [this] {
    std::error_code error;
    // While the file is missing, file_size reports an error; just after the claim the size is 0.
    // Both count as "still current", and the first copied bytes turn the answer to false.
    return std::filesystem::file_size(folder() / "big.bin", error) == 0 || error;
  };
  EXPECT_EQ(failureOf(save(static_cast<std::int64_t>(big.size()), "big.bin", diroByteStreamOf(big))),
            "Account changed");
  EXPECT_TRUE(left().empty());

  int chunksSeen = 0;
  auto stream = std::make_shared<ScriptedStream>(std::vector<std::string>{"a", "b", "c"});
  stream->onNext = [&](std::size_t index) { chunksSeen = static_cast<int>(index); };
  // The hook passes index 0 at the first read and 1 at the second, so the account changes while
  // "b" is being fetched, before the staged bytes are complete.
  current_ = [&] { return chunksSeen < 1; };
  EXPECT_EQ(failureOf(save(3, "small.bin", stream)), "Account changed");
  EXPECT_TRUE(stream->cancelled);
  EXPECT_TRUE(left().empty());
}

// A destination that no longer validates (a card taken out, swapped or remounted) keeps the
// final file: another medium may hold a file of that name. The staging folder this save made
// goes, for no other medium holds that very folder; one that is no longer it stays.
TEST_F(DownloadSave, AFailedDestinationCheckKeepsTheFinalFileButNotItsOwnStagingFolder) {
  const std::string kUnavailable = "The selected SD card is unavailable or changed. Reopen it before continuing.";
  struct Case {
    const char* what;
    // Done at the failing check, with the staging folder's path.
    std::function<void(const std::filesystem::path&)> meanwhile;
    // Counts the folder and what is in it. A replaced folder keeps its foreign payload.part, which
    // makes 2. The save's own folder with notes.txt added also makes 2: the folder and the notes
    // stay, but the save's payload.part is removed.
    std::size_t keptEntries;  // besides the empty final file
  };
  const std::filesystem::path aside = base_ / "aside";
  const Case cases[] = {
      {"the folder still there", [](const std::filesystem::path&) {}, 0},
      {"another folder at its name",
       [&aside](const std::filesystem::path& staging) {
         // The save's folder moves away and another takes its name, with a file named like the
         // staged one. Names alone cannot tell them apart, so the save must recognise its folder
         // in some other way.
         std::filesystem::rename(staging, aside);
         std::filesystem::create_directory(staging);
         std::ofstream(staging / "payload.part") << "theirs";
       },
       2},
      {"something else put in it",
       [](const std::filesystem::path& staging) { std::ofstream(staging / "notes.txt") << "mine"; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without leftovers; an old card.bin would make the very first check fail.
    std::filesystem::remove_all(folder());
    std::filesystem::remove_all(aside);
    files::DiroStorageCheck check = [&]() -> platform::Task<void> {
      // Checks pass until the final name has been claimed. The failure thus falls between the
      // claim and the first copied byte, which is why the kept file is empty.
      if (std::filesystem::exists(folder() / "card.bin")) {
        for (const auto& entry : std::filesystem::directory_iterator(folder())) {
          if (entry.path().filename().string().starts_with(".diro-download-")) c.meanwhile(entry.path());
        }
        throw StateError(kUnavailable);
      }
      co_return;
    };
    EXPECT_EQ(failureOf(save(4, "card.bin", diroByteStreamOf("data"), check)), kUnavailable);
    std::map<std::string, std::string> kept = left();
    EXPECT_EQ(kept.size(), 1 + c.keptEntries);
    EXPECT_EQ(kept.at("card.bin"), "");
  }
}

TEST_F(DownloadSave, ACreationThatFailsWithNothingAtTheNameIsNotTakenForATakenName) {
  // Checks 1-4 guard the folders and the staged bytes; check 5 comes just before the first
  // name is claimed: the folder is moved away there, so creating the name fails with nothing
  // in its place, and that failure is passed on instead of trying "data (1).bin".
  int checks = 0;
  files::DiroStorageCheck check = [&]() -> platform::Task<void> {
    // The number is tied to how many checks the save makes before it claims a name. A check added
    // or dropped there moves this step to another moment and needs a new number here.
    if (++checks == 5) std::filesystem::rename(folder(), base_ / "moved");
    co_return;
  };
  EXPECT_EQ(failureOf(save(4, "data.bin", diroByteStreamOf("data"), check)),
            "The download could not be named: " + (folder() / "data.bin").string() +
                " (open failed: No such file or directory, errno 2)");
  EXPECT_EQ(checks, 6);  // the one claim and the clean-up's own check
}

TEST_F(DownloadSave, ASilentStreamTimesOutAfter45SecondsAndLeavesNothing) {
  platform::ManualClock clock;
  clock_ = &clock;
  auto stream = std::make_shared<ScriptedStream>(std::vector<std::string>{"ab", "cd"});
  // "ab" arrives, then the read for the chunk with index 1 waits until the stream is cancelled.
  stream->silentAt = 1;
  Started<std::filesystem::path> saving(save(4, "slow.bin", stream));
  // The clock may be moved only once the timer is set, for time that passed earlier would not
  // count towards it.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return clock.pendingTimers() == 1; }, files::testing::kBound));
  // One millisecond short of the limit the save must still wait; the step below reaches the limit
  // exactly.
  clock.advance(kDiroDownloadIdleLimit - platform::Milliseconds(1));
  platform::drainMainLoop();
  EXPECT_FALSE(saving.done());
  clock.advance(platform::Milliseconds(1));
  EXPECT_EQ(saving.failure(), "The download stopped sending data for 45 seconds.");
  // The sentence alone does not tell the type, so the stored exception is thrown again to check
  // that it is the time limit's.
  EXPECT_THROW(std::rethrow_exception(saving.error()), files::DiroTimeLimitExceeded);
  EXPECT_TRUE(stream->cancelled);
  EXPECT_TRUE(left().empty());
}

TEST_F(DownloadSave, SavesAnHttpBodyAndClosesItWhenItGoesSilent) {
  diro::testing::LoopbackHttpsServer server({"files.example.test"});
  platform::HttpClient client;
  server.configure(client);
  diro::testing::ScriptedResponse chunked;
  chunked.chunks = {"ab", "cd", "ef"};
  server.route("/whole", chunked);
  chunked.chunkDelay = std::chrono::milliseconds(3000);
  server.route("/slow", chunked);

  auto open = [&](const std::string& path, platform::CancellationSource cancel) {
    platform::HttpRequest request = platform::HttpRequest::get(server.url("files.example.test", path));
    // The request and the stream share one cancellation source, so cancelling the stream also ends
    // the request behind it.
    request.cancel = cancel.token();
    platform::HttpBodyStream body = platform::runUntilComplete(client.open(std::move(request)));
    return diroHttpByteStream(std::move(body), cancel);
  };
  EXPECT_EQ(platform::runUntilComplete(save(6, "web.txt", open("/whole", {}))), folder() / "web.txt");
  EXPECT_EQ(left().at("web.txt"), "abcdef");

  // The save measures silence with this clock, so 45 seconds pass at once, while the server's
  // delay of 3 seconds runs in real time.
  platform::ManualClock clock;
  clock_ = &clock;
  platform::CancellationSource cancel;
  Started<std::filesystem::path> saving(save(6, "slow.txt", open("/slow", cancel)));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return clock.pendingTimers() == 1; }, files::testing::kBound));
  clock.advance(kDiroDownloadIdleLimit);
  EXPECT_EQ(saving.failure(), "The download stopped sending data for 45 seconds.");
  // The helper received a copy of the source, yet the cancel shows here: copies share one state.
  EXPECT_TRUE(cancel.isCancelled());
  EXPECT_EQ(left(), (std::map<std::string, std::string>{{"web.txt", "abcdef"}}));
}

TEST(SafeDownloadName, TurnsAnyNameIntoOnePathComponent) {
  struct Case {
    std::string name;
    // One path component without a leading dot, so the file is not hidden and cannot climb out of
    // its folder. "file" is used when nothing remains.
    std::string safe;
  };
  // What follows the last slash or backslash counts, without dots and spaces at its ends.
  // Underscores go by UTF-16 units: the two bytes of "\xC3\xA9" give one, the four of the emoji
  // give two. The limit is 180: 176 letters and ".pdf" fill it exactly, so a short extension
  // survives the cut, while the one of 29 letters is dropped and the stem gets all 180.
  const std::vector<Case> cases = {
      {"../../etc/passwd", "passwd"},
      {"a/b\\c.txt", "c.txt"},
      {"dir/", "file"},
      {"...", "file"},
      {"/", "file"},
      {"", "file"},
      {".bashrc", "bashrc"},
      {"caf\xC3\xA9.txt", "caf_.txt"},
      {"smile \xF0\x9F\x98\x80.png", "smile __.png"},
      {"my file .txt ", "my file .txt"},
      {"a:b*c?.txt", "a_b_c_.txt"},
      {" . report.pdf . ", "report.pdf"},
      {std::string(196, 'n') + ".pdf", std::string(176, 'n') + ".pdf"},
      {std::string(196, 'n') + "." + std::string(29, 'e'), std::string(180, 'n')},
      {std::string(180, 'n'), std::string(180, 'n')},
      {std::string(179, 'n') + ". ", std::string(179, 'n')},
  };
  for (const Case& c : cases) EXPECT_EQ(diroSafeDownloadName(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace diro::cloud
