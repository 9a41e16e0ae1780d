// The plan file on the device: where it lives, what load accepts, how changes are applied,
// queued, acknowledged and rebased, and that a failed step leaves the file as it was.

#include "shop_fixtures.h"

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/shopping/shop_errors.h>
#include <diro/shopping/shop_store.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace diro::shopping {
namespace {

using platform::runUntilComplete;
using testing::addItem;
using testing::contentOf;
using testing::idsOf;
using testing::byItemId;
using testing::item;
using testing::planOf;
using testing::updateItem;

// The temporary stream is closed at the end of its statement, so the text is on file when the
// function returns and the next load sees it.
void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The mask drops the file type bits and keeps the permission bits with setuid, setgid and sticky.
// If stat fails, the check is reported and the zeroed struct gives mode 0.
unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// Runs the task to its end and turns a failure into its message. ArgumentError is caught first so
// that message() is used, the text without the field name; other standard exceptions give what().
// A success returns "".
template <class T>
std::string failureOf(platform::Task<T> task) {
  try {
    runUntilComplete(std::move(task));
  } catch (const ArgumentError& error) {
    return error.message();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

class ShopStoreTest : public ::testing::Test {
 protected:
  // The store gets its environment from the map below, not from the process, so a test can change
  // HOME or XDG_DATA_HOME without touching the real ones. An absent name gives nullopt, which
  // differs from a name set to "". Opening the same owner again gives a new object on the same
  // file.
  std::shared_ptr<DiroOstrelShopStore> open(const std::string& owner = "owner-1") {
    return DiroOstrelShopStore::onDevice(owner, {.environment = [this](const std::string& name) {
                                               auto found = environment.find(name);
                                               return found == environment.end()
                                                          ? std::nullopt
                                                          : std::optional(found->second);
                                             }});
  }

  // Waits for the operation to finish before returning, so successive calls queue in the order
  // written, and lets a failure escape to the test.
  DiroOstrelShopSnapshot enqueue(DiroOstrelShopStore& store, OstrelShopOperation operation) {
    return runUntilComplete(store.enqueue(std::move(operation)));
  }

  // Must stay declared before the map, whose initializer reads its path; members are initialized
  // in declaration order.
  diro::testing::TemporaryDirectory home{"shop-store"};
  std::map<std::string, std::string> environment{{"HOME", home.path().string()}};
};

TEST_F(ShopStoreTest, ANewOwnerHasNoFileUntilTheFirstEnqueueWritesAPrivateOne) {
  // Nothing in the store may run a tool: a chmod on the search path would say so.
  diro::testing::FakeToolDirectory tools;
  // Created only if the fake chmod runs, so its absence later shows that the store set the mode
  // without that tool.
  const std::filesystem::path marker = home / "chmod-ran";
  // The fake leaves the marker and then hands over to the real chmod, so a store that used the
  // tool would still get its mode and be caught by the marker alone.
  tools.addShellTool("chmod", "touch '" + marker.string() + "'\nexec /bin/chmod \"$@\"");
  // Copied into a string before setenv, because the pointer from getenv may stop being valid once
  // the variable changes. An unset PATH is treated as empty, since building a string from a null
  // pointer is undefined.
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (tools.directory().string() + ":" + savedPath).c_str(), 1);
  ::umask(0);

  auto store = open("owner-1");
  // The file name is the SHA-256 of the owner id, so whatever characters an id holds, the name is
  // hexadecimal digits and ".json".
  EXPECT_EQ(store->path(), home / ".local/share/diro/ostrel-shop" /
                               (platform::sha256Hex("owner-1") + ".json"));
  const DiroOstrelShopSnapshot empty = runUntilComplete(store->load());
  EXPECT_EQ(empty.plan, OstrelShopPlan::empty());
  EXPECT_TRUE(empty.pendingOperations.empty());
  // Loading must not create even the directory; the first write does that.
  EXPECT_FALSE(std::filesystem::exists(store->path().parent_path()));

  // The process umask is 0 during this call, so it masks out no permission bits, and the 0600
  // found below has to come from the store's own handling.
  const DiroOstrelShopSnapshot added = enqueue(*store, addItem("m1", "milk"));
  ::umask(022);
  ::setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(modeOf(store->path()), 0600u);
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The temporary name used for the write must be gone once the file is in place.
  EXPECT_FALSE(std::filesystem::exists(store->path().string() + ".pending"));
  // Adding an unfinished item moves the plan from draft to ready.
  EXPECT_EQ(added.plan.state(), OstrelShopPlanState::ready);
  EXPECT_EQ(idsOf(added.pendingOperations), std::vector<std::string>{"m1"});
  // Pins the stored format byte for byte, including key order and the explicit nulls. The item
  // appears twice: in the plan, where the change is already applied, and in the queue, where it
  // waits for acknowledgement.
  EXPECT_EQ(contentOf(store->path()),
            R"({"schemaVersion":2,"ownerUid":"owner-1","plan":{"version":1,"merchant":"walmart",)"
            R"("state":"ready","items":[{"id":"milk","description":"Item milk","quantity":1,)"
            R"("substitutionNote":null,"complete":false}],"budgetNote":null},"pendingOperations":)"
            R"([{"mutationId":"m1","type":"addItem","itemId":null,"item":{"id":"milk",)"
            R"("description":"Item milk","quantity":1,"substitutionNote":null,"complete":false},)"
            R"("budgetNote":null}]})");
  // Uses a new store object, so the result has to come from the file and not from anything the
  // first object held.
  const DiroOstrelShopSnapshot loaded = runUntilComplete(open("owner-1")->load());
  EXPECT_EQ(loaded.plan, added.plan);
  EXPECT_EQ(loaded.pendingOperations, added.pendingOperations);
}

TEST_F(ShopStoreTest, TheDataDirectoryAndTheOwnerIdAreChecked) {
  // A relative XDG_DATA_HOME is ignored and the path falls back to .local/share under HOME.
  environment["XDG_DATA_HOME"] = "relative/data";
  EXPECT_EQ(open()->path().parent_path(), home / ".local/share/diro/ostrel-shop");
  // An absolute value replaces HOME and .local/share together.
  environment["XDG_DATA_HOME"] = (home / "xdg").string();
  EXPECT_EQ(open()->path().parent_path(), home / "xdg/diro/ostrel-shop");
  // Neither value is usable, one being relative and the other empty, so opening fails instead of
  // using the working directory.
  environment = {{"HOME", "relative"}, {"XDG_DATA_HOME", ""}};
  EXPECT_THROW(open(), StateError);
  environment.clear();
  try {
    open();
    FAIL();
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "An absolute data directory is required for Ostrel Shop.");
  }

  environment = {{"HOME", home.path().string()}};
  // Covers the shortest id, the longest at 128, and non-ASCII text. U+0085 is accepted here
  // because it stands inside the id, not at an end.
  for (const std::string& valid : {std::string("a"), std::string(128, 'u'), std::string("\u00e9\u0085x")}) {
    EXPECT_NO_THROW(open(valid)) << valid;
  }
  // Refused are an empty id, 129 characters, outer white space including the ideographic space
  // U+3000, and the control characters 0x01 and 0x7f. The literal "a\x01" "b" is split because a
  // hex escape takes as many hex digits as follow, and b is one.
  for (const std::string& invalid : {std::string(), std::string(129, 'u'), std::string(" a"),
                                     std::string("a\t"), std::string("a\x01" "b"),
                                     std::string("a\x7f"), std::string("a\u3000")}) {
    try {
      open(invalid);
      ADD_FAILURE() << invalid;
    } catch (const ArgumentError& error) {
      EXPECT_EQ(error.name(), "ownerUid");
      EXPECT_EQ(error.message(), "Invalid account ID.");
    }
  }
  EXPECT_NE(open("a")->path(), open("b")->path());
}

TEST_F(ShopStoreTest, LoadRefusesFilesItDidNotWriteForThisOwner) {
  // The other owner writes first, which also creates the shared directory that the copy below
  // needs.
  auto other = open("owner-2");
  enqueue(*other, addItem("m1", "milk"));
  auto store = open("owner-1");
  // The other owner's file copied under this owner's name.
  std::filesystem::copy_file(other->path(), store->path());
  // The file name is right for this owner, so the refusal comes from the ownerUid stored inside
  // the file.
  EXPECT_EQ(failureOf(store->load()), "Ostrel Shop store belongs to another account.");

  const std::string plan =
      R"({"version":1,"merchant":"walmart","state":"draft","items":[],"budgetNote":null})";
  // With duplicate set, all entries get the id m0; otherwise they run m0, m1 and so on. Each is a
  // valid clearing of the budget note, so only the count or the repeated id can be at fault.
  auto operations = [](int count, bool duplicate) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
      if (i > 0) list += ",";
      list += R"({"mutationId":"m)" + std::to_string(duplicate ? 0 : i) +
              R"(","type":"setBudgetNote","itemId":null,"item":null,"budgetNote":null})";
    }
    return list + "]";
  };
  // Takes version and queue as raw JSON text, so a case can pass 2.0 or an object in place of the
  // list.
  auto file = [&](const std::string& version, const std::string& pending) {
    return R"({"schemaVersion":)" + version + R"(,"ownerUid":"owner-1","plan":)" + plan +
           R"(,"pendingOperations":)" + pending + "}";
  };
  // The cases go from the outside in: the root type, the set of keys, the version, the queue's
  // type and size, then its entries. Version 2.0 is refused because the number must be an integer.
  // The queue limit is tested on both sides, with 101 refused and 100 accepted.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[]", "Invalid Ostrel Shop store."},
      {R"({"schemaVersion":2,"ownerUid":"owner-1","plan":{}})", "Invalid Ostrel Shop store fields."},
      {file("1", "[]"), "Unsupported Ostrel Shop store."},
      {file("2.0", "[]"), "Unsupported Ostrel Shop store."},
      {file("2", operations(101, false)), "Invalid Ostrel Shop pending operations."},
      {file("2", "{}"), "Invalid Ostrel Shop pending operations."},
      {file("2", "[1]"), "Invalid Ostrel Shop operation."},
      {file("2", operations(2, true)), "Duplicate Ostrel Shop mutation."},
      {file("2", operations(100, false)), ""},
  };
  for (const auto& [content, expected] : cases) {
    SCOPED_TRACE(expected);
    writeText(store->path(), content);
    EXPECT_EQ(failureOf(store->load()), expected);
    // Checked after refusals as well as after the valid load, so a file that cannot be read is
    // neither repaired nor cleared.
    EXPECT_EQ(contentOf(store->path()), content) << "load never rewrites";
  }
  // Text cut off in the middle is not JSON at all; here only the exception type is fixed, not its
  // message.
  writeText(store->path(), "{\"schemaVersion\":");
  EXPECT_THROW(runUntilComplete(store->load()), FormatError);
}

