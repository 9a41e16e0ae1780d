/*
 * Runs the application profile page and its resume file picker in a test window, over a store in a
 * temporary home and a fake backend that answers resume drafts. Tests save a starting profile,
 * open the page, act through widget keys, and then compare the screen with what a newly built
 * store loads. That comparison matters because edits and kept drafts live on the page until a save
 * or an export writes them. Loading and requests are asynchronous, so the helpers wait for a text
 * or key before going on.
 */
#include <diro/jobs/pages/application_file_picker.h>
#include <diro/jobs/pages/application_page.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/jobs/testing/signed_in_jobs_service.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/jobs/application_store.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/json.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>

#include <cmath>
#include <fstream>
#include <string>

namespace diro::jobs {
namespace {

namespace fs = std::filesystem;
using accounts::testing::SignedInTestAccount;
using platform::Json;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
namespace screen = diro::testing;

// Walks the widget tree depth first and ends each label with a newline, which shows() relies on. A
// widget that is hidden, or that its container does not show, is skipped with everything inside
// it.
void collectText(Gtk::Widget& widget, std::string& out) {
  if (!widget.get_visible() || !widget.get_child_visible()) return;
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) out += label->get_text() + "\n";
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) collectText(*child, out);
  }
}

// Creates missing parent folders and replaces an existing file. Binary mode keeps the bytes exact,
// which the size limit and the attached PDF checks need.
void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Sections left out become empty lists, so a draft built from fields alone says nothing about
// work, references or answers.
Json profileMap(Json fields, Json work = Json::array(), Json references = Json::array(), Json answers = Json::array()) {
  return Json{{"version", 1}, {"fields", std::move(fields)}, {"work", std::move(work)},
              {"education", Json::array()}, {"references", std::move(references)}, {"answers", std::move(answers)}};
}

class ApplicationPageTest : public ::testing::Test {
 protected:
  ApplicationPageTest() {
    // The root is static and outlasts the fixture, so the destructor sets it back to an empty
    // path.
    platform::AssetBundle::setRootForTesting(DIRO_JOBS_BUNDLE_ROOT);
    theme_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
    themeScope_.emplace(theme_.attachTo(root_));
    root_.pack_start(navigator_);
    window_.show(root_);
    // The handler reads draftReply_ when it is called, so a test can set it late and change it
    // between requests. It also keeps the data of each request for later comparison.
    account_.backend.function("prepareDiroResume", [this](const FakeCallableRequest& call) {
      draftRequests_.push_back(call.data);
      return FakeFirebaseBackend::result(draftReply_);
    });
  }

  ~ApplicationPageTest() override {
    // Works on a copy, since removing a route alters the history, and backwards, so that whatever
    // lies on top goes before the page under it.
    std::vector<std::shared_ptr<ui::Route>> routes = navigator_.history();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator_.removeRoute(*it);
    screen::pump();
    platform::AssetBundle::setRootForTesting({});
  }

  DiroJobsService service() { return diro::testing::signedInJobsService(account_); }

  // A new store per call reads from storage, so a check through it cannot be satisfied by edits
  // that exist only on the page.
  DiroApplicationStore store() { return DiroApplicationStore(account_.uid, [] { return true; }); }

