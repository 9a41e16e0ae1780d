/*
 * Exercises the journal store against real files under a temporary home directory. Tests load a
 * store, save or checkpoint through it, and then look at the bytes on disk, the file modes or a
 * second store opened on the same path. The path depends on the home directory and the user id, so
 * all stores that one test opens for one user share one file. Failures are compared by their exact
 * text, mostly followed by a check that the file kept its earlier content.
 */
#include <diro/coordinator/riduzoviv_store.h>

#include <diro/platform/crypto.h>
#include <diro/platform/task.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "scoped_home.h"

namespace diro::coordinator {
namespace {

using platform::OrderedJson;
using platform::runUntilComplete;

using diro::testing::readFile;

// Makes the parent directories itself, because these files are written before a store has saved
// anything. The stream is a temporary, so the file is flushed and closed when the statement ends,
// before a store reads it.
void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: a regular
// file with st_mode 0100600 gives 0600.
unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Returns the message of the exception, or "" when the task completes, so an empty expected
// failure means success. Work is a callable rather than a finished task, so that an exception
// thrown while the task is being made is caught as well.
template <class Work>
std::string failureOf(Work work) {
  try {
    runUntilComplete(work());
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Every member is a string, even those that hold JSON text such as "[]", because load refuses a
// report with a member that is not a text.
OrderedJson report(const std::string& id, const std::string& createdAt = "2026-12-17T21:02:18") {
  return {{"id", id}, {"text", "Report " + id}, {"createdAt", createdAt}, {"topics", "a\nb"},
          {"completion", "complete"}, {"recommendations", "[]"}, {"usage", "{}"}};
}

class RiduzovivStoreTest : public ::testing::Test {
 protected:
  // Each call gives a separate store with its own memory over the same file. Loading also succeeds
  // when the file does not exist yet.
  std::shared_ptr<RiduzovivStore> loadedStore() {
    auto store = RiduzovivStore::onDevice("user-1", {&clock_, &tools_});
    runUntilComplete(store->load());
    return store;
  }
  // Builds the expected path without asking the store, so that file() itself can be checked
  // against it.
  std::filesystem::path fileOf(const std::string& uid) const {
    return home_.path() / ".local/share/diro/riduzoviv" / (platform::sha256Hex(uid) + ".json");
  }

  // The order of these members matters: scopedHome_ is built from home_ and is destroyed before
  // it. Stores get the addresses of clock_ and tools_, which outlive the stores held in a test
  // body.
  testing::TemporaryDirectory home_{"riduzoviv-home"};
  testing::ScopedHome scopedHome_{home_.path().string()};
  platform::ManualClock clock_;
  platform::ToolResolver tools_{{"/usr/bin"}};
};

TEST_F(RiduzovivStoreTest, FirstCheckpointMakesAPrivateDirectoryAndFile) {
  auto store = loadedStore();
  EXPECT_TRUE(store->operations()->empty());
  EXPECT_FALSE(std::filesystem::exists(store->file().parent_path()));

  runUntilComplete(store->checkpoint("r1/@createdAt", "2026-12-17T21:02:18.000Z"));
  EXPECT_EQ(store->file(), fileOf("user-1"));
  EXPECT_EQ(modeOf(store->file().parent_path()), 0700u);
  EXPECT_EQ(modeOf(store->file()), 0600u);
  // Compares the whole text, so member order, the absence of spaces and the explicit null for
  // pendingId are all part of the expected format.
  EXPECT_EQ(readFile(store->file()),
            R"({"version":1,"owner":"user-1","draft":"","reports":[],"pendingId":null,)"
            R"("operations":{"r1/@createdAt":"2026-12-17T21:02:18.000Z"}})");

  // A save takes the values over; one without a pending id clears it in the file.
  runUntilComplete(store->save("my journal", {report("r1")}, std::string("r2")));
  EXPECT_EQ(store->pendingId(), std::optional<std::string>("r2"));
  runUntilComplete(store->save("my journal", store->reports()));
  // A second store reads the file afresh, so the checks below cover what reached the disk and not
  // what the first store remembers.
  auto reopened = loadedStore();
  EXPECT_EQ(reopened->draft(), "my journal");
  EXPECT_EQ(reopened->pendingId(), std::nullopt);
  ASSERT_EQ(reopened->reports().size(), 1u);
  EXPECT_EQ(reopened->reports()[0], report("r1"));
  EXPECT_EQ(reopened->operations()->at("r1/@createdAt"), "2026-12-17T21:02:18.000Z");
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store->file().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(RiduzovivStoreTest, RefusedFilesStayAsTheyAre) {
  const char* cannotOpen = "Riduzoviv journal could not be opened. Nothing was overwritten.";
  const char* incomplete = "Saved report is incomplete. Nothing was overwritten.";
  // Splices raw JSON into a file body. With the default tail, fileWith("user-2", "[]") differs
  // from a file that loads only in its owner; an empty tail leaves out both pendingId and
  // operations.
  auto fileWith = [](const std::string& owner, const std::string& reports,
                     const std::string& tail = R"(,"pendingId":null,"operations":{})") {
    return R"({"version":1,"owner":")" + owner + R"(","draft":"d","reports":)" + reports + tail + "}";
  };
  struct Case {
    const char* name;
    std::string content;
    const char* failure;
  };
  // The version and draft cases also lack operations, but the last case shows that this alone does
  // not stop a load. The deep nesting sits in a member the format does not use, so parsing itself
  // has to withstand it.
  const Case cases[] = {
      {"another account's file", fileWith("user-2", "[]"), cannotOpen},
      {"version 2", R"({"version":2,"owner":"user-1","draft":"","reports":[]})", cannotOpen},
      {"draft not a text", R"({"version":1,"owner":"user-1","draft":null,"reports":[]})", cannotOpen},
      {"not JSON", "{\"version\":1,", cannotOpen},
      {"nested 100000 deep", fileWith("user-1", "[]", R"(,"pendingId":null,"operations":{},"x":)" +
                                                           std::string(100000, '[') + std::string(100000, ']')),
       cannotOpen},
      {"report member not a text", fileWith("user-1", R"([{"id":"r","text":"t","createdAt":"2026-01-01T00:00:00","n":1}])"),
       cannotOpen},
      {"receipt not a text", fileWith("user-1", "[]", R"(,"operations":{"r/o":1})"), cannotOpen},
      {"report without text", fileWith("user-1", R"([{"id":"r","text":"","createdAt":"2026-01-01T00:00:00"}])"),
       incomplete},
      {"report with a bad date", fileWith("user-1", R"([{"id":"r","text":"t","createdAt":"yesterday"}])"),
       incomplete},
      {"operations absent", fileWith("user-1", "[]", ""), ""},
  };
  // Each round overwrites the same path and opens a new store, so no failure carries over from the
  // case before.
  for (const Case& c : cases) {
    writeFile(fileOf("user-1"), c.content);
    auto store = RiduzovivStore::onDevice("user-1", {&clock_, &tools_});
    EXPECT_EQ(failureOf([&] { return store->load(); }), c.failure) << c.name;
    if (*c.failure != '\0') {
      // The failure stays, and nothing can be saved over the file.
      EXPECT_EQ(failureOf([&] { return store->load(); }), c.failure) << c.name;
      EXPECT_EQ(failureOf([&] { return store->checkpoint("r/x", "started"); }),
                "Open the existing journal before saving.")
          << c.name;
    }
    // Holds for the case that loads too: reading a file without operations does not write the
    // missing members back.
    EXPECT_EQ(readFile(fileOf("user-1")), c.content) << c.name;
  }
}

TEST_F(RiduzovivStoreTest, ReadsUpTo64MillionBytes) {
  // Files that are not JSON from their first byte: a file that was read fails to decode, one
  // that was refused for its size never gets that far.
  const std::string largest(RiduzovivStore::kMaxFileBytes, '#');
  writeFile(fileOf("user-1"), largest);
  auto read = RiduzovivStore::onDevice("user-1", {&clock_, &tools_});
  EXPECT_EQ(failureOf([&] { return read->load(); }),
            "Riduzoviv journal could not be opened. Nothing was overwritten.");

  // One byte over the limit changes the message from the decoding failure to the size failure, so
  // the limit itself is still allowed.
  writeFile(fileOf("user-1"), largest + "#");
  auto refused = RiduzovivStore::onDevice("user-1", {&clock_, &tools_});
  EXPECT_EQ(failureOf([&] { return refused->load(); }), "Riduzoviv storage is too large.");
  EXPECT_EQ(std::filesystem::file_size(fileOf("user-1")), RiduzovivStore::kMaxFileBytes + 1);
}

// The limit applies to the encoded file, not to the length of the draft: 10,700,000 characters
// would fit if they needed no escaping. A save refused for size leaves the draft in memory
// unchanged as well.
TEST_F(RiduzovivStoreTest, NeverWritesAFileTooLargeToReadBack) {
  auto store = loadedStore();
  runUntilComplete(store->save("kept", {}));
  const std::string before = readFile(store->file());
  // Each control character is written as six bytes ("\u0001"): 64,200,000 bytes in all.
  EXPECT_EQ(failureOf([&] { return store->save(std::string(10700000, '\x01'), {}); }),
            "Riduzoviv storage is too large.");
  EXPECT_EQ(readFile(store->file()), before);
  EXPECT_EQ(store->draft(), "kept");
}

// Both checkpoints are requested before either is awaited, so the later write must not drop the
// entry of the other.
TEST_F(RiduzovivStoreTest, ConcurrentCheckpointsBothReachTheFile) {
  auto store = loadedStore();
  auto first = store->checkpoint("r1/o1", "started");
  auto second = store->checkpoint("r1/o2", "started");
  // The tasks are passed as parameters, which are moved into the coroutine's frame and live as
  // long as it does.
  runUntilComplete([](auto a, auto b) -> platform::Task<void> {
    co_await std::move(a);
    co_await std::move(b);
  }(std::move(first), std::move(second)));
  const OrderedJson saved = OrderedJson::parse(readFile(store->file()));
  EXPECT_EQ(saved["operations"], OrderedJson({{"r1/o1", "started"}, {"r1/o2", "started"}}));
}

// Both stores load before any file exists. Once the newer one has written, the older one holds an
// outdated view, and saving from it would wipe out the newer draft.
TEST_F(RiduzovivStoreTest, StaleStoreIsRefused) {
  auto older = loadedStore();
  auto newer = loadedStore();
  runUntilComplete(newer->save("newer draft", {}));
  const std::string written = readFile(newer->file());

  EXPECT_EQ(failureOf([&] { return older->save("older draft", {}); }),
            "Journal changed in another view. Reopen it before saving.");
  EXPECT_EQ(older->draft(), "");
  EXPECT_EQ(readFile(newer->file()), written);
  // The newer store goes on saving.
  runUntilComplete(newer->checkpoint("r/o", "started"));
}

// Unlike a save refused for its size, a checkpoint that fails while writing keeps its entry in
// memory.
TEST_F(RiduzovivStoreTest, FailingChmodLeavesTheFileAsItWas) {
  auto store = loadedStore();
  runUntilComplete(store->save("kept", {}));
  const std::string before = readFile(store->file());

  testing::FakeToolDirectory fakeTools;
  // Fails only when the first argument is 600; other calls go on to the real chmod, so the failure
  // is confined to making a file private.
  fakeTools.addShellTool("chmod", R"(case "$1" in 600) exit 1;; *) exec /usr/bin/chmod "$@";; esac)");
  platform::ToolResolver failingChmod({fakeTools.directory()});
  auto failing = RiduzovivStore::onDevice("user-1", {&clock_, &failingChmod});
  // Loaded after the save above, so this store is up to date and the chmod failure is the only one
  // it can meet.
  runUntilComplete(failing->load());
  EXPECT_EQ(failureOf([&] { return failing->checkpoint("r/o", "started"); }),
            "Private journal storage is unavailable.");
  EXPECT_EQ(readFile(store->file()), before);
  // The entry stays in memory and reaches the file with the next save that succeeds.
  EXPECT_EQ(failing->operations()->at("r/o"), "started");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store->file().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Uses no fixture, since each case sets its own home. A null home stands for an unset variable,
// which is distinct from one set to an empty text.
TEST(RiduzovivStorePlace, NeedsAnAbsoluteHomeAndAUser) {
  struct Case {
    const char* home;
    const char* uid;
    bool available;
  };
  const Case cases[] = {{"/home/someone", "u", true}, {"relative/home", "u", false}, {"", "u", false},
                        {nullptr, "u", false}, {"/home/someone", "", false}};
  for (const Case& c : cases) {
    testing::ScopedHome home(c.home ? std::optional<std::string>(c.home) : std::nullopt);
    std::string failure;
    try {
      auto store = RiduzovivStore::onDevice(c.uid);
      EXPECT_EQ(store->file(), std::filesystem::path(c.home) / ".local/share/diro/riduzoviv" /
                                   (platform::sha256Hex(c.uid) + ".json"));
    } catch (const StateError& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, c.available ? "" : "Riduzoviv storage is unavailable.")
        << (c.home ? c.home : "(unset)") << " " << c.uid;
  }
}

}  // namespace
}  // namespace diro::coordinator
