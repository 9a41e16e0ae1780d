// The browser screen's session: what the address bar opens, navigating a ready session, the
// sentences of what fails, an account change, the OAuth hand-off and download notices.

#include "browser_page_fixture.h"

#include <diro/accounts/browser_oauth_handoff.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/text_field.h>

#include <gtkmm/entry.h>

#include <diro/testing/preference_written.h>
#include <diro/platform/private_files.h>

#include <filesystem>

namespace diro::browser::testing {
namespace {

using platform::Json;

// Goes through one page's addresses in turn: a host, a search and three refusals. The number of
// sessions opened must grow for the first two and then stay.
TEST_F(BrowserPageTest, TheAddressBarOpensAHostASearchOrRefusesAnAddress) {
  show();
  EXPECT_TRUE(shows("Dodure")) << "the empty viewport";
  openSession("example.com");
  // A bare host gets the https scheme and a closing slash.
  EXPECT_EQ(sessionQueries(), (std::vector<std::string>{"https://example.com/"}));

  // A session that failed is left for a new one.
  browser.service.stream()->sendText(Json{{"type", "error"}, {"code", "browser_unavailable"}}.dump());
  // The failure has to be known before the next address is entered: on a session that is still
  // ready, Enter would navigate it and open nothing new.
  ASSERT_TRUE(screen::pumpUntil([&] { return page->controller()->errorMessage().has_value(); }, "the failure"));
  openSession("two words");
  ASSERT_EQ(sessionQueries().size(), 2u);
  EXPECT_EQ(sessionQueries()[1].rfind("https://", 0), 0u) << sessionQueries()[1];
  EXPECT_NE(sessionQueries()[1].find("q=two"), std::string::npos) << sessionQueries()[1];

  struct Refused {
    const char* typed;
    const char* sentence;
  };
  // Plain http, a blank address and a private network address each have a sentence of their own,
  // so the user can tell why nothing opened.
  for (const Refused& refused : {Refused{"http://example.com/", "Unsupported address."},
                                 Refused{"   ", "Invalid address."},
                                 Refused{"https://192.168.1.20/", "Use a public HTTPS website."}}) {
    SCOPED_TRACE(refused.typed);
    // In the first round this ends the session the search opened, so that the address below asks
    // for a new session and not for a navigation.
    browser.service.stream()->sendText(Json{{"type", "error"}, {"code", "browser_unavailable"}}.dump());
    ASSERT_TRUE(screen::pumpUntil([&] { return page->controller()->errorMessage().has_value(); }, "the failure"));
    enterAddress(refused.typed);
    ASSERT_TRUE(screen::pumpUntil([&] { return shows(refused.sentence); }, "the sentence")) << text();
    // The two are those of the host and the search.
    EXPECT_EQ(sessionQueries().size(), 2u) << "nothing opens";
  }
}

// A preference file the store refuses to read (here: not private) leaves the screen without
// its bookmarks and its pairing, but its sessions still open, on the browser service.
TEST_F(BrowserPageTest, AnUnreadablePreferenceFileStillLetsSessionsOpen) {
  // The file has to exist before its permissions can be changed.
  ASSERT_TRUE(diro::testing::written(preferences.setString("diro.unrelated", "kept")));
  // Adding keeps the owner's own rights, so the process could still read the file: it is refused
  // for being readable by others.
  std::filesystem::permissions(preferences.file(), std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  // Makes the store go back to the file, or it could answer from what it read before the change.
  preferences.reload();
  // Proves that reading now fails; without this, the rest would pass just as well with a readable
  // file.
  ASSERT_THROW(preferences.getString("diro.unrelated"), platform::PrivateFileError);
  show();
  openSession("example.com");
  EXPECT_EQ(sessionQueries(), (std::vector<std::string>{"https://example.com/"}));
  // The unreadable pairing must not be reported as a failed connection.
  EXPECT_FALSE(shows("Browser connection unavailable. Try opening the address again."));
}

TEST_F(BrowserPageTest, EnterOnAReadySessionNavigatesIt) {
  show();
  openSession("example.com");
  showFrame();
  enterAddress("www.example.org/news");
  ASSERT_TRUE(screen::pumpUntil([&] { return !controlsOf("navigate").empty(); }, "the navigation"));
  // Lets a second navigation arrive, if Enter were to send one, before the count is taken.
  settle();
  const auto navigations = controlsOf("navigate");
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_EQ(navigations[0].at("url"), "https://www.example.org/news");
  // The navigation goes to the open session as a control, so the service is not asked for another
  // one.
  EXPECT_EQ(browser.service.sessionIds().size(), 1u) << "the session is kept";
}

TEST_F(BrowserPageTest, APageAddressDoesNotOverwriteTheAddressBeingEdited) {
  show();
  openSession("example.com");
  showFrame();
  auto& field = screen::find<ui::TextField>(*window, "diro-remote-address");
  EXPECT_EQ(field.controller().text(), "https://www.example.com/");
  // Typing nothing brings the cursor into the field and leaves its text. End then puts it behind
  // the last slash, so "draft" is added to the address and does not replace it.
  screen::typeInto(field, "");
  screen::pressKey(field, GDK_KEY_End);
  screen::typeInto(field, "draft");
  // A frame with a new address arrives during the edit; the draft has to survive it.
  showFrame(Json{{"url", "https://www.example.com/next"}});
  EXPECT_EQ(field.controller().text(), "https://www.example.com/draft");
  // Once the page has the focus, the page's address shows again.
  screen::clickAt(window->window(), onPage(10, 10));
  ASSERT_TRUE(screen::pumpUntil([&] { return !field.hasFocus(); }, "the page's focus"));
  // A new frame is sent because the check is about addresses that arrive after the field has lost
  // the focus.
  showFrame(Json{{"url", "https://www.example.com/later"}});
  EXPECT_EQ(field.controller().text(), "https://www.example.com/later");
}

TEST_F(BrowserPageTest, TheTypingBarSendsItsWholeTextAndATooLongOneEndsTheSessionsUse) {
  show();
  openSession("example.com");
  showFrame();
  // The typing bar makes the page smaller, and input is held back during a change of size. That is
  // why a frame has to follow before any text is sent.
  screen::press(*window, "diro-remote-keyboard");
  showFrame();  // the smaller view settles
  auto& typing = screen::find<ui::TextField>(*window, "diro-remote-typing");
  // The spaces at both ends are there to catch trimming, which would alter what the user typed
  // into a page's field.
  screen::typeInto(typing, "  two words ");
  screen::press(*window, "diro-remote-send-text");
  ASSERT_TRUE(screen::pumpUntil([&] { return !controlsOf("text").empty(); }, "the text"));
  EXPECT_EQ(controlsOf("text").at(0).at("text"), "  two words ") << "sent as typed";
  // The field is emptied once its text has gone, so a second press does not send it again.
  EXPECT_TRUE(typing.controller().text().empty());
  // Sending the text does not press Enter in the page: that is a separate button and a control of
  // type "key".
  screen::press(*window, "diro-remote-enter");
  ASSERT_TRUE(screen::pumpUntil([&] { return !controlsOf("key").empty(); }, "Enter"));
  EXPECT_EQ(controlsOf("key").at(0).at("key"), "Enter");

  screen::press(*window, "diro-remote-typing-visibility");
  EXPECT_TRUE(typing.obscureText());
  // The tooltip names what the next press does, so it offers to show the text while it is hidden.
  EXPECT_EQ(screen::find<Gtk::Widget>(*window, "diro-remote-typing-visibility").get_tooltip_text(), "Show typed text");

  // More than a page field takes: the controller refuses it, and nothing more is sent.
  typing.controller().setText(std::string(4097, 'x'));
  screen::press(*window, "diro-remote-send-text");
  ASSERT_TRUE(screen::pumpUntil(
      [&] { return shows("Connection interrupted. Open the address again; inputs are not replayed."); }, "the sentence"))
      << text();
  // After the refusal the session takes no more input, so its buttons are disabled until an
  // address is opened again.
  EXPECT_FALSE(screen::find<Gtk::Widget>(*window, "diro-remote-enter").get_sensitive());
  EXPECT_FALSE(screen::find<Gtk::Widget>(*window, "diro-remote-back").get_sensitive());
}

TEST_F(BrowserPageTest, WithoutAServiceOpeningSaysWhatIsMissing) {
  DiroRemoteBrowserPageOptions made = options();
  // Changed before show(), because the page is built from these options.
  made.settings.serviceBase.clear();
  show(std::move(made));
  enterAddress("example.com");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Secure browser service required"); }, "the sentence")) << text();
  // The missing service is noticed before any session is asked for.
  EXPECT_TRUE(browser.service.sessionIds().empty());
}

TEST_F(BrowserPageTest, AnotherUserEndsTheSessionAndNothingOpensForThem) {
  show();
  openSession("example.com");
  showFrame();
  // Kept from before the switch: the page drops its controller, and the test has to watch this
  // very stream close.
  auto stream = browser.service.stream();
  switchUser();
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Account changed. Close the browser and sign in again."); },
                                "the sentence"))
      << text();
  // From here on there is no controller, so nothing below may go through it.
  EXPECT_EQ(page->controller(), nullptr);
  // The first user's address must not stay on the screen for the next one.
  EXPECT_TRUE(screen::find<ui::TextField>(*window, "diro-remote-address").controller().text().empty());
  ASSERT_TRUE(screen::pumpUntil([&] { return !stream->isOpen(); }, "the stream's end"));
  // The session belongs to the first account, whose token the new user cannot give: the
  // service ends it on its own when the stream goes.
  EXPECT_TRUE(browser.service.requestsOf(FakeBrowserService::kDelete).empty());

