// The Redez Azedaruz page as its user meets it: the document browser over folders of a test
// HOME, the import through the installed worker (a stand-in run by the real python3), and the
// page's end when another user signs in.

#include <diro/university/pages/diro_redez_azedaruz_page.h>

#include "fake_redez_worker.h"

#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/list_view.h>
#include <diro/ui/load_state_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>

#include <filesystem>
#include <fstream>

namespace diro::university::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The account controller: it tells its listeners that the session changed.
class FakeAccount : public platform::ChangeNotifier {
 public:
  void changed() { notifyListeners(); }
};

// Gives each test its own HOME with an empty Documents folder, the fake worker installed below
// that HOME, and a navigator in a window. Tests press widgets by key and compare what the page
// shows with the requests the worker logged.
class RedezAzedaruzPageTest : public ::testing::Test {
 protected:
  RedezAzedaruzPageTest() {
    installFakeRedezWorker(worker_);
    fs::create_directories(home_ / "Documents");
    root_.pack_start(navigator_);
    window_.show(root_);
  }
  ~RedezAzedaruzPageTest() override {
    // Routes go newest first, and from a copy, because removeRoute() changes the history that the
    // loop would otherwise be walking.
    for (const auto& route : std::vector<std::shared_ptr<ui::Route>>(navigator_.history().rbegin(), navigator_.history().rend())) {
      navigator_.removeRoute(route);
    }
    // Work the removed pages left for the main loop runs here, while the members it may use still
    // exist.
    testing::pump();
  }

  // Pushes the page and returns a reference to it, valid until its route is removed; moving the
  // unique_ptr leaves the page where it is. Without a sign-in the page gets a null client. client_
  // keeps the client so that a test can look at it after the page has let go.
  DiroRedezAzedaruzPage& open(bool signedIn = true) {
    // The lambda reads user_ at each call, so a test changes the signed-in user by assigning user_
    // and then calling controller_->changed().
    auto user = [this] { return user_; };
    std::shared_ptr<DiroRedezAzedaruzClient> client;
    if (signedIn) client = client_ = std::make_shared<DiroRedezAzedaruzClient>(user, "uid-1");
    auto made = std::make_unique<DiroRedezAzedaruzPage>(client, controller_, user);
    DiroRedezAzedaruzPage& page = *made;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"redez"}));
    testing::pumpFrame(navigator_);
    return page;
  }
  // The first line steers the fake worker: in these tests "worker new" ends as imported, "worker
  // dup" as a duplicate, and "worker error-" with a code as a failure. Missing parent folders are
  // created too.
  void document(const fs::path& file, const std::string& firstLine = "worker new") {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << firstLine << "\n";
  }

  // The browser's list, once it has listed its folder.
  ui::ListView& listed() {
    // The wait ends on any state other than loading, so a failed listing ends it as well, which
    // the retry test relies on. EXPECT is used because a gtest ASSERT returns without a value and
    // does not compile in a function that returns a reference.
    EXPECT_TRUE(testing::pumpUntil([&] {
      auto* state = dynamic_cast<ui::LoadStateView*>(testing::maybeFind(window_, "learning-files-load"));
      return state && state->state() != ui::LoadState::loading;
    }, "the listing"));
    testing::pump();
    return testing::find<ui::ListView>(window_, "learning-files-list", ui::Reach::all);
  }
  // The keys come from the model and not from the widgets, so rows outside the visible part of the
  // list are counted too.
  std::vector<std::string> rowKeys() {
    ui::ListView& list = listed();
    std::vector<std::string> keys;
    for (int index = 0; index < list.model().count(); ++index) keys.push_back(list.model().keyAt(index));
    return keys;
  }
  std::string row(const fs::path& path) { return "learning-entry-" + path.string(); }
  void openBrowser() {
    testing::press(window_, "redez-upload");
    testing::pump();
    ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "learning-files") != nullptr; }, "the browser"));
  }
  // Waits for the current folder before pressing, as the row has to be there. It does not wait for
  // the folder being opened; the next listed() does that.
  void enter(const fs::path& folder) {
    (void)listed();
    testing::press(dynamic_cast<Gtk::Button&>(testing::findRow(window_, row(folder))));
    testing::pump();
  }
  // Turns a document's tick over: a second call on the same file takes the tick away again.
  void tick(const fs::path& file) {
    (void)listed();
    testing::tap(testing::findRow(window_, row(file)));
    testing::pump();
  }
  void finishRun(DiroRedezAzedaruzPage& page) {
    // The long limit leaves room for a real Python process to start and answer for each document.
    ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the run", 20s));
    testing::pump();
  }
  // Paths in the order in which the worker received them. Each log entry is JSON whose "line" is a
  // string holding the request, again as JSON, hence the two parses. Without a log file the stream
  // yields nothing and the result is empty.
  std::vector<std::string> importedPaths() const {
    std::vector<std::string> paths;
    std::ifstream log(worker_ / "requests.log");
    for (std::string entry; std::getline(log, entry);) {
      paths.push_back(platform::parseJson(platform::parseJson(entry, "log")["line"].get<std::string>(), "line")["path"]);
    }
    return paths;
  }

  // The order of these members matters: the HOME variable and worker_ are built from home_, and
  // presented_ needs root_. Destruction runs the other way, so the temporary folder goes last.
  testing::TemporaryDirectory home_;
  testing::ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  fs::path worker_ = home_ / ".local/share/diro/ostrel-corpus";
  std::string user_ = "uid-1";
  std::shared_ptr<FakeAccount> controller_ = std::make_shared<FakeAccount>();
  std::shared_ptr<DiroRedezAzedaruzClient> client_;
  testing::TestWindow window_;
  Gtk::Box root_;
  testing::Presented presented_{root_, testing::allPresentations().front()};
  ui::Navigator navigator_;
};

