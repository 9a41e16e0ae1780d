/*
 * Runs the meditation log against a text store held in memory and checks what it saves, totals and
 * reports. Each test builds a FakeStore, takes a log from makeLog() and drives it with load() and
 * record() tasks. Results are read from the log's totals and error text, from a count of its
 * notifications, and from the store's text and list of writes. The saved text is JSON that maps
 * local dates to milliseconds, and test times are read in kZone, the same zone the log is given.
 */
#include <diro/church/meditation_log.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::church {
namespace {

using namespace std::chrono_literals;
using platform::runUntilComplete;
using platform::UtcTime;
using std::chrono::milliseconds;

// A zone with daylight saving: 29 March 2026 has 23 hours, 25 October 2026 has 25.
const platform::DiroLocalTimeZone kZone("Europe/Berlin");

// The parse must yield a value, so pass only local times that kZone can parse.
UtcTime at(const char* local) { return *kZone.parse(local); }

// The stored text in memory; a write can be made to fail.
struct FakeStore {
  std::optional<std::string> text;
  bool failReads = false;
  bool failWrites = false;
  // Successful writes in order, so a test can tell no write from one that repeats the same text.
  std::vector<std::string> writes;

  // Both callbacks hold a pointer to this store, so it must outlive the log and stay where it is.
  // The tests declare the store first, which destroys it last.
  DiroMeditationLog makeLog() {
    return DiroMeditationLog(
        [this]() -> platform::Task<std::optional<std::string>> {
          if (failReads) throw StateError("The disk is gone.");
          co_return text;
        },
        [this](std::string written) -> platform::Task<void> {
          // Thrown before anything changes, so a failed write leaves the text and the list of
          // writes as they were.
          if (failWrites) throw StateError("Unable to save meditation time.");
          writes.push_back(written);
          text = written;
          co_return;
        },
        kZone);
  }
};

std::vector<std::int64_t> millisOf(const DiroMeditationLog::Totals& totals) {
  std::vector<std::int64_t> out;
  for (const auto& [label, value] : totals) out.push_back(value.count());
  return out;
}

TEST(DiroMeditationLog, NothingStoredGivesFourZeroTotalsInOrder) {
  FakeStore store;
  DiroMeditationLog log = store.makeLog();
  int notified = 0;
  auto subscription = log.listen([&] { ++notified; });
  runUntilComplete(log.load());
  runUntilComplete(log.load());
  EXPECT_EQ(notified, 1);  // one load, however often asked for
  EXPECT_FALSE(log.errorText());
  const DiroMeditationLog::Totals totals = log.totals(at("2026-03-04T12:00:00"));
  ASSERT_EQ(totals.size(), 4u);
  EXPECT_EQ(totals[0].first, "Today");
  EXPECT_EQ(totals[1].first, "This week");
  EXPECT_EQ(totals[2].first, "This month");
  EXPECT_EQ(totals[3].first, "All time");
  EXPECT_EQ(millisOf(totals), (std::vector<std::int64_t>{0, 0, 0, 0}));
}

// One bad entry refuses the whole history. In the first case 2024-03-04 is valid and lies in the
// week and month asked about, yet its 5 ms must not show up in any total.
TEST(DiroMeditationLog, AnUnreadableHistoryIsNeverOverwritten) {
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    bool failReads = false;
  };
  const Case cases[] = {
      {"a key without leading zeros", R"({"2024-03-04":5,"2024-3-5":1000})"},
      {"a key with a time", R"({"2024-03-05T10:00":1000})"},
      {"a date that does not exist", R"({"2024-02-30":1000})"},
      {"a negative value", R"({"2024-03-05":-1})"},
      {"a value with a fraction part", R"({"2024-03-05":5.0})"},
      {"a text value", R"({"2024-03-05":"5"})"},
      {"a list", R"([1,2])"},
      {"no JSON at all", "not json"},
      {"a failing read", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStore store;
    store.text = c.stored;
    store.failReads = c.failReads;
    DiroMeditationLog log = store.makeLog();
    int notified = 0;
    auto subscription = log.listen([&] { ++notified; });
    runUntilComplete(log.load());
    EXPECT_EQ(log.errorText(), std::optional<std::string>("Meditation history could not be opened."));
    EXPECT_EQ(notified, 1);
    // Two records, because the refusal has to last: neither may write, notify or add its 10
    // seconds to the totals.
    runUntilComplete(log.record(at("2024-03-05T10:00:00"), 10s));
    runUntilComplete(log.record(at("2024-03-05T10:00:10"), 10s));
    EXPECT_EQ(store.text, c.stored);  // byte for byte what was there
    EXPECT_TRUE(store.writes.empty());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(millisOf(log.totals(at("2024-03-05T12:00:00"))),
              (std::vector<std::int64_t>{0, 0, 0, 0}));
  }
}

// A day's share ends at the next local midnight, not after 24 hours. From 23:30, 90 minutes give
// 30 minutes (1800000) to the first day and 60 (3600000) to the next; 26 hours from the start of
// the 25-hour day leave one hour over.
TEST(DiroMeditationLog, StretchesAreSplitAtTheRealLocalMidnights) {
  struct Case {
    const char* what;
    const char* start;
    // Microseconds, so that a case can go below the stored unit: 1500us is saved as 1.
    std::chrono::microseconds duration;
    const char* stored;
  };
  const Case cases[] = {
      {"90 minutes from 23:30", "2026-03-04T23:30:00", 90min,
       R"({"2026-03-04":1800000,"2026-03-05":3600000})"},
      {"across a 23-hour day", "2026-03-29T00:00:00", 24h,
       R"({"2026-03-29":82800000,"2026-03-30":3600000})"},
      {"across a 25-hour day", "2026-10-25T00:00:00", 26h,
       R"({"2026-10-25":90000000,"2026-10-26":3600000})"},
      {"whole days from a midnight", "2026-03-02T00:00:00", 49h,
       R"({"2026-03-02":86400000,"2026-03-03":86400000,"2026-03-04":3600000})"},
      {"a fraction of a millisecond dropped", "2026-03-04T10:00:00", 1500us,
       R"({"2026-03-04":1})"},
      {"nothing but still saved", "2026-03-04T10:00:00", 0us, R"({})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStore store;
    DiroMeditationLog log = store.makeLog();
    int notified = 0;
    auto subscription = log.listen([&] { ++notified; });
    // No load() comes first: record() loads the history itself, which accounts for the first of
    // the two notifications.
    runUntilComplete(log.record(at(c.start), c.duration));
    EXPECT_EQ(store.text, std::optional<std::string>(c.stored));
    EXPECT_EQ(notified, 2);  // the load, then the record
  }
}

// The stored values are distinct powers of ten, so the digits of a total show exactly which days
// were counted.
TEST(DiroMeditationLog, TotalsCountMondayWeeksAndCalendarMonths) {
  // 1 March 2026 is a Sunday; 2 March a Monday; 1 April a Wednesday.
  const std::string stored =
      R"({"2026-02-23":1,"2026-03-01":10,"2026-03-02":100,"2026-03-08":1000,)"
      R"("2026-03-30":10000,"2026-04-01":100000,"2026-04-02":1000000})";
  struct Case {
    const char* now;
    std::vector<std::int64_t> expected;  // today, week, month, all time
  };
  // On Wednesday 1 April the week reaches back to Monday 30 March, giving 10000 + 100000, while
  // the month holds only its first day. The week's total can therefore exceed the month's.
  const Case cases[] = {
      {"2026-03-08T23:59:00", {1000, 1100, 1110, 1111}},    // a Sunday: Monday to Sunday
      {"2026-03-02T00:00:00", {100, 100, 110, 111}},        // a Monday: the week is today
      {"2026-04-01T09:00:00", {100000, 110000, 100000, 111111}},  // a first of the month
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    FakeStore store;
    store.text = stored;
    DiroMeditationLog log = store.makeLog();
    runUntilComplete(log.load());
    // A refused history also gives totals, all of them zero, so an error is ruled out before the
    // figures are compared.
    ASSERT_FALSE(log.errorText());
    // Days ahead of today (a clock set back) count nowhere, not even in all time.
    EXPECT_EQ(millisOf(log.totals(at(c.now))), c.expected);
  }
}

TEST(DiroMeditationLog, RecordsQueuedBackToBackAddUpAfterTheStoredDays) {
  FakeStore store;
  store.text = R"({"2026-03-01":500})";
  DiroMeditationLog log = store.makeLog();
  // Both issued before the load has run: neither is lost to it, and they apply in order.
  platform::Task<void> first = log.record(at("2026-03-04T10:00:00"), 10s);
  platform::Task<void> second = log.record(at("2026-03-04T10:00:10"), 5s);
  // The second task is handed over before the first is run, yet the writes must still come out in
  // the order of the record() calls.
  platform::spawn(std::move(second));
  runUntilComplete(std::move(first));
  // Only the first task was waited for, so the loop is pumped until the second has written, for 2
  // seconds at most.
  platform::pumpMainLoopUntil([&] { return store.writes.size() == 2; }, milliseconds(2000));
  ASSERT_EQ(store.writes.size(), 2u);
  EXPECT_EQ(store.writes[0], R"({"2026-03-01":500,"2026-03-04":10000})");
  // Each write carries the whole history, so the second holds 10000 + 5000 for the day beside the
  // untouched 500.
  EXPECT_EQ(store.writes[1], R"({"2026-03-01":500,"2026-03-04":15000})");
  EXPECT_EQ(millisOf(log.totals(at("2026-03-04T12:00:00"))),
            (std::vector<std::int64_t>{15000, 15000, 15500, 15500}));
}

TEST(DiroMeditationLog, AFailedSaveKeepsTheTimeAndTheNextSaveStoresEverything) {
  FakeStore store;
  store.failWrites = true;
  DiroMeditationLog log = store.makeLog();
  // The store's exception must not come out of record(); it shows up only as the log's own error
  // text.
  runUntilComplete(log.record(at("2026-03-04T10:00:00"), 10s));
  EXPECT_EQ(log.errorText(), std::optional<std::string>("Meditation time could not be saved."));
  EXPECT_EQ(millisOf(log.totals(at("2026-03-04T12:00:00")))[0], 10000);
  store.failWrites = false;
  // The unsaved 10000 is still in memory, so this save stores 20000 and clears the error.
  runUntilComplete(log.record(at("2026-03-04T10:00:10"), 10s));
  EXPECT_FALSE(log.errorText());
  EXPECT_EQ(store.text, std::optional<std::string>(R"({"2026-03-04":20000})"));
}

}  // namespace
}  // namespace diro::church
