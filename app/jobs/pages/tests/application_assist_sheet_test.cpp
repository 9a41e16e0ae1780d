/*
 * Drives the application assist sheet in a test window against a scripted browser page, checking
 * both the text shown and the exact requests sent. A test saves a profile into a temporary home,
 * queues replies in FakeApplicationAction, opens the sheet and then works it through widget keys.
 * The sheet scans as soon as it opens, so a profile and reply meant for that scan must be in place
 * before openSheet(). Where a press starts an operation, waitIdle() comes before its result is
 * read.
 */
#include <diro/jobs/pages/application_assist_sheet.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/jobs/application_store.h>
#include <diro/jobs/testing/signed_in_jobs_service.h>
#include <diro/platform/completer.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>

#include <deque>
#include <string>

namespace diro::jobs {
namespace {

using accounts::testing::SignedInTestAccount;
using platform::Json;
using platform::OrderedJson;
namespace screen = diro::testing;

// Sixty-four lower-case letters is a form the sheet accepts; the same length in upper case is one
// of the refused replies below.
const std::string kRevision(64, 'a');

Json option(const std::string& value, const std::string& label) { return Json{{"value", value}, {"label", label}}; }

Json field(const std::string& id, const std::string& label, const std::string& type = "text", Json extra = Json::object()) {
  Json made{{"id", id}, {"label", label}, {"name", ""}, {"type", type}, {"filled", false}, {"required", false},
            {"options", Json::array()}};
  // update() overwrites keys that are already there, so extra wins over the defaults: {{"filled",
  // true}} turns an unanswered field into an answered one.
  made.update(extra);
  return made;
}

Json scanReply(Json fields, const std::string& url = "https://apply.example.com/form") {
  return Json{{"protocol", "diro.application.v1"}, {"url", url}, {"revision", kRevision}, {"fields", std::move(fields)}};
}

// The ten fields cover different outcomes: f1, f3 and f4 match the profile, f2 matches a saved
// answer, f5 is left to the user, f6 is already filled, f7 takes the resume and f8 is a file field
// that does not. f9 matches no profile field, and the one option of f10 has a blank label.
Json formFields() {
  return Json::array({field("f1", "First name", "text", {{"required", true}}), field("f2", "Years of experience?"),
                      field("f3", "Email", "email"),
                      field("f4", "Country", "select", {{"options", Json::array({option("US", "United States"), option("CA", "Canada")})}}),
                      field("f5", "Social security number"), field("f6", "Phone", "tel", {{"filled", true}}),
                      field("f7", "Upload resume", "file"), field("f8", "Cover letter", "file"), field("f9", "Favourite colour"),
                      field("f10", "Shift", "select", {{"options", Json::array({option("d", "  ")})}})});
}

// The sheet reports the lengths of the two lists. fillReply(3, 1, true) gives "filled": [1,1,1]
// and "skipped": [1], shown as "Filled 3 fields; 1 need attention". The round brackets matter:
// with braces the vector would hold the two numbers 3 and 1.
Json fillReply(int filled, int skipped, bool changed) {
  return Json{{"protocol", "diro.application.v1"}, {"filled", Json(std::vector<int>(filled, 1))},
              {"skipped", Json(std::vector<int>(skipped, 1))}, {"changed", changed}};
}

// The country is stored in lower case while the form offers "US", so a proposal for that select
// depends on matching without regard to case.
Json profileMap(Json answers) {
  return Json{{"version", 1},
              {"fields", {{"firstName", "Ada"}, {"lastName", "Lane"}, {"email", "ada@example.com"}, {"country", "us"}}},
              {"work", Json::array()},
              {"education", Json::array()},
              {"references", Json::array()},
              {"answers", std::move(answers)}};
}

// The browser page's application action: records each request and answers the scripted
// replies in order (a null reply fails the call); a held reply waits for release().
class FakeApplicationAction {
 public:
  // The returned callable captures this, so the fake has to outlive the sheet that holds it.
  // Dumping and parsing again turns the ordered request into Json, the type the expectations are
  // written in.
  DiroApplicationAssistSheet::ApplicationAction action() {
    return [this](OrderedJson request) { return serve(Json::parse(request.dump())); };
  }
  std::vector<Json> requests;
  std::deque<Json> replies;
  // Applies to one request: serve() clears it as soon as it starts to hold.
  bool holdNext = false;