TEST_F(ShopStoreTest, ARefusedEnqueueLeavesTheFileByteForByte) {
  auto store = open();
  // Queues m0 to m98 and creates 99 items. The completion that follows is the 100th change but
  // adds no item, so the plan still has room for one more, and the next refusal can only come from
  // the queue limit.
  for (int i = 0; i < 99; ++i) enqueue(*store, addItem("m" + std::to_string(i), "i" + std::to_string(i)));
  // The 100th fits; then the queue is full.
  enqueue(*store, byItemId(OstrelShopOperationType::markItemComplete, "m99", "i0"));
  const std::string full = contentOf(store->path());
  EXPECT_EQ(failureOf(store->enqueue(addItem("m100", "extra"))),
            "Ostrel Shop has too many pending changes.");
  EXPECT_EQ(contentOf(store->path()), full);

  auto fresh = open("owner-3");
  enqueue(*fresh, addItem("m1", "milk"));
  // One copy serves for the three refusals below, as none of them may alter the file.
  const std::string one = contentOf(fresh->path());
  // The queued mutation id is refused before the operation is applied (it would also fail).
  EXPECT_EQ(failureOf(fresh->enqueue(addItem("m1", "milk"))),
            "That Ostrel Shop mutation is already pending.");
  // m2 is a new mutation id, so it passes the queue check and fails when applied, because item
  // "milk" is already in the plan.
  EXPECT_EQ(failureOf(fresh->enqueue(addItem("m2", "milk"))), "That Ostrel Shop item already exists.");
  EXPECT_EQ(failureOf(fresh->enqueue(updateItem("m3", "bread", 2))), "That Ostrel Shop item is missing.");
  EXPECT_EQ(contentOf(fresh->path()), one);
}

