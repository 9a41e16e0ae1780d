/*
 * Runs the notebook store against a real file under a temporary HOME, with a manual clock and a
 * fixed resident size so that ids and dates are predictable. A save trims and checks its input,
 * reads the existing notes, adds the new one and writes the file for its owner only. Loading and
 * deleting start from the same reading step, so a file that cannot be understood stops each of
 * them. Several tests therefore compare the file itself before and after, not just the answers.
 */
#include <diro/boost/productivity_notebook.h>

#include <diro/platform/errors.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace diro::boost {
namespace {

using diro::testing::failureOf;
using platform::OrderedJson;
using platform::Task;
using platform::runUntilComplete;

using diro::testing::readFile;

// HOME has to point at the temporary directory before a store is made, because the store takes its
// place from it. The earlier value is kept as a copy and put back at the end.
class ProductivityNotebookTest : public ::testing::Test {
 protected:
  ProductivityNotebookTest() {
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    ::setenv("HOME", home_.path().c_str(), 1);
  }
  ~ProductivityNotebookTest() override {
    if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1);
  }

  // Each call makes a new store on the same file, which lets a test use two at once or give one a
  // different tool resolver. The fixed 4096 becomes the last part of each note's id.
  DiroProductivityNotebookStore store(const platform::ToolResolver* tools = nullptr) {
    return DiroProductivityNotebookStore::onDevice({&clock_, tools ? tools : &tools_, [] { return 4096u; }});
  }
  std::filesystem::path file() const { return home_.path() / ".local/share/diro/productivity_notes.json"; }

  diro::testing::TemporaryDirectory home_{"notebook-home"};
  std::optional<std::string> savedHome_;
  platform::ManualClock clock_;
  platform::ToolResolver tools_{{"/usr/bin", "/bin"}};
};

TEST_F(ProductivityNotebookTest, SavesTrimmedNotesAndReadsThemNewestFirst) {
  auto notebook = store();
  const DiroProductivityNote first =
      runUntilComplete(notebook.save(" boost-3d ", "  Plan  ", "  Line one\nline two \n"));
  // The second of difference gives the two notes different creation times, so newest first has one
  // clear answer.
  clock_.advance(std::chrono::seconds(1));
  runUntilComplete(notebook.save("boost-3d", "Second", "More"));
  runUntilComplete(notebook.save("ministry", "Other tool", "Text"));

  EXPECT_EQ(first.toolId, "boost-3d");
  EXPECT_EQ(first.title, "Plan");
  EXPECT_EQ(first.text, "Line one\nline two");
  // The id joins the clock's microseconds and the resident size: 2026-01-01T00:00:00Z is
  // 1767225600000000, followed by 4096.
  EXPECT_EQ(first.id, "note-1767225600000000-4096");
  // The tool id is trimmed for the search as well as for the save, so both spellings with spaces
  // find the same notes.
  const auto mine = runUntilComplete(notebook.load("  boost-3d "));
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0].title, "Second");
  EXPECT_EQ(mine[1], first);
  EXPECT_EQ(runUntilComplete(notebook.loadAll()).size(), 3u);

  // The newest note is the file's last element; the file is owner-only and nothing is pending.
  const OrderedJson saved = OrderedJson::parse(readFile(file()));
  // In the file: the earlier notes newest first, then the one just added.
  EXPECT_EQ(saved["notes"][0]["title"], "Second");
  EXPECT_EQ(saved["notes"].back()["toolId"], "ministry");
  // The ordered JSON type keeps the keys as they were written, so this comparison also fixes their
  // order and the date's form with milliseconds.
  EXPECT_EQ(saved["notes"][1].dump(),
            R"({"id":"note-1767225600000000-4096","toolId":"boost-3d","title":"Plan","text":"Line one\nline two","createdAt":"2026-01-01T00:00:00.000Z"})");
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // The mask removes the file-type bits that st_mode also carries and leaves only the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(file().string() + ".pending"));
}