  // A first page under the application page, so that leaving it has somewhere to go.
  void openPage() {
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Jobs"), ui::RouteSettings{"jobs"}));
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroJobApplicationPage>(service(), account_.controller),
                                                          ui::RouteSettings{"application"}));
    screen::pumpFrame(navigator_);
  }

  // Two routes are the label page and the application page pushed by openPage(). Once the page has
  // left, one remains.
  bool pageOpen() { return navigator_.history().size() == 2; }

  std::string shownText() {
    std::string out;
    collectText(window_.window(), out);
    // A snack bar, if there is one, is asked for separately and appended, so shows() finds passing
    // messages as well.
    if (Gtk::Widget* bar = window_.host().currentSnackBar()) collectText(*bar, out);
    return out;
  }
  // Compares whole lines; a text with a newline in it can match one label of several lines. No
  // newline is added at the end because collectText() already writes one.
  bool shows(const std::string& text) { return ("\n" + shownText()).find("\n" + text + "\n") != std::string::npos; }
  // Uses EXPECT, so a missing text is reported and the test carries on. waitForKey() uses ASSERT,
  // but that leaves just the helper, not the test.
  void waitForText(const std::string& text) {
    EXPECT_TRUE(screen::pumpUntil([&] { return shows(text); }, text)) << shownText();
  }
  void waitForKey(const std::string& key) {
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, key) != nullptr; }, key)) << shownText();
  }
  void press(const std::string& key) {
    waitForKey(key);
    screen::press(window_, key);
  }
  void expand(const std::string& groupKey) {
    auto& group = screen::find<Gtk::Expander>(window_, groupKey);
    // A tap toggles the group, so one that is already open must not be tapped again.
    if (!group.get_expanded()) screen::tap(*group.get_label_widget());
    ASSERT_TRUE(screen::pumpUntil([&] { return group.get_expanded(); }, groupKey));
  }
  // Adds to the text already in the field: typing "A" and later "da" makes "Ada".
  void type(const std::string& fieldKey, const std::string& text) {
    screen::typeInto(screen::find(window_, fieldKey + "-input"), text);
    screen::pump();
  }
  // Reach::all lets a field be read while its group is collapsed or the page has hidden it.
  std::string fieldText(const std::string& fieldKey) {
    return screen::find<ui::MultilineTextField>(window_, fieldKey, ui::Reach::all).controller().text();
  }
  void signInAsAnother() {
    account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("bea"), SignedInTestAccount::kPassword);
    ASSERT_TRUE(platform::runUntilComplete(account_.controller->signIn("bea", SignedInTestAccount::kPassword)));
    screen::pump();
  }
  // Picks `name` in the home folder through the resume picker.
  void importFile(const std::string& name) {
    press("application-import");
    waitForKey("application-file-picker");
    // The rows can be trusted to be there only once the loading marker is gone, so the tap waits
    // for that.
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, "application-files-loading") == nullptr; }, "listing"));
    screen::tap(screen::findRow(window_, "application-file-" + name));
    screen::pump();
  }

  // Built from top to bottom: the folder first, then the variables that point into it, then the
  // account and the widgets. They are destroyed in reverse, the navigator before the box and
  // window that show it.
  screen::TemporaryDirectory home_{"diro-application-page"};
  screen::ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  screen::ScopedEnvironment data_{"XDG_DATA_HOME", (home_.path() / ".local/share").c_str()};
  screen::ScopedEnvironment config_{"XDG_CONFIG_HOME", (home_.path() / ".config").c_str()};
  SignedInTestAccount account_;
  // Null until a test sets it; tests that expect a draft assign it before starting the import or
  // polish.
  Json draftReply_;
  std::vector<Json> draftRequests_;
  screen::TestWindow window_;
  ui::ThemeHost theme_;
  Gtk::Box root_;
  std::optional<ui::ScopeAttachment> themeScope_;
  ui::Navigator navigator_;
};

