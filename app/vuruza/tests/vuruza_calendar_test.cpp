// The calendar writer: steps into free slots, duplicates skipped, files that break a rule left
// alone, and the calendar put back when the caller's own change fails.

#include "vuruza_fixtures.h"

#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/vuruza/vuruza_calendar.h>
#include <diro/vuruza/vuruza_errors.h>

#include <gtest/gtest.h>

namespace diro::vuruza {
namespace {

using platform::runUntilComplete;
using platform::Task;
using testing::ChmodOnDemand;
using testing::experience;
using testing::experienceJson;
using testing::modeOf;
using testing::readFile;
using testing::stepJson;
using testing::TemporaryHome;
using testing::writeText;

// An occupied slot. Its title and time differ from those of the added experiences, so it uses up a
// slot number without ever counting as a duplicate of a step.
const std::string kSlot = R"({"title":"Dentist","time":"08:00","contingency":""})";

// Puts `slots` unchanged between the braces of one day, so the caller supplies whole pairs such as
// "0":{...} and the commas between them. An empty string gives a day without appointments. The day
// key is not checked here, which lets a test write a malformed one.
std::string dayFile(const std::string& dayKey, const std::string& slots) {
  return R"({"version":1,"days":{")" + dayKey + R"(":{)" + slots + "}}}";
}

class VuruzaCalendarTest : public ::testing::Test {
 protected:
  VuruzaDateTime nineOnTheSeventeenth() const { return VuruzaDateTime::localAt(2026, 10, 17, 9, 0); }

