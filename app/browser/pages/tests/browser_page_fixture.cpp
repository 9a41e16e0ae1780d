/*
 * Builds the browser page in a test window against fake services, drives it as a user would, and
 * takes it down again. show creates window, navigator and page; openSession types an address and
 * waits for the stream; showFrame then plays the service's part, answering size requests until the
 * page takes input. That order matters, since showFrame needs the controller of an open session. A
 * failed ASSERT in a helper leaves that helper, not the test that called it.
 */
#include "browser_page_fixture.h"

#include <diro/accounts/diro_username.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/devices/diro_ostrel_local_context.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_corpus_worker.h>
#include <diro/testing/test_png.h>
#include <diro/ui/accessible_actions.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

namespace diro::browser::testing {

BrowserPageTest::BrowserPageTest() {
  theme_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
  diro::testing::writeFakeCorpusWorker(devices::OstrelLocalContext::installedDirectory(home.path().string()));
  // The list is built from sites at each request, so a test can replace sites after construction
  // and is served its own entries.
  ostrel.addSurferRoute([this] {
    platform::OrderedJson list = platform::OrderedJson::array();
    for (const platform::OrderedJson& site : sites) list.push_back(site);
    return list;
  });
  for (int i = 1; i <= 3; ++i) sites.push_back(diro::testing::FakeOstrelBackend::surferSite(i));
}

BrowserPageTest::~BrowserPageTest() {
  // A test may end with writes still held; they are let go before the page is closed.
  storeWrites.release();
  closePage();
}

void BrowserPageTest::closePage() {
  // Both show and the destructor call this, so there may be no page yet, or it may be closed
  // already.
  if (!navigator_) return;
  // The screen goes first; the session it closes reaches the service before the fakes go.
  while (!navigator_->history().empty()) navigator_->removeRoute(navigator_->history().back());
  // The page went with its route, so the plain pointer must not be used any more.
  page = nullptr;
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(150));
  window.reset();
  themed_ = {};
  presented_.reset();
  navigator_.reset();
  root_.reset();
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
}

DiroRemoteBrowserPageOptions BrowserPageTest::options() {
  DiroRemoteBrowserPageOptions made;
  made.settings.serviceBase = browser.service.base();
  made.settings.homePage = "https://duckduckgo.com/?kp=1";
  made.settings.hostProgram = "Kelvane";
  made.dependencies.cloudTransport = [this]() -> std::shared_ptr<OstrelBrowserTransport> {
    return browser.makeTransport();
  };
  // The page gets pointers to fixture members; the destructor closes it before those members go.
  made.dependencies.preferences = &preferences;
  made.dependencies.clock = &pageClock;
  made.dependencies.surfer.base = ostrel.origin();
  made.dependencies.surfer.makeHttpClient = ostrel.httpClientFactory();
  made.dependencies.surfer.clock = &pageClock;
  made.dependencies.surfer.log = [this](const std::string& line) { log.push_back(line); };
  made.dependencies.surferDataHome = home.path() / "data";
  const std::string homeDirectory = home.path().string();
  made.dependencies.localContext.home = [homeDirectory] { return std::optional<std::string>(homeDirectory); };
  return made;
}

DiroRemoteBrowserPage& BrowserPageTest::show(DiroRemoteBrowserPageOptions options, int width, int height,
                                             const diro::testing::PresentationCase* look) {
  closePage();
  window = std::make_unique<screen::TestWindow>(width, height);
  root_ = std::make_unique<Gtk::Box>();
  navigator_ = std::make_unique<ui::Navigator>();
  root_->pack_start(*navigator_, Gtk::PACK_EXPAND_WIDGET);
  if (look) {
    presented_ = std::make_unique<diro::testing::Presented>(*root_, *look);
  } else {
    themed_ = theme_.attachTo(*root_);
  }
  auto made = std::make_unique<DiroRemoteBrowserPage>(account.controller, account.uid, std::move(options));
  // Taken before the route receives the ownership; it stays valid until closePage.
  page = made.get();
  (void)navigator_->push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"browser"}));
  window->show(*root_);
  settle();
  return *page;
}

void BrowserPageTest::enterAddress(const std::string& text) {
  auto& field = screen::find<ui::TextField>(*window, "diro-remote-address");
  field.controller().clear();
  screen::typeInto(field, text + "\n");
}

void BrowserPageTest::openSession(const std::string& text) {
  // Counting from here tells the new session from those a test opened earlier.
  const std::size_t before = browser.service.sessionIds().size();
  enterAddress(text);
  ASSERT_TRUE(screen::pumpUntil(
      [&] {
        return browser.service.sessionIds().size() > before && browser.service.stream() && page->controller() &&
               page->controller()->sessionId() && !page->connecting();
      },
      "the session"))
      << text;
}

