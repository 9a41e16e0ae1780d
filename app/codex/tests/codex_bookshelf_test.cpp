// The bookshelf in a preference store of the test's own: scopes and keys, order, the write
// chain across shelf objects, limits that leave the stored text untouched, and the decode rules.

#include <diro/codex/codex_bookshelf.h>
#include <diro/platform/crypto.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/file_size_limit.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace diro::codex {
namespace {

using platform::OrderedJson;
using platform::runUntilComplete;

DiroCodexEntry work(const std::string& id, const std::string& collection = "codex") {
  return DiroCodexEntry::fromJson({{"id", id}, {"title", "Work " + id}}, collection);
}

std::vector<std::string> ids(const std::vector<DiroCodexEntry>& entries) {
  std::vector<std::string> found;
  for (const auto& entry : entries) found.push_back(entry.collection() + "/" + entry.id());
  return found;
}

// Builds the stored form by hand, so a test can place a list of any length in the store without
// going through the shelf's own limits.
std::string shelfText(int count) {
  OrderedJson books = OrderedJson::array();
  for (int i = 0; i < count; ++i) {
    books.push_back({{"collection", "codex"}, {"entry", {{"id", "w" + std::to_string(i)}}}});
  }
  return OrderedJson{{"schema", 1}, {"books", books}}.dump();
}

using diro::testing::failureOf;

using diro::testing::FileSizeLimit;

// The directory is declared before the store because the store's path is taken from it, and
// members are built in order of declaration.
class CodexBookshelfTest : public ::testing::Test {
 protected:
  testing::TemporaryDirectory directory{"codex-shelf"};
  platform::PreferenceStore preferences{directory.path() / "preferences.json"};

