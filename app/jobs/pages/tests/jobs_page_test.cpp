/*
 * Drives the jobs page and its company report the way a user does, by typing, turning the wheel
 * and pressing widgets in a test window, with a fake backend behind them. A search is answered
 * from pages_ by its cursor and a company research from report_, so a test fills these first and
 * afterwards reads the recorded requests, the shown text and the saved preferences. Replies and
 * layout move on while the loop is pumped, which is why steps are followed by a wait for a text, a
 * row or a history size. Route counts follow from openPage: two with the jobs page on top, three
 * with a report over it.
 */
#include <diro/testing/preference_written.h>
#include <diro/jobs/pages/jobs_page.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/jobs/testing/signed_in_jobs_service.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>
#include <diro/platform/preferences.h>
#include <diro/platform/timer.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/expander.h>

#include <fstream>
#include <map>
#include <string>

namespace diro::jobs {
namespace {

namespace fs = std::filesystem;
using accounts::testing::SignedInTestAccount;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::ScriptedResponse;
using platform::Json;
namespace screen = diro::testing;

// The id runs through the title, publisher and link, so a row can be told by its text. Just id "1"
// is remote. `address` gives a listing the link of another: listing("3", "1") has id 3 but a link
// ending in "/1", which makes a duplicate under a new id.
Json listing(const std::string& id, const std::string& address = "") {
  return Json{{"id", id},
              {"title", "Line cook " + id},
              {"employer", "Dunes Kitchen"},
              {"location", "Honolulu, HI"},
              {"salary", "$21 an hour"},
              {"employmentType", "FULLTIME"},
              {"remote", id == "1"},
              {"posted", "2 days ago"},
              {"publisher", "Board " + id},
              {"description", "Prep and grill on the morning line."},
              {"applyUrl", "https://jobs.example.com/" + (address.empty() ? id : address)}};
}

// `cursor` names the page that follows: the fake backend looks it up in pages_ when the client
// sends it back.
Json page(std::vector<Json> jobs, const std::string& cursor) { return Json{{"jobs", std::move(jobs)}, {"cursor", cursor}}; }

// Complete enough for DiroCompanyResearch to accept, with one source and no contacts unless they
// are given. The test of broken reports scripts its own replies instead.
Json report(Json contacts = Json::array()) {
  return Json{{"companyName", "Dunes Kitchen"},
              {"researchedAt", "2026-12-01T10:00:00Z"},
              {"sections", Json::array({{{"heading", "Reputation"},
                                         {"body", "Known for its breakfast line."},
                                         {"sources", Json::array({{{"title", "City register"}, {"url", "https://register.example.org/dunes"}}})}}})},
              {"contacts", std::move(contacts)},
              {"limitations", Json::array({"No filings were found."})}};
}

class JobsPageTest : public ::testing::Test {
 protected:
  JobsPageTest() {
    theme_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
    themeScope_.emplace(theme_.attachTo(root_));
    root_.pack_start(navigator_);
    window_.show(root_);
    account_.backend.function("searchDiroJobs", [this](const FakeCallableRequest& call) {
      searches_.push_back(call.data);
      // A first search has no cursor and so gets pages_[""]. A cursor missing from the map is
      // answered with NOT_FOUND, not with an empty page.
      const std::string cursor = call.data.value("cursor", "");
      if (!pages_.contains(cursor)) return FakeFirebaseBackend::callableError("NOT_FOUND", "No such page.");
      return FakeFirebaseBackend::result(pages_.at(cursor));
    });
    account_.backend.function("researchDiroCompany", [this](const FakeCallableRequest& call) {
      researches_.push_back(call.data);
      return FakeFirebaseBackend::result(report_);
    });
  }

  ~JobsPageTest() override {
    // The routes are copied first because removing one changes the history. They go from the top
    // down, and the pump at the end lets their closing work run while the window, account and
    // store still exist.
    std::vector<std::shared_ptr<ui::Route>> routes = navigator_.history();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator_.removeRoute(*it);
    screen::pump();
  }

  platform::PreferenceStore& historyStore() { return store_; }

