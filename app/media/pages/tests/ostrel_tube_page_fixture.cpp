/*
 * Runs the lesson page against an in-process backend: a test opens the page, works it by widget
 * keys and then reads the requests that arrived. The constructor puts the navigator in a window
 * and registers one backend function, which passes each request to a replaceable answer. Opening
 * builds the client and the note store for the signed-in account and pushes the page above a home
 * route. Helpers that wait run the main loop, because replies and layout arrive there; close a
 * page before opening the next, as its pointer is a single shared member.
 */
#include "ostrel_tube_page_fixture.h"

#include <diro/accounts/diro_username.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/ui/keys.h>

namespace diro::media::testing {

using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;

Json videoJson(const std::string& id, const std::string& title) {
  return {{"id", id}, {"title", title}, {"channel", "Green Lab"}};
}

// The one covered range runs from 0 to 65 seconds, the same as the duration, which agrees with the
// mode "full". A test that changes one of these should change the others with it.
Json lessonReply(const std::string& id) {
  return {{"protocol", "ostrel.tube.v1"},
          {"video", videoJson(id, "How leaves catch light")},
          {"coverage", {{"mode", "full"}, {"durationSeconds", 65}, {"ranges", {{{"startSeconds", 0}, {"endSeconds", 65}}}}}},
          {"document",
           {{"title", "How leaves make sugar"},
            {"introduction", "Plants turn sunlight, water and air into the sugar they live on."},
            {"sections",
             {{{"heading", "Greatest quotes"}, {"bullets", {"\"Every leaf is a small kitchen.\""}}},
              {{"heading", "Catching light"}, {"bullets", {"Chlorophyll absorbs red and blue light."}}}}},
            {"takeaways", {"Light drives the whole process."}},
            {"recallQuestions", {"Which pigment absorbs the light?"}}}}};
}

Json chatReply(const std::string& answer, bool outside, const std::string& id) {
  return {{"protocol", "ostrel.tube.chat.v1"}, {"videoId", id}, {"answer", answer}, {"usesOutsideKnowledge", outside}};
}

OstrelTubePageTest::OstrelTubePageTest(int width, int height, const screen::PresentationCase& look)
    : window_(width, height) {
  // The presentation is put on the root before anything is shown, so the first page is already
  // drawn with it.
  presented_.emplace(root_, look);
  root_.pack_start(navigator_);
  window_.show(root_);
  // Chooses the reply by the request's action; whatever is neither "search" nor "lesson" is
  // answered as a chat question.
  answer_ = [](const Json& data) {
    if (data["action"] == "search") {
      return FakeFirebaseBackend::result(
          {{"videos", {videoJson(kVideoId, "How leaves catch light"), videoJson(kOtherVideoId, "Roots and water")}}});
    }
    if (data["action"] == "lesson") return FakeFirebaseBackend::result(lessonReply());
    return FakeFirebaseBackend::result(chatReply("Chlorophyll does."));
  };
  // Looks up `answer_` at the time of each call, so a test can replace it at any point, even with
  // the page open.
  account_.backend.function("ostrelTube", [this](const FakeCallableRequest& call) { return answer_(call.data); });
}

// The page goes first so that nothing on screen reacts to the release. The last pump runs what is
// still queued while the members it may use exist.
OstrelTubePageTest::~OstrelTubePageTest() {
  closePage();
  account_.backend.release("ostrelTube");
  screen::pump();
}

// The client's uid is fixed here, while the second callback reads the controller's present one.
// After another sign-in the two differ, which is how a client can tell that it is out of date.
// Signed out is simulated by an empty uid.
std::shared_ptr<DiroOstrelTubeClient> OstrelTubePageTest::makeClient(bool withSelector, bool signedIn) {
  auto controller = account_.controller;
  const std::string uid = signedIn ? account_.uid : "";
  std::optional<DiroOstrelTubeContextSelector> selector;
  if (withSelector) {
    selector = [](std::string) -> platform::Task<Json> {
      co_return Json{{"personal_ul", Json::array({{{"text", "I learn by cooking."}}})}, {"personal_ul_word_count", 4}};
    };
  }
  return std::make_shared<DiroOstrelTubeClient>(
      [controller, uid](std::string name, Json data) {
        return controller->callAuthenticatedForUid(uid, std::move(name), std::move(data));
      },
      [controller] { return controller->uid(); }, uid, std::move(selector));
}

std::shared_ptr<DiroOstrelTubeNoteStore> OstrelTubePageTest::makeStore(std::shared_ptr<DiroOstrelTubeClient> client,
                                                                      platform::Clock* clock) {
  // The store is tied to the account's uid and asks the client whether that account is still
  // current; the captured pointer keeps the client alive as long as the store can ask.
  return std::make_shared<DiroOstrelTubeNoteStore>(
      DiroOstrelTubeNoteStore::onDevice([client] { return client->isCurrent(); }, account_.uid, {}, clock));
}

DiroOstrelTubePage& OstrelTubePageTest::open(Opening opening) {
  client_ = makeClient(opening.withSelector, opening.signedIn);
  store_ = opening.withStore ? makeStore(client_) : nullptr;
  DiroOstrelTubePage::SourceOpener opener = opening.opener;
  // An opener given by the test wins. Otherwise one that just records the addresses is used, and
  // with `withOpener` false the page gets none at all.
  if (!opener && opening.withOpener) {
    opener = [this](std::string address) -> platform::Task<void> {
      opened_.push_back(address);
      co_return;
    };
  }
  DiroOstrelTubePage::Options options;
  options.initialQuery = opening.initialQuery;
  options.timeZone = opening.zone;
  auto page = std::make_unique<DiroOstrelTubePage>(
      DiroOstrelTubePage::Inputs{.client = client_, .noteStore = store_, .accountController = account_.controller,
                                 .sourceOpener = std::move(opener)},
      std::move(options));
  // Taken before ownership moves to the route, and valid until `closePage` clears it. The home
  // route is pushed first, so the page has something beneath it to return to.
  page_ = page.get();
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Home"), ui::RouteSettings{"home"}));
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"ostrel/tube"}));
  screen::pumpFrame(navigator_);
  return *page_;
}

