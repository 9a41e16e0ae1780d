// The texts the profile programs show: the short record date, local ids, and what of the OS
// sound engine may reach the System Sounds page (adapter sentences, diagnostic codes, the
// redacted diagnostics card).

#include <diro/platform/timer.h>
#include <diro/programs/canonical_values.h>
#include <diro/programs/system_sounds_text.h>

#include "fake_sound_slots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace diro::programs {
namespace {

using namespace std::chrono_literals;
using sound::DiroOsSoundEvent;
using sound::DiroOsSoundFailure;
using testing::fakeSnapshot;

// Fills the fields as `std::tm` counts them: years from 1900 and months from 0, so January 2026 is
// year 126 and month 0. Nothing is normalised and the weekday stays zero, so the result suits code
// that reads the date and time fields directly.
std::tm localTime(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return tm;
}

// The process on a fixed zone for the test's length.
class FixedZone {
 public:
  // Copies the old value before `setenv`, since the pointer from `getenv` may not survive a change
  // to the environment. `tzset` then makes the C library read the new zone. The change holds for
  // the whole process, so tests using this must not run on parallel threads.
  explicit FixedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // Puts back the earlier state, including a variable that was not set, and reads the zone again
  // so that later tests do not keep this one.
  ~FixedZone() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set, which is not the same as TZ set to an empty text.
  std::optional<std::string> saved_;
};

TEST(CanonicalTextTest, TheDateHasNoLeadingZerosOnMonthAndDayAndTwoDigitsOfTime) {
  struct Case {
    std::tm local;
    const char* text;
  };
  // The cases cover one and two digits in month and day, and midnight as 00:00 on a 24-hour clock.
  for (const Case& c : {Case{localTime(2026, 1, 9, 7, 4), "1/9/2026 07:04"},
                        Case{localTime(2026, 3, 7, 9, 5), "3/7/2026 09:05"},
                        Case{localTime(2025, 12, 31, 23, 59), "12/31/2025 23:59"},
                        Case{localTime(2026, 10, 10, 0, 0), "10/10/2026 00:00"}}) {
    EXPECT_EQ(canonicalDate(c.local), c.text);
  }
}

TEST(CanonicalTextTest, AnInstantReadsOnTheLocalClock) {
  // 2026-01-09T07:04:30Z.
  const std::chrono::system_clock::time_point instant{std::chrono::seconds(1767942270)};
  {
    // The blocks end each zone before the next begins, so every guard saves and restores the
    // original value.
    FixedZone utc("UTC");
    EXPECT_EQ(canonicalDate(instant), "1/9/2026 07:04");
  }
  {
    // POSIX zone strings count hours west of UTC, so 5 means five hours behind: 07:04 becomes
    // 02:04.
    FixedZone behind("<-05>5");
    EXPECT_EQ(canonicalDate(instant), "1/9/2026 02:04");
  }
  {
    // The negative offset lies east of UTC: 07:04 plus 14 hours is 21:04, still the same day.
    FixedZone ahead("<+14>-14");
    EXPECT_EQ(canonicalDate(instant), "1/9/2026 21:04");
  }
}

TEST(CanonicalTextTest, ALocalIdIsThePrefixAndTheMicrosecondTime) {
  platform::ManualClock clock(std::chrono::system_clock::time_point(std::chrono::microseconds(1767942270123456)));
  EXPECT_EQ(canonicalLocalId("health-note", clock), "health-note-1767942270123456");
  // Two milliseconds are 2000 microseconds, so the number ends in 125456 instead of 123456.
  clock.advance(platform::Milliseconds(2));
  EXPECT_EQ(canonicalLocalId("zozazi-map", clock), "zozazi-map-1767942270125456");
}

TEST(CanonicalTextTest, OnlyShortSingleLineSentencesWithoutPathsOrExceptionsAreShown) {
  const std::string fallback = "System Sounds could not save that change.";
  struct Case {
    std::optional<std::string> message;
    std::string shown;
  };
  // The two lengths stand on either side of the limit: 180 characters are shown, 181 give the
  // fallback.
  const std::string at180(180, 'a');
  const std::string at181(181, 'a');
  // 180 characters of two bytes each.
  std::string accented;
  // The text takes 360 bytes in UTF-8 and is still accepted, so the limit counts characters and
  // not bytes.
  for (int i = 0; i < 180; ++i) accented += "\u00e9";
  // Trimming comes before the checks, so a blank message and " READY" both give the fallback. The
  // bare word "ready" is refused in the three spellings tried, while a sentence that begins with
  // it passes. A refused message is replaced whole, not cut or masked.
  for (const Case& c : {
           Case{std::nullopt, fallback},
           Case{"", fallback},
           Case{"   \t", fallback},
           Case{"Ready", fallback},
           Case{"ready ", fallback},
           Case{" READY", fallback},
           Case{"  Saved to the engine.  ", "Saved to the engine."},
           Case{"Ready to play.", "Ready to play."},
           Case{"Could not write /home/ada/.local/share/diro/os-sounds.json", fallback},
           Case{"C:\\sounds failed", fallback},
           Case{"First line\nsecond line", fallback},
           Case{"Opened file:os-sounds.json", fallback},
           Case{"std::runtime_error Exception thrown", fallback},
           Case{"See the Stack Trace", fallback},
           Case{"Filesystem error 5", fallback},
           Case{at180, at180},
           Case{at181, fallback},
           Case{accented, accented},
       }) {
    // Names the message in a failure report, since many cases share the same fallback.
    SCOPED_TRACE(c.message.value_or("(none)"));
    EXPECT_EQ(safeAdapterMessage(c.message, fallback), c.shown);
  }
}

TEST(CanonicalTextTest, DiagnosticCodesAndBytes) {
  // A missing code stays missing; a code that is present but does not fit becomes "unavailable".
  EXPECT_EQ(safeDiagnosticCode(std::nullopt), std::nullopt);
  EXPECT_EQ(safeDiagnosticCode("completed"), "completed");
  EXPECT_EQ(safeDiagnosticCode("asset_missing_2"), "asset_missing_2");
  EXPECT_EQ(safeDiagnosticCode("Completed"), "unavailable");
  EXPECT_EQ(safeDiagnosticCode("2fast"), "unavailable");
  EXPECT_EQ(safeDiagnosticCode("/tmp/x"), "unavailable");
  // 64 characters are the longest accepted code: one letter and 63 more pass, one letter and 64
  // more do not.
  EXPECT_EQ(safeDiagnosticCode("a" + std::string(63, 'b')), "a" + std::string(63, 'b'));
  EXPECT_EQ(safeDiagnosticCode("a" + std::string(64, 'b')), "unavailable");

  // Commas part groups of three digits counted from the right, so 999 has none and 1000 has one.
  EXPECT_EQ(formatBytes(0), "0");
  EXPECT_EQ(formatBytes(999), "999");
  EXPECT_EQ(formatBytes(1000), "1,000");
  EXPECT_EQ(formatBytes(123456), "123,456");
  EXPECT_EQ(formatBytes(200000000), "200,000,000");
  EXPECT_EQ(formatBytes(1234567890123), "1,234,567,890,123");
}

TEST(CanonicalTextTest, DiagnosticSoundsPlayOnlyWithEffectsTheSystemGroupAVolumeAndNoQuietMode) {
  // The defaults already meet the conditions, so each copy below changes just what it tests.
  const sound::DiroOsSoundSettingsState on;
  EXPECT_TRUE(canPlayDiagnosticSounds(on));
  // The volume test is for more than zero: 1 is enough and 0 is not.
  EXPECT_TRUE(canPlayDiagnosticSounds(on.copyWith({.volume = 1})));
  EXPECT_FALSE(canPlayDiagnosticSounds(on.copyWith({.effectsEnabled = false})));
  EXPECT_FALSE(canPlayDiagnosticSounds(on.copyWith({.systemSoundsEnabled = false})));
  EXPECT_FALSE(canPlayDiagnosticSounds(on.copyWith({.volume = 0})));
  EXPECT_FALSE(canPlayDiagnosticSounds(on.copyWith({.quietMode = true})));
  // The other groups do not decide it.
  EXPECT_TRUE(canPlayDiagnosticSounds(on.copyWith({.interactionSoundsEnabled = false, .notificationSoundsEnabled = false})));
}

TEST(CanonicalTextTest, TheCardMeasuresThePackageAgainstItsLimitAndNeverGoesBelowNothing) {
  // The last-success line further down is written in local time, so the zone must be fixed.
  FixedZone utc("UTC");
  sound::DiroOsSoundDiagnosticsSnapshot snapshot = fakeSnapshot();
  // The package is now 50,000,000 bytes over the limit, while the snapshot's own
  // `budgetRemainingBytes` still says 187,654,322. The line shows 0, so the rest is worked out
  // from the package and the limit and stops at zero.
  snapshot.packagedBytes = 250'000'000;
  DiroSystemSoundsDiagnosticsLines lines = diagnosticsLines(snapshot, false);
  EXPECT_EQ(lines.size,
            "250,000,000 bytes (250.0 MB) · 200,000,000-byte limit · 0 bytes remaining (0.0 MB)");

  // 200,000,000 less 12,345,678 leaves 187,654,322. A megabyte here is a million bytes, rounded to
  // one decimal: 12.3 and 187.7.
  snapshot.packagedBytes = 12'345'678;
  lines = diagnosticsLines(snapshot, false);
  EXPECT_EQ(lines.size,
            "12,345,678 bytes (12.3 MB) · 200,000,000-byte limit · 187,654,322 bytes remaining (187.7 MB)");
  EXPECT_EQ(lines.manifest, "Theme Awake · manifest v1 · 5 themes · 90 events · 270 assets");
  EXPECT_EQ(lines.assets,
            "Asset root the installed application's sound bundle · resolver ready · backend ready · filtered sink "
            "not ready");
  EXPECT_EQ(lines.suppression, "Call suppression clear · pending 0 · engine ready");
  EXPECT_EQ(lines.lastSuccess, std::nullopt);
  EXPECT_TRUE(lines.failures.empty());

  // Turns the flags round so that the other word of each pair is seen too.
  snapshot.activeTheme = sound::DiroOsSoundTheme::luminous;
  snapshot.playbackBackendReady = false;
  snapshot.verifiedFilteredSink = true;
  snapshot.callSuppressed = true;
  snapshot.pendingCount = 3;
  // The engine's state reads "disposed" in place of "ready", although the call suppression and
  // pending count are still shown.
  snapshot.disposed = true;
  snapshot.lastSuccess = sound::DiroOsSoundSuccess{DiroOsSoundEvent::speakerTest,
                                                   std::chrono::system_clock::time_point(std::chrono::seconds(1767942270))};
  lines = diagnosticsLines(snapshot, false);
  EXPECT_EQ(lines.manifest, "Theme Luminous · manifest v1 · 5 themes · 90 events · 270 assets");
  EXPECT_EQ(lines.assets,
            "Asset root the installed application's sound bundle · resolver ready · backend not ready · filtered "
            "sink ready");
  EXPECT_EQ(lines.suppression, "Call suppression active · pending 3 · engine disposed");
  // The instant is 07:04:30; the seconds are dropped, not rounded up.
  EXPECT_EQ(lines.lastSuccess, "Last success: speaker_test · 1/9/2026 07:04");
}

TEST(CanonicalTextTest, TheEssentialTestLineShowsRunningASafeResultOrIdle) {
  sound::DiroOsSoundDiagnosticsSnapshot snapshot = fakeSnapshot();
  struct Case {
    std::optional<std::string> result;
    bool engineRunning;
    bool pageRunning;
    const char* line;
  };
  // A running flag from either the engine or the page wins over a stored result, as the fourth
  // case shows. With neither set, the result goes through the diagnostic code rule, so free text
  // with a device path reads "unavailable", and no result at all reads "idle".
  for (const Case& c : {Case{"completed", false, false, "Essential test completed"},
                        Case{"Failed: /dev/snd busy", false, false, "Essential test unavailable"},
                        Case{std::nullopt, false, false, "Essential test idle"},
                        Case{"completed", true, false, "Essential test running"},
                        Case{std::nullopt, false, true, "Essential test running"}}) {
    SCOPED_TRACE(c.line);
    snapshot.essentialTestResult = c.result;
    snapshot.essentialTestRunning = c.engineRunning;
    EXPECT_EQ(diagnosticsLines(snapshot, c.pageRunning).essentialTest, c.line);
  }
}

TEST(CanonicalTextTest, TheCardListsTheNewestTwentyFailuresFirst) {
  FixedZone utc("UTC");
  sound::DiroOsSoundDiagnosticsSnapshot snapshot = fakeSnapshot();
  // This is 07:04:00 UTC, so failure i falls at 07:04 plus i minutes.
  const std::chrono::system_clock::time_point start{std::chrono::seconds(1767942240)};
  // 23 failures a minute apart, oldest first; every third has no event.
  for (int i = 0; i < 23; ++i) {
    std::optional<DiroOsSoundEvent> event;
    // Indexes divisible by three, such as 21 and 3, keep an empty event, which the card writes as
    // "general".
    if (i % 3 != 0) event = DiroOsSoundEvent::speakerTest;
    snapshot.failures.push_back(DiroOsSoundFailure{"failure_" + std::to_string(i), event, start + std::chrono::minutes(i)});
  }
  const std::vector<std::string> failures = diagnosticsLines(snapshot, false).failures;
  // Of 23 failures the oldest three, 0 to 2, are left out. The order is turned round as well, so
  // the list runs from 22 down to 3.
  ASSERT_EQ(failures.size(), 20u);
  EXPECT_EQ(failures.front(), "• failure_22 · speaker_test · 1/9/2026 07:26");
  EXPECT_EQ(failures[1], "• failure_21 · general · 1/9/2026 07:25");
  EXPECT_EQ(failures.back(), "• failure_3 · general · 1/9/2026 07:07");
}

TEST(CanonicalTextTest, SettingsReplaceTheSnapshotsOwnAndItsTheme) {
  // Without a snapshot there is nothing to put the settings into, so none is made up.
  EXPECT_EQ(diagnosticsWithSettings(std::nullopt, {}), std::nullopt);
  const sound::DiroOsSoundSettingsState lucid{.theme = sound::DiroOsSoundTheme::lucid, .volume = 35};
  const auto updated = diagnosticsWithSettings(fakeSnapshot(), lucid);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->settings, lucid);
  // The active theme is a field of its own beside the settings, so both must change together or
  // the card would name the old theme.
  EXPECT_EQ(updated->activeTheme, sound::DiroOsSoundTheme::lucid);
  // A figure about the package is kept from the snapshot.
  EXPECT_EQ(updated->assetCount, 270);
}

}  // namespace
}  // namespace diro::programs
