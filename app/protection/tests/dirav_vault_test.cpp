// The vault protocol against the fake service: sizes, chunks and progress, resuming, the
// pending record and its policy, cancelled imports, listing pages, and the safe deletion of
// the phone copy.

#include "dirav_test_fixture.h"

#include <diro/platform/cancellation.h>
#include <diro/platform/errors.h>
#include <diro/platform/preferences.h>
#include <diro/protection/dirav_envelope.h>
#include <diro/protection/dirav_vault.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace diro::protection {
namespace {

using diro::testing::FakeDiravVaultImport;
using diro::testing::FakeDiravVaultProfile;
using diro::testing::TemporaryDirectory;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Tests build file sizes from the vault's own chunk size, so kMiB + 1 makes two chunks and 3 *
// kMiB makes exactly three.
constexpr std::size_t kMiB = kDiravVaultChunkBytes;

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// test hands the path to the vault. An existing file is replaced.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file of `size` bytes whose every chunk differs.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  // With chunks of 1048576 bytes, chunk k starts at letter 23k mod 26: chunk 0 with 'a', chunk 1
  // with 'x', chunk 2 with 'u', chunk 3 with 'r'. A chunk sent twice or in the wrong order
  // therefore changes the joined bytes.
  for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>('a' + (at / kMiB + at) % 26);
  return bytes;
}

using diro::testing::readFile;

// The begin's end, without its import.
platform::Task<Json> begun(std::shared_ptr<DiroDiravVault> vault, std::filesystem::path file,
                           platform::CancellationToken stop) {
  // Turns a begin into a Task<Json>, the type an upload has, so that one conditional expression
  // can start either of them. The parameters are taken by value because the coroutine frame must
  // own them across its suspension. A failure of the begin passes through the await to the caller.
  platform::Task<std::shared_ptr<DiroDiravImport>> beginning =
      vault->begin(std::move(file), Json{{"layers", {1}}}, std::nullopt, std::move(stop));
  co_await std::move(beginning);
  co_return Json();
}

// Adds a vault to the signed-in client of the base fixture, with a preference file in a temporary
// folder and a stat tool the tests can steer. Tests then check both ends: the pending records in
// the preferences and what the fake service received or stored.
class DiravVaultTest : public DiravTest {
 protected:
  DiravVaultTest() {
    DiroDiravVaultDependencies dependencies;
    // The vault gets a pointer to the store the tests read, so a record it writes is visible
    // through pendingRecords() at once.
    dependencies.preferences = &preferences_;
    dependencies.clock = &clock_;
    dependencies.timeZone = platform::DiroLocalTimeZone("+02:00");
    // The file identity comes from a stat tool the test can make lie: a file under a name the
    // test chose reads as another inode.
    dependencies.identity.runTool = [this](std::filesystem::path program,
                                           std::vector<std::string> arguments) -> platform::Task<platform::ProcessResult> {
      // The path to inspect is taken from the last argument of the tool's command line.
      const std::string path = arguments.back();
      // The hook runs before the identity is answered, which lets a test change the files at
      // exactly this point of a deletion.
      if (onStat) onStat(path);
      // The empty check is needed because find("") matches at position 0 of every path, and then
      // each file would read as another inode.
      if (!otherIdentityWhen.empty() && path.find(otherIdentityWhen) != std::string::npos) {
        co_return platform::ProcessResult{platform::ProcessOutcome::exited, 0, 0, "99:99:99\n", "", ""};
      }
      // Other paths go to the real tool, so their identities are the file system's own.
      platform::ProcessResult result = co_await platform::runProcess(program, arguments);
      co_return result;
    };
    vault_ = DiroDiravVault::create(client_, dependencies);
    dirav_.setVaultProfile(uid(), FakeDiravVaultProfile{"correct horse battery", std::vector<std::string>(30, "answer")});
  }

  // For a begin that is expected to succeed. A failure is thrown out of run(), so tests of
  // refusals pass vault_->begin(...) to failureOf() instead.
  std::shared_ptr<DiroDiravImport> begin(const std::filesystem::path& file, Json policy = {{"layers", {1}}},
                                         std::optional<Json> pending = std::nullopt) {
    return run(vault_->begin(file, std::move(policy), std::move(pending)));
  }