TEST_F(ProductivityNotebookTest, TitleLimits) {
  auto notebook = store();
  struct Case {
    std::string title;
    const char* failure;
  };
  // The limit applies to the trimmed title in UTF-16 units, not bytes or characters. In the second
  // case the leading space goes, and 159 letters plus an emoji worth two units make 161, one too
  // many.
  const Case cases[] = {
      {std::string(160, 't'), ""},
      {" " + std::string(159, 't') + "\xF0\x9F\x93\x9D", "Invalid note title."},  // 161 units
      {std::string(161, 't'), "Invalid note title."},
      {"   ", "Invalid note title."},
  };
  for (const Case& c : cases) {
    // An empty failure text means that the save went through, as expected for exactly 160 units.
    EXPECT_EQ(failureOf(notebook.save("tool", c.title, "text")), c.failure) << c.title.size();
  }
  EXPECT_EQ(failureOf(notebook.save(std::string(81, 'x'), "t", "text")), "Invalid tool id.");
  EXPECT_EQ(failureOf(notebook.save("tool", "t", " ")), "Invalid note text.");
}

TEST_F(ProductivityNotebookTest, UnsupportedFilesAreNeverRewritten) {
  // The file is valid JSON with an empty list, so only its schema version can be the reason for
  // the refusal.
  const std::string content = R"({"schemaVersion":2,"notes":[]})";
  std::filesystem::create_directories(file().parent_path());
  std::ofstream(file()) << content;
  auto notebook = store();
  EXPECT_EQ(failureOf(notebook.loadAll()), "Unsupported Productivity notebook.");
  EXPECT_EQ(failureOf(notebook.load("tool")), "Unsupported Productivity notebook.");
  EXPECT_EQ(failureOf(notebook.save("tool", "t", "x")), "Unsupported Productivity notebook.");
  EXPECT_EQ(failureOf(notebook.deleteNote("note-1")), "Unsupported Productivity notebook.");
  // Saving and deleting rewrite the file when they succeed, so they must stop at the failed read.
  // Otherwise notes in a format this store does not understand would be lost.
  EXPECT_EQ(readFile(file()), content);
}

TEST_F(ProductivityNotebookTest, FileFaultsFailTheWholeLoad) {
  // Builds one note that is valid apart from the id and date given, so each case fails for a
  // single reason.
  auto note = [](const std::string& id, const std::string& createdAt) {
    return R"({"id":")" + id + R"(","toolId":"t","title":"T","text":"x","createdAt":")" + createdAt + R"("})";
  };
  struct Case {
    std::string notes;
    const char* failure;
  };
  // In the first case both dates are acceptable and differ, one with a time and one without, so
  // the shared id alone causes the failure. One bad note is enough to fail the whole load.
  const Case cases[] = {
      {note("a", "2024-05-06T07:08:09.123Z") + "," + note("a", "2024-05-07"), "Duplicate Productivity note identifiers."},
      {note("a", "yesterday"), "Invalid productivity date."},
      {"[]", "Invalid productivity note."},
      {note("", "2024-05-06"), "Invalid note id."},
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(file().parent_path());
    // Opening the stream empties the file left by the previous case. The temporary stream closes
    // at the end of the statement, so the text is complete on disk before the load.
    std::ofstream(file()) << R"({"schemaVersion":1,"notes":[)" + c.notes + "]}";
    EXPECT_EQ(failureOf(store().loadAll()), c.failure) << c.notes;
  }
}