  // The "home" route lies under the jobs page, so the page has something beneath it, as in a
  // running app, and the history counts two from the start.
  void openPage() {
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Home"), ui::RouteSettings{"home"}));
    auto opened = std::make_unique<DiroJobsPage>(
        diro::testing::signedInJobsService(account_),
        [this](std::string address) -> platform::Task<void> {
          // The address is kept before the throw, so a test can check which link was asked for
          // even though the opening fails.
          opened_.push_back(address);
          // The co_return after it is not reached, but it makes this lambda a coroutine. The
          // exception therefore goes into the returned task and not straight out of the call.
          throw StateError("Remote source browsing is unavailable.");
          co_return;
        },
        account_.controller, [this]() -> platform::PreferenceStore& { return store_; });
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(opened), ui::RouteSettings{"jobs"}));
    screen::pumpFrame(navigator_);
  }

  std::string shownText() {
    std::string out = screen::textOf(window_.window());
    if (Gtk::Widget* bar = window_.host().currentSnackBar()) out += screen::textOf(*bar);
    return out;
  }
  // Compares whole lines: "1 opportunities" is not found in "11 opportunities". showsStart is for
  // lines that go on with a changing part, such as the time of the save.
  bool shows(const std::string& text) { return ("\n" + shownText() + "\n").find("\n" + text + "\n") != std::string::npos; }
  bool showsStart(const std::string& text) { return ("\n" + shownText()).find("\n" + text) != std::string::npos; }
  void waitForText(const std::string& text) {
    EXPECT_TRUE(screen::pumpUntil([&] { return shows(text); }, text)) << shownText();
  }
  // Waits until the widget is built. A failing ASSERT leaves just this helper; the test that
  // called it goes on.
  void press(const std::string& key) {
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, key) != nullptr; }, key)) << shownText();
    screen::press(window_, key);
  }
  // A notice covers the bottom of the page for its four seconds.
  void waitOutNotice() {
    // The clock is manual, so a notice stays until a test moves the time on.
    clock_.advance(std::chrono::milliseconds(4000));
    screen::pump();
  }
  // The row is found first because that brings it into view. The list lets go of closed rows far
  // away, and a button inside such a row could not be found.
  void pressRow(const std::string& rowKey, const std::string& key) {
    (void)screen::findRow(window_, rowKey);
    screen::press(window_, key);
  }
  // Whether the list has a row with `key`, built or not.
  bool hasRow(const std::string& key) {
    return screen::find<ui::ListView>(window_, "jobs-page").model().indexOfKey(key).has_value();
  }
  std::string rowText(const std::string& key) { return screen::textOf(screen::findRow(window_, key)); }
  void type(const std::string& key, const std::string& text) {
    screen::typeInto(screen::find(window_, key + "-input"), text);
    screen::pump();
  }
  // Replaces the field's text as a user does: select all, then type over it.
  void retype(const std::string& key, const std::string& text) {
    Gtk::Widget& input = screen::find(window_, key + "-input");
    // The empty text adds nothing, but it leaves the field ready for the keys below. typeText
    // takes the window and not the field, so the field must hold the focus by then.
    screen::typeInto(input, "");
    screen::pressKey(input, GDK_KEY_a, GDK_CONTROL_MASK);
    screen::pressKey(input, GDK_KEY_BackSpace);
    if (!text.empty()) screen::typeText(window_, text);
    screen::pump();
  }
  // Retyping is what makes repeated searches work: typing "96813" after an earlier one would leave
  // ten digits in the field.
  void search(const std::string& zip) {
    retype("jobs-zip", zip);
    press("jobs-search");
    screen::pump();
  }
  bool idle() { return screen::maybeFind(window_, "jobs-busy") == nullptr; }
  // Also returns at once if the search has not begun yet; the pump at the end of search() gives it
  // the time to begin.
  void waitIdle() { ASSERT_TRUE(screen::pumpUntil([&] { return idle(); }, "the search ends")) << shownText(); }

  // The wheel over a drop-down steps through its entries, one a notch.
  void choose(const std::string& key, const std::string& text) {
    // The key names the value chosen at the moment: the list found as "jobs-radius-25" is
    // "jobs-radius-50" once 50 miles is chosen. The caller passes the key as it is before the
    // change.
    auto& list = screen::find<Gtk::ComboBoxText>(window_, key);
    for (int step = 0; step < 10 && list.get_active_text() != text; ++step) {
      Glib::RefPtr<Gtk::TreeModel> model = list.get_model();
      int index = 0;
      int wanted = -1;
      for (const Gtk::TreeRow& row : model->children()) {
        Glib::ustring shown;
        row.get_value(0, shown);
        if (shown == text) wanted = index;
        ++index;
      }
      // `wanted` is still -1 if no entry has this text, and the helper stops here instead of
      // turning the wheel ten times for nothing.
      ASSERT_GE(wanted, 0) << text;
      screen::scroll(list, wanted > list.get_active_row_number() ? 1 : -1);
      screen::pumpFrame(navigator_);
    }
    EXPECT_EQ(list.get_active_text(), text);
  }

  // The second user signs in over the first through the same controller. account_.uid still names
  // the first one, so storedSearchKeys goes on looking at what was saved before the change.
  void signInAsAnother() {
    account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("bea"), SignedInTestAccount::kPassword);
    ASSERT_TRUE(platform::runUntilComplete(account_.controller->signIn("bea", SignedInTestAccount::kPassword)));
    screen::pump();
  }

  std::vector<std::string> storedSearchKeys() {
    const std::string prefix = DiroJobsHistory(account_.uid, [] { return true; }).prefix();
    std::vector<std::string> keys;
    for (const std::string& key : store_.keys()) {
      if (key.starts_with(prefix)) keys.push_back(key);
    }
    return keys;
  }

  // The order of these members matters. The folder comes before the variables and the store that
  // use its path, the clock before the window that takes it, and the theme and root before the
  // attachment between them. Destruction runs the other way, so the navigator and its pages go
  // before the window, the account and the store.
  screen::TemporaryDirectory home_{"diro-jobs-page"};
  screen::ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  screen::ScopedEnvironment data_{"XDG_DATA_HOME", (home_.path() / ".local/share").c_str()};
  fs::path storeFolder_ = home_.path() / "history";
  platform::PreferenceStore store_{storeFolder_ / "preferences.json"};
  SignedInTestAccount account_;
  std::map<std::string, Json> pages_;
  Json report_ = report();
  std::vector<Json> searches_;
  std::vector<Json> researches_;
  std::vector<std::string> opened_;
  platform::ManualClock clock_;
  screen::TestWindow window_{360, 720, clock_};
  ui::ThemeHost theme_;
  Gtk::Box root_;
  std::optional<ui::ScopeAttachment> themeScope_;
  ui::Navigator navigator_;
};