  // Records whose key is of this user's pending imports.
  std::vector<std::string> pendingRecords() {
    std::vector<std::string> keys;
    for (const std::string& key : preferences_.keys()) {
      // rfind with position 0 is a starts-with test. The dot after the uid keeps a user "u1" from
      // matching the records of "u12". Contents are not parsed, so a damaged record is counted
      // too.
      if (key.rfind("dirav.import." + uid() + ".", 0) == 0) keys.push_back(key);
    }
    return keys;
  }

  // The callback keeps only the caller's pointer. That is sound because run() returns after the
  // upload has ended, while the caller's vector still exists.
  Json uploaded(const std::shared_ptr<DiroDiravImport>& import, std::vector<double>* progress = nullptr,
                bool cardRecorded = false) {
    return run(vault_->upload(import, cardRecorded, [progress](double done) {
      if (progress) progress->push_back(done);
    }));
  }

  // Open to the cases of a table, which change them from outside.
 public:
  // Declaration order matters here: preferences_ builds its path from files_, and the vault holds
  // a pointer to preferences_. The folder is therefore made first, and vault_ is released before
  // the store and the folder.
  TemporaryDirectory files_{"diro-dirav-vault"};
  platform::PreferenceStore preferences_{files_ / "preferences.json"};
  std::shared_ptr<DiroDiravVault> vault_;
  std::string otherIdentityWhen;
  std::function<void(const std::string&)> onStat;
};

// Checks both edges of the size rule: the limit itself passes, one byte more fails, and an empty
// file fails with the same message as one that is too large.
TEST_F(DiravVaultTest, FilesUpToSixtyFourMebibytesAreReadAndNoneEmptyOrLarger) {
  struct Case {
    const char* name;
    std::size_t size;
    const char* failure;
  };
  for (const Case& c : {Case{"largest", kDiravMaxPlainBytes, nullptr},
                        Case{"one more", kDiravMaxPlainBytes + 1, "Choose a file up to 64 MiB."},
                        Case{"empty", 0, "Choose a file up to 64 MiB."}}) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = files_ / c.name;
    writeFile(file, "");
    // Growing an empty file to its size avoids building a 64 MiB string in the test. The added
    // bytes read as zeros.
    std::filesystem::resize_file(file, c.size);
    const std::string outcome = failureOf(vault_->begin(file, Json{{"layers", {1}}}, std::nullopt));
    EXPECT_EQ(outcome, c.failure ? c.failure : "succeeded");
    std::filesystem::remove(file);
  }
}

TEST_F(DiravVaultTest, ChunksOfOneMebibyteGoAsBase64WithProgressAndTheRecordIsForgottenOnceConfirmed) {
  const std::filesystem::path file = files_ / "notes.bin";
  // One byte over a chunk gives the smallest file with two chunks, the last of them a single byte.
  const std::string bytes = patterned(kMiB + 1);
  writeFile(file, bytes);
  auto import = begin(file);
  EXPECT_EQ(import->name, "notes.bin");
  EXPECT_EQ(import->sha256, platform::sha256Hex(bytes));
  EXPECT_THAT(import->target.id, ::testing::MatchesRegex("v[0-9]+_[0-9]+"));
  ASSERT_EQ(pendingRecords().size(), 1u);
  // The record has to be read before the upload, since a confirmed upload removes it.
  const Json record = Json::parse(*preferences_.getString(pendingRecords()[0]));
  EXPECT_EQ(record["id"], import->target.id);
  EXPECT_EQ(record["bytes"], kMiB + 1);
  EXPECT_THAT(record.value("reservationId", ""), ::testing::MatchesRegex("r[0-9a-f]{32}"));
  EXPECT_EQ(record["policyFingerprint"], DiroDiravVault::policyFingerprint({{"layers", {1}}}));

  std::vector<double> progress;
  const Json confirmed = uploaded(import, &progress);
  // Progress counts chunks and not bytes: the first of two reports 0.5, although it carries nearly
  // the whole file.
  EXPECT_THAT(progress, ElementsAre(0.5, 1.0));
  EXPECT_THAT(dirav_.vaultChunksSent(import->target.id), ElementsAre(0u, 1u));
  std::string sent;
  for (const Json& frame : dirav_.frames()) {
    // Frames are joined in the order the service received them, so equality with the file proves
    // the order as well as the contents.
    if (frame.value("operation", "") == "vaultChunk") sent += platform::asString(platform::base64Decode(frame["content"].get<std::string>()));
  }
  EXPECT_EQ(sent, bytes);
  EXPECT_EQ(confirmed.value("phase", ""), "ready");
  EXPECT_TRUE(pendingRecords().empty());
  EXPECT_EQ(dirav_.vaultImport(uid(), import->target.id)->phase, "ready");
}

