// The browser screen's bookmarks and its browser connection: what a stored list loads as, a
// save that keeps the order and marks Dodure's entry, the bookmark dialog, and the pairing of a
// desktop host (whose transport here only records where it was sent: the host itself lives on
// a private address no test reaches).

#include <diro/testing/preference_written.h>
#include "browser_page_fixture.h"

#include <diro/accounts/browser_host_profile.h>
#include <diro/browser/surfer_store.h>
#include <diro/jobs/testing/signed_in_jobs_service.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/testing/test_certificate_authority.h>
#include <diro/ui/text_field.h>

#include <gtkmm/clipboard.h>
#include <gtkmm/textview.h>

#include <fstream>
#include <sstream>

namespace diro::browser::testing {
namespace {

using platform::Json;
using platform::OrderedJson;

// The end is exclusive: addresses(0, 50) runs from page0 to page49, so it equals the first fifty
// entries of addresses(0, 60).
std::vector<std::string> addresses(int from, int count) {
  std::vector<std::string> made;
  for (int i = from; i < from + count; ++i) made.push_back("https://page" + std::to_string(i) + ".example.com/");
  return made;
}

// A transport to the paired host that only says where it was asked to go.
class RecordingHostTransport final : public OstrelBrowserTransport {
 public:
  // Keeps a reference, so the vector must outlive the transport and whatever page holds it.
  explicit RecordingHostTransport(std::vector<std::string>& asked) : asked_(asked) {}
  platform::Task<std::shared_ptr<OstrelBrowserMessageStream>> connect(std::string streamUri, std::string) override {
    asked_.push_back(streamUri);
    throw OstrelBrowserFailure::fromCode("browser_unavailable");
    // Not reached, but a co_return makes this function a coroutine: the throw above goes through
    // the task's promise instead of straight out of the call. request ends the same way for the
    // same reason.
    co_return nullptr;
  }
  platform::Task<Json> request(std::string method, std::string uri, std::string,
                               std::optional<OrderedJson>) override {
    // The blank between method and address tells these entries from those of connect, which hold
    // the address alone.
    asked_.push_back(method + " " + uri);
    throw OstrelBrowserFailure::fromCode("browser_unavailable");
    co_return Json();
  }
  // This is a plain function, so the exception reaches the caller directly, not through a task.
  void send(const OrderedJson&) override { throw StateError("Browser disconnected"); }
  platform::Task<void> close(bool) override { co_return; }