TEST_F(JobsPageTest, ListingsGrowPageByPageWithoutRepeatsAndAreSaved) {
  pages_[""] = page({listing("1"), listing("2")}, "c2");
  // A repeated id, a new id at an address already shown, that id again at its own address, one
  // new listing; the cursor sent back.
  pages_["c2"] = page({listing("2", "other"), listing("3", "1"), listing("3"), listing("4")}, "c2");
  openPage();

  // Four digits are refused by the page itself. The pump below gives a stray request time to
  // arrive before searches_ is checked.
  search("9681");
  EXPECT_EQ(screen::find<ui::TextField>(window_, "jobs-zip").errorText(), "Enter a five-digit US ZIP code.");
  EXPECT_TRUE(idle()) << "never busy";
  screen::pump();
  EXPECT_TRUE(searches_.empty()) << "nothing was sent";

  choose("jobs-radius-25", "About 10 miles");
  choose("jobs-employment-", "Part-time");
  search("96813");
  waitIdle();
  ASSERT_EQ(searches_.size(), 1u);
  EXPECT_EQ(searches_[0]["zip"], "96813");
  // What travels is the number 10 and the code "PARTTIME", not the entries' texts "About 10 miles"
  // and "Part-time".
  EXPECT_EQ(searches_[0]["radiusMiles"], 10);
  EXPECT_EQ(searches_[0]["employmentType"], "PARTTIME");
  EXPECT_EQ(screen::find<ui::TextField>(window_, "jobs-zip").errorText(), "");
  waitForText("2 opportunities");
  const std::string first = rowText("job-1");
  for (const char* line : {"Line cook 1", "Dunes Kitchen", "Honolulu, HI", "$21 an hour", "FULLTIME", "Remote", "2 days ago",
                           "Source: Board 1", "Job details"}) {
    EXPECT_NE(first.find(line), std::string::npos) << line << " in\n" << first;
  }
  EXPECT_EQ(rowText("job-2").find("Remote"), std::string::npos) << "only a remote listing says so";
  EXPECT_TRUE(showsStart("Saved on this phone \u2022 ")) << shownText();
  EXPECT_FALSE(screen::maybeFind(window_, "jobs-retry-save")) << "a saved search offers no retry";
  ASSERT_EQ(storedSearchKeys().size(), 1u);

  // The next page belongs to the search on screen, not to the edited form.
  retype("jobs-zip", "");
  pressRow("jobs-next-page-row", "jobs-next-page");
  waitIdle();
  ASSERT_EQ(searches_.size(), 2u);
  EXPECT_EQ(searches_[1]["zip"], "96813");
  EXPECT_EQ(searches_[1]["cursor"], "c2");
  // Listings 1 and 2 were there and the next page adds just 4. The repeated 2 and the 3 at listing
  // 1's link are dropped. The second 3 is dropped too, although its own link is new: an id refused
  // once counts as seen.
  waitForText("3 opportunities");
  EXPECT_TRUE(hasRow("job-4"));
  EXPECT_FALSE(hasRow("job-3")) << "its address was on screen";
  // Following a cursor equal to the one just sent would fetch the same page again and again, so
  // the row goes away.
  EXPECT_FALSE(hasRow("jobs-next-page-row")) << "the same cursor came back";
  const std::vector<std::string> keys = storedSearchKeys();
  ASSERT_EQ(keys.size(), 1u) << "next pages rewrite the same saved search";
  EXPECT_EQ(Json::parse(*store_.getString(keys[0]))["jobs"].size(), 3u);

  // The shell's route has no browser opener yet: every application ends in the notice.
  pressRow("job-4", "jobs-apply-4");
  waitForText("Unable to open this application. Please try again.");
  // The link did reach the opener, so the notice comes from its exception and not from the page
  // refusing the address.
  EXPECT_EQ(opened_, std::vector<std::string>{"https://jobs.example.com/4"});
}