// The page that started an upload goes (its token is cancelled) while a chunk is on its way:
// nothing more is sent or finished, and the record stays to resume it.
TEST_F(DiravVaultTest, AnUploadWhoseTokenIsCancelledStopsAfterTheChunkUnderWay) {
  const std::filesystem::path file = files_ / "three.bin";
  writeFile(file, patterned(3 * kMiB));
  auto import = begin(file);
  platform::CancellationSource page;
  // Cancelling from the progress callback places the stop at the first report without any timing.
  // Of the indices 0, 1 and 2, only 0 may then have been sent.
  const std::string outcome = failureOf(vault_->upload(import, false, [&page](double) { page.cancel(); }, page.token()));
  EXPECT_EQ(outcome, platform::OperationCancelled().what());
  EXPECT_THAT(dirav_.vaultChunksSent(import->target.id), ElementsAre(0u));
  EXPECT_EQ(dirav_.vaultImport(uid(), import->target.id)->phase, "uploading");
  EXPECT_EQ(pendingRecords().size(), 1u);

  // A begin for a page already gone records nothing.
  platform::CancellationSource gone;
  gone.cancel();
  const std::filesystem::path other = files_ / "other.bin";
  writeFile(other, "other bytes");
  EXPECT_EQ(failureOf(vault_->begin(other, Json{{"layers", {1}}}, std::nullopt, gone.token())),
            platform::OperationCancelled().what());
  // The one record left is that of three.bin. A second one would mean that the begin wrote its
  // record before looking at the token.
  EXPECT_EQ(pendingRecords().size(), 1u);
}

// The dialog goes while a request of its import waits for its reply: the stop ends that request
// on the wire at once (the service sees the connection given up before it answered), and its
// late reply sends nothing more.
TEST_F(DiravVaultTest, AStopEndsTheVaultRequestInFlightOnTheWire) {
  // Each case names the request to be caught waiting. A begin of a file not seen before sends both
  // vaultResume and vaultBegin, so two cases stop in the begin and the third in an upload.
  struct Case {
    const char* operation;
    bool uploading;  // held in the upload; else in the begin
  };
  const std::vector<Case> cases = {{"vaultResume", false}, {"vaultBegin", false}, {"vaultChunk", true}};
  // The server's count runs on through all the cases, so each round expects exactly one more than
  // the round before.
  std::size_t givenUp = account_.backend.server().requestsClosedBeforeAnswer();
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // A new name each round gives a new record key, so no round finds the import of an earlier
    // one.
    const std::filesystem::path file = files_ / ("held" + std::to_string(++made) + ".bin");
    writeFile(file, patterned(2 * kMiB));
    // For the upload case the begin completes here, before the hook below is installed, so that
    // only the upload's own request can be held.
    std::shared_ptr<DiroDiravImport> import = c.uploading ? begin(file) : nullptr;
    // Held as the fake serves it, so that nothing runs past it first.
    bool held = false;
    account_.backend.afterEach(FakeDiravService::kFunction, [&](const diro::testing::RecordedRequest&) {
      const std::vector<Json> frames = dirav_.frames();
      // The flag limits the hold to one request per round, and the test for emptiness must come
      // before back().
      if (held || frames.empty() || frames.back().value("operation", "") != c.operation) return;
      held = true;
      account_.backend.holdNext(FakeDiravService::kFunction);
    });
    platform::CancellationSource dialog;
    // The task is started and not awaited, which leaves the test free to cancel while the request
    // waits.
    auto waiting = diro::testing::startTask(c.uploading ? vault_->upload(import, false, nullptr, dialog.token())
                                                        : begun(vault_, file, dialog.token()));
    ASSERT_TRUE(platform::pumpMainLoopUntil(
        [&] { return account_.backend.heldCount(FakeDiravService::kFunction) == 1u; }, std::chrono::seconds(30)));
    // The hook refers to this round's locals, so it has to be removed before they go out of scope.
    account_.backend.afterEach(FakeDiravService::kFunction, nullptr);
    const std::size_t frames = dirav_.frames().size();
    dialog.cancel();
    // The reply is still held at this point, so only the stop can end the task within the two
    // seconds.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return waiting.done(); }, std::chrono::seconds(2)))
        << "the wait outlived its stop";
    EXPECT_EQ(waiting.failure(), platform::OperationCancelled().what());
    ++givenUp;
    EXPECT_TRUE(platform::pumpMainLoopUntil(
        [&] { return account_.backend.server().requestsClosedBeforeAnswer() == givenUp; }, std::chrono::seconds(10)))
        << "the request stayed on the wire";
    // The late reply is let through and the main loop drained before the frames are counted.
    // Counting earlier would miss a request that the reply set off.
    account_.backend.release(FakeDiravService::kFunction);
    platform::drainMainLoop();
    EXPECT_EQ(dirav_.frames().size(), frames) << "something was sent after the stop";
  }
}

