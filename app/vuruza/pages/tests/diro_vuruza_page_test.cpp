// The Vuruza page as a user meets it under Xvfb: a real store and calendar in a temporary HOME,
// a discovery whose answers the test holds, and an account that can sign out.

#include <diro/vuruza/pages/diro_vuruza_page.h>
#include <diro/vuruza/pages/vuruza_preferences_form.h>
#include <diro/vuruza/pages/vuruza_sub_pages.h>

#include "../../tests/vuruza_fixtures.h"
#include "vuruza_page_fixtures.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/started_task.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

namespace diro::vuruza {
namespace {

using namespace std::chrono;
using testing::Account;
using testing::ScriptedDiscovery;
using testing::TemporaryHome;
using testing::experience;
using testing::readFile;

// Each test drives one of these: the constructor fills a store with saved preferences, open()
// pushes the page, and press() and replace() act as the user would. Both end in settle(), so the
// next expectation sees the finished frame. Discovery answers arrive only when a test calls
// discovery.release(), which lets it look at the page while a search is pending.
class VuruzaScreen {
 public:
  // The clock is set to 1772877600 seconds after the epoch, which is 2026-03-07T10:00:00Z, and no
  // test moves it. The dates written out in the tests are counted from that moment, so changing it
  // means changing them too.
  explicit VuruzaScreen(const diro::testing::PresentationCase& look = diro::testing::allPresentations().front(),
                        int width = 360, int height = 720)
      : clock_(system_clock::time_point(seconds(1772877600))), window_(width, height), presented_(root_, look) {
    root_.pack_start(navigator_);
    window_.show(root_);
    store_ = VuruzaStore::onDevice("uid-ada", {.clock = &clock_});
    VuruzaPreferencesFields fields;
    // The form refuses a blank area, so the stored preferences are given one before any page
    // opens.
    fields.area = "Oslo";
    auto saving = diro::testing::startTask(prepare(VuruzaPreferences(fields)));
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
    // GoogleTest does not allow that in a constructor.
    EXPECT_TRUE(saving.finish());
  }
  // Takes the routes off while the store, account and clock they point to still exist. The last
  // route cannot be popped, so it is removed by name. The final pump is called directly because
  // settle() reads page_, which by then points to a page that was removed.
  ~VuruzaScreen() {
    while (navigator_.canPop()) navigator_.pop();
    if (!navigator_.history().empty()) navigator_.removeRoute(navigator_.history().front());
    diro::testing::pump();
  }
  // Loads before saving, and awaits each step in turn. The preferences are taken by value so that
  // they live in the coroutine's frame: the caller passes a temporary, and a reference to it could
  // dangle once the coroutine suspends.
  platform::Task<void> prepare(VuruzaPreferences preferences) {
    platform::Task<void> loading = store_->load();
    co_await std::move(loading);
    platform::Task<void> saving = store_->savePreferences(std::move(preferences));
    co_await std::move(saving);
  }

  DiroVuruzaPage& open() {
    // The page asks `owned` anew at each call, so account.signOut() changes the answer under an
    // open page. Opening a source finishes at once and does nothing.
    auto page = std::make_unique<DiroVuruzaPage>(DiroVuruzaPage::Options{
        .store = store_,
        .recommend = discovery.callback(),
        .openSource = [](std::string) -> platform::Task<void> { co_return; },
        .owned = [this] { return account.signedIn; },
        .auth = &account,
        .clock = &clock_});
    // The pointer is kept before the route takes ownership; after the move, `page` is empty.
    page_ = page.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"vuruza"}));
    settle();
    return *page_;
  }
  // One pass may not be enough, as a finished save can lead to a new frame and that frame to
  // further work, so there are four. Each waits up to ten seconds for the model to stop saving,
  // then draws and drains the loop. Before open() there is no page and the wait ends at once.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      platform::pumpMainLoopUntil([this] { return !page_ || !page_->model().saving(); }, seconds(10));
      diro::testing::pumpFrame(window_.window());
      diro::testing::pump();
    }
  }
  void press(const std::string& key) {
    diro::testing::press(window_.window(), key);
    settle();
  }
  // Replaces the text of the field `key`.
  void replace(const std::string& key, const std::string& text) {
    Gtk::Widget& field = diro::testing::find(window_.window(), key);
    // Typing nothing adds no text; it only brings the helper's input to this field before the keys
    // that follow.
    diro::testing::typeInto(field, "");
    // Control+A selects the old text, so the first typed character replaces it. With no new text,
    // BackSpace has to delete the selection instead.
    diro::testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
    if (text.empty()) {
      diro::testing::pressKey(field, GDK_KEY_BackSpace);
    } else {
      diro::testing::typeText(window_.window(), text);
    }
    settle();
  }
  bool shows(const std::string& text) { return diro::testing::showsText(window_.window(), text); }
  bool has(const std::string& key) { return diro::testing::maybeFind(window_.window(), key) != nullptr; }

  // The public members are built before the private ones and before the constructor's body runs,
  // so the temporary HOME is in place when the store is opened on the device.
  TemporaryHome home;
  Account account;
  ScriptedDiscovery discovery;
  std::shared_ptr<VuruzaStore> store_;
  diro::testing::TestWindow& window() { return window_; }

 private:
  platform::ManualClock clock_;
  diro::testing::TestWindow window_;
  // Stands before presented_, which is constructed from it; members are initialised in the order
  // they are declared, whatever the initialiser list says.
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  diro::testing::Presented presented_;
  ui::Navigator navigator_;
  // Not owned: the route holds the page. Null until open().
  DiroVuruzaPage* page_ = nullptr;
};

