/*
 * Checks DiroUsageTimeline, which turns clicks into stretches of active time, counts today's share
 * and keeps recent stretches in a JSON file. A click opens a window of 15 seconds or extends the
 * open one, and a stretch ends at the window's end or at a stop. The tests move a manual clock and
 * call tick to have the timeline close and forget stretches. Saving and restoring are checked
 * against the raw file as well as through a second timeline.
 */
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/usage_timeline.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace diro::rings {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::runUntilComplete;

// A fixed offset makes midnight and the expected texts the same on any machine, whatever its own
// time zone.
const platform::DiroLocalTimeZone kZone("+05:30");

// The parsed result is used without a check, so pass only texts that are valid times.
std::chrono::system_clock::time_point at(const char* local) { return *kZone.parse(local); }

// A file that cannot be opened gives an empty string, not an error.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// The mask strips the file type and leaves the permission bits. The structure starts zeroed, so a
// failed stat yields 0 and matches none of the expected modes.
unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(DiroUsageTimeline, AStretchOverMidnightIsSavedAsTwoDaysAndCountsTodayOnly) {
  platform::ManualClock clock(at("2026-03-01T23:59:50"));
  DiroUsageTimeline timeline(clock, kZone);
  timeline.click();
  clock.advance(5s);
  timeline.click();  // the window now ends at 00:00:10
  EXPECT_TRUE(timeline.isActive());
  // This reaches 00:00:10, the end of the extended window. The stretch lasted 20 seconds, of which
  // the 10 after midnight count for today.
  clock.advance(15s);
  timeline.tick();
  EXPECT_FALSE(timeline.isActive());
  EXPECT_EQ(timeline.todayMilliseconds(), 10000);
  // In memory the stretch stays whole; it is cut at midnight only in the saved file.
  ASSERT_EQ(timeline.intervals().size(), 1u);

  testing::TemporaryDirectory home;
  // The directories between home and the file do not exist yet, so saving has to create them, with
  // access for the owner alone.
  const auto file = home / "state/diro/rewards-usage/alice.json";
  runUntilComplete(timeline.save(file));
  EXPECT_EQ(Json::parse(contentOf(file)),
            Json::parse(R"([{"start":"2026-03-01T23:59:50.000","end":"2026-03-02T00:00:00.000"},
                            {"start":"2026-03-02T00:00:00.000","end":"2026-03-02T00:00:10.000"}])"));
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(file.parent_path()), 0700u);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

  // What was saved reads back as the same active time.
  DiroUsageTimeline again(clock, kZone);
  runUntilComplete(again.restore(file));
  EXPECT_EQ(again.todayMilliseconds(), 10000);
  // The two saved pieces touch at midnight and are joined again on restore, which is why the lists
  // are equal.
  EXPECT_EQ(again.intervals(), timeline.intervals());
}

TEST(DiroUsageTimeline, WindowsCloseAtTheirEndAndOldIntervalsAreForgotten) {
  platform::ManualClock clock(at("2026-03-01T10:00:00"));
  DiroUsageTimeline timeline(clock, kZone);
  timeline.click();
  clock.advance(4s);
  EXPECT_EQ(timeline.todayMilliseconds(), 4000);  // the open stretch counts up to now
  // Now 24 seconds after the click, with no tick in between: the window's end at 15 seconds still
  // limits the total.
  clock.advance(20s);
  EXPECT_FALSE(timeline.isActive());
  EXPECT_EQ(timeline.todayMilliseconds(), 15000);  // but no further than its window
  timeline.click();  // a new stretch after the window expired
  clock.advance(3s);
  timeline.stop();
  ASSERT_EQ(timeline.intervals().size(), 2u);
  EXPECT_EQ(timeline.intervals()[1].end - timeline.intervals()[1].start, 3s);
  // The first stretch ended at 10:00:15, 12 seconds before the stop at 10:00:27, so it is now
  // older than 48 hours and is dropped.
  clock.advance(48h);
  timeline.tick();
  ASSERT_EQ(timeline.intervals().size(), 1u);  // the second ended exactly 48 hours ago: kept
  EXPECT_EQ(timeline.intervals()[0].end, clock.now() - 48h);
  clock.advance(1s);
  timeline.tick();
  EXPECT_TRUE(timeline.intervals().empty());
}