// A notebook that is missing is empty; one that is there but cannot be read fails the load
// with the notebook's own sentence, and nothing is written over it.
TEST_F(ProductivityNotebookTest, AMissingNotebookIsEmptyAndAnUnreadableOneSaysSo) {
  EXPECT_TRUE(runUntilComplete(store().loadAll()).empty());
  // A directory at the file's path exists but cannot be read as a file, whatever rights the user
  // running the test has.
  std::filesystem::create_directories(file());
  EXPECT_EQ(failureOf(store().loadAll()), "The Productivity notebook could not be read.");
  EXPECT_EQ(failureOf(store().save("ministry", "Kept", "Text")), "The Productivity notebook could not be read.");
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST_F(ProductivityNotebookTest, DateAloneIsLocalMidnight) {
  std::filesystem::create_directories(file().parent_path());
  std::ofstream(file()) << R"({"schemaVersion":1,"notes":[{"id":"a","toolId":"t","title":"T","text":"x","createdAt":"2024-05-06"}]})";
  // The zone is copied because changing the environment can invalidate the pointer that getenv
  // returned. An unset TZ is remembered as such, so that it can be unset again.
  const std::optional<std::string> zone = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  const auto notes = runUntilComplete(store().loadAll());
  // The zone is put back before the first assertion, since a failing ASSERT leaves the test at
  // once and would carry New York into later tests.
  if (zone) ::setenv("TZ", zone->c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
  ASSERT_EQ(notes.size(), 1u);
  // New York is four hours behind UTC in May, so local midnight on 6 May is 04:00 UTC.
  EXPECT_EQ(platform::formatIsoUtc(notes[0].createdAt), "2024-05-06T04:00:00.000Z");
}

TEST_F(ProductivityNotebookTest, ConcurrentSavesFromTwoStoresBothLand) {
  auto first = store();
  auto second = store();
  // Both saves are created before either is awaited, and they come from separate stores, so
  // protection held within a single store would not be enough to keep both notes.
  auto a = first.save("tool", "A", "a");
  auto b = second.save("tool", "B", "b");
  // The tasks are passed as parameters and not captured, because a coroutine keeps its parameters
  // in its own frame while captures live in the lambda object, which is gone after this
  // expression.
  runUntilComplete([](auto x, auto y) -> Task<void> {
    co_await std::move(x);
    co_await std::move(y);
  }(std::move(a), std::move(b)));
  const auto notes = runUntilComplete(first.loadAll());
  ASSERT_EQ(notes.size(), 2u);
  // Same moment, same resident size: the second note still gets an id of its own.
  EXPECT_NE(notes[0].id, notes[1].id);
}

TEST_F(ProductivityNotebookTest, FailingChmodKeepsTheOldFile) {
  auto notebook = store();
  runUntilComplete(notebook.save("tool", "Kept", "text"));
  const std::string before = readFile(file());

  diro::testing::FakeToolDirectory fakeTools;
  fakeTools.addShellTool("chmod", "exit 1");
  // This resolver looks only in the fake directory, so the failing chmod is found in place of the
  // real one.
  platform::ToolResolver failing({fakeTools.directory()});
  EXPECT_EQ(failureOf(store(&failing).save("tool", "Lost", "text")),
            "Productivity notebook permissions could not be secured.");
  // The failed save must leave the old bytes as they were, since the file is the only copy of the
  // earlier notes.
  EXPECT_EQ(readFile(file()), before);
  // A save after a failed one proceeds normally.
  runUntilComplete(notebook.save("tool", "Next", "text"));
  // The two notes are Kept and Next. Lost must not turn up later from the failed attempt.
  EXPECT_EQ(runUntilComplete(notebook.loadAll()).size(), 2u);
}

TEST_F(ProductivityNotebookTest, DeletingAnUnknownIdLeavesTheFile) {
  auto notebook = store();
  const DiroProductivityNote note = runUntilComplete(notebook.save("tool", "T", "text"));
  // An equal write time shows that the file was not written at all, which comparing its content
  // could not tell from a rewrite with the same notes.
  const auto modified = std::filesystem::last_write_time(file());
  runUntilComplete(notebook.deleteNote("note-unknown"));
  EXPECT_EQ(std::filesystem::last_write_time(file()), modified);
  // The id is trimmed here too, so the spaces around it do not make it unknown.
  runUntilComplete(notebook.deleteNote(" " + note.id + " "));
  EXPECT_TRUE(runUntilComplete(notebook.loadAll()).empty());
}

// This test stands outside the fixture because it needs a HOME that is not usable, so it saves and
// restores the variable itself.
TEST(ProductivityNotebookPlace, NeedsAnAbsoluteHome) {
  const std::optional<std::string> saved = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
  for (const char* home : {"relative", ""}) {
    ::setenv("HOME", home, 1);
    // Starts empty, so if onDevice throws nothing the comparison below fails instead of passing
    // unnoticed.
    std::string failure;
    try {
      // The refusal comes while the store is being made, before any task runs, so no note can be
      // written relative to the current directory.
      DiroProductivityNotebookStore::onDevice();
    } catch (const StateError& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, "An absolute HOME is required for Productivity notes.") << home;
  }
  if (saved) ::setenv("HOME", saved->c_str(), 1);
}

}  // namespace
}  // namespace diro::boost
