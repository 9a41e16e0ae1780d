/*
 * Exercises a per-owner archive of passages and studies against a preference file in a temporary
 * directory. A test builds archive JSON with small helpers, puts it in the store under the
 * archive's key and opens the archive from there, so parsing, limits and ordering are checked from
 * stored text. Changes go through asynchronous patch and remove calls that are run to completion,
 * then checked in the object's memory, in the text read back from the store, or in both. Failures
 * are compared as one string of kind, colon and message, and an empty string means success.
 */
#include <diro/testing/preference_written.h>
#include "study_fixture.h"

#include <diro/platform/crypto.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/study/dizododav_saved.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::study {
namespace {

using platform::OrderedJson;
using platform::runUntilComplete;
using testing::failureOf;

// The defaults make a passage that opens without failure, so a test can spoil one member and know
// which rule caused the refusal.
OrderedJson passageJson(const std::string& reference, const std::string& text = "Verse text.",
                        const std::string& note = "") {
  return OrderedJson{{"reference", reference}, {"label", "Label " + reference}, {"text", text}, {"note", note},
                     {"highlighted", false}};
}

// The id is repeated inside the query and the study text, which lets the search test predict where
// one study's text ends. The codex text stays empty.
OrderedJson studyJson(const std::string& id, const std::string& createdAt,
                      OrderedJson citations = OrderedJson::array()) {
  return OrderedJson{{"id", id},           {"query", "query " + id}, {"bibleStudy", "Bible study " + id},
                     {"codexStudy", ""},   {"citations", citations}, {"createdAt", createdAt}};
}

// The member order schema, passages, studies matters: tests compare this text byte for byte with
// what the archive writes.
std::string archiveText(const OrderedJson& passages, const OrderedJson& studies = OrderedJson::array()) {
  return OrderedJson{{"schema", 1}, {"passages", passages}, {"studies", studies}}.dump();
}

// Member order matters here. The store's path comes from the directory and the key from the owner,
// so each must be declared after what it uses; the store is also destroyed before its directory.
class DizododavSavedTest : public ::testing::Test {
 protected:
  diro::testing::TemporaryDirectory home{"dizododav-saved"};
  platform::PreferenceStore store{home / "preferences.json"};
  const std::string owner = "user-1";
  const std::string key = DizododavSaved::storageKey(owner);