  screen::press(*window, "diro-remote-home");
  settle();
  // The one session is the first user's, opened before the switch.
  EXPECT_EQ(browser.service.sessionIds().size(), 1u) << "Home opens nothing for another user";
  EXPECT_FALSE(screen::find<Gtk::Widget>(*window, "diro-remote-connection").get_sensitive());
}

TEST_F(BrowserPageTest, AnOAuthHandOffShowsTheOriginAndCompletesOnce) {
  browser.service.capabilities["oauthRedirectAvailable"] = true;
  // The same value goes into the start address, the expected redirect and the callback message. It
  // ties the answer to this request, so the three must stay equal.
  const std::string state(40, 'S');
  std::vector<std::string> completed;
  DiroRemoteBrowserPageOptions made = options();
  made.startAddress = "https://accounts.example.com/authorize?client=7&state=" + state;
  made.oauthRedirect.emplace("http://127.0.0.1:4000/callback", state);
  // A callback without a code would be noted as an empty string, which the comparison at the end
  // would catch. The list is declared before the options and the page, so the reference stays
  // valid.
  made.oauthCompletion = [&completed](const accounts::DiroBrowserOAuthCallback& callback) {
    completed.push_back(callback.code().value_or(""));
  };
  show(std::move(made));
  // No address is entered: the start address opens the session by itself.
  ASSERT_TRUE(screen::pumpUntil([&] { return browser.service.stream() != nullptr; }, "the OAuth session"));
  auto& field = screen::find<ui::TextField>(*window, "diro-remote-address");
  // Only the origin is shown, so the query with its state stays off the screen, and the field
  // cannot be edited to lead elsewhere.
  EXPECT_EQ(field.controller().text(), "https://accounts.example.com");
  EXPECT_TRUE(field.readOnly());
  // Each of these would lead away from the authorization, so they are disabled while it runs.
  for (const char* key : {"diro-remote-home", "diro-remote-bookmarks", "diro-remote-connection"}) {
    EXPECT_FALSE(screen::find<Gtk::Widget>(*window, key).get_sensitive()) << key;
  }
  EXPECT_EQ(screen::maybeFind(*window, "diro-remote-surfer"), nullptr);
  // The service still gets the whole address, although the field shows only its origin.
  EXPECT_EQ(sessionQueries(), (std::vector<std::string>{"https://accounts.example.com/authorize?client=7&state=" + state}));

  browser.service.stream()->sendText(Json{{"type", "oauth_callback"}, {"state", state}, {"code", "granted"}}.dump());
  ASSERT_TRUE(screen::pumpUntil([&] { return !completed.empty(); }, "the completion"));
  EXPECT_TRUE(shows("Authorization response received.")) << text();
  // Pressed after the answer to show that the hand-off is over: it neither completes again nor
  // opens a second session.
  screen::press(*window, "diro-remote-go");
  settle();
  EXPECT_EQ(completed, (std::vector<std::string>{"granted"}));
  EXPECT_EQ(browser.service.sessionIds().size(), 1u) << "no open after the callback";
}

TEST_F(BrowserPageTest, AServerDownloadNoticePopsUpOnceAndAReadyOneOnlyInTheLine) {
  // The limit is 2 to the power of 31, one more than a signed 32-bit integer holds, so it has to
  // be kept in a wider type.
  browser.service.sessionExtras = Json{{"serverDownloads", true}, {"serverDownloadMaxBytes", 2147483648}};
  show();
  openSession("example.com");
  showFrame();
  // Gives the text of the pop-up showing now, or an empty string without one, so "no pop-up" can
  // be compared like a text.
  auto popups = [this] {
    Gtk::Widget* bar = window->host().currentSnackBar();
    return bar ? screen::textOf(*bar) : std::string();
  };
  EXPECT_EQ(page->controller()->serverDownloadStatus(), "ready");
  EXPECT_EQ(popups(), "") << "a ready notice stays in its line";
  // Kept in one string so that both messages are identical, which is what makes the second one a
  // repeat.
  const std::string uploading = R"({"type":"server_download","status":"uploading","name":"report.pdf","folder":"Server"})";
  browser.service.stream()->sendText(uploading);
  ASSERT_TRUE(screen::pumpUntil([&] { return popups().find("Uploading report.pdf") != std::string::npos; }, "the pop-up"))
      << text();
  // The line in the page gives the destination too, with the message's folder as its last part.
  EXPECT_TRUE(shows("Uploading report.pdf to Cloud Dara / Server…"));
  // The first pop-up has to go before the repeat arrives, or it would still be showing and the
  // check could not tell it from a new one.
  window->host().hideCurrentSnackBar();
  browser.service.stream()->sendText(uploading);
  settle();
  EXPECT_EQ(popups(), "") << "the same notice pops up once";
}

TEST_F(BrowserPageTest, ThePageReadsInEveryPresentationOnAPhoneAndATablet) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    for (const auto& [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      SCOPED_TRACE(look.name + " " + size);
      // Every round shows the page anew, so widgets are looked up inside the loop and not carried
      // over from the round before.
      show(options(), width, height, &look);
      openSession("example.com");
      showFrame(Json{{"title", "Example Domain"}, {"url", "https://example.com/"}, {"urlOrigin", "https://example.com"}});
      settle();
      EXPECT_TRUE(shows("Example Domain")) << text();
      Gtk::Widget& header = screen::find<Gtk::Widget>(*window, "diro-remote-header");
      // The width of 1440 takes this branch, where the header is a card of at most 1240; the width
      // of 360 takes the other, where it fills the window.
      if (width >= 760) {
        EXPECT_LE(header.get_allocated_width(), 1240) << "the header card on a tablet";
      } else {
        EXPECT_EQ(header.get_allocated_width(), width);
      }
      // The size is part of the name so that the two pictures of one look do not overwrite each
      // other.
      screen::saveScreenshot(window->window(), look.screenshotName("dodure-browser-" + size));
    }
  }
}

}  // namespace
}  // namespace diro::browser::testing