TEST_F(JobsPageTest, AFailedSearchShowsItsSentenceAndKeepsNothingHalfDone) {
  openPage();
  struct Case {
    const char* status;
    const char* shown;
  };
  const Case cases[] = {{"RESOURCE_EXHAUSTED", "Daily search limit reached."},
                        {"INTERNAL", "Unable to search jobs right now. Check your sign-in and connection, then try again."}};
  for (const Case& c : cases) {
    // The backend sends the same sentence in both cases. The page shows it for RESOURCE_EXHAUSTED
    // and puts its own text in its place for INTERNAL, so the status decides what the user reads.
    account_.backend.scriptNext("searchDiroJobs", FakeFirebaseBackend::callableError(c.status, "Daily search limit reached."));
    search("96813");
    waitIdle();
    waitForText(c.shown);
    EXPECT_FALSE(shows("No jobs found. Try a different title, distance, or ZIP code."));
  }
  pages_[""] = page({}, "");
  // The ZIP typed in the loop is still in the field, so a press is enough to search again.
  press("jobs-search");
  waitForText("No jobs found. Try a different title, distance, or ZIP code.");
}

TEST_F(JobsPageTest, AFailedCompanyResearchShowsItsSentenceAndEnablesThePageAgain) {
  pages_[""] = page({listing("1")}, "");
  openPage();
  search("96813");
  waitIdle();
  struct Case {
    ScriptedResponse reply;
    const char* shown;
  };
  // The text of a NOT_FOUND is passed on as it is. A reply of the wrong shape, or a report with a
  // company name and nothing else, ends in the page's own sentence.
  const Case cases[] = {
      {FakeFirebaseBackend::callableError("NOT_FOUND", "No public record of this company."), "No public record of this company."},
      {FakeFirebaseBackend::result(Json::array({"not", "a", "report"})), "Unable to complete company research. Please try again later."},
      {FakeFirebaseBackend::result(Json{{"companyName", "Dunes Kitchen"}}), "Unable to complete company research. Please try again later."},
  };
  for (const Case& c : cases) {
    account_.backend.scriptNext("researchDiroCompany", c.reply);
    pressRow("job-1", "company-research-1");
    waitForText(c.shown);
    EXPECT_EQ(navigator_.history().size(), 2u) << "no report page";
    EXPECT_TRUE(screen::find(window_, "jobs-search").get_sensitive());
  }
}