  // Each call gives a new object read from the store, so a test can compare an older object's
  // memory with what a fresh one sees.
  std::shared_ptr<DizododavSaved> open() { return runUntilComplete(DizododavSaved::open(owner, store)); }
  // Empty when the archive opens, which lets accepted and refused cases share one comparison.
  std::string openFailure() { return failureOf([&] { open(); }); }
  // Writes straight to the store, going round the archive's own checks, so that archives it would
  // refuse can be put in place.
  void store_(const std::string& text) { ASSERT_TRUE(diro::testing::written(store.setString(key, text))); }
  // Reloads the store before reading, so a comparison does not rest on values held from earlier
  // calls. A missing key reads as empty text.
  std::string storedText() {
    store.reload();
    return store.getString(key).value_or("");
  }
};

TEST_F(DizododavSavedTest, KeysTheArchiveByTheDigestOfTheScope) {
  // Surrounding blanks are trimmed before the prefix is added, so "  user-1 " and "user-1" share
  // one archive. An owner that is empty after trimming falls to the signed-out scope.
  EXPECT_EQ(DizododavSaved::scope("  user-1 "), "account:user-1");
  EXPECT_EQ(DizododavSaved::scope(""), "device:signed-out");
  EXPECT_EQ(DizododavSaved::scope(" \t"), "device:signed-out");
  EXPECT_EQ(DizododavSaved::storageKey(" user-1"), "dizododav.saved.v1." + platform::sha256Hex("account:user-1"));
  EXPECT_EQ(DizododavSaved::storageKey(""), "dizododav.saved.v1." + platform::sha256Hex("device:signed-out"));
}

TEST_F(DizododavSavedTest, OpensWithinItsLimitsAndRefusesOtherShapes) {
  EXPECT_TRUE(open()->passages().empty());

  std::string largest = archiveText(OrderedJson::array({passageJson("1:1:1")}));
  // Trailing spaces are legal JSON whitespace, so the padding changes the length and nothing else.
  // The subtraction needs the unpadded text to be shorter than the limit, or the unsigned result
  // would wrap.
  largest.append(kDizododavSavedByteLimit - largest.size(), ' ');
  store_(largest);
  EXPECT_EQ(open()->passages().size(), 1u);
  // One byte past the limit is refused with a message of its own, apart from the one for a bad
  // shape.
  store_(largest + " ");
  EXPECT_EQ(openFailure(), "format: Saved archive exceeds its limit.");

  OrderedJson passages = OrderedJson::array();
  // 500 passages and 200 studies are both accepted in one archive. The studies share one creation
  // time, and their ids keep them distinct.
  for (int i = 1; i <= 500; ++i) passages.push_back(passageJson("1:1:" + std::to_string(i)));
  OrderedJson studies = OrderedJson::array();
  for (int i = 1; i <= 200; ++i) studies.push_back(studyJson("s" + std::to_string(i), "2026-03-01T09:30:00.000Z"));
  store_(archiveText(passages, studies));
  auto full = open();
  EXPECT_EQ(full->passages().size(), 500u);
  EXPECT_EQ(full->studies().size(), 200u);

  const std::string invalid = "format: Saved archive is invalid.";
  // Reuses the full list, so the 501st passage is the sole reason for this refusal; the studies
  // are left empty.
  passages.push_back(passageJson("1:1:501"));
  store_(archiveText(passages));
  EXPECT_EQ(openFailure(), invalid);
  store_(OrderedJson{{"schema", 2}, {"passages", OrderedJson::array()}, {"studies", OrderedJson::array()}}.dump());
  EXPECT_EQ(openFailure(), invalid);
  // Leaving out the studies is refused; a missing list is not taken as an empty one.
  store_(OrderedJson{{"schema", 1}, {"passages", OrderedJson::array()}}.dump());
  EXPECT_EQ(openFailure(), invalid);
  store_(archiveText(OrderedJson::array({"1:1:1"})));
  EXPECT_EQ(openFailure(), invalid);
  store_("{");
  // Text that does not parse is checked by its prefix alone, so the rest of the message is free to
  // differ.
  EXPECT_TRUE(openFailure().starts_with("format: "));
}

TEST_F(DizododavSavedTest, AppliesEachMembersRule) {
  // An empty failure marks a case that must open. Such cases sit at a limit, 12,000 note
  // characters or 50 citations, next to the refused case one above it.
  struct Case {
    const char* name;
    std::string text;
    std::string failure;
  };
  // Edits one member of an otherwise acceptable passage, so the failure can be laid to that edit.
  auto withPassage = [](std::function<void(OrderedJson&)> edit) {
    OrderedJson passage = passageJson("1:1:1");
    edit(passage);
    return archiveText(OrderedJson::array({passage}));
  };
  auto withCitations = [](OrderedJson citations) {
    return archiveText(OrderedJson::array(), OrderedJson::array({studyJson("s", "2026-03-01T09:30:00Z", citations)}));
  };
  OrderedJson many = OrderedJson::array();
  // The 51 entries are proper objects, so it is their count that is refused and not their shape.
  for (int i = 0; i < 51; ++i) many.push_back(OrderedJson{{"n", i}});
  const std::vector<Case> cases = {
      {"label of 201", withPassage([](OrderedJson& p) { p["label"] = std::string(201, 'l'); }),
       "format: Invalid saved label."},
      {"note of 12,000", withPassage([](OrderedJson& p) { p["note"] = std::string(12000, 'n'); }), ""},
      {"note of 12,001", withPassage([](OrderedJson& p) { p["note"] = std::string(12001, 'n'); }),
       "format: Invalid saved note."},
      {"blank text", withPassage([](OrderedJson& p) { p["text"] = "  "; }), "format: Invalid saved text."},
      {"numeric reference", withPassage([](OrderedJson& p) { p["reference"] = 3; }),
       "format: Invalid saved reference."},
      {"51 citations", withCitations(many), "format: Invalid saved citations."},
      {"a citation that is no object", withCitations(OrderedJson::array({"x"})), "format: Invalid saved citations."},
      {"50 citations", withCitations(OrderedJson(std::vector<OrderedJson>(50, OrderedJson{{"a", 1}}))), ""},
  };
  for (const Case& c : cases) {
    store_(c.text);
    EXPECT_EQ(openFailure(), c.failure) << c.name;
  }
  // "highlighted" is true only as the JSON value true.
  store_(withPassage([](OrderedJson& p) { p["highlighted"] = "true"; }));
  EXPECT_FALSE(open()->passages()[0].highlighted());
}

TEST_F(DizododavSavedTest, KeepsTheFirstPositionOfARepeatedReference) {
  // The later duplicate supplies the content and the earlier one the place: "1:1:1" stays at index
  // 0 but carries "second", and two passages remain of three.
  store_(archiveText(OrderedJson::array(
      {passageJson("1:1:1", "first"), passageJson("1:1:2"), passageJson("1:1:1", "second")})));
  auto saved = open();
  ASSERT_EQ(saved->passages().size(), 2u);
  EXPECT_EQ(saved->passages()[0].reference(), "1:1:1");
  EXPECT_EQ(saved->passages()[0].text(), "second");
}

TEST_F(DizododavSavedTest, SavesAVerseInPlaceKeepingItsNoteAndHighlight) {
  auto saved = open();
  // The reference identifies the passage, not the label. The third call has the same reference as
  // this one, so it replaces label and text at index 0, while the absent note and highlight
  // arguments leave "my idea" and true as they were.
  runUntilComplete(saved->patchPassage("John 3:16", std::string("my idea"), "43:3:16", "For God so loved.", true));
  runUntilComplete(saved->patchPassage("Genesis 1:1", std::nullopt, "1:1:1", "In the beginning."));
  runUntilComplete(saved->patchPassage("John 3:16 (Elvar)", std::nullopt, "43:3:16", "For God so loved the world."));
  ASSERT_EQ(saved->passages().size(), 2u);
  const auto& john = saved->passages()[0];
  EXPECT_EQ(john.label(), "John 3:16 (Elvar)");
  EXPECT_EQ(john.text(), "For God so loved the world.");
  EXPECT_EQ(john.note(), "my idea");
  EXPECT_TRUE(john.highlighted());

  // For a new passage there is no earlier note to keep, so an absent note becomes an empty one.
  runUntilComplete(saved->patchPassage("Psalms 23:1", std::nullopt, "19:23:1", "The Lord is my shepherd.", true));
  ASSERT_TRUE(saved->passage("19:23:1"));
  EXPECT_TRUE(saved->passage("19:23:1")->highlighted());
  EXPECT_EQ(saved->passage("19:23:1")->note(), "");

  // What memory shows is what was stored.
  EXPECT_EQ(open()->passages().size(), 3u);
  // A find result of 0 means the stored text begins with this, which fixes the member order and
  // shows that the verse saved first is still first.
  EXPECT_EQ(storedText().find("{\"schema\":1,\"passages\":[{\"reference\":\"43:3:16\""), 0u);

  // A verse that breaks a member rule fails the write and changes nothing.
  const std::string before = storedText();
  EXPECT_EQ(failureOf([&] { runUntilComplete(saved->patchPassage(std::string(201, 'l'), std::nullopt, "1:1:2", "x")); }),
            "format: Invalid saved label.");
  EXPECT_EQ(storedText(), before);
  EXPECT_EQ(saved->passages().size(), 3u);
}

TEST_F(DizododavSavedTest, RefusesThe501stPassageAndLeavesTheStoreAsItWas) {
  OrderedJson passages = OrderedJson::array();
  for (int i = 1; i <= 500; ++i) passages.push_back(passageJson("1:1:" + std::to_string(i)));
  store_(archiveText(passages));
  auto saved = open();
  // Taken before the refused save, so the comparison covers the whole stored text and not just the
  // number of passages.
  const std::string before = storedText();
  EXPECT_EQ(failureOf([&] { runUntilComplete(saved->patchPassage("Extra", std::nullopt, "2:1:1", "Extra verse.")); }),
            "format: Archive is full. Remove an item before saving another.");
  EXPECT_EQ(storedText(), before);
  EXPECT_EQ(saved->passages().size(), 500u);

  // Removing one leaves 499, so the same save now fits. The new passage goes to the end, not into
  // the freed first place.
  runUntilComplete(saved->removePassage("1:1:1"));
  runUntilComplete(saved->patchPassage("Extra", std::nullopt, "2:1:1", "Extra verse."));
  EXPECT_EQ(saved->passages().size(), 500u);
  EXPECT_EQ(saved->passages().back().reference(), "2:1:1");
}

TEST_F(DizododavSavedTest, RefusesAWriteBeyondTheByteLimit) {
  OrderedJson passages = OrderedJson::array();
  // 417 passages of about 20,000 bytes each come close to the limit without passing it.
  for (int i = 1; i <= 417; ++i) {
    passages.push_back(passageJson("1:1:" + std::to_string(i), std::string(8000, 't'), std::string(12000, 'n')));
  }
  store_(archiveText(passages));
  auto saved = open();
  EXPECT_EQ(failureOf([&] {
              // This would be passage 418, well under 500, so the refusal comes from size: its
              // note and text add 28,000 characters. The message is the same as for a full count.
              runUntilComplete(saved->patchPassage("Big", std::string(12000, 'n'), "2:1:1", std::string(16000, 't')));
            }),
            "format: Archive is full. Remove an item before saving another.");
}

TEST_F(DizododavSavedTest, WritesThroughTwoObjectsOfOneOwnerBothPersist) {
  auto first = open();
  auto second = open();
  bool firstDone = false, secondDone = false;
  // The object and the reference are taken by value, so the coroutine keeps its own copies while
  // suspended. The flag is a reference and must outlive the task.
  auto save = [](std::shared_ptr<DizododavSaved> saved, std::string reference, bool& done) -> platform::Task<void> {
    co_await saved->patchPassage("Label", std::nullopt, reference, "Text.");
    done = true;
  };
  // Both writes are started before the loop is pumped, so neither is awaited before the other
  // begins. Both objects were opened on an empty archive.
  platform::spawn(save(first, "1:1:1", firstDone));
  platform::spawn(save(second, "1:1:2", secondDone));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return firstDone && secondDone; }, std::chrono::seconds(10)));
  // A write built only from what its object saw at opening would drop the other passage and leave
  // one.
  EXPECT_EQ(open()->passages().size(), 2u);
  // Each object shows what it wrote on top of what was stored at that moment.
  EXPECT_EQ(second->passages().size(), 2u);
}

