// The Dodure panel of the browser screen against the assistant backend's discovery and the
// stand-in corpus worker: the list while it is being found and once it is there, skipping, a
// website recorded as opened once its first frame shows, one abandoned by a tap on the page,
// and one that never loads.

#include "browser_page_fixture.h"

#include <diro/browser/surfer_site.h>
#include <diro/browser/surfer_store.h>
#include <diro/platform/json.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace diro::browser::testing {
namespace {

using namespace std::chrono_literals;
using platform::Json;

std::string hashOf(int site) {
  return SurferSite::make("Site", "https://site" + std::to_string(site) + ".example.com/", "Because.")->urlHash();
}

// Tests usually call recommend() and then surf(), which needs the website's row on the screen.
// What was recorded is then read from the account's history file, and the steps in between from
// the log.
class BrowserSurferTest : public BrowserPageTest {
 protected:
  // Presses Dodure and waits for the proposed websites.
  void recommend() {
    // Waits for site 1 alone, so it suits only lists that still contain it: a test that has opened
    // or skipped site 1 has to wait for another row.
    screen::press(*window, "diro-remote-surfer");
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "surfer-site-" + hashOf(1)) != nullptr; },
                                  "the proposed websites"))
        << text() << "\n" << logText();
  }
  // Taps the proposed website `site` and waits for its session.
  void surf(int site) {
    // Counted before the press, so that a session opened earlier is not mistaken for this
    // website's.
    const std::size_t before = browser.service.sessionIds().size();
    screen::press(*window, "surfer-open-" + hashOf(site));
    // The service knows the session before the page has finished connecting, so both are waited
    // for.
    ASSERT_TRUE(screen::pumpUntil(
        [&] { return browser.service.sessionIds().size() > before && page->controller() && !page->connecting(); },
        "the website's session"))
        << text();
  }
  // The history entry of `site` in the account's history file (empty without one).
  Json historyEntry(int site) {
    // Reads the file itself and not the page's state, so a record counts only once it is on disk.
    std::ifstream file(SurferFileStore::forOwner(account.uid, home.path() / "data")->path());
    if (!file) return Json::object();
    std::stringstream content;
    content << file.rdbuf();
    // With exceptions off, text that is not valid JSON gives a value that is not an object. A file
    // that cannot be parsed yet then reads as "no entry", and callers can go on polling.
    const Json document = Json::parse(content.str(), nullptr, false);
    if (!document.is_object() || !document.contains("entries")) return Json::object();
    for (const Json& entry : document.at("entries")) {
      if (entry.value("url", "") == "https://site" + std::to_string(site) + ".example.com/") return entry;
    }
    // Callers ask this for a date with a null default, so a missing file, entry or date all read
    // as "not recorded".
    return Json::object();
  }
  std::string logText() const {
    std::string joined;
    for (const std::string& line : log) joined += line + "\n";
    return joined;
  }
  // Compares whole lines, so a line that only starts with the text does not count.
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  Json siteFrame(int site, bool loading) {
    const std::string url = "https://site" + std::to_string(site) + ".example.com/";
    // The origin is the address without its closing slash. With loading set, the frame shows a
    // page that is still on its way, which does not yet count as the website's first frame.
    return Json{{"url", url}, {"urlOrigin", url.substr(0, url.size() - 1)}, {"title", "Site"}, {"loading", loading}};
  }
};

TEST_F(BrowserSurferTest, DodureShowsItsListWhileFindingAndThenTheWebsites) {
  show();
  // The answer is held back so that the state in between lasts long enough to be checked. It has
  // to be scripted before the press that asks for it.
  diro::testing::JsonScriptedReply held;
  held.hold = "discovery";
  ostrel.scriptNext(diro::testing::kOstrelSurferPath, held);
  screen::press(*window, "diro-remote-surfer");
  ASSERT_TRUE(screen::pumpUntil([&] { return ostrel.heldCount("discovery") == 1; }, "the discovery")) << logText();
  EXPECT_TRUE(shows("Websites for you"));
  EXPECT_NE(screen::maybeFind(*window, "diro-surfer-loading"), nullptr) << "the emblem while finding";
  EXPECT_TRUE(shows("Finding your websites"));
  // Both buttons that start a search are disabled, so a second one cannot begin during the first.
  EXPECT_FALSE(screen::find<Gtk::Widget>(*window, "diro-remote-surfer").get_sensitive());
  EXPECT_FALSE(screen::find<Gtk::Widget>(*window, "surfer-next-list").get_sensitive());
  screen::saveScreenshot(window->window(), "dodure-finding-360x720");

  ostrel.release("discovery");
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "surfer-site-" + hashOf(1)) != nullptr; },
                                "the websites"))
      << text();
  EXPECT_EQ(screen::maybeFind(*window, "diro-surfer-loading"), nullptr);
  for (int site : {1, 2, 3}) EXPECT_NE(screen::maybeFind(*window, "surfer-site-" + hashOf(site)), nullptr) << site;
  // A row reads as the reason followed by the website's host, without scheme or slash.
  EXPECT_TRUE(shows("Because.\nsite2.example.com")) << text();
  EXPECT_TRUE(logged("DIRO_SURFER session_start"));
  EXPECT_TRUE(logged("DIRO_SURFER session_ready"));
  screen::saveScreenshot(window->window(), "dodure-websites-360x720");

  screen::press(*window, "surfer-skip-" + hashOf(2));
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "surfer-site-" + hashOf(2)) == nullptr; },
                                "the skipped website's end"));
  // Gives a failure of the skip the time to show up, since the row goes before its record is
  // written.
  settle();
  EXPECT_EQ(page->surferMessage(), std::nullopt) << logText();
  EXPECT_NE(screen::maybeFind(*window, "surfer-site-" + hashOf(1)), nullptr);
  EXPECT_NE(screen::maybeFind(*window, "surfer-site-" + hashOf(3)), nullptr);
  // The row goes at once; its record is written after it.
  EXPECT_TRUE(screen::pumpUntil([&] { return historyEntry(2).value("disposedAt", Json()).is_string(); },
                                "the skip in the history"))
      << historyEntry(2).dump();
}