 private:
  std::vector<std::string>& asked_;
};

class BrowserBookmarksTest : public BrowserPageTest {
 protected:
  // The list is kept per user, so the key follows the uid of the account at the time of the call.
  std::string bookmarkKey() const { return "diro.browser.bookmarks." + account.uid; }
  void openMenuItem(const char* key) {
    screen::press(*window, "diro-remote-bookmarks");
    // The items appear some time after the press, so the helper waits for the wanted one before
    // pressing it.
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, key) != nullptr; }, "the menu"));
    screen::press(*window, key);
    settle();
  }
  // A pairing text of the host program for a private address.
  std::string phoneSetup() const {
    std::string body;
    std::istringstream lines(authority_.caPem());
    for (std::string line; std::getline(lines, line);) {
      // rfind with position 0 is a prefix test. It drops the BEGIN and END lines of the PEM text
      // and joins the base64 lines between them, so that the fingerprint is the SHA-256 of the
      // decoded certificate and not of its text form.
      if (line.rfind("-----", 0) != 0) body += line;
    }
    const std::string fingerprint = platform::sha256Hex(platform::ByteView(platform::base64Decode(body)));
    return OrderedJson{{"schema", accounts::kKelvaneSchema},
                       {"serverId", "0123456789abcdef0123456789abcdef"},
                       {"origin", "https://192.168.1.20:8789"},
                       {"certificateAuthority", authority_.caPem()},
                       {"fingerprint", fingerprint}}
        .dump();
  }
  // Opens "Browser connection", pastes `setup` into its field (nothing when empty) and presses
  // the action `key`.
  void chooseConnection(const std::string& setup, const char* key) {
    screen::press(*window, "diro-remote-connection");
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "diro-host-setup") != nullptr; }, "the dialog"));
    // With an empty setup the field is left as the dialog shows it, which suits the cloud choice
    // and the test of a missing setup.
    if (!setup.empty()) {
      auto& field = screen::find<ui::MultilineTextField>(*window, "diro-host-setup");
      Gtk::Clipboard::get()->set_text(setup);
      screen::pump();
      screen::typeInto(field, "");
      screen::pressKey(field.textView(), GDK_KEY_v, GDK_CONTROL_MASK);
      // GTK delivers a paste through the main loop, so the action is pressed only after the field
      // holds the whole text.
      ASSERT_TRUE(screen::pumpUntil([&] { return field.controller().text() == setup; }, "the pasted setup"));
    }
    screen::press(*window, key);
    settle();
  }
  // Gives nullopt when nothing is stored under the key of the current account.uid, which the tests
  // use to tell an unpaired user from a paired one.
  std::optional<std::string> storedHost() {
    preferences.reload();
    return preferences.getString(accounts::DiroBrowserHostPreferences::keyFor(account.uid));
  }

  diro::testing::TestCertificateAuthority authority_{{"kelvane.test"}};
};

TEST_F(BrowserBookmarksTest, AStoredListLoadsItsFirstFiftyPublicAddresses) {
  std::vector<std::string> stored = addresses(0, 60);
  // The plain http address goes in at index 3, within the first fifty. As page49 is still
  // expected, it must be left out before the limit is counted; otherwise the list would end at
  // page48.
  stored.insert(stored.begin() + 3, "http://plain.example.com/");
  ASSERT_TRUE(diro::testing::written(preferences.setStringList(bookmarkKey(), stored)));
  show();
  const std::vector<std::string> expected = addresses(0, 50);
  EXPECT_EQ(page->bookmarks(), expected);

  openMenuItem("diro-bookmark-view");
  // Fifty entries are numbered 0 to 49. Waiting for the last one first keeps the check for number
  // 50 from passing merely because the dialog is not filled yet.
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "diro-bookmark-49") != nullptr; }, "the dialog"));
  EXPECT_EQ(screen::maybeFind(*window, "diro-bookmark-50", ui::Reach::all), nullptr);
  screen::press(*window, "diro-bookmark-2");
  ASSERT_TRUE(screen::pumpUntil([&] { return !sessionQueries().empty(); }, "the chosen page"));
  EXPECT_EQ(sessionQueries().at(0), "https://page2.example.com/");
}

TEST_F(BrowserBookmarksTest, WithoutBookmarksTheDialogSaysHowToMakeOne) {
  show();
  // The save item is looked up without opening the menu, and before any session exists.
  EXPECT_FALSE(screen::find<Gtk::Widget>(*window, "diro-bookmark-save", ui::Reach::all).get_sensitive())
      << "no page to save";
  openMenuItem("diro-bookmark-view");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Open a page and choose Save bookmark."); }, "the dialog"));
}

TEST_F(BrowserBookmarksTest, AStoreThatRefusesTheWriteChangesNothingAndSaysNothing) {
  // Nothing is stored there, and nothing can be: not even the superuser makes folders in /proc.
  platform::PreferenceStore broken("/proc/diro-browser-test/preferences.json");
  // The page alone gets the broken store; the other dependencies stay as they are, so a session
  // and a frame work as usual up to the save.
  DiroRemoteBrowserPageOptions made = options();
  made.dependencies.preferences = &broken;
  show(std::move(made));
  EXPECT_TRUE(page->bookmarks().empty());
  openSession("example.com");
  showFrame();
  openMenuItem("diro-bookmark-save");
  // A refused write leaves no sign to wait for, so the test gives a wrong change or message time
  // to appear before it checks that there is none.
  settle();
  EXPECT_TRUE(page->bookmarks().empty()) << "nothing changes";
  EXPECT_EQ(window->host().currentSnackBar(), nullptr) << "and nothing is said";
}