  bool holding() const { return held_.has_value(); }
  // Requires holding(), because held_ is dereferenced unchecked. The completer is moved out and
  // held_ emptied before complete(), so holding() is already false if the waiting call resumes at
  // once. The completed value is ignored; serve() chose its reply earlier.
  void release() {
    auto held = std::move(*held_);
    held_.reset();
    held.complete(Json());
  }

 private:
  // A coroutine: request is taken by value so that it stays alive in the coroutine's own frame
  // across the wait.
  platform::Task<Json> serve(Json request) {
    requests.push_back(request);
    // The reply leaves the queue before any wait, so a held request keeps its own reply whatever
    // is queued later. An empty queue yields null and therefore fails in the same way as a
    // scripted null.
    Json reply = replies.empty() ? Json() : replies.front();
    if (!replies.empty()) replies.pop_front();
    if (holdNext) {
      holdNext = false;
      held_.emplace();
      // A copy in the coroutine's frame, since release() empties held_ while this call is still
      // suspended.
      platform::Completer<Json> waiting = *held_;
      co_await waiting;
    }
    // The first test checks that this text does not reach the screen.
    if (reply.is_null()) throw StateError("Application browser is not ready.");
    co_return reply;
  }

  std::optional<platform::Completer<Json>> held_;
};

class AssistSheetTest : public ::testing::Test {
 protected:
  AssistSheetTest() {
    theme_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
    themeScope_.emplace(theme_.attachTo(root_));
    root_.pack_start(navigator_);
    window_.show(root_);
    auto browser = std::make_unique<Gtk::Label>("Browser");
    // The plain pointer is taken before the label moves into its route. It stays valid while that
    // route lives and gives openSheet() the widget to open the sheet from.
    browser_ = browser.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(browser), ui::RouteSettings{"browser"}));
    screen::pumpFrame(navigator_);
  }

  ~AssistSheetTest() override {
    // A call still held is let go first, so its coroutine can finish while the fixture it uses
    // still exists.
    if (fake_.holding()) fake_.release();
    // The history is copied because removing routes changes it. Going backwards takes the sheet
    // away before the browser page beneath it, and the last pump runs what the removals left
    // pending before the members are destroyed.
    std::vector<std::shared_ptr<ui::Route>> routes = navigator_.history();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator_.removeRoute(*it);
    screen::pump();
  }

  // Built anew on each call, so loading through it reads what was really stored and not an object
  // the test kept.
  DiroApplicationStore store() { return DiroApplicationStore(account_.uid, [] { return true; }); }

  void saveProfile(Json answers, bool withResume = true) {
    std::optional<platform::Bytes> pdf;
    // These eight bytes spell "%PDF-1.4". The attach request in the first test carries them in
    // base64 as "JVBERi0xLjQ=".
    if (withResume) pdf = platform::Bytes{'%', 'P', 'D', 'F', '-', '1', '.', '4'};
    platform::runUntilComplete(store().save(DiroApplicationBundle(DiroApplicationProfile::fromMap(profileMap(std::move(answers))), pdf)));
  }

  void openSheet() {
    auto sheet = std::make_unique<DiroApplicationAssistSheet>(diro::testing::signedInJobsService(account_), fake_.action(),
                                                              account_.controller);
    // As the browser page shows it: at 0.9 of the height.
    auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // 0.9 of 720, the height given to window_, is 648; the two numbers have to change together.
    holder->set_size_request(-1, 648);
    // release() and manage() hand the sheet over to the holder, which destroys it along with
    // itself.
    holder->pack_start(*Gtk::manage(sheet.release()), Gtk::PACK_EXPAND_WIDGET);
    holder->show_all();
    closed_ = ui::showModalBottomSheet(*browser_, std::move(holder), {.key = "assist-sheet", .isScrollControlled = true});
    screen::pumpFrame(navigator_);
  }

