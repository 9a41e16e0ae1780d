/*
 * Drives a load-state view through real HTTPS requests to a loopback server, checking which
 * widgets the window holds in each state and what becomes of a request that is no longer wanted.
 * The fixture points the client at the server and shows a navigator; a test then scripts the
 * route, opens a page and calls load(), because opening alone requests nothing. Outcomes arrive
 * while the loop is pumped, so they are awaited with pumpUntil before being checked. The last test
 * uses neither page nor network and settles its load by hand.
 */
#include <diro/ui/load_state_view.h>

#include <diro/platform/http.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <memory>
#include <stdexcept>

namespace diro::ui {
namespace {

using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using namespace std::chrono_literals;

constexpr const char* kHost = "rooms.example.test";

// A page that fetches its rooms: the data part is one label that the loader fills.
class RoomsPage : public Gtk::Box {
 public:
  RoomsPage(platform::HttpClient& http, std::string url, bool fixedSentence = false)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        http_(http),
        url_(std::move(url)),
        view_(rooms_, [this](const platform::LifetimeTicket& ticket) { return fetch(ticket); },
              {.key = "rooms", .failureSentence = "The rooms could not load.",
               .fixedFailureSentence = fixedSentence}) {
    setKey(rooms_, "rooms-list");
    pack_start(view_, Gtk::PACK_EXPAND_WIDGET);
  }

  LoadStateView& view() { return view_; }

 private:
  // The ticket is used on both sides of the await: its token travels with the request, and check()
  // runs before any member is touched, since the page may have closed or a newer load begun
  // meanwhile. It is held by reference, so the caller must keep it alive until the task ends.
  platform::Task<void> fetch(const platform::LifetimeTicket& ticket) {
    platform::HttpRequest request = platform::HttpRequest::get(url_);
    request.cancel = ticket.token();
    platform::HttpResponse reply = co_await http_.send(std::move(request));
    ticket.check();
    if (!reply.ok()) throw std::runtime_error("status " + std::to_string(reply.status));
    // dump() writes the array as JSON text, so the label holds brackets and quotes, as in
    // ["Prayer","Choir"].
    rooms_.set_text(reply.json("The rooms reply").at("rooms").dump());
  }

  platform::HttpClient& http_;
  std::string url_;
  Gtk::Label rooms_;
  // Declared last because it is built around rooms_; it is therefore also destroyed first, while
  // the label still exists.
  LoadStateView view_;
};

class LoadStateViewTest : public ::testing::Test {
 protected:
  // Must stay above url, whose initializer calls server.url().
  LoopbackHttpsServer server{{kHost}};
  platform::HttpClient http;
  testing::TestWindow window;
  Navigator navigator;
  std::string url = server.url(kHost, "/rooms");

  void SetUp() override {
    server.configure(http);
    window.show(navigator);
  }

  // The reference is taken before the pointer is moved into the route, and must not be used once
  // the page is gone. The fixture keeps its own share of the route, so popping does not by itself
  // destroy the PageRoute object.
  RoomsPage& open(bool fixedSentence = false) {
    auto page = std::make_unique<RoomsPage>(http, url, fixedSentence);
    RoomsPage& shown = *page;
    route = std::make_shared<PageRoute>(std::move(page), RouteSettings{"rooms"});
    navigator.push(route);
    testing::pump();
    return shown;
  }

  std::shared_ptr<PageRoute> route;
};

TEST_F(LoadStateViewTest, AFailureShowsItsSentenceAndRetryShowsTheData) {
  int calls = 0;
  server.route("/rooms", [&calls](const diro::testing::RecordedRequest&) {
    ScriptedResponse reply = ScriptedResponse::json({{"rooms", {"Prayer", "Choir"}}});
    // Only the first request is dropped; the retry, with calls at 2, gets the rooms.
    if (++calls == 1) reply.dropConnection = true;
    return reply;
  });
  RoomsPage& page = open();
  page.view().load();
  // Checked without pumping: load() enters the loading state before it returns.
  EXPECT_EQ(page.view().state(), LoadState::loading);
  EXPECT_NE(testing::maybeFind(window, "rooms-loading"), nullptr);
  ASSERT_TRUE(testing::pumpUntil([&] { return page.view().state() == LoadState::error; },
                                 "the failure"));
  // A lost connection reads as the platform's sentence, not the raw transport message.
  EXPECT_EQ(testing::find<Gtk::Label>(window, "rooms-error-message").get_text(),
            "The service could not be reached. Check the connection and try again.");
  EXPECT_EQ(testing::maybeFind(window, "rooms-list"), nullptr);
  testing::press(window, "rooms-retry");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.view().state() == LoadState::data; },
                                 "the data"));
  EXPECT_EQ(testing::find<Gtk::Label>(window, "rooms-list").get_text(), R"(["Prayer","Choir"])");
  EXPECT_EQ(testing::maybeFind(window, "rooms-error"), nullptr);
  EXPECT_EQ(calls, 2);
}

