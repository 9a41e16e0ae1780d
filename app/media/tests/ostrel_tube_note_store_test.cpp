// The saved-lesson store on a real file system, with the real /bin/chmod.

#include <diro/media/ostrel_tube_note_store.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace diro::media {
namespace {

using diro::testing::failureOf;
using diro::testing::startTask;
using platform::OrderedJson;
using platform::runUntilComplete;

// The notebook is tied to this uid twice: its SHA-256 digest names the directory, and the uid
// itself is written in the file as ownerUid.
constexpr const char* kOwner = "owner-1";

// Pads the lower-case hexadecimal form of n with zeros to 32 digits, so idOf(500) ends in 01f4.
// Ids made this way sort in the same order as their numbers, which the tie test relies on.
std::string idOf(int n) {
  std::ostringstream id;
  id << std::hex << n;
  return std::string(32 - id.str().size(), '0') + id.str();
}

// Title and text carry the last four digits of the id, so idOf(1) gives "Lesson 0001". The id
// therefore has to be at least 28 characters long, or substr throws.
OrderedJson noteJson(const std::string& id, const std::string& createdAt = "2026-01-01T10:00:00.000Z") {
  OrderedJson note = OrderedJson::object();
  note["id"] = id;
  note["toolId"] = "ostrel-tube";
  note["title"] = "Lesson " + id.substr(28);
  note["text"] = "Lesson " + id.substr(28) + "\n\nBody";
  note["createdAt"] = createdAt;
  return note;
}

// The defaults give a notebook that the store accepts; a test changes one argument to make the
// file wrong in just one respect.
OrderedJson notebookJson(OrderedJson notes, const std::string& owner = kOwner, int schema = 1) {
  OrderedJson file = OrderedJson::object();
  file["schemaVersion"] = schema;
  file["ownerUid"] = owner;
  file["notes"] = std::move(notes);
  return file;
}

// lstat looks at the path itself and does not follow a link. The mask drops the file type, leaving
// permission bits that compare directly with octal values such as 0600.
int modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return static_cast<int>(info.st_mode & 0777);
}

// Reads bytes without any conversion, so two results compare exactly. A missing file gives an
// empty string, the same as an empty file.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class OstrelTubeNoteStoreTest : public ::testing::Test {
 protected:
  // The probe reads the fixture's flag each time it is called. Setting `current` to false
  // therefore also ends the session of stores that were made earlier.
  DiroOstrelTubeNoteStore store(const std::string& owner = kOwner) {
    return DiroOstrelTubeNoteStore::onDevice([this] { return current; }, owner, environment());
  }

  // Answers from the temporary directory instead of the process environment, so a run does not
  // touch the notebook of whoever runs the tests. Other names count as unset.
  DiroOstrelTubeNoteStore::Environment environment() {
    return [this](const std::string& name) -> std::optional<std::string> {
      if (name == "XDG_DATA_HOME") return (data / "share").string();
      if (name == "HOME") return data.path().string();
      return std::nullopt;
    };
  }

  std::filesystem::path root() const { return data / "share/diro/ostrel-tubes"; }
  std::filesystem::path ownerDirectory() const { return root() / platform::sha256Hex(kOwner); }
  std::filesystem::path notebook() const { return ownerDirectory() / "notes.json"; }

  // A notebook written as another program left it.
  void writeNotebook(const std::string& bytes, std::filesystem::perms mode = std::filesystem::perms(0600)) {
    std::filesystem::create_directories(ownerDirectory());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // mode is set. An earlier notebook is truncated.
    std::ofstream(notebook(), std::ios::binary) << bytes;
    // The mode is set explicitly because a newly created file takes its mode from the umask, which
    // differs between machines.
    std::filesystem::permissions(notebook(), mode);
  }

  diro::testing::TemporaryDirectory data{"tube-notes"};
  bool current = true;
};

