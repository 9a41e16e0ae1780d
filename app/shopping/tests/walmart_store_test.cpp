// The merchant workspace's draft: the record's limits and stored form, the store's key, its
// unreadable state (saves refused until a reset) and its write chain, and the simulated
// tracking.

#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/shopping/walmart_store.h>
#include <diro/testing/file_size_limit.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace diro::shopping {
namespace {

using platform::runUntilComplete;

using testing::failureOf;

// Covers the draft from its value type up to its storage: a workspace checks its limits when
// built, is turned into exact JSON, and is saved by a store under a key made from the scope.
// Failures are compared as text, an empty string standing for success. A store that has met a
// draft it can't read refuses to save until it is reset, so the tests follow the order load,
// refused save, reset, save.
std::string loadFailure(WalmartStore& store) { return failureOf(store.load()); }

// Any exception becomes its message, a syntax error from the parser included. An empty result
// means the text was accepted.
std::string readFailure(const std::string& text) {
  try {
    WalmartWorkspace::fromJson(platform::Json::parse(text));
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// The directory is declared before the preferences because their file path is taken from it.
// Stores receive a pointer to the preferences, which the fixture keeps alive for the whole test.
class WalmartStoreTest : public ::testing::Test {
 protected:
  testing::TemporaryDirectory directory;
  platform::PreferenceStore preferences{directory.path() / "preferences.json"};
  const std::string key = WalmartStore::storageKeyFor("signed-out-local");
};

// Both edges are tried: 256 characters pass and 257 fail, steps 0 to 4 pass and -1 and 5 fail. A
// tab and the 0x7f character show that control characters are refused at either end of the ASCII
// range. The stored text is compared exactly, field order included.
TEST(WalmartWorkspace, KeepsItsLimits) {
  EXPECT_NO_THROW(WalmartWorkspace({.query = std::string(256, 'q'), .demoStep = 4}));
  for (const WalmartWorkspace::Fields& fields :
       {WalmartWorkspace::Fields{.query = std::string(257, 'q')}, WalmartWorkspace::Fields{.query = "oat\tmilk"},
        WalmartWorkspace::Fields{.query = "oat\x7f"}, WalmartWorkspace::Fields{.demoStep = 5},
        WalmartWorkspace::Fields{.demoStep = -1}}) {
    EXPECT_THROW(WalmartWorkspace{fields}, FormatError);
  }
  EXPECT_EQ(WalmartWorkspace({.query = "oat milk", .tab = WalmartTab::orders, .demoStep = 3}).toJson().dump(),
            R"({"version":1,"query":"oat milk","tab":"orders","demoStep":3})");
}

TEST(WalmartWorkspace, ReadsOnlyItsExactStoredForm) {
  // The fields may arrive in any order, as here with demoStep first. The set of fields, their
  // types and the version are what must match.
  const WalmartWorkspace read =
      WalmartWorkspace::fromJson(platform::Json::parse(R"({"demoStep":4,"tab":"orders","query":"","version":1})"));
  EXPECT_EQ(read, WalmartWorkspace({.tab = WalmartTab::orders, .demoStep = 4}));
  struct Case {
    const char* text;
    const char* failure;
  };
  const Case cases[] = {
      {R"({"version":1,"query":"","tab":"aisle","demoStep":0})", "Unknown Walmart section."},
      {R"({"version":1,"query":"","tab":"shop","demoStep":0,"extra":1})", "Invalid Walmart workspace."},
      {R"({"version":2,"query":"","tab":"shop","demoStep":0})", "Invalid Walmart workspace."},
      {R"({"version":1,"query":"","tab":"shop","demoStep":1.0})", "Invalid Walmart workspace."},
      {R"({"version":1,"query":7,"tab":"shop","demoStep":0})", "Invalid Walmart workspace."},
      {R"({"version":1,"query":"","tab":"shop","demoStep":5})", "Invalid Walmart workspace."},
      {R"({"version":1,"query":"a\u0001","tab":"shop","demoStep":0})", "Invalid Walmart workspace."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readFailure(c.text), c.failure);
  }
}

// The second parcel trails the first. At step 4, the last one, the first is delivered and the
// second is still out for delivery. The accepted steps are the same 0 to 4 that a workspace can
// hold, and a step outside them throws.
TEST(WalmartDemo, RunsTheSimulatedTimeline) {
  EXPECT_EQ(WalmartDemo::timeline(0), (std::vector<WalmartParcel>{{"SIMULATED-PACKAGE-1", "Placed"},
                                                                   {"SIMULATED-PACKAGE-2", "Placed"}}));
  EXPECT_EQ(WalmartDemo::timeline(2)[1].stage, "Preparing");
  EXPECT_EQ(WalmartDemo::timeline(4), (std::vector<WalmartParcel>{{"SIMULATED-PACKAGE-1", "Delivered"},
                                                                   {"SIMULATED-PACKAGE-2", "Out for delivery"}}));
  EXPECT_THROW(WalmartDemo::timeline(5), std::out_of_range);
  EXPECT_THROW(WalmartDemo::timeline(-1), std::out_of_range);
}

TEST_F(WalmartStoreTest, KeysTheDraftByTheScopesDigestOnly) {
  // sha256("signed-out-local"), the same on every run.
  EXPECT_EQ(key, "diro.walmart.v1.e0c6cea5e03c43357333982949ef30e2dcdefa51c71d406d427700c04adfaaa3");
  EXPECT_EQ(WalmartStore("signed-out-local", &preferences).storageKey(), key);
  EXPECT_NE(WalmartStore::storageKeyFor("uid-ada"), key);
  // A scope needs 1 to 128 characters and no control characters. The check is made when the store
  // is built, before any key is used.
  for (const std::string& scope : {std::string(), std::string(129, 's'), std::string("uid\n")}) {
    EXPECT_THROW(WalmartStore(scope, &preferences), ArgumentError);
  }
  EXPECT_NO_THROW(WalmartStore(std::string(128, 's'), &preferences));
}

TEST_F(WalmartStoreTest, SavesAndLoadsTheDraft) {
  WalmartStore store("signed-out-local", &preferences);
  EXPECT_EQ(runUntilComplete(store.load()), WalmartWorkspace());
  // Saves queued before a load are written before it reads.
  auto first = testing::startTask(store.save(WalmartWorkspace({.query = "milk"})));
  auto second = testing::startTask(store.save(WalmartWorkspace({.query = "oat milk", .tab = WalmartTab::cart})));
  // The load goes through a second store object, so the order has to hold between stores of the
  // same key, not just within one. The later save wins, and the stored text shows that the first
  // left nothing behind.
  EXPECT_EQ(runUntilComplete(WalmartStore("signed-out-local", &preferences).load()),
            WalmartWorkspace({.query = "oat milk", .tab = WalmartTab::cart}));
  EXPECT_EQ(*preferences.getString(key), R"({"version":1,"query":"oat milk","tab":"cart","demoStep":0})");
}

TEST_F(WalmartStoreTest, AnUnreadableDraftRefusesSavesUntilReset) {
  const char* damaged[] = {
      R"({"version":1,"query":"","tab":"aisle","demoStep":0})",
      R"({"version":1,"query":"","tab":"orders","demoStep":4,"fifth":true})",
      "[1,2]",
      "{not json",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    preferences.setString(key, text);
    // Each text gets a new store, since being unreadable is remembered by the store object that
    // failed to load. The load reports one message whatever the damage is.
    WalmartStore store("signed-out-local", &preferences);
    EXPECT_EQ(loadFailure(store), "Saved Walmart workspace could not be read.");
    EXPECT_TRUE(store.unreadable());
    EXPECT_EQ(failureOf(store.save(WalmartWorkspace())), "Reset the unreadable workspace before saving.");
    EXPECT_EQ(*preferences.getString(key), text);  // never repaired on its own
    // Reset deletes the stored value and lifts the refusal, which the following save and load
    // confirm.
    EXPECT_EQ(failureOf(store.reset()), "");
    EXPECT_FALSE(preferences.contains(key));
    EXPECT_EQ(failureOf(store.save(WalmartWorkspace({.demoStep = 2}))), "");
    EXPECT_EQ(runUntilComplete(store.load()).demoStep(), 2);
  }
}

TEST_F(WalmartStoreTest, AValueOverSixteenKilobytesIsUnreadable) {
  // A valid draft padded with white space: 16,384 bytes are read, 16,385 are not.
  const std::string draft = R"({"version":1,"query":"milk","tab":"shop","demoStep":0})";
  // The draft is 54 bytes, so 16,330 spaces bring it to the limit and 16,331 pass it. Trailing
  // white space is valid JSON, which leaves size as the one reason for the second value to fail.
  preferences.setString(key, draft + std::string(16384 - draft.size(), ' '));
  EXPECT_EQ(runUntilComplete(WalmartStore("signed-out-local", &preferences).load()).query(), "milk");
  preferences.setString(key, draft + std::string(16385 - draft.size(), ' '));
  WalmartStore store("signed-out-local", &preferences);
  EXPECT_EQ(loadFailure(store), "Saved Walmart workspace could not be read.");
  EXPECT_TRUE(store.unreadable());
}

TEST_F(WalmartStoreTest, RefusedWritesFailTheirOwnStepOnly) {
  WalmartStore store("signed-out-local", &preferences);
  runUntilComplete(store.save(WalmartWorkspace({.query = "milk"})));
  std::string saveFailure, resetFailure;
  {
    // The limit is the file's present size, so a draft with a longer query can't be written. It
    // ends with the block, and the next save then succeeds: a failed write leaves "milk" readable
    // and doesn't block the steps after it.
    testing::FileSizeLimit limit(std::filesystem::file_size(preferences.file()));
    saveFailure = failureOf(store.save(WalmartWorkspace({.query = "a much longer oat milk query"})));
  }
  EXPECT_EQ(saveFailure, "Workspace could not be saved.");
  EXPECT_EQ(runUntilComplete(store.load()).query(), "milk");
  EXPECT_EQ(failureOf(store.save(WalmartWorkspace({.query = "tea"}))), "");
  EXPECT_EQ(runUntilComplete(store.load()).query(), "tea");
  {
    // Removing the draft makes the file smaller, so a limit at its present size would not stop a
    // reset. A limit of zero does.
    testing::FileSizeLimit limit(0);
    resetFailure = failureOf(store.reset());
  }
  EXPECT_EQ(resetFailure, "Workspace could not be reset.");
}

}  // namespace
}  // namespace diro::shopping
