// The personal programs by id: which ids have a page and which page, that a builder wires the
// back and home actions it is given, and that the calendar and journal hosts can only go back.

#include "programs_pages_fixture.h"

#include <diro/programs/pages/native_accent_page.h>
#include <diro/programs/pages/native_acorn_page.h>
#include <diro/programs/pages/native_chef_page.h>
#include <diro/programs/pages/native_mail_center_page.h>
#include <diro/programs/pages/native_news_page.h>
#include <diro/programs/pages/native_paint_page.h>
#include <diro/programs/pages/native_profile_page.h>
#include <diro/programs/pages/native_tutorial_page.h>
#include <diro/programs/pages/native_wallet_page.h>
#include <diro/programs/pages/native_zazev_page.h>
#include <diro/programs/registry/native_host_pages.h>
#include <diro/programs/registry/personal_program_registry.h>
#include <diro/wellbeing/pages/simple_journal.h>
#include <diro/vuruza/pages/diro_simple_calendar.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <typeinfo>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;

// One home folder for the whole program: the journal's store keeps the folder it first met.
class OneHome : public ::testing::Environment {
 public:
  // The environment object is made during static initialisation, so the folder waits in an
  // optional until SetUp, which GoogleTest runs before the first test. TearDown drops it after the
  // last one.
  void SetUp() override { home_.emplace(); }
  void TearDown() override { home_.reset(); }

 private:
  std::optional<boost::testing::TemporaryHome> home_;
};
// GoogleTest takes ownership of the environment, so the new needs no delete. The constant is there
// to make the registration happen before main.
const ::testing::Environment* const kOneHome = ::testing::AddGlobalTestEnvironment(new OneHome);

// The page a program's builder makes, opened as the home opens it.
class RegistryScreen : public ProgramScreen {
 public:
  // Returns a reference and so has no null to give for an unknown id; it throws instead, before
  // the pointer is used.
  Gtk::Widget& openProgram(const std::string& id) {
    const DiroPersonalProgramBuilder* builder = diroPersonalProgramBuilder(id);
    if (!builder) throw diro::testing::ScreenTestFailure("No program " + id);
    return open((*builder)(harness.root(), back(), home()));
  }
};

TEST(PersonalProgramRegistryTest, TheTwelveIdsInTheirOrderAndNothingElse) {
  const std::vector<std::string> ids{"profile", "wallet", "mail",     "tutorial", "zazev", "acorn",
                                     "accent",  "paint",  "calendar", "chef",     "news",  "journal"};
  std::vector<std::string> listed;
  // Collected into one list, so a single comparison covers the ids, their order, their number and
  // any duplicate.
  for (const auto& [id, builder] : diroAccountPersonalProgramBuilders()) listed.push_back(id);
  EXPECT_EQ(listed, ids);
  // Near misses of real ids, such as another case, a trailing space or a trailing slash, show that
  // the lookup does not normalise what it is given.
  for (const char* unknown : {"Profile", "PAINT", "", "profile ", "settings", "calendar/"}) {
    EXPECT_EQ(diroPersonalProgramBuilder(unknown), nullptr) << unknown;
  }
  // Compares addresses and not contents, because the pointers that the lookup hands out stay good
  // only if the table is one lasting object.
  EXPECT_EQ(&diroAccountPersonalProgramBuilders(), &diroAccountPersonalProgramBuilders()) << "made once";
}

TEST(PersonalProgramRegistryTest, EachIdBuildsItsPage) {
  struct Case {
    const char* id;
    const std::type_info& page;
  };
  const Case cases[] = {
      {"profile", typeid(DiroNativeProfilePage)},   {"wallet", typeid(DiroNativeWalletPage)},
      {"mail", typeid(DiroNativeMailCenterPage)},   {"tutorial", typeid(DiroNativeTutorialPage)},
      {"zazev", typeid(DiroNativeZazevPage)},       {"acorn", typeid(DiroNativeAcornPage)},
      {"accent", typeid(DiroNativeAccentPage)},     {"paint", typeid(DiroNativePaintPage)},
      {"calendar", typeid(DiroNativeCalendarPage)}, {"chef", typeid(DiroNativeChefPage)},
      {"news", typeid(DiroNativeNewsPage)},         {"journal", typeid(DiroNativeJournalPage)},
  };
  for (const Case& c : cases) {
    RegistryScreen screen;
    Gtk::Widget& page = screen.openProgram(c.id);
    // The builder returns a Gtk::Widget, but typeid on a polymorphic reference gives the class of
    // the object itself. The match is exact: a subclass of the expected page would fail.
    EXPECT_EQ(typeid(page), c.page) << c.id;
    EXPECT_TRUE(screen.pageShown()) << c.id;
  }
}

TEST(PersonalProgramRegistryTest, AFramedProgramTakesBothActions) {
  for (const char* id : {"accent", "paint", "chef", "news"}) {
    RegistryScreen screen;
    screen.openProgram(id);
    screen.systemBack();
    EXPECT_EQ(screen.backs, 1) << id;
    // Opened a second time because going back has already left the first page; the home action is
    // then counted on a fresh one.
    screen.openProgram(id);
    screen.tap("diro-phone-home");
    EXPECT_EQ(screen.homes, 1) << id;
  }
}

TEST(PersonalProgramRegistryTest, TheCalendarHostIsTheDeviceCalendarAndOnlyGoesBack) {
  RegistryScreen screen;
  // The cast is a check in itself: on a reference it throws if the id built another class.
  auto& host = dynamic_cast<DiroNativeCalendarPage&>(screen.openProgram("calendar"));
  // Waits for the month first, since a key missing from a page that is not filled yet would prove
  // nothing in the checks below.
  ASSERT_TRUE(pumpUntil([&] { return screen.hasKey("calendar-month-title"); }, "the month is shown"));
  EXPECT_FALSE(screen.hasKey("calendar-sharing")) << "no collaboration: no sharing";
  EXPECT_FALSE(screen.hasKey("calendar-import-month"));
  EXPECT_FALSE(screen.hasKey("diro-phone-home")) << "no frame of the host's own";
  (void)host;
  screen.tap("calendar-back");
  EXPECT_EQ(screen.backs, 1);
  EXPECT_EQ(screen.homes, 0);
}

TEST(PersonalProgramRegistryTest, TheJournalHostFilesNothingAndOnlyGoesBack) {
  RegistryScreen screen;
  auto& host = dynamic_cast<DiroNativeJournalPage&>(screen.openProgram("journal"));
  // The journal may still be loading after it is opened, so the checks and the tap wait until that
  // is over.
  ASSERT_TRUE(pumpUntil([&] { return !host.journal().loading(); }, "the journal opened"));
  EXPECT_FALSE(host.journal().busy()) << "no conversation is filed";
  EXPECT_FALSE(screen.hasKey("diro-phone-home"));
  screen.tap("journal-back");
  EXPECT_EQ(screen.backs, 1);
  EXPECT_EQ(screen.homes, 0);
  std::vector<std::filesystem::path> written;
  // Looks only after the journal was closed, so a file written on leaving counts too. Folders are
  // ignored, but the home folder is shared by the tests of this program, so a file left there by
  // another test would also fail this one.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::getenv("HOME"))) {
    if (entry.is_regular_file()) written.push_back(entry.path());
  }
  EXPECT_TRUE(written.empty()) << "no entry was filed: " << (written.empty() ? "" : written.front().string());
}

}  // namespace
}  // namespace diro::programs
