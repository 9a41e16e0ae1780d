/*
 * Exercises the saved portfolio against a real preference file in a temporary directory, with a
 * clock the tests move by hand. Archives are put in place either through save and remove or as raw
 * text, and are read back through a new PreferenceStore or another ZuVaderezuzSaved, so that the
 * file and the entries in memory are checked separately. failureOf runs one write to its end;
 * startTask lets several overlap where their order matters. Throughout, a refused write has to
 * leave both the stored text and the listed entries as they were.
 */
#include <diro/testing/preference_written.h>
#include <diro/finance/zu_vaderezuz_evidence.h>
#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/finance/zu_vaderezuz_saved.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/preferences.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "feed_fixtures.h"
#include "report_fixtures.h"
#include "started_task.h"

namespace diro::finance {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using diro::testing::failureOf;
using platform::runUntilComplete;

// Expected whenever the authorised callback of a save or removal returns false.
const std::string kSignedOut = "The signed-in account changed. Reopen ZuVaderezuz.";

// An entry object as the store writes it.
OrderedJson entryFor(const OrderedJson& asset, const std::string& savedAt = "2026-01-01T00:00:00.000Z") {
  // Nothing is checked here, so tests can pass a nameless asset or the date "later" to build
  // archives that must be refused.
  return OrderedJson{{"asset", asset},
                     {"status", "active"},
                     {"savedAt", savedAt},
                     {"reports", OrderedJson::array()},
                     {"formulaReports", OrderedJson::array()}};
}

// dump writes no spaces and keeps the member order, so an empty list gives exactly
// {"schema":1,"entries":[]}, the text that the removal tests compare with.
std::string archiveOf(const std::vector<OrderedJson>& entries) {
  return OrderedJson{{"schema", 1}, {"entries", entries}}.dump();
}

class ZuVaderezuzPortfolio : public ::testing::Test {
 protected:
  // Only the addresses of the fixture's preferences and clock are passed on, so the returned store
  // must not be used after the fixture is gone. Each call makes a separate store object over the
  // same file.
  std::shared_ptr<ZuVaderezuzSaved> open(const std::string& uid = "user-1") {
    return runUntilComplete(ZuVaderezuzSaved::open(uid, {&preferences, &clock}));
  }
  // An empty result means that opening worked; otherwise it is the message of the exception.
  std::string openFailure(const std::string& uid = "user-1") {
    try {
      open(uid);
      return "";
    } catch (const std::exception& error) {
      return error.what();
    }
  }
  // A new PreferenceStore reads the file itself, so the result does not depend on what the
  // fixture's own handle holds in memory. It is empty when the key has no text, so dereferencing
  // it is valid only after something was stored for that uid.
  std::optional<std::string> stored(const std::string& uid = "user-1") {
    platform::PreferenceStore fresh(preferences.file());
    return fresh.getString(ZuVaderezuzSaved::keyFor(uid));
  }
  void store(const std::string& text, const std::string& uid = "user-1") {
    // A failed ASSERT leaves only this helper; the calling test records the failure and carries
    // on.
    ASSERT_TRUE(diro::testing::written(preferences.setString(ZuVaderezuzSaved::keyFor(uid), text)));
  }
  static std::vector<std::string> idsOf(const std::vector<ZuVaderezuzSavedItem>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item.asset()["id"]);
    return ids;
  }

  // The order of these members matters: preferences takes its path from directory, so directory is
  // constructed first and, as members are destroyed in reverse, is removed last.
  diro::testing::TemporaryDirectory directory{"portfolio"};
  platform::PreferenceStore preferences{directory.path() / "preferences.json"};
  // Starts at 2026-01-01T00:00:00.000Z, as the first savedAt below shows, and moves when a test
  // calls advance.
  platform::ManualClock clock;
  std::function<bool()> authorised = [] { return true; };
};

// A uid made up of blanks is refused, yet an accepted uid is hashed untrimmed, so " u " and "u"
// have different keys and thus separate portfolios.
TEST_F(ZuVaderezuzPortfolio, KeysAreHashedUidsAndBlankUidsAreRefused) {
  EXPECT_EQ(ZuVaderezuzSaved::keyFor(" u "), "zu-vaderezuz.saved.v1." + platform::sha256Hex(" u "));
  EXPECT_EQ(openFailure(" \t "), "Sign in to save assets.");
  EXPECT_EQ(openFailure(""), "Sign in to save assets.");
  EXPECT_EQ(open(" u ")->key(), ZuVaderezuzSaved::keyFor(" u ")) << "hashed with its spaces";
}

