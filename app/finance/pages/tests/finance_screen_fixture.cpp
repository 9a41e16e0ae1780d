/*
 * Hosts finance pages in a test window: a page is pushed as a route on a navigator, then pumpFrame
 * lets the window draw it. The account, the feed server and the link opener handed to pages are
 * steered by fixture state that a test changes between steps. Both screens close their routes in
 * the destructor body, while the window, theme and navigator members still exist.
 */
#include <diro/testing/preference_written.h>
#include "finance_screen_fixture.h"

#include <diro/dashboard/dash_presentation.h>
#include <diro/platform/errors.h>
#include <diro/ui/route.h>

#include <gtkmm/label.h>

#include "../../tests/feed_fixtures.h"

namespace diro::finance::testing {

// Pages leave their navigator a moment after their routes: they go while the window is here.
void closeEveryPage(ui::Navigator& navigator) {
  // Held as a copy, since removeRoute changes the navigator's own routes while the loop runs. It
  // goes from the last route back to the first.
  std::vector<std::shared_ptr<ui::Route>> routes = navigator.history();
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator.removeRoute(*it);
  diro::testing::pump();
}

PresentedScreen::PresentedScreen(const diro::testing::PresentationCase& look, int width, int height)
    : window(width, height), presented(root, look) {
  root.pack_start(navigator);
  window.show(root);
}

PresentedScreen::~PresentedScreen() { closeEveryPage(navigator); }

void PresentedScreen::open(std::unique_ptr<Gtk::Widget> page) {
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"page"}));
  diro::testing::pumpFrame(navigator);
}

FinanceScreenTest::FinanceScreenTest(int width, int height) : window(width, height) {
  theme.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
  // The attachment is declared after the theme and the root, so it is destroyed before either of
  // them.
  themeScope.emplace(theme.attachTo(root));
  root.pack_start(navigator);
  window.show(root);
}

FinanceScreenTest::~FinanceScreenTest() { closeEveryPage(navigator); }

std::shared_ptr<ZuVaderezuzAccount> FinanceScreenTest::account() {
  if (!account_) {
    // Made on first use and then shared, so the pages of one test follow the same account. The
    // callback reads `current` at each call, so an account made earlier still sees a later
    // signInAs.
    account_ = std::make_shared<ZuVaderezuzAccount>(signedIn.uid, [this] { return current; }, signedIn.controller);
  }
  return account_;
}

void FinanceScreenTest::signInAs(std::optional<std::string> uid) {
  // Set before restore(), so that a listener asking the account for its user during the
  // notification finds the new one.
  current = std::move(uid);
  platform::runUntilComplete(signedIn.controller->restore());  // the controller tells its listeners
  diro::testing::pump();
}

ZuVaderezuzFeedDependencies FinanceScreenTest::feedDependencies() {
  return {.origin = kOrigin, .makeHttpClient = server.httpClientFactory(), .clock = &clock};
}

ZuVaderezuzOpenSource FinanceScreenTest::recordingOpener() {
  return [this](std::string url) -> platform::Task<void> {
    // Recorded before the possible throw, so `opened` also lists addresses that failed to open.
    opened.push_back(url);
    if (openFails) throw StateError("The computer browser could not open this link.");
    co_return;
  };
}

void FinanceScreenTest::serveFeed(const OrderedJson& reply, const std::string& hold) {
  diro::testing::ScriptedResponse response = diro::testing::ScriptedResponse::json(platform::Json::parse(reply.dump()));
  response.holdUntil = hold;
  server.route("/zuVaderezuzFeed", response);
}

void FinanceScreenTest::failFeed(int status) {
  server.route("/zuVaderezuzFeed", diro::testing::ScriptedResponse::text("unavailable", status));
}

std::size_t FinanceScreenTest::feedRequests() const {
  std::size_t count = 0;
  for (const auto& request : server.requests()) {
    if (request.path == "/zuVaderezuzFeed" && request.query.empty()) ++count;
  }
  return count;
}

OrderedJson FinanceScreenTest::listedAsset(const std::string& id, const std::string& key) {
  OrderedJson asset = validAsset(id);
  asset["key"] = key;
  return asset;
}

void FinanceScreenTest::storePortfolio(const std::vector<OrderedJson>& entries) {
  OrderedJson archive{{"schema", 1}, {"entries", entries}};
  // The key uses signedIn.uid, not `current`, so the archive stays with the original user even
  // after signInAs. A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(diro::testing::written(preferences.setString(ZuVaderezuzSaved::keyFor(signedIn.uid), archive.dump())));
}

void FinanceScreenTest::open(std::unique_ptr<Gtk::Widget> page, const std::string& name) {
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{name}));
  diro::testing::pumpFrame(navigator);
}

Gtk::Widget& FinanceScreenTest::waitFor(const std::string& key) {
  // EXPECT is needed because ASSERT returns without a value and this function must return a
  // reference.
  EXPECT_TRUE(diro::testing::pumpUntil([&] { return diro::testing::maybeFind(window, key) != nullptr; }, key));
  return diro::testing::find(window, key);
}

std::string FinanceScreenTest::snackBarText() {
  Gtk::Widget* bar = window.host().currentSnackBar();
  return bar ? textOf(*bar) : "";
}

}  // namespace diro::finance::testing