  std::shared_ptr<DiroCodexBookshelf> open(const std::string& owner = "user-1") {
    return runUntilComplete(DiroCodexBookshelf::open(owner, {&preferences}));
  }
  std::optional<std::string> stored(const std::string& owner = "user-1") {
    // Reloads first, since another store object may have written the same file.
    preferences.reload();
    return preferences.getString(DiroCodexBookshelf::keyFor(owner));
  }
};

TEST_F(CodexBookshelfTest, ScopesAndKeys) {
  EXPECT_EQ(DiroCodexBookshelf::scopeFor("  user-1 "), "account:user-1");
  EXPECT_EQ(DiroCodexBookshelf::scopeFor(" \t"), "device:signed-out");
  EXPECT_EQ(DiroCodexBookshelf::keyFor("user-1"),
            "codex.bookshelf.v1." + platform::sha256Hex("account:user-1"));
  EXPECT_EQ(DiroCodexBookshelf::keyFor(" user-1 "), DiroCodexBookshelf::keyFor("user-1"));
  EXPECT_EQ(DiroCodexBookshelf::keyFor(""), "codex.bookshelf.v1." + platform::sha256Hex("device:signed-out"));

  // Written under a padded owner, the work must be found under the trimmed one and must not show
  // up on the signed-out shelf.
  runUntilComplete(open(" user-1 ")->setFavorite(work("a"), true));
  EXPECT_TRUE(open("user-1")->contains(work("a")));
  EXPECT_FALSE(open("")->contains(work("a")));
}

TEST_F(CodexBookshelfTest, OrderRemovalAndCollections) {
  auto shelf = open();
  EXPECT_TRUE(shelf->entries().empty());
  EXPECT_FALSE(shelf->contains(work("a")));
  // Adding "a" again moves it instead of doubling it: the stored list runs from oldest to newest
  // as b, a, while entries() gives the newest first as a, b.
  for (const char* id : {"a", "b", "a"}) runUntilComplete(shelf->setFavorite(work(id), true));
  EXPECT_EQ(ids(shelf->entries()), (std::vector<std::string>{"codex/a", "codex/b"}));
  auto books = OrderedJson::parse(*stored())["books"];
  EXPECT_EQ(books[0]["entry"]["id"], "b");
  EXPECT_EQ(books[1]["entry"]["id"], "a");
  EXPECT_EQ(books[1]["collection"], "codex");
  // The entry is stored as its whole source object, not only its id.
  EXPECT_EQ(books[1]["entry"], work("a").source());

  // The same id in another collection is another work.
  runUntilComplete(shelf->setFavorite(work("a", "restored"), true));
  EXPECT_TRUE(shelf->contains(work("a", "restored")));
  EXPECT_EQ(shelf->entries().size(), 3u);
  // Removal goes by collection and id together, so the restored "a" stays when the codex "a" goes.
  runUntilComplete(shelf->setFavorite(work("a"), false));
  EXPECT_EQ(ids(shelf->entries()), (std::vector<std::string>{"restored/a", "codex/b"}));

  // Removing a work that is not there still writes the unchanged list.
  preferences.remove(DiroCodexBookshelf::keyFor("user-1"));
  runUntilComplete(shelf->setFavorite(work("zzz"), false));
  EXPECT_EQ(stored(), R"({"schema":1,"books":[]})");
}

TEST_F(CodexBookshelfTest, WritesThroughTwoShelvesAtOnceBothPersist) {
  // The second shelf reads the same file through a store object of its own.
  platform::PreferenceStore sameFile(preferences.file());
  auto first = open();
  auto second = runUntilComplete(DiroCodexBookshelf::open("user-1", {&sameFile}));
  // Both writes are started before either is waited for. Each must build on the list the other
  // left, or the later one would erase the earlier work.
  auto adding = testing::startTask(first->setFavorite(work("a"), true));
  auto alsoAdding = testing::startTask(second->setFavorite(work("b"), true));
  ASSERT_TRUE(adding.finish() && alsoAdding.finish());
  EXPECT_EQ(adding.failure(), "");
  EXPECT_EQ(alsoAdding.failure(), "");
  EXPECT_EQ(ids(open()->entries()), (std::vector<std::string>{"codex/b", "codex/a"}));
  // The first shelf sees the other's change at its next write.
  runUntilComplete(first->setFavorite(work("c"), true));
  EXPECT_EQ(ids(first->entries()), (std::vector<std::string>{"codex/c", "codex/b", "codex/a"}));
}

TEST_F(CodexBookshelfTest, OpenWaitsForTheWriteInFlight) {
  auto shelf = open();
  auto adding = testing::startTask(shelf->setFavorite(work("a"), true));
  // The opening starts before anyone has waited for the write, yet the shelf it returns must
  // already contain the work.
  auto opening = testing::startTask(DiroCodexBookshelf::open("user-1", {&preferences}));
  ASSERT_TRUE(opening.finish() && adding.finish());
  EXPECT_TRUE(opening.state->value.value()->contains(work("a")));
}

TEST_F(CodexBookshelfTest, LimitsLeaveTheStoredTextAsItWas) {
  // 500 works is the most a shelf can hold, so one more would make a list that decoding itself
  // refuses; the failure therefore carries the reading message.
  preferences.setString(DiroCodexBookshelf::keyFor("user-1"), shelfText(500));
  const std::string before = *stored();
  auto shelf = open();
  EXPECT_EQ(shelf->entries().size(), 500u);
  EXPECT_EQ(failureOf(shelf->setFavorite(work("new"), true)), "Bookshelf could not be read.");
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(shelf->entries().size(), 500u);
  EXPECT_FALSE(shelf->contains(work("new")));

  auto nameless = DiroCodexEntry::fromJson({{"title", "x"}});
  // On a full shelf an entry without an id still gets the count message. Only after the list is
  // emptied below does the same entry get the identity message.
  EXPECT_EQ(failureOf(shelf->setFavorite(nameless, true)), "Bookshelf could not be read.");
  preferences.setString(DiroCodexBookshelf::keyFor("user-1"), shelfText(0));
  EXPECT_EQ(failureOf(shelf->setFavorite(nameless, true)), "Bookshelf identity is invalid.");
  EXPECT_EQ(failureOf(shelf->setFavorite(work(std::string(501, 'i')), true)), "Bookshelf identity is invalid.");
  // The description alone fills 2 MiB, so the encoded list around it must go over the limit.
  auto huge = DiroCodexEntry::fromJson({{"id", "h"}, {"description", std::string(2 * 1024 * 1024, 'd')}});
  EXPECT_EQ(failureOf(shelf->setFavorite(huge, true)), "Bookshelf exceeds its storage limit.");
  EXPECT_EQ(stored(), shelfText(0));
}

TEST_F(CodexBookshelfTest, ARefusedWriteKeepsTheShelfAndTheChainGoesOn) {
  auto shelf = open();
  runUntilComplete(shelf->setFavorite(work("a"), true));
  // Files may not grow past what the store holds now, so reading works and writing fails.
  std::string failure;
  {
    // Eight spare bytes are too few for another work. The limit ends with this block, which the
    // later write of "c" depends on.
    FileSizeLimit limit(std::filesystem::file_size(preferences.file()) + 8);
    failure = failureOf(shelf->setFavorite(work("b"), true));
  }
  EXPECT_EQ(failure, "Bookshelf could not be saved.");
  EXPECT_EQ(ids(shelf->entries()), (std::vector<std::string>{"codex/a"}));
  // The failed write must neither block the next one nor leave "b" behind, so a fresh shelf shows
  // only c and a.
  runUntilComplete(shelf->setFavorite(work("c"), true));
  EXPECT_EQ(ids(open()->entries()), (std::vector<std::string>{"codex/c", "codex/a"}));
}

TEST(CodexBookshelfDecode, Rules) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::string failure;
    std::size_t count;
  };
  // One bad item fails the whole list; nothing is skipped. The size is judged before the syntax: 2
  // MiB and one byte of spaces is not JSON either, but it reports the storage limit. An identity
  // is the collection with the id, so the same id may appear once in each collection.
  const std::vector<Case> cases = {
      {"nothing stored", std::nullopt, "", 0},
      {"500 works", shelfText(500), "", 500},
      {"501 works", shelfText(501), "Bookshelf could not be read.", 0},
      {"too many bytes", std::string(2 * 1024 * 1024 + 1, ' '), "Bookshelf exceeds its storage limit.", 0},
      {"not JSON", "{", "The bookshelf is not valid JSON.", 0},
      {"schema 2", R"({"schema":2,"books":[]})", "Bookshelf could not be read.", 0},
      {"schema as text", R"({"schema":"1","books":[]})", "Bookshelf could not be read.", 0},
      {"books not a list", R"({"schema":1,"books":{}})", "Bookshelf could not be read.", 0},
      {"a list", R"([])", "Bookshelf could not be read.", 0},
      {"unknown collection", R"({"schema":1,"books":[{"collection":"other","entry":{"id":"a"}}]})",
       "Bookshelf entry is invalid.", 0},
      {"entry not an object", R"({"schema":1,"books":[{"collection":"codex","entry":"a"}]})",
       "Bookshelf entry is invalid.", 0},
      {"item not an object", R"({"schema":1,"books":[3]})", "Bookshelf entry is invalid.", 0},
      {"same work twice",
       R"({"schema":1,"books":[{"collection":"codex","entry":{"id":"a"}},{"collection":"codex","entry":{"id":"a"}}]})",
       "Bookshelf identity is invalid.", 0},
      {"same id in two collections",
       R"({"schema":1,"books":[{"collection":"codex","entry":{"id":"a"}},{"collection":"restored","entry":{"id":"a"}}]})",
       "", 2},
      {"empty id", R"({"schema":1,"books":[{"collection":"codex","entry":{}}]})",
       "Bookshelf identity is invalid.", 0},
      {"unsafe artifact", R"({"schema":1,"books":[{"collection":"artifacts","entry":{"id":"a","model":"x.glb"}}]})",
       "Unsafe catalog asset path.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A row that should fail but decodes is caught by the comparison of its failure text with "".
    // An exception of another type leaves the loop and fails the test.
    try {
      EXPECT_EQ(DiroCodexBookshelf::decode(c.stored).size(), c.count);
      EXPECT_EQ(c.failure, "");
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), c.failure);
    }
  }
  // An id of 501 characters is one over the limit that the shelf's writes apply; here only the
  // type of the error is checked.
  std::string longId = R"({"schema":1,"books":[{"collection":"codex","entry":{"id":")" +
                       std::string(501, 'i') + R"("}}]})";
  EXPECT_THROW(DiroCodexBookshelf::decode(longId), FormatError);
}

}  // namespace
}  // namespace diro::codex