// One document for each outcome. The summary counts all three, while only the failed one gets a
// line of its own.
TEST_F(RedezAzedaruzPageTest, ThreeDocumentsEndInTheSummaryAndALinePerFailure) {
  const fs::path documents = home_ / "Documents";
  document(documents / "Notes.txt", "worker new");
  document(documents / "Journal.docx", "worker dup");
  document(documents / "Scan.pdf", "worker error-no_extractable_text");
  DiroRedezAzedaruzPage& page = open();
  EXPECT_FALSE(testing::showsText(window_, "Sign in on your phone to add your words to Redez Azedaruz."));
  EXPECT_TRUE(testing::showsText(window_, "DOC \u00b7 DOCX \u00b7 TXT \u00b7 PDF"));
  openBrowser();
  EXPECT_EQ(testing::find<Gtk::Label>(window_, "learning-files-path").get_text(), home_.path().string());
  EXPECT_EQ(rowKeys(), std::vector<std::string>{row(documents)}) << "the worker's hidden folder is not listed";
  // With nothing ticked there is nothing to upload, so the button starts disabled.
  EXPECT_FALSE(testing::find<Gtk::Button>(window_, "learning-files-upload").get_sensitive());
  enter(documents);
  for (const char* name : {"Notes.txt", "Journal.docx", "Scan.pdf"}) tick(documents / name);
  EXPECT_EQ(testing::find<Gtk::Button>(window_, "learning-files-upload").get_label(), "Upload 3 documents");
  testing::press(window_, "learning-files-upload");
  testing::pump();
  EXPECT_TRUE(testing::maybeFind(window_, "redez"));
  finishRun(page);
  EXPECT_EQ(page.resultText(), "1 imported \u00b7 1 duplicate \u00b7 1 failed.");
  EXPECT_EQ(page.failureLines(),
            std::vector<std::string>{"Scan.pdf: No readable text was found. Image-only PDFs need OCR before upload."});
  EXPECT_TRUE(testing::showsText(window_, "1 imported \u00b7 1 duplicate \u00b7 1 failed."));
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "redez-failure-0"),
                                 "Scan.pdf: No readable text was found. Image-only PDFs need OCR before upload."));
  // All three were sent in the order of the ticks; the duplicate in the middle did not keep the
  // last one from being tried.
  EXPECT_EQ(importedPaths(), (std::vector<std::string>{(documents / "Notes.txt").string(), (documents / "Journal.docx").string(),
                                                       (documents / "Scan.pdf").string()}));
  EXPECT_FALSE(page.progressText());
  EXPECT_TRUE(testing::find<Gtk::Button>(window_, "redez-upload").get_sensitive());
}