TEST_F(DiravVaultTest, AResumedUploadSendsOnlyTheMissingChunksAndReportsEveryIndex) {
  const std::filesystem::path file = files_ / "four.bin";
  const std::string bytes = patterned(4 * kMiB);
  writeFile(file, bytes);
  auto import = begin(file);
  // This is a reference into the service's own store. Chunks 0 and 2 are put there as if they had
  // arrived earlier, and they don't appear among the chunks sent.
  auto& stored = *dirav_.vaultImport(uid(), import->target.id);
  stored.chunks[0] = bytes.substr(0, kMiB);
  stored.chunks[2] = bytes.substr(2 * kMiB, kMiB);

  std::vector<double> progress;
  uploaded(import, &progress);
  EXPECT_THAT(dirav_.vaultChunksSent(import->target.id), ElementsAre(1u, 3u));
  // Four reports for two chunks sent: index i reports (i + 1) / 4, so chunk 0, already stored,
  // still gives 0.25.
  EXPECT_THAT(progress, ElementsAre(0.25, 0.5, 0.75, 1.0));
}

TEST_F(DiravVaultTest, TheSameFileAndPolicyFindTheirImportAgainAndAnotherPolicyMakesANewOne) {
  const std::filesystem::path file = files_ / "a.txt";
  writeFile(file, "the contents");
  const Json area{{"layers", {3, 2}},
                  {"place", {{"name", "Home"}, {"latitude", 52.5}, {"longitude", 13}, {"radius", 125}}}};
  const std::string first = begin(file, area)->target.id;
  // Time moves between the two begins, so the equal id comes from finding the recorded import and
  // not from the clock standing still.
  clock_.advance(std::chrono::seconds(1));
  EXPECT_EQ(begin(file, area)->target.id, first);
  Json sameSorted = area;
  // Layers {3, 2} and {2, 3} must find the same import: their order is no part of the policy's
  // identity.
  sameSorted["layers"] = {2, 3};
  EXPECT_EQ(begin(file, sameSorted)->target.id, first);

  Json otherRadius = area;
  // One unit of radius, 125 to 126, is enough to make another policy and with it a new import.
  otherRadius["place"]["radius"] = 126;
  const std::string second = begin(file, otherRadius)->target.id;
  EXPECT_NE(second, first);
  EXPECT_NE(begin(file, Json{{"layers", {1}}})->target.id, second);
  // One record per file: the latest policy's.
  EXPECT_EQ(pendingRecords().size(), 1u);
}