// Follows one experience through all three tabs. Both pickers are accepted unchanged, so the
// appointment is the time they propose.
TEST(VuruzaPage, DiscoverConsiderThenCommitThroughThePickers) {
  VuruzaScreen screen;
  DiroVuruzaPage& page = screen.open();
  screen.press("vuruza-find");
  // An ASSERT, since release(0, ...) below needs a request to answer.
  ASSERT_EQ(screen.discovery.held(), 1u);
  EXPECT_TRUE(screen.shows("Finding experiences\u2026"));
  screen.discovery.release(0, {experience("harbour"), experience("museum", 60, "Museum night")});
  screen.settle();
  EXPECT_TRUE(screen.has("vuruza-discover-harbour"));
  screen.press("vuruza-consider-harbour");
  EXPECT_FALSE(screen.has("vuruza-discover-harbour"));
  screen.press("vuruza-tab-consider");
  EXPECT_TRUE(screen.has("vuruza-saved-harbour"));
  screen.press("vuruza-commit-harbour");
  screen.press("vuruza-date-ok");
  screen.press("vuruza-time-ok");
  EXPECT_TRUE(screen.shows("Let's commit on a date"));
  screen.press("vuruza-confirm-date");
  EXPECT_EQ(page.model().tab(), VuruzaTab::commit);
  EXPECT_TRUE(diro::testing::find<Gtk::ToggleButton>(screen.window().window(), "vuruza-tab-commit").get_active());
  EXPECT_TRUE(screen.has("vuruza-saved-harbour"));
  // The calendar is read from disk, so this checks the written file and not only what the page
  // shows.
  EXPECT_NE(readFile(screen.home.calendar()).find("Harbour evening"), std::string::npos);
  // Tomorrow at this time, on the device's clock.
  EXPECT_TRUE(screen.shows("Appointment: " + DiroVuruzaPage::dateText(VuruzaDateTime::local(
                                                 platform::parseIsoDateTime("2026-03-08T10:00:00Z")))));
}

TEST(VuruzaPage, APastTimeChosenInThePickersIsRefusedAndNothingIsWritten) {
  VuruzaScreen screen;
  screen.open();
  // Departing at noon today: the pickers start on today, and the user picks 9:00, an hour ago.
  platform::OrderedJson soon = testing::experienceJson("soon");
  // Two hours after the clock's 10:00Z, so the departure is still ahead and only the time picked
  // below is in the past.
  soon["startsAt"] = "2026-03-07T12:00:00Z";
  soon["timeZone"] = "Europe/Oslo";
  screen.press("vuruza-find");
  screen.discovery.release(0, {VuruzaExperience::fromJson(soon)});
  screen.settle();
  screen.press("vuruza-commit-soon");
  screen.press("vuruza-date-ok");
  // The picker takes local hours, so 09:00Z is converted first: one hour east of UTC, the value
  // typed is 10.
  const int anHourAgo = VuruzaDateTime::local(platform::parseIsoDateTime("2026-03-07T09:00:00Z")).fields().hour;
  screen.replace("vuruza-time-hour", std::to_string(anHourAgo));
  // Setting the minute to 0 can only move the choice earlier. At an offset of five and a half
  // hours, 09:00Z is 14:30, and 14:00 is 08:30Z, still past.
  screen.replace("vuruza-time-minute", "0");
  screen.press("vuruza-time-ok");
  EXPECT_TRUE(screen.shows(kVuruzaPastTime));
  EXPECT_FALSE(screen.shows("Let's commit on a date"));
  // The temporary HOME starts without a calendar, so even an empty file here would mean that
  // something was written.
  EXPECT_FALSE(std::filesystem::exists(screen.home.calendar()));
}