TEST_F(RedezAzedaruzPageTest, ClosingTheBrowserWithoutAChoiceEndsTheRunQuietly) {
  DiroRedezAzedaruzPage& page = open();
  openBrowser();
  // The run begins with the browser and not with the first import, so the page is busy while the
  // user is still choosing.
  EXPECT_TRUE(page.busy());
  testing::press(window_, "diro-app-bar-back");
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the run ended"));
  EXPECT_FALSE(page.resultText());
  // The log appears with the first request, so its absence shows that none was made.
  EXPECT_FALSE(fs::exists(worker_ / "requests.log")) << "no worker was started";
}

TEST_F(RedezAzedaruzPageTest, AFolderIsListedTwoHundredEntriesAPage) {
  const fs::path many = home_ / "Documents" / "Many";
  // 450 files make pages of 200, 200 and 50, so the test sees a full page, a second full one and a
  // partly filled last one.
  for (int index = 0; index < 450; ++index) document(many / ("note-" + std::to_string(index) + ".txt"));
  open();
  openBrowser();
  enter(home_ / "Documents");
  enter(many);
  struct Step {
    std::size_t rows;
    bool next;
  };
  for (const Step step : {Step{200, true}, Step{200, true}, Step{50, false}}) {
    SCOPED_TRACE(step.rows);
    EXPECT_EQ(rowKeys().size(), step.rows);
    // The button for the next page is enabled only while entries remain, so it is off on the page
    // of 50.
    EXPECT_EQ(testing::find<Gtk::Button>(window_, "learning-files-next").get_sensitive(), step.next);
    if (step.next) {
      testing::press(window_, "learning-files-next");
      testing::pump();
    }
  }
  EXPECT_TRUE(testing::find<Gtk::Button>(window_, "learning-files-previous").get_sensitive());
  testing::press(window_, "learning-files-previous");
  testing::pump();
  // Going from 50 rows back to 200 shows that the page really changed.
  EXPECT_EQ(rowKeys().size(), 200u);
}

TEST_F(RedezAzedaruzPageTest, OnlyDocumentsAndFoldersAreOfferedAndLinksAreNotFollowed) {
  const fs::path documents = home_ / "Documents";
  // Each file has the same content, so only the name can decide. Notes.TXT and Plan.Pdf check that
  // the case of the extension is ignored; the others have a wrong extension, a leading dot or no
  // extension.
  for (const char* name : {"Notes.TXT", "Plan.Pdf", "archive.zip", ".hidden.txt", "README"}) document(documents / name);
  fs::create_directories(documents / "Sub");
  // Both links point at entries that are listed themselves, so they can be missing only because
  // they are links.
  fs::create_symlink(documents / "Notes.TXT", documents / "link.txt");
  fs::create_directory_symlink(documents / "Sub", documents / "Linked folder");
  open();
  openBrowser();
  enter(documents);
  std::vector<std::string> keys = rowKeys();
  // Sorted so that the comparison does not depend on the order in which the browser lists its
  // entries.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{row(documents / "Notes.TXT"), row(documents / "Plan.Pdf"), row(documents / "Sub")}));
  // The parent folder goes up, and is refused at the root.
  testing::press(window_, "learning-files-parent");
  testing::pump();
  EXPECT_EQ(testing::find<Gtk::Label>(window_, "learning-files-path").get_text(), home_.path().string());
}

// The upload follows the order of ticking, not the names or the folders, and keeps it when the
// user moves between folders.
TEST_F(RedezAzedaruzPageTest, TicksKeepTheirOrderAcrossFolders) {
  const fs::path documents = home_ / "Documents";
  document(documents / "A.txt");
  document(documents / "B.txt");
  document(documents / "Sub" / "C.md");
  DiroRedezAzedaruzPage& page = open();
  openBrowser();
  enter(documents);
  tick(documents / "B.txt");
  tick(documents / "A.txt");
  enter(documents / "Sub");
  tick(documents / "Sub" / "C.md");
  testing::press(window_, "learning-files-parent");
  testing::pump();
  (void)listed();
  EXPECT_TRUE(dynamic_cast<Gtk::CheckButton&>(testing::findRow(window_, row(documents / "B.txt"))).get_active())
      << "a tick is kept across folders";
  // Unticked and ticked again, a document goes to the end.
  tick(documents / "B.txt");
  tick(documents / "B.txt");
  testing::press(window_, "learning-files-upload");
  testing::pump();
  finishRun(page);
  // The ticks were B, A, C. Taking B away leaves A, C, and ticking it again puts it last: A, C, B.
  EXPECT_EQ(importedPaths(), (std::vector<std::string>{(documents / "A.txt").string(), (documents / "Sub" / "C.md").string(),
                                                       (documents / "B.txt").string()}));
  EXPECT_EQ(page.resultText(), "3 imported \u00b7 0 duplicate \u00b7 0 failed.");
}