TEST_F(OstrelTubeNoteStoreTest, TheFirstSaveMakesAPrivateNotebookAndTheSameNoteSavesOnce) {
  DiroOstrelTubeNoteStore notes = store();
  EXPECT_TRUE(runUntilComplete(notes.loadAll()).empty());
  // Listing with no notebook is an empty result and makes no directory; the directories first
  // appear with a save.
  EXPECT_FALSE(std::filesystem::exists(root()));

  const std::string id = diroNewTubeNoteId();
  // The spaces around the title are trimmed before it is stored, while the tab and line feeds
  // inside the text are accepted.
  const DiroProductivityNote saved = runUntilComplete(notes.save(id, "Leaves\n\n\tBody", "  Leaves  "));
  EXPECT_EQ(saved.title, "Leaves");
  EXPECT_EQ(saved.toolId, "ostrel-tube");
  EXPECT_EQ(modeOf(root()), 0700);
  EXPECT_EQ(modeOf(ownerDirectory()), 0700);
  EXPECT_EQ(modeOf(notebook()), 0600);
  const std::string bytes = contentOf(notebook());
  // Compares the start of the raw bytes, so the order of the keys and the lack of white space are
  // part of what is checked.
  EXPECT_TRUE(bytes.starts_with("{\"schemaVersion\":1,\"ownerUid\":\"owner-1\",\"notes\":[{\"id\":\"" + id + "\""))
      << bytes;
  for (const auto& entry : std::filesystem::directory_iterator(ownerDirectory())) {
    EXPECT_EQ(entry.path().filename(), "notes.json");  // no temporary file left
  }

  // The same id and text returns the stored note and writes nothing.
  const DiroProductivityNote again = runUntilComplete(notes.save(id, "Leaves\n\n\tBody", "Leaves"));
  // The first save passed the title with spaces around it and this one without. They count as the
  // same note because the trimmed titles are equal.
  EXPECT_EQ(again, saved);
  EXPECT_EQ(contentOf(notebook()), bytes);
  // An id is bound to its first text: a second save under it with other text fails and does not
  // overwrite the note.
  EXPECT_EQ(failureOf(notes.save(id, "Other text", "Leaves")), "That tube ID already contains different text.");
  EXPECT_EQ(runUntilComplete(notes.get(id)), saved);
  EXPECT_EQ(failureOf(notes.get(diroNewTubeNoteId())), "This saved tube is unavailable.");
  // A new store has nothing in memory from the first, so this equality shows that each field
  // survives being written to the file and read back.
  EXPECT_EQ(runUntilComplete(store().loadAll()), (std::vector<DiroProductivityNote>{saved}));
}

