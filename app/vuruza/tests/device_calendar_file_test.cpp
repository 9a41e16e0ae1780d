// The device calendar file as the Calendar page loads and saves it.

#include "vuruza_fixtures.h"

#include <diro/platform/task.h>
#include <diro/vuruza/device_calendar_file.h>
#include <diro/vuruza/vuruza_errors.h>

#include <gtest/gtest.h>

namespace diro::vuruza {
namespace {

using namespace std::chrono;
using platform::runUntilComplete;
using testing::ChmodOnDemand;
using testing::modeOf;
using testing::readFile;
using testing::TemporaryHome;
using testing::writeText;

TEST(DeviceCalendarKeysTest, DayAndMonthKeys) {
  EXPECT_EQ(keyFor(year(2026) / March / 7), "2026-3-7");
  EXPECT_EQ(keyFor(year(2026) / December / 25), "2026-12-25");
  EXPECT_EQ(monthKey(year(2026) / March / 7), "2026-03");
  EXPECT_EQ(monthKey(year(987) / November / 1), "0987-11");
}

TEST(DeviceCalendarLoadTest, FilesThatBreakARuleAreNotOpened) {
  const std::string slot = R"({"title":"Dentist","time":"9:00 AM","contingency":""})";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"version 2", R"({"version":2,"days":{}})"},
      {"a top-level array", R"([{"version":1,"days":{}}])"},
      {"days not an object", R"({"version":1,"days":[]})"},
      {"slot key 6", R"({"version":1,"days":{"2026-3-7":{"6":)" + slot + "}}}"},
      {"slot key -1", R"({"version":1,"days":{"2026-3-7":{"-1":)" + slot + "}}}"},
      {"slot key x", R"({"version":1,"days":{"2026-3-7":{"x":)" + slot + "}}}"},
      {"null time",
       R"({"version":1,"days":{"2026-3-7":{"0":{"title":"A","time":null,"contingency":""}}}})"},
      {"missing time", R"({"version":1,"days":{"2026-3-7":{"0":{"title":"A","contingency":""}}}})"},
      {"a day that is a list", R"({"version":1,"days":{"2026-3-7":[]}})"},
      {"not JSON", R"({"version":1,"days":)"},
      {"not UTF-8", "{\"version\":1,\"days\":{\"2026-3-7\":{\"0\":{\"title\":\"\xff\",\"time\":\"\",\"contingency\":\"\"}}}}"},
      // Lists inside a slot nested far deeper than any document: read whole, such a file took
      // the program down with it.
      {"nested 100000 deep", R"({"version":1,"days":{"2026-3-7":{"0":{"title":"A","time":"","contingency":"","x":)" +
                                 std::string(100000, '[') + std::string(100000, ']') + "}}}}"},
  };
  for (const Case& c : cases) {
    TemporaryHome home;
    writeText(home.calendar(), c.text);
    DeviceCalendarLoad loaded = loadDeviceCalendar();
    EXPECT_FALSE(loaded.ready) << c.name;
    EXPECT_EQ(loaded.message, kCalendarUnreadable) << c.name;
    EXPECT_TRUE(loaded.days.empty() && loaded.original.empty()) << c.name;
    EXPECT_EQ(readFile(home.calendar()), c.text) << c.name;
  }
}