TEST_F(RedezAzedaruzPageTest, AFolderThatCannotBeReadOffersARetry) {
  const fs::path documents = home_ / "Documents";
  fs::create_directories(documents / "Gone");
  open();
  openBrowser();
  enter(documents);
  (void)listed();
  // Gone between the listing and the tap.
  fs::remove(documents / "Gone");
  // The old listing still shows the row, so it can be pressed although the folder no longer
  // exists, and the listing that follows fails.
  enter(documents / "Gone");
  (void)listed();
  auto& retry = testing::find<Gtk::Button>(window_, "learning-files-load-retry");
  EXPECT_EQ(retry.get_label(), "Unable to read folder. Retry");
  // This creates the folder again along with the file, so the retry reads the same path and now
  // succeeds.
  document(documents / "Gone" / "Back.txt");
  testing::press(retry);
  testing::pump();
  EXPECT_EQ(rowKeys(), std::vector<std::string>{row(documents / "Gone" / "Back.txt")});
}

TEST_F(RedezAzedaruzPageTest, AnotherUserStopsTheRunAndEndsThePage) {
  const fs::path documents = home_ / "Documents";
  // The held import keeps the run at its first document, so the user changes while a request is
  // open and a second document is waiting.
  document(documents / "First.txt", "worker held");
  document(documents / "Second.txt");
  DiroRedezAzedaruzPage& page = open();
  openBrowser();
  enter(documents);
  tick(documents / "First.txt");
  tick(documents / "Second.txt");
  testing::press(window_, "learning-files-upload");
  testing::pump();
  // Only once the worker has logged the first request is an import really under way.
  ASSERT_TRUE(testing::pumpUntil([&] { return importedPaths().size() == 1; }, "the first import"));
  EXPECT_TRUE(testing::showsText(window_, "Converting 1 of 2: First.txt"));
  // The user has to change before the notification, because the page asks for the current user
  // when it is told.
  user_ = "uid-2";
  controller_->changed();
  testing::pump();
  std::ofstream(worker_ / "release") << "";
  // The condition is never true, so the loop runs for the whole 300 ms. That gives the released
  // worker time to answer and a second request, if one were made, time to show up in the log.
  platform::pumpMainLoopUntil([] { return false; }, 300ms);
  testing::pump();
  EXPECT_TRUE(page.accountEnded());
  EXPECT_FALSE(page.busy());
  EXPECT_FALSE(page.resultText()) << "a stopped run has no summary";
  EXPECT_TRUE(page.failureLines().empty());
  EXPECT_TRUE(client_->closed());
  EXPECT_EQ(importedPaths().size(), 1u) << "the second document is not sent";
  EXPECT_TRUE(testing::showsText(window_, "Sign in on your phone to add your words to Redez Azedaruz."));
  EXPECT_FALSE(testing::find<Gtk::Button>(window_, "redez-upload").get_sensitive());
  // The same user again changes nothing now.
  user_ = "uid-1";
  controller_->changed();
  testing::pump();
  // The end of an account is final for this page: its client is closed, and the return of the
  // first user does not enable the button.
  EXPECT_FALSE(testing::find<Gtk::Button>(window_, "redez-upload").get_sensitive());
}

TEST_F(RedezAzedaruzPageTest, TheBrowserClosesWhenItsUserIsNoLongerSignedIn) {
  DiroRedezAzedaruzPage& page = open();
  openBrowser();
  // An empty id stands for nobody signed in. The page has to close the browser it opened and also
  // end the run that was waiting for a choice.
  user_ = "";
  controller_->changed();
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "learning-files") == nullptr; }, "closed"));
  EXPECT_FALSE(page.busy());
  EXPECT_TRUE(page.accountEnded());
}