TEST_F(BrowserBookmarksTest, SavingABookmarkedPageKeepsTheOrderAndMarksItsDodureEntry) {
  // The page to be saved already stands in the middle. Saving it again must neither add a second
  // entry nor move it to the end, so the list is later compared with this one as a whole.
  const std::vector<std::string> stored = {"https://a.example.com/", "https://www.example.com/",
                                           "https://b.example.com/"};
  ASSERT_TRUE(diro::testing::written(preferences.setStringList(bookmarkKey(), stored)));
  // Replaces the three default sites before the page is shown. The address equals that of the
  // frame sent below, which is what links the entry to the bookmark.
  sites = {OrderedJson{{"url", "https://www.example.com/"}, {"title", "Example"}, {"why", "Examples."}}};
  show();
  screen::press(*window, "diro-remote-surfer");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Example"); }, "the proposed site")) << text();

  openSession("example.com");
  showFrame();  // the page's address: https://www.example.com/
  openMenuItem("diro-bookmark-save");
  settle();
  EXPECT_EQ(page->bookmarks(), stored);
  preferences.reload();
  EXPECT_EQ(preferences.getStringList(bookmarkKey()), stored);
  const auto store = SurferFileStore::forOwner(account.uid, home.path() / "data");
  // The mark is written to a file of its own, apart from the preferences, so the file is read
  // afresh at each look until the mark is there. The search is for the exact text, without a blank
  // after the colon.
  ASSERT_TRUE(screen::pumpUntil(
      [&] {
        std::ifstream file(store->path());
        std::stringstream content;
        content << file.rdbuf();
        return content.str().find("\"bookmarked\":true") != std::string::npos;
      },
      "the bookmarked entry"));

  // A new page joins at the end.
  showFrame(Json{{"url", "https://c.example.com/"}, {"urlOrigin", "https://c.example.com"}});
  openMenuItem("diro-bookmark-save");
  std::vector<std::string> longer = stored;
  longer.push_back("https://c.example.com/");
  EXPECT_TRUE(screen::pumpUntil([&] { return page->bookmarks() == longer; }, "the new bookmark"));
}

// The screen closes while a bookmark is being written: the write ends, and the save touches
// nothing of the screen that is gone.
TEST_F(BrowserBookmarksTest, ABookmarkWhoseWriteEndsAfterTheScreenClosedTouchesNothing) {
  show();
  openSession("example.com");
  showFrame();
  // Earlier steps may have written too, so the wait below counts from here: with 2 writes so far
  // it waits for the third.
  const int writesBefore = storeWrites.writes();
  storeWrites.hold();
  openMenuItem("diro-bookmark-save");
  // The screen must close while the write is under way. Without this wait closePage could come
  // before the write began, and the test would cover another case.
  ASSERT_TRUE(storeWrites.waitForWrites(writesBefore + 1)) << "the bookmark is being written";
  closePage();
  storeWrites.release();
  // Gives the rest of the save time to run with the page gone; if it touched the screen, it would
  // do so here.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  preferences.reload();
  EXPECT_EQ(preferences.getStringList(bookmarkKey()), std::vector<std::string>{"https://www.example.com/"})
      << "the write under way still lands";
}

