// The Vuruza page's steps without the screen, over a real store and calendar in a temporary
// HOME and a scripted discovery whose answers the test holds and lets go.

#include <diro/vuruza/pages/vuruza_page_model.h>
#include <diro/vuruza/pages/vuruza_preferences_form.h>

#include "../../tests/vuruza_fixtures.h"
#include "vuruza_page_fixtures.h"

#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

namespace diro::vuruza {
namespace {

using namespace std::chrono;
using testing::TemporaryHome;
using testing::experience;
using testing::readFile;
using testing::Account;
using testing::ScriptedDiscovery;

// --- the preferences form ---

TEST(VuruzaPreferencesForm, ReadsTheFieldsOrRefusesThem) {
  struct Case {
    const char* what;
    VuruzaPreferencesForm form;
    bool saved;
  } cases[] = {
      {"the usual", {.area = " Oslo ", .radius = "25", .spend = "150", .currency = "usd"}, true},
      {"a radius of 1", {.area = "Oslo", .radius = " 1 ", .currency = "USD"}, true},
      {"a radius of 2000", {.area = "Oslo", .radius = "+2000", .currency = "USD"}, true},
      {"a radius of 0", {.area = "Oslo", .radius = "0", .currency = "USD"}, false},
      {"a radius of 2001", {.area = "Oslo", .radius = "2001", .currency = "USD"}, false},
      {"a radius of 1.5", {.area = "Oslo", .radius = "1.5", .currency = "USD"}, false},
      {"a negative radius", {.area = "Oslo", .radius = "-3", .currency = "USD"}, false},
      {"a limit of 0", {.area = "Oslo", .radius = "25", .spend = "0", .currency = "USD"}, true},
      {"a limit with a comma", {.area = "Oslo", .radius = "25", .spend = "12,50", .currency = "USD"}, false},
      {"a negative limit", {.area = "Oslo", .radius = "25", .spend = "-5", .currency = "USD"}, false},
      {"NaN", {.area = "Oslo", .radius = "25", .spend = "NaN", .currency = "USD"}, false},
      {"Infinity", {.area = "Oslo", .radius = "25", .spend = "Infinity", .currency = "USD"}, false},
      {"two letters", {.area = "Oslo", .radius = "25", .currency = "US"}, false},
      {"a digit", {.area = "Oslo", .radius = "25", .currency = "U5D"}, false},
      {"a blank area", {.area = "   ", .radius = "25", .currency = "USD"}, false},
      {"no interest at all", {.area = "Oslo", .radius = "25", .currency = "USD", .interests = {}}, true},
      {"a blank interest", {.area = "Oslo", .radius = "25", .currency = "USD", .interests = {" "}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vuruzaPreferencesFromForm(c.form).has_value(), c.saved);
  }
  // The first row also shows the tidying: " Oslo " loses its spaces and "usd" becomes "USD".
  std::optional<VuruzaPreferences> usual = vuruzaPreferencesFromForm(cases[0].form);
  ASSERT_TRUE(usual);
  EXPECT_EQ(usual->area(), "Oslo");
  EXPECT_EQ(usual->currency(), "USD");
  EXPECT_EQ(usual->maxSpend(), 150.0);
  EXPECT_FALSE(usual->travel());
  // The way back does not restore the typed text: "150" was read as 150.0 and comes out with a
  // decimal. No limit comes out as an empty field, as the defaults below show.
  EXPECT_EQ(vuruzaPreferencesForm(*usual).spend, "150.0");
  EXPECT_EQ(vuruzaPreferencesForm(VuruzaPreferences()).radius, "25");
  EXPECT_EQ(vuruzaPreferencesForm(VuruzaPreferences()).spend, "");
}

TEST(VuruzaPreferencesForm, InterestOptionsFollowTheSearchAndKeepOwnInterests) {
  EXPECT_EQ(vuruzaInterestCatalogue().size(), 120u);
  EXPECT_EQ(vuruzaInterestOptions({}, "ART"), (std::vector<std::string>{"Art"}));
  std::vector<std::string> all = vuruzaInterestOptions({"yoga", "Art"}, "");
  // 120 catalogue entries plus "yoga" make 121; "Art" is in the catalogue already and is not
  // listed twice.
  EXPECT_EQ(all.size(), 121u);
  EXPECT_EQ(all.back(), "yoga");
  // An absent "Zoos" would give end(), which is not below end() - 1, so this also proves that it
  // is listed. Lowercase "yoga" coming last fits an order by character code; the next check puts
  // an own interest ahead of a catalogue one, so own interests are not just appended.
  EXPECT_LT(std::find(all.begin(), all.end(), "Zoos"), all.end() - 1);
  EXPECT_EQ(vuruzaInterestOptions({"Harbour swims"}, "swim"), (std::vector<std::string>{"Harbour swims", "Swimming"}));
  EXPECT_EQ(vuruzaBudgetLabel("onceInLifetime"), "Once in a Lifetime");
}

// --- the page's steps ---

class VuruzaModelTest : public ::testing::Test {
 protected:
  // In Unix seconds this is 2026-03-07 10:00 UTC, the "now" that the appointments in the tests
  // below lie before or after.
  VuruzaModelTest() : clock_(system_clock::time_point(seconds(1772877600))) {
    store_ = VuruzaStore::onDevice("uid-ada", {.clock = &clock_});
    VuruzaPreferencesFields fields;
    fields.area = "Oslo";
    auto saving = diro::testing::startTask(prepare(VuruzaPreferences(fields)));
    EXPECT_TRUE(saving.finish());
    model_ = std::make_unique<VuruzaPageModel>(VuruzaPageModel::Options{
        .store = store_,
        .recommend = discovery_.callback(),
        .owned = [this] { return account_.signedIn; },
        .auth = &account_,
        .clock = &clock_});
    model_->load();
    settle();
  }
  platform::Task<void> prepare(VuruzaPreferences preferences) {
    platform::Task<void> loading = store_->load();
    co_await std::move(loading);
    platform::Task<void> saving = store_->savePreferences(std::move(preferences));
    co_await std::move(saving);
  }
  // Runs the main loop until the model neither saves nor refreshes, for at most ten seconds, then
  // runs what is still queued. When a refresh waits on a held answer, release that answer first,
  // or the condition stays false.
  void settle() {
    platform::pumpMainLoopUntil([this] { return !model_->saving() && !model_->refreshing(); }, seconds(10));
    platform::drainMainLoop();
  }
  // Finishes a model step and the work it leaves behind. ASSERT_TRUE returns from this helper
  // only, so after a failure the calling test still goes on.
  void run(platform::Task<void> task) {
    auto started = diro::testing::startTask(std::move(task));
    ASSERT_TRUE(started.finish());
    settle();
  }

  // The order matters. home_ comes first so that HOME is temporary before the store is made.
  // Destruction runs backwards: the model goes before the discovery, account and clock it was
  // given access to, and discovery_ drains the main loop while the account and clock still exist.
  TemporaryHome home_;
  platform::ManualClock clock_;
  Account account_;
  ScriptedDiscovery discovery_;
  std::shared_ptr<VuruzaStore> store_;
  std::unique_ptr<VuruzaPageModel> model_;
};

TEST_F(VuruzaModelTest, DiscoverConsiderThenCommitPutsTheStepIntoTheCalendar) {
  ASSERT_TRUE(model_->loaded());
  model_->refresh();
  ASSERT_EQ(discovery_.held(), 1u);
  EXPECT_TRUE(model_->busy());
  discovery_.release(0, {experience("harbour"), experience("museum", 60, "Museum night")});
  settle();
  EXPECT_FALSE(model_->busy());
  ASSERT_EQ(model_->visibleSuggestions().size(), 2u);

  model_->consider(experience("harbour"));
  settle();
  EXPECT_EQ(model_->visibleSuggestions().size(), 1u);
  ASSERT_EQ(model_->collectionFor(VuruzaTab::consider).size(), 1u);
  EXPECT_EQ(model_->tab(), VuruzaTab::discover);

  run(model_->commitAt(experience("harbour"), VuruzaDateTime::utc(platform::parseIsoDateTime("2026-03-09T18:00:00Z"))));
  EXPECT_EQ(model_->message(), std::nullopt);
  // Unlike considering, committing opens its own tab, and it takes the entry out of the consider
  // collection.
  EXPECT_EQ(model_->tab(), VuruzaTab::commit);
  ASSERT_EQ(model_->collectionFor(VuruzaTab::commit).size(), 1u);
  EXPECT_TRUE(model_->collectionFor(VuruzaTab::consider).empty());
  EXPECT_NE(readFile(home_.calendar()).find("Harbour evening"), std::string::npos);
}

TEST_F(VuruzaModelTest, APastAppointmentIsRefusedAndNothingIsWritten) {
  // 09:00 is one hour before the clock's 10:00 on the same day.
  run(model_->commitAt(experience("harbour"), VuruzaDateTime::utc(platform::parseIsoDateTime("2026-03-07T09:00:00Z"))));
  EXPECT_EQ(model_->message(), kVuruzaPastTime);
  // The file must not exist at all, so the refusal has to come before the calendar is created; an
  // empty calendar would fail here.
  EXPECT_FALSE(std::filesystem::exists(home_.calendar()));
  EXPECT_TRUE(model_->collectionFor(VuruzaTab::commit).empty());
  EXPECT_EQ(model_->tab(), VuruzaTab::discover);
}

TEST_F(VuruzaModelTest, AnAnswerOvertakenByATypedLetterOrTheBackgroundIsDropped) {
  struct Case {
    const char* what;
    std::function<void(VuruzaPageModel&)> interrupt;
  } cases[] = {
      {"a letter typed in the issue", [](VuruzaPageModel& model) { model.issue().setText("Rained out!"); }},
      {"the application left the foreground", [](VuruzaPageModel& model) { model.lifecycleChanged(false); }},
      {"the mode chip tapped again", [](VuruzaPageModel& model) { model.selectMode("switch"); }},
  };
  // Released completers stay held, so the index grows across the rows: they use 0, 1 and 2, and it
  // ends at 3.
  std::size_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the previous row: the second one leaves the model in the background, where refresh()
    // starts nothing, and the first changes the issue text that is set again below.
    model_->lifecycleChanged(true);
    model_->selectMode("switch");
    model_->issue().setText("Rained out");
    model_->refresh();
    ASSERT_EQ(discovery_.held(), index + 1);
    EXPECT_EQ(discovery_.requests.back().issue, "Rained out");
    c.interrupt(*model_);
    // The interruption ends the busy state at once, before the late answer arrives.
    EXPECT_FALSE(model_->busy());
    discovery_.release(index++, {experience("cinema")});
    settle();
    // Neither "cinema" nor a message may appear: the late answer is dropped without a trace.
    EXPECT_TRUE(model_->visibleSuggestions().empty());
    EXPECT_EQ(model_->message(), std::nullopt);
  }
  // While the application is away no discovery starts at all.
  model_->lifecycleChanged(false);
  model_->refresh();
  EXPECT_EQ(discovery_.held(), index);
}

TEST_F(VuruzaModelTest, SwitchItUpNeedsAnIssueAndUltraAsksForATrip) {
  model_->selectMode("switch");
  model_->refresh();
  EXPECT_EQ(model_->message(), kVuruzaTellSwitch);
  EXPECT_EQ(discovery_.held(), 0u);
  model_->selectMode("ultra");
  model_->refresh();
  ASSERT_EQ(discovery_.held(), 1u);
  // Ultra sets travel in the request alone; the last check shows that the stored preferences keep
  // it false.
  EXPECT_TRUE(discovery_.requests[0].preferences.travel());
  EXPECT_EQ(discovery_.requests[0].mode, "ultra");
  discovery_.release(0, {});
  settle();
  EXPECT_EQ(model_->message(), kVuruzaNothingFound);
  EXPECT_FALSE(store_->preferences().travel());
}

TEST_F(VuruzaModelTest, AfterTheAccountChangedNothingIsWritten) {
  model_->consider(experience("harbour"));
  settle();
  // Considering first gives the file real content, so comparing bytes afterwards would reveal an
  // added or changed entry.
  const std::string before = readFile(store_->file());
  account_.signOut();
  // signOut() clears the flag before it notifies, so a listener that asks owned() already gets
  // false. The message is there without another turn of the main loop.
  EXPECT_EQ(model_->message(), kVuruzaSignInAgain);
  EXPECT_FALSE(model_->loaded());
  run(model_->saveNotes("harbour", "Lovely", false));
  run(model_->savePreferences(store_->preferences()));
  model_->consider(experience("museum"));
  settle();
  EXPECT_EQ(readFile(store_->file()), before);
}

TEST_F(VuruzaModelTest, SavedPreferencesStartADiscoveryAndNotesFinish) {
  VuruzaPreferencesFields fields;
  fields.area = "Bergen";
  // run() is not used here: it would settle while the discovery started by the save is still held.
  // The answer is released first, and settle() follows.
  auto saving = diro::testing::startTask(model_->savePreferences(VuruzaPreferences(fields)));
  ASSERT_TRUE(saving.finish());
  EXPECT_EQ(store_->preferences().area(), "Bergen");
  ASSERT_EQ(discovery_.held(), 1u);
  EXPECT_EQ(discovery_.requests[0].preferences.area(), "Bergen");
  discovery_.release(0, {});
  settle();

  run(model_->commitAt(experience("harbour"), VuruzaDateTime::utc(platform::parseIsoDateTime("2026-03-09T18:00:00Z"))));
  // Passing true finishes the experience, which moves it to the memories tab; the notes keep their
  // outer spaces.
  run(model_->saveNotes("harbour", "  Sunset was lovely ", true));
  EXPECT_EQ(model_->tab(), VuruzaTab::memories);
  ASSERT_EQ(model_->collectionFor(VuruzaTab::memories).size(), 1u);
  EXPECT_EQ(model_->collectionFor(VuruzaTab::memories)[0].notes(), "  Sunset was lovely ");
}

}  // namespace
}  // namespace diro::vuruza