TEST_F(ApplicationPageTest, EditsAreGuardedOnTheWayOutAndSavedPrivately) {
  openPage();
  waitForText("Application profile");
  EXPECT_FALSE(shows("Unsaved changes"));
  expand("application-group-firstName");
  type("application-firstName", "A");
  EXPECT_TRUE(shows("Unsaved changes"));

  // System back asks first; keeping on editing stays.
  EXPECT_TRUE(navigator_.maybePop());
  waitForText("Unsaved profile");
  press("application-leave-no");
  screen::pump();
  EXPECT_TRUE(pageOpen());
  EXPECT_EQ(fieldText("application-firstName"), "A");

  press("application-save");
  waitForText("Saved privately on this phone.");
  EXPECT_FALSE(shows("Unsaved changes"));
  const DiroApplicationBundle saved = platform::runUntilComplete(store().load());
  // The fields come back in a fixed order whatever the map held: firstName is at 0 here, and a
  // later test finds the phone at 5.
  EXPECT_EQ(saved.profile().fields()[0].second, "A");

  // The page now holds "Ada" while the store still holds "A", which makes it possible to tell a
  // discard from a save.
  type("application-firstName", "da");
  EXPECT_TRUE(navigator_.maybePop());
  press("application-leave-yes");
  ASSERT_TRUE(screen::pumpUntil([&] { return !pageOpen(); }, "the page leaves"));
  EXPECT_EQ(platform::runUntilComplete(store().load()).profile().fields()[0].second, "A") << "discarded edits are not saved";
}

TEST_F(ApplicationPageTest, TheResumePdfNeedsANameAndIsThenExportedSavedAndAttached) {
  openPage();
  waitForText("Application profile");
  expand("application-group-firstName");
  type("application-firstName", "Ada");
  type("application-email", "ada@example.com");
  // There is an email but no last name yet, so the export is refused before it writes to the store
  // or creates the export folder.
  press("application-export");
  waitForText("Add your first name, last name and an email or phone before creating a resume.");
  EXPECT_FALSE(fs::exists(store().accountFolder() / "data")) << "nothing was saved";
  EXPECT_FALSE(fs::exists(home_ / "Documents/Jobs resumes"));
  EXPECT_TRUE(shows("Ada\nada@example.com")) << "the preview follows the edits\n" << shownText();

  type("application-lastName", "Lane");
  press("application-export");
  // Exports are kept in a folder per account, named by the store's owner hash.
  const fs::path folder = home_ / "Documents/Jobs resumes" / store().ownerHash();
  // The remove button appears once the resume is attached, so it marks the end of the export; the
  // files are counted after that.
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Remove attached resume"); }, "the resume line")) << shownText();
  ASSERT_TRUE(fs::exists(folder));
  std::vector<fs::path> exported;
  for (const auto& entry : fs::directory_iterator(folder)) exported.push_back(entry.path());
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_TRUE(shows("Resume PDF saved to " + exported[0].string() + ". It is ready to select in an application."));
  // The page shows the size in whole KB, rounded to the nearest: 1,536 bytes is 1.5 and would read
  // as 2 KB.
  const long kilobytes = std::lround(static_cast<double>(fs::file_size(exported[0])) / 1024.0);
  EXPECT_TRUE(shows("A resume PDF is saved for applications (" + std::to_string(kilobytes) +
                    " KB). Regenerate after editing to update it."));
  // Exporting also saves: the note about unsaved changes disappears and the stored bundle holds a
  // PDF as large as the exported file.
  EXPECT_FALSE(shows("Unsaved changes"));
  const DiroApplicationBundle saved = platform::runUntilComplete(store().load());
  ASSERT_TRUE(saved.resumePdf());
  EXPECT_EQ(saved.resumePdf()->size(), fs::file_size(exported[0]));

  // A second export is a new file; the older one stays.
  press("application-export");
  // A new iterator is made on each try, because counting uses it up. Had the second export
  // replaced the first, the count would stay at 1.
  ASSERT_TRUE(screen::pumpUntil([&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 2; },
                                "a second export"));
}