// Removes the routes from the top down, over a copy of the history because removal changes it.
// With nothing open the loop does nothing, so a test may close the page itself and the destructor
// can still call this.
void OstrelTubePageTest::closePage() {
  std::vector<std::shared_ptr<ui::Route>> routes = navigator_.history();
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator_.removeRoute(*it);
  page_ = nullptr;
  screen::pump();
}

void OstrelTubePageTest::settleFor(std::chrono::milliseconds duration) {
  // The condition is never true, so the loop runs for the whole duration; meant for showing that
  // something does not happen.
  platform::pumpMainLoopUntil([] { return false; }, duration);
}

void OstrelTubePageTest::signInAsAnother() {
  // The account must exist in the backend before the sign-in. The open page and its client keep
  // the first account's uid, so they are now out of date.
  account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("bea"),
                              accounts::testing::SignedInTestAccount::kPassword);
  ASSERT_TRUE(platform::runUntilComplete(
      account_.controller->signIn("bea", accounts::testing::SignedInTestAccount::kPassword)));
  screen::pump();
}

std::string OstrelTubePageTest::shown() { return screen::textOf(window_); }

bool OstrelTubePageTest::waitForText(const std::string& text) {
  const bool seen = screen::pumpUntil([&] { return shows(text); }, text);
  // Adds everything on the screen to the failure, so the log shows what was there in place of the
  // expected text.
  if (!seen) ADD_FAILURE() << shown();
  return seen;
}

bool OstrelTubePageTest::waitUntilReady() {
  // A closed page counts as not ready, so the wait runs out instead of following a null pointer.
  const bool ready = screen::pumpUntil([&] { return page_ && page_->ready(); }, "the screen is ready");
  // What the screen shows for it is laid out at the next frame.
  screen::pumpFrame(window_);
  return ready;
}

void OstrelTubePageTest::press(const std::string& key) {
  // Waits for the widget to exist, not for it to be enabled. A failed assertion leaves just this
  // helper; the calling test carries on.
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window_, key) != nullptr; }, key)) << shown();
  screen::press(window_, key);
}

// Searches for the button inside the row alone, for controls that sit in a list and may not be
// built until their row is found.
void OstrelTubePageTest::pressInRow(const std::string& rowKey, const std::string& key) {
  Gtk::Widget& row = screen::findRow(window_, rowKey);
  screen::press(screen::find<Gtk::Button>(row, key));
}

void OstrelTubePageTest::type(const std::string& fieldKey, const std::string& text) {
  // The editable part has the field's key plus "-input", so "ostrel-tube-search-field" types into
  // "ostrel-tube-search-field-input".
  screen::typeInto(screen::find(window_, fieldKey + "-input"), text);
  screen::pump();
}

bool OstrelTubePageTest::sensitive(const std::string& key) {
  Gtk::Widget* widget = screen::maybeFind(window_, key);
  // False also when no such widget is shown, so a test that expects "disabled" should check its
  // presence separately.
  return widget && widget->is_sensitive();
}

std::vector<Json> OstrelTubePageTest::requests() const {
  std::vector<Json> data;
  for (const FakeCallableRequest& call : account_.backend.calls("ostrelTube")) data.push_back(call.data);
  return data;
}

// Keeps the order in which the requests arrived, so the last element is the latest of its action.
std::vector<Json> OstrelTubePageTest::requestsOf(const std::string& action) const {
  std::vector<Json> data;
  for (const Json& request : requests()) {
    if (request["action"] == action) data.push_back(request);
  }
  return data;
}

// The short way to an open lesson, from the empty search field. The second half is a helper of its
// own for tests that reach the results in another way.
void OstrelTubePageTest::readLesson() {
  type("ostrel-tube-search-field", "leaves");
  press("ostrel-tube-search");
  chooseShortReading();
}

void OstrelTubePageTest::chooseShortReading() {
  ASSERT_TRUE(waitForText("Choose a reading"));
  pressInRow("tube-results/" + std::string(kVideoId), "ostrel-tube-video-" + std::string(kVideoId));
  press("ostrel-tube-short-version");
  ASSERT_TRUE(waitForText("A READING WITH OSTREL"));
  ASSERT_TRUE(waitUntilReady());
}

}  // namespace diro::media::testing