// New entries go to the front. Saving an asset again neither moves nor updates its entry: btc is
// saved first and stays last, with its first name, status and time, although a renamed and stale
// copy is saved two minutes later.
TEST_F(ZuVaderezuzPortfolio, SavesAssetsOnceInFirstSavedOrder) {
  auto saved = open();
  EXPECT_TRUE(saved->entries().empty());

  ASSERT_EQ(failureOf(saved->save(validAsset("btc"), "active", authorised)), "");
  OrderedJson first = OrderedJson::parse(*stored());
  EXPECT_EQ(first["schema"], 1);
  ASSERT_EQ(first["entries"].size(), 1u);
  EXPECT_EQ(first["entries"][0]["savedAt"], "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(first["entries"][0]["formulaReports"], OrderedJson::array());

  clock.advance(60s);
  ASSERT_EQ(failureOf(saved->save(validAsset("eth"), "stale", authorised)), "");
  clock.advance(60s);
  // Id and source are unchanged, and those two alone make up the identity, so this counts as the
  // same asset under another name.
  OrderedJson changed = validAsset("btc");
  changed["name"] = "Renamed";
  ASSERT_EQ(failureOf(saved->save(changed, "stale", authorised)), "");
  // The same id from another source is another asset, which is why btc appears twice in the
  // expected order.
  ASSERT_EQ(failureOf(saved->save(validAsset("btc", "coinmarketcap"), "active", authorised)), "");
  OrderedJson sourceless = validAsset("sol");
  // Without a source the first part of the identity is empty, so the key begins with the NUL
  // separator.
  sourceless.erase("source");
  ASSERT_EQ(failureOf(saved->save(sourceless, "active", authorised)), "");

  std::vector<ZuVaderezuzSavedItem> entries = saved->entries();
  EXPECT_EQ(idsOf(entries), (std::vector<std::string>{"sol", "btc", "eth", "btc"}));
  const ZuVaderezuzSavedItem& btc = entries.back();
  EXPECT_EQ(btc.asset()["name"], "Asset btc") << "the first snapshot stays";
  EXPECT_EQ(btc.status(), "active");
  EXPECT_EQ(btc.savedAt(), "2026-01-01T00:00:00.000Z");
  // The length is passed because a string built from a plain literal would stop at the NUL. Here
  // it is 1 + 3 = 4, and below it is 13 for the source, 1 for the NUL and 3 for the id, 17 in all.
  EXPECT_EQ(entries[0].id(), std::string("\0sol", 4));
  EXPECT_EQ(entries[1].id(), std::string("coinmarketcap\0btc", 17));
  EXPECT_EQ(idsOf(open()->entries()), idsOf(entries)) << "a new store reads the same archive";

  OrderedJson unnamed = validAsset("x");
  unnamed["name"] = "";
  EXPECT_EQ(failureOf(saved->save(unnamed, "active", authorised)), "Invalid saved asset.");
  EXPECT_EQ(failureOf(saved->save(validAsset("y"), "retired", authorised)), "Invalid saved asset.");
}

// Both stores are opened while the file holds only "old", so the second one does not know of "new"
// in memory. If its removal wrote back its own list without reading the file again, the archive
// would end up empty and the first store's save would be lost.
TEST_F(ZuVaderezuzPortfolio, ConcurrentWritesOfTwoStoresBothLand) {
  store(archiveOf({entryFor(validAsset("old"))}));
  auto first = open();
  // Another part of the application with its own handle on the same file.
  platform::PreferenceStore otherHandle(preferences.file());
  auto second = runUntilComplete(ZuVaderezuzSaved::open("user-1", {&otherHandle, &clock}));

  // Both tasks are started before either is finished, so the two writes really overlap.
  auto save = startTask(first->save(validAsset("new"), "active", authorised));
  auto remove = startTask(second->remove(zuVaderezuzAssetId(validAsset("old")), authorised));
  ASSERT_TRUE(save.finish());
  ASSERT_TRUE(remove.finish());
  EXPECT_EQ(save.failure(), "");
  EXPECT_EQ(remove.failure(), "");

  EXPECT_EQ(idsOf(open()->entries()), (std::vector<std::string>{"new"}));
  EXPECT_EQ(idsOf(second->entries()), (std::vector<std::string>{"new"})) << "the second write read the first";
}

TEST_F(ZuVaderezuzPortfolio, WritesAndOpensTakeTurnsInCallOrder) {
  auto saved = open();
  // A write's turn is taken when it is called, before anyone awaits it.
  platform::Task<void> save = saved->save(validAsset("btc"), "active", authorised);
  platform::Task<void> remove = saved->remove(zuVaderezuzAssetId(validAsset("btc")), authorised);
  auto reopened = startTask(ZuVaderezuzSaved::open("user-1", {&preferences, &clock}));
  // Lets everything that can run do so. The save has its turn but nobody awaits it yet, so
  // whatever is queued behind it has to stay pending.
  platform::drainMainLoop();
  EXPECT_FALSE(reopened.done()) << "an open waits for the pending writes of its key";

  auto removal = startTask(std::move(remove));
  platform::drainMainLoop();
  EXPECT_FALSE(removal.done()) << "the removal waits for the save called before it";
  // Running the save to its end frees the queue: btc is written, then removed, then the new store
  // reads the archive. An empty result would not prove this order by itself, since the archive was
  // empty at the start too; the two checks for pending tasks above do that.
  EXPECT_EQ(failureOf(std::move(save)), "");
  ASSERT_TRUE(removal.finish());
  ASSERT_TRUE(reopened.finish());
  EXPECT_TRUE(reopened.state->value.value()->entries().empty()) << "saved, then removed";
  EXPECT_EQ(*stored(), R"({"schema":1,"entries":[]})");
}

TEST_F(ZuVaderezuzPortfolio, RemovingRewritesTheArchive) {
  auto saved = open();
  ASSERT_EQ(failureOf(saved->save(validAsset("btc"), "active", authorised)), "");
  // Removing an asset that is not in the list succeeds and leaves the others in place.
  ASSERT_EQ(failureOf(saved->remove(zuVaderezuzAssetId(validAsset("eth")), authorised)), "");
  EXPECT_EQ(idsOf(saved->entries()), (std::vector<std::string>{"btc"}));
  ASSERT_EQ(failureOf(saved->remove(zuVaderezuzAssetId(validAsset("btc")), authorised)), "");
  // Removing the last entry leaves an archive with an empty list, not a missing key.
  EXPECT_EQ(*stored(), R"({"schema":1,"entries":[]})");

  try {
    // This refusal is thrown by the call itself, before there is a task to await, so the try block
    // has to surround the call. A refused save reports through its task instead, as the next test
    // shows with failureOf.
    auto ignored = saved->remove("x", [] { return false; });
    ADD_FAILURE() << "the first check of a removal fails at once";
  } catch (const StateError& error) {
    EXPECT_EQ(std::string(error.what()), kSignedOut);
  }
}

// The callback is asked again at several steps because the account can change while a write waits.
// Refusing at each step in turn shows that none of them lets the write through.
TEST_F(ZuVaderezuzPortfolio, AnAccountThatChangesDuringTheWriteWritesNothing) {
  auto saved = open();
  ASSERT_EQ(failureOf(saved->save(validAsset("btc"), "active", authorised)), "");
  const std::string before = *stored();
  // Calls: the save's own, then before the reload, after it, and at the store step.
  for (int failingCall = 1; failingCall <= 4; ++failingCall) {
    int calls = 0;
    // Only the chosen call returns false. With failingCall 3, calls 1 and 2 pass and the third
    // refuses.
    auto check = [&] { return ++calls != failingCall; };
    EXPECT_EQ(failureOf(saved->save(validAsset("eth"), "active", check)), kSignedOut) << failingCall;
    // Equal counts show that the write stops at the first refusal and does not ask again.
    EXPECT_EQ(calls, failingCall);
    EXPECT_EQ(*stored(), before) << failingCall;
    EXPECT_EQ(idsOf(saved->entries()), (std::vector<std::string>{"btc"}));
  }
}

// 500 entries is the most an archive can hold: it still opens here, while the table of bad
// archives below has 501 refused on opening. The refused save must leave the text unchanged byte
// for byte.
TEST_F(ZuVaderezuzPortfolio, AFullArchiveRefusesTheWriteAndStaysAsItWas) {
  std::vector<OrderedJson> entries;
  for (int i = 0; i < 500; ++i) entries.push_back(entryFor(validAsset("a" + std::to_string(i))));
  const std::string full = archiveOf(entries);
  store(full);
  auto saved = open();
  EXPECT_EQ(saved->entries().size(), 500u);

  EXPECT_EQ(failureOf(saved->save(validAsset("one-more"), "active", authorised)),
            "Saved archive is full. Remove an item before saving more.");
  EXPECT_EQ(*stored(), full);
  EXPECT_EQ(saved->entries().size(), 500u);
  EXPECT_EQ(failureOf(saved->save(validAsset("a7"), "active", authorised)), "")
      << "re-saving an entry adds nothing";
}

// The limit is inclusive. An archive of exactly kArchiveBytes opens, but one more asset would take
// it past the limit, and that save is refused with the same message as one over the entry count.
TEST_F(ZuVaderezuzPortfolio, AnArchiveNearTheByteLimit) {
  OrderedJson big = validAsset("big");
  big["notes"] = "";
  // Measures the archive with empty notes first. The letter n needs no escaping, so each one adds
  // a single byte and the difference is exactly the number to fill in.
  std::string archive = archiveOf({entryFor(big)});
  big["notes"] = std::string(ZuVaderezuzSaved::kArchiveBytes - archive.size(), 'n');
  archive = archiveOf({entryFor(big)});
  ASSERT_EQ(archive.size(), ZuVaderezuzSaved::kArchiveBytes);
  store(archive);
  auto saved = open();
  EXPECT_EQ(failureOf(saved->save(validAsset("small"), "active", authorised)),
            "Saved archive is full. Remove an item before saving more.");
  EXPECT_EQ(*stored(), archive);

  // A trailing space is still valid JSON, so only the length can be the reason for this refusal.
  store(archive + " ");
  EXPECT_EQ(openFailure(), "Saved archive exceeds its limit.");
}

// An archive is read as a whole or not at all: a single bad entry makes opening fail, even after a
// valid one, instead of being dropped. The stored text has to survive that, since replacing it
// would lose the good entries as well.
TEST_F(ZuVaderezuzPortfolio, OneBadEntryBlocksThePortfolioUntouched) {
  OrderedJson asset = validAsset("btc");
  OrderedJson evidence = zuVaderezuzEvidence(asset, "active");
  OrderedJson otherEvidence = zuVaderezuzEvidence(validAsset("eth"), "active");
  // Index 40 is formula 41, the one whose array value is accepted in a saved report. The valid
  // case and the +02:00 case below both use this report, so in the latter only the time can be at
  // fault.
  OrderedJson bareFormulaReport = validFormulaReport(evidence);
  bareFormulaReport["formulas"][40]["value"] = {1, 2};  // only a report that is opened refuses it

  auto withReports = [&](OrderedJson reports, OrderedJson formulas) {
    OrderedJson entry = entryFor(asset);
    entry["reports"] = std::move(reports);
    entry["formulaReports"] = std::move(formulas);
    return entry;
  };
  auto savedFormula = [](OrderedJson data, std::string savedAt = "2026-03-05T10:00:00Z") {
    return OrderedJson{{"savedAt", savedAt}, {"data", std::move(data)}};
  };
  // The evidence still names the right asset, so the identity check passes and the failure comes
  // from parsing the summary itself.
  OrderedJson badSummary = validSummary(evidence);
  badSummary["report"]["strengths"] = OrderedJson::array();

  struct Case {
    const char* name;
    std::string archive;
    std::string failure;
  };
  // The messages show how far reading got: the archive as a whole, the entry, the identity of a
  // report, or its content. An entry's savedAt has to parse as a date, while the savedAt of a
  // formula report follows the stricter rule that refuses +02:00.
  const Case cases[] = {
      {"a valid entry with both reports",
       archiveOf({withReports({validSummary(evidence)}, {savedFormula(bareFormulaReport)})}), ""},
      {"not JSON", "{", "The saved archive is not valid JSON."},
      {"schema 2", R"({"schema":2,"entries":[]})", "Saved archive is invalid."},
      {"501 entries", archiveOf(std::vector<OrderedJson>(501, entryFor(asset))), "Saved archive is invalid."},
      {"an entry that is a text", R"({"schema":1,"entries":["x"]})", "Invalid saved asset."},
      {"an entry without a name",
       archiveOf({entryFor(validAsset("ok")), entryFor({{"id", "x"}, {"name", ""}})}), "Invalid saved asset."},
      {"a savedAt that is no date",
       archiveOf({entryFor(asset, "later")}), "Invalid saved asset."},
      {"a summary of another asset",
       archiveOf({withReports({validSummary(otherEvidence)}, OrderedJson::array())}),
       "Invalid saved report identity."},
      {"a summary that breaks a rule", archiveOf({withReports({badSummary}, OrderedJson::array())}),
       "Invalid assessment section."},
      {"21 summaries",
       archiveOf({withReports(std::vector<OrderedJson>(21, validSummary(evidence)), OrderedJson::array())}),
       "Invalid saved asset."},
      {"formula reports as an object", archiveOf({withReports(OrderedJson::array(), OrderedJson::object())}),
       "Invalid saved formula history."},
      {"a formula report that is a number", archiveOf({withReports(OrderedJson::array(), {3})}),
       "Invalid saved formula assessment."},
      {"a formula report saved at +02:00",
       archiveOf({withReports(OrderedJson::array(),
                              {savedFormula(bareFormulaReport, "2026-03-05T10:00:00+02:00")})}),
       "Invalid saved formula assessment."},
      {"a formula report of another asset",
       archiveOf({withReports(OrderedJson::array(), {savedFormula(validFormulaReport(otherEvidence))})}),
       "Invalid saved formula identity."},
  };
  for (const Case& c : cases) {
    store(c.archive);
    EXPECT_EQ(openFailure(), c.failure) << c.name;
    // The valid archive has no refusal to protect, so the check that follows applies to the bad
    // ones.
    if (c.failure.empty()) continue;
    // Saving for a second account writes to the same preference file under another key, which must
    // leave the unreadable archive of the first account as it is.
    auto otherAccount = open("user-2");
    EXPECT_EQ(failureOf(otherAccount->save(validAsset("mine"), "active", authorised)), "");
    EXPECT_EQ(*stored(), c.archive) << c.name << ": never replaced";
  }
}

TEST_F(ZuVaderezuzPortfolio, CarriesSavedReportsOverAndWritesMissingFormulaListsBack) {
  OrderedJson asset = validAsset("btc");
  OrderedJson evidence = zuVaderezuzEvidence(asset, "active");
  OrderedJson withReports = entryFor(asset);
  withReports["reports"] = {validSummary(evidence)};
  withReports["formulaReports"] = {{{"savedAt", "2026-03-05T10:00:00.5+00:00"}, {"data", validFormulaReport(evidence)}}};
  OrderedJson withoutFormulaList = entryFor(validAsset("eth"));
  // An entry without this member must open with an empty list, and the next write adds the member.
  withoutFormulaList.erase("formulaReports");
  store(archiveOf({withReports, withoutFormulaList}));

  auto saved = open();
  ASSERT_EQ(saved->entries().size(), 2u);
  EXPECT_TRUE(saved->entries()[0].formulaReports().empty());
  // Saving an asset that is already there changes no entry but still writes the archive again,
  // which is what adds the missing list to the other entry. The "stale" status passed here is
  // ignored, so the first entry must match the original with its "active" one.
  ASSERT_EQ(failureOf(saved->save(asset, "stale", authorised)), "");

  OrderedJson written = OrderedJson::parse(*stored());
  EXPECT_TRUE(zuVaderezuzSame(written["entries"][0], withReports));
  EXPECT_EQ(written["entries"][1]["formulaReports"], OrderedJson::array());
}

// The list in memory may change only once the write has landed; otherwise it would show eth
// although the file never received it.
TEST_F(ZuVaderezuzPortfolio, AStoreThatCannotWriteFailsAndKeepsTheEntries) {
  auto saved = open();
  ASSERT_EQ(failureOf(saved->save(validAsset("btc"), "active", authorised)), "");
  std::filesystem::remove(preferences.file());
  // With a directory at the path of the file, the store has nowhere to write its text.
  std::filesystem::create_directory(preferences.file());
  // Only the presence of a failure is checked, not its wording.
  EXPECT_NE(failureOf(saved->save(validAsset("eth"), "active", authorised)), "");
  EXPECT_EQ(idsOf(saved->entries()), (std::vector<std::string>{"btc"}));
}

}  // namespace
}  // namespace diro::finance