TEST_F(ShopStoreTest, ApplyDerivesTheStateAndKeepsTheOrder) {
  using Type = OstrelShopOperationType;
  // Only "b" is finished. Completing or removing "a" therefore leaves nothing open, and both
  // routes end in the complete state. Removing "b" as well empties the plan, which returns it to
  // draft.
  const OstrelShopPlan two = planOf({item("a"), item("b", 1, true)});
  EXPECT_EQ(DiroOstrelShopStore::apply(two, byItemId(Type::markItemComplete, "m", "a")).state(),
            OstrelShopPlanState::complete);
  const OstrelShopPlan one = DiroOstrelShopStore::apply(two, byItemId(Type::removeItem, "m", "a"));
  EXPECT_EQ(one.items(), std::vector<OstrelShopItem>{item("b", 1, true)});
  EXPECT_EQ(one.state(), OstrelShopPlanState::complete);
  EXPECT_EQ(DiroOstrelShopStore::apply(one, byItemId(Type::removeItem, "m", "b")).state(),
            OstrelShopPlanState::draft);
  // A new item is unfinished, so a complete plan goes back to ready.
  const OstrelShopPlan complete = planOf({item("a", 1, true)}, OstrelShopPlanState::complete);
  EXPECT_EQ(DiroOstrelShopStore::apply(complete, addItem("m", "z")).state(), OstrelShopPlanState::ready);
  // An update replaces the item in place, complete flag included.
  const OstrelShopPlan updated = DiroOstrelShopStore::apply(
      planOf({item("a"), item("b", 1, true), item("c")}), updateItem("m", "b", 5));
  // "b" keeps its middle position but goes from finished with quantity 1 to unfinished with
  // quantity 5, since no field of the old item is merged into the new one.
  EXPECT_EQ(updated.items(), (std::vector<OstrelShopItem>{item("a"), item("b", 5), item("c")}));
  // The merchant stays; the budget note is set and cleared.
  const OstrelShopPlan target({.merchant = OstrelShopMerchant::target, .budgetNote = "old"});
  const OstrelShopPlan noted = DiroOstrelShopStore::apply(
      target, OstrelShopOperation({.mutationId = "m", .type = Type::setBudgetNote, .budgetNote = "new"}));
  EXPECT_EQ(noted.merchant(), OstrelShopMerchant::target);
  // An operation without a note, as in the next check, clears the stored one instead of leaving it
  // alone.
  EXPECT_EQ(noted.budgetNote(), "new");
  EXPECT_EQ(DiroOstrelShopStore::apply(noted, OstrelShopOperation({.mutationId = "m", .type = Type::setBudgetNote}))
                .budgetNote(),
            std::nullopt);

  // The ids i0 to i99 are distinct and "one-more" is new, so the size limit is the only rule the
  // addition breaks. apply reports it as a StateError with its own text, not as the ArgumentError
  // the plan record gives for 101 items.
  std::vector<OstrelShopItem> hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(item("i" + std::to_string(i)));
  try {
    DiroOstrelShopStore::apply(planOf(hundred), addItem("m", "one-more"));
    FAIL();
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "A Ostrel Shop plan allows at most 100 items.");
  }
}