  std::string shownText() { return screen::textOf(window_.window()); }
  // Matches whole lines. The added newlines let the first and last line match as well, while a
  // fragment such as "Filled 3" is not found inside a longer sentence.
  bool shows(const std::string& text) { return ("\n" + shownText() + "\n").find("\n" + text + "\n") != std::string::npos; }
  // Idle means that no "assist-busy" widget can be found. A failed ASSERT in a helper returns from
  // the helper alone, so the calling test still runs on.
  void waitIdle() {
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, "assist-busy") == nullptr; }, "the sheet is idle"))
        << shownText();
  }
  // Waits for the widget to appear, but not for the work the press starts; callers add waitIdle()
  // for that.
  void press(const std::string& key) {
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, key) != nullptr; }, key)) << shownText();
    screen::press(window_, key);
    screen::pump();
  }
  void pressInRow(const std::string& id, const std::string& key) {
    (void)screen::findRow(window_, "assist-field-" + id);
    press(key);
  }
  bool hasCard(const std::string& id) {
    // Hidden or not: a sheet whose account changed keeps no cards behind its sentence either.
    auto* list = dynamic_cast<ui::ListView*>(screen::maybeFind(window_, "assist-list", ui::Reach::all));
    return list && list->model().indexOfKey("assist-field-" + id).has_value();
  }
  std::string cardText(const std::string& id) { return screen::textOf(screen::findRow(window_, "assist-field-" + id)); }
  std::string answerOf(const std::string& id) {
    (void)screen::findRow(window_, "assist-field-" + id);
    return screen::find<ui::MultilineTextField>(window_, "assist-answer-" + id).controller().text();
  }
  bool ticked(const std::string& id) {
    (void)screen::findRow(window_, "assist-field-" + id);
    return screen::find<Gtk::CheckButton>(window_, "assist-select-" + id).get_active();
  }
  // Replaces the whole answer: select all, delete, then type. An empty text stops after the delete
  // and leaves the answer cleared.
  void retype(const std::string& id, const std::string& text) {
    (void)screen::findRow(window_, "assist-field-" + id);
    Gtk::Widget& input = screen::find(window_, "assist-answer-" + id + "-input");
    screen::typeInto(input, "");
    screen::pressKey(input, GDK_KEY_a, GDK_CONTROL_MASK);
    screen::pressKey(input, GDK_KEY_BackSpace);
    if (!text.empty()) screen::typeText(window_, text);
    screen::pump();
  }
  // The second account must exist in the backend before the sign-in. The controller is the one the
  // open sheet was given, so the sheet sees the change.
  void signInAsAnother() {
    account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("bea"), SignedInTestAccount::kPassword);
    ASSERT_TRUE(platform::runUntilComplete(account_.controller->signIn("bea", SignedInTestAccount::kPassword)));
    screen::pump();
  }

  // Members are built in this order: the folder exists before the variables point into it, and
  // those are set before the account and the widgets. Destruction runs backwards, so the navigator
  // goes first and the fake action outlives it.
  screen::TemporaryDirectory home_{"diro-assist-sheet"};
  screen::ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  screen::ScopedEnvironment data_{"XDG_DATA_HOME", (home_.path() / ".local/share").c_str()};
  SignedInTestAccount account_;
  FakeApplicationAction fake_;
  ui::RouteResult closed_;
  Gtk::Label* browser_ = nullptr;
  screen::TestWindow window_{360, 720};
  ui::ThemeHost theme_;
  Gtk::Box root_;
  std::optional<ui::ScopeAttachment> themeScope_;
  ui::Navigator navigator_;
};

