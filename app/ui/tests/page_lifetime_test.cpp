// A page that loads from the backend under its Lifetime: closed while the call is in flight,
// the request is cancelled on the wire, the coroutine never touches the page and nothing is
// logged as a warning.

#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/screen.h>
#include <diro/ui/flex_column.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrap.h>

#include <diro/testing/captured_log.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

using namespace std::chrono_literals;

constexpr const char* kHost = "api.example.test";

// A page as a subsystem writes it: its load runs under the page's lifetime.
class ProfilePage : public Gtk::Box {
 public:
  ProfilePage(platform::HttpClient& http, std::string url, int& shownAnswers)
      : http_(http), url_(std::move(url)), shownAnswers_(shownAnswers) {
    setKey(name_, "profile-name");
    pack_start(name_, Gtk::PACK_SHRINK);
    lifetime_.spawn(load(), "Loading the profile");
  }

 private:
  platform::Task<void> load() {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    platform::HttpRequest request = platform::HttpRequest::get(url_);
    request.cancel = ticket.token();
    platform::HttpResponse reply = co_await http_.send(std::move(request));
    ticket.check();
    name_.set_text(reply.body);
    ++shownAnswers_;
  }

  platform::HttpClient& http_;
  std::string url_;
  int& shownAnswers_;
  Gtk::Label name_;
  platform::Lifetime lifetime_;
};


class PageLifetimeTest : public ::testing::Test {
 protected:
  PageLifetimeTest() { server.configure(http); }

  diro::testing::LoopbackHttpsServer server{{kHost}};
  platform::HttpClient http;
  diro::testing::TestWindow window;
  int shownAnswers = 0;
};

TEST_F(PageLifetimeTest, APageThatStaysShowsTheAnswer) {
  server.route("/profile", diro::testing::ScriptedResponse::text("Ada"));
  ProfilePage page(http, server.url(kHost, "/profile"), shownAnswers);
  window.show(page);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return shownAnswers == 1; }, "the answer is shown"));
  EXPECT_EQ(diro::testing::find<Gtk::Label>(window, "profile-name").get_text(), "Ada");
}

TEST_F(PageLifetimeTest, APageClosedDuringItsCallCancelsItOnTheWireQuietly) {
  // The fake keeps the request waiting far longer than the test runs.
  diro::testing::ScriptedResponse slow = diro::testing::ScriptedResponse::text("Ada");
  slow.delay = 600000ms;
  server.route("/profile", slow);
  diro::testing::CapturedLog warnings;
  auto page = std::make_unique<ProfilePage>(http, server.url(kHost, "/profile"), shownAnswers);
  window.show(*page);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return server.requests().size() == 1; },
                                       "the request reaches the backend"));

  window.host().remove();
  page.reset();
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return server.requestsClosedBeforeAnswer() == 1; },
                                       "the backend sees the request given up"));
  diro::testing::pump();
  EXPECT_EQ(shownAnswers, 0);
  EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
}

// A widget that says when it is gone.
class Flagged : public Gtk::Label {
 public:
  explicit Flagged(std::shared_ptr<bool> gone) : Gtk::Label("flagged"), gone_(std::move(gone)) {}
  ~Flagged() override { *gone_ = true; }

 private:
  std::shared_ptr<bool> gone_;
};

// gtkmm keeps a managed widget that was only taken out of its container alive for good; what
// a page takes apart in its destructor is destroyed, and its own members are left to it.
TEST(WidgetTeardownTest, TakenApartChildrenAreDestroyedWhenManagedAndLeftToTheirOwnerOtherwise) {
  auto managedGone = std::make_shared<bool>(false);
  auto memberGone = std::make_shared<bool>(false);
  Flagged member(memberGone);
  {
    Gtk::Box page;
    page.pack_start(*Gtk::make_managed<Flagged>(managedGone));
    page.pack_start(member);
    removeAndDestroyChildren(page);
    EXPECT_TRUE(*managedGone);
    EXPECT_FALSE(*memberGone);
    EXPECT_TRUE(page.get_children().empty());
  }
  EXPECT_FALSE(*memberGone);

  // The kit's own containers do the same when they go.
  for (const char* kind : {"flex column", "wrap"}) {
    SCOPED_TRACE(kind);
    auto gone = std::make_shared<bool>(false);
    std::unique_ptr<Gtk::Container> container;
    if (std::string(kind) == "wrap") {
      container = std::make_unique<Wrap>();
    } else {
      container = std::make_unique<FlexColumn>();
    }
    container->add(*Gtk::make_managed<Flagged>(gone));
    container.reset();
    EXPECT_TRUE(*gone);
  }
}

}  // namespace
}  // namespace diro::ui