TEST_F(ApplicationPageTest, ADamagedSavedProfileIsNeverOverwrittenAndCanBeDeleted) {
  const DiroApplicationStore saved = store();
  // A proper save comes first so that the account folder and its data file exist; the content is
  // then replaced with forty letters that cannot be read as a profile.
  platform::runUntilComplete(saved.save(DiroApplicationBundle(DiroApplicationProfile::fromMap(profileMap({{"firstName", "Ada"}})))));
  writeFile(saved.accountFolder() / "data", std::string(40, 'x'));
  // Leaves the file readable and writable by its owner, so that its content is what stops the load
  // and not its permissions.
  fs::permissions(saved.accountFolder() / "data", fs::perms::owner_read | fs::perms::owner_write);
  openPage();
  waitForText("Unable to read the saved profile. Your existing data was preserved. Retry before editing.");
  press("application-load-failed-retry");
  waitForText("Unable to read the saved profile. Your existing data was preserved. Retry before editing.");
  press("application-load-failed-delete");
  waitForText("Delete saved application profile?");
  press("application-delete-yes");
  waitForText("Saved application profile deleted.");
  EXPECT_TRUE(shows("Application profile"));
  // Deleting removes the whole account folder, not just the data file, and the page comes back
  // empty and ready for editing.
  EXPECT_FALSE(fs::exists(saved.accountFolder()));
  expand("application-group-firstName");
  EXPECT_EQ(fieldText("application-firstName"), "");
}

TEST_F(ApplicationPageTest, AnAccountChangeClosesTheOpenEditorAndBlanksThePage) {
  // Made before the switch and kept, so the last check reads the first account's folder.
  const DiroApplicationStore saved = store();
  platform::runUntilComplete(saved.save(DiroApplicationBundle(DiroApplicationProfile::fromMap(profileMap({{"firstName", "Ada"}})))));
  openPage();
  waitForText("Application profile");
  expand("application-records-work");
  press("application-work-add");
  waitForKey("application-record-employer-input");
  // Leaves unsaved text in an open editor, which has to close without the user being asked when
  // the account changes.
  screen::typeInto(screen::find(window_, "application-record-employer-input"), "Bread Co");
  signInAsAnother();
  waitForText("Account changed. Open Jobs again.");
  EXPECT_EQ(screen::maybeFind(window_, "application-record-employer-input"), nullptr) << "the editor closed";
  // fieldText() also reads hidden fields, so this shows that the value was cleared and not merely
  // covered by the message.
  EXPECT_EQ(fieldText("application-firstName"), "") << "the old account's profile is gone from the screen";
  EXPECT_FALSE(shows("Application profile"));
  // The stored profile of the old account stays as it was.
  EXPECT_EQ(platform::runUntilComplete(saved.load()).profile().fields()[0].second, "Ada");
}