TEST(DiroUsageTimeline, RestoreTakesOnlyValidRecentEntriesAndMergesOverlaps) {
  platform::ManualClock clock(at("2026-03-03T12:00:00"));
  testing::TemporaryDirectory home;
  const auto file = home / "usage.json";
  // Each call uses a new timeline, so results do not add up. The output stream is a temporary that
  // closes at the end of its statement, so the text is on disk before the restore reads it.
  auto restoreFrom = [&](const Json& entries) {
    std::ofstream(file) << entries.dump();
    DiroUsageTimeline timeline(clock, kZone);
    runUntilComplete(timeline.restore(file));
    return timeline.intervals();
  };
  auto entry = [](const char* start, const char* end) { return Json{{"start", start}, {"end", end}}; };

  // Bad entries are skipped one by one without spoiling the rest. The last, 04:00 to 04:30 UTC, is
  // 09:30 to 10:00 local and touches the first; with the next two it forms one stretch from 09:30
  // to 10:09, whatever the order in the file.
  const Json entries = {
      entry("2026-03-03T10:00:00.000", "2026-03-03T10:05:00.000"),
      entry("2026-03-03T10:03:00.000", "2026-03-03T10:08:00.000"),   // overlaps the first
      entry("2026-03-03T10:08:00.000", "2026-03-03T10:09:00.000"),   // touches the second
      entry("2026-03-02T06:00:00.000", "2026-03-03T07:00:00.000"),   // 25 hours
      entry("2026-03-03T11:00:00.000", "2026-03-03T12:00:01.000"),   // ends in the future
      entry("2026-03-01T10:00:00.000", "2026-03-01T11:00:00.000"),   // ended 49 hours ago
      entry("2026-03-03T09:00:00.000", "2026-03-03T09:00:00.000"),   // empty
      entry("2026-03-03T09:30:00Z", "not a time"),
      Json{{"start", "2026-03-03T08:00:00.000"}},
      "2026-03-03T08:00:00.000",
      entry("2026-03-03T04:00:00Z", "2026-03-03T04:30:00Z"),          // zoned: 09:30 to 10:00 local
  };
  const std::vector<DiroUsageInterval> restored = restoreFrom(entries);
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0].start, at("2026-03-03T09:30:00"));
  EXPECT_EQ(restored[0].end, at("2026-03-03T10:09:00"));

  // Saved once, merged.
  DiroUsageTimeline merged(clock, kZone);
  runUntilComplete(merged.restore(file));
  runUntilComplete(merged.save(file));
  EXPECT_EQ(Json::parse(contentOf(file)),
            Json::parse(R"([{"start":"2026-03-03T09:30:00.000","end":"2026-03-03T10:09:00.000"}])"));

  // Ten thousand entries are still read, and being identical they merge into one. One more and the
  // whole file is ignored, not just the surplus.
  Json many = Json::array();
  for (int i = 0; i < 10000; ++i) many.push_back(entry("2026-03-03T10:00:00.000", "2026-03-03T10:00:01.000"));
  EXPECT_EQ(restoreFrom(many).size(), 1u);
  many.push_back(entry("2026-03-03T11:00:00.000", "2026-03-03T11:00:01.000"));
  EXPECT_TRUE(restoreFrom(many).empty());
  EXPECT_TRUE(restoreFrom(Json{{"start", "2026-03-03T10:00:00.000"}}).empty());
  // Text that breaks off in the middle and a file that does not exist both leave the timeline
  // empty, and neither makes the restore fail.
  std::ofstream(file) << "[{\"start\":";
  DiroUsageTimeline broken(clock, kZone);
  runUntilComplete(broken.restore(file));
  runUntilComplete(broken.restore(home / "missing.json"));
  EXPECT_TRUE(broken.intervals().empty());
}

TEST(DiroUsageTimeline, LocalTimesKeepMicrosecondsOnlyWhenThereAreAny) {
  EXPECT_EQ(kZone.format(*kZone.parse("2025-03-01T09:15:02.125")), "2025-03-01T09:15:02.125");
  EXPECT_EQ(kZone.format(*kZone.parse("2025-03-01T09:15:02.125250")), "2025-03-01T09:15:02.125250");
  // The offset turns 03:45:02 UTC into 09:15:02 local. Milliseconds are written even when they are
  // zero, while the longer form above needs a microsecond part such as 250.
  EXPECT_EQ(kZone.format(*kZone.parse("2025-03-01T03:45:02Z")), "2025-03-01T09:15:02.000");
}

}  // namespace
}  // namespace diro::rings
