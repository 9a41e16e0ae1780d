/*
 * Checks how company reports and saved job searches are read, written and kept in a preference
 * store. Reports are tested by changing one thing in a valid map and comparing the failure
 * sentence; the history tests save through DiroJobsHistory and read back through it or straight
 * from the store. All histories of a test share one store_, so accounts are kept apart only by the
 * prefix of their keys, and current_ answers the account check. The last test lowers a limit of
 * the whole process and must put it back.
 */
#include <diro/testing/preference_written.h>
#include <diro/jobs/saved_job_search.h>

#include <diro/platform/errors.h>
#include <diro/platform/private_files.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <regex>

namespace diro::jobs {
namespace {

using platform::Json;

Json listing(const std::string& id) {
  return Json{{"id", id}, {"title", "Baker"}, {"employer", "Bread Co"}, {"applyUrl", "https://jobs.example.com/" + id}};
}

// Builds a valid report with the given numbers of sections and contacts. "extra" and "note" are
// unknown members, put in to show that reading accepts them and writing leaves them out.
Json report(int sections = 1, int contacts = 1) {
  Json map = {{"companyName", "Bread Co"},
              {"researchedAt", "2026-12-01T10:00:00Z"},
              {"sections", Json::array()},
              {"contacts", Json::array()},
              {"limitations", Json::array({"No filings found."})},
              {"extra", true}};
  for (int i = 0; i < sections; ++i) {
    map["sections"].push_back({{"heading", "History"},
                               {"body", "Founded in 1901."},
                               {"sources", Json::array({{{"title", "Registry"}, {"url", "https://registry.example.org/1"}}})},
                               {"note", "dropped"}});
  }
  for (int i = 0; i < contacts; ++i) {
    map["contacts"].push_back({{"name", "Lee"}, {"role", "Owner"}, {"phone", ""}, {"email", ""},
                               {"sourceUrl", "https://bread.example.com/team"}});
  }
  return map;
}

// An empty result means the report was accepted. Only FormatError is caught, so an exception of
// another type escapes and fails the test.
std::string reportFailure(const Json& map) {
  try {
    DiroCompanyResearch::fromMap(map);
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

TEST(CompanyResearchTest, ReportTable) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* failure;
  };
  // The limits are inclusive: 12 sections and 40 contacts pass, one more of either fails. An empty
  // source list is allowed but a missing one is not, and likewise an empty email passes where null
  // fails.
  const Case cases[] = {
      {"12 sections and 40 contacts", [](Json& m) { m = report(12, 40); }, ""},
      {"13 sections", [](Json& m) { m = report(13, 1); }, "Unreadable company report."},
      {"41 contacts", [](Json& m) { m = report(1, 41); }, "Unreadable company report."},
      {"a section without sources", [](Json& m) { m["sections"][0]["sources"] = Json::array(); }, ""},
      {"a section with no source list", [](Json& m) { m["sections"][0].erase("sources"); }, "Unreadable report sources."},
      {"an http source", [](Json& m) { m["sections"][0]["sources"][0]["url"] = "http://registry.example.org/1"; },
       "Invalid report source."},
      {"an http contact source", [](Json& m) { m["contacts"][0]["sourceUrl"] = "http://bread.example.com/team"; },
       "Invalid contact source."},
      {"a null email", [](Json& m) { m["contacts"][0]["email"] = nullptr; }, "Unreadable company report."},
      {"a heading of 181", [](Json& m) { m["sections"][0]["heading"] = std::string(181, 'h'); }, "Unreadable company report."},
      {"a bad date", [](Json& m) { m["researchedAt"] = "yesterday"; }, "Unreadable company report."},
      {"a limitation of 1201", [](Json& m) { m["limitations"] = Json::array({std::string(1201, 'l')}); },
       "Unreadable company report."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new map for every case, since the changes are made in place and would otherwise add up.
    Json map = report();
    c.change(map);
    EXPECT_EQ(reportFailure(map), c.failure);
  }
  const auto kept = DiroCompanyResearch::fromMap(report()).toMap();
  EXPECT_FALSE(kept.contains("extra"));
  EXPECT_EQ(kept["sections"][0].size(), 3u) << "only heading, body and sources are written";
  // The date was given without a fraction and is written back with milliseconds.
  EXPECT_EQ(kept["researchedAt"], "2026-12-01T10:00:00.000Z");
}

class JobsHistoryTest : public ::testing::Test {
 protected:
  // The return type of the second lambda has to be spelled out: without it the lambda would return
  // by value instead of giving the history the fixture's own store.
  DiroJobsHistory history(const std::string& uid) {
    return DiroJobsHistory(uid, [this] { return current_; }, [this]() -> platform::PreferenceStore& { return store_; });
  }

  // The time is in microseconds since 1970 and is set apart from the id, so a test has to choose
  // both to suit each other.
  DiroSavedJobSearch search(const std::string& id, std::int64_t micros) {
    DiroSavedJobSearch s;
    s.id = id;
    s.createdAt = platform::UtcTime(std::chrono::microseconds(micros));
    s.filters = {{"zip", " 11954"}, {"keywords", ""}, {"radiusMiles", 25}, {"employmentType", ""}, {"remoteOnly", false}};
    s.jobs = {DiroJob::fromMap(listing("1"))};
    return s;
  }

  diro::testing::TemporaryDirectory home_;
  // Declared after home_, whose path it needs.
  platform::PreferenceStore store_{home_ / "prefs.json"};
  bool current_ = true;
};

TEST_F(JobsHistoryTest, KeysCarryTheAccountsHash) {
  const DiroJobsHistory ada = history("ada");
  EXPECT_TRUE(std::regex_match(ada.prefix(), std::regex("diro_jobs_history_v1_[0-9a-f]{64}_")));
  platform::runUntilComplete(ada.save(search("1766000000000000", 1766000000000000)));
  // Goes into the same store as ada's entry, so the load below has to pick by prefix to return
  // just one.
  platform::runUntilComplete(history("bea").save(search("1766000000000001", 1766000000000001)));
  auto keys = store_.keys();
  EXPECT_NE(std::find(keys.begin(), keys.end(), ada.prefix() + "1766000000000000"), keys.end());
  const auto loaded = platform::runUntilComplete(ada.load());
  ASSERT_EQ(loaded.size(), 1u) << "another account's entries never appear";
  EXPECT_EQ(loaded[0].id, "1766000000000000");
}

TEST_F(JobsHistoryTest, NewestFirstAndOneDamagedEntryFailsTheLoad) {
  const DiroJobsHistory ada = history("ada");
  // The older search is saved first, so returning entries in the order they were saved would fail.
  platform::runUntilComplete(ada.save(search("100", 100000)));
  platform::runUntilComplete(ada.save(search("300", 300123)));
  auto loaded = platform::runUntilComplete(ada.load());
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].id, "300");
  // Microseconds are written only when they aren't zero: 300123 gives ".300123Z", while 100000
  // gives ".100Z".
  EXPECT_EQ(Json::parse(*store_.getString(ada.prefix() + "300"))["createdAt"], "1970-01-01T00:00:00.300123Z");
  EXPECT_EQ(Json::parse(*store_.getString(ada.prefix() + "100"))["createdAt"], "1970-01-01T00:00:00.100Z");