TEST_F(ApplicationPageTest, RecordEditorsKeepOnlyWhatMayBeStored) {
  openPage();
  waitForText("Application profile");
  expand("application-records-answers");
  struct Case {
    const char* question;
    const char* answer;
    const char* error;
  };
  // Two entries that must be refused, one for its subject and one for its missing question, and
  // then one that is kept. An empty error marks the entry expected to succeed.
  const Case cases[] = {
      {"Are you a veteran?", "No",
       "Complete sensitive, legal and consent questions in the employer form. These answers are not stored for reuse."},
      {"", "Nights", "Enter both the question and answer."},
      {"Preferred shift?", "Nights", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    press("application-answers-add");
    waitForKey("application-record-question-input");
    // An empty question is not typed at all, so that field stays untouched.
    if (*c.question) screen::typeInto(screen::find(window_, "application-record-question-input"), c.question);
    screen::typeInto(screen::find(window_, "application-record-answer-input"), c.answer);
    press("application-record-keep");
    screen::pump();
    if (*c.error) waitForText(c.error);
  }
  waitForText("Preferred shift? • Nights");
  // The count of 1 shows that neither refused entry slipped into the list.
  EXPECT_TRUE(shows("Reusable screening answers (1)"));
  EXPECT_TRUE(shows("Unsaved changes"));
  // A work record kept with every value empty adds nothing.
  expand("application-records-work");
  press("application-work-add");
  press("application-record-keep");
  screen::pump();
  EXPECT_TRUE(shows("Work experience (0)"));
  // Rows are numbered from 0, so this removes the one answer that was kept.
  press("application-answers-remove-0");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Reusable screening answers (0)"); }, "the row goes"));
}

TEST_F(ApplicationPageTest, AnImportedDraftIsReviewedAndMergedOrDiscarded) {
  // The stored profile has something in several sections, so the merge can be seen to keep what
  // the draft leaves out.
  platform::runUntilComplete(store().save(DiroApplicationBundle(DiroApplicationProfile::fromMap(profileMap(
      {{"firstName", "Ada"}, {"lastName", "Lane"}, {"email", "ada@example.com"}, {"phone", "555-0100"}},
      Json::array({{{"employer", "Bread Co"}, {"title", "Baker"}}}), Json::array({{{"name", "Erin"}}}),
      Json::array({{{"question", "Preferred shift?"}, {"answer", "Nights"}}}))))));
  writeFile(home_ / "resume.txt", "Ada Lane, baker, 555-0199");
  writeFile(home_ / ".hidden.txt", "never listed");
  // The draft gives an empty email, a new phone number and new skills, and no rows at all: one
  // case each of a blank value, a replaced value and an added one.
  draftReply_ = {{"reviewRequired", true},
                 {"profile", profileMap({{"email", ""}, {"phone", "555-0199"}, {"skills", "Ovens"}})}};
  openPage();
  waitForText("Application profile");

  importFile("resume.txt");
  waitForText("Review resume draft");
  ASSERT_EQ(draftRequests_.size(), 1u);
  // A text file is sent as plain text, and its kind follows the file name's ending.
  EXPECT_EQ(draftRequests_[0], (Json{{"mode", "import"}, {"kind", "txt"}, {"content", "Ada Lane, baker, 555-0199"}}));
  press("application-draft-discard");
  screen::pump();
  EXPECT_EQ(fieldText("application-phone"), "555-0100");
  EXPECT_FALSE(shows("Unsaved changes")) << "a discarded draft changes nothing";
  EXPECT_FALSE(shows("Draft kept. Check your profile, then Save. Create a new PDF to include edits."));

  // The file has to be picked again, since the first draft was discarded. That makes a second
  // request, answered with the same reply.
  importFile("resume.txt");
  press("application-draft-keep");
  waitForText("Draft kept. Check your profile, then Save. Create a new PDF to include edits.");
  EXPECT_EQ(fieldText("application-phone"), "555-0199");
  EXPECT_EQ(fieldText("application-email"), "ada@example.com");
  EXPECT_EQ(fieldText("application-skills"), "Ovens");
  EXPECT_TRUE(shows("Unsaved changes"));
  EXPECT_FALSE(shows("Remove attached resume")) << "a text import attaches no resume";
  for (const char* group : {"Work experience (1)", "References (1)", "Reusable screening answers (1)"}) {
    EXPECT_TRUE(shows(group)) << group;
  }
  // Nothing is saved until the user saves.
  EXPECT_EQ(platform::runUntilComplete(store().load()).profile().fields()[5].second, "555-0100");
}

TEST_F(ApplicationPageTest, AResumeFileOverTheLimitIsRefusedBeforeAnyRequest) {
  // Five characters of header and 4,194,300 more make 4,194,305 bytes, one over 4 MiB (4 *
  // 1,048,576 = 4,194,304).
  writeFile(home_ / "big.pdf", "%PDF-" + std::string(4194300, 'x'));
  ASSERT_EQ(fs::file_size(home_ / "big.pdf"), 4194305u);
  openPage();
  waitForText("Application profile");
  importFile("big.pdf");
  waitForText("Choose a PDF or text resume up to 4 MiB.");
  // The size is checked on the device: a file over the limit is not sent.
  EXPECT_TRUE(draftRequests_.empty());
}

TEST_F(ApplicationPageTest, ThePickerPagesAHundredEntriesAtATime) {
  // 250 entries need three pages of 100, 100 and 50. If the hidden file added next were listed,
  // the last page would hold 51.
  for (int i = 0; i < 250; ++i) writeFile(home_ / "cv" / ("resume-" + std::to_string(i) + ".pdf"), "%PDF-");
  writeFile(home_ / "cv" / ".hidden.pdf", "%PDF-");
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroApplicationFilePicker>(service(), account_.controller),
                                                        ui::RouteSettings{"picker"}));
  screen::pumpFrame(navigator_);
  // Waits for the listing to finish and then counts the model's rows, which includes rows that are
  // not on screen.
  auto listed = [&] {
    EXPECT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, "application-files-loading") == nullptr; }, "listing"));
    return screen::find<ui::ListView>(window_, "application-files-list").model().count();
  };
  EXPECT_GT(listed(), 0);
  screen::tap(screen::findRow(window_, "application-file-cv"));
  ASSERT_TRUE(screen::pumpUntil([&] { return shows((home_ / "cv").string()); }, "the cv folder"));
  // The count is taken after each press, because a page replaces the rows of the one before it.
  std::vector<int> pages{listed()};
  press("application-files-next");
  pages.push_back(listed());
  press("application-files-next");
  pages.push_back(listed());
  EXPECT_EQ(pages, (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(screen::maybeFind(window_, "application-files-next"), nullptr);
  // Goes from the third page back to the second, which is full again.
  press("application-files-previous");
  EXPECT_EQ(listed(), 100);
  EXPECT_EQ(screen::find<ui::ListView>(window_, "application-files-list").model().keyAt(0).find("application-file-."),
            std::string::npos);
  press("application-files-parent");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows(home_.path().string()); }, "back in the home folder"));

  // Signing in as someone else closes the picker without a file.
  signInAsAnother();
  // The picker was pushed without a page beneath it, so its closing leaves the history empty.
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().empty(); }, "the picker closes"));
}