TEST_F(ShopStoreTest, ReplaceFromCloudRebasesTheQueue) {
  auto store = open();
  // The state "opened" is not one that applying a change gives in these tests, so it shows whether
  // a plan was stored untouched or recomputed.
  const OstrelShopPlan opened = planOf({item("a")}, OstrelShopPlanState::opened);
  runUntilComplete(store->replaceFromCloud(opened));
  EXPECT_EQ(runUntilComplete(store->load()).plan, opened) << "stored as received";

  enqueue(*store, addItem("m1", "b"));
  // The received plan lacks "b". The queued m1 is applied on top of it, which brings "b" back and
  // changes the state from opened to ready.
  runUntilComplete(store->replaceFromCloud(opened));
  const DiroOstrelShopSnapshot rebased = runUntilComplete(store->load());
  EXPECT_EQ(rebased.plan.state(), OstrelShopPlanState::ready);
  EXPECT_EQ(rebased.plan.items(), (std::vector<OstrelShopItem>{item("a"), item("b")}));
  // Rebasing does not empty the queue: m1 stays pending until it is acknowledged.
  EXPECT_EQ(idsOf(rebased.pendingOperations), std::vector<std::string>{"m1"});

  // The cloud already has "b" (a lost reply): nothing can be rebased and nothing is written.
  const std::string before = contentOf(store->path());
  // m1 would add "b" a second time. Here the conflict fails the whole call, whereas acknowledge
  // drops a change that no longer applies.
  EXPECT_EQ(failureOf(store->replaceFromCloud(planOf({item("a"), item("b")}))),
            "That Ostrel Shop item already exists.");
  EXPECT_EQ(contentOf(store->path()), before);
}