  Json version2 = Json::parse(search("200", 200000).toMap().dump());
  version2["version"] = 2;
  // Written straight to the store under ada's prefix, because the history itself would only write
  // entries it can read.
  ASSERT_TRUE(diro::testing::written(store_.setString(ada.prefix() + "200", version2.dump())));
  try {
    // Two sound entries are there as well, but the load throws instead of returning them without
    // the damaged one.
    platform::runUntilComplete(ada.load());
    ADD_FAILURE() << "loaded";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Unreadable saved search.");
  }
}

TEST_F(JobsHistoryTest, ReportsAbsentOrNullAndReplaced) {
  Json map = Json::parse(search("1", 1000).toMap().dump());
  map.erase("reports");
  EXPECT_TRUE(DiroSavedJobSearch::fromMap(map).reports.empty());
  map["reports"] = nullptr;
  EXPECT_TRUE(DiroSavedJobSearch::fromMap(map).reports.empty());
  const DiroSavedJobSearch first = search("1", 1000).withReport("1", report());
  // Uses the same job id again, so the report with two sections takes the place of the first;
  // adding to it would give three.
  const DiroSavedJobSearch second = first.withReport("1", report(2, 0));
  EXPECT_EQ(second.reports.at("1")["sections"].size(), 2u);
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(second.createdAt, first.createdAt);
  // The new list replaces the old one, giving two jobs and not three, and the reports collected so
  // far are carried over.
  const DiroSavedJobSearch more = second.withResults({DiroJob::fromMap(listing("1")), DiroJob::fromMap(listing("2"))}, "c2");
  EXPECT_EQ(more.jobs.size(), 2u);
  EXPECT_EQ(more.reports.size(), 1u);
}

TEST_F(JobsHistoryTest, AnAccountChangeStopsSaveAndLoad) {
  const DiroJobsHistory ada = history("ada");
  current_ = false;
  EXPECT_THROW(platform::runUntilComplete(ada.save(search("1", 1))), StateError);
  EXPECT_THROW(platform::runUntilComplete(ada.load()), StateError);
}

TEST_F(JobsHistoryTest, ARefusedWriteLeavesThePreviousEntry) {
  const DiroJobsHistory ada = history("ada");
  platform::runUntilComplete(ada.save(search("1", 1000)));
  const std::string before = platform::readPrivateFile(store_.file()).value();
  // The file system refuses the larger file (tests may run as root, so not by file modes).
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit original {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  struct rlimit tight = original;
  // Leaves 16 bytes beyond the present file, far too few for two more listings. Only the soft
  // limit is lowered; the hard limit stays, so the old value can be set again without special
  // rights.
  tight.rlim_cur = before.size() + 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  DiroSavedJobSearch bigger = search("1", 1000).withResults(
      {DiroJob::fromMap(listing("1")), DiroJob::fromMap(listing("2")), DiroJob::fromMap(listing("3"))}, "");
  std::string failure;
  try {
    platform::runUntilComplete(ada.save(bigger));
  } catch (const StateError& error) {
    failure = error.what();
  }
  // Restored before the checks, because the limit applies to every file this process writes, not
  // just the store's.
  setrlimit(RLIMIT_FSIZE, &original);
  EXPECT_EQ(failure, "Unable to save this search on the phone.");
  EXPECT_EQ(platform::readPrivateFile(store_.file()), before) << "the previous entry is byte-identical";
  // The entry still holds the single job of the first save, so the refused one left no trace in
  // what the store returns either.
  EXPECT_EQ(platform::runUntilComplete(ada.load())[0].jobs.size(), 1u);
}

}  // namespace
}  // namespace diro::jobs