TEST_F(ApplicationPageTest, APolishSendsTheWholeProfileAndAKeptPdfImportAttachesTheFile) {
  const DiroApplicationProfile saved = DiroApplicationProfile::fromMap(profileMap(
      {{"firstName", "Ada"}, {"lastName", "Lane"}, {"phone", "555-0100"}}, Json::array(),
      Json::array({{{"name", "Erin"}}}), Json::array({{{"question", "Preferred shift?"}, {"answer", "Nights"}}})));
  platform::runUntilComplete(store().save(DiroApplicationBundle(saved)));
  // The ending is in capitals, and the file must still be listed and sent as a PDF.
  writeFile(home_ / "CV.PDF", "%PDF-1.7 imported");
  openPage();
  waitForText("Application profile");

  // A polish takes the draft whole: no references in it means none on the page.
  draftReply_ = {{"reviewRequired", true}, {"profile", profileMap({{"firstName", "Ada"}, {"summary", "Polished."}})}};
  press("application-polish");
  waitForText("Review resume draft");
  ASSERT_EQ(draftRequests_.size(), 1u);
  // The saved profile is dumped and parsed so that both sides of the comparison are plain Json.
  EXPECT_EQ(draftRequests_[0], (Json{{"mode", "polish"}, {"profile", Json::parse(saved.toMap().dump())}}))
      << "the whole profile, references and answers included";
  press("application-draft-keep");
  waitForText("Draft kept. Check your profile, then Save. Create a new PDF to include edits.");
  // Unlike an import, a polish replaces instead of merging: the draft has no last name, so "Lane"
  // is gone from the page.
  EXPECT_EQ(fieldText("application-lastName"), "");
  EXPECT_TRUE(shows("References (0)"));

  // A PDF import attaches the picked file once the draft is kept.
  draftReply_ = {{"reviewRequired", true}, {"profile", profileMap({{"lastName", "Lane"}})}};
  importFile("CV.PDF");
  press("application-draft-keep");
  // The file is 17 bytes long, which rounds to 0 KB. Waiting for this line also makes sure that
  // the attachment is in place before the save.
  waitForText("A resume PDF is saved for applications (0 KB). Regenerate after editing to update it.");
  ASSERT_EQ(draftRequests_.size(), 2u);
  EXPECT_EQ(draftRequests_[1]["kind"], "pdf");
  // This draft came from an import, so it is merged: its last name fills the gap the polish left.
  EXPECT_EQ(fieldText("application-lastName"), "Lane");
  press("application-save");
  waitForText("Saved privately on this phone.");
  const DiroApplicationBundle stored = platform::runUntilComplete(store().load());
  ASSERT_TRUE(stored.resumePdf());
  // The stored PDF is the picked file byte for byte, not one generated from the profile.
  EXPECT_EQ(platform::asString(*stored.resumePdf()), "%PDF-1.7 imported");

  // A reply that does not ask for review changes nothing.
  draftReply_ = {{"reviewRequired", false}, {"profile", profileMap({{"firstName", "Eve"}})}};
  // The reply is well formed apart from reviewRequired being false, and that alone is enough to
  // turn the draft down; "Eve" must not reach the page.
  press("application-polish");
  waitForText("Unreadable resume draft. Your profile has not changed.");
  EXPECT_EQ(fieldText("application-firstName"), "Ada");

  // Removing the attached resume is an edit like any other.
  press("application-remove-resume");
  screen::pump();
  EXPECT_FALSE(shows("Remove attached resume"));
  EXPECT_TRUE(shows("Unsaved changes"));
}