  // Adds `added` at `date`; the message it failed with, or "".
  std::string add(const VuruzaExperience& added, VuruzaDateTime date,
                  std::function<void()> onCommitted = [] {}) {
    ++commitsAsked;
    try {
      runUntilComplete(calendar.add(added, date, [onCommitted, this]() -> Task<void> {
        // Counted before onCommitted gets the chance to throw, so a commit that fails still counts
        // as run. A count of 0 therefore means the calendar refused before it reached the caller's
        // change.
        ++commitsRun;
        onCommitted();
        co_return;
      }));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  TemporaryHome home;
  ChmodOnDemand chmod;
  // Built from home and chmod, so it has to stay declared after both of them.
  VuruzaCalendar calendar{home.calendar(), chmod.tools()};
  int commitsAsked = 0;
  int commitsRun = 0;
};

TEST_F(VuruzaCalendarTest, AOneStepExperienceBecomesOneAppointment) {
  ASSERT_EQ(add(experience("e1"), nineOnTheSeventeenth()), "");
  // The whole text is compared, so member order and compact form are part of the expectation. The
  // step starts at 09:00 and lasts 90 minutes, which gives 09:00–10:30 with an en dash.
  EXPECT_EQ(readFile(home.calendar()),
            "{\"version\":1,\"days\":{\"2026-10-17\":{\"0\":{\"title\":\"Harbour evening\","
            "\"time\":\"09:00\u201310:30\",\"contingency\":\"Aker Brygge\\nFree\\n"
            "https://visit.example.com/walk\",\"vuruzaId\":\"e1:0:2026-10-17T09:00:00.000\"}}}}");
  EXPECT_EQ(modeOf(home.calendar()), 0600u);
  EXPECT_EQ(commitsRun, 1);
  // The temporary file has to be gone after a success too, because a leftover one blocks the next
  // addition.
  EXPECT_FALSE(std::filesystem::exists(home.calendar().string() + ".vuruza.tmp"));
}

// Slots 0, 1 and 3 are taken, so the first step gets 2 and the second gets 4.
TEST_F(VuruzaCalendarTest, StepsTakeTheirStartDayAndTheFirstFreeSlot) {
  writeText(home.calendar(),
            dayFile("2026-10-17", R"("0":)" + kSlot + R"(,"1":)" + kSlot + R"(,"3":)" + kSlot));
  OrderedJson late = experienceJson("late", 600, "Night out");
  late["steps"] = OrderedJson::array({stepJson(0, 60, "Dinner"), stepJson(870, 60, "Night train")});
  // 09:00 + 870 min is 23:30; the train ends at half past midnight, still under that day.
  ASSERT_EQ(add(VuruzaExperience::fromJson([&] {
              // The second step begins at minute 870 and lasts 60, so the whole experience ends at
              // minute 930.
              late["durationMinutes"] = 930;
              return late;
            }()),
                nineOnTheSeventeenth()),
            "");
  const OrderedJson written = OrderedJson::parse(readFile(home.calendar()));
  const OrderedJson& day = written["days"]["2026-10-17"];
  // With several steps the title joins the experience and the step; a single step carries the
  // experience's title alone.
  EXPECT_EQ(day["2"]["title"], "Night out: Dinner");
  EXPECT_EQ(day["4"]["title"], "Night out: Night train");
  EXPECT_EQ(day["4"]["time"], "23:30\u201300:30");
  std::vector<std::string> order;
  for (const auto& [key, value] : day.items()) order.push_back(key);
  // New slots are appended behind the existing ones and not sorted in, which OrderedJson makes
  // visible: 2 comes after 3.
  EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "3", "2", "4"}));
}

TEST_F(VuruzaCalendarTest, AStepAlreadyThereIsNotAddedAgain) {
  ASSERT_EQ(add(experience("e1"), nineOnTheSeventeenth()), "");
  const std::string once = readFile(home.calendar());
  ASSERT_EQ(add(experience("e1"), nineOnTheSeventeenth()), "");
  // The same id, step and start were written the first time, so the second addition leaves the
  // text identical.
  EXPECT_EQ(readFile(home.calendar()), once);
  EXPECT_EQ(commitsRun, 2) << "the caller's change is still persisted";

  // The Calendar page rewrote the day without "vuruzaId": title and time still match.
  writeText(home.calendar(),
            "{\"version\":1,\"days\":{\"2026-10-17\":{\"0\":{\"title\":\"Harbour evening\","
            "\"time\":\"09:00\u201310:30\",\"contingency\":\"\"}}}}");
  const std::string rewritten = readFile(home.calendar());
  ASSERT_EQ(add(experience("e1"), nineOnTheSeventeenth()), "");
  // The stored contingency is empty while the added step has one, so the contingency takes no part
  // in the match and is not filled in again either.
  EXPECT_EQ(readFile(home.calendar()), rewritten);
}

// Apart from the full day, the faults sit on other days or at the top level, never on the day
// being added to. The file is thus checked as a whole before anything is written.
TEST_F(VuruzaCalendarTest, FilesThatBreakARuleAreLeftAsTheyWere) {
  std::string sixSlots;
  // Builds slots "0" to "5", with a comma before each one but the first.
  for (int i = 0; i < 6; ++i) sixSlots += (i ? "," : "") + ("\"" + std::to_string(i) + "\":" + kSlot);
  struct Case {
    const char* name;
    std::string text;
    std::string failure;
  } cases[] = {
      {"a full day", dayFile("2026-10-17", sixSlots),
       "Calendar day 2026-10-17 has all six appointments filled."},
      {"a day key notes", dayFile("notes", ""), "Invalid calendar day."},
      {"a day key with a three-digit year", dayFile("926-1-5", ""), "Invalid calendar day."},
      {"a day that is a list", R"({"version":1,"days":{"2026-1-5":[]}})", "Invalid calendar day."},
      {"slot key 6", dayFile("2026-1-5", R"("6":)" + kSlot), "Invalid calendar appointment."},
      {"slot key x", dayFile("2026-1-5", R"("x":)" + kSlot), "Invalid calendar appointment."},
      {"a time that is a number",
       dayFile("2026-1-5", R"("0":{"title":"A","time":9,"contingency":""})"),
       "Invalid calendar appointment."},
      {"version 2", R"({"version":2,"days":{}})",
       "Your calendar cannot be opened. Nothing was overwritten."},
      {"days a list", R"({"version":1,"days":[]})",
       "Your calendar cannot be opened. Nothing was overwritten."},
  };
  for (const Case& c : cases) {
    writeText(home.calendar(), c.text);
    EXPECT_EQ(add(experience("e1"), nineOnTheSeventeenth()), c.failure) << c.name;
    EXPECT_EQ(readFile(home.calendar()), c.text) << c.name;
  }
  // Across all the cases the caller's change was never started, so a refused calendar leaves
  // nothing half done on the caller's side.
  EXPECT_EQ(commitsRun, 0);
}

// The members "colour" and "owner" mean nothing to the writer, yet must survive a rewrite in their
// old places.
TEST_F(VuruzaCalendarTest, EverythingElseInTheFileIsWrittenBack) {
  writeText(home.calendar(),
            R"({"version":1,"days":{"2026-1-5":{"0":{"title":"A","time":"","contingency":"",)"
            R"("colour":"red"}}},"owner":"shared"})");
  ASSERT_EQ(add(experience("e1"), nineOnTheSeventeenth()), "");
  const std::string kept =
      R"({"version":1,"days":{"2026-1-5":{"0":{"title":"A","time":"","contingency":"",)"
      R"("colour":"red"}},"2026-10-17")";
  EXPECT_EQ(readFile(home.calendar()).substr(0, kept.size()), kept);
  // The three braces close the new slot, its day and "days", so "owner" still follows at the top
  // level.
  EXPECT_NE(readFile(home.calendar()).find(R"(}}},"owner":"shared"})"), std::string::npos);
}

TEST_F(VuruzaCalendarTest, WhatIsInThePlaceOfTheFiles) {
  const std::filesystem::path leftover = home.calendar().string() + ".vuruza.tmp";
  // Even an empty leftover counts as occupied: the writer neither reuses nor deletes a temporary
  // file it did not create.
  writeText(leftover, "");
  EXPECT_EQ(add(experience("e1"), nineOnTheSeventeenth()), "Vuruza temporary storage is occupied.");
  EXPECT_FALSE(std::filesystem::exists(home.calendar()));
  std::filesystem::remove(leftover);

  std::filesystem::create_directories(home.calendar());
  EXPECT_EQ(add(experience("e1"), nineOnTheSeventeenth()), "Vuruza storage is not a regular file.");
  // This removes a directory only while it is empty, and throws if something had been written into
  // it.
  std::filesystem::remove(home.calendar());
  writeText(home.path() / "elsewhere.json", R"({"version":1,"days":{}})");
  // The link leads to a valid calendar, so it is the link itself that is refused and not the
  // content behind it.
  std::filesystem::create_symlink(home.path() / "elsewhere.json", home.calendar());
  EXPECT_EQ(add(experience("e1"), nineOnTheSeventeenth()), "Vuruza storage is not a regular file.");
  EXPECT_EQ(readFile(home.path() / "elsewhere.json"), R"({"version":1,"days":{}})");
}

TEST_F(VuruzaCalendarTest, APageSaveJustBeforeTheRenameIsNotLost) {
  const std::string original = dayFile("2026-1-5", R"("0":)" + kSlot);
  // This text ends up between single quotes in the shell command below, so it must not contain a
  // single quote.
  const std::string pageSave = dayFile("2026-1-5", R"("0":)" + kSlot + R"(,"1":)" + kSlot);
  writeText(home.calendar(), original);
  // The page saves while the writer waits for chmod.
  chmod.onChmod("case \"$2\" in *.vuruza.tmp) printf '%s' '" + pageSave + "' > '" +
                home.calendar().string() + "';; esac");
  // The page's save lands after the calendar was read and before the rename. The writer has to
  // compare the file again after chmod; without that the rename would replace the page's second
  // appointment.
  EXPECT_EQ(add(experience("e1"), nineOnTheSeventeenth()), "Calendar changed. Please retry.");
  EXPECT_EQ(readFile(home.calendar()), pageSave);
  EXPECT_FALSE(std::filesystem::exists(home.calendar().string() + ".vuruza.tmp"));
  EXPECT_EQ(commitsRun, 0);
}

// The calendar is written first and the caller's change runs second, so a failing change has to
// undo a file already replaced. The caller still gets its own error.
TEST_F(VuruzaCalendarTest, AFailedCommitPutsTheCalendarBack) {
  auto failing = [] { throw StateError("The store could not be written."); };
  EXPECT_EQ(add(experience("e1"), nineOnTheSeventeenth(), failing), "The store could not be written.");
  // Putting back a calendar that did not exist means deleting the new one, not leaving an empty
  // file.
  EXPECT_FALSE(std::filesystem::exists(home.calendar())) << "there was no calendar before";

  const std::string before = dayFile("2026-1-5", R"("0":)" + kSlot);
  writeText(home.calendar(), before);
  EXPECT_EQ(add(experience("e1"), nineOnTheSeventeenth(), failing), "The store could not be written.");
  EXPECT_EQ(readFile(home.calendar()), before);

  // A calendar changed again meanwhile is not touched.
  const std::string later = dayFile("2026-1-6", "");
  EXPECT_EQ(add(experience("e1"), nineOnTheSeventeenth(),
                [&] {
                  writeText(home.calendar(), later);
                  throw StateError("The store could not be written.");
                }),
            "The store could not be written.");
  // Restoring the old text here would destroy the newer save, so the writer only puts back a file
  // that still holds what it wrote.
  EXPECT_EQ(readFile(home.calendar()), later);
}

TEST_F(VuruzaCalendarTest, AdditionsToOneFileRunOneAtATime) {
  // A second object on the same path, so the waiting has to work per file and not merely within
  // one object.
  VuruzaCalendar other(home.calendar(), chmod.tools());
  int finished = 0;
  // The coroutine reaches `finished` through this lambda's capture, so `run` must live until both
  // additions end; the pump below waits for that.
  auto run = [&finished](Task<void> adding) -> Task<void> {
    co_await std::move(adding);
    ++finished;
  };
  auto noChange = []() -> Task<void> { co_return; };
  // Both run at once: the second reads the file only after the first has replaced it, so
  // neither finds it changed under it.
  platform::spawn(run(calendar.add(experience("a"), nineOnTheSeventeenth(), noChange)));
  platform::spawn(run(other.add(experience("b", 90, "Museum"), nineOnTheSeventeenth(), noChange)));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return finished == 2; }, std::chrono::seconds(10)));
  const OrderedJson day = OrderedJson::parse(readFile(home.calendar()))["days"]["2026-10-17"];
  // The additions keep the order in which they were started: the first takes slot 0, and the
  // second, having read the result, takes slot 1.
  EXPECT_EQ(day["0"]["title"], "Harbour evening");
  EXPECT_EQ(day["1"]["title"], "Museum");
}

TEST_F(VuruzaCalendarTest, AtomicWriteRemovesItsTemporaryFileWhenChmodFails) {
  chmod.failFor(".vuruza.tmp");
  // The old content is not JSON, since this function replaces any file and does not look at what
  // it held.
  writeText(home.calendar(), "old");
  // EXPECT_THROW checks only the type, so the inner handler checks the message and throws the
  // error on.
  EXPECT_THROW(
      {
        try {
          runUntilComplete(vuruzaAtomicWrite(home.calendar(), "new", chmod.tools()));
        } catch (const FileSystemError& error) {
          EXPECT_STREQ(error.what(), "Unable to secure Vuruza storage.");
          throw;
        }
      },
      FileSystemError);
  EXPECT_EQ(readFile(home.calendar()), "old");
  EXPECT_FALSE(std::filesystem::exists(home.calendar().string() + ".vuruza.tmp"));
}

}  // namespace
}  // namespace diro::vuruza
