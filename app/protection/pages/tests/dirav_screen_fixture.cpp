/*
 * Gives the Dirav screen tests a window with a navigator and one page, and services that run on a
 * test clock, the test account's backend and a GPS reading set by the test. show() comes first,
 * since it creates the page the flows are opened over. The waiting helpers pump the main loop
 * until a widget or text appears.
 */
#include "dirav_screen_fixture.h"

#include <diro/ui/keys.h>
#include <diro/ui/route.h>

namespace diro::protection::pages::testing {

DiravScreenTest::DiravScreenTest(int width, int height) : window_(width, height) {}

// Runs what is still queued while the members it may refer to exist; they are destroyed after this
// body.
DiravScreenTest::~DiravScreenTest() { platform::drainMainLoop(); }

void DiravScreenTest::show(const diro::testing::PresentationCase* look) {
  presented_.emplace(root_, look ? *look : diro::testing::allPresentations().front());
  root_.pack_start(navigator_);
  auto home = std::make_unique<Gtk::Label>("Files");
  // Taken before the move below, after which home is empty.
  page_ = home.get();
  ui::setKey(*page_, "dirav-test-page");
  navigator_.push(std::make_shared<ui::PageRoute>(std::move(home), ui::RouteSettings{"dirav-test-page"}));
  window_.show(root_);
  diro::testing::pumpFrame(window());
}

// Builds a fresh value on each call, but its clock pointers and callbacks refer to this fixture,
// so it must not outlive the test.
DiroDiravServices DiravScreenTest::services() {
  DiroDiravServices services;
  services.clock = &clock_;
  services.zone = platform::DiroLocalTimeZone("+00:00");
  services.client.config = account_.config;
  services.client.clock = &clock_;
  services.client.makeHttpClient = account_.backend.httpClientFactory();
  services.makeLocation = [this] {
    maps::DiroLocationService::Dependencies dependencies;
    dependencies.clock = &clock_;
    dependencies.hardwareRead = [this]() -> platform::Task<maps::DiroLocationResult> {
      maps::DiroLocationResult result;
      // Read when the location is asked for, so a test can set or clear the fix after calling
      // services().
      if (gpsFix_) {
        result.status = maps::DiroLocationStatus::ready;
        result.fix = gpsFix_;
      } else {
        result.message = "GPS is temporarily unavailable.";
      }
      co_return result;
    };
    return std::make_unique<maps::DiroLocationService>(std::move(dependencies));
  };
  return services;
}

std::shared_ptr<DiroDiravClient> DiravScreenTest::client() {
  return DiroDiravClient::auth(account_.controller, services().client);
}

Gtk::Widget& DiravScreenTest::waitFor(const std::string& key, std::chrono::milliseconds bound) {
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns a reference.
  EXPECT_TRUE(
      diro::testing::pumpUntil([&] { return diro::testing::maybeFind(window(), key) != nullptr; }, key, bound));
  return diro::testing::find(window(), key);
}

void DiravScreenTest::tapKey(const std::string& key, std::chrono::milliseconds bound) {
  waitFor(key, bound);
  diro::testing::press(window(), key);
}

bool DiravScreenTest::waitForText(const std::string& text, std::chrono::milliseconds bound) {
  return diro::testing::pumpUntil([&] { return diro::testing::showsText(window(), text); }, text, bound);
}

// Leaves the signed-in state by way of a sign-in with a wrong password. It does not wait for the
// outcome, so callers pump until the status changes; signIns_ keeps the running task.
void DiravScreenTest::signOut() {
  signIns_.push_back(diro::testing::startTask(account_.controller->signIn("tester", "wrong")));
}

FakeDiravPolicy DiravScreenTest::passwordPolicy() {
  FakeDiravPolicy policy;
  policy.layers = {1};
  policy.password = kPassword;
  policy.questions = {{"First pet?", "Rex"}, {"First street?", "Elm Road"}, {"First teacher?", "Ms Ada"}};
  return policy;
}

// Lists operations in the order the frames are held, with an empty name for a frame that has none.
std::vector<std::string> DiravScreenTest::operations() const {
  std::vector<std::string> names;
  for (const Json& frame : dirav_.frames()) names.push_back(frame.value("operation", ""));
  return names;
}

}  // namespace diro::protection::pages::testing