TEST_F(ApplicationPageTest, TheHomeButtonAsksToo) {
  openPage();
  waitForText("Application profile");
  expand("application-group-firstName");
  type("application-firstName", "A");
  // The home button goes through the same question as system back, and confirming it leaves the
  // first page alone in the history.
  press("diro-phone-home");
  press("application-leave-yes");
  ASSERT_TRUE(screen::pumpUntil([&] { return navigator_.history().size() == 1; }, "back to the first page"));
}

TEST_F(ApplicationPageTest, AProfileAtItsLimitsRefusesMoreButKeepsTheEdits) {
  // 20 work rows, the most a profile holds, and ten characters short of the whole profile's
  // limit (mostly in screening answers and references, which the preview does not show).
  Json work = Json::array();
  for (int i = 0; i < 20; ++i) work.push_back({{"employer", "E" + std::to_string(i)}});
  Json answers = Json::array();
  // Fifteen answers of 8,000 characters make 120,000, and the twenty references below add 20,000.
  // That leaves the summary to fill roughly the last 10,000.
  for (int i = 0; i < 15; ++i) answers.push_back({{"question", "Question " + std::to_string(i) + "?"}, {"answer", std::string(8000, 'a')}});
  Json references = Json::array();
  for (int i = 0; i < 20; ++i) references.push_back({{"name", std::string(1000, 'r')}});
  Json map = profileMap({{"firstName", "Ada"}, {"summary", "s"}}, work, references, answers);
  // The limit of 150,000 counts the profile's JSON text, keys and punctuation included. Stopping
  // ten short leaves room for a small edit but not for the one typed later.
  constexpr std::size_t kTarget = 150000 - 10;
  // The first round pads the summary by the missing amount. The second measures again what
  // fromMap() made of it and makes up any difference; if the target is already met, the length
  // stays the same.
  for (int round = 0; round < 2; ++round) {
    const std::size_t size = DiroApplicationProfile::fromMap(map).toMap().dump().size();
    // A reference into map, so assigning to it changes the profile that the next round measures.
    std::string& last = map["fields"]["summary"].get_ref<std::string&>();
    // Words, as a summary is written: one endless word would be broken letter by letter.
    std::string words;
    while (words.size() < last.size() + kTarget - size) words += "summary ";
    // Cuts the last word short where needed, so the length comes out exact and not rounded up to a
    // whole word.
    words.resize(last.size() + kTarget - size);
    last = words;
  }
  ASSERT_EQ(DiroApplicationProfile::fromMap(map).toMap().dump().size(), kTarget);
  platform::runUntilComplete(store().save(DiroApplicationBundle(DiroApplicationProfile::fromMap(map))));
  openPage();
  waitForText("Application profile");
  expand("application-records-work");
  EXPECT_FALSE(screen::find(window_, "application-work-add").get_sensitive()) << "20 rows are the most";
  expand("application-group-firstName");
  // Fourteen more characters bring 149,990 to 150,004, over the limit, so the warning appears
  // while typing and before any save.
  type("application-firstName", "-Beatrice-Lane");
  waitForText("Unreadable application profile. Shorten the profile before saving. Your edits are still available.");
  press("application-save");
  // shows() compares whole lines, so the longer warning above does not satisfy this; it has to be
  // the message of the refused save.
  waitForText("Unreadable application profile.");
  EXPECT_EQ(fieldText("application-firstName"), "Ada-Beatrice-Lane");
  EXPECT_EQ(platform::runUntilComplete(store().load()).profile().fields()[0].second, "Ada");
}