TEST_F(JobsPageTest, AnAccountChangeDuringASearchDropsTheReplyAndKeepsTheDistance) {
  pages_[""] = page({listing("1")}, "c2");
  openPage();
  choose("jobs-radius-25", "About 50 miles");
  type("jobs-keywords", "cook");
  account_.backend.holdNext("searchDiroJobs");
  search("96813");
  // The account must not change before the request is out and held, or the test would not cover a
  // reply that arrives late.
  ASSERT_TRUE(screen::pumpUntil([&] { return account_.backend.heldCount("searchDiroJobs") == 1; }, "the search is out"));
  signInAsAnother();
  EXPECT_EQ(account_.backend.release("searchDiroJobs"), 1u);
  // Waits until the released request is recorded. The pump after it lets the page receive the
  // reply; without that, the checks for absent text would prove nothing.
  screen::pumpUntil([&] { return searches_.size() == 1; }, "the reply went out");
  screen::pump();
  waitForText("Account changed. Open Jobs again after signing in.");
  EXPECT_TRUE(shows("Sign in to search jobs."));
  EXPECT_FALSE(shows("1 opportunities"));
  EXPECT_FALSE(shows("Line cook 1"));
  EXPECT_TRUE(storedSearchKeys().empty());
  // The key holds the chosen distance, so finding "jobs-radius-50" shows that it was kept while
  // the keywords were cleared.
  EXPECT_NE(screen::maybeFind(window_, "jobs-radius-50"), nullptr) << "the distance stays";
  EXPECT_EQ(screen::find<ui::TextField>(window_, "jobs-keywords").controller().text(), "");
  EXPECT_FALSE(screen::find(window_, "jobs-search").get_sensitive());
}

TEST_F(JobsPageTest, ACompanyReportIsFetchedOnceAndARefusedSaveCanBeRetried) {
  pages_[""] = page({listing("1")}, "");
  // The history's folder is a file: every write is refused.
  std::ofstream(storeFolder_) << "in the way";
  openPage();
  search("96813");
  waitIdle();
  waitForText("Results are visible, but could not be saved. Tap Retry saving before leaving.");
  EXPECT_NE(screen::maybeFind(window_, "jobs-retry-save"), nullptr);

  pressRow("job-1", "company-research-1");
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().size() == 3; }, "the report opens")) << shownText();
  screen::pumpFrame(navigator_);
  ASSERT_EQ(researches_.size(), 1u);
  // The listing has no website, so an empty string is sent in its place.
  EXPECT_EQ(researches_[0], (Json{{"company", "Dunes Kitchen"}, {"location", "Honolulu, HI"}, {"website", ""}}));
  waitForText("Company Research");
  EXPECT_TRUE(shows("No public business phone numbers or emails were verified in this report."));
  EXPECT_TRUE(shows("Research limits"));
  EXPECT_TRUE(shows("No filings were found."));
  press("company-source-0-0");
  waitForText("Unable to open this source.");
  waitOutNotice();
  EXPECT_EQ(opened_, std::vector<std::string>{"https://register.example.org/dunes"});
  press("save-company-report");
  waitForText("Unable to save the company report. Please try again.");

  EXPECT_TRUE(navigator_.maybePop());
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().size() == 2; }, "the report closes"));
  waitForText("Company Research");
  waitForText("Company report could not be saved. Tap Retry saving before leaving.");
  EXPECT_TRUE(screen::find(window_, "company-research-1").get_sensitive());

  // A retry refused again says so and can be pressed once more.
  press("jobs-retry-save");
  waitForText("Unable to save. Check device storage and try again.");
  EXPECT_FALSE(showsStart("Saved on this phone"));
  EXPECT_TRUE(screen::find(window_, "jobs-retry-save").get_sensitive());

  // With a folder in place of the file, the same store object can write again, so the earlier
  // refusals must not have left it or the page stuck.
  fs::remove(storeFolder_);
  fs::create_directories(storeFolder_);
  press("jobs-retry-save");
  ASSERT_TRUE(screen::pumpUntil([&] { return showsStart("Saved on this phone \u2022 "); }, "saved")) << shownText();
  const std::vector<std::string> keys = storedSearchKeys();
  ASSERT_EQ(keys.size(), 1u);
  // Reports are kept by listing id, here "1". The one retry writes the search and its report
  // together under a single key.
  EXPECT_TRUE(Json::parse(*store_.getString(keys[0]))["reports"].contains("1")) << "the report is saved with the search";

  waitOutNotice();
  pressRow("job-1", "company-research-1");
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().size() == 3; }, "the stored report opens"));
  EXPECT_EQ(researches_.size(), 1u) << "no second backend call";
  press("save-company-report");
  waitForText("Company report saved on this phone.");
  // The report is still open at this point, so its page has to hide its contents by itself when
  // the user changes.
  signInAsAnother();
  waitForText("Account changed. Open Jobs again after signing in.");
  EXPECT_FALSE(shows("Research limits"));
}