TEST_F(BrowserSurferTest, NextListSkipsTheShownWebsitesAndFindsOthers) {
  show();
  recommend();
  // Replaced before the press, so that the next discovery proposes site 7 alone.
  sites = {diro::testing::FakeOstrelBackend::surferSite(7)};
  screen::press(*window, "surfer-next-list");
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "surfer-site-" + hashOf(7)) != nullptr; },
                                "the next list"))
      << text();
  for (int site : {1, 2, 3}) {
    EXPECT_EQ(screen::maybeFind(*window, "surfer-site-" + hashOf(site)), nullptr) << site;
    // Read without waiting, unlike after a single skip: the three records are expected to be on
    // disk by the time the next list shows.
    EXPECT_TRUE(historyEntry(site).value("disposedAt", Json()).is_string()) << site;
  }
  // One request for each list.
  EXPECT_EQ(ostrel.requestCount(diro::testing::kOstrelSurferPath), 2u);
}

TEST_F(BrowserSurferTest, AFailedSearchSaysSoAndTheNextPressStartsAfresh) {
  show();
  diro::testing::JsonScriptedReply refused;
  // The refusal is scripted for the next request only, so the search that recommend() starts later
  // gets the usual answer.
  refused.status = 500;
  refused.json = platform::OrderedJson{{"error", "down"}};
  ostrel.scriptNext(diro::testing::kOstrelSurferPath, refused);
  screen::press(*window, "diro-remote-surfer");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Could not find your websites. Tap Dodure to try again."); },
                                "the sentence"))
      << text() << logText();
  // The button has to be enabled again before the next press can start a search.
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::find<Gtk::Widget>(*window, "diro-remote-surfer").get_sensitive(); },
                                "Dodure again"));
  recommend();
  // Two starts in the log show that the failed session was dropped and not used again.
  EXPECT_EQ(std::count(log.begin(), log.end(), "DIRO_SURFER session_start"), 2) << "a fresh session";
  EXPECT_EQ(page->surferMessage(), std::nullopt);
}

TEST_F(BrowserSurferTest, ASessionThatCouldNotBeBuiltIsTriedAgainAtTheNextPress) {
  DiroRemoteBrowserPageOptions made = options();
  made.dependencies.surfer.base = "http://ostrel.example.test";  // no HTTPS backend: no client
  show(std::move(made));
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    screen::press(*window, "diro-remote-surfer");
    ASSERT_TRUE(screen::pumpUntil([&] { return shows("Could not find your websites. Tap Dodure to try again."); },
                                  "the sentence"))
        << text();
    // The count rises with the presses, 1 and then 2. A page that kept the failed attempt would
    // stay at 1.
    EXPECT_EQ(std::count(log.begin(), log.end(), "DIRO_SURFER session_failure type=ArgumentError"), press) << logText();
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::find<Gtk::Widget>(*window, "diro-remote-surfer").get_sensitive(); },
                                  "Dodure again"));
  }
}

TEST_F(BrowserSurferTest, ABrowserErrorWhileAWebsiteLoadsIsLoggedAndSaid) {
  show();
  recommend();
  surf(2);
  // Comes before any frame, so the website is still pending and the error counts against it.
  browser.service.stream()->sendText(Json{{"type", "error"}, {"code", "navigation_failed"}}.dump());
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Website did not load. Tap Dodure to try again."); }, "the sentence"))
      << text();
  // Taken from the controller and not from the message above, because the log line has to match
  // the code the controller reports.
  const std::string code = page->controller()->failure()->code();
  EXPECT_TRUE(logged("DIRO_SURFER browser_failure code=" + code)) << logText();
  // A website that failed is not recorded as opened, so it can be proposed again.
  EXPECT_FALSE(historyEntry(2).value("openedAt", Json()).is_string());
}