// Each case spoils one thing in a notebook, then expects listing and saving to fail with the same
// sentence. Bytes and mode are compared afterwards, since a refused notebook must be neither
// repaired nor replaced.
TEST_F(OstrelTubeNoteStoreTest, RefusesANotebookThatIsNotWhatItShouldBeAndLeavesItAlone) {
  struct Case {
    const char* name;
    std::string bytes;
    std::filesystem::perms mode;
    std::string failure;
  };
  OrderedJson twice = OrderedJson::array({noteJson(idOf(1)), noteJson(idOf(1))});
  OrderedJson upper = noteJson(idOf(1));
  upper["id"] = "ABCDEF00000000000000000000000000";
  OrderedJson extra = noteJson(idOf(1));
  extra["pinned"] = true;
  OrderedJson tooMany = OrderedJson::array();
  // Ids 0 to 200 are all different, so the file breaks only the limit of 200 rows and not the rule
  // against repeated ids.
  for (int i = 0; i < 201; ++i) tooMany.push_back(noteJson(idOf(i)));
  // All cases but the first use this mode; otherwise the privacy check could hide the failure that
  // the case is about.
  const auto privateMode = std::filesystem::perms(0600);
  const Case cases[] = {
      {"readable by others", notebookJson(OrderedJson::array()).dump(), std::filesystem::perms(0644),
       "Tube notebook is not private."},
      {"another owner", notebookJson(OrderedJson::array(), "owner-2").dump(), privateMode,
       "Tube notebook belongs to another account."},
      {"schema 2", notebookJson(OrderedJson::array(), kOwner, 2).dump(), privateMode,
       "Tube notebook belongs to another account."},
      {"an extra key", "{\"schemaVersion\":1,\"ownerUid\":\"owner-1\",\"notes\":[],\"x\":1}", privateMode,
       "Invalid tube notebook."},
      {"not JSON", "{\"schemaVersion\":", privateMode, "Invalid tube notebook."},
      {"201 rows", notebookJson(tooMany).dump(), privateMode, "Invalid tube notebook rows."},
      {"a repeated id", notebookJson(twice).dump(), privateMode, "Duplicate saved-tube IDs."},
      {"an upper-case id", notebookJson(OrderedJson::array({upper})).dump(), privateMode, "Invalid saved tube."},
      {"a note with an extra key", notebookJson(OrderedJson::array({extra})).dump(), privateMode,
       "Invalid tube notebook."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeNotebook(c.bytes, c.mode);
    DiroOstrelTubeNoteStore notes = store();
    EXPECT_EQ(failureOf(notes.loadAll()), c.failure);
    // The id is new and the text and title are valid, so the failure can come only from the
    // notebook already there. A save has to read and check it before adding a row.
    EXPECT_EQ(failureOf(notes.save(diroNewTubeNoteId(), "Text", "Title")), c.failure);
    EXPECT_EQ(contentOf(notebook()), c.bytes);
    EXPECT_EQ(modeOf(notebook()), static_cast<int>(c.mode));
  }

  // Just over 16 MiB (a sparse file) is refused before it is read.
  writeNotebook("");
  // One byte over the limit is the smallest size to be refused. Growing the file this way keeps
  // the 0600 mode set by writeNotebook, so the privacy check is not what fails.
  std::filesystem::resize_file(notebook(), DiroOstrelTubeNoteStore::kMaxFileBytes + 1);
  EXPECT_EQ(failureOf(store().loadAll()), "Tube notebook exceeds its size limit.");
}

TEST_F(OstrelTubeNoteStoreTest, RefusesSymbolicLinksOnThePath) {
  // The notebook itself a link to a private notebook elsewhere.
  const std::filesystem::path elsewhere = data / "elsewhere.json";
  // The target is a valid, private notebook, so the link is the only reason left to refuse it.
  std::ofstream(elsewhere) << notebookJson(OrderedJson::array()).dump();
  std::filesystem::permissions(elsewhere, std::filesystem::perms(0600));
  std::filesystem::create_directories(ownerDirectory());
  std::filesystem::create_symlink(elsewhere, notebook());
  EXPECT_EQ(failureOf(store().loadAll()), "Tube notebook is not a regular file.");
  EXPECT_EQ(failureOf(store().save(diroNewTubeNoteId(), "Text", "Title")), "Tube notebook is not a regular file.");
  // A save that renamed a new file over this path would have replaced the link with a regular
  // file; the link must still be there.
  EXPECT_TRUE(std::filesystem::is_symlink(notebook()));

  // The data directory reached through a link.
  std::filesystem::remove_all(data / "share");
  std::filesystem::create_directories(data / "real");
  // The store is given the same path as before, but its "share" component is now a link. The old
  // directory had to go first, because a link cannot be made where something already exists.
  std::filesystem::create_directory_symlink(data / "real", data / "share");
  EXPECT_EQ(failureOf(store().loadAll()), "Unsafe tube-notes directory.");
  EXPECT_EQ(failureOf(store().save(diroNewTubeNoteId(), "Text", "Title")), "Unsafe tube-notes directory.");
  // Looks on the far side of the link: the refused save must not have created directories through
  // it.
  EXPECT_FALSE(std::filesystem::exists(data / "real/diro"));
}

TEST_F(OstrelTubeNoteStoreTest, BoundsEachNoteAndTheNumberOfNotes) {
  DiroOstrelTubeNoteStore notes = store();
  struct Case {
    const char* name;
    std::string text;
    std::string title;
    std::string failure;
  };
  // An empty failure means that the save succeeds. The pair at 80,000 and 80,001 fixes the text
  // limit as inclusive. A title of spaces is empty once trimmed and has its own sentence, unlike a
  // title with a control character.
  const Case cases[] = {
      {"80,000 units", std::string(80000, 't'), "Long", ""},
      {"80,001 units", std::string(80001, 't'), "Longer", "Invalid saved tube."},
      {"a bell in the title", "Text", "Ding\a", "Invalid saved tube."},
      {"a bell in the text", "Ding\a", "Title", "Invalid saved tube."},
      {"tabs and line feeds", "One\n\ttwo\r\nthree", "Lines", ""},
      {"an empty title", "Text", "   ", "Invalid note title."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(notes.save(diroNewTubeNoteId(), c.text, c.title)), c.failure);
  }
  EXPECT_EQ(failureOf(notes.save("ABCDEF00000000000000000000000000", "Text", "Title")), "Invalid saved tube.");

  // 199 stored: the 200th is saved, the 201st refused.
  OrderedJson rows = OrderedJson::array();
  for (int i = 0; i < 199; ++i) rows.push_back(noteJson(idOf(i)));
  // Replaces the notebook that the cases above added notes to, so the count starts at exactly 199,
  // with ids 0 to 198. The ids 500 and 501 used next are therefore new.
  writeNotebook(notebookJson(rows).dump());
  EXPECT_EQ(failureOf(notes.save(idOf(500), "Text", "Two hundred")), "");
  EXPECT_EQ(runUntilComplete(notes.loadAll()).size(), 200u);
  const std::string full = contentOf(notebook());
  EXPECT_EQ(failureOf(notes.save(idOf(501), "Text", "Too many")), "This device has reached its saved-tube limit.");
  // A save refused for the limit leaves the full notebook byte for byte as it was; no older note
  // is dropped to make room.
  EXPECT_EQ(contentOf(notebook()), full);
}

TEST_F(OstrelTubeNoteStoreTest, ListsNewestFirstAndTiesByTheGreaterId) {
  // The rows are stored in the order 1, 3, 2 and must come back as 2, 1, 3. Ids 1 and 2 share a
  // time, so the greater id goes first; id 3 is the greatest but an hour older, so time counts
  // before id.
  writeNotebook(notebookJson(OrderedJson::array({noteJson(idOf(1), "2026-01-01T10:00:00.000Z"),
                                                 noteJson(idOf(3), "2026-01-01T09:00:00.000Z"),
                                                 noteJson(idOf(2), "2026-01-01T10:00:00.000Z")}))
                    .dump());
  DiroOstrelTubeNoteStore notes = store();
  std::vector<std::string> ids;
  for (const DiroProductivityNote& note : runUntilComplete(notes.loadAll())) ids.push_back(note.id);
  EXPECT_EQ(ids, (std::vector<std::string>{idOf(2), idOf(1), idOf(3)}));

  // An id in upper case is refused before the notebook is read (a broken one here).
  writeNotebook("broken");
  EXPECT_EQ(failureOf(notes.get("ABCDEF00000000000000000000000000")), "Invalid tube ID.");
  // A well-formed id does get as far as the file, so the broken notebook is reported here.
  EXPECT_EQ(failureOf(notes.get(idOf(1))), "Invalid tube notebook.");
}

TEST_F(OstrelTubeNoteStoreTest, StopsWhenClosedOrTheAccountChanges) {
  DiroOstrelTubeNoteStore notes = store();
  // A save runs (waiting for chmod) with a list queued behind it; closing ends both.
  auto saving = startTask(notes.save(diroNewTubeNoteId(), "Text", "Title"));
  // The store is a temporary that is gone after this statement, so the started task has to run on
  // without it. It is a separate session, which is why closing `notes` leaves it alone.
  auto listing = startTask(store().loadAll());
  notes.close();
  ASSERT_TRUE(saving.finish());
  EXPECT_EQ(saving.failure(), "This tube-notes session has ended.");
  ASSERT_TRUE(listing.finish());
  EXPECT_EQ(listing.failure(), "");  // another store of the same notebook, still open
  EXPECT_FALSE(std::filesystem::exists(notebook()));
  // Closing is lasting: calls made after it fail with the same sentence as the one that was under
  // way.
  EXPECT_EQ(failureOf(notes.loadAll()), "This tube-notes session has ended.");

  DiroOstrelTubeNoteStore other = store();
  auto first = startTask(other.save(diroNewTubeNoteId(), "Text", "Title"));
  // Id 1 is not stored, so a get that reached the lookup would say that the tube is unavailable.
  // The session sentence expected below shows that the account is checked first.
  auto queued = startTask(other.get(idOf(1)));
  // Unlike close(), this changes what the probe answers. Both tasks belong to `other`, so the
  // running save and the queued get must both notice it.
  current = false;
  ASSERT_TRUE(first.finish() && queued.finish());
  EXPECT_EQ(first.failure(), "This tube-notes session has ended.");
  EXPECT_EQ(queued.failure(), "This tube-notes session has ended.");
}

// Ends the account at a later check on each round, so the save is stopped at one point after
// another. Before the rename, each stop must leave the old bytes and no temporary file.
TEST_F(OstrelTubeNoteStoreTest, AWriteCutShortAtAnyCheckLeavesTheNotebookAsItWas) {
  runUntilComplete(store().save(idOf(1), "First", "First"));
  const std::string before = contentOf(notebook());
  // The account ends at the n-th look at it, for every n until a save gets through.
  for (int allowed = 1;; ++allowed) {
    SCOPED_TRACE(allowed);
    int looks = 0;
    // With `allowed` at 3, the probe answers true three times and false from the fourth look on.
    // The counter starts again with each round's new store.
    DiroOstrelTubeNoteStore notes = DiroOstrelTubeNoteStore::onDevice([&] { return ++looks <= allowed; }, kOwner,
                                                                      environment());
    const std::string failure = failureOf(notes.save(idOf(2), "Second", "Second"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ownerDirectory())) {
      names.push_back(entry.path().filename());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"notes.json"}));
    if (failure.empty() || contentOf(notebook()) != before) {
      // The last check follows the rename: the note is in, whatever the answer said.
      EXPECT_EQ(runUntilComplete(store().loadAll()).size(), 2u);
      break;
    }
    EXPECT_EQ(failure, "This tube-notes session has ended.");
    // Ends the loop with a failure if no round ever gets through, so that the test cannot run
    // forever.
    ASSERT_LT(allowed, 200);
  }
}