TEST_F(JobsPageTest, ASavedSearchOpensWithItsListingsAndReports) {
  pages_[""] = page({listing("1"), listing("2")}, "c2");
  openPage();
  type("jobs-keywords", "cook");
  search("96813");
  waitIdle();
  waitForText("2 opportunities");
  pressRow("job-1", "company-research-1");
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().size() == 3; }, "the report opens"));
  EXPECT_TRUE(navigator_.maybePop());
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().size() == 2; }, "the report closes"));
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::find(window_, "jobs-search").get_sensitive(); }, "the page is enabled again"));
  // Replaces the first search's page, so listing 7 can come just from the second search, and 1 and
  // 2 later just from the saved one.
  pages_[""] = page({listing("7")}, "");
  clock_.advance(std::chrono::milliseconds(60000));
  retype("jobs-zip", "96815");
  // The keyboard's search action searches too.
  retype("jobs-keywords", "grill");
  screen::pressKey(screen::find(window_, "jobs-keywords-input"), GDK_KEY_Return);
  waitIdle();
  waitForText("1 opportunities");

  press("jobs-history");
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, "jobs-history-row-1") != nullptr; }, "the dialog"));
  EXPECT_TRUE(shows("cook \u2022 ZIP 96813 \u2022 2 saved results")) << shownText();
  EXPECT_TRUE(shows("grill \u2022 ZIP 96815 \u2022 1 saved results")) << "newest first";
  // Row 0 is the newer "grill" search, so row 1 is "cook" with its two listings.
  press("jobs-history-row-1");
  waitForText("2 opportunities");
  EXPECT_TRUE(showsStart("Saved on this phone \u2022 "));
  EXPECT_NE(shownText().find(". Listings may have changed since this search."), std::string::npos);
  EXPECT_EQ(screen::find<ui::TextField>(window_, "jobs-zip").controller().text(), "96813");
  EXPECT_EQ(screen::find<ui::TextField>(window_, "jobs-keywords").controller().text(), "cook");
  EXPECT_TRUE(hasRow("job-2"));
  EXPECT_FALSE(hasRow("job-7"));
  EXPECT_TRUE(hasRow("jobs-next-page-row")) << "its cursor is back";
  pressRow("job-1", "company-research-1");
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().size() == 3; }, "the stored report opens"));
  EXPECT_EQ(researches_.size(), 1u) << "the saved search brought its report back";
  EXPECT_TRUE(navigator_.maybePop());
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::find(window_, "jobs-history").get_sensitive(); }, "the page is enabled again"));

  // A damaged entry fails the whole load.
  ASSERT_TRUE(diro::testing::written(store_.setString(DiroJobsHistory(account_.uid, [] { return true; }).prefix() + "9", "{\"version\": 2}")));
  press("jobs-history");
  waitForText("Unable to open saved searches. Please try again.");
  EXPECT_NE(screen::maybeFind(window_, "jobs-retry-save"), nullptr) << "a saved search is on screen";
}