TEST_F(RedezAzedaruzPageTest, WithoutAClientThePageOnlyAsksToSignIn) {
  // The null client alone puts the page in this state; user_ still holds an id. The about dialog
  // has to work all the same.
  open(/*signedIn=*/false);
  EXPECT_TRUE(testing::showsText(window_, "Sign in on your phone to add your words to Redez Azedaruz."));
  EXPECT_FALSE(testing::find<Gtk::Button>(window_, "redez-upload").get_sensitive());
  testing::press(window_, "redez-about");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "redez-about-close") != nullptr; }, "about"));
  EXPECT_TRUE(testing::showsText(window_, "Your spoken word"));
  const std::string about = testing::find<Gtk::Label>(window_, "redez-about-text").get_text();
  // rfind() with position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(about.rfind("\u201cIn the beginning was the Word", 0), 0u);
  EXPECT_NE(about.find("explain any missing history.\u201d\n\nUpload your DOC, DOCX, TXT or PDF documents here."), std::string::npos);
  testing::press(window_, "redez-about-close");
  testing::pump();
}

// docs/redez-azedaruz-360x720.png is the first of these screenshots.
TEST_F(RedezAzedaruzPageTest, ThePageAfterARunInEachPresentation) {
  const fs::path documents = home_ / "Documents";
  document(documents / "Notes.txt", "worker new");
  document(documents / "Journal.docx", "worker dup");
  document(documents / "Scan.pdf", "worker error-no_extractable_text");
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    // 360 and 1440 lie on either side of the width of 760 that the heading check below uses. Each
    // pass builds its own window and navigator and leaves those of the fixture alone.
    for (auto [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
      SCOPED_TRACE(look.name + " " + std::to_string(width));
      testing::TestWindow window(width, height);
      Gtk::Box root;
      testing::Presented presented(root, look);
      ui::Navigator navigator;
      root.pack_start(navigator);
      window.show(root);
      auto user = [this] { return user_; };
      auto made = std::make_unique<DiroRedezAzedaruzPage>(std::make_shared<DiroRedezAzedaruzClient>(user, "uid-1"), controller_, user);
      DiroRedezAzedaruzPage& page = *made;
      auto route = std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"redez"});
      (void)navigator.push(route);
      testing::pumpFrame(navigator);
      testing::press(window, "redez-upload");
      ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window, "learning-files") != nullptr; }, "the browser"));
      // listed() searches the fixture's window, so this test counts rows for itself. A list that
      // is not there yet counts as 0 and the wait goes on.
      auto rows = [&] {
        auto* list = dynamic_cast<ui::ListView*>(testing::maybeFind(window, "learning-files-list", ui::Reach::all));
        return list ? list->model().count() : 0;
      };
      // HOME shows one row, Documents, and that folder shows three, so the counts tell which
      // listing has arrived.
      ASSERT_TRUE(testing::pumpUntil([&] { return rows() == 1; }, "listed"));
      testing::pump();
      testing::press(dynamic_cast<Gtk::Button&>(testing::findRow(window, row(documents))));
      ASSERT_TRUE(testing::pumpUntil([&] { return rows() == 3; }, "the documents"));
      testing::pump();
      for (const char* name : {"Notes.txt", "Journal.docx", "Scan.pdf"}) {
        testing::tap(testing::findRow(window, row(documents / name)));
        testing::pump();
      }
      testing::press(window, "learning-files-upload");
      ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the run", 20s));
      testing::pumpFrame(page);
      testing::pumpFrame(page);
      EXPECT_EQ(testing::maybeFind(window, "redez-heading") != nullptr, width >= 760);
      testing::saveScreenshot(window.window(), look.screenshotName("redez-azedaruz-" + std::to_string(width) + "x" + std::to_string(height)));
      // The route goes while this pass's window and navigator still exist, and the pump finishes
      // its removal before they are destroyed.
      navigator.removeRoute(route);
      testing::pump();
      // The worker's folder is shared by all passes, so the log is deleted to let the next one
      // start without old requests.
      fs::remove(worker_ / "requests.log");
    }
  }
}

}  // namespace
}  // namespace diro::university::test