TEST_F(AssistSheetTest, AnswersAreProposedReviewedAndOnlyTickedOnesFilled) {
  // Stored with another case and a trailing space, yet it still has to match the label "Years of
  // experience?".
  saveProfile(Json::array({{{"question", "years of experience? "}, {"answer", "Five"}}}));
  // One reply per request, in order: the opening scan, the fill, the second inspection, and a null
  // that makes the attach fail.
  fake_.replies = {scanReply(formFields()), fillReply(3, 1, true), scanReply(formFields()), Json()};
  openSheet();
  waitIdle();
  ASSERT_EQ(fake_.requests.size(), 1u);
  EXPECT_EQ(fake_.requests[0], (Json{{"action", "scan"}}));
  EXPECT_TRUE(shows("https://apply.example.com/form"));
  EXPECT_EQ(answerOf("f1"), "Ada");
  EXPECT_TRUE(ticked("f1")) << "profile answers start ticked";
  EXPECT_NE(cardText("f1").find("First name \u2022 Required"), std::string::npos);
  EXPECT_EQ(answerOf("f2"), "Five");
  EXPECT_FALSE(ticked("f2")) << "a saved screening answer waits for review";
  EXPECT_TRUE(ticked("f4"));
  EXPECT_NE(cardText("f5").find("Complete this question yourself in the browser."), std::string::npos);
  EXPECT_NE(cardText("f6").find("Already has an answer. Kept as entered."), std::string::npos);
  EXPECT_NE(cardText("f7").find("A saved resume PDF is available."), std::string::npos);
  EXPECT_NE(screen::maybeFind(screen::findRow(window_, "assist-field-f7"), "assist-attach-f7"), nullptr);
  EXPECT_NE(cardText("f8").find("A saved resume PDF is available."), std::string::npos);
  EXPECT_EQ(screen::maybeFind(screen::findRow(window_, "assist-field-f8"), "assist-attach-f8"), nullptr) << "not a resume field";

  // Clearing the proposed email keeps f3 out of the fill that follows.
  retype("f3", "");
  press("assist-fill");
  waitIdle();
  ASSERT_EQ(fake_.requests.size(), 2u);
  // Just f1 and f4 are sent: f2 was not ticked and f3 is empty. f4 carries the option's value
  // "US", not its label, and the address and revision are those of the scan.
  EXPECT_EQ(fake_.requests[1], (Json{{"action", "fill"}, {"url", "https://apply.example.com/form"}, {"revision", kRevision},
                                     {"values", {{"f1", "Ada"}, {"f4", "US"}}}}));
  // The 3 and the 1 come from the reply, not from the two values that were sent.
  EXPECT_TRUE(shows("Filled 3 fields; 1 need attention. The page changed. Review the application in the browser, then "
                    "inspect the next step. Nothing was marked submitted by the app."))
      << shownText();
  EXPECT_FALSE(hasCard("f1")) << "the scan is spent";
  EXPECT_EQ(screen::maybeFind(window_, "assist-fill"), nullptr);

  press("assist-inspect");
  waitIdle();
  pressInRow("f7", "assist-attach-f7");
  waitIdle();
  ASSERT_EQ(fake_.requests.size(), 4u);
  // A file goes out by its own action, naming one field, and not among the values of a fill.
  EXPECT_EQ(fake_.requests[3], (Json{{"action", "attach"}, {"url", "https://apply.example.com/form"}, {"revision", kRevision},
                                     {"field", "f7"}, {"pdf", "JVBERi0xLjQ="}}));
  EXPECT_TRUE(shows("The application changed or filling could not finish. Some fields may already contain your answers. "
                    "Inspect again before retrying; check the browser for remaining steps."));
  EXPECT_FALSE(shows("Application browser is not ready.")) << "never a raw error";
  EXPECT_FALSE(hasCard("f7"));

  press("assist-return");
  ASSERT_TRUE(screen::pumpUntil([&] { return closed_.isCompleted(); }, "the sheet closes"));
}

TEST_F(AssistSheetTest, NothingTickedSendsNothing) {
  saveProfile(Json::array(), false);
  // None of these can be ticked: the first is left to the user, the second already has an answer,
  // and the third is a file field with no PDF saved.
  fake_.replies = {scanReply(Json::array({field("f1", "Social security number"), field("f2", "Phone", "tel", {{"filled", true}}),
                                          field("f3", "Resume", "file")}))};
  openSheet();
  waitIdle();
  EXPECT_NE(cardText("f3").find("Create or import a resume in Application profile first."), std::string::npos);
  EXPECT_EQ(screen::maybeFind(screen::findRow(window_, "assist-field-f3"), "assist-attach-f3"), nullptr);
  // There is no waitIdle() here because the press sends nothing; the one request counted is the
  // opening scan.
  press("assist-fill");
  EXPECT_TRUE(shows("Select an answer to fill."));
  EXPECT_EQ(fake_.requests.size(), 1u);
}

