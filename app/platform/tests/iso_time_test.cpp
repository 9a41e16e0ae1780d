/*
 * Parses ISO time texts and formats the results back as UTC, to pin down which zone applies when
 * the text names none. Each case goes through the parser twice, with its default and with
 * ZoneWhenAbsent::local. The process-wide TZ variable is the shared state, so the fixture sets it
 * before a test and puts UTC there afterwards.
 */
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace diro::platform {
namespace {

// Three hours east of UTC all year, so the local reading differs from the UTC one.
class IsoTimeTest : public ::testing::Test {
 protected:
  // POSIX offsets count westwards, so the minus sign puts XST ahead of UTC. tzset() makes the C
  // library take up the changed variable.
  void SetUp() override {
    ::setenv("TZ", "XST-03", 1);
    ::tzset();
  }
  void TearDown() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

TEST_F(IsoTimeTest, ATimeWithoutAZoneIsReadInTheZoneAskedFor) {
  struct Case {
    const char* text;
    const char* utc;    // read with ZoneWhenAbsent::utc
    const char* local;  // read with ZoneWhenAbsent::local
  };
  // With no zone given, 07:04:09 local is 04:04:09Z, and a bare date is local midnight, 21:00Z of
  // the day before. A zone in the text makes both columns equal.
  const Case cases[] = {
      {"2026-03-05T07:04:09", "2026-03-05T07:04:09.000Z", "2026-03-05T04:04:09.000Z"},
      {"2026-03-05T07:04:09.250125", "2026-03-05T07:04:09.250125Z", "2026-03-05T04:04:09.250125Z"},
      {"2026-03-05", "2026-03-05T00:00:00.000Z", "2026-03-04T21:00:00.000Z"},
      {"2026-03-05T07:04:09Z", "2026-03-05T07:04:09.000Z", "2026-03-05T07:04:09.000Z"},
      {"2026-03-05T07:04:09+01:00", "2026-03-05T06:04:09.000Z", "2026-03-05T06:04:09.000Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatIsoUtc(parseIsoDateTime(c.text)), c.utc) << c.text;
    EXPECT_EQ(formatIsoUtc(parseIsoDateTime(c.text, ZoneWhenAbsent::local)), c.local) << c.text;
  }
  EXPECT_THROW(parseIsoDateTime("yesterday", ZoneWhenAbsent::local), FormatError);
}

}  // namespace
}  // namespace diro::platform