TEST_F(DizododavSavedTest, ListsStudiesNewestFirstAndWritesThemBackInStoredOrder) {
  // Stored as b, c, a. Listing puts the latest time first and orders equal times by id, giving c,
  // a, b.
  OrderedJson studies = OrderedJson::array({studyJson("b", "2026-03-01T09:30:00.000Z"),
                                            studyJson("c", "2026-03-02T09:30:00.000Z"),
                                            studyJson("a", "2026-03-01T09:30:00.000Z")});
  store_(archiveText(OrderedJson::array(), studies));
  auto saved = open();
  std::vector<std::string> ids;
  for (const auto& study : saved->studies()) ids.push_back(study.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b"}));

  runUntilComplete(saved->removeStudy("c"));
  // Removing an unknown id completes without failure. The text left is b then a, the stored order,
  // which shows that the sorted listing is not what gets written.
  runUntilComplete(saved->removeStudy("missing"));
  EXPECT_EQ(storedText(), archiveText(OrderedJson::array(), OrderedJson::array({studies[0], studies[2]})));
}

TEST_F(DizododavSavedTest, FailsAWriteTheStoreRefusesAndKeepsMemory) {
  auto saved = open();
  runUntilComplete(saved->patchPassage("Label", std::nullopt, "1:1:1", "Text."));
  // The store's file can no longer be replaced: its directory is gone and a file stands in
  // its place.
  diro::testing::TemporaryDirectory other{"dizododav-refused"};
  platform::PreferenceStore refusing{other / "sub" / "preferences.json"};
  std::filesystem::create_directories(other / "sub");
  // Seeds the second store with the archive of one passage, so there is something in memory to
  // keep when the write fails.
  ASSERT_TRUE(diro::testing::written(refusing.setString(key, storedText())));
  auto refused = runUntilComplete(DizododavSaved::open(owner, refusing));
  std::filesystem::remove_all(other / "sub");
  // The temporary stream closes at the end of this statement, so the file is in place before the
  // save is tried.
  std::ofstream(other / "sub") << "x";
  std::string failure =
      failureOf([&] { runUntilComplete(refused->patchPassage("Label", std::nullopt, "1:1:2", "Text.")); });
  EXPECT_FALSE(failure.empty());
  // Still the one seeded passage: the refused verse must not show in memory.
  EXPECT_EQ(refused->passages().size(), 1u);
}

TEST(DizododavSavedSearch, MatchesTextsAndAcrossTheSeamWithTheCitations) {
  const std::string stored = archiveText(
      OrderedJson::array({passageJson("1:1:1", "In the Beginning.", "creation note"), passageJson("1:1:2")}),
      OrderedJson::array({studyJson("s1", "2026-03-01T09:30:00Z", OrderedJson::array({OrderedJson{{"k", "Zeta"}}})),
                          studyJson("s2", "2026-03-02T09:30:00Z")}));
  diro::testing::TemporaryDirectory home{"dizododav-search"};
  platform::PreferenceStore store{home / "preferences.json"};
  ASSERT_TRUE(diro::testing::written(store.setString(DizododavSaved::storageKey("u"), stored)));
  auto saved = runUntilComplete(DizododavSaved::open("u", store));
  const DizododavSavedSearch& search = saved->search();
  // The stored word is "Beginning.", so matching ignores case. The next two lines show that notes
  // are searched too and that an empty query matches all passages.
  EXPECT_EQ(search.passagesMatching("beginning").size(), 1u);
  EXPECT_EQ(search.passagesMatching("creation").size(), 1u);
  EXPECT_EQ(search.passagesMatching("").size(), 2u);
  // Study s1's text ends with "s1  " and its citations start with "[{": " [{" spans the seam.
  EXPECT_EQ(search.studiesMatching("s1  [{").size(), 1u);
  // Study s2 has no citations, so its list has no "[{" and it does not match.
  EXPECT_EQ(search.studiesMatching(" [{").size(), 1u);
  EXPECT_EQ(search.studiesMatching("zeta").size(), 1u);
  EXPECT_EQ(search.studiesMatching("bible study").size(), 2u);
  EXPECT_EQ(search.studiesMatching("nowhere").size(), 0u);
}

}  // namespace
}  // namespace diro::study