TEST_F(AssistSheetTest, AnUnreadableScanKeepsTheEarlierOne) {
  saveProfile(Json::array());
  // Builds a readable reply and lets change spoil one thing in it. The address ending in "broken"
  // differs from the "good" one, so the address on screen tells which scan the sheet holds.
  auto with = [](auto change) {
    Json reply = scanReply(Json::array({field("f1", "First name")}), "https://apply.example.com/broken");
    change(reply);
    return reply;
  };
  // The ids run from f0 to f100, which makes 101 fields, one more than is accepted.
  Json many = Json::array();
  for (int i = 0; i < 101; ++i) many.push_back(field("f" + std::to_string(i), "Question"));
  Json manyOptions = Json::array();
  for (int i = 0; i < 401; ++i) manyOptions.push_back(option(std::to_string(i), "Choice"));
  struct Case {
    const char* what;
    Json reply;
  };
  const Case cases[] = {
      {"101 fields", with([&](Json& r) { r["fields"] = many; })},
      {"an id g1", with([](Json& r) { r["fields"][0]["id"] = "g1"; })},
      {"an id f1000", with([](Json& r) { r["fields"][0]["id"] = "f1000"; })},
      {"a repeated id", with([](Json& r) { r["fields"].push_back(field("f1", "Again")); })},
      {"a label of 1,001 characters", with([](Json& r) { r["fields"][0]["label"] = std::string(1001, 'a'); })},
      {"401 options", with([&](Json& r) { r["fields"][0]["options"] = manyOptions; })},
      {"a filled flag that is text", with([](Json& r) { r["fields"][0]["filled"] = "no"; })},
      {"a required flag that is a number", with([](Json& r) { r["fields"][0]["required"] = 0; })},
      {"options that are no list", with([](Json& r) { r["fields"][0]["options"] = Json::object(); })},
      {"an option without a label", with([](Json& r) { r["fields"][0]["options"] = Json::array({{{"value", "a"}}}); })},
      {"an http address", with([](Json& r) { r["url"] = "http://apply.example.com/form"; })},
      {"an upper-case revision", with([](Json& r) { r["revision"] = std::string(64, 'A'); })},
      {"another protocol", with([](Json& r) { r["protocol"] = "diro.application.v2"; })},
      {"a failed call", Json()},
  };
  // No reply is queued, so the opening scan fails and there is no earlier scan yet.
  openSheet();
  waitIdle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two inspections per case: the good one replaces what the previous case left and clears its
    // error, then the spoiled one must bring the error back without touching the good scan.
    fake_.replies = {scanReply(Json::array({field("f2", "First name")}), "https://apply.example.com/good"), c.reply};
    press("assist-inspect");
    waitIdle();
    ASSERT_TRUE(shows("https://apply.example.com/good")) << shownText();
    EXPECT_FALSE(shows("Unable to inspect this application. Check the browser page and retry. You can complete it manually."));
    press("assist-inspect");
    waitIdle();
    EXPECT_TRUE(shows("Unable to inspect this application. Check the browser page and retry. You can complete it manually."));
    EXPECT_TRUE(shows("https://apply.example.com/good")) << "the earlier scan stays";
    EXPECT_TRUE(hasCard("f2"));
  }
  // The same form within every limit is read.
  fake_.replies = {with([&](Json& r) {
    // Dropping f0 leaves f1 to f100, exactly 100 fields. The changes below then reach the other
    // limits: 400 options, a label of 1,000 characters and the id f999, which repeats no other id.
    many.erase(many.begin());
    r["fields"] = many;
    r["fields"][0]["options"] = Json::array();
    for (int i = 0; i < 400; ++i) r["fields"][0]["options"].push_back(option(std::to_string(i), "Choice"));
    r["fields"][1]["label"] = std::string(1000, 'a');
    r["fields"][2]["id"] = "f999";
  })};
  press("assist-inspect");
  waitIdle();
  EXPECT_TRUE(shows("https://apply.example.com/broken")) << shownText();
}