TEST_F(DiravVaultTest, ACancelledImportStartsOverOnceAndASecondCancellationFails) {
  const std::filesystem::path file = files_ / "a.txt";
  writeFile(file, "the contents");
  const std::string first = begin(file)->target.id;
  clock_.advance(std::chrono::seconds(1));

  // The recorded import answers as cancelled once. The begin then drops it and makes a new one,
  // whose own resume is not scripted and goes through.
  dirav_.scriptVaultResumePhase("cancelled");
  auto again = begin(file);
  EXPECT_NE(again->target.id, first);
  ASSERT_EQ(pendingRecords().size(), 1u);
  EXPECT_EQ(Json::parse(*preferences_.getString(pendingRecords()[0]))["id"], again->target.id);

  clock_.advance(std::chrono::seconds(1));
  // Two answers are queued: the first meets the recorded import, the second its replacement. The
  // begin gives up there instead of looping, and leaves no record for a later begin to find.
  dirav_.scriptVaultResumePhase("cancelled");
  dirav_.scriptVaultResumePhase("cancelled");
  EXPECT_EQ(failureOf(vault_->begin(file, Json{{"layers", {1}}}, std::nullopt)),
            "The resumable cloud import is unavailable.");
  EXPECT_TRUE(pendingRecords().empty());
}