TEST(VuruzaPage, ALetterTypedDuringASlowSwitchDiscoveryDropsItsAnswer) {
  VuruzaScreen screen;
  screen.open();
  screen.press("vuruza-mode-switch");
  screen.press("vuruza-find");
  // Without an issue the page asks for one instead of searching. That this press sent no request
  // shows below, where the first recorded request already carries the typed issue.
  EXPECT_TRUE(screen.shows(kVuruzaTellSwitch));
  diro::testing::typeInto(diro::testing::find(screen.window().window(), "vuruza-issue"), "Rained out");
  screen.settle();
  screen.press("vuruza-find");
  ASSERT_EQ(screen.discovery.held(), 1u);
  EXPECT_EQ(screen.discovery.requests[0].issue, "Rained out");
  // Sent to the window and not to a named field, so it lands where the focus is: in the issue,
  // which no longer matches the pending request.
  diro::testing::typeText(screen.window().window(), "!");
  screen.settle();
  EXPECT_FALSE(screen.shows("Finding experiences\u2026"));
  // The old request can still be answered after the page has stopped waiting; its late answer must
  // not bring up a card.
  screen.discovery.release(0, {experience("cinema")});
  screen.settle();
  EXPECT_FALSE(screen.has("vuruza-discover-cinema"));
}

// All cases share one screen, and each opens the form again. The one case that saves comes last,
// so the counts at the end cover the refusals too.
TEST(VuruzaPage, PreferencesAreSavedOrRefusedWithTheSentence) {
  struct Case {
    const char* what;
    const char* field;
    const char* text;
    bool saved;
  } cases[] = {
      {"a radius of 0", "vuruza-radius", "0", false},
      {"a radius of 2001", "vuruza-radius", "2001", false},
      {"a radius of 1.5", "vuruza-radius", "1.5", false},
      {"a limit with a comma", "vuruza-spend", "12,50", false},
      {"a blank area", "vuruza-area", "   ", false},
      {"a currency in small letters", "vuruza-currency", "usd", true},
  };
  VuruzaScreen screen;
  screen.open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen.press("vuruza-preferences");
    ASSERT_TRUE(screen.has("vuruza-save-preferences"));
    screen.replace(c.field, c.text);
    screen.press("vuruza-save-preferences");
    // Both expectations turn on the same flag: a refused form stays open with the sentence, a
    // saved one closes without it.
    EXPECT_EQ(screen.shows(kVuruzaPreferencesInvalid), !c.saved);
    EXPECT_EQ(screen.has("vuruza-save-preferences"), !c.saved);
    // Back leaves a refused form without saving anything.
    if (!c.saved) screen.press("diro-app-bar-back");
    EXPECT_FALSE(screen.has("vuruza-save-preferences"));
  }
  // Typed as "usd" and stored in capitals.
  EXPECT_EQ(screen.store_->preferences().currency(), "USD");
  // Saving started a discovery with the new preferences.
  EXPECT_EQ(screen.discovery.held(), 1u);
}

TEST(VuruzaPage, AnAccountChangeWithTheNotesPageOpenWritesNothing) {
  VuruzaScreen screen;
  DiroVuruzaPage& page = screen.open();
  // Saved through the store directly, as the way through Discover is covered by another test.
  auto considering = diro::testing::startTask(screen.store_->consider(experience("harbour")));
  ASSERT_TRUE(considering.finish());
  page.model().selectTab(VuruzaTab::consider);
  screen.settle();
  screen.press("vuruza-notes-harbour");
  ASSERT_TRUE(screen.has("vuruza-notes"));
  diro::testing::typeInto(diro::testing::find(screen.window().window(), "vuruza-notes"), "Lovely");
  // Read after the typing and before the sign-out, so the comparison at the end covers both the
  // account change and leaving the page.
  const std::string before = readFile(screen.store_->file());
  screen.account.signOut();
  screen.settle();
  EXPECT_TRUE(screen.shows(kVuruzaReopenAfterAccountChange));
  EXPECT_FALSE(screen.has("vuruza-save-notes"));
  screen.press("diro-app-bar-back");
  EXPECT_TRUE(screen.shows("Sign in to open your experiences."));
  EXPECT_EQ(readFile(screen.store_->file()), before);
}

bool onBackdrop(Gtk::Widget& widget) {
  return ui::findAncestor(widget, [](Gtk::Widget& at) { return dynamic_cast<dashboard::DiroDashBackdrop*>(&at); }) !=
         nullptr;
}
// Null when no surface encloses the widget. findAncestor returns a plain widget, hence the second
// cast.
dashboard::DiroDashSurface* surfaceAround(Gtk::Widget& widget) {
  return dynamic_cast<dashboard::DiroDashSurface*>(
      ui::findAncestor(widget, [](Gtk::Widget& at) { return dynamic_cast<dashboard::DiroDashSurface*>(&at); }));
}