TEST_F(OstrelTubeNoteStoreTest, FindsItsPlaceAndChecksWhatItIsGiven) {
  auto probe = [] { return true; };
  auto env = [](std::optional<std::string> xdg, std::optional<std::string> home) {
    return [xdg, home](const std::string& name) { return name == "XDG_DATA_HOME" ? xdg : name == "HOME" ? home : std::nullopt; };
  };
  const std::string digest = platform::sha256Hex(kOwner);
  // A relative XDG_DATA_HOME is passed over, and .local/share under HOME is used in its place. An
  // absolute one, as in the next check, goes before HOME.
  EXPECT_EQ(DiroOstrelTubeNoteStore::onDevice(probe, kOwner, env("relative/share", "/home/u")).notebook(),
            "/home/u/.local/share/diro/ostrel-tubes/" + digest + "/notes.json");
  EXPECT_EQ(DiroOstrelTubeNoteStore::onDevice(probe, kOwner, env("/xdg", "/home/u")).notebook(),
            "/xdg/diro/ostrel-tubes/" + digest + "/notes.json");
  EXPECT_THROW(
      {
        try {
          DiroOstrelTubeNoteStore::onDevice(probe, kOwner, env("relative", "also/relative"));
        } catch (const StateError& error) {
          // The message is checked here and the error thrown again, because EXPECT_THROW sees only
          // the type.
          EXPECT_STREQ(error.what(), "An absolute app-data directory is required.");
          throw;
        }
      },
      StateError);
  // An owner is refused when empty, padded, longer than 128 characters or holding a control
  // character. The check after the loop shows that exactly 128 is allowed and that the root may
  // end in a slash.
  for (const std::string owner : {std::string(""), std::string(" padded"), std::string(129, 'o'), std::string("tab\t")}) {
    SCOPED_TRACE(owner);
    EXPECT_THROW(DiroOstrelTubeNoteStore("/r/x/notes.json", probe, owner, "/r"), ArgumentError);
  }
  EXPECT_NO_THROW(DiroOstrelTubeNoteStore("/r/x/notes.json", probe, std::string(128, 'o'), "/r/"));
  // The first path climbs out of the root with "..", the second shares its leading letters but not
  // its directory, and the third is relative. Comparing the text prefix alone would let the first
  // two pass.
  for (const char* outside : {"/r/../s/notes.json", "/rx/notes.json", "relative/notes.json"}) {
    SCOPED_TRACE(outside);
    EXPECT_THROW(DiroOstrelTubeNoteStore(outside, probe, kOwner, "/r"), ArgumentError);
  }
}

}  // namespace
}  // namespace diro::media