TEST_F(BrowserSurferTest, ATappedWebsiteIsRecordedOnceItsFirstFrameShows) {
  show();
  recommend();
  surf(1);
  EXPECT_EQ(sessionQueries().back(), "https://site1.example.com/");
  EXPECT_FALSE(screen::find<Gtk::Widget>(*window, "diro-remote-surfer").get_sensitive()) << "a website is pending";
  EXPECT_TRUE(logged("DIRO_SURFER browser_open_start"));
  EXPECT_TRUE(logged("DIRO_SURFER browser_open_ready"));
  // A ready session is not enough: the record waits for the website to be seen.
  EXPECT_FALSE(historyEntry(1).value("openedAt", Json()).is_string());
  // The frame is of the finished page, which is what makes the website count as opened.
  showFrame(siteFrame(1, false));
  ASSERT_TRUE(screen::pumpUntil([&] { return historyEntry(1).value("openedAt", Json()).is_string(); }, "the record"))
      << historyEntry(1).dump();
  EXPECT_TRUE(logged("DIRO_SURFER browser_first_frame"));
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::find<Gtk::Widget>(*window, "diro-remote-surfer").get_sensitive(); },
                                "Dodure again"));

  // The opened website is no longer proposed.
  screen::press(*window, "diro-remote-surfer");
  // Waits for site 2 and not through recommend(), because site 1 is the one expected to be
  // missing.
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "surfer-site-" + hashOf(2)) != nullptr; },
                                "the list"));
  EXPECT_EQ(screen::maybeFind(*window, "surfer-site-" + hashOf(1)), nullptr);
}

TEST_F(BrowserSurferTest, ATapOnThePageBeforeTheFirstFrameKeepsTheWebsiteProposed) {
  show();
  recommend();
  surf(1);
  // The page shows while it still loads; the user taps it.
  showFrame(siteFrame(1, true));
  screen::clickAt(window->window(), onPage(20, 20));
  ASSERT_TRUE(screen::pumpUntil([&] { return !controlsOf("tap").empty(); }, "the tap"));
  // This frame would have recorded the website, as in the test before. After the tap it must not,
  // because the user has gone on to use the page.
  showFrame(siteFrame(1, false));
  settle();
  EXPECT_FALSE(logged("DIRO_SURFER browser_first_frame"));
  EXPECT_FALSE(historyEntry(1).value("openedAt", Json()).is_string());
  // The button works again although nothing was recorded: the tap has ended the wait for the
  // website.
  screen::press(*window, "diro-remote-surfer");
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(*window, "surfer-site-" + hashOf(1)) != nullptr; },
                                "the website still proposed"))
      << text();
}

TEST_F(BrowserSurferTest, AWebsiteThatNeverShowsAFrameIsGivenUpAfter75Seconds) {
  show();
  recommend();
  surf(3);
  // The limit is 75,000 ms on the page's clock, so the test waits for none of it: nothing may be
  // said at 74,999, and the next millisecond brings the sentence.
  pageClock.advance(74999ms);
  settle();
  EXPECT_FALSE(shows("Website has not loaded. Tap Dodure to try again."));
  pageClock.advance(1ms);
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Website has not loaded. Tap Dodure to try again."); },
                                "the sentence"))
      << text();
  EXPECT_TRUE(logged("DIRO_SURFER browser_failure code=page_load_timeout")) << logText();
  // Giving up ends the wait, so Dodure can be pressed at once, as the sentence asks.
  EXPECT_TRUE(screen::find<Gtk::Widget>(*window, "diro-remote-surfer").get_sensitive());
  EXPECT_FALSE(historyEntry(3).value("openedAt", Json()).is_string());
}

TEST_F(BrowserSurferTest, ASignOutWhileFindingEndsTheSessionWithoutAMessage) {
  show();
  diro::testing::JsonScriptedReply held;
  held.hold = "discovery";
  ostrel.scriptNext(diro::testing::kOstrelSurferPath, held);
  screen::press(*window, "diro-remote-surfer");
  ASSERT_TRUE(screen::pumpUntil([&] { return ostrel.heldCount("discovery") == 1; }, "the discovery"));
  // The user changes while the request is still held, so its answer belongs to a session that has
  // already ended.
  switchUser();
  // Released only now, so that the late answer reaches the page after the switch, where it must
  // bring neither a list nor an error.
  ostrel.release("discovery");
  settle();
  EXPECT_EQ(page->surferMessage(), std::nullopt);
  EXPECT_FALSE(shows("Could not find your websites. Tap Dodure to try again."));
  EXPECT_EQ(screen::maybeFind(*window, "diro-surfer-loading"), nullptr) << "no longer busy";
}

}  // namespace
}  // namespace diro::browser::testing