TEST_F(JobsPageTest, WithoutAnAccountNothingCanBeSearched) {
  // The controller still has a signed-in user. What locks the page is the service it is given,
  // which has an empty user id and a session check that answers false.
  auto opened = std::make_unique<DiroJobsPage>(
      DiroJobsService("", [](std::string, Json) -> platform::Task<Json> { co_return Json(); }, [] { return false; }),
      [](std::string) -> platform::Task<void> { co_return; }, account_.controller);
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(opened), ui::RouteSettings{"jobs"}));
  screen::pumpFrame(navigator_);
  EXPECT_TRUE(shows("Sign in to search jobs."));
  EXPECT_EQ(screen::maybeFind(window_, "jobs-application-profile"), nullptr);
  EXPECT_EQ(screen::maybeFind(window_, "jobs-history"), nullptr);
  // These widgets stay on the page but are disabled, unlike the two above, which are not there at
  // all.
  for (const char* key : {"jobs-zip", "jobs-keywords", "jobs-radius-25", "jobs-employment-", "jobs-remote", "jobs-search"}) {
    EXPECT_FALSE(screen::find(window_, key).get_sensitive()) << key;
  }
}

TEST_F(JobsPageTest, AnOpenedListingStaysBuiltAndTheProfileOpensOnTheNavigator) {
  std::vector<Json> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back(listing(std::to_string(i)));
  pages_[""] = page(ten, "");
  openPage();
  search("96813");
  waitIdle();
  auto& details = screen::find<Gtk::Expander>(screen::findRow(window_, "job-1"), "job-details-1");
  screen::tap(*details.get_label_widget());
  ASSERT_TRUE(screen::pumpUntil([&] { return details.get_expanded(); }, "the details open"));
  (void)screen::findRow(window_, "job-10");
  screen::pumpFrame(navigator_);
  auto& list = screen::find<ui::ListView>(window_, "jobs-page");
  // Both rows are out of view after the move to job-10; the open expander alone makes the
  // difference between them.
  EXPECT_NE(list.builtRow(0), nullptr) << "the opened details keep their row";
  EXPECT_EQ(list.builtRow(1), nullptr) << "a closed row far above is let go";

  list.jumpToOffset(0);
  screen::pumpFrame(navigator_);
  press("jobs-application-profile");
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().size() == 3; }, "the profile opens"));
  EXPECT_EQ(navigator_.history().back()->settings().name, "application");
}

TEST_F(JobsPageTest, AReportShowsEachContactWithWhatItHas) {
  // Set before the page is built, since the report's date is printed in local time: 10:00 UTC is
  // midnight in Honolulu, ten hours behind, hence the "00:00:00" below.
  diro::testing::ScopedEnvironment zone("TZ", "Pacific/Honolulu");
  const DiroCompanyResearch shown = DiroCompanyResearch::fromMap(report(Json::array(
      {{{"name", "Lee"}, {"role", "Owner"}, {"phone", "808-555-0100"}, {"email", "lee@example.com"},
        {"sourceUrl", "https://dunes.example.com/team"}},
       {{"name", "Kai"}, {"role", ""}, {"phone", ""}, {"email", ""}, {"sourceUrl", "https://dunes.example.com/kai"}}})));
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Jobs"), ui::RouteSettings{"jobs"}));
  (void)navigator_.push(std::make_shared<ui::PageRoute>(
      std::make_unique<DiroCompanyResearchPage>(shown, [](std::string) -> platform::Task<void> { co_return; },
                                                [this] { return account_.controller->uid() == account_.uid; },
                                                account_.controller),
      ui::RouteSettings{"company-research"}));
  screen::pumpFrame(navigator_);
  const std::string text = shownText();
  EXPECT_NE(text.find("Company Research\nDunes Kitchen\nResearched 2026-12-01 00:00:00 \u2022 OpenAI with web sources\n"),
            std::string::npos)
      << text;
  // Kai's empty role, phone and email leave no blank lines: the name is followed directly by the
  // source link.
  EXPECT_NE(text.find("Published business contacts\nLee\nOwner\n808-555-0100\nlee@example.com\nContact source\nKai\nContact "
                      "source\nResearch limits\nNo filings were found.\nRatings and financial figures can change."),
            std::string::npos)
      << text;
  EXPECT_FALSE(shows("No public business phone numbers or emails were verified in this report."));
  EXPECT_EQ(screen::maybeFind(window_, "save-company-report"), nullptr) << "no saved searches, no save";
  press("company-contact-source-1");
  screen::pump();
  EXPECT_EQ(window_.host().currentSnackBar(), nullptr) << "the source opened";

  signInAsAnother();
  EXPECT_TRUE(shows("Account changed. Open Jobs again after signing in."));
  EXPECT_FALSE(shows("Lee"));
  EXPECT_TRUE(navigator_.maybePop()) << "back still works";
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().size() == 1; }, "the report closes"));
}