TEST_F(DiravVaultTest, BeginRefusesWhatCannotBeImported) {
  const std::filesystem::path plain = files_ / "plain.txt";
  writeFile(plain, "the contents");
  const std::filesystem::path envelope = files_ / "locked.txt";
  // The file holds a real envelope under an ordinary .txt name, so it can only be recognised by
  // its contents.
  writeFile(envelope, platform::asString(DiroDiravEnvelope::encrypt(platform::asBytes("secret"),
                                                                    platform::randomBytes(32), uid() + ":local:f1")));
  std::filesystem::create_directory(files_ / "folder");
  // Name and id are plausible and only the hash differs, so the refusal rests on the contents of
  // the selected file.
  const Json otherFile{{"id", "v1_1"}, {"name", "plain.txt"}, {"sha256", platform::sha256Hex("other contents")}};
  struct Case {
    const char* name;
    std::filesystem::path file;
    std::optional<Json> pending;
    std::function<void()> prepare;
    const char* failure;
  };
  // The cases share one vault and run in order, so what a prepare step changes lasts into the
  // following cases. Signing out comes last because nothing signs the user in again.
  const std::vector<Case> cases = {
      {"a folder", files_ / "folder", std::nullopt, {}, "Choose a regular file."},
      {"missing", files_ / "missing", std::nullopt, {}, "Choose a regular file."},
      {"an envelope", envelope, std::nullopt, {}, "This file already has Dirav protection. Open its existing lock first."},
      {"another file for a resume", plain, otherFile, {}, "Select the same unchanged file to resume this import."},
      {"earlier uploads unfinished", plain, std::nullopt, [this] { dirav_.setVaultCanBegin(false); },
       "Dirav is finishing earlier uploads. Refresh Dirav, or resume or cancel an unfinished upload."},
      {"an unreadable record", plain, std::nullopt,
       [this, &plain] {
         // Undoes the previous case, whose refusal would otherwise still be in force.
         dirav_.setVaultCanBegin(true);
         // The key is made from the canonical path, so the damaged record lies where the begin
         // looks for it even if the temporary folder is reached through a link.
         preferences_.setString(vault_->recordKey(std::filesystem::canonical(plain)), "not json");
       },
       "The pending import record is unavailable."},
      {"signed out", plain, std::nullopt, [this] { signOut(); }, "Account changed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.prepare) c.prepare();
    EXPECT_EQ(failureOf(vault_->begin(c.file, Json{{"layers", {1}}}, c.pending)), c.failure);
  }
}

TEST_F(DiravVaultTest, AKeyCardLayerNeedsTheCardRecordedBeforeAnyChunk) {
  const std::filesystem::path file = files_ / "a.txt";
  writeFile(file, "the contents");
  auto import = begin(file, Json{{"layers", {3}}});
  ASSERT_TRUE(import->state.contains("keyCard"));
  // The refusal comes before any chunk and leaves the import usable: the same object uploads below
  // once the card counts as recorded. The empty callback shows that progress is optional.
  EXPECT_EQ(failureOf(vault_->upload(import, false, {})), "Save or record your key card first.");
  EXPECT_TRUE(dirav_.vaultChunksSent(import->target.id).empty());
  EXPECT_EQ(uploaded(import, nullptr, true).value("phase", ""), "ready");
}

TEST_F(DiravVaultTest, AResumeWithThePendingEntryContinuesTheSameImport) {
  const std::filesystem::path file = files_ / "two.bin";
  const std::string bytes = patterned(2 * kMiB);
  writeFile(file, bytes);
  auto first = begin(file, Json{{"layers", {1}}});
  // The first upload sends chunk 0 and fails at chunk 1. The resumed one sends only chunk 1 again,
  // which gives the list 0, 1, 1 at the end.
  dirav_.failVaultChunk(1);
  EXPECT_THAT(failureOf(vault_->upload(first, false, {})), HasSubstr("busy"));
  // The app restarted: the page offers the vault's entry, and the same file is selected.
  preferences_.reload();
  std::vector<Json> entries = run(vault_->files());
  ASSERT_EQ(entries.size(), 1u);
  // The policy differs from the first begin's on purpose. With a pending entry the entry decides
  // which import goes on, whereas without one another policy makes a new import.
  auto resumed = begin(file, Json{{"layers", {2}}}, entries[0]);
  EXPECT_EQ(resumed->target.id, first->target.id);
  uploaded(resumed);
  EXPECT_THAT(dirav_.vaultChunksSent(first->target.id), ElementsAre(0u, 1u, 1u));
}

TEST_F(DiravVaultTest, ListingFollowsCursorsAndRefusesARepeatedOne) {
  for (int n = 1; n <= 3; ++n) {
    FakeDiravVaultImport import;
    import.id = "v" + std::to_string(n) + "_1";
    import.name = "file" + std::to_string(n);
    import.reservationId = "r1";
    dirav_.putVaultImport(uid(), import);
  }
  // Three entries at two a page need a second request, and the names must come back joined in
  // order.
  dirav_.setVaultPageSize(2);
  std::vector<std::string> names;
  for (const Json& entry : run(vault_->files())) names.push_back(entry.value("name", ""));
  EXPECT_THAT(names, ElementsAre("file1", "file2", "file3"));

  dirav_.setVaultPageSize(1);
  // A listing that followed a cursor it had already used would never end, so the repeat has to be
  // an error.
  dirav_.repeatVaultCursor();
  EXPECT_EQ(failureOf(vault_->files()), "Dirav returned a repeated page. Refresh the vault.");
}

TEST_F(DiravVaultTest, CancellingRemovesOnlyThatImportsRecords) {
  const std::filesystem::path a = files_ / "a.txt";
  const std::filesystem::path b = files_ / "b.txt";
  writeFile(a, "first");
  writeFile(b, "second");
  auto first = begin(a);
  begin(b);
  // An unreadable record under the same user must neither stop the cancellation nor be removed by
  // it. Of the three records only the one of a.txt goes, which leaves two.
  preferences_.setString("dirav.import." + uid() + ".broken", "not json");
  // The id alone is enough to find and remove the matching record.
  run(vault_->cancel(Json{{"id", first->target.id}}));
  EXPECT_EQ(dirav_.vaultImport(uid(), first->target.id)->phase, "cancelled");
  EXPECT_EQ(pendingRecords().size(), 2u);
  EXPECT_FALSE(preferences_.contains(first->recordKey));
}

TEST_F(DiravVaultTest, APhoneCopyIsSavedOnlyForBytesThatMatchTheEntry) {
  const Json entry{{"id", "v1_1"}, {"name", "report.txt"}, {"phase", "ready"}, {"bytes", 6},
                   {"sha256", platform::sha256Hex("report")}};
  const std::filesystem::path saved = run(vault_->savePhoneCopy(entry, files_.path(), platform::Bytes{'r', 'e', 'p', 'o', 'r', 't'}));
  EXPECT_EQ(saved, files_ / "report.txt");
  EXPECT_EQ(readFile(saved), "report");
  Json unfinished = entry;
  unfinished["phase"] = "uploading";
  // Each refusal breaks one condition: "rep0rt" has the right six bytes in length, so only the
  // hash tells; "repor" is a byte short; the last has the right bytes but an entry that isn't
  // ready.
  const std::vector<std::tuple<const char*, Json, std::string>> refusals = {
      {"other bytes", entry, "rep0rt"}, {"shorter", entry, "repor"}, {"unfinished", unfinished, "report"}};
  for (const auto& [name, wrong, bytes] : refusals) {
    SCOPED_TRACE(name);
    const platform::ByteView view = platform::asBytes(bytes);
    EXPECT_EQ(failureOf(vault_->savePhoneCopy(wrong, files_.path(), platform::Bytes(view.begin(), view.end()))),
              "The cloud download does not match this file.");
  }
}

// Sets up deletions of a file that was selected through a link, so that the path chosen and the
// place it leads to can be changed separately after the import.
class DiravDeletePhoneCopyTest : public DiravVaultTest {
 protected:
  // A file selected through a folder link, imported and confirmed.
  void importThroughLink() {
    std::filesystem::create_directory(files_ / "real");
    std::filesystem::create_directory_symlink(files_ / "real", files_ / "link");
    writeFile(files_ / "real" / "photo.jpg", "picture bytes");
    import_ = begin(files_ / "link" / "photo.jpg");
    confirmed_ = uploaded(import_);
  }

  std::vector<std::string> neighbours() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(files_ / "real")) {
      // Full paths are returned because the failure message for a preserved copy names one. These
      // are the names the file bears while it is moved aside for deletion.
      if (entry.path().filename().string().rfind(".dirav-delete-", 0) == 0) names.push_back(entry.path().string());
    }
    return names;
  }

  // Open to the cases of a table, which change them from outside.
 public:
  std::shared_ptr<DiroDiravImport> import_;
  Json confirmed_;
};