TEST_F(ApplicationPageTest, WithoutHomeThePickerStartsAtTheRoot) {
  // Leaves HOME without a value for this test. It goes out of scope with the test body, before the
  // fixture's own HOME setting is undone.
  screen::ScopedEnvironment noHome("HOME", nullptr);
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroApplicationFilePicker>(service(), account_.controller),
                                                        ui::RouteSettings{"picker"}));
  screen::pumpFrame(navigator_);
  waitForText("/");
  // The root folder has no parent, so there is nowhere for the button to lead.
  EXPECT_FALSE(screen::find(window_, "application-files-parent").get_sensitive());
}

TEST_F(ApplicationPageTest, ScreenshotsInEveryPresentation) {
  // Saved once; each page built in the loops below loads the same profile from the store.
  platform::runUntilComplete(store().save(DiroApplicationBundle(DiroApplicationProfile::fromMap(profileMap(
      {{"firstName", "Ada"}, {"lastName", "Lane"}, {"email", "ada@example.com"}, {"phone", "555-0100"},
       {"summary", "Baker of sourdough and rye for twelve years."}},
      Json::array({{{"employer", "Bread Co"}, {"title", "Head baker"}, {"start", "2019-03"}, {"end", "Present"}}}))))));
  struct Form {
    int width, height;
    const char* name;
  };
  for (const Form& form : {Form{360, 720, "jobs-application-360x720"}, Form{1440, 900, "jobs-application-1440x900"}}) {
    for (const screen::PresentationCase& look : screen::allPresentations()) {
      SCOPED_TRACE(look.name + " " + form.name);
      // Each picture gets its own window, box and navigator in place of the fixture's, so one look
      // or size cannot carry over into the next. The navigator is declared after the box and
      // window, so it is destroyed before them.
      screen::TestWindow window(form.width, form.height);
      Gtk::Box root;
      screen::Presented presented(root, look);
      ui::Navigator navigator;
      root.pack_start(navigator);
      window.show(root);
      (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroJobApplicationPage>(service(), account_.controller),
                                                           ui::RouteSettings{"application"}));
      screen::pumpFrame(navigator);
      // Without this wait the picture could show the loading state instead of the profile. The
      // frame pumped afterwards lays out the loaded content.
      ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window, "application-loading") == nullptr; }, "the load"));
      screen::pumpFrame(navigator);
      screen::saveScreenshot(window.window(), look.screenshotName(form.name));
      // Takes the page down while its window still exists, and the pump finishes that work before
      // these locals are destroyed.
      navigator.removeRoute(navigator.history().back());
      screen::pump();
    }
  }
}

}  // namespace
}  // namespace diro::jobs