TEST_F(ShopStoreTest, AcknowledgeRebasesTheRestAndDropsChangesThatNoLongerApply) {
  auto store = open();
  // m3 depends on m2, because it updates the item that m2 adds; the later steps use this to make
  // m3 fail on its own.
  enqueue(*store, addItem("m1", "a"));
  enqueue(*store, addItem("m2", "gone"));
  enqueue(*store, updateItem("m3", "gone", 3));
  enqueue(*store, addItem("m4", "c"));
  // An id that is not in the queue is refused, even though the plan passed with it is valid.
  EXPECT_EQ(failureOf(store->acknowledge("m9", OstrelShopPlan::empty())),
            "That Ostrel Shop mutation is not pending.");

  // The cloud applied m1 (and has "z" from elsewhere): the rest is applied on top of its plan.
  DiroOstrelShopSnapshot acknowledged =
      runUntilComplete(store->acknowledge("m1", planOf({item("z"), item("a")})));
  // m1 leaves the queue and the others keep their order. Applied to z, a they give z, a, gone and
  // c, with "gone" at quantity 3 from m3.
  EXPECT_EQ(idsOf(acknowledged.pendingOperations), (std::vector<std::string>{"m2", "m3", "m4"}));
  EXPECT_TRUE(acknowledged.droppedOperations.empty());
  EXPECT_EQ(acknowledged.plan.items(),
            (std::vector<OstrelShopItem>{item("z"), item("a"), item("gone", 3), item("c")}));

  // Now the cloud applied m2 and the item was removed elsewhere meanwhile: m3 is dropped.
  acknowledged = runUntilComplete(store->acknowledge("m2", planOf({item("z"), item("a")})));
  // The new plan has no "gone", so m3 finds no item to update. It is dropped and reported, and m4
  // is still applied after it, so one failed change does not stop the rest.
  EXPECT_EQ(idsOf(acknowledged.pendingOperations), std::vector<std::string>{"m4"});
  EXPECT_EQ(idsOf(acknowledged.droppedOperations), std::vector<std::string>{"m3"});
  EXPECT_EQ(acknowledged.plan.items(), (std::vector<OstrelShopItem>{item("z"), item("a"), item("c")}));
  const DiroOstrelShopSnapshot saved = runUntilComplete(store->load());
  EXPECT_EQ(saved.plan, acknowledged.plan);
  EXPECT_EQ(saved.pendingOperations, acknowledged.pendingOperations);
  // Dropped changes are reported once, in the result of acknowledge, and are not found again by a
  // later load.
  EXPECT_TRUE(saved.droppedOperations.empty());
}

TEST_F(ShopStoreTest, AWriteThatCannotBeSecuredKeepsTheOldFile) {
  auto store = open();
  enqueue(*store, addItem("m1", "a"));
  const std::string before = contentOf(store->path());
  // The name the store writes to before the real file is replaced; the test occupies it to disturb
  // that step.
  const std::filesystem::path pending = store->path().string() + ".pending";

  // A leftover temporary file of another mode is replaced by a new private one.
  writeText(pending, "left over");
  ::chmod(pending.c_str(), 0644);
  // Succeeds despite the leftover, and the 0600 below shows that its 0644 mode was not carried
  // over to the store file.
  enqueue(*store, addItem("m2", "b"));
  EXPECT_EQ(modeOf(store->path()), 0600u);
  EXPECT_FALSE(std::filesystem::exists(pending));

  // A temporary name that cannot be replaced by a new file.
  const std::string kept = contentOf(store->path());
  // A directory that is not empty can be neither unlinked nor removed by a plain rmdir, so the
  // temporary name stays taken.
  std::filesystem::create_directories(pending / "inside");
  EXPECT_EQ(failureOf(store->enqueue(addItem("m3", "c"))),
            "Ostrel Shop store permissions could not be secured.");
  EXPECT_EQ(contentOf(store->path()), kept);
  // Shows that m2 really was written, so the comparison above is with the newer content and not
  // with the first file.
  EXPECT_NE(kept, before);
  // Replacing from the cloud meets the same obstacle and must also leave the old file whole.
  EXPECT_THROW(runUntilComplete(store->replaceFromCloud(OstrelShopPlan::empty())), FileSystemError);
  EXPECT_EQ(contentOf(store->path()), kept);
}

}  // namespace
}  // namespace diro::shopping