TEST(DeviceCalendarLoadTest, AcceptedFilesKeepEveryDayAndTheirOrder) {
  TemporaryHome home;
  writeText(home.calendar(),
            R"({"version":1,"days":{"notes":{"0":{"title":"Kept","time":"","contingency":""}},)"
            R"("2026-3-7":{"3":{"title":"Call","time":" 9:00 ","contingency":"Text",)"
            R"("sourceRequestId":"r1","fromName":5,"vuruzaId":"e:0:x"},)"
            R"("0":{"title":"Dentist","time":"","contingency":""}},"2026-03-07":{}},"extra":true})");
  DeviceCalendarLoad loaded = loadDeviceCalendar();
  ASSERT_TRUE(loaded.ready);
  EXPECT_FALSE(loaded.message);
  ASSERT_EQ(loaded.days.size(), 3u);
  EXPECT_EQ(loaded.days.begin()->first, "notes");
  const CalendarDay& day = loaded.days["2026-3-7"];
  EXPECT_EQ(day.begin()->first, 3);
  const Appointment& received = day.find(3)->second;
  EXPECT_EQ(received.time, " 9:00 ");
  EXPECT_EQ(received.sourceRequestId, "r1");
  EXPECT_TRUE(received.isReceived());
  EXPECT_FALSE(received.fromName);
  EXPECT_FALSE(day.find(0)->second.isReceived());
  EXPECT_EQ(loaded.original, loaded.days);

  // A save writes every day back in its place, the new day last, without "vuruzaId".
  loaded.days["2026-3-7"][3].title = "Call back";
  loaded.days["2026-3-8"][0] = Appointment{"New", "", "", std::nullopt, std::nullopt};
  runUntilComplete(persistDeviceCalendar(*loaded.file, loaded.days));
  EXPECT_EQ(readFile(home.calendar()),
            R"({"version":1,"days":{"notes":{"0":{"title":"Kept","time":"","contingency":""}},)"
            R"("2026-3-7":{"3":{"title":"Call back","time":" 9:00 ","contingency":"Text",)"
            R"("sourceRequestId":"r1"},"0":{"title":"Dentist","time":"","contingency":""}},)"
            R"("2026-03-07":{},"2026-3-8":{"0":{"title":"New","time":"","contingency":""}}}})");
}

TEST(DeviceCalendarLoadTest, HomeAndMissingFiles) {
  TemporaryHome home;
  ::unsetenv("HOME");
  EXPECT_EQ(loadDeviceCalendar().message, kCalendarUnavailable);
  EXPECT_FALSE(loadDeviceCalendar().file);
  ::setenv("HOME", "", 1);
  EXPECT_EQ(loadDeviceCalendar().message, kCalendarUnavailable);
  ::setenv("HOME", home.path().c_str(), 1);

  DeviceCalendarLoad empty = loadDeviceCalendar();
  EXPECT_TRUE(empty.ready);
  EXPECT_TRUE(empty.days.empty());
  std::filesystem::create_directories(home.calendar());
  EXPECT_TRUE(loadDeviceCalendar().ready) << "a directory in the file's place counts as no file";
}

TEST(DeviceCalendarPersistTest, FirstSaveCreatesAnOwnerOnlyFile) {
  TemporaryHome home;
  const auto oldMask = ::umask(022);
  CalendarDays days;
  days[keyFor(year(2026) / March / 7)][0] = Appointment{"Dentist", "9:00 AM", "Call", std::nullopt,
                                                        std::string("Ana")};
  runUntilComplete(persistDeviceCalendar(home.calendar(), days));
  ::umask(oldMask);
  EXPECT_EQ(readFile(home.calendar()),
            R"({"version":1,"days":{"2026-3-7":{"0":{"title":"Dentist","time":"9:00 AM",)"
            R"("contingency":"Call","fromName":"Ana"}}}})");
  EXPECT_EQ(modeOf(home.calendar()), 0600u);
  EXPECT_FALSE(std::filesystem::exists(home.calendar().string() + ".tmp"));
}

TEST(DeviceCalendarPersistTest, LeftoversAreReplacedAndAFailedChmodChangesNothing) {
  TemporaryHome home;
  ChmodOnDemand chmod;
  const std::filesystem::path temporary = home.calendar().string() + ".tmp";
  writeText(home.calendar(), R"({"version":1,"days":{}})");
  writeText(temporary, "left over");
  ::chmod(temporary.c_str(), 0644);
  CalendarDays days;
  days["2026-3-7"][0] = Appointment{"Secret", "", "", std::nullopt, std::nullopt};

  chmod.failFor(".tmp");
  try {
    runUntilComplete(persistDeviceCalendar(home.calendar(), days, chmod.tools()));
    ADD_FAILURE() << "the save went through without its chmod";
  } catch (const FileSystemError& error) {
    EXPECT_STREQ(error.what(), "Calendar permissions could not be secured");
  }
  EXPECT_EQ(readFile(home.calendar()), R"({"version":1,"days":{}})");
  // What stays behind was never readable by others.
  EXPECT_EQ(modeOf(temporary), 0600u);

  chmod.onChmod("");
  runUntilComplete(persistDeviceCalendar(home.calendar(), days, chmod.tools()));
  EXPECT_NE(readFile(home.calendar()).find("Secret"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

}  // namespace
}  // namespace diro::vuruza