TEST_F(JobsPageTest, AnAccountChangeClosesTheSavedSearches) {
  pages_[""] = page({listing("1")}, "");
  openPage();
  search("96813");
  waitIdle();
  press("jobs-history");
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, "jobs-history-row-0") != nullptr; }, "the dialog"));
  signInAsAnother();
  // The dialog lists the first user's searches, so it must not stay open for the next one. Just
  // the dialog goes; the home and jobs routes remain.
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, "jobs-history-dialog") == nullptr; }, "the dialog closes"));
  EXPECT_EQ(navigator_.history().size(), 2u) << "the page itself stays";
  waitForText("Account changed. Open Jobs again after signing in.");
}

TEST(JobsDatesTest, LocalTimesOfTheListsAndReports) {
  diro::testing::ScopedEnvironment zone("TZ", "Pacific/Honolulu");
  // Honolulu is ten hours behind UTC, so 19:05:03.250 becomes 09:05:03 with the fraction cut off.
  // The short form pads the hour and minute but not the month and day.
  const platform::UtcTime instant = platform::parseIsoDateTime("2026-03-07T19:05:03.250Z");
  EXPECT_EQ(diroJobsShortDate(instant), "3/7/2026 09:05");
  EXPECT_EQ(diroJobsLocalSeconds(instant), "2026-03-07 09:05:03");
  // 03:00 UTC on the 21st is 17:00 on the 20th there, so the date has to be converted along with
  // the hour.
  EXPECT_EQ(diroJobsShortDate(platform::parseIsoDateTime("2026-11-21T03:00:00Z")), "11/20/2026 17:00");
}

TEST_F(JobsPageTest, ScreenshotWithListings) {
  pages_[""] = page({listing("1"), listing("2"), listing("3")}, "c2");
  for (const screen::PresentationCase& look : screen::allPresentations()) {
    SCOPED_TRACE(look.name);
    // The window, root and navigator are new in each round, so one look leaves no widgets behind
    // for the next. The account and the store are the fixture's and are shared by the rounds.
    screen::TestWindow window(360, 720);
    Gtk::Box root;
    screen::Presented presented(root, look);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    (void)navigator.push(std::make_shared<ui::PageRoute>(
        std::make_unique<DiroJobsPage>(
            diro::testing::signedInJobsService(account_), [](std::string) -> platform::Task<void> { co_return; },
            account_.controller, [this]() -> platform::PreferenceStore& { return store_; }),
        ui::RouteSettings{"jobs"}));
    screen::pumpFrame(navigator);
    screen::typeInto(screen::find(window, "jobs-zip-input"), "96813");
    screen::press(window, "jobs-search");
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::showsText(window.window(), "3 opportunities"); }, "listings"));
    // Down to the listings, as a user turns the wheel.
    auto& list = screen::find<ui::ListView>(window, "jobs-page");
    // A frame after each notch lets the list build the rows that come into view before the next
    // step.
    for (int notch = 0; notch < 8; ++notch) {
      screen::scroll(list, 1);
      screen::pumpFrame(navigator);
    }
    for (int frame = 0; frame < 5; ++frame) screen::pumpFrame(navigator);
    screen::pump();
    screen::saveScreenshot(window.window(), look.screenshotName("jobs-360x720"));
    // The page is removed while its navigator, root and window still exist; the pump then runs
    // whatever the removal has queued.
    navigator.removeRoute(navigator.history().back());
    screen::pump();
  }
}

}  // namespace
}  // namespace diro::jobs