TEST_F(LoadStateViewTest, AFailureTheTableDoesNotKnowShowsThePagesOwnSentence) {
  // A 503 is a complete reply, so fetch itself throws "status 503", and that text must not reach
  // the user.
  server.route("/rooms", ScriptedResponse::text("down", 503));
  RoomsPage& page = open();
  page.view().load();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.view().state() == LoadState::error; },
                                 "the failure"));
  EXPECT_EQ(page.view().errorSentence(), "The rooms could not load.");
}

TEST_F(LoadStateViewTest, AFixedSentenceStandsForEveryFailureEvenOnesTheTableKnows) {
  ScriptedResponse dropped = ScriptedResponse::text("");
  dropped.dropConnection = true;
  server.route("/rooms", dropped);
  // The same dropped connection gives the platform's sentence in the first test; here the flag
  // alone changes the result.
  RoomsPage& page = open(true);
  page.view().load();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.view().state() == LoadState::error; },
                                 "the failure"));
  EXPECT_EQ(testing::find<Gtk::Label>(window, "rooms-error-message").get_text(), "The rooms could not load.");
}

TEST_F(LoadStateViewTest, ClosingThePageMidLoadCancelsTheCallOnTheWire) {
  ScriptedResponse slow = ScriptedResponse::json({{"rooms", {"Late"}}});
  // Long enough that the connection closes because of the pop, not because an answer arrived.
  slow.delay = 20000ms;
  server.route("/rooms", slow);
  RoomsPage& page = open();
  std::vector<LoadState> seen;
  // Subscribed before load() so the loading change is recorded, and declared after seen so it ends
  // before the vector it writes to.
  platform::Subscription states =
      page.view().stateChanged().subscribe([&](LoadState state) { seen.push_back(state); });
  page.view().load();
  ASSERT_TRUE(testing::pumpUntil([&] { return server.requestsTo("/rooms").size() == 1; },
                                 "the request to reach the server"));
  testing::pump();
  EXPECT_EQ(server.requestsClosedBeforeAnswer(), 0u) << "a request still wanted is not given up";
  navigator.pop();
  ASSERT_TRUE(testing::pumpUntil([&] { return server.requestsClosedBeforeAnswer() == 1; },
                                 "the server to see the connection closed"));
  // A cancelled load adds no error state after loading.
  EXPECT_EQ(seen, std::vector<LoadState>{LoadState::loading});
}

TEST_F(LoadStateViewTest, ARetryDuringALoadCancelsTheOlderLoad) {
  int calls = 0;
  server.route("/rooms", [&calls](const diro::testing::RecordedRequest&) {
    // The text is chosen before calls is raised: the first request sees 0 and gets "Old" with the
    // delay, the second sees 1 and gets "New" at once.
    ScriptedResponse reply = ScriptedResponse::json({{"rooms", {calls == 0 ? "Old" : "New"}}});
    if (++calls == 1) reply.delay = 20000ms;
    return reply;
  });
  RoomsPage& page = open();
  page.view().load();
  // The second load must wait for this, so that the delayed reply surely belongs to the older one.
  ASSERT_TRUE(testing::pumpUntil([&] { return calls == 1; }, "the first request"));
  page.view().load();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.view().state() == LoadState::data; },
                                 "the data"));
  EXPECT_EQ(testing::find<Gtk::Label>(window, "rooms-list").get_text(), R"(["New"])");
  ASSERT_TRUE(testing::pumpUntil([&] { return server.requestsClosedBeforeAnswer() == 1; },
                                 "the older request to be given up"));
}

TEST_F(LoadStateViewTest, APagesOwnIndicatorStandsInForTheSpinnerWhileItLoads) {
  platform::Completer<void> answer;
  bool fail = true;
  Gtk::Label data("Rooms");
  // The loader captures answer and fail by reference, so the test can change both between loads.
  LoadStateView view(data, [&](const platform::LifetimeTicket& ticket) -> platform::Task<void> {
    co_await answer;
    ticket.check();
    if (fail) throw std::runtime_error("down");
  }, {.key = "rooms", .makeLoadingIndicator = [] {
        auto emblem = std::make_unique<Gtk::Label>("Our emblem");
        setKey(*emblem, "rooms-emblem");
        return emblem;
      }});
  navigator.pack_start(view);
  view.Gtk::Widget::show();
  view.load();
  testing::pump();
  const std::vector<Gtk::Widget*> loading = testing::find<Gtk::Box>(window, "rooms-loading").get_children();
  ASSERT_EQ(loading.size(), 1u) << "no spinner beside it";
  EXPECT_EQ(loading[0], testing::maybeFind(window, "rooms-emblem"));
  answer.complete();
  ASSERT_TRUE(testing::pumpUntil([&] { return view.state() == LoadState::error; }, "the failure"));
  EXPECT_EQ(testing::maybeFind(window, "rooms-emblem"), nullptr);
  // The retry button a page reaches is the one that retries.
  fail = false;
  // The first completer is already spent, so the retry gets a fresh one. It is completed before
  // the press, and with fail now false the load reaches data.
  answer = platform::Completer<void>();
  answer.complete();
  testing::press(view.retryButton());
  ASSERT_TRUE(testing::pumpUntil([&] { return view.state() == LoadState::data; }, "the data"));
  // The view is local while the navigator belongs to the fixture, so it is taken out before it
  // goes out of scope.
  navigator.remove(view);
}

}  // namespace
}  // namespace diro::ui