TEST_F(DiravDeletePhoneCopyTest, OnlyTheUnchangedFileIsDeleted) {
  struct Case {
    const char* name;
    std::function<void(DiravDeletePhoneCopyTest&)> change;
    const char* failure;
  };
  // Each case changes one thing between the confirmed upload and the deletion, and the message
  // tells which check stopped it. A null failure means that the file must be gone.
  const std::vector<Case> cases = {
      {"unchanged", {}, nullptr},
      {"touched after the upload",
       [](DiravDeletePhoneCopyTest& t) { ::utimensat(AT_FDCWD, (t.files_ / "real" / "photo.jpg").c_str(), nullptr, 0); },
       "The phone file changed. It was kept."},
      {"only its status changed (a new mode)",
       [](DiravDeletePhoneCopyTest& t) { ::chmod((t.files_ / "real" / "photo.jpg").c_str(), 0640); },
       "The phone file changed. It was kept."},
      {"another inode or volume", [](DiravDeletePhoneCopyTest& t) { t.otherIdentityWhen = "photo.jpg"; },
       "The source file or volume changed. It was kept."},
      {"the link leads elsewhere",
       [](DiravDeletePhoneCopyTest& t) {
         std::filesystem::create_directory(t.files_ / "elsewhere");
         // The file behind the new link has the same contents, so the changed location alone must
         // be enough to keep it.
         std::filesystem::copy_file(t.files_ / "real" / "photo.jpg", t.files_ / "elsewhere" / "photo.jpg");
         std::filesystem::remove(t.files_ / "link");
         std::filesystem::create_directory_symlink(t.files_ / "elsewhere", t.files_ / "link");
       },
       "The selected source location changed. It was kept."},
      {"the link is gone", [](DiravDeletePhoneCopyTest& t) { std::filesystem::remove(t.files_ / "link"); },
       "The selected source location is unavailable. It was kept."},
      {"the same size and time, other contents",
       [](DiravDeletePhoneCopyTest& t) {
         const std::filesystem::path photo = t.files_ / "real" / "photo.jpg";
         struct stat before {};
         ::stat(photo.c_str(), &before);
         // Opened without truncation, so writing 'P' over the first 'p' leaves the length at 13
         // bytes.
         const int fd = ::open(photo.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "P", 1, 0), 1);
         // Access and modification times are put back after the write, so the modification time
         // gives no hint of it.
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ::futimens(fd, times);
         ::close(fd);
         // The status-change time moved with the write; the record is made to agree with it so
         // that only the contents tell.
         struct stat after {};
         ::stat(photo.c_str(), &after);
         // The time is built in whole microseconds: 2 s and 3500 ns become 2000003. The widening
         // comes before the multiplication so that the product has 64 bits.
         t.import_->changed = platform::UtcTime(std::chrono::microseconds(
             static_cast<std::int64_t>(after.st_ctim.tv_sec) * 1000000 + after.st_ctim.tv_nsec / 1000));
       },
       "The phone file changed. It was kept."},
      {"not confirmed", [](DiravDeletePhoneCopyTest& t) { t.confirmed_["phase"] = "uploading"; },
       "The protected cloud copy is not confirmed."},
      {"no identity recorded", [](DiravDeletePhoneCopyTest& t) { t.import_->identity.reset(); },
       "The source identity could not be established. Keep the phone copy."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round starts from nothing. Removing a path that doesn't exist is no error, which the
    // first round relies on, and removing the link leaves its target alone.
    std::filesystem::remove_all(files_ / "real");
    std::filesystem::remove_all(files_ / "elsewhere");
    std::filesystem::remove(files_ / "link");
    // The false identity must be off before the import, or it would be recorded as the file's true
    // one and the later comparison would agree.
    otherIdentityWhen.clear();
    importThroughLink();
    if (c.change) c.change(*this);
    // Read after the change, so the comparison below asks whether the refused deletion left the
    // file as the case had made it.
    const std::string before = readFile(files_ / "real" / "photo.jpg");
    EXPECT_EQ(failureOf(vault_->deletePhoneCopy(import_, confirmed_)), c.failure ? c.failure : "succeeded");
    EXPECT_EQ(std::filesystem::exists(files_ / "real" / "photo.jpg"), c.failure != nullptr);
    if (c.failure) EXPECT_EQ(readFile(files_ / "real" / "photo.jpg"), before);
    EXPECT_TRUE(neighbours().empty());
  }
}