TEST_F(BrowserBookmarksTest, ADodureEntryThatCannotBeMarkedSaysTheBookmarkWasNotSaved) {
  sites = {OrderedJson{{"url", "https://www.example.com/"}, {"title", "Example"}, {"why", "Examples."}}};
  show();
  screen::press(*window, "diro-remote-surfer");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Example"); }, "the proposed site")) << text();
  // The Dodure entries' file can no longer be replaced: a folder stands in its place.
  const auto store = SurferFileStore::forOwner(account.uid, home.path() / "data");
  // The file has to go first, since a directory cannot be created where a regular file stands.
  // This comes after the site is shown and before the save, so that the marking is the step that
  // fails.
  std::filesystem::remove(store->path());
  std::filesystem::create_directories(store->path());

  openSession("example.com");
  showFrame();
  openMenuItem("diro-bookmark-save");
  ASSERT_TRUE(screen::pumpUntil([&] { return window->host().currentSnackBar() != nullptr; }, "the sentence"));
  EXPECT_TRUE(shows("Could not save this bookmark.")) << text();
}

TEST_F(BrowserBookmarksTest, AnEmptySetupIsRefusedAndTheStoredHostStays) {
  show();
  platform::runUntilComplete(
      accounts::DiroBrowserHostPreferences(preferences).save(account.uid, accounts::DiroBrowserHostProfile::parse(phoneSetup())));
  const std::optional<std::string> before = storedHost();
  // Without a stored host the comparison at the end would hold for two empty values and prove
  // nothing.
  ASSERT_TRUE(before);
  chooseConnection("", "diro-host-mac");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Use a valid Phone Setup exported by Kelvane."); }, "the sentence"))
      << text();
  EXPECT_EQ(storedHost(), before);
}

TEST_F(BrowserBookmarksTest, AChoiceMadeAfterAnotherUserSignedInIsIgnored) {
  show();
  platform::runUntilComplete(
      accounts::DiroBrowserHostPreferences(preferences).save(account.uid, accounts::DiroBrowserHostProfile::parse(phoneSetup())));
  screen::press(*window, "diro-remote-connection");
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "diro-host-cloud") != nullptr; }, "the dialog"));
  // Copied before the switch, so the check at the end asks for the first user's key whatever
  // account.uid holds by then.
  const std::string firstUser = account.uid;
  switchUser();
  // The dialog was opened for the first user and is still up. For that user this choice would
  // remove the pairing, as the test of connecting shows when it goes back to the cloud.
  screen::press(*window, "diro-host-cloud");
  settle();
  preferences.reload();
  EXPECT_TRUE(preferences.getString(accounts::DiroBrowserHostPreferences::keyFor(firstUser)).has_value())
      << "the first user's host stays paired";
}

TEST_F(BrowserBookmarksTest, CancellingTheConfirmationStoresNothingAndKeepsTheSession) {
  show();
  openSession("example.com");
  // Kept to compare addresses later: the same controller together with no delete request shows
  // that the session was neither replaced nor ended.
  OstrelBrowserController* session = page->controller();
  chooseConnection(phoneSetup(), "diro-host-mac");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Confirm your MacBook"); }, "the confirmation")) << text();
  const std::string shown = screen::textOf(screen::find<Gtk::Widget>(*window, "diro-host-fingerprint"));
  // Checks the address and the wording before the fingerprint; the authority's certificate, and
  // with it the fingerprint, is not spelled out here.
  EXPECT_NE(shown.find("https://192.168.1.20:8789\n\nCompare this fingerprint with your Mac:\n"), std::string::npos)
      << shown;
  screen::press(*window, "diro-host-confirm-cancel");
  settle();
  EXPECT_EQ(storedHost(), std::nullopt);
  EXPECT_EQ(page->controller(), session);
  EXPECT_TRUE(browser.service.requestsOf(FakeBrowserService::kDelete).empty());
}