TEST_F(AssistSheetTest, ReviewedAnswersAreSavedIntoTheProfileWithinItsLimit) {
  // The two questions differ only in case, so both match the label of f9 and neither can be
  // preferred.
  saveProfile(Json::array({{{"question", "Favourite colour"}, {"answer", "Red"}}, {{"question", "favourite colour"}, {"answer", "Green"}}}));
  fake_.replies = {scanReply(formFields())};
  openSheet();
  waitIdle();
  EXPECT_EQ(answerOf("f9"), "") << "two saved answers for one question give none";
  (void)screen::findRow(window_, "assist-field-f4");
  EXPECT_EQ(screen::find<Gtk::ComboBoxText>(window_, "assist-choice-f4").get_active_text(), "United States");
  retype("f9", "Blue");
  pressInRow("f9", "assist-save-f9");
  waitIdle();
  EXPECT_TRUE(shows("Answer saved for future review."));
  // Each answer is a list of pairs, the question at 0 and the reply at 1. Saving drops the exact
  // match "Favourite colour" and appends the new one, so the count stays 2 and the lower-case
  // entry moves to the front.
  const auto answers = platform::runUntilComplete(store().load()).profile().answers();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0][0].second, "favourite colour") << "only the exact question is replaced";
  EXPECT_EQ(answers[1][0].second, "Favourite colour");
  EXPECT_EQ(answers[1][1].second, "Blue");

  pressInRow("f4", "assist-save-f4");
  waitIdle();
  EXPECT_TRUE(shows("Answer saved for future review."));
  EXPECT_EQ(platform::runUntilComplete(store().load()).profile().answers().back()[1].second, "United States")
      << "a select saves the option's wording";

  (void)screen::findRow(window_, "assist-field-f9");
  screen::scroll(screen::find(window_, "assist-profile-f9"), 1);
  screen::pump();
  EXPECT_EQ(answerOf("f9"), "Ada") << "the first saved value, the first name";
  EXPECT_TRUE(ticked("f9"));

  (void)screen::findRow(window_, "assist-field-f10");
  // The single option's label is two spaces: it can be chosen and ticked, but it has no wording
  // that could be saved.
  screen::scroll(screen::find(window_, "assist-choice-f10"), 1);
  screen::pump();
  EXPECT_TRUE(ticked("f10")) << "choosing an entry ticks the field";
  pressInRow("f10", "assist-save-f10");
  EXPECT_TRUE(shows("Choose an answer before saving it."));

  Json hundred = Json::array();
  for (int i = 1; i <= 100; ++i) hundred.push_back({{"question", "Question " + std::to_string(i)}, {"answer", "Yes"}});
  // Replaces the stored profile behind the open sheet. "Favourite colour" is not among the hundred
  // questions, so saving it would make 101; the refusal must leave both the store and the typed
  // text alone.
  saveProfile(hundred);
  retype("f9", "Teal");
  pressInRow("f9", "assist-save-f9");
  waitIdle();
  EXPECT_TRUE(shows("Unable to save that answer. It remains available here."));
  EXPECT_EQ(answerOf("f9"), "Teal");
  EXPECT_EQ(platform::runUntilComplete(store().load()).profile().answers().size(), 100u);
}

TEST_F(AssistSheetTest, SigningOutDuringAScanIgnoresItsLateReply) {
  saveProfile(Json::array());
  fake_.replies = {scanReply(formFields())};
  // Set before openSheet(), because the scan to be held starts on opening.
  fake_.holdNext = true;
  openSheet();
  ASSERT_TRUE(screen::pumpUntil([&] { return fake_.holding(); }, "the scan is out"));
  EXPECT_FALSE(screen::find(window_, "assist-inspect").get_sensitive()) << "one operation at a time";
  EXPECT_TRUE(screen::find(window_, "assist-return").get_sensitive()) << "never disabled";
  signInAsAnother();
  EXPECT_TRUE(shows("Account changed. Open Jobs again."));
  // The held call now returns a perfectly readable form, but to a sheet whose account has changed,
  // so neither its address nor its cards may appear.
  fake_.release();
  screen::pump();
  EXPECT_TRUE(shows("Account changed. Open Jobs again."));
  EXPECT_FALSE(hasCard("f1"));
  EXPECT_FALSE(shows("https://apply.example.com/form"));
  EXPECT_EQ(fake_.requests.size(), 1u);
}

}  // namespace
}  // namespace diro::jobs