TEST(VuruzaPage, OnATabletTheCardsAndTabsStandOnDashboardSurfacesAndATurnKeepsThePage) {
  VuruzaScreen screen(diro::testing::allPresentations().front(), 1440, 900);
  DiroVuruzaPage& page = screen.open();
  screen.press("vuruza-find");
  screen.discovery.release(0, {experience("harbour"), experience("museum", 60, "Museum night")});
  screen.settle();
  Gtk::Window& window = screen.window().window();
  // Whether the list, the hero, the tabs and (with suggestions) a card's button are shown, each
  // on a dashboard surface (and the list on the backdrop) or not.
  auto form = [&](bool tablet, bool withCard) {
    Gtk::Widget* list = diro::testing::maybeFind(window, "vuruza-list");
    Gtk::Widget* hero = diro::testing::maybeFind(window, "vuruza-hero");
    Gtk::Widget* tabs = diro::testing::maybeFind(window, "vuruza-tabs");
    Gtk::Widget* consider = diro::testing::maybeFind(window, "vuruza-consider-harbour");
    if (!list || !hero || !tabs || (withCard && !consider)) return false;
    return onBackdrop(*list) == tablet && (surfaceAround(*hero) != nullptr) == tablet &&
           (dynamic_cast<dashboard::DiroDashSurface*>(tabs) != nullptr) == tablet &&
           (!withCard || (surfaceAround(*consider) != nullptr) == tablet);
  };
  EXPECT_TRUE(form(true, true));
  EXPECT_NE(dynamic_cast<dashboard::DiroDashSurface*>(&diro::testing::find(window, "vuruza-hero")), nullptr);
  // The sub-pages stand in a panel on the backdrop.
  screen.press("vuruza-preferences");
  EXPECT_TRUE(onBackdrop(diro::testing::find(window, "vuruza-save-preferences")));
  EXPECT_TRUE(screen.has("vuruza-panel"));
  screen.press("diro-app-bar-back");

  // Turned to a phone: the theme's cards and nothing on the backdrop.
  window.resize(360, 720);
  // A resize is only a request to the window system, so the test waits for the new layout instead
  // of checking it at once.
  diro::testing::pumpUntil([&] { return form(false, true); }, "the phone form");
  screen.press("vuruza-preferences");
  EXPECT_FALSE(onBackdrop(diro::testing::find(window, "vuruza-save-preferences")));
  EXPECT_FALSE(screen.has("vuruza-panel"));
  screen.press("diro-app-bar-back");
  // What was typed stays through a turn.
  screen.press("vuruza-mode-switch");
  diro::testing::typeInto(diro::testing::find(window, "vuruza-issue"), "Rained out");
  window.resize(1440, 900);
  // In switch mode no suggestion is shown, so the card is left out of this check.
  diro::testing::pumpUntil([&] { return form(true, false); }, "the tablet form again");
  // Read through the reference open() returned before both turns, so the same page and model must
  // have lasted through them.
  EXPECT_EQ(page.model().issue().text(), "Rained out");
  EXPECT_TRUE(screen.has("vuruza-issue"));
}

TEST(VuruzaScreenshots, ThePageWithSuggestions) {
  // A new screen for each look, with its own HOME, store and discovery, so nothing carries over
  // from one picture to the next.
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    VuruzaScreen screen(look);
    screen.open();
    screen.press("vuruza-find");
    screen.discovery.release(0, {experience("harbour"), experience("museum", 60, "Museum night")});
    screen.settle();
    // The size in the name is plain text; it has to be kept in step with the default width and
    // height of VuruzaScreen.
    diro::testing::saveScreenshot(screen.window().window(), look.screenshotName("vuruza-360x720"));
  }
}

TEST(VuruzaScreenshots, TheTabletPageInEveryPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    VuruzaScreen screen(look, 1440, 900);
    screen.open();
    screen.press("vuruza-find");
    screen.discovery.release(0, {experience("harbour"), experience("museum", 60, "Museum night")});
    screen.settle();
    // Only the hero is the emphasised surface, frosted in the glass style.
    auto& hero = diro::testing::find<dashboard::DiroDashSurface>(screen.window().window(), "vuruza-hero");
    EXPECT_EQ(hero.blursBehind(), look.style == dashboard::DiroDashVisualStyle::cloudWhite);
    // Expected in every look, the glass one included: a card's surface never blurs what is behind
    // it.
    EXPECT_FALSE(surfaceAround(diro::testing::find(screen.window().window(), "vuruza-consider-harbour"))->blursBehind());
    diro::testing::saveScreenshot(screen.window().window(), look.screenshotName("vuruza-1440x900"));
  }
}

}  // namespace
}  // namespace diro::vuruza