TEST_F(BrowserBookmarksTest, ConnectingStoresTheHostAndTheNextSessionGoesThere) {
  std::vector<std::string> asked;
  DiroRemoteBrowserPageOptions made = options();
  // Takes the place of the real connection to the paired host. The vector is captured by reference
  // and collects what every transport made here is asked for.
  made.dependencies.hostTransport = [&asked](const accounts::DiroBrowserHostProfile&) {
    return std::make_shared<RecordingHostTransport>(asked);
  };
  show(std::move(made));
  openSession("example.com");
  chooseConnection(phoneSetup(), "diro-host-mac");
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "diro-host-connect") != nullptr; }, "the confirmation"));
  screen::press(*window, "diro-host-connect");
  // An address alone would show that the attempt began; connecting must be over as well before the
  // stored host and the ended session are checked.
  ASSERT_TRUE(screen::pumpUntil([&] { return !asked.empty() && !page->connecting(); }, "the host session")) << text();
  EXPECT_TRUE(storedHost().has_value());
  // The leading blank makes this match an entry of request, such as a method followed by the
  // address, and not one of connect.
  EXPECT_NE(asked.at(0).find(" https://192.168.1.20:8789/api/v1/ostrel/browser/"), std::string::npos) << asked.at(0);
  EXPECT_EQ(browser.service.requestsOf(FakeBrowserService::kDelete).size(), 1u) << "the cloud session ended first";
  // The host's refusal comes back through the loop after the connection attempt ended.
  EXPECT_TRUE(screen::pumpUntil([&] { return shows("Browser connection unavailable. Try opening the address again."); },
                                "the host's refusal"))
      << text();

  // Back to the cloud with an empty address bar: no session at all.
  screen::find<ui::TextField>(*window, "diro-remote-address").controller().clear();
  chooseConnection("", "diro-host-cloud");
  settle();
  EXPECT_EQ(storedHost(), std::nullopt);
  EXPECT_EQ(page->controller(), nullptr);
  // The one session is the cloud session opened at the start; going back to the cloud added none.
  EXPECT_EQ(browser.service.sessionIds().size(), 1u);
}

}  // namespace
}  // namespace diro::browser::testing

namespace diro::browser::testing {
namespace {

// Gives the assistant's tests a suite name of their own while they keep the helpers and the fakes
// of the bookmark tests.
class BrowserAssistantTest : public BrowserBookmarksTest {};

TEST_F(BrowserAssistantTest, FillApplicationComesWithABindingAndWaitsForTheSession) {
  show();
  EXPECT_EQ(screen::maybeFind(*window, "diro-remote-fill"), nullptr) << "absent without a binding";

  std::vector<Json> asked;
  // Answers the scan with a form that has no fields, which is enough for the assistant to open and
  // ask. The handler keeps each request body for the checks below.
  browser.service.route("sessions/*/application", [&asked](const diro::testing::RecordedRequest& request) {
    asked.push_back(request.json());
    return diro::testing::ScriptedResponse::json(Json{{"protocol", "diro.application.v1"},
                                                      {"url", "https://apply.example.com/form"},
                                                      {"revision", std::string(64, 'b')},
                                                      {"fields", Json::array()}});
  });
  DiroRemoteBrowserPageOptions made = options();
  made.applicationAssist = diro::testing::signedInJobsService(account);
  // Showing a second page closes the first, so both cases, without and with the binding, run on
  // one fixture.
  show(std::move(made));
  // With the binding the button exists but cannot be pressed until there is a session; find,
  // unlike maybeFind above, is used where the widget must be there.
  EXPECT_FALSE(screen::find<Gtk::Widget>(*window, "diro-remote-fill").get_sensitive()) << "no session yet";
  openSession("example.com");
  showFrame();
  screen::press(*window, "diro-remote-fill");
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "diro-application-assistant") != nullptr; },
                                "the assistant"));
  ASSERT_TRUE(screen::pumpUntil([&] { return !asked.empty(); }, "the assistant's scan"));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  // The whole body is compared, so a further field in the first request would fail the test.
  EXPECT_EQ(asked.at(0), (Json{{"action", "scan"}}));
}

}  // namespace
}  // namespace diro::browser::testing