TEST_F(DiravDeletePhoneCopyTest, AFailureAfterTheMoveAsideBringsTheFileBack) {
  importThroughLink();
  // The file under its neighbour name reads as another inode.
  otherIdentityWhen = ".dirav-delete-";
  EXPECT_EQ(failureOf(vault_->deletePhoneCopy(import_, confirmed_)), "The source file or volume changed. It was kept.");
  EXPECT_EQ(readFile(files_ / "real" / "photo.jpg"), "picture bytes");
  EXPECT_TRUE(neighbours().empty());
}

TEST_F(DiravDeletePhoneCopyTest, AFileThatTookTheNameMeanwhileKeepsTheCopyAtItsNeighbour) {
  importThroughLink();
  otherIdentityWhen = ".dirav-delete-";
  // The newcomer is written while the neighbour is being inspected, after the move aside and
  // before any move back. Putting the copy back would now overwrite another file.
  onStat = [this](const std::string& path) {
    if (path.find(".dirav-delete-") != std::string::npos) writeFile(files_ / "real" / "photo.jpg", "newcomer");
  };
  const std::string failure = failureOf(vault_->deletePhoneCopy(import_, confirmed_));
  // Stops the test unless there is exactly one neighbour, since the lines below index the list.
  ASSERT_EQ(neighbours().size(), 1u);
  // The expected path lies in the real folder and not under the link: the copy stays beside the
  // file the link led to.
  EXPECT_EQ(failure, "The selected phone copy was preserved at " + neighbours()[0] + ".");
  EXPECT_EQ(readFile(neighbours()[0]), "picture bytes");
  EXPECT_EQ(readFile(files_ / "real" / "photo.jpg"), "newcomer");
}

}  // namespace
}  // namespace diro::protection