void BrowserPageTest::showFrame(platform::Json overrides) {
  OstrelBrowserController* controller = page->controller();
  ASSERT_NE(controller, nullptr);
  auto send = [&](int width, int height, std::optional<std::int64_t> controlSeq) {
    platform::Json header{{"width", width}, {"height", height}, {"seq", ++frameSeq}};
    if (controlSeq) header["controlSeq"] = *controlSeq;
    // Overrides are applied last and win, in the answers to size requests too.
    for (const auto& [key, value] : overrides.items()) header[key] = value;
    // The picture has a quarter of the page's size: 360 by 640 gives 90 by 160. A width of 3 would
    // divide to 0, so 1 is the least.
    browser.service.sendFrame(header, diro::testing::testPng(std::max(1, width / 4), std::max(1, height / 4)));
  };
  const OstrelBrowserFrameIdentityRef before = controller->shownIdentity();
  send(controller->viewportWidth(), controller->viewportHeight(), std::nullopt);
  ASSERT_TRUE(screen::pumpUntil([&] { return controller->shownIdentity() != before; }, "the frame")) << text();
  // The screen asks the page for its view's size once the chrome around it settled; the
  // service applies that and draws the page again at the new size.
  std::size_t resizes = controlsOf("resize").size();
  // The view may have asked for its size before this frame came (a loaded machine draws the
  // chrome late or early): that request still waits for its answer, so it is answered first.
  if (controller->viewportChangePending() && resizes > 0) --resizes;
  // A round that gets past its wait returns when no resize came and input reaches the frame, waits
  // again when just the input is lacking, or answers the newest resize. Six rounds bound a page
  // that keeps changing its size.
  for (int round = 0; round < 6; ++round) {
    ASSERT_TRUE(screen::pumpUntil([&] { return inputReaches() || controlsOf("resize").size() > resizes; },
                                  "input aimed at the frame"))
        << text();
    // What the new frame changed in the chrome may change the view's size once more.
    if (controlsOf("resize").size() == resizes) settle();
    if (controlsOf("resize").size() == resizes && inputReaches()) return;
    if (controlsOf("resize").size() == resizes) continue;
    // Moving the count up passes over older requests: if two came since the last round, the second
    // alone is answered.
    resizes = controlsOf("resize").size();
    const platform::Json resize = controlsOf("resize").back();
    browser.service.stream()->sendText(FakeBrowserService::ack(resize.at("seq")));
    send(resize.at("width"), resize.at("height"), resize.at("seq").get<std::int64_t>());
  }
  FAIL() << "the page's size did not settle";
}

bool BrowserPageTest::inputReaches() {
  auto* semantics = dynamic_cast<ui::ActionableBox*>(screen::maybeFind(*window, "diro-remote-scroll-semantics"));
  // The cast gives null for a widget that is absent or of another type, which counts as no input.
  return semantics && semantics->accessibleActions().size() == 4;
}

std::vector<platform::Json> BrowserPageTest::controlsOf(const std::string& type) const {
  std::vector<platform::Json> found;
  for (const platform::Json& control : browser.service.controls()) {
    if (control.value("type", "") == type) found.push_back(control);
  }
  return found;
}

std::vector<std::string> BrowserPageTest::sessionQueries() const {
  std::vector<std::string> queries;
  for (const auto& request : browser.service.requestsOf(FakeBrowserService::kSessions)) {
    const platform::Json body = request.json();
    // A request without a text query still adds an entry, so positions here match those of the
    // requests.
    queries.push_back(body.contains("query") && body.at("query").is_string() ? body.at("query").get<std::string>() : "");
  }
  return queries;
}

void BrowserPageTest::settle() {
  screen::pump();
  // There may be no window yet, as when switchUser runs before show. The second frame below draws
  // what arrived during the 30 ms.
  if (window) screen::pumpFrame(window->window());
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(30));
  if (window) screen::pumpFrame(window->window());
  screen::pump();
}

screen::WindowPoint BrowserPageTest::onPage(double x, double y) {
  Gtk::Widget& view = screen::find<Gtk::Widget>(*window, "diro-remote-scroll-semantics");
  int originX = 0;
  int originY = 0;
  view.translate_coordinates(window->window(), 0, 0, originX, originY);
  // With the view's corner at (0, 96) in the window, the page point (10, 20) becomes (10, 116).
  return {originX + x, originY + y};
}

void BrowserPageTest::switchUser(const std::string& username) {
  account.backend.addAccount(accounts::DiroUsername::firebaseEmail(username),
                             accounts::testing::SignedInTestAccount::kPassword);
  ASSERT_TRUE(platform::runUntilComplete(
      account.controller->signIn(username, accounts::testing::SignedInTestAccount::kPassword)));
  settle();
}

}  // namespace diro::browser::testing
